#include "plugins/tarn/qtarnarchiveconnectionmap.h"

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"
#include "core/app/qcoretimeutils.h"
#include "core/app/qcoreutils.h"
#include "core/network/ifnetworkmanager.h"
#include "core/objects/ifarchive.h"
#include "core/objects/ifarchivemap.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarnarchive.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "plugins/tarn/tarnrecordingsafter.h"

#include <algorithm>
#include <optional>

QTarnArchiveConnectionMap::QTarnArchiveConnectionMap(QTarnArchive *owner)
    : QTarnSocketClient(owner->scheduler(), owner->server(), TarnLogin::Media), m_owner(owner),
      m_callbacks(owner->scheduler())
{
    setProbeByRange(true);
    if (IfArchiveReader *reader = owner->reader())
        m_callbacks.connect(reader->rangeNotify(), this,
                            &QTarnArchiveConnectionMap::onRangeChanged);
    onRangeChanged();
}

QTarnArchiveConnectionMap::~QTarnArchiveConnectionMap()
{
    closeSocket();
    m_callbacks.clear();
    cancelReconnect();
}

void QTarnArchiveConnectionMap::reconnect()
{
    openSocket();
}

void QTarnArchiveConnectionMap::onLoggedInFrame(int type, const char *data, int length)
{
    if (type != TarnFrameType::MapReply)
        return;
    // Answered, usable or not. What the reply answers: the send whose range
    // it could be (named as asked, rounded or clipped by the recorder), and
    // through it the request awaited of that range, if any.
    TarnRecordingMap header;
    const bool readable = TarnRecordingMap::fromBody(data, length, &header);
    const std::optional<Request> answered = readable ? takeSend(header) : std::nullopt;
    std::optional<Request> question;
    if (answered) {
        const auto it = std::find_if(m_awaited.begin(), m_awaited.end(), [&](const Request &r) {
            return r.asker == answered->asker && r.begin == answered->begin
                && r.end == answered->end;
        });
        if (it != m_awaited.end()) {
            m_boundsUnanswered = 0;
            m_resendBounds = 1;
            if (it->asker != BarAsker)
                question = *it;
            m_awaited.erase(it);
        }
    }
    answerReceived(!m_awaited.isEmpty());
    // The recorder answers maps: a range that replaced an unanswered one need
    // not wait for the next resend.
    sendReplacing();
    // The maps show the time bar's range: the answer of another range (one
    // the bar showed before, a stream's, one nobody asked for) would be
    // drawn over it.
    if (answered && answered->asker == BarAsker && m_barAsked && answered->begin == m_barBegin
        && answered->end == m_barEnd)
        onMapReply(data, length);
    if (question)
        answerQuestion(*question, data, length);
}

std::optional<QTarnArchiveConnectionMap::Request>
QTarnArchiveConnectionMap::takeSend(const TarnRecordingMap &header)
{
    const qsizetype i = answeredSend(header.rangeBegin, header.rangeEnd, m_unreplied);
    if (i >= 0)
        return m_unreplied.takeAt(i);
    // No send it could be is without its reply (a recorder that answers a
    // request twice, or maps the subscribed range unasked): named as asked,
    // it is still the map of that range.
    const auto named = std::find_if(m_awaited.cbegin(), m_awaited.cend(), [&](const Request &r) {
        return r.begin == header.rangeBegin && r.end == header.rangeEnd;
    });
    if (named != m_awaited.cend())
        return *named;
    if (m_barAsked && header.rangeBegin == m_barBegin && header.rangeEnd == m_barEnd)
        return Request{m_barBegin, m_barEnd, true, BarAsker};
    return std::nullopt;
}

QTarnArchiveConnectionMap::ReplyMatch QTarnArchiveConnectionMap::replyMatch(qint64 replyBegin,
                                                                            qint64 replyEnd,
                                                                            qint64 askedBegin,
                                                                            qint64 askedEnd)
{
    if (replyBegin == askedBegin && replyEnd == askedEnd)
        return ReplyMatch::Exact;
    // 128 bits: the whole seconds around the least and greatest times.
    constexpr __int128 Second = 10000000; // recorder time units (100 ns)
    auto floorOf = [](__int128 t) { return t - ((t % Second) + Second) % Second; };
    auto ceilOf = [&](__int128 t) { return floorOf(t) == t ? t : floorOf(t) + Second; };
    auto kept = [&](qint64 reply, qint64 asked) {
        return reply == asked || reply == floorOf(asked) || reply == ceilOf(asked);
    };
    const bool beginKept = kept(replyBegin, askedBegin);
    const bool endKept = kept(replyEnd, askedEnd);
    if (beginKept && endKept)
        return ReplyMatch::Rounded;
    // Clipped to the recordings: where the range reaches before or after
    // them, the recorder maps only the part it recorded in.
    if ((beginKept || endKept) && replyBegin <= replyEnd && replyBegin >= floorOf(askedBegin)
        && replyEnd <= ceilOf(askedEnd))
        return ReplyMatch::Clipped;
    return ReplyMatch::None;
}

void QTarnArchiveConnectionMap::answerQuestion(const Request &request, const char *data,
                                               int length)
{
    const auto it = m_questions.find(request.asker);
    // Replaced by a later question of the same asker, or dropped.
    if (it == m_questions.end() || it->begin != request.begin || it->end != request.end)
        return;
    const Question asked = *it;
    m_questions.erase(it);
    TarnRecordingMap map;
    const bool readable = TarnRecordingMap::fromBody(data, length, &map)
        && length >= TarnRecordingMap::HeaderSize + qint64(map.payloadLength);
    // May ask again or drop questions: nothing of this connection is used after.
    asked.answer(readable ? TarnRecordingsAfter::ofMap(map, asked.channelMask, asked.afterMs,
                                                       asked.spanMs, asked.steadySpanMs)
                          : TarnRecordingMap::Recordings::Unknown);
}

void QTarnArchiveConnectionMap::askRecordings(int asker, quint32 channelMask, qint64 afterMs,
                                              qint64 endMs, qint64 spanMs, RecordingsAnswer answer,
                                              qint64 steadySpanMs)
{
    if (!m_socket || !m_loggedIn || !answer) {
        dropQuestion(asker);
        return;
    }
    const TarnMapRequest request = TarnMapRequest::after(afterMs, endMs);
    m_questions.insert(asker, {channelMask, afterMs, spanMs, steadySpanMs, request.begin,
                               request.end, std::move(answer)});
    askMap(asker, request.begin, request.end);
}

void QTarnArchiveConnectionMap::askMap(int asker, qint64 begin, qint64 end)
{
    const auto awaited = awaitedOf(asker);
    if (awaited == m_awaited.end()) {
        m_awaited.append({begin, end, false, asker});
        sendRequest(m_awaited.last());
        return;
    }
    // The asker's request is unanswered: the recorder lost it or is slow
    // with maps. The same range stands (it is resent at the growing
    // interval); another takes its place and goes out with the next resend,
    // so that neither a stall asking at every bound nor a range changed at
    // every step sends more than that.
    if (awaited->begin == begin && awaited->end == end)
        return;
    // The replaced range's answers, should they come, match nothing awaited
    // (unless it is asked for again) and are dropped.
    *awaited = {begin, end, false, asker};
}

void QTarnArchiveConnectionMap::sendRequest(Request &request)
{
    request.sent = true;
    m_unreplied.append(request);
    TarnMapRequest frame;
    frame.begin = request.begin;
    frame.end = request.end;
    send(TarnFrameType::MapRequest, frame.toBody());
    expectAnswer();
}

void QTarnArchiveConnectionMap::dropQuestion(int asker)
{
    m_questions.remove(asker);
    const auto awaited = awaitedOf(asker);
    if (awaited == m_awaited.end())
        return;
    m_awaited.erase(awaited);
    if (m_awaited.isEmpty())
        stopAnswerTimeout();
}

QList<QTarnArchiveConnectionMap::Request>::iterator QTarnArchiveConnectionMap::awaitedOf(int asker)
{
    return std::find_if(m_awaited.begin(), m_awaited.end(),
                        [asker](const Request &r) { return r.asker == asker; });
}

void QTarnArchiveConnectionMap::onProbeAnswered()
{
    // The recorder is there: what it has not answered is asked again, as it
    // may have been lost, after one bound and then at a growing interval
    // (a map that takes the recorder long is not asked for at every bound,
    // and one lost again is asked for once more).
    if (m_awaited.isEmpty())
        return;
    if (++m_boundsUnanswered >= m_resendBounds) {
        m_boundsUnanswered = 0;
        m_resendBounds = std::min(m_resendBounds * 2, MaxResendBounds);
        resendAwaited();
    }
    expectAnswer();
}

void QTarnArchiveConnectionMap::resendAwaited()
{
    for (Request &request : m_awaited)
        sendRequest(request);
}

void QTarnArchiveConnectionMap::sendReplacing()
{
    for (Request &request : m_awaited) {
        if (!request.sent)
            sendRequest(request);
    }
}

void QTarnArchiveConnectionMap::onStateChanged(int, int state)
{
    applySocketState(state);
    if (state == QMsgSocketState::Error) {
        closeSocket();
        startReconnect();
    }
    logState();
}

void QTarnArchiveConnectionMap::onRangeChanged()
{
    IfArchiveReader *reader = m_owner->reader();
    if (!reader || (reader->begin() == 0 && reader->end() == 0)) {
        closeSocket();
        // A reconnect still due after an error must not reopen it.
        cancelReconnect();
    } else if (!m_socket)
        openSocket();
    else if (m_loggedIn)
        requestMap();
    // Otherwise the login is under way; its reply asks for the map.
}

void QTarnArchiveConnectionMap::openSocket()
{
    if (m_socket)
        return;
    m_awaited.clear();
    m_unreplied.clear();
    m_barAsked = false;
    m_boundsUnanswered = 0;
    m_resendBounds = 1;
    // Asked on the socket before: their answers never come.
    m_questions.clear();
    startSocket(m_owner->socketFactory(), 0);
}

void QTarnArchiveConnectionMap::requestMap()
{
    IfArchiveReader *reader = m_owner->reader();
    if (!m_socket || !reader)
        return;
    m_barAsked = true;
    m_barBegin = QCoreTimeUtils::mSecsToLocalFileTime(reader->begin());
    m_barEnd = QCoreTimeUtils::mSecsToLocalFileTime(reader->end());
    askMap(BarAsker, m_barBegin, m_barEnd);
}

void QTarnArchiveConnectionMap::logState()
{
    IfApp *app = m_owner->app();
    IfAppLog *log = app ? app->log() : nullptr;
    if (log)
        log->write(m_stateText, QStringLiteral("tarn archive connection2"),
                   QCoreUtils::compositeName(server().address));
}

void QTarnArchiveConnectionMap::onLoginReply(const char *data, int length)
{
    if (applyLoginResult(TarnLoginReply::resultOf(data, length))) {
        send(TarnFrameType::MapSubscribe, QByteArray(1, '\x01'));
        send(TarnFrameType::ArchiveStart, TarnProtocol::intBody({1, 0}));
        requestMap();
        return;
    }
    logState();
}

void QTarnArchiveConnectionMap::onMapReply(const char *data, int length)
{
    TarnRecordingMap map;
    if (!TarnRecordingMap::fromBody(data, length, &map))
        return;
    if (!(map.flags & TarnRecordingMap::FlagValid))
        return;
    if (length < TarnRecordingMap::HeaderSize + qint64(map.payloadLength))
        return;

    // A run count is the recorder's word: refuse a reply that would decode to
    // far more cells than were asked for instead of allocating gigabytes.
    if (decodedLength(map.array1) > MaxDecodedCells || decodedLength(map.array2) > MaxDecodedCells
        || decodedLength(map.array3) > MaxDecodedCells)
        return;

    QList<qint32> cells1, cells2, cells3;
    runLengthDecode(map.array1, cells1);
    // No cells: the recorder tells nothing of the range. Handed on, it would
    // re-range the maps to it, dropping what they show outside it.
    if (cells1.isEmpty())
        return;
    runLengthDecode(map.array2, cells2);
    runLengthDecode(map.array3, cells3);

    const qint64 rangeBegin = QCoreTimeUtils::localFileTimeToMSecs(map.rangeBegin);
    const qint64 rangeEnd = QCoreTimeUtils::localFileTimeToMSecs(map.rangeEnd);
    const qint64 coveredBegin = QCoreTimeUtils::localFileTimeToMSecs(map.coveredBegin);
    const qint64 coveredEnd = QCoreTimeUtils::localFileTimeToMSecs(map.coveredEnd);

    for (int channel = 0; channel < QTarnArchive::ChannelCount; ++channel) {
        const QIfPtr<IfArchiveMapEx> target = m_owner->mapObject(channel);
        if (!target)
            continue;
        const QList<int> colours = cellColours(channel, cells1, cells2, cells3);
        target->update(rangeBegin, rangeEnd, coveredBegin, coveredEnd, colours.constData(),
                       int(colours.size()));
    }
}

qint64 QTarnArchiveConnectionMap::decodedLength(const QList<qint32> &coded)
{
    qint64 total = 0;
    qsizetype i = 0;
    while (i < coded.size()) {
        const quint32 word = quint32(coded[i++]);
        if (word & 0x80000000u) {
            // Counted even without its value word: an upper bound suffices.
            total += word & 0x7FFFFFFFu;
            ++i;
        } else if (word > 0) {
            const qsizetype literal = std::min<qsizetype>(word, coded.size() - i);
            total += literal;
            i += literal;
        }
    }
    return total;
}

QList<int> QTarnArchiveConnectionMap::cellColours(int channel, const QList<qint32> &cells1,
                                                  const QList<qint32> &cells2,
                                                  const QList<qint32> &cells3)
{
    QList<int> colours;
    if (channel < 0 || channel > 31)
        return colours;
    const quint32 bit = 1u << channel;
    auto has = [bit](const QList<qint32> &cells, qsizetype i) {
        return i < cells.size() && (quint32(cells[i]) & bit);
    };
    colours.reserve(cells1.size());
    for (qsizetype i = 0; i < cells1.size(); ++i) {
        quint32 colour = ColourNone;
        if (has(cells2, i))
            colour = ColourArray2;
        else if (has(cells3, i))
            colour = ColourArray3;
        else if (has(cells1, i))
            colour = ColourArray1;
        colours.append(int(colour));
    }
    return colours;
}
