#include "plugins/tarn/qtarnsocketclient.h"

#include "core/network/ifnetworkmanager.h"
#include "plugins/tarn/tarnprotocol.h"

QTarnSocketClient::QTarnSocketClient(IfTaskScheduler *scheduler, const QTarnServer &server,
                                     TarnLogin::Kind loginKind)
    : QTarnLink(scheduler, server, loginKind)
{ }

QTarnSocketClient::~QTarnSocketClient()
{
    // The client's own part is gone: nothing may be reported to it any more.
    // (QTarnLink drops a reconnect still pending.)
    if (m_socket)
        m_socket->setObserver(nullptr, 0);
    closeSocket();
}

bool QTarnSocketClient::startSocket(IfNetworkSocketFactory *factory, int socketId)
{
    QIfPtr<IfMsgSocket> socket;
    if (!factory || !factory->createMsgSocket(socketId, this, socket.put(), false) || !socket)
        return false;
    m_loggedIn = false;
    m_socket = socket;
    m_socketId = socketId;
    m_rangeSent = m_rangeReceived = m_probeMark = m_rangeSettled = 0;
    m_rangeSentAt.clear();
    startLoginTimeout();
    socket->connectToHost(host().toLocal8Bit().constData(), port());
    return true;
}

void QTarnSocketClient::onMessage(int, int type, const char *data, int length)
{
    if (type == loginReplyType()) {
        onLoginReply(data, length);
        flushHeld();
    } else if (m_loggedIn) {
        // The probe's answer first: what the client then makes of the range
        // reply as such is no answer to what the probe stood in for.
        if (type == TarnFrameType::RangeReply && rangeRepliesOwed() > 0) {
            // Requests owed for two whole bounds while this reply came were
            // lost (a late reply is no loss); the reply answers one of them
            // when none is younger.
            dropLostRangeRequests(1);
            if (!m_rangeSentAt.empty())
                m_rangeSentAt.pop_front();
            if (++m_rangeReceived >= m_probeMark)
                probeAnswered();
        }
        if (m_loggedIn)
            onLoggedInFrame(type, data, length);
    }
}

void QTarnSocketClient::sendRangeRequest()
{
    send(TarnFrameType::RangeRequest, TarnProtocol::intBody({0}));
    // What a later reply would count as lost is counted now: the same
    // matches, and a recorder that never answers the range leaves nothing
    // growing.
    dropLostRangeRequests(0);
    if (m_rangeSentAt.size() >= size_t(MaxRangeRequestsKept)) {
        m_rangeSentAt.pop_front();
        ++m_rangeReceived;
    }
    ++m_rangeSent;
    m_rangeSentAt.push_back(answerClock());
}

void QTarnSocketClient::dropLostRangeRequests(size_t keep)
{
    const qint64 lostBefore = answerClock() - 2 * answerTimeout();
    while (m_rangeSentAt.size() > keep && m_rangeSentAt.front() <= lostBefore) {
        m_rangeSentAt.pop_front();
        ++m_rangeReceived;
    }
}

bool QTarnSocketClient::sendProbe()
{
    if (!m_probeByRange || !m_loggedIn || !m_socket)
        return false;
    sendRangeRequest();
    m_probeMark = m_rangeSent;
    return true;
}

qint64 QTarnSocketClient::receiveIdleMs() const
{
    return m_socket ? m_socket->receiveIdleMs() : -1;
}

void QTarnSocketClient::closeSocket()
{
    stopLoginTimeout();
    stopAnswerTimeout();
    m_loggedIn = false;
    m_rangeSent = m_rangeReceived = m_probeMark = m_rangeSettled = 0;
    m_rangeSentAt.clear();
    if (QIfPtr<IfMsgSocket> socket = std::exchange(m_socket, nullptr))
        socket->close();
}

void QTarnSocketClient::writeFrame(int type, const QByteArray &body)
{
    if (m_socket)
        m_socket->send(type, body.constData(), int(body.size()));
}

QString QTarnSocketClient::socketErrorText() const
{
    return m_socket ? m_socket->errorText() : QString();
}

void QTarnSocketClient::timedOut()
{
    if (m_socket) {
        m_socket->setObserver(nullptr, m_socketId);
        m_socket->close();
    }
    onStateChanged(m_socketId, QMsgSocketState::Error);
}
