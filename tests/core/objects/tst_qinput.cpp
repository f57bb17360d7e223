/*
 * Checks when QInput and QOutput notify. An input ignores a repeated state and keeps an alarm flag
 * that activation raises and commitAlarm() clears, both with an alarm notice. An output has no
 * such filter and reports repeated states too. Notices are counted right after the call, without a
 * wait.
 */
#include "core/objects/qinput.h"
#include "core/objects/qoutput.h"
#include "tests/core/objects/objecttesthelpers.h"

#include <gtest/gtest.h>

using namespace objecttest;

namespace {

TEST(QInput, ActivationRaisesAnAlarmUntilCommitted)
{
    QIfPtr<QInput> input(new QInput(nullptr, QString()));
    Watch state(input->stateNotify());
    Watch alarm(input->alarmNotify());

    EXPECT_FALSE(input->isActive());
    EXPECT_TRUE(input->isAlarmCommitted());

    input->setState(true);
    // The repeated state is dropped, so both counts stay at 1.
    input->setState(true);
    EXPECT_TRUE(input->isActive());
    EXPECT_FALSE(input->isAlarmCommitted());
    EXPECT_EQ(state->count(), 1);
    EXPECT_EQ(alarm->count(), 1);

    input->commitAlarm();
    // Committing notifies only while an alarm is open: one notice from the activation and one from
    // the first commit make 2.
    input->commitAlarm();
    EXPECT_TRUE(input->isAlarmCommitted());
    EXPECT_EQ(alarm->count(), 2);

    // Deactivation leaves the flag alone and raises no alarm.
    input->setState(false);
    EXPECT_EQ(state->count(), 2);
    EXPECT_EQ(alarm->count(), 2);
    EXPECT_TRUE(input->isAlarmCommitted());
}

TEST(QInput, ReactivationBeforeCommitAlarmsAgain)
{
    QIfPtr<QInput> input(new QInput(nullptr, QString()));
    Watch alarm(input->alarmNotify());

    input->setState(true);
    // Going inactive does not commit, and the next activation alarms although the earlier alarm is
    // still open.
    input->setState(false);
    EXPECT_FALSE(input->isAlarmCommitted()); // never committed
    input->setState(true);
    EXPECT_EQ(alarm->count(), 2);
    EXPECT_FALSE(input->isAlarmCommitted());
}

TEST(QInput, SetNameNotifies)
{
    QIfPtr<QInput> input(new QInput(nullptr, QStringLiteral("input..live..0..d..0")));
    Watch names(input->nameNotify());
    // Index 0 in the key gives "Input 1": default names count from 1.
    EXPECT_EQ(input->name(), QStringLiteral("Input 1"));
    input->setName(QStringLiteral("Gate"));
    EXPECT_EQ(input->name(), QStringLiteral("Gate"));
    EXPECT_EQ(names->count(), 1);
    EXPECT_EQ(names->lastObject(), nullptr);
}

TEST(QOutput, EverySetStateNotifies)
{
    QIfPtr<QOutput> output(new QOutput(nullptr, QString()));
    Watch state(output->stateNotify());
    Watch names(output->nameNotify());

    EXPECT_FALSE(output->isActive());
    output->setState(false);
    EXPECT_EQ(state->count(), 1);
    output->setState(true);
    output->setState(true);
    EXPECT_TRUE(output->isActive());
    // One notice for the false, which changed nothing, and two for the repeated true.
    EXPECT_EQ(state->count(), 3);

    output->setName(QStringLiteral("Siren"));
    EXPECT_EQ(output->name(), QStringLiteral("Siren"));
    EXPECT_EQ(names->count(), 1);
}

} // namespace
