#pragma once

#include "core/app/ifsettings.h"
#include "core/app/qifptr.h"
#include "core/scheduler/ifscheduler.h"

#include <QtCore/QStringList>

class IfApp;

// Starts a program as a detached process at start (catalogue type
// "SchedulerStartProgram"). The program is run directly with its argument
// list, never through a shell; it is not watched and its outcome is not
// reported. Settings keys "programName" (string) and "programArgs" (string
// list).
class QSchedulerStartProgramAction final : public QUnknownInterface<IfSchedulerAction>
{
public:
    QSchedulerStartProgramAction(IfApp *app, IfSchedulerItemObserver *observer,
                                 IfSettings *settings, IfTaskScheduler *scheduler,
                                 const QString &name);

    void deleteThis() override { delete this; }
    QString name() override { return m_name; }
    QString description() override;
    void start() override;
    void stop() override { }
    void trigger(int arg) override;
    void configure(IfCmd *command) override;

private:
    const QIfPtr<IfSettings> m_settings;
    const QString m_name;
    QString m_programName;
    QStringList m_programArgs;
};
