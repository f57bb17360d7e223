#include "plugins/tarn/qtarnarchiveconnection2.h"

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"
#include "core/app/ifframe.h"
#include "core/app/qcoretimeutils.h"
#include "core/app/qcoreutils.h"
#include "core/network/ifnetworkmanager.h"
#include "core/objects/ifarchive.h"
#include "core/objects/qobjectproxyobserver.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarnarchive.h"
#include "plugins/tarn/qtarnarchiveconnectionmap.h"
#include "plugins/tarn/qtarnarchivestream.h"
#include "plugins/tarn/qtarngetframesmsg.h"
#include "plugins/tarn/qtarnseekmsg.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "plugins/tarn/tarnrecordingsafter.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <utility>

namespace {

// Times further apart than this are no measure of a recorder's clock, and an
// interval this long is as good as any longer one: any time a hostile
// recorder sends stays in range.
constexpr qint64 DayMs = 24 * 3600 * 1000LL;

bool withinADay(qint64 ms)
{
    return ms >= -DayMs && ms <= DayMs;
}

// Whether two request ids belong to one seek (the high 16 bits count seeks).
bool sameSeek(qint32 a, qint32 b)
{
    return (quint32(a) >> 16) == (quint32(b) >> 16);
}

} // namespace

QTarnArchiveConnection2::QTarnArchiveConnection2(QTarnArchive *owner, int streamIndex,
                                                 const QString &readerObjectName)
    : QTarnSocketClient(owner->scheduler(), owner->server(), TarnLogin::SecondSocket),
      m_streamIndex(streamIndex), m_readerObjectName(readerObjectName), m_owner(owner),
      m_callbacks(owner->scheduler()), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      m_liveEdgeTask(owner->scheduler())
{
    m_steadyBase = m_clock();
    m_steadyTimer.start();
    m_stream = std::make_unique<QTarnArchiveStream>(owner, streamIndex, readerObjectName);
    IfArchiveReader *reader = owner->reader();
    if (reader)
        reader->addStream(m_stream.get());

    setProbeByRange(true);
    m_proxyObserver = std::make_unique<QObjectProxyObserver>(owner->scheduler(), QString(), 0);
    m_proxyObserver->addHandler<IfTarnSeekMsg>(this, &QTarnArchiveConnection2::onSeek);
    m_proxyObserver->addHandler<IfTarnGetFramesMsg>(this, &QTarnArchiveConnection2::onGetFrames);

    if (reader)
        m_callbacks.connect(reader->rangeNotify(), this, &QTarnArchiveConnection2::onRangeChanged);
    onRangeChanged();
}

QTarnArchiveConnection2::~QTarnArchiveConnection2()
{
    if (IfArchiveReader *reader = m_owner->reader())
        reader->removeStream(m_stream.get());
    if (QTarnArchiveConnectionMap *map = m_owner->mapConnection())
        map->dropQuestion(m_streamIndex);
    m_liveEdgeTask.cancel();
    m_proxyObserver.reset();
    m_stream.reset();
    QTarnSocketClient::closeSocket();
    m_callbacks.clear();
    cancelReconnect();
}

void QTarnArchiveConnection2::reconnect()
{
    openSocket();
}

void QTarnArchiveConnection2::setClock(std::function<qint64()> clock)
{
    if (!clock)
        return;
    m_clock = std::move(clock);
    m_steadyBase = m_clock();
    m_steadyTimer.start();
    // What the old clock measured says nothing of the new one.
    m_recorderBehind.reset();
    m_pictureAfterLeast.reset();
    m_liveEdgeLast = 0;
}

void QTarnArchiveConnection2::setLiveEdgeDelay(qint64 ms)
{
    // The steady clock goes on from where it stands, at the new rate.
    m_steadyBase = now();
    m_steadyTimer.start();
    m_liveEdgeDelayMs = qMax<qint64>(1, ms);
}

qint64 QTarnArchiveConnection2::now() const
{
    return m_steadyBase + m_steadyTimer.elapsed() * LiveEdgeDelayMs / m_liveEdgeDelayMs;
}

void QTarnArchiveConnection2::onLoggedInFrame(int type, const char *data, int length)
{
    switch (type) {
    case TarnFrameType::RangeReply:
        onRange(data, length);
        break;
    case TarnFrameType::ArchiveSeekReply:
        onSeekReply(data, length);
        break;
    case TarnFrameType::ArchiveFrame:
        onFrames(data, length);
        break;
    default:
        break;
    }
}

void QTarnArchiveConnection2::onStateChanged(int, int state)
{
    const bool wasServing = isLoggedIn(); // before the state ends the login
    applySocketState(state);
    const bool error = state == QMsgSocketState::Error;
    if (error) {
        // Any other error says more than that the recorder did not answer.
        m_unanswered = m_stateText == noAnswerText();
        // A connection lost while serving (also one whose recorder stopped
        // answering) comes back after the reconnect delay, and the player
        // waits for it (the frames received play on); one that fails again
        // (or is refused at the login, or gets no answer to it in time)
        // leaves the stream without frames, so that it holds back no other
        // recorder's streams.
        m_stalled = false; // the stream's recovery ends with the connection
        if (m_stream) { // gone while the destructor closes the socket
            if (wasServing)
                m_stream->setReconnecting();
            else
                m_stream->setUnreachable(); // a player waits for the recorder
            // After the link: an error is no answer, and ended data show
            // their last pictures again only once the recorder is back.
            m_stream->setSilent(m_unanswered);
        }
        closeSocket();
        startReconnect();
        // Failed before a login was answered: the recorder is away until one is.
        if (!wasServing)
            m_awayReason = m_stateText;
    }
    // A reconnect after a recorder stopped answering shows nothing better
    // than that until the recorder answers again ("Connected" would claim
    // it does). That a serving connection's recorder stopped answering the
    // stream tells the tiles itself, once the frames kept are played.
    const bool streamTells = error && wasServing && m_unanswered && m_stream;
    if ((error || !m_unanswered) && !streamTells)
        pushStatusText(statusText());
    logState();
}

void QTarnArchiveConnection2::setChannelWanted(int channel, bool wanted)
{
    m_stream->setChannelWanted(channel, wanted);
}

void QTarnArchiveConnection2::sendPictureSize(int channel, const QSize &size)
{
    m_pictureSizes.insert(channel, size);
    // Before the login it goes with the others once the login is accepted.
    if (!isLoggedIn())
        return;
    TarnArchivePictureSize record;
    record.channel = channel;
    record.width = size.width();
    record.height = size.height();
    send(TarnFrameType::ArchivePictureSize, record.toBody());
}

void QTarnArchiveConnection2::sendPictureSizes()
{
    for (auto it = m_pictureSizes.cbegin(); it != m_pictureSizes.cend(); ++it)
        sendPictureSize(it.key(), it.value());
}

void QTarnArchiveConnection2::onRangeChanged()
{
    IfArchiveReader *reader = m_owner->reader();
    if (!reader || (reader->begin() == 0 && reader->end() == 0)) {
        closeSocket();
        // A reconnect still due after an error must not reopen it.
        cancelReconnect();
        return;
    }
    if (!m_socket)
        openSocket();
}

void QTarnArchiveConnection2::openSocket()
{
    if (m_socket)
        return;
    startSocket(m_owner->socketFactory(), 0);
    // The stream's messages reach this connection only while it is attached.
    if (IfApp *app = m_owner->app())
        m_proxyObserver->attach(app->objectManager(), m_readerObjectName);
}

void QTarnArchiveConnection2::closeSocket()
{
    if (m_proxyObserver)
        m_proxyObserver->detach();
    QTarnSocketClient::closeSocket();
    m_seekAwaited = false;
    m_framesAwaited = false;
    m_liveEdgeTask.cancel();
    m_liveEdgeLast = 0;
    m_liveEdgeBase = 0;
    m_liveEdgeSeeks = 0;
    m_liveEdgeAsks.clear();
    m_liveEdgeSeekFrom = 0;
    m_liveEdgeMissSent = 0;
    m_liveEdgeDueAt = 0;
    m_liveEdgeQuickFrom = 0;
    m_liveEdgeQuickUntil = 0;
    m_liveEdgeHitAnswered = 0;
    m_liveEdgeSeekOnSent = 0;
}

void QTarnArchiveConnection2::logState()
{
    IfApp *app = m_owner->app();
    IfAppLog *log = app ? app->log() : nullptr;
    if (log)
        log->write(m_stateText, QStringLiteral("tarn archive connection %1").arg(m_streamIndex),
                   QCoreUtils::compositeName(server().address));
}

void QTarnArchiveConnection2::pushStatusText(const QString &text)
{
    // Through the stream, in order with its pictures (a text restarts the
    // tiles' decoders); straight to the tiles while the destructor closes
    // the socket.
    if (m_stream)
        m_stream->pushStatusText(text);
    else
        m_owner->pushStreamStatusText(m_streamIndex, text);
}

QString QTarnArchiveConnection2::statusText() const
{
    if (m_awayReason.isEmpty())
        return m_stateText;
    return QTarnArchive::tr("Recorder not available (%1), waiting for it ...").arg(m_awayReason);
}

void QTarnArchiveConnection2::onLoginReply(const char *data, int length)
{
    const bool accepted = applyLoginResult(TarnLoginReply::resultOf(data, length));
    // The recorder is back, whatever it answers; a refusal is an answer.
    m_awayReason.clear();
    // Data that ended ask the recorder nothing: its answer to the login is
    // all there is to hear, and nothing may say that it does not answer.
    const bool ended = accepted && m_stream->hasEnded();
    if ((!accepted || ended) && m_unanswered) {
        m_unanswered = false;
        m_stream->setSilent(false);
    }
    if (!m_unanswered)
        pushStatusText(m_stateText);
    if (accepted) {
        // A recorder whose clock was set meanwhile is measured again.
        m_recorderBehind.reset();
        m_pictureAfterLeast.reset();
        m_stream->setConnected(true);
        send(TarnFrameType::ArchiveStart, TarnProtocol::intBody({1, 0}));
        // Bounded like any request: an idle connection of a recorder that
        // answers nothing after the login is let go as well. Not so for
        // data that ended: the range is only news for them (a seek reads
        // again), and a recorder that loses its answer would otherwise be
        // reconnected, and said not to answer, again and again.
        sendRangeRequest();
        if (ended)
            settleRangeRequests();
        else
            expectAnswer();
        // The recorder forgets them with the connection.
        sendPictureSizes();
    } else {
        m_stream->setConnected(false);
    }
    logState();
}

void QTarnArchiveConnection2::onRange(const char *data, int length)
{
    const TarnArchiveRange range = TarnArchiveRange::fromBody(data, length);
    const qint64 end = QCoreTimeUtils::localFileTimeToMSecs(range.end);
    m_stream->setRange(QCoreTimeUtils::localFileTimeToMSecs(range.begin), end);
    // A recorder that counts the last picture's span may name a range end
    // up to that span ahead of its present.
    if (range.end > 0)
        noteRecorderTime(end, TarnRecordingsAfter::MaxSpanMs);
    onAnswer();
    // Which live-edge ask this answers, if any: replies come in order, and
    // after a lost one the count names an earlier ask than the one answered
    // (QTarnSocketClient::rangeRepliesReceived).
    std::optional<LiveEdgeAsk> ask;
    const int number = rangeRepliesReceived();
    while (!m_liveEdgeAsks.empty() && m_liveEdgeAsks.front().number <= number) {
        if (m_liveEdgeAsks.front().number == number)
            ask = m_liveEdgeAsks.front();
        m_liveEdgeAsks.pop_front();
    }
    // The probe's answer: the recorder is there, and this is its range now.
    if (std::exchange(m_stallAnswered, false)) {
        onStall(range.end > 0 ? end : 0);
    } else if (ask && ask->last == m_liveEdgeLast) {
        onLiveEdgeRange(range.end > 0 ? end : 0, ask->sentAt);
    } else if (range.end > 0 && m_liveEdgeLast > 0 && end > m_liveEdgeLast
               && watchingLiveEdge()) {
        // The answer to an ask about an earlier frame (late answers: that
        // frame's seek on has brought the last frame since), or matched to
        // one after a lost answer, that shows time after the last frame: made
        // after that frame was recorded, it says as much of what follows as
        // an answer to an ask about it. Its ask went out no later than the
        // one matched.
        onLiveEdgeRange(end, ask ? ask->sentAt : 0);
    } else if (!watchingLiveEdge() && m_liveEdgeLast > 0 && range.end > 0
               && m_liveEdgeLast == m_stream->lastReceived() && !m_stream->isRecovering()
               && TarnRecordingsAfter::rangeEnds(m_liveEdgeLast, m_stream->lastSpan(), end)) {
        // The first range known since the last frame came (a recorder slow
        // to answer the range, its frames sent at once): the last frame is at
        // the recorded end, and the live edge is watched as if the range had
        // been known when it came.
        startLiveEdgeWatch();
    }
}

void QTarnArchiveConnection2::onStall(qint64 recordedEnd)
{
    // Whether anything is recorded after the last frame is the recorder's
    // word alone: its range, when that ends there already, or its map of
    // the stream's channels from there on. Meanwhile, and while recordings
    // follow, the archive side is busy: asked again, and waited for.
    // Recorded time within the last frame's own span is no more recordings
    // (TarnRecordingsAfter).
    const qint64 last = m_stream->lastReceived();
    const qint64 span = m_stream->lastSpan();
    const qint64 steadySpan = m_stream->lastSteadySpan();
    // Past the steady span, within the span: a camera whose rate dropped
    // (its recorder counting the last frame's span at the new rate) or a
    // clip after pauses whose frames are held. The map tells, as for a
    // range past the span.
    if (last > 0 && recordedEnd > 0
        && TarnRecordingsAfter::rangeEnds(last, steadySpan, recordedEnd)) {
        // The recordings end at the last frame now: the live edge, where a
        // camera that records on (the range known too late to watch it as
        // the frame came, answers that come late) is told from one that
        // stopped by the same rule as always.
        if (liveEdgeEnds()) {
            endRecorded(last);
            return;
        }
        if (!watchingLiveEdge() && last == m_liveEdgeLast)
            startLiveEdgeWatch();
        if (!awaitsAnswer())
            stopAnswerTimeout();
        updateStall();
        return;
    }
    // The map goes with the recovery: while the one asked before is awaited,
    // the recorder has been asked already.
    if (m_stream->recover() == QTarnArchiveStream::Recovery::Asked && last > 0
        && recordedEnd > 0) {
        // Up to the range's end, a frame there included.
        if (QTarnArchiveConnectionMap *map = m_owner->mapConnection())
            map->askRecordings(
                m_streamIndex, m_stream->channelMask(), last, recordedEnd + 1, span,
                [this, last](TarnRecordingMap::Recordings recordings) {
                    if (recordings == TarnRecordingMap::Recordings::None)
                        endRecorded(last);
                },
                steadySpan);
    }
    if (awaitsAnswer())
        expectAnswer();
    updateStall();
}

void QTarnArchiveConnection2::endRecorded(qint64 last)
{
    if (!m_stream->endRecorded(last))
        return; // a frame came meanwhile, or the stream sought
    // What was asked for the stream so far is answered by this, the range
    // asks about the last frame too (lost ones would otherwise keep the
    // answer bound running, and a lost probe would reconnect a stream that
    // has ended). Nothing more is asked.
    m_seekAwaited = false;
    m_framesAwaited = false;
    m_liveEdgeTask.cancel();
    m_liveEdgeAsks.clear();
    settleRangeRequests();
    if (!awaitsAnswer())
        stopAnswerTimeout();
    updateStall();
}

void QTarnArchiveConnection2::watchLiveEdge()
{
    const qint64 last = m_stream->lastReceived();
    if (last == m_liveEdgeLast)
        return; // no new frame: the task waits from the last new one
    const qint64 watched = m_liveEdgeLast;
    m_liveEdgeLast = last;
    // What the asks about the frame before found says when this one was
    // there only when it is the picture after that frame.
    noteLiveEdgeFound(last > watched ? last : 0);
    m_liveEdgeBase = 0;
    m_liveEdgeSeeks = 0;
    m_liveEdgeMapAsked = false;
    m_liveEdgeArrivedAt = now();
    const qint64 recordedEnd = m_stream->end();
    // No range known yet while one is asked (a recorder slow to answer the
    // range, its frames sent at once): the frame may be the last recorded,
    // and the watch's asks tell; waiting for the first answer first would
    // cost a picture at the present two answers' time.
    m_liveEdgeRangeUnknown = last > 0 && recordedEnd <= 0 && rangeRepliesOwed() > 0;
    if (m_liveEdgeRangeUnknown
        || (last > 0 && recordedEnd > 0
            && TarnRecordingsAfter::rangeEnds(last, m_stream->lastSpan(), recordedEnd)))
        startLiveEdgeWatch();
    else
        stopLiveEdgeWatch();
}

void QTarnArchiveConnection2::startLiveEdgeWatch()
{
    const qint64 t = now();
    qint64 first = LiveEdgeDelayMs;
    m_liveEdgeGap = 0;
    m_liveEdgeDueAt = 0;
    m_liveEdgeQuickFrom = 0;
    m_liveEdgeQuickUntil = 0;
    const qint64 interval = std::min(m_stream->lastInterval(), DayMs);
    if (interval > 0 && m_recorderBehind) {
        // By the recorder's clock as its pictures show it: the viewer's may
        // be hours off it. The next picture is surely there once it is as
        // old as the freshest picture was when it came, and not there before
        // the time the latest ask found one not there yet.
        const qint64 next = m_liveEdgeLast + interval;
        m_liveEdgeDueAt = next + *m_recorderBehind + LiveEdgeMarginMs;
        m_liveEdgeQuickFrom
            = std::min(m_liveEdgeDueAt,
                       (m_pictureAfterLeast ? next + *m_pictureAfterLeast : t) + LiveEdgeDelayMs);
        m_liveEdgeQuickUntil = m_liveEdgeDueAt + LiveEdgeDelayMs;
        first = std::clamp(m_liveEdgeQuickFrom - t, LiveEdgeDelayMs, liveEdgePollInterval());
    }
    m_liveEdgeTask.setMethod(this, &QTarnArchiveConnection2::onLiveEdgeTask);
    startLiveEdgeTask(first);
    // The last request's frames are no longer awaited; the asks are, from
    // now (a probe under way keeps its own bound).
    if (!isProbing())
        expectAnswer();
}

void QTarnArchiveConnection2::stopLiveEdgeWatch()
{
    if (!watchingLiveEdge())
        return;
    m_liveEdgeTask.cancel();
    // A probe under way keeps its own bound.
    if (awaitsAnswer() && !isProbing())
        expectAnswer();
}

void QTarnArchiveConnection2::startLiveEdgeTask(qint64 clockMs)
{
    m_liveEdgeTask.start(std::max<qint64>(1, clockMs * m_liveEdgeDelayMs / LiveEdgeDelayMs));
}

qint64 QTarnArchiveConnection2::liveEdgePollInterval()
{
    return std::clamp<qint64>(m_stream->lastInterval(), LiveEdgeDelayMs, LiveEdgeMaxPollMs);
}

void QTarnArchiveConnection2::onLiveEdgeTask()
{
    // Only while nothing else decides: a recovery, a newer frame or the end
    // of the data say more than the range would.
    if (!isLoggedIn() || m_stream->isRecovering() || m_stream->lastReceived() != m_liveEdgeLast
        || m_stream->hasEnded()) {
        stopLiveEdgeWatch();
        return;
    }
    // Asked on while earlier asks and a seek on are under way (answers that
    // come late): a picture recorded meanwhile is seen as soon. Not while the
    // answer bound's probe is under way: it asks the range itself, and a
    // question sent now would give a recorder that stopped answering a new
    // bound each time.
    // An ask unanswered for a whole bound while the recorder answers others
    // (or the bound would have run out) was lost, most likely: it holds back
    // no further asks, although its reply is still told from theirs until
    // it is forgotten (two bounds).
    const qint64 lostBefore = answerClock() - answerTimeout();
    const auto underWay = std::count_if(m_liveEdgeAsks.begin(), m_liveEdgeAsks.end(),
                                        [&](const LiveEdgeAsk &a) { return a.sentClock > lostBefore; });
    if (!isProbing() && underWay < LiveEdgeAsksUnderWay) {
        sendRangeRequest();
        noteLiveEdgeAsk();
        expectAnswer();
    }
    const qint64 t = now();
    qint64 next = 0;
    if (t + LiveEdgeDelayMs <= m_liveEdgeQuickFrom) {
        // Not there yet by what the asks found: asked when it may be.
        next = std::min(m_liveEdgeQuickFrom - t, liveEdgePollInterval());
    } else if (t < m_liveEdgeQuickUntil) {
        next = LiveEdgeDelayMs;
    } else {
        // Overdue: a camera that slowed or stopped is asked ever less often.
        m_liveEdgeGap
            = std::clamp<qint64>(2 * m_liveEdgeGap, LiveEdgeDelayMs, liveEdgePollInterval());
        next = m_liveEdgeGap;
    }
    startLiveEdgeTask(next);
}

void QTarnArchiveConnection2::noteLiveEdgeAsk()
{
    m_liveEdgeAsks.push_back({rangeRequestsSent(), m_liveEdgeLast, now(), answerClock()});
    // A recorder that answers the seeks but never the range: the oldest ask
    // is forgotten (its reply, should it come, is matched to none).
    if (m_liveEdgeAsks.size() > size_t(4 * LiveEdgeAsksUnderWay))
        m_liveEdgeAsks.pop_front();
}

void QTarnArchiveConnection2::seekOnAtLiveEdge(bool counted)
{
    if (counted && m_liveEdgeSeeks >= LiveEdgeSeeks) {
        // Grown by other channels' recordings, it seems: the answer bound
        // and the map tell whether this stream's go on.
        stopLiveEdgeWatch();
        return;
    }
    if (counted)
        ++m_liveEdgeSeeks;
    // Its seek may reach onSeek before seekOn returns.
    m_liveEdgeSeekFrom = m_liveEdgeLast;
    m_liveEdgeSeekOnEnd = m_stream->end();
    m_liveEdgeSeeking = true;
    const bool sought = m_stream->seekOn();
    m_liveEdgeSeeking = false;
    if (sought)
        m_liveEdgeSeekId = m_stream->currentRequestId();
}

bool QTarnArchiveConnection2::isLiveEdgeSeekOn(qint32 requestId) const
{
    // Its messages may arrive before seekOn returns and names its id.
    return m_liveEdgeSeeking || sameSeek(requestId, m_liveEdgeSeekId);
}

bool QTarnArchiveConnection2::seekingOnAtLiveEdge() const
{
    return m_seekAwaited && m_liveEdgeSeekFrom == m_liveEdgeLast
        && sameSeek(m_seekId, m_liveEdgeSeekId);
}

void QTarnArchiveConnection2::onLiveEdgeRange(qint64 recordedEnd, qint64 sentAt)
{
    const qint64 last = m_stream->lastReceived();
    if (last <= 0 || last != m_liveEdgeLast || m_stream->isRecovering() || recordedEnd <= 0)
        return;
    // Watched while the range was not known: one that goes on long past the
    // last frame is the middle of the recordings, where nothing is polled.
    if (std::exchange(m_liveEdgeRangeUnknown, false)
        && recordedEnd - last > LiveEdgeStaleMs
                + std::max(std::min(m_stream->lastInterval(), DayMs),
                           TarnRecordingsAfter::MaxIntervalMs)) {
        stopLiveEdgeWatch();
        return;
    }
    // While a seek on from this frame is under way, what it was sought for
    // comes with it: only a range grown past that is news.
    const bool seeking = seekingOnAtLiveEdge();
    if (seeking && recordedEnd <= m_liveEdgeSeekOnEnd)
        return;
    // The first answer since the last frame is what later ones are
    // measured against: asked after that frame came, it holds that frame.
    const bool first = m_liveEdgeBase == 0;
    const bool grown = !first && recordedEnd > m_liveEdgeBase;
    if (first)
        m_liveEdgeBase = recordedEnd;
    // A range past the last frame's span, or one that grew since, has a
    // new picture, whichever way the recorder counts a frame's span.
    // Another answer for the same last frame: the seek on that the one
    // before started brought nothing, so its ask found nothing new.
    if (!seeking) {
        if (const qint64 sent = std::exchange(m_liveEdgeSeekOnSent, 0); sent > 0)
            m_liveEdgeMissSent = std::max(m_liveEdgeMissSent, sent);
    }
    // A range no further than a seek on from this frame was sought for,
    // which brought nothing new: that frame's own span (a recorder that
    // counts it, the interval not known yet after a single picture).
    const bool soughtAlready = m_liveEdgeSeeks > 0 && m_liveEdgeSeekFrom == last
        && recordedEnd <= m_liveEdgeSeekOnEnd;
    if (!soughtAlready
        && (grown || !TarnRecordingsAfter::rangeEnds(last, m_stream->lastSpan(), recordedEnd))) {
        m_liveEdgeHitAnswered = now();
        m_liveEdgeSeekOnSent = sentAt;
        seekOnAtLiveEdge();
        return;
    }
    // After the last frame but within its span: that frame's own span, or
    // one more picture of a recorder that counts none. A seek on tells.
    if (recordedEnd > last && m_liveEdgeSeeks == 0) {
        m_liveEdgeHitAnswered = now();
        m_liveEdgeSeekOnSent = sentAt;
        seekOnAtLiveEdge();
        return;
    }
    // Nothing new yet when this ask went out.
    m_liveEdgeMissSent = std::max(m_liveEdgeMissSent, sentAt);
    m_liveEdgeHitAnswered = 0;
    if (first)
        return; // asked again a frame interval on
    // Not grown, and nothing after the last frame (the range ends there, or
    // a seek on from there brought nothing). A camera that stopped is told
    // from one that slowed only by time or by the present: a last picture
    // close to the recorder's present may be followed by more at any rate,
    // one long before it cannot.
    if (!liveEdgeEnds())
        return;
    if (TarnRecordingsAfter::rangeEnds(last, m_stream->lastSteadySpan(), recordedEnd)) {
        // The recorder's word that its recordings end there.
        m_liveEdgeTask.cancel();
        endRecorded(last);
        if (awaitsAnswer())
            expectAnswer();
        return;
    }
    // Past the span at the steadiest of the last rates: the span of a camera
    // whose rate dropped, or a clip after pauses whose frames are held. The
    // map tells, once per last frame; recordings it shows are waited for.
    if (std::exchange(m_liveEdgeMapAsked, true))
        return;
    if (QTarnArchiveConnectionMap *map = m_owner->mapConnection())
        map->askRecordings(
            m_streamIndex, m_stream->channelMask(), last, recordedEnd + 1, m_stream->lastSpan(),
            [this, last](TarnRecordingMap::Recordings recordings) {
                if (recordings != TarnRecordingMap::Recordings::None
                    || m_stream->lastReceived() != last)
                    return;
                m_liveEdgeTask.cancel();
                endRecorded(last);
            },
            m_stream->lastSteadySpan());
}

bool QTarnArchiveConnection2::liveEdgeEnds()
{
    const qint64 interval = std::min(m_stream->lastInterval(), DayMs);
    const qint64 last = m_stream->lastReceived();
    if (last <= 0 || last != m_liveEdgeLast || m_liveEdgeArrivedAt == 0)
        return false;
    // Long before the recorder's present: nothing more can follow, at any
    // rate. Only as far as the recorder has shown its present: the viewer's
    // clock may be hours off it, or set while playing, and a camera that
    // records on would look as if it stopped long ago.
    if (m_recorderBehind
        && recorderNow() - last
            > LiveEdgeStaleMs + std::max(interval, TarnRecordingsAfter::MaxIntervalMs))
        return true;
    // Otherwise time on the steady clock decides: a camera that records on,
    // whatever its rate was and however it dropped at the present, has
    // recorded more within the quiet time and two of its intervals since
    // its last picture came (which was recorded before it came).
    const qint64 quiet
        = m_liveEdgeQuietMs + 2 * (interval > 0 ? interval : TarnRecordingsAfter::MaxIntervalMs);
    return now() - m_liveEdgeArrivedAt >= quiet;
}

void QTarnArchiveConnection2::noteRecorderTime(qint64 recorderMs, qint64 earlyMs)
{
    if (recorderMs > 0)
        noteBehindAtMost(now() - (recorderMs - earlyMs));
}

void QTarnArchiveConnection2::noteBehindAtMost(qint64 behind)
{
    if (withinADay(behind))
        m_recorderBehind = m_recorderBehind ? std::min(*m_recorderBehind, behind) : behind;
}

qint64 QTarnArchiveConnection2::recorderNow() const
{
    return now() - m_recorderBehind.value_or(0);
}

void QTarnArchiveConnection2::noteLiveEdgeFound(qint64 time)
{
    m_liveEdgeSeekOnSent = 0;
    const qint64 missSent = std::exchange(m_liveEdgeMissSent, 0);
    const qint64 hitAnswered = std::exchange(m_liveEdgeHitAnswered, 0);
    if (time <= 0)
        return;
    // An ask whose answer showed it: the picture was there by then. Found
    // before where an ask found one not there yet: the recorder writes its
    // pictures sooner now (its clock was set forward); what the asks found
    // before no longer holds.
    if (hitAnswered > 0 && withinADay(hitAnswered - time)) {
        noteBehindAtMost(hitAnswered - time);
        if (m_pictureAfterLeast && *m_pictureAfterLeast >= hitAnswered - time)
            m_pictureAfterLeast.reset();
    }
    // An ask that found nothing: it was not there yet when that went out.
    if (missSent > 0) {
        const qint64 after = missSent - time;
        if (withinADay(after))
            m_pictureAfterLeast = m_pictureAfterLeast ? std::max(*m_pictureAfterLeast, after)
                                                      : after;
    }
    // Bounds that cross (a recorder that writes its pictures later now): the
    // newer word holds, and the upper bound moves up to it.
    if (m_pictureAfterLeast && m_recorderBehind && *m_pictureAfterLeast >= *m_recorderBehind)
        m_recorderBehind = *m_pictureAfterLeast + LiveEdgeMarginMs;
}

bool QTarnArchiveConnection2::awaitsAnswer() const
{
    // At the live edge a camera records at its own rate: the frames are
    // not awaited, the watch's asks and seeks on are, from the last answer
    // on, also between two asks (a slow camera's are up to
    // LiveEdgeMaxPollMs apart): a recorder that stops answering there is
    // found silent a bound and the probe after its last answer, as anywhere
    // else in playback.
    return m_seekAwaited || m_framesAwaited || watchingLiveEdge() || rangeRepliesAwaited() > 0
        || (m_stream && m_stream->isRecovering());
}

bool QTarnArchiveConnection2::sendProbe()
{
    if (!QTarnSocketClient::sendProbe())
        return false;
    // The probe asks the range about the last frame as much as the watch's
    // asks do: its answer (or, after a lost one, the answer matched to it)
    // is read as theirs, so that a recorder that goes on losing range
    // answers is still heard saying that its recordings end there.
    if (watchingLiveEdge())
        noteLiveEdgeAsk();
    // At the live edge range asks (besides the probe's own) went unanswered
    // for a bound: a recorder that loses them while it answers the rest is
    // asked with a seek on as well, whose reply and frames are an answer as
    // much (and bring what was recorded meanwhile).
    if (watchingLiveEdge() && rangeRepliesOwed() > 1 && !m_seekAwaited
        && !m_stream->isRecovering())
        seekOnAtLiveEdge(false);
    return true;
}

void QTarnArchiveConnection2::onProbeAnswered()
{
    // The recorder is there; that says nothing about the data.
    if (m_seekAwaited) {
        // It may have lost the seek: asked once more; unanswered again, the
        // recorder counts as silent (reconnect).
        if (++m_seekAsks >= SeekAsks) {
            giveUp(); // ends the socket; the reconnect follows
            return;
        }
        send(TarnFrameType::ArchiveSeek, m_seekBody);
        expectAnswer();
        return;
    }
    if ((!m_framesAwaited || watchingLiveEdge()) && !m_stream->isRecovering())
        return;
    // The range reply that answered the probe follows at once (onRange). The
    // frames asked for stay awaited until a recovery's seek replaces them: a
    // recovery waited for may end by late frames of an earlier request, and
    // the current one is then still bounded.
    m_stallAnswered = true;
}

bool QTarnArchiveConnection2::waitsUnasked()
{
    // A seek or range reply that did not come is looked into now; frames
    // that stopped while the recovery asked for is awaited are asked for
    // again only at its growing interval, and so are the range and the map.
    if (m_seekAwaited || rangeRepliesAwaited() > 0 || !m_stream->passBound())
        return false;
    updateStall();
    return true;
}

void QTarnArchiveConnection2::onSeekReply(const char *data, int length)
{
    const TarnArchiveSeekReply reply = TarnArchiveSeekReply::fromBody(data, length);
    // A reply of a superseded seek, or the second answer of one asked twice,
    // says nothing more.
    const bool awaited = m_seekAwaited && reply.requestId == m_seekId;
    if (awaited)
        m_seekAwaited = false;
    onAnswer();
    if (!awaited)
        return;
    m_stream->onSeekReply(reply.requestId, reply.found > 0,
                          reply.found > 0 ? QCoreTimeUtils::localFileTimeToMSecs(reply.found) : 0);
    updateStall();
}

void QTarnArchiveConnection2::onAnswer()
{
    answerReceived(awaitsAnswer());
    if (m_unanswered) {
        m_unanswered = false;
        // The recorder answers: no longer silent, whether or not the frames
        // come (frames that still do not come are overdue, updateStall).
        // The text first: ended data show their last pictures after it.
        pushStatusText(m_stateText);
        m_stream->setSilent(false);
    }
}

void QTarnArchiveConnection2::updateStall()
{
    // Counted only while the recorder answers the probe: its frames are
    // overdue, the recorder is not silent. The stream waits for them with
    // its last picture shown and holds back no other stream.
    m_stalled = m_stream->stallCount() >= StallBounds;
    m_stream->setOverdue(m_stalled);
}

void QTarnArchiveConnection2::onFrames(const char *data, int length)
{
    if (!data || length < TarnArchiveFrameHeader::Size)
        return;
    const TarnArchiveFrameHeader header = TarnArchiveFrameHeader::fromBody(data, length);
    // Whatever the frame holds, the recorder is answering; the request ends
    // with its last frame or a frame that ends the data (one that gets fewer
    // frames than it asked for ends when the probe finds the recorder there).
    const bool ends = header.endsData();
    if (m_framesAwaited && header.requestId == m_framesId
        && (ends || header.frameNumber >= m_framesCount - 1))
        m_framesAwaited = false;
    onAnswer();
    if (quint64(length) < quint64(TarnArchiveFrameHeader::Size) + quint32(header.payloadLength))
        return;
    if (ends) {
        // Ends only its own request's data.
        m_stream->endOfData(header.requestId);
        updateStall();
        return;
    }
    IfApp *app = m_owner->app();
    QIfPtr<IfFrame> frame;
    const TarnFrameParser::Parsed parsed = app
        ? m_parser.parseArchive(header, data + TarnArchiveFrameHeader::Size, app->frameAllocator(),
                                frame.put())
        : TarnFrameParser::Parsed::Unusable;
    if (parsed == TarnFrameParser::Parsed::Frame && frame) {
        noteRecorderTime(frame->meta()->time(), 0);
        m_stream->onFrame(header.requestId, frame.get(), header.frameNumber);
        watchLiveEdge();
    } else if (parsed != TarnFrameParser::Parsed::Skipped) {
        m_stream->endOfData(header.requestId);
    }
    if (m_stalled)
        updateStall();
}

// The stream has sought again or ended its data since it sent the message:
// the recorder would only answer what nobody awaits any more (and the answer
// bound would run for it).
bool QTarnArchiveConnection2::superseded(qint32 requestId) const
{
    return !sameSeek(requestId, m_stream->currentRequestId());
}

// Seeks and frame requests belong to the session of one login: one that
// arrives without it (the socket is down or logging in) is dropped, and the
// stream seeks again after the next login.
void QTarnArchiveConnection2::onSeek(int, IfTarnSeekMsg *msg)
{
    if (!isLoggedIn() || !msg)
        return;
    const auto *data = static_cast<const QTarnSeekData *>(msg->data());
    if (superseded(data->requestId))
        return;
    // A seek of the stream's own, not the live edge's seek on: the watch of
    // the last frame ends. One elsewhere than just after the last frame (not
    // a recovery's or a resumed one) starts the stream's reading over: what
    // the asks found says nothing of the frames it brings, and the last frame
    // reached again is watched again.
    const bool seekOn = isLiveEdgeSeekOn(data->requestId);
    if (!seekOn) {
        stopLiveEdgeWatch();
        if (data->time != m_liveEdgeLast + 1) {
            m_liveEdgeLast = 0;
            m_liveEdgeMissSent = 0;
            m_liveEdgeHitAnswered = 0;
            m_liveEdgeSeekOnSent = 0;
        }
    }
    const qint64 wall = m_clock();
    if (wall - m_lastRefresh > RefreshIntervalMs) {
        sendRangeRequest();
        m_lastRefresh = wall;
    }
    TarnArchiveSeek seek;
    seek.time = QCoreTimeUtils::mSecsToLocalFileTime(data->time);
    for (int i = 0; i < 32 && i < data->channels.size(); ++i) {
        if (data->channels.testBit(i))
            seek.channelMask |= 1u << i;
    }
    seek.streamCode = TarnArchiveSeek::streamCodeOf(m_streamIndex);
    seek.requestId = data->requestId;
    m_seekBody = seek.toBody();
    send(TarnFrameType::ArchiveSeek, m_seekBody);
    m_seekAwaited = true;
    m_seekId = seek.requestId;
    m_seekAsks = 0;
    m_framesAwaited = false;
    // A seek on sent with the probe is bounded by the probe.
    if (!(seekOn && isProbing()))
        expectAnswer();
    // A seek of the stream's own ends a stall.
    updateStall();
}

void QTarnArchiveConnection2::onGetFrames(int, IfTarnGetFramesMsg *msg)
{
    if (!isLoggedIn() || !msg)
        return;
    const auto *data = static_cast<const QTarnGetFramesData *>(msg->data());
    if (superseded(data->requestId))
        return;
    TarnArchiveFrameRequest request;
    request.count = data->count;
    request.requestId = data->requestId;
    send(TarnFrameType::ArchiveFrameRequest, request.toBody());
    m_framesAwaited = request.count > 0;
    m_framesId = request.requestId;
    m_framesCount = request.count;
    // The frames of a seek on sent with the probe are bounded by the probe.
    if (isLiveEdgeSeekOn(request.requestId) && isProbing())
        return;
    if (awaitsAnswer())
        expectAnswer();
    else
        stopAnswerTimeout();
}
