#pragma once

#include "core/scheduler/qschedulerptzaction.h"

// Recalls a first PTZ preset at start and a second one the wait time after
// stop (catalogue type "SchedulerPtzPresets"). Settings keys "videoId",
// "preset1", "preset2" and "waitTime" (seconds).
//
// No lock: start, stop, trigger and configure belong to the thread of the
// item's task scheduler, where the return recall runs, or to a time when it
// cannot run.
class QSchedulerPtzPresetsAction final : public QSchedulerPtzAction
{
public:
    QSchedulerPtzPresetsAction(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                               IfTaskScheduler *scheduler, const QString &name);

    QString description() override;
    void start() override;
    void stop() override;
    void trigger(int arg) override;
    void configure(IfCmd *command) override;

private:
    void recallSecond();

    int m_preset1 = 0;
    int m_preset2 = 0;
};
