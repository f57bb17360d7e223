/*
 * Runs the two command sockets as a pair and passes to one observer what their logins let through.
 * A state or frame goes to its link first and to the observer afterwards, so the observer reads
 * login and state text already up to date. Socket 1 also feeds a watchdog: its server-state frames
 * are counted, and a period that ends with none reopens both sockets.
 */
#include "plugins/tarn/qtarncommandsockets.h"

#include "core/messaging/ifmsg.h"
#include "plugins/tarn/qtarncommandsocketsobserver.h"
#include "plugins/tarn/tarnprotocol.h"

QTarnCommandSockets::QTarnCommandSockets(IfTaskScheduler *scheduler,
                                         IfNetworkSocketFactory *sockets, const QTarnServer &server,
                                         QTarnCommandSocketsObserver *observer)
    : m_observer(observer), m_watchdog(scheduler)
{
    for (int id = 0; id < int(m_links.size()); ++id)
        m_links[id] = std::make_unique<QTarnCommandLink>(this, id, scheduler, sockets, server);
    m_watchdog.setMethod(this, &QTarnCommandSockets::onWatchdog);
}

QTarnCommandSockets::~QTarnCommandSockets()
{
    // Only the watchdog needs stopping here: the links close their sockets unobserved, so unlike
    // close() this reports nothing.
    m_watchdog.cancel();
}

QTarnCommandLink *QTarnCommandSockets::link(int id) const
{
    // Any other id gives null, which the callers turn into false, an empty text or no action.
    return id == 0 || id == 1 ? m_links[id].get() : nullptr;
}

void QTarnCommandSockets::open()
{
    open(0);
    open(1);
}

void QTarnCommandSockets::open(int id)
{
    QTarnCommandLink *l = link(id);
    if (!l)
        return;
    // Read before the link replaces its socket: the first open of a socket is not a reopening, one
    // after a failure is. The old socket's "Closed" reaches the observer before
    // onCommandSocketReopened does.
    const bool reopened = l->socket() != nullptr;
    if (l->open(this) && reopened)
        m_observer->onCommandSocketReopened(id);
}

void QTarnCommandSockets::close()
{
    // The timers go first, so that neither can reopen a socket closed here. The closing still
    // calls the observer, which has to be usable until this returns.
    m_watchdog.cancel();
    for (const auto &l : m_links) {
        l->cancelReconnect();
        l->close();
    }
}

IfCmdSocket *QTarnCommandSockets::socket(int id) const
{
    QTarnCommandLink *l = link(id);
    return l ? l->socket() : nullptr;
}

bool QTarnCommandSockets::isConnected(int id) const
{
    QTarnCommandLink *l = link(id);
    return l && l->isConnected();
}

bool QTarnCommandSockets::isLoggedIn(int id) const
{
    QTarnCommandLink *l = link(id);
    return l && l->isLoggedIn();
}

QString QTarnCommandSockets::stateText(int id) const
{
    QTarnCommandLink *l = link(id);
    return l ? l->stateText() : QString();
}

QString QTarnCommandSockets::stateText() const
{
    const QString first = m_links[0]->stateText();
    const QString second = m_links[1]->stateText();
    if (first == second)
        return first;
    return first + QStringLiteral(" / ") + second;
}

void QTarnCommandSockets::send(int id, int type, const QByteArray &body)
{
    if (QTarnCommandLink *l = link(id))
        l->send(type, body);
}

void QTarnCommandSockets::setWatchdogPeriod(int ms)
{
    m_watchdogPeriodMs = qMax(1, ms);
}

void QTarnCommandSockets::setReconnectDelay(int ms)
{
    for (const auto &l : m_links)
        l->setReconnectDelay(ms);
}

void QTarnCommandSockets::setLoginTimeout(int ms)
{
    for (const auto &l : m_links)
        l->setLoginTimeout(ms);
}

void QTarnCommandSockets::onCommand(int, const QString &, IfCmd *cmd)
{
    // The recorder's command requests are not served: answered at once, so
    // that neither the request nor its body waits for the time-out.
    if (cmd)
        cmd->fail(QCmdResult::NotSupported);
}

void QTarnCommandSockets::onMessage(int socketId, const QString &objectName, IfMsg *msg)
{
    // A description before the login could come from anyone on the port.
    if (isLoggedIn(socketId))
        m_observer->onCommandMessage(socketId, objectName, msg);
}

void QTarnCommandSockets::onFrame(int socketId, int type, const char *data, int length)
{
    QTarnCommandLink *l = link(socketId);
    // Before the login reply nothing else from the peer is acted on.
    if (!l || !l->acceptFrame(type, data, length))
        return;
    // Counted only behind acceptFrame: server-state frames that come before socket 1's login do
    // not keep the watchdog content.
    if (socketId == 1 && type == TarnFrameType::ServerState)
        ++m_stateCounter;
    m_observer->onCommandFrame(socketId, type, data, length);
    // What was sent while the login was under way follows the opening frames
    // the observer sends with the answer.
    if (type == l->loginReplyType())
        l->flushHeld();
}

void QTarnCommandSockets::onStateChanged(int socketId, int state)
{
    QTarnCommandLink *l = link(socketId);
    if (!l)
        return;
    l->applyState(state);
    if (socketId == 1) {
        // The period runs from the connect, not from the login, so a socket 1 that connects and
        // then brings no server-state frame is reopened as well.
        if (state == QMsgSocketState::Connected) {
            m_stateCounter = 0;
            m_watchdog.setMethod(this, &QTarnCommandSockets::onWatchdog);
            m_watchdog.start(m_watchdogPeriodMs);
        } else if (state == QMsgSocketState::Closed || state == QMsgSocketState::Error) {
            m_watchdog.cancel();
        }
    }
    m_observer->onCommandSocketState(socketId, state);
}

// Looks back over one whole period, so a silence is noticed after one to two periods. With 60000
// ms and the last frame 10 s after arming, the run at 60 s finds a count of 1 and clears it, and
// the run at 120 s finds 0 and reopens.
void QTarnCommandSockets::onWatchdog()
{
    if (m_stateCounter == 0) {
        // Reopening socket 1 cancels this task; it is armed again when
        // socket 1 connects.
        open();
        return;
    }
    m_stateCounter = 0;
    m_watchdog.start(m_watchdogPeriodMs);
}
