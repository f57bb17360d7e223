#pragma once

// A TCP listener of the network thread whose accepted connections become
// message sockets or command sockets. Made by the server factory that every
// network plug-in receives in init.
//
// Threading: network thread only, like the sockets; only the reference count
// may be touched elsewhere.

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QtGlobal>

namespace QNetworkServerState {
enum : int {
    Idle = 0, // made, not listening
    Listening = 1,
    Error = 2,
    Stopped = 3,
};
} // namespace QNetworkServerState

// Receives the accepted connections and state changes of a server. Not counted.
class IfNetworkServerObserver
{
public:
    virtual ~IfNetworkServerObserver() = default;

    // One accepted connection, already started: an IfMsgSocket from a message
    // server, an IfCmdSocket from a command server. The server releases its
    // own reference after the call; an observer that keeps the socket takes
    // a reference during the call.
    virtual void onAccepted(int serverId, IfUnknownObject *socket) = 0;
    virtual void onStateChanged(int serverId, int state) = 0;
};

class IfNetworkServer : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{1DAA3C6D-2068-4ED7-85C9-CA471DED925B}"_guid;

    virtual int id() = 0;
    // Listens on every IPv4 address of the machine.
    virtual bool listen(quint16 port) = 0;
    // Listens on one address, IPv4 or IPv6 by its text form.
    virtual bool listenOn(const char *address, quint16 port) = 0;
    // The port given to the last listen (the bound port when 0 was given).
    virtual quint16 port() = 0;
    virtual int state() = 0;
    // Stops listening; nothing is reported afterwards. Accepted sockets are
    // not touched.
    virtual void stop() = 0;
    // The system's message for the last failure; valid until the next failure
    // or the server's destruction.
    virtual const char *errorText() = 0;
};
