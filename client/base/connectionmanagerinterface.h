#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

// State of the client's single connection.
enum class ConnectionState : int {
    Disconnected = 0,
    Connecting = 1,
    Connected = 2,
    Disconnecting = 3,
};

// The client's single connection: disconnected, or connected to one
// connection profile. Reached through KivInterface::connection().
//
// Threading: GUI thread only. Lifetime: owned by the application object.
class ConnectionManagerInterface
{
public:
    virtual ~ConnectionManagerInterface() = default;

    // The state is ConnectionState::Connected.
    virtual bool isConnected() = 0;
    virtual ConnectionState connectionState() = 0;
    // The fields of the address being connected or connected (the last
    // attempted one after a failed connect).
    virtual QString connectionId() = 0;
    virtual int connectionPort() = 0;
    virtual QString connectionLogin() = 0;
    virtual QString connectionPassword() = 0;
    virtual QString connectionAddress() = 0;
    virtual bool isCentralServer() = 0;
    // The central server's error code of the last failed login (1 network,
    // 2 authorization, 3 user blocked); 0 from the start of every connect.
    virtual int lastErrorCode() = 0;
    // Connects the direct-recorder profile `id` ("default" when empty).
    virtual bool connect(const QString &id, const QString &title) = 0;
    // Connects a profile built from the arguments: a central-server profile
    // when `address` is not empty, else a direct-recorder one.
    virtual bool connect(const QString &id, const QString &title, const QString &address,
                         int port, const QString &login, const QString &password) = 0;
    // Disconnects, or aborts a central-server login in progress.
    virtual bool disconnect() = 0;
};

#define ConnectionManagerInterface_iid "com.tesmo.Kiv.ConnectionManagerInterface/1.0"
Q_DECLARE_INTERFACE(ConnectionManagerInterface, ConnectionManagerInterface_iid)
Q_DECLARE_METATYPE(ConnectionState)
