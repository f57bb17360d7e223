#pragma once

#include "core/app/qcoretask.h"
#include "plugins/tarn/tarnlogin.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

class IfTaskScheduler;
struct QTarnServer;

// What every socket to a recorder has, whatever kind of socket it is (a
// client's message socket or one of the recorder connection's two command
// sockets): its state text ("Ready", "Connecting...", "Connected", "Closed",
// the socket's error text or the recorder's answer to the login), whether the
// recorder accepted the login, where the socket connects and the login itself
// (plain or relay, by the link's login kind), the bound on a connect and login
// that get no answer and the reconnect after a failure. The socket kind
// supplies send, socketErrorText and the ending of a timed-out socket; what a
// link does with a state change beyond that (show it, log it, reconnect or
// give up) stays the owner's.
//
// Threading: the network thread only, like the sockets.
class QTarnLink
{
public:
    // Delay of a reconnect after a socket failure.
    static constexpr qint64 ReconnectDelayMs = 3000;
    // A connect and login that get no answer within this time fail, as a
    // socket error would: neither the socket nor the kernel bounds them
    // (a recorder that accepts and never answers would hold the link for
    // ever, an unreachable host for the kernel's connect time-out).
    static constexpr qint64 LoginTimeoutMs = 15000;

    QTarnLink(const QTarnLink &) = delete;
    QTarnLink &operator=(const QTarnLink &) = delete;

    bool isLoggedIn() const { return m_loggedIn; }
    QString stateText() const { return m_stateText; }
    // The frame type of the recorder's answer to this link's login.
    int loginReplyType() const { return TarnLogin::replyType(m_loginKind); }
    // "Ready", "Connecting...", "Connected" and "Closed" for those socket
    // states; empty for any other (an error shows the socket's own text).
    static QString socketStateText(int state);
    // Test seam: the reconnect delay (at least 1 ms).
    void setReconnectDelay(qint64 ms) { m_reconnectDelayMs = qMax<qint64>(1, ms); }
    // Test seam: the bound on a connect and login (at least 1 ms); a connect
    // under way gets it from now.
    void setLoginTimeout(qint64 ms);

protected:
    // `server` (the recorder connection's) is read at every connect and login
    // and outlives the link.
    QTarnLink(IfTaskScheduler *scheduler, const QTarnServer &server, TarnLogin::Kind loginKind);
    virtual ~QTarnLink();

    const QTarnServer &server() const { return m_server; }
    // The host of the server's address (a relay's for a composite address).
    QString host() const;
    // The recorder's base port; the second socket's is the port above, except
    // behind a relay, where every socket goes to the relay's base port.
    quint16 port() const;

    // The reconnect armed by startReconnect is due.
    virtual void reconnect() = 0;
    // One raw frame on the socket; nothing without a socket.
    virtual void send(int type, const QByteArray &body) = 0;
    // The socket's text for its last failure; empty without a socket.
    virtual QString socketErrorText() const = 0;
    // The connect or login got no answer in time: the link ends its socket
    // without hearing of it and reports an error to whoever handles its
    // socket's states, so that the owner's failure path follows. The link may
    // be gone when this returns.
    virtual void loginTimedOut() = 0;

    // The state text of `state` (for an error the socket's error text, or
    // what got no answer after a time-out); sends the login when the socket
    // has connected. Any state but Connected ends the login; a socket that
    // has ended needs no time-out any more.
    void applySocketState(int state);
    // Sends the login frame of the link's kind.
    void sendLogin();
    // The recorder answered the login with `result`: logged in when it
    // accepted; the state text becomes the result's text (a result without
    // one keeps it). True when accepted. Either answer ends the time-out.
    bool applyLoginResult(qint32 result);
    // Arms the time-out of a connect and login starting now (before the
    // socket connects, which may report at once).
    void startLoginTimeout();
    // The socket is let go of: no time-out any more.
    void stopLoginTimeout();
    // (Re)arms the reconnect; one still pending is dropped, so failures never
    // pile up.
    void startReconnect();
    // Drops a reconnect still pending.
    void cancelReconnect();

    QString m_stateText;
    bool m_loggedIn = false;

private:
    void onReconnectTask();
    // (Re)starts the time-out task for the full bound from now.
    void armLoginTimeout();
    void onLoginTimeoutTask();

    const QTarnServer &m_server;
    const TarnLogin::Kind m_loginKind;
    QCoreTask m_reconnectTask;
    qint64 m_reconnectDelayMs = ReconnectDelayMs;
    QCoreTask m_loginTimeoutTask;
    qint64 m_loginTimeoutMs = LoginTimeoutMs;
    bool m_loginTimeoutArmed = false;
    bool m_loginSent = false;
    // What got no answer, for the error that a time-out reports; empty
    // otherwise.
    QString m_timeoutText;
};
