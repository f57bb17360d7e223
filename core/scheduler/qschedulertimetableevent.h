#pragma once

#include "core/app/ifsettings.h"
#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"
#include "core/scheduler/ifscheduler.h"
#include "core/scheduler/qschedulercheckclock.h"

#include <QtCore/QBitArray>

#include <atomic>

class IfApp;

// Holds in the quarter hours marked in a weekly table of local time
// (catalogue types "TimeTableEvent" and "TimeTableCondition"). Bit
// column + row * 96 of the week stands for quarter hour `column` (hour * 4 +
// minute / 15) of day `row` (0 Monday to 6 Sunday). The table is checked one
// second after creation or a Set and then every 30 s for the event's whole
// life. Settings keys "week" (bit array) and "title".
//
// No lock: the checks run on the item's task scheduler; configure and
// destruction belong to that thread or to a time when no check can run.
class QSchedulerTimeTableEvent final : public QUnknownInterface<IfSchedulerEvent>
{
public:
    static constexpr int WeekBits = 7 * 96;

    QSchedulerTimeTableEvent(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                             IfTaskScheduler *scheduler, const QString &name,
                             const QSchedulerCheckClock &clock = QSchedulerCheckClock());
    ~QSchedulerTimeTableEvent() override;

    void deleteThis() override { delete this; }
    QString name() override { return m_name; }
    // The title.
    QString description() override { return m_title; }
    bool isActive() override { return m_active; }
    void configure(IfCmd *command) override;

    // The bit of the week that holds at local time `time`.
    static int weekIndex(const QDateTime &time);

private:
    void startChecking();
    void check();

    // Written on the scheduler thread, read by the engine on its own.
    std::atomic<bool> m_active {false};
    IfSchedulerItemObserver *const m_observer;
    const QIfPtr<IfSettings> m_settings;
    QString m_title;
    const QString m_name;
    QCoreTask m_timer;
    QBitArray m_week;
    const QSchedulerCheckClock m_clock;
};
