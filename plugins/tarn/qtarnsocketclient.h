#pragma once

#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"
#include "core/network/ifmsgsocket.h"
#include "plugins/tarn/tarnlogin.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class IfNetworkSocketFactory;
class IfTaskScheduler;

// The message socket a recorder client keeps apart from the recorder
// connection's command sockets (direct streams, archive playback, archive map,
// AVI export): the socket itself, its state text ("Ready", "Connecting...",
// "Connected", "Closed" or the socket's error text), the login once it has
// connected (plain or relay, by the client's login kind) and the reconnect
// after a failure. What a client does with a state change (show it, log it,
// reconnect or give up) stays its own: its onStateChanged calls
// applySocketState first and then decides.
//
// Threading: the network thread only, like the clients. The socket is closed
// and its observer cleared by the time the client is gone.
class QTarnSocketClient : public IfMsgSocketObserver
{
public:
    // Delay of a reconnect after a socket failure.
    static constexpr qint64 ReconnectDelayMs = 3000;

    QTarnSocketClient(const QTarnSocketClient &) = delete;
    QTarnSocketClient &operator=(const QTarnSocketClient &) = delete;

    bool hasSocket() const { return !m_socket.isNull(); }
    bool isLoggedIn() const { return m_loggedIn; }
    QString stateText() const { return m_stateText; }
    // "Ready", "Connecting...", "Connected" and "Closed" for those socket
    // states; empty for any other (an error shows the socket's own text).
    static QString socketStateText(int state);
    // Test seam: the reconnect delay (at least 1 ms).
    void setReconnectDelay(qint64 ms) { m_reconnectDelayMs = qMax<qint64>(1, ms); }

protected:
    QTarnSocketClient(IfTaskScheduler *scheduler, TarnLogin::Kind loginKind);
    ~QTarnSocketClient() override;

    // Where the login goes and with what, read at every login.
    virtual TarnLogin credentials() const = 0;
    // The reconnect armed by startReconnect is due.
    virtual void reconnect() = 0;

    // A socket from the factory (observed by this client under `socketId`),
    // connecting to host:port; false when the factory makes none.
    bool startSocket(IfNetworkSocketFactory *factory, int socketId, const QString &host,
                     quint16 port);
    // Lets go of the socket first (closing reports "Closed" from inside
    // close), then closes it. Not logged in any more.
    void closeSocket();
    void send(int type, const QByteArray &body);
    // The state text of `state`: for an error the socket's error text. Sends
    // the login when the socket has connected.
    void applySocketState(int state);
    // (Re)arms the reconnect; one still pending is dropped, so failures never
    // pile up.
    void startReconnect();
    // Drops a reconnect still pending.
    void cancelReconnect();

    QIfPtr<IfMsgSocket> m_socket;
    QString m_stateText;
    bool m_loggedIn = false;

private:
    void onReconnectTask();

    const TarnLogin::Kind m_loginKind;
    QCoreTask m_reconnectTask;
    qint64 m_reconnectDelayMs = ReconnectDelayMs;
};
