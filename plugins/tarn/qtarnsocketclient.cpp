#include "plugins/tarn/qtarnsocketclient.h"

#include "core/network/ifnetworkmanager.h"

QTarnSocketClient::QTarnSocketClient(IfTaskScheduler *scheduler, TarnLogin::Kind loginKind)
    : m_loginKind(loginKind), m_reconnectTask(scheduler)
{ }

QTarnSocketClient::~QTarnSocketClient()
{
    m_reconnectTask.cancel();
    // The client's own part is gone: nothing may be reported to it any more.
    if (m_socket)
        m_socket->setObserver(nullptr, 0);
    closeSocket();
}

bool QTarnSocketClient::startSocket(IfNetworkSocketFactory *factory, int socketId,
                                    const QString &host, quint16 port)
{
    QIfPtr<IfMsgSocket> socket;
    if (!factory || !factory->createMsgSocket(socketId, this, socket.put(), false) || !socket)
        return false;
    m_loggedIn = false;
    m_socket = socket;
    socket->connectToHost(host.toLocal8Bit().constData(), port);
    return true;
}

void QTarnSocketClient::closeSocket()
{
    m_loggedIn = false;
    if (QIfPtr<IfMsgSocket> socket = std::exchange(m_socket, nullptr))
        socket->close();
}

void QTarnSocketClient::send(int type, const QByteArray &body)
{
    if (m_socket)
        m_socket->send(type, body.constData(), int(body.size()));
}

void QTarnSocketClient::applySocketState(int state)
{
    if (state == QMsgSocketState::Error) {
        m_stateText = m_socket ? m_socket->errorText() : QString();
        return;
    }
    const QString text = socketStateText(state);
    if (!text.isEmpty())
        m_stateText = text;
    if (state == QMsgSocketState::Connected) {
        const TarnLogin::Frame login = credentials().frame(m_loginKind);
        send(login.type, login.body);
    }
}

QString QTarnSocketClient::socketStateText(int state)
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

void QTarnSocketClient::startReconnect()
{
    // setMethod drops a reconnect still pending.
    m_reconnectTask.setMethod(this, &QTarnSocketClient::onReconnectTask);
    m_reconnectTask.start(m_reconnectDelayMs);
}

void QTarnSocketClient::cancelReconnect()
{
    m_reconnectTask.cancel();
}

void QTarnSocketClient::onReconnectTask()
{
    reconnect();
}
