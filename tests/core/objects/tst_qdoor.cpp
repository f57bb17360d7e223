/*
 * Checks a QDoor's stored values, the notifiers its setters fire and the timed fall-back of
 * value3. The first two tests run with a null app. The others pass a started QCoreTaskScheduler
 * through a FakeApp, because the fall-back runs on its thread.
 */
#include "core/app/qcoretaskscheduler.h"
#include "core/objects/qdoor.h"
#include "tests/core/objects/objecttesthelpers.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

using namespace objecttest;

namespace {

TEST(QDoor, StartsWithDefaultValues)
{
    QIfPtr<QDoor> door(new QDoor(nullptr, QString()));
    EXPECT_EQ(door->value1(), 10);
    EXPECT_EQ(door->value2(), 20);
    EXPECT_EQ(door->value3(), 47);
    EXPECT_EQ(door->value4(), 0);
    EXPECT_TRUE(door->description().isEmpty());
    EXPECT_EQ(door->name(), QStringLiteral("Door 1"));
    // containsValue() looks only at the list from setValueList(), so 10 and 47 are not found
    // although value1 and value3 hold them.
    for (int v : {0, 10, 47, -1})
        EXPECT_FALSE(door->containsValue(v));
}

TEST(QDoor, SettersStoreAndFireTheirNotifier)
{
    QIfPtr<QDoor> door(new QDoor(nullptr, QString()));
    Watch v1(door->value1Notify());
    Watch v2(door->value2Notify());
    Watch v4(door->value4Notify());
    Watch info(door->infoNotify());

    door->setValue1(1);
    door->setValue2(2);
    door->setValue4(4);
    door->setName(QStringLiteral("Front"));
    door->setDescription(QStringLiteral("Main entrance"));
    door->setValueList({5, 7});

    EXPECT_EQ(door->value1(), 1);
    EXPECT_EQ(door->value2(), 2);
    EXPECT_EQ(door->value4(), 4);
    EXPECT_EQ(door->name(), QStringLiteral("Front"));
    EXPECT_EQ(door->description(), QStringLiteral("Main entrance"));
    EXPECT_TRUE(door->containsValue(7));
    EXPECT_FALSE(door->containsValue(6));
    EXPECT_EQ(v1->count(), 1);
    EXPECT_EQ(v2->count(), 1);
    EXPECT_EQ(v4->count(), 1);
    // Name, description and value list share one notifier, hence three.
    EXPECT_EQ(info->count(), 3);
}

TEST(QDoor, Value3FallsBackTo47AndKeepsReArming)
{
    QCoreTaskScheduler scheduler;
    scheduler.start();
    kivtest::FakeApp app({.taskScheduler = &scheduler});
    constexpr qint64 delayMs = 60;
    // Declared after the scheduler and the app, so it is destroyed before them and can still
    // cancel through the scheduler.
    QIfPtr<QDoor> door(new QDoor(&app, QString(), delayMs));
    Watch v3(door->value3Notify());

    door->setValue3(5);
    EXPECT_EQ(door->value3(), 5);
    EXPECT_EQ(v3->count(), 1);

    ASSERT_TRUE(kivtest::waitUntil([&] { return v3->count() >= 2; }, 3000));
    EXPECT_EQ(door->value3(), 47);
    // value3 is already 47, yet another notice comes: a fall-back sets up the next one even when
    // the value stays the same.
    ASSERT_TRUE(kivtest::waitUntil([&] { return v3->count() >= 3; }, 3000));
    EXPECT_EQ(door->value3(), 47);

    // A new value restarts the wait.
    door->setValue3(9);
    EXPECT_EQ(door->value3(), 9);

    // Stop the thread first so that no fall-back runs while the door goes;
    // the door then cancels the pending one as it is destroyed.
    scheduler.stop();
}

TEST(QDoor, NoFallBackBeforeTheFirstSetValue3)
{
    QCoreTaskScheduler scheduler;
    scheduler.start();
    kivtest::FakeApp app({.taskScheduler = &scheduler});
    QIfPtr<QDoor> door(new QDoor(&app, QString(), 20));
    Watch v3(door->value3Notify());

    // Waits 150 ms, over seven times the 20 ms delay, so a fall-back armed at construction would
    // be seen.
    EXPECT_FALSE(kivtest::waitUntil([&] { return v3->count() > 0; }, 150));
    scheduler.stop();
}

} // namespace
