/*
 * Launches a configured program and keeps no hold on it afterwards. The constructor loads the name
 * and the argument list, configure replaces and stores them, and start uses whatever is current.
 * An empty name stands for not configured: the description says so and start does nothing.
 */
#include "core/scheduler/qschedulerstartprogramaction.h"

#include "core/scheduler/qschedulercommands.h"
#include "core/scheduler/qscheduleritemutils.h"

#include <QtCore/QObject>
#include <QtCore/QProcess>

namespace {
const QString ProgramKey = QStringLiteral("programName");
const QString ArgsKey = QStringLiteral("programArgs");
} // namespace

// Made like every scheduler item; the program is neither watched nor reported
// on, so the application and the observer go unused.
QSchedulerStartProgramAction::QSchedulerStartProgramAction(IfApp *, IfSchedulerItemObserver *,
                                                           IfSettings *settings, IfTaskScheduler *,
                                                           const QString &name)
    : m_settings(settings), m_name(name)
{
    if (m_settings) {
        m_programName = m_settings->value(ProgramKey).toString();
        m_programArgs = m_settings->value(ArgsKey).toStringList();
    }
}

QString QSchedulerStartProgramAction::description()
{
    if (m_programName.isEmpty())
        return QSchedulerItemUtils::notConfiguredText();
    return QObject::tr("Start program: %1").arg(m_programName);
}

void QSchedulerStartProgramAction::start()
{
    if (m_programName.isEmpty())
        return;
    // Each list entry reaches the program as one argument, so an entry with spaces needs no
    // quoting. The call does not wait for the program to end, and the program goes on running if
    // this process exits.
    QProcess::startDetached(m_programName, m_programArgs);
}

void QSchedulerStartProgramAction::trigger(int)
{
    // A one-shot needs no stop, because nothing is held or timed after the launch.
    start();
}

void QSchedulerStartProgramAction::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetStartProgram, IfGetStartProgram>(
        command,
        [this](const QSetStartProgramRequest &request) {
            // This Set is never refused: an empty name is accepted and turns the action off.
            m_programName = request.programName;
            m_programArgs = request.programArgs;
            if (m_settings) {
                m_settings->setValue(ProgramKey, m_programName);
                m_settings->setValue(ArgsKey, m_programArgs);
                m_settings->sync();
            }
            return true;
        },
        [this](QGetStartProgramResponse &response) {
            response.programName = m_programName;
            response.programArgs = m_programArgs;
        });
}
