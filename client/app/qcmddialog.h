#pragma once

#include "core/app/qifptr.h"

#include <QtWidgets/QProgressDialog>

class AppLogInterface;
class IfCmd;
class KivInterface;

// Runs a core command on behalf of the operator. A command that finishes
// within the wait time shows nothing; otherwise a modal "Please wait..."
// dialog with a Cancel button stays until it finishes or is cancelled. The
// outcome is logged, and a failed command run with a caption is shown in an
// "Error !" box. GUI thread only; blocks its caller for the whole run.
class QCmdDialog : public QProgressDialog
{
    Q_OBJECT

public:
    // Silent wait before the dialog shows, and its poll period.
    static constexpr int WaitMs = 1000;
    static constexpr int PollMs = 100;
    // Caption that asks for the error box without a caption line; an empty
    // caption asks for no box.
    static const QString DefaultMessage;

    QCmdDialog(QWidget *parent, AppLogInterface *log);
    ~QCmdDialog() override;

    // Runs the command in a dialog of its own; true when it succeeded.
    static bool runCommand(IfCmd *command, QWidget *parent, AppLogInterface *log,
                           const QString &caption);
    // Sends the command to the named core object (an object proxy) and runs
    // it; a missing object is logged and answers false.
    static bool runObjectCommand(const QString &objectName, IfCmd *command, QWidget *parent,
                                 KivInterface *application, const QString &caption);

    // Runs one command in this dialog; false at once without a command or
    // while another one runs here.
    bool run(IfCmd *command, const QString &caption);

    // Test seam: the silent wait before the dialog shows.
    void setWaitTime(int ms) { m_waitMs = ms; }

public slots:
    void cancelCmd();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void showError(IfCmd *command, const QString &caption);

    AppLogInterface *const m_log;
    int m_timerId = 0;
    QIfPtr<IfCmd> m_command;
    int m_waitMs = WaitMs;
};
