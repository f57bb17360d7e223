#pragma once

#include <QtCore/QString>

class IfMsg;

// Hears what the recorder connection's two command sockets (QTarnCommandSockets)
// deliver, on the network thread, after the sockets' own handling (state
// texts, login, reconnect, watchdog).
class QTarnCommandSocketsObserver
{
public:
    virtual ~QTarnCommandSocketsObserver() = default;

    // Socket `id` (0 or 1) entered `state`.
    virtual void onCommandSocketState(int id, int state) = 0;
    // Socket `id` is opened anew: the one before it is gone.
    virtual void onCommandSocketReopened(int id) = 0;
    // A frame from the recorder on socket `id`: its login reply (already
    // applied to the socket's login and state text), and after a successful
    // login every other frame. `data` is valid only during the call.
    virtual void onCommandFrame(int id, int type, const char *data, int length) = 0;
    // A message for the recorder's objects, after a successful login on `id`;
    // the socket releases its reference after the call.
    virtual void onCommandMessage(int id, const QString &objectName, IfMsg *msg) = 0;
};
