#include "plugins/tarn/qtarnrecordingsquery.h"

#include "core/network/ifmsgsocket.h"
#include "plugins/tarn/qtarnarchive.h"
#include "plugins/tarn/qtarnarchiveconnectionmap.h"
#include "plugins/tarn/tarnrecordingsafter.h"

QTarnRecordingsQuery::QTarnRecordingsQuery(QTarnArchive *owner, Answer answer)
    : QTarnSocketClient(owner->scheduler(), owner->server(), TarnLogin::Media), m_owner(owner),
      m_answer(std::move(answer))
{
    setProbeByRange(true);
}

QTarnRecordingsQuery::~QTarnRecordingsQuery()
{
    closeSocket();
}

void QTarnRecordingsQuery::ask(int camera, qint64 afterMs, qint64 endMs, qint64 spanMs,
                               qint64 steadySpanMs)
{
    m_request = TarnMapRequest::after(afterMs, endMs);
    m_afterMs = afterMs;
    m_spanMs = spanMs;
    m_steadySpanMs = steadySpanMs;
    m_channelMask = camera >= 0 && camera < 32 ? quint32(1) << camera : 0;
    m_asking = true;
    m_resent = false;
    if (m_loggedIn) {
        sendRequest();
        return;
    }
    // The login's answer sends the request.
    if (m_socket)
        return;
    // Nothing sent on a socket before is answered on a new one.
    m_unreplied.clear();
    if (!startSocket(m_owner->socketFactory(), 0))
        answer(Recordings::Unknown);
}

void QTarnRecordingsQuery::close()
{
    m_asking = false;
    closeSocket();
}

void QTarnRecordingsQuery::sendRequest()
{
    m_unreplied.append(m_request);
    send(TarnFrameType::MapRequest, m_request.toBody());
    expectAnswer();
}

void QTarnRecordingsQuery::answer(Recordings recordings)
{
    if (!m_asking)
        return;
    m_asking = false;
    stopAnswerTimeout();
    m_answer(recordings);
}

void QTarnRecordingsQuery::onStateChanged(int, int state)
{
    applySocketState(state);
    if (state == QMsgSocketState::Error) {
        // The recorder could not be asked: no word on the recordings.
        closeSocket();
        answer(Recordings::Unknown);
    }
}

void QTarnRecordingsQuery::onLoginReply(const char *data, int length)
{
    if (!applyLoginResult(TarnLoginReply::resultOf(data, length))) {
        closeSocket();
        answer(Recordings::Unknown);
        return;
    }
    // As the map connection opens its session.
    send(TarnFrameType::MapSubscribe, QByteArray(1, '\x01'));
    send(TarnFrameType::ArchiveStart, TarnProtocol::intBody({1, 0}));
    if (m_asking)
        sendRequest();
}

void QTarnRecordingsQuery::onLoggedInFrame(int type, const char *data, int length)
{
    if (type != TarnFrameType::MapReply)
        return;
    // A reply answers the send whose range it could be, as on the map
    // connection (named as asked, rounded or clipped by the recorder); only
    // the current question's answers it. The recorder may send others: the
    // answers of questions replaced, ranges nobody asked for.
    TarnRecordingMap map;
    if (!TarnRecordingMap::fromBody(data, length, &map))
        return;
    const qsizetype i
        = QTarnArchiveConnectionMap::answeredSend(map.rangeBegin, map.rangeEnd, m_unreplied);
    if (i < 0)
        return;
    const TarnMapRequest answered = m_unreplied.takeAt(i);
    if (!m_asking || answered.begin != m_request.begin || answered.end != m_request.end)
        return;
    answerReceived(false);
    answer(TarnRecordingsAfter::ofMap(map, m_channelMask, m_afterMs, m_spanMs,
                                      m_steadySpanMs));
}

void QTarnRecordingsQuery::onProbeAnswered()
{
    if (!m_asking)
        return;
    // The recorder is there: the request may have been lost. Asked once
    // more; unanswered again, the recorder does not say.
    if (!m_resent) {
        m_resent = true;
        sendRequest();
        return;
    }
    answer(Recordings::Unknown);
}
