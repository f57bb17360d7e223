#pragma once

#include "core/app/qifptr.h"
#include "core/network/ifcmdsocket.h"
#include "plugins/tarn/qtarnlink.h"

class IfNetworkSocketFactory;
class IfTaskScheduler;
class QTarnCommandSockets;
struct QTarnServer;

// One of the recorder connection's two command sockets on top of the link
// every recorder socket has (QTarnLink): socket 0 at the recorder's base port
// logs in as the command socket, socket 1 at the port above as the second
// socket; behind a composite relay address both go to the relay's base port.
// Its reconnect goes through the owner, which hears of the reopening.
//
// Threading: the network thread only, like its owner.
class QTarnCommandLink final : public QTarnLink
{
public:
    // Socket `id` (0 or 1) of the recorder at `server` (kept with a
    // reference, like the owner); the owner observes the socket.
    QTarnCommandLink(QTarnCommandSockets *owner, int id, IfTaskScheduler *scheduler,
                     IfNetworkSocketFactory *sockets, const QTarnServer &server);
    ~QTarnCommandLink() override;

    int id() const { return m_id; }
    IfCmdSocket *socket() const { return m_socket.get(); }
    bool isConnected() const;
    // Closes the socket there is and opens a new one (observed by the owner);
    // false without an address, when nothing changes.
    bool open(IfCmdSocketObserver *observer);
    // Closes the socket, which reports "Closed" while it is still observed,
    // then lets it go.
    void close();
    // The link's part of a state change: the state text, the login once the
    // socket has connected and the reconnect after a failure. The state text
    // stays "Connecting..." until the recorder answers the login.
    void applyState(int state);
    // Whether a frame of `type` is acted on: before the login succeeded only
    // its reply is, and that reply is applied here.
    bool acceptFrame(int type, const char *data, int length);

    // QTarnLink: frames sent before the recorder answered the login wait for
    // it; the owner flushes them once it has handled the answer.
    using QTarnLink::send;
    using QTarnLink::flushHeld;
    using QTarnLink::cancelReconnect;

protected:
    // QTarnLink
    void reconnect() override;
    bool hasSocket() const override { return !m_socket.isNull(); }
    void writeFrame(int type, const QByteArray &body) override;
    QString socketErrorText() const override;
    // Closes the socket unheard and reports an error to the owner, as the
    // socket would.
    void timedOut() override;

private:
    QTarnCommandSockets *const m_owner;
    const int m_id;
    IfNetworkSocketFactory *const m_sockets;
    QIfPtr<IfCmdSocket> m_socket;
};
