/*
 * Waits for a core command in up to two stages and reports how it ended. run first waits silently,
 * then opens a modal dialog whose timer polls the command and closes the dialog once it has
 * finished. m_command marks a run in progress and m_timerId a running poll; both are cleared
 * before run returns.
 */
#include "client/app/qcmddialog.h"

#include "client/app/kivcore.h"
#include "client/base/apploginterface.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/messaging/ifmsg.h"
#include "core/messaging/qcmdutils.h"
#include "core/messaging/qcmdwait.h"
#include "core/objects/ifobjectproxy.h"

#include <QtCore/QTimerEvent>
#include <QtWidgets/QMessageBox>

const QString QCmdDialog::DefaultMessage = QStringLiteral("DEFAULT_MESSAGE");

QCmdDialog::QCmdDialog(QWidget *parent, AppLogInterface *log)
    : QProgressDialog(tr("Please wait..."), tr("Cancel"), 0, 0, parent, Qt::WindowFlags()),
      m_log(log)
{
    setMinimumDuration(0);
    // The dialog shows only when run() decides so, never by its own timer.
    reset();
    connect(this, &QProgressDialog::canceled, this, &QCmdDialog::cancelCmd);
}

QCmdDialog::~QCmdDialog() = default;

bool QCmdDialog::runCommand(IfCmd *command, QWidget *parent, AppLogInterface *log,
                            const QString &caption)
{
    QCmdDialog dialog(parent, log);
    return dialog.run(command, caption);
}

bool QCmdDialog::runObjectCommand(const QString &objectName, IfCmd *command, QWidget *parent,
                                  KivInterface *application, const QString &caption)
{
    AppLogInterface *log = application ? application->log() : nullptr;
    if (command) {
        if (const auto proxy = findObject<IfObjectProxy>(application, objectName)) {
            // Sent before the wait starts, since runCommand is given no target to send it to.
            proxy->sendCommand(command);
            return runCommand(command, parent, log, caption);
        }
    }
    // A null command also ends here and is logged with the same text as a missing object.
    if (log) {
        log->write(caption);
        log->write(QStringLiteral("Can't create `%1`").arg(objectName));
    }
    return false;
}

bool QCmdDialog::run(IfCmd *command, const QString &caption)
{
    // The modal dialog runs a nested event loop, so another call can arrive during a run; a set
    // m_command turns it away.
    if (!command || m_command)
        return false;
    m_command = command;

    // Quick commands never show the dialog.
    QCmdWait::execute(command, nullptr, static_cast<unsigned>(qMax(0, m_waitMs)));
    if (!command->isFinished()) {
        m_timerId = startTimer(PollMs);
        setWindowTitle(QString::fromLatin1(command->typeName()));
        // Minimum and maximum are both 0, so the bar shows activity instead of a percentage.
        setValue(0);
        exec();
        // The poll is still running if the dialog closed before it saw the command finish, as
        // after Cancel.
        if (m_timerId) {
            killTimer(m_timerId);
            m_timerId = 0;
        }
    }
    // Also covers a dialog closed without the Cancel button.
    command->cancel(); // a finished command keeps its code
    const bool ok = command->isSucceeded();
    if (m_log)
        m_log->write(QStringLiteral("Command '%1', result code is %2 ")
                         .arg(QString::fromLatin1(command->typeName()),
                              QCmdUtils::errorText(command->resultCode())));
    if (!ok)
        showError(command, caption);
    m_command.clear();
    return ok;
}

void QCmdDialog::cancelCmd()
{
    if (m_command)
        m_command->cancel();
}

void QCmdDialog::timerEvent(QTimerEvent *event)
{
    if (m_timerId == 0 || event->timerId() != m_timerId)
        return;
    if (m_command && m_command->isFinished()) {
        killTimer(m_timerId);
        m_timerId = 0;
        accept();
    }
}

void QCmdDialog::showError(IfCmd *command, const QString &caption)
{
    if (!command || caption.isEmpty() || command->isSucceeded())
        return;
    QString text;
    // A caption "Login" gives three lines: "Login", the error text and the command's type name.
    // DefaultMessage leaves out the first.
    if (caption != DefaultMessage)
        text = caption + QStringLiteral("\r\n");
    text += QCmdUtils::errorText(command->resultCode());
    text += QStringLiteral("\r\n");
    text += tr("( `%1` )").arg(QString::fromLatin1(command->typeName()));
    QMessageBox::critical(this, tr("Error !"), text, QMessageBox::Ok);
}
