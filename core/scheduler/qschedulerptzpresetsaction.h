#pragma once

#include "core/app/ifsettings.h"
#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"
#include "core/objects/ifvideochannel.h"
#include "core/scheduler/ifscheduler.h"

class IfApp;

// Recalls a first PTZ preset at start and a second one the wait time after
// stop (catalogue type "SchedulerPtzPresets"). Settings keys "videoId",
// "preset1", "preset2" and "waitTime" (seconds).
//
// No lock: start, stop, trigger and configure belong to the thread of the
// item's task scheduler, where the return recall runs, or to a time when it
// cannot run.
class QSchedulerPtzPresetsAction final : public QUnknownInterface<IfSchedulerAction>
{
public:
    QSchedulerPtzPresetsAction(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                               IfTaskScheduler *scheduler, const QString &name);
    ~QSchedulerPtzPresetsAction() override;

    void deleteThis() override { delete this; }
    QString name() override { return m_name; }
    QString description() override;
    void start() override;
    void stop() override;
    void trigger(int arg) override;
    void configure(IfCmd *command) override;

private:
    void recallSecond();

    IfApp *const m_app;
    IfSchedulerItemObserver *const m_observer;
    const QIfPtr<IfSettings> m_settings;
    QIfPtr<IfVideoChannel> m_channel;
    const QString m_name;
    QCoreTask m_timer;
    QString m_videoId;
    int m_preset1 = 0;
    int m_preset2 = 0;
    qint64 m_waitMs = 0;
};
