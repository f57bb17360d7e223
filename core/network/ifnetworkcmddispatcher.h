#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class IfMsgBase;

// Login modes of a dispatched item.
namespace QNetworkCmdLogin {
enum : int {
    Message = 0, // a NetLoginMsg answered by a NetLoginStatusMsg
    Raw = 1, // a raw login frame 20 answered by a frame 21
};
} // namespace QNetworkCmdLogin

// Delivers single messages and commands to an object on a remote server,
// each over a connection of its own: connect, log in, send, wait for the end,
// close. Items are spread over parallel queues; each queue works one item at
// a time. The outcome of a command is its own result; a message has none.
//
// Reached through IfApp::networkCmdDispatcher; not counted. enqueue is safe
// from any thread.
class IfNetworkCmdDispatcher
{
public:
    virtual ~IfNetworkCmdDispatcher() = default;

    // Queues `item` (a message or a command; a reference is taken) for the
    // object `objectName` on `host`:`port` and returns at once. `host` may be
    // a composite relay name ("@relay@name@number"); an empty `user` means no
    // login. The command socket's time-out is the low 32 bits of `timeoutMs`.
    virtual void enqueue(const QString &objectName, IfMsgBase *item, const QString &host, int port,
                         const QString &user, const QString &password, qint64 timeoutMs,
                         int loginMode, int reserved)
        = 0;
};
