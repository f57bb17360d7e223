#pragma once

// Interfaces of the optional core plug-ins "CentralServerConnection" and
// "DvrController", which the client finds by name through the core plug-in
// manager. Neither ships with the client; without them the client works in
// direct-recorder mode.
//
// Lifetime: the plug-in objects live from the core's plug-in start to its
// stop and are not counted; the client drops its pointers (releaseCore)
// before the core stops. Threading: called on the GUI thread; the notifier may
// fire on any thread.

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QString>

class IfNotify;

// Central-server states and error codes.
namespace CentralServer {
enum State : int {
    Disconnected = 0,
    Connecting = 1,
    LoggingIn = 2,
    Initializing = 3,
    Connected = 4,
    Error = 5,
};
enum ErrorCode : int {
    NetworkError = 1,
    AuthorizationError = 2,
    UserBlocked = 3,
};
} // namespace CentralServer

// The object passed with each notification of the central-server notifier.
class IfCentralServerState : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{7F023127-DD28-4418-BDE4-F2CC65B891A2}"_guid;

    // The reported central-server state (CentralServer::State).
    virtual int state() = 0;
};

// The login to a central server.
class IfCentralServerConnection : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{FB7AD354-F3DB-4031-A1EB-5A24856BF804}"_guid;

    // Starts the login; progress is reported through notifier().
    virtual void login(const QString &address, int port, const QString &login,
                       const QString &password, bool domainLogin) = 0;
    // Ends the connection or aborts a login in progress.
    virtual void logout() = 0;
    virtual int state() = 0;
    // Meaningful in state CentralServer::Error.
    virtual int errorCode() = 0;
    virtual QString errorText() = 0;
    // Fires (state object, ...) on every state change.
    virtual IfNotify *notifier() = 0;
    // The recorders' proxy on the central server, for proxy profiles.
    virtual QString proxyAddress() = 0;
    virtual int proxyPort() = 0;
    // The two texts handed over to the recorder controller.
    virtual QString handoverText1() = 0;
    virtual QString handoverText2() = 0;
};

// The recorder controller.
class IfDvrController : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{8B905BDD-BBDE-4570-957B-FBE5B1246AD7}"_guid;

    // Direct-recorder mode ("kiv").
    virtual void start(const QString &mode) = 0;
    // Central-server mode ("centralServer").
    virtual void start(const QString &mode, const QString &handover1, const QString &handover2,
                       const QString &proxyAddress, int proxyPort) = 0;
    virtual void stop() = 0;
};
