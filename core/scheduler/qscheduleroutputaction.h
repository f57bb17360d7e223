#pragma once

#include "core/app/ifsettings.h"
#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"
#include "core/objects/ifoutput.h"
#include "core/scheduler/ifscheduler.h"

class IfApp;

// Switches an output on at start and, unless persistent, off again the delay
// after stop (catalogue type "SchedulerOutputAction"). A start while the
// switch-off is pending cancels it. Settings keys "delayTime" (seconds),
// "outputId" and "persistent".
//
// No lock: start, stop, trigger and configure belong to the thread of the
// item's task scheduler, where the switch-off runs, or to a time when the
// switch-off cannot run.
class QSchedulerOutputAction final : public QUnknownInterface<IfSchedulerAction>
{
public:
    QSchedulerOutputAction(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                           IfTaskScheduler *scheduler, const QString &name);
    ~QSchedulerOutputAction() override;

    void deleteThis() override { delete this; }
    QString name() override { return m_name; }
    QString description() override;
    void start() override;
    void stop() override;
    void trigger(int arg) override;
    void configure(IfCmd *command) override;

private:
    void switchOff();
    void sendSwitch(bool on);

    IfApp *const m_app;
    IfSchedulerItemObserver *const m_observer;
    const QIfPtr<IfSettings> m_settings;
    QIfPtr<IfOutput> m_output;
    bool m_persistent = false;
    qint64 m_delayMs = 0;
    const QString m_name;
    QString m_outputId;
    QCoreTask m_timer;
};
