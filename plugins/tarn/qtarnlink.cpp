#include "plugins/tarn/qtarnlink.h"

#include "core/app/qcoreutils.h"
#include "core/network/ifmsgsocket.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/tarnprotocol.h"

#include <utility>

QTarnLink::QTarnLink(IfTaskScheduler *scheduler, const QTarnServer &server,
                     TarnLogin::Kind loginKind)
    : m_server(server), m_loginKind(loginKind), m_reconnectTask(scheduler),
      m_loginTimeoutTask(scheduler)
{ }

QTarnLink::~QTarnLink()
{
    m_reconnectTask.cancel();
    m_loginTimeoutTask.cancel();
}

QString QTarnLink::socketStateText(int state)
{
    switch (state) {
    case QMsgSocketState::Idle:
        return QStringLiteral("Ready");
    case QMsgSocketState::Connecting:
        return QStringLiteral("Connecting...");
    case QMsgSocketState::Connected:
        return QStringLiteral("Connected");
    case QMsgSocketState::Closed:
        return QStringLiteral("Closed");
    default:
        return {};
    }
}

QString QTarnLink::host() const
{
    return QCoreUtils::compositeHost(m_server.address);
}

quint16 QTarnLink::port() const
{
    const quint16 base = quint16(m_server.port);
    if (m_loginKind == TarnLogin::SecondSocket && !QCoreUtils::isCompositeName(m_server.address))
        return TarnProtocol::secondPort(base);
    return base;
}

void QTarnLink::applySocketState(int state)
{
    if (state != QMsgSocketState::Connected)
        m_loggedIn = false;
    if (state == QMsgSocketState::Closed || state == QMsgSocketState::Error)
        stopLoginTimeout();
    if (state == QMsgSocketState::Error) {
        m_stateText = m_timeoutText.isEmpty() ? socketErrorText() : std::exchange(m_timeoutText, {});
        return;
    }
    const QString text = socketStateText(state);
    if (!text.isEmpty())
        m_stateText = text;
    if (state == QMsgSocketState::Connected)
        sendLogin();
}

void QTarnLink::sendLogin()
{
    const TarnLogin::Frame login = TarnLogin::frame(m_server, m_loginKind);
    m_loginSent = true;
    send(login.type, login.body);
}

bool QTarnLink::applyLoginResult(qint32 result)
{
    stopLoginTimeout();
    m_loggedIn = result == TarnLoginReply::Connected;
    const QString text = TarnProtocol::loginResultText(result);
    if (!text.isEmpty())
        m_stateText = text;
    return m_loggedIn;
}

void QTarnLink::startReconnect()
{
    // setMethod drops a reconnect still pending.
    m_reconnectTask.setMethod(this, &QTarnLink::onReconnectTask);
    m_reconnectTask.start(m_reconnectDelayMs);
}

void QTarnLink::cancelReconnect()
{
    m_reconnectTask.cancel();
}

void QTarnLink::onReconnectTask()
{
    reconnect();
}

void QTarnLink::setLoginTimeout(qint64 ms)
{
    m_loginTimeoutMs = qMax<qint64>(1, ms);
    if (m_loginTimeoutArmed)
        armLoginTimeout();
}

void QTarnLink::startLoginTimeout()
{
    m_loginSent = false;
    m_timeoutText.clear();
    m_loginTimeoutArmed = true;
    armLoginTimeout();
}

void QTarnLink::armLoginTimeout()
{
    // setMethod drops a time-out still pending.
    m_loginTimeoutTask.setMethod(this, &QTarnLink::onLoginTimeoutTask);
    m_loginTimeoutTask.start(m_loginTimeoutMs);
}

void QTarnLink::stopLoginTimeout()
{
    m_loginTimeoutArmed = false;
    m_loginTimeoutTask.cancel();
}

void QTarnLink::onLoginTimeoutTask()
{
    m_loginTimeoutArmed = false;
    m_timeoutText = m_loginSent ? QStringLiteral("No answer to the login")
                                : QStringLiteral("Connection timed out");
    loginTimedOut(); // may delete this link
}
