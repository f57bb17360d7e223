/*
 * Finds the scheduler object by path, runs commands on it under a modal dialog and shows the error
 * boxes for a missing scheduler or command.
 */
#include "client/scheduler/qschedulercommandhelper.h"

#include "client/app/qcmddialog.h"
#include "client/base/kivinterface.h"
#include "core/app/ifobjectmanager.h"

#include <QtWidgets/QMessageBox>

QIfPtr<IfObjectProxy> QSchedulerCommandHelper::findScheduler(KivInterface *application,
                                                             const QString &path)
{
    if (path.isEmpty())
        return {};
    return findObject<IfObjectProxy>(application, path);
}

bool QSchedulerCommandHelper::run(KivInterface *application, IfObjectProxy *scheduler,
                                  IfCmd *command, QWidget *parent, bool log)
{
    // A null scheduler or command returns false with no box, so callers that want a message show
    // it themselves.
    if (!scheduler || !command)
        return false;
    scheduler->sendCommand(command);
    // sendCommand() hands the command over first, and the dialog then waits on the same object.
    // Without an application no log is passed, whatever `log` says.
    return QCmdDialog::runCommand(command, parent,
                                  log && application ? application->log() : nullptr,
                                  QCmdDialog::DefaultMessage);
}

void QSchedulerCommandHelper::showSchedulerMissing(QWidget *parent, const QString &path)
{
    QMessageBox::critical(parent, QObject::tr("Error !"),
                          QObject::tr("The scheduler \"%1\" was not found.").arg(path));
}

void QSchedulerCommandHelper::showCommandMissing(QWidget *parent, const GUID &interfaceId)
{
    QMessageBox::critical(
        parent, QObject::tr("Error !"),
        QObject::tr("The scheduler does not offer the command %1.").arg(interfaceId.toString()));
}
