#pragma once

#include "core/app/qifptr.h"
#include "core/messaging/ifmsg.h"

#include <QtCore/QMutex>
#include <QtCore/QWaitCondition>

class IfAppLog;
class IfCallbackProxy;

// Blocks the calling thread until a command has finished or a time-out has
// passed. Made on the caller's stack for one wait at a time.
//
// A command that is pending when the wait begins yields true as soon as it
// finishes within the time, whatever its code; false when the time runs out.
// A command that had already finished yields isSucceeded. A false result is
// logged ("Command '%1' failed %2 ") when a log is given. The wait never changes
// the command. Do not wait on the thread that is to finish the command.
class QCmdWait
{
public:
    explicit QCmdWait(IfAppLog *log = nullptr);
    ~QCmdWait();
    QCmdWait(const QCmdWait &) = delete;
    QCmdWait &operator=(const QCmdWait &) = delete;

    static bool execute(IfCmd *command, IfAppLog *log, unsigned timeoutMs);

    // False at once while another wait runs on this object or without a command.
    bool waitFor(IfCmd *command, unsigned timeoutMs);

    // Called by the command's notifier; the arguments carry nothing.
    void onCommandChanged(IfUnknownObject *object, qint64 value);

private:
    IfAppLog *m_log;
    QIfPtr<IfCallbackProxy> m_callback;
    QIfPtr<IfCmd> m_command;
    QWaitCondition m_changed;
    QMutex m_mutex;
};
