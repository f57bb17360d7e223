#pragma once

#include "client/base/connectionmanagerinterface.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace connfake {

// The client connection manager as its users see it: the state the test sets
// and the manager's signals, which the test fires. It connects nothing.
class ConnectionManager : public QObject, public ConnectionManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(ConnectionManagerInterface)

public:
    explicit ConnectionManager(ConnectionState initial = ConnectionState::Disconnected)
        : state(initial)
    {
    }

    ConnectionState state;

    bool isConnected() override { return state == ConnectionState::Connected; }
    ConnectionState connectionState() override { return state; }
    QString connectionId() override { return {}; }
    int connectionPort() override { return 0; }
    QString connectionLogin() override { return {}; }
    QString connectionPassword() override { return {}; }
    QString connectionAddress() override { return {}; }
    bool isCentralServer() override { return false; }
    int lastErrorCode() override { return 0; }
    bool connect(const QString &, const QString &) override { return false; }
    bool connect(const QString &, const QString &, const QString &, int, const QString &,
                 const QString &) override
    {
        return false;
    }
    bool disconnect() override { return false; }

    // A step of the state alone (connecting, disconnecting, ...): only the
    // state signal, as the real manager sends for such a step.
    void setState(ConnectionState newState)
    {
        state = newState;
        emit connectionStateChanged(newState);
    }

    // A finished connect or disconnect: both signals, flag first, as the
    // real manager sends them.
    void setConnected(bool on)
    {
        state = on ? ConnectionState::Connected : ConnectionState::Disconnected;
        emit connectionStateChanged(on);
        emit connectionStateChanged(state);
    }

signals:
    void loadSettings();
    void saveSettings();
    void connectionStateChanged(bool connected);
    void connectionStateChanged(ConnectionState state);
};

} // namespace connfake
