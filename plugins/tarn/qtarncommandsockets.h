#pragma once

#include "core/app/qcoretask.h"
#include "core/network/ifcmdsocket.h"
#include "plugins/tarn/qtarncommandlink.h"

#include <QtCore/QString>

#include <array>
#include <memory>

class IfNetworkSocketFactory;
class IfTaskScheduler;
class QTarnCommandSocketsObserver;
struct QTarnServer;

// The recorder connection's two command sockets (QTarnCommandLink 0 and 1):
// opens both, logs in on both, reopens a failed one after the reconnect delay
// and reopens both when socket 1 sees no server-state frame (43) for a
// watchdog period. Nothing the recorder sends on a socket but its login reply
// reaches the observer before that socket's login succeeded; the recorder's
// command requests are refused at once.
//
// Threading: made, used and deleted on the network thread; the sockets'
// callbacks and its tasks run on the scheduler given to the constructor.
class QTarnCommandSockets final : public IfCmdSocketObserver
{
public:
    // A period without frame 43 on socket 1 reopens both sockets.
    static constexpr int WatchdogPeriodMs = 60000;

    // The server record is kept with a reference; scheduler, socket factory
    // and observer must outlive the sockets. Opens nothing yet.
    QTarnCommandSockets(IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
                        const QTarnServer &server, QTarnCommandSocketsObserver *observer);
    ~QTarnCommandSockets() override;

    QTarnCommandSockets(const QTarnCommandSockets &) = delete;
    QTarnCommandSockets &operator=(const QTarnCommandSockets &) = delete;

    // Opens both sockets.
    void open();
    // Closes socket `id` (0 or 1) and opens it anew.
    void open(int id);
    // Ends both sockets for good (each reports "Closed"): no reconnect, no
    // watchdog any more.
    void close();

    // Null while socket `id` is not open.
    IfCmdSocket *socket(int id) const;
    bool isConnected(int id) const;
    bool isLoggedIn(int id) const;
    QString stateText(int id) const;
    // State text 0, or "state text 0 / state text 1" when they differ.
    QString stateText() const;
    // One raw frame on socket `id`; nothing while it is not open. Until the
    // recorder answers the socket's login the frame waits (QTarnLink::send).
    void send(int id, int type, const QByteArray &body);

    // Test seams for the long timers; values below 1 become 1.
    void setWatchdogPeriod(int ms);
    void setReconnectDelay(int ms);
    void setLoginTimeout(int ms);

    // IfCmdSocketObserver
    void onCommand(int socketId, const QString &objectName, IfCmd *cmd) override;
    void onFrame(int socketId, int type, const char *data, int length) override;
    void onMessage(int socketId, const QString &objectName, IfMsg *msg) override;
    void onStateChanged(int socketId, int state) override;

private:
    QTarnCommandLink *link(int id) const;
    void onWatchdog();

    QTarnCommandSocketsObserver *const m_observer;
    std::array<std::unique_ptr<QTarnCommandLink>, 2> m_links;
    QCoreTask m_watchdog;
    int m_watchdogPeriodMs = WatchdogPeriodMs;
    // Server-state frames since the watchdog was last armed.
    qint32 m_stateCounter = 0;
};
