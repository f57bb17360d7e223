#pragma once

#include "core/app/ifsettings.h"
#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"
#include "core/objects/ifvideochannel.h"
#include "core/scheduler/ifscheduler.h"

class IfApp;

// Recalls one PTZ preset on a camera the wait time after start; stop cancels
// a recall still waiting (catalogue type "SchedulerPtzPreset"). Settings keys
// "videoId", "preset" and "waitTime" (seconds).
//
// No lock: start, stop, trigger and configure belong to the thread of the
// item's task scheduler, where the recall runs, or to a time when the recall
// cannot run.
class QSchedulerPtzPresetAction final : public QUnknownInterface<IfSchedulerAction>
{
public:
    QSchedulerPtzPresetAction(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                              IfTaskScheduler *scheduler, const QString &name);
    ~QSchedulerPtzPresetAction() override;

    void deleteThis() override { delete this; }
    QString name() override { return m_name; }
    QString description() override;
    void start() override;
    void stop() override;
    // A one-shot use recalls the preset after the wait time, as start does.
    void trigger(int arg) override;
    void configure(IfCmd *command) override;

private:
    void recall();

    IfApp *const m_app;
    IfSchedulerItemObserver *const m_observer;
    const QIfPtr<IfSettings> m_settings;
    QIfPtr<IfVideoChannel> m_channel;
    const QString m_name;
    QCoreTask m_timer;
    QString m_videoId;
    int m_preset = 0;
    qint64 m_waitMs = 0;
};
