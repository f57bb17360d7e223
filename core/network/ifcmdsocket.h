#pragma once

// Messages and commands between two processes over one message socket:
// frames 1501 (message), 1502 (command request), 1503 (completion) and 1504
// (acknowledgement of a message). Every other frame type passes through to
// the observer untouched, so a command socket also carries raw protocols.
//
// Threading: used on the network thread like its message socket. Commands
// sent or received may be completed, failed or cancelled on any thread; the
// completion frame is then sent later from the network thread.

#include "core/network/ifmsgsocket.h"

class IfCmd;
class IfMsg;

namespace QCmdSocketFrame {
enum : int {
    Message = 1501,
    Request = 1502,
    Completion = 1503,
    Acknowledge = 1504,
};
} // namespace QCmdSocketFrame

// Receives what arrives on a command socket, on the network thread. Not
// counted by the socket. The socket id in every call is the message socket's.
class IfCmdSocketObserver
{
public:
    virtual ~IfCmdSocketObserver() = default;

    // A received command, already pending on the socket; the observer has it
    // executed and sets its result (on any thread, now or later), taking its
    // own reference when it keeps the command beyond the call.
    virtual void onCommand(int socketId, const QString &objectName, IfCmd *cmd) = 0;
    // A frame of any type but 1501, 1502 and 1503; data valid only during the call.
    virtual void onFrame(int socketId, int type, const char *data, int length) = 0;
    // A received message; the socket releases its reference after the call.
    virtual void onMessage(int socketId, const QString &objectName, IfMsg *msg) = 0;
    // Every state change of the message socket, after the command socket's
    // own handling of it.
    virtual void onStateChanged(int socketId, int state) = 0;
};

class IfCmdSocket : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{F8F68834-0D58-4D63-8077-5211807A2A4D}"_guid;

    // The message socket's id.
    virtual int id() = 0;
    // Values of 1 and below become 1 ms.
    virtual void setCommandTimeout(int ms) = 0;
    virtual int commandTimeout() = 0;
    virtual void connectToHost(const char *host, quint16 port) = 0;
    // Ends the connection gracefully; the observer hears the state change
    // before the call returns and nothing afterwards.
    virtual void disconnect() = 0;
    // Ends the connection at once; as disconnect otherwise.
    virtual void close() = 0;
    // Sends a command as a 1502 and completes it from the peer's 1503 (or
    // with 6 after the command time-out, 8 when the connection ends).
    // Nothing happens for a null command or one that already has a result.
    virtual void sendCommand(const QString &objectName, IfCmd *cmd) = 0;
    // Sends a message as a 1501; the peer's 1504 reaches the observer as a frame.
    virtual void sendMessage(const QString &objectName, IfMsg *msg) = 0;
    // One raw frame through the message socket.
    virtual bool sendFrame(int type, const char *data, int length) = 0;
    virtual void setObserver(IfCmdSocketObserver *observer, int id) = 0;
    virtual void setReadingEnabled(bool enabled) = 0;
    virtual void setCongestionObserver(IfMsgSocketCongestionObserver *observer) = 0;
    virtual QString peerAddress() = 0;
    virtual int peerPort() = 0;
    virtual int state() = 0;
    virtual QString errorText() = 0;
};
