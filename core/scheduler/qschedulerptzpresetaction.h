#pragma once

#include "core/scheduler/qschedulerptzaction.h"

// Recalls one PTZ preset on a camera the wait time after start; stop cancels
// a recall still waiting (catalogue type "SchedulerPtzPreset"). Settings keys
// "videoId", "preset" and "waitTime" (seconds).
//
// No lock: start, stop, trigger and configure belong to the thread of the
// item's task scheduler, where the recall runs, or to a time when the recall
// cannot run.
class QSchedulerPtzPresetAction final : public QSchedulerPtzAction
{
public:
    QSchedulerPtzPresetAction(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                              IfTaskScheduler *scheduler, const QString &name);

    QString description() override;
    void start() override;
    void stop() override;
    // A one-shot use recalls the preset after the wait time, as start does.
    void trigger(int arg) override;
    void configure(IfCmd *command) override;

private:
    void recall();

    int m_preset = 0;
};
