#pragma once

#include "core/app/ifsettings.h"
#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"
#include "core/scheduler/ifscheduler.h"
#include "core/scheduler/qschedulercheckclock.h"

#include <atomic>

class IfApp;

// Holds from its begin instant until its end instant (catalogue types
// "SchedulerDatesEvent" and "SchedulerDatesCondition"). It checks the clock
// one second after creation or a Set and then every 30 s until the end has
// passed; a range whose end is not after its begin never holds. Settings keys
// "beginTime" and "endTime" (milliseconds since 1970 UTC).
//
// No lock: the checks run on the item's task scheduler; configure and
// destruction belong to that thread or to a time when no check can run.
class QSchedulerDatesEvent final : public QUnknownInterface<IfSchedulerEvent>
{
public:
    QSchedulerDatesEvent(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                         IfTaskScheduler *scheduler, const QString &name,
                         const QSchedulerCheckClock &clock = QSchedulerCheckClock());
    ~QSchedulerDatesEvent() override;

    void deleteThis() override { delete this; }
    QString name() override { return m_name; }
    QString description() override;
    bool isActive() override { return m_active; }
    void configure(IfCmd *command) override;

private:
    void startChecking();
    void check();

    // Written on the scheduler thread, read by the engine on its own.
    std::atomic<bool> m_active {false};
    IfApp *const m_app;
    IfSchedulerItemObserver *const m_observer;
    const QIfPtr<IfSettings> m_settings;
    const QString m_name;
    qint64 m_beginTime = 0;
    qint64 m_endTime = 0;
    QCoreTask m_timer;
    const QSchedulerCheckClock m_clock;
};
