#include "plugins/tarn/qtarnarchivestream.h"

#include "core/app/ifapp.h"
#include "core/app/ifframe.h"
#include "core/app/ifobjectmanager.h"
#include "plugins/tarn/qtarnarchive.h"
#include "plugins/tarn/qtarngetframesmsg.h"
#include "plugins/tarn/qtarnlink.h"
#include "plugins/tarn/qtarnseekmsg.h"
#include "plugins/tarn/tarnrecordingsafter.h"

#include <algorithm>
#include <utility>

namespace {

// What a frame is, for telling the frames of one millisecond apart.
TarnResendFilter::Fingerprint fingerprintOf(IfFrame *frame)
{
    IfFrameMeta *meta = frame->meta();
    return TarnResendFilter::fingerprint((meta->format() << 1) | (meta->keyFrame() != 0 ? 1 : 0),
                                         reinterpret_cast<const char *>(frame->data()),
                                         frame->size());
}

} // namespace

QTarnArchiveStream::QTarnArchiveStream(QTarnArchive *owner, int streamIndex,
                                       const QString &readerObjectName)
    : m_streamIndex(streamIndex), m_owner(owner), m_reseekTask(owner->scheduler())
{
    m_reseekTask.setMethod(this, &QTarnArchiveStream::reseek);
    // The object manager makes the proxy on first use, so it exists before
    // any connection serves it.
    IfApp *app = m_owner->app();
    IfObjectManager *objects = app ? app->objectManager() : nullptr;
    if (objects)
        objects->queryObject(readerObjectName, IfObjectProxy::IID,
                             reinterpret_cast<void **>(m_proxy.put()));
}

QTarnArchiveStream::~QTarnArchiveStream()
{
    {
        QMutexLocker locker(&m_lock);
        m_observer = nullptr;
    }
    m_reseekTask.cancel();
    QMutexLocker locker(&m_lock);
    m_proxy.clear();
    m_queue.clear();
}

bool QTarnArchiveStream::setObserver(IfMediaStreamObserver *observer)
{
    QMutexLocker locker(&m_lock);
    if (m_observer)
        return false;
    m_observer = observer;
    return true;
}

bool QTarnArchiveStream::removeObserver(IfMediaStreamObserver *observer)
{
    QMutexLocker locker(&m_lock);
    if (!m_observer || m_observer != observer)
        return false;
    m_observer = nullptr;
    return true;
}

bool QTarnArchiveStream::hasObserver()
{
    QMutexLocker locker(&m_lock);
    return m_observer != nullptr;
}

qint64 QTarnArchiveStream::begin()
{
    QMutexLocker locker(&m_lock);
    return m_begin;
}

qint64 QTarnArchiveStream::end()
{
    QMutexLocker locker(&m_lock);
    return m_end;
}

qint64 QTarnArchiveStream::position()
{
    QMutexLocker locker(&m_lock);
    return m_position;
}

void QTarnArchiveStream::setDirection(int direction)
{
    QMutexLocker locker(&m_lock);
    m_direction = direction;
}

int QTarnArchiveStream::direction()
{
    QMutexLocker locker(&m_lock);
    return m_direction;
}

bool QTarnArchiveStream::seek(qint64 time)
{
    QMutexLocker locker(&m_lock);
    // Only the seek back to the very position shown before the recorder went
    // away skips what was shown; any other seek (also one made meanwhile)
    // ends that.
    const qint64 shownBeforeAway = std::exchange(m_shownBeforeAway, 0);
    const bool back = shownBeforeAway > 0 && time == shownBeforeAway;
    ++m_seeks;
    clearQueue();
    forgetReceived();
    m_position = time;
    // What the tiles show is not of a new position: nothing of it shows
    // again, also when the seek waits for the connection. The seek back
    // keeps it: the pictures shown since each channel's key picture stay its
    // key lead, and what was shown up to the position is not shown again.
    if (!back) {
        for (Channel &channel : m_channels) {
            channel.lastShown = 0;
            channel.keyLead.restart(false);
        }
    }
    if (!connected()) {
        // Read once the connection is back: the next login seeks to the
        // player's position (reseek). Whatever the data were (ended too),
        // the stream now waits as its link says.
        setNextFrameTime(waitingForLink());
        return false;
    }
    if (m_noChannel) {
        // Nothing to show: stop a running read-ahead and step aside.
        requestFrames(1);
        setNextFrameTime(NotAvailable);
        return false;
    }
    ++m_seekCounter;
    m_ownSeekCounter = m_seekCounter;
    m_ownFoundTime = 0;
    m_earlierOnCurrentReading = false;
    m_oldReadingLast = 0;
    m_oldReadingChannels = 0;
    m_requestNumber = 1;
    forgetReceived(); // under the new seek's reading
    m_seeking = true;
    m_seekTime = time;
    // The seek back skips on each channel what it showed; any other seek's
    // reading begins at a key picture.
    for (Channel &channel : m_channels)
        channel.skipUpTo = back ? channel.lastShown : 0;
    sendSeek(time);
    setNextFrameTime(awaited());
    return true;
}

qint64 QTarnArchiveStream::nextFrameTime()
{
    QMutexLocker locker(&m_lock);
    return m_direction != Forward ? NotAvailable : m_nextFrameTime;
}

bool QTarnArchiveStream::playNextFrame()
{
    QMutexLocker locker(&m_lock);
    if (m_queue.empty())
        return false;
    QIfPtr<IfFrame> frame = std::move(m_queue.front());
    m_queue.pop_front();
    // The position first: whoever hears of the next frame time (also of the
    // end after this frame) reads it at once.
    m_position = frame->meta()->time();
    deliver(frame.get());
    if (!m_queue.empty()) {
        setNextFrameTime(m_queue.front()->meta()->time());
    } else if (m_ended) {
        setNextFrameTime(NoFrame);
        // Nothing will follow a text told while the queue played out.
        showLastPicturesAgain();
    } else {
        setNextFrameTime(awaited());
    }
    if (queueShort() && m_outstanding < RefillOutstandingLimit)
        requestFrames(RefillFrames);
    return true;
}

void QTarnArchiveStream::setRange(qint64 begin, qint64 end)
{
    QMutexLocker locker(&m_lock);
    m_begin = begin;
    m_end = end;
}

void QTarnArchiveStream::setConnected(bool connected)
{
    QMutexLocker locker(&m_lock);
    setLink(connected ? Link::Connected : Link::Down);
}

void QTarnArchiveStream::setUnreachable()
{
    QMutexLocker locker(&m_lock);
    setLink(Link::Away);
}

void QTarnArchiveStream::setReconnecting()
{
    QMutexLocker locker(&m_lock);
    setLink(Link::Reconnecting);
}

void QTarnArchiveStream::setLink(Link link)
{
    const Link was = std::exchange(m_link, link);
    switch (link) {
    case Link::Connected:
        // Data that ended stay ended: a new login brings no more of them
        // (the player has ended there); a seek reads again.
        if (!m_ended && was != Link::Connected) {
            if (m_resuming) {
                scheduleReseek();
            } else {
                // The reseek reads the player's position. Where that is
                // the position the tiles show, it seeks back to it: what
                // they showed is not shown again (see below).
                if (m_shownBeforeAway == 0 && m_position > 0 && anyShown())
                    m_shownBeforeAway = m_position;
                restart();
            }
        }
        // The tiles heard the texts of the reconnect: every channel told
        // one since its last picture shows it again, whatever the player
        // and the data do; the reading goes on after it.
        showLastPicturesAgain();
        return;
    case Link::Reconnecting:
        if (m_noChannel) {
            clearQueue();
            forgetReceived();
            setNextFrameTime(NotAvailable);
            return;
        }
        // Frames already here play on while the connection comes back; the
        // recorder is asked for the rest only. Data that ended ask nothing.
        endRecovery();
        if (m_ended) {
            m_resuming = false;
            return;
        }
        // The reseek after the next login resumes (and arms the filters).
        m_resuming = hasReceived();
        if (m_queue.empty())
            setNextFrameTime(awaited());
        return;
    case Link::Away:
        // A serving connection failed and its reconnect finds the recorder
        // away (silent past the login bound, restarting): the player's
        // position was shown, and the seek back to it after the next login
        // brings the pictures from its key picture on again. They are not
        // shown twice.
        if (m_resuming && !m_noChannel && m_position > 0 && !m_ended)
            m_shownBeforeAway = m_position;
        disconnect(waitingForLink());
        return;
    case Link::Down:
        // Also when already not connected: a stream waiting for its
        // reconnect has none to wait for once that fails.
        disconnect(NotAvailable);
        return;
    }
}

qint64 QTarnArchiveStream::waitingForLink() const
{
    Q_ASSERT(m_link != Link::Connected);
    if (m_noChannel || m_link == Link::Down)
        return NotAvailable;
    return m_link == Link::Away ? SourceAway : awaited();
}

void QTarnArchiveStream::setSilent(bool silent)
{
    QMutexLocker locker(&m_lock);
    if (m_silent == silent)
        return;
    m_silent = silent;
    // Only a stream waiting for its frames waits for the recorder instead
    // (and then tells its tiles, see setNextFrameTime).
    if (isAwaiting(m_nextFrameTime))
        setNextFrameTime(awaited());
    else if (silent && m_queue.empty())
        tellSilence(); // no frame left to play over the notice
    // After the connection's text: the recorder is back.
    if (!silent)
        showLastPicturesAgain();
}

void QTarnArchiveStream::setOverdue(bool overdue)
{
    QMutexLocker locker(&m_lock);
    // Only while a recovery is under way: a new frame, a seek or an end has
    // ended the wait that the connection counted.
    overdue = overdue && m_recovery.isAsked();
    if (m_overdue == overdue)
        return;
    m_overdue = overdue;
    // No text for the tiles: they keep the last picture, and the busy
    // indicator runs as for any frame awaited.
    if (isAwaiting(m_nextFrameTime))
        setNextFrameTime(awaited());
}

bool QTarnArchiveStream::isOverdue()
{
    QMutexLocker locker(&m_lock);
    return m_overdue;
}

void QTarnArchiveStream::tellSilence()
{
    pushStatusText(QTarnLink::noAnswerText());
}

void QTarnArchiveStream::pushStatusText(const QString &text)
{
    QMutexLocker locker(&m_lock);
    m_owner->pushStreamStatusText(m_streamIndex, text);
    for (Channel &channel : m_channels) {
        channel.keyLead.restarted = true;
        channel.keyLead.toldSince = true;
    }
}

bool QTarnArchiveStream::isSilent()
{
    QMutexLocker locker(&m_lock);
    return m_silent;
}

void QTarnArchiveStream::disconnect(qint64 nextFrameTime)
{
    forgetReceived();
    // Frames received before the end play out without the recorder, then
    // the end; data that ended stay ended while the connection comes and
    // goes.
    if (m_ended)
        return;
    clearQueue();
    setNextFrameTime(nextFrameTime);
}

void QTarnArchiveStream::endAfterQueue()
{
    m_ended = true;
    if (m_queue.empty()) {
        setNextFrameTime(NoFrame);
        // Nothing follows a text told before the recorder's word.
        showLastPicturesAgain();
    }
}

bool QTarnArchiveStream::textSinceLastPicture(int channel)
{
    QMutexLocker locker(&m_lock);
    return channel >= 0 && channel < int(m_channels.size())
        && m_channels[size_t(channel)].keyLead.toldSince;
}

bool QTarnArchiveStream::hasEnded()
{
    QMutexLocker locker(&m_lock);
    return m_ended;
}

bool QTarnArchiveStream::anyShown() const
{
    return std::any_of(m_channels.begin(), m_channels.end(),
                       [](const Channel &c) { return c.lastShown > 0; });
}

void QTarnArchiveStream::showLastPicturesAgain()
{
    // While the link is down or the recorder silent, its texts are the news.
    if (!connected() || m_silent)
        return;
    // Every channel told a text, also one whose pictures are still queued
    // (the player may be stopped, or play them only much later) and one
    // whose next picture is not due for long: nothing else would bring its
    // picture back before then. The pictures that follow go on from it as
    // they would have.
    for (size_t c = 0; c < m_channels.size(); ++c) {
        KeyLead &lead = m_channels[c].keyLead;
        if (!std::exchange(lead.toldSince, false))
            continue;
        if (lead.lastText) {
            // A recorded text is the channel's last item: it shows again
            // itself (and its decoder still wants the key lead before the
            // next picture).
            m_owner->pushFrameToDecoder(int(c), m_streamIndex, lead.lastText.get());
            continue;
        }
        lead.restarted = false;
        handKeyLeadAgain(int(c));
    }
}

void QTarnArchiveStream::setChannelWanted(int channel, bool wanted)
{
    if (channel < 0 || channel > 31)
        return;
    QMutexLocker locker(&m_lock);
    const quint32 bit = 1u << channel;
    const bool changed = bool(m_channelMask & bit) != wanted;
    m_channelMask = wanted ? (m_channelMask | bit) : (m_channelMask & ~bit);
    m_noChannel = m_channelMask == 0;
    if (!changed || m_position <= 0)
        return;
    // The new channels' pictures up to the position were never shown.
    m_shownBeforeAway = 0;
    if (!wanted) {
        // Its tiles went with it: what they were shown says nothing of
        // tiles that want it again.
        m_channels[size_t(channel)].lastShown = 0;
        m_channels[size_t(channel)].keyLead.restart(true);
    }
    if (!connected()) {
        // The new channels wait for the connection as the old ones did (a
        // switch of cameras may pass through none); its next login seeks
        // for them.
        clearQueue();
        forgetReceived();
        setNextFrameTime(waitingForLink());
        return;
    }
    restart();
}

void QTarnArchiveStream::onSeekReply(qint32 id, bool found, qint64 foundTime)
{
    QMutexLocker locker(&m_lock);
    if (!connected() || m_noChannel || !belongsToSeek(id))
        return;
    if (!found) {
        // The recorder's own word: nothing at or after the time asked for.
        endDataHere();
        return;
    }
    // The reply of the stream's own seek: the recorder has moved its reading.
    if (m_seekCounter == m_ownSeekCounter)
        m_ownFoundTime = qMax<qint64>(0, foundTime);
    // Whatever seek it answers (the stream's own, a recovery's, a resumed
    // one, going on at the live edge), whatever it has received and wherever
    // the reading begins: the seek's frames are asked for, unless they were
    // already (a refill while the reply was under way).
    if (m_requestNumber == 1)
        requestFrames(RefillFrames);
}

QTarnArchiveStream::Recovery QTarnArchiveStream::recover()
{
    QMutexLocker locker(&m_lock);
    if (!connected() || m_noChannel || !m_proxy)
        return Recovery::None;
    // Asking again at every bound while the last recovery is unanswered
    // would only start the recorder's reading over (a slow spot would never
    // be passed); one the recorder lost is asked again at a growing interval.
    if (!m_recovery.onBound())
        return Recovery::Waiting;
    m_recovery.asked();
    seekAfterReceived();
    return Recovery::Asked;
}

bool QTarnArchiveStream::passBound()
{
    QMutexLocker locker(&m_lock);
    if (!m_recovery.isAsked() || m_recovery.dueAtNextBound())
        return false;
    m_recovery.onBound();
    return true;
}

void QTarnArchiveStream::seekAfterReceived()
{
    // What comes again is dropped on each channel by its filter, as after a
    // reconnect; the recorder starts at a key frame at or before the seek
    // time, so frames of the last millisecond on other channels come with
    // the rest.
    m_resuming = hasReceived();
    ++m_seekCounter;
    m_requestNumber = 1;
    m_outstanding = 0;
    const qint64 mark = armFilters();
    sendSeek(m_resuming ? mark + 1 : m_seekTime);
}

int QTarnArchiveStream::stallCount()
{
    QMutexLocker locker(&m_lock);
    return m_recovery.bounds();
}

bool QTarnArchiveStream::isRecovering()
{
    QMutexLocker locker(&m_lock);
    return m_recovery.isAsked();
}

qint64 QTarnArchiveStream::lastReceived()
{
    QMutexLocker locker(&m_lock);
    return latestReceived();
}

qint64 QTarnArchiveStream::lastSpan()
{
    return TarnRecordingsAfter::spanOf(lastInterval());
}

qint64 QTarnArchiveStream::lastSteadySpan()
{
    QMutexLocker locker(&m_lock);
    const TarnFrameInterval *interval = lastChannelInterval();
    return TarnRecordingsAfter::spanOf(interval ? interval->least() : 0);
}

qint64 QTarnArchiveStream::lastInterval()
{
    QMutexLocker locker(&m_lock);
    const TarnFrameInterval *interval = lastChannelInterval();
    return interval ? interval->interval() : 0;
}

const TarnFrameInterval *QTarnArchiveStream::lastChannelInterval() const
{
    const auto last = std::max_element(
        m_channels.begin(), m_channels.end(),
        [](const Channel &a, const Channel &b) { return a.filter.last() < b.filter.last(); });
    return last->filter.hasReceived() ? &last->interval : nullptr;
}

bool QTarnArchiveStream::seekOn()
{
    QMutexLocker locker(&m_lock);
    if (!connected() || m_noChannel || !m_proxy || m_recovery.isAsked() || !hasReceived()
        || m_ended)
        return false;
    seekAfterReceived();
    // The range has shown a new picture: its frames are asked for with the
    // seek, not a reply later (a recorder that answers late would cost that
    // picture two answers' time). The reply asks nothing more.
    requestFrames(RefillFrames);
    return true;
}

bool QTarnArchiveStream::endRecorded(qint64 after)
{
    QMutexLocker locker(&m_lock);
    if (!connected() || m_noChannel || after <= 0
        || latestReceived() != after)
        return false;
    // Whatever the recorder still sends for the requests made so far is no
    // news: a new seek counter drops it, and the filters armed by a recovery
    // drop what a later refill gets again.
    ++m_seekCounter;
    m_ownSeekCounter = m_seekCounter;
    m_ownFoundTime = 0;
    m_earlierOnCurrentReading = false;
    m_oldReadingLast = 0;
    m_oldReadingChannels = 0;
    m_requestNumber = 1;
    m_outstanding = 0;
    for (Channel &channel : m_channels)
        channel.filter.rename(readingOf(requestId()));
    m_recovery.reset();
    endAfterQueue();
    return true;
}

void QTarnArchiveStream::endRecovery()
{
    m_recovery.reset();
    if (std::exchange(m_overdue, false) && m_nextFrameTime == FrameOverdue)
        setNextFrameTime(awaited());
}

void QTarnArchiveStream::endDataHere()
{
    endRecovery();
    m_resuming = false;
    for (Channel &channel : m_channels)
        channel.filter.endResend();
    endAfterQueue();
}

void QTarnArchiveStream::onFrame(qint32 id, IfFrame *frame, int frameNumber)
{
    if (!frame)
        return;
    QMutexLocker locker(&m_lock);
    if (!connected() || m_noChannel || (!belongsToPosition(id) && !ofCurrentReading(frame)))
        return;
    const bool current = belongsToSeek(id);
    if (current && (id & 0xFFFF) == (m_requestNumber & 0xFFFF))
        m_outstanding = m_lastRequested - frameNumber - 1;

    const qint64 time = frame->meta()->time();
    const int channel = frame->meta()->channel();
    const bool known = channel >= 0 && channel < int(m_channels.size());
    // A recovery's or a resumed seek's reading sends again from the key
    // frame before; a request that a recovery superseded, answered late,
    // reads from wherever its reading stands, and its frames past what was
    // received may be the only copy there is. The channel's filter tells
    // which frames are new, and drops the other copies of those.
    bool fresh = current;
    if (known) {
        Channel &state = m_channels[size_t(channel)];
        fresh = state.filter.take(time, fingerprintOf(frame), readingOf(id));
        m_resuming = anyResending();
        // The channel's frame interval gives its last frame's own span.
        if (fresh && frame->meta()->format() != FrameFormat::Text)
            state.interval.add(time);
        // Past what it showed before the recorder went away: nothing more
        // to skip (the recorder sends each reading in time order, and the
        // filter drops what comes again).
        if (fresh && time > state.skipUpTo)
            state.skipUpTo = 0;
    }
    if (fresh) {
        if (known && m_channels[size_t(channel)].skipUpTo > 0) {
            // Shown before the recorder went away (only the seek back sets
            // skipUpTo). The picture of the position was the seek's own:
            // what follows is played from the queue, not brought up to the
            // seek time past the player.
            if (time >= m_seekTime)
                m_seeking = false;
        } else if (m_seeking && m_position <= m_seekTime) {
            // Brings the picture up to the seek time as fast as the frames come.
            m_position = time;
            deliver(frame);
        } else {
            m_seeking = false;
            // More after an end: the data go on.
            m_ended = false;
            m_queue.emplace_back(frame);
            if (m_queue.size() == 1)
                setNextFrameTime(time);
        }
        endRecovery();
    }

    if (queueShort() && m_outstanding < RefillOutstandingLimit)
        requestFrames(RefillFrames);
    else if (queueLong() && m_outstanding > 0)
        requestFrames(1); // replaces the rest of the running request
}

void QTarnArchiveStream::endOfData(qint32 requestId)
{
    QMutexLocker locker(&m_lock);
    // A stream without channels has no data to end; an older seek's end
    // (a request superseded by a seek, answered late) is not this one's,
    // nor one that a connection no longer serving passes on.
    if (!connected() || m_noChannel || !belongsToSeek(requestId))
        return;
    endRecovery();
    endAfterQueue();
}

qint32 QTarnArchiveStream::currentRequestId()
{
    QMutexLocker locker(&m_lock);
    return requestId();
}

int QTarnArchiveStream::outstanding()
{
    QMutexLocker locker(&m_lock);
    return m_outstanding;
}

int QTarnArchiveStream::lastRequested()
{
    QMutexLocker locker(&m_lock);
    return m_lastRequested;
}

int QTarnArchiveStream::queuedFrames()
{
    QMutexLocker locker(&m_lock);
    return int(m_queue.size());
}

quint32 QTarnArchiveStream::channelMask()
{
    QMutexLocker locker(&m_lock);
    return m_channelMask;
}

bool QTarnArchiveStream::isConnected()
{
    QMutexLocker locker(&m_lock);
    return connected();
}

bool QTarnArchiveStream::isSeeking()
{
    QMutexLocker locker(&m_lock);
    return m_seeking;
}

bool QTarnArchiveStream::isReseekPending()
{
    QMutexLocker locker(&m_lock);
    return m_reseekPending;
}

bool QTarnArchiveStream::isResuming()
{
    QMutexLocker locker(&m_lock);
    return m_resuming;
}

// Unsigned arithmetic: the counter may pass 32767 in a long session.
qint32 QTarnArchiveStream::requestId() const
{
    return qint32((quint32(m_seekCounter) << 16) | (quint32(m_requestNumber) & 0xFFFFu));
}

// Compared in 16 bits, the width the id carries, so that a long session never
// ends up with a counter that no reply can match.
bool QTarnArchiveStream::belongsToSeek(qint32 id) const
{
    return (quint32(id) >> 16) == (quint32(m_seekCounter) & 0xFFFFu);
}

// The seeks from the stream's own last one to the current one, in 16 bits.
bool QTarnArchiveStream::belongsToPosition(qint32 id) const
{
    const quint16 since = quint16((quint32(id) >> 16) - quint32(m_ownSeekCounter));
    const quint16 span = quint16(quint32(m_seekCounter) - quint32(m_ownSeekCounter));
    return since <= span;
}

bool QTarnArchiveStream::ofCurrentReading(IfFrame *frame)
{
    // Before the reply the recorder may not have moved its reading yet; the
    // current reading reads only the channels the seek asked for.
    IfFrameMeta *meta = frame->meta();
    const int channel = meta->channel();
    const qint64 time = meta->time();
    const bool known = channel >= 0 && channel <= 31;
    const bool picture = known && meta->format() != FrameFormat::Text;
    if (m_ownFoundTime <= 0 || !known || !(m_channelMask & (1u << channel))) {
        if (picture)
            noteOldReading(time, channel);
        return false;
    }
    if (!m_earlierOnCurrentReading) {
        // Once a frame of the new position has come, the new reading's first
        // frame is no news: an earlier request's copy of it says nothing.
        if (hasReceived())
            return false;
        // The new reading begins at a key picture at or before the position
        // found (the reply names that picture or the time asked for); the old
        // one goes on from where it stood.
        const bool startsReading = time == m_ownFoundTime
            || (picture && meta->keyFrame() != 0 && time <= m_ownFoundTime
                && !continuesOldReading(time, channel));
        if (!startsReading) {
            if (picture)
                noteOldReading(time, channel);
            return false;
        }
        m_earlierOnCurrentReading = true;
    }
    return true;
}

void QTarnArchiveStream::noteOldReading(qint64 time, int channel)
{
    if (time > m_oldReadingLast) {
        m_oldReadingLast = time;
        m_oldReadingChannels = 0;
    }
    if (time == m_oldReadingLast)
        m_oldReadingChannels |= 1u << channel;
}

bool QTarnArchiveStream::continuesOldReading(qint64 time, int channel) const
{
    // The next picture after the old reading's latest one, within its frame
    // span, or another channel's picture of that instant; a second picture of
    // that instant on the same channel comes from another reading.
    if (m_oldReadingLast <= 0 || time < m_oldReadingLast)
        return false;
    if (time == m_oldReadingLast)
        return !(m_oldReadingChannels & (1u << channel));
    return time - m_oldReadingLast
        <= TarnRecordingsAfter::spanOf(m_channels[size_t(channel)].interval.interval());
}

// A change between two frame times is not worth reporting; every change to
// or from a state without a frame is, and the tiles show it.
void QTarnArchiveStream::setNextFrameTime(qint64 value)
{
    if (value == m_nextFrameTime)
        return;
    const qint64 old = m_nextFrameTime;
    m_nextFrameTime = value;
    if (value > 0 && old > 0)
        return;
    // The tiles say that the recorder does not answer when the player hears
    // it: once the frames received before are played, so that none of them
    // (a picture or a text event) is shown over the notice. Under the lock
    // that delivers the frames, so in order with them.
    if (value == SourceSilent)
        tellSilence();
    if (m_observer)
        m_observer->streamChanged(this, value);
    // The tiles' busy indicator: while frames are awaited or the recorder
    // is waited for, not once nothing more comes.
    m_owner->setStreamFlag(m_streamIndex, value <= 0 && value != NoFrame);
}

void QTarnArchiveStream::requestFrames(int count)
{
    if (!m_proxy || !connected())
        return;
    if (count == 1 && m_lastRequested <= 1)
        return;
    ++m_requestNumber;
    QIfPtr<QTarnGetFramesMsg> msg(new QTarnGetFramesMsg);
    msg->record().requestId = requestId();
    msg->record().count = count;
    m_proxy->sendCommand(msg.get());
    m_outstanding = count;
    m_lastRequested = count;
}

// Network thread only: the reseek task belongs to it.
void QTarnArchiveStream::restart()
{
    clearQueue();
    forgetReceived();
    setNextFrameTime(awaited());
    scheduleReseek();
}

qint64 QTarnArchiveStream::awaited() const
{
    if (m_silent)
        return SourceSilent;
    return m_overdue ? FrameOverdue : FrameAwaited;
}

bool QTarnArchiveStream::isAwaiting(qint64 nextFrameTime)
{
    return nextFrameTime == FrameAwaited || nextFrameTime == FrameOverdue
        || nextFrameTime == SourceSilent;
}

// Network thread only, like restart.
void QTarnArchiveStream::scheduleReseek()
{
    if (!m_reseekPending) {
        m_reseekPending = true;
        m_reseekTask.start(ReseekDelayMs);
    }
}

void QTarnArchiveStream::reseek()
{
    quint64 seeks = 0;
    {
        QMutexLocker locker(&m_lock);
        seeks = m_seeks;
    }
    // Read without the stream's lock: the aggregate locks itself before its
    // members, never the other way round.
    const qint64 position = m_owner->currentPosition();
    QMutexLocker locker(&m_lock);
    if (m_seeks != seeks) {
        // A seek came in meanwhile (the aggregate sets its position after
        // its members have sought): it has gone to the recorder, and the
        // position just read may be older than it.
        m_reseekPending = false;
        return;
    }
    if (m_resuming)
        resume();
    else if (position > 0)
        seek(position);
    m_reseekPending = false;
}

void QTarnArchiveStream::resume()
{
    // Not connected (dropped again meanwhile): the next login resumes.
    if (!connected() || m_noChannel || !m_proxy)
        return;
    // The recorder sends in time order, so every frame before the last one
    // received is here already; frames of the same time on other channels
    // may not be, and the recorder starts at a key frame at or before the
    // seek's time anyway: what comes again is dropped by its channel's filter.
    ++m_seekCounter;
    m_requestNumber = 1;
    m_outstanding = 0;
    sendSeek(armFilters());
}

void QTarnArchiveStream::sendSeek(qint64 time)
{
    if (!m_proxy)
        return;
    QIfPtr<QTarnSeekMsg> msg(new QTarnSeekMsg);
    QTarnSeekData &data = msg->record();
    data.time = time;
    data.requestId = requestId();
    for (int i = 0; i < 32; ++i)
        data.channels.setBit(i, (m_channelMask >> i) & 1u);
    m_proxy->sendCommand(msg.get());
}

void QTarnArchiveStream::forgetReceived()
{
    for (Channel &channel : m_channels) {
        channel.filter.reset(readingOf(requestId()));
        channel.interval.restart();
    }
    m_resuming = false;
    endRecovery();
}

qint32 QTarnArchiveStream::readingOf(qint32 requestId)
{
    return qint32(quint32(requestId) >> 16);
}

qint64 QTarnArchiveStream::armFilters()
{
    for (Channel &channel : m_channels)
        channel.filter.resend(readingOf(requestId()));
    return latestReceived();
}

bool QTarnArchiveStream::anyResending() const
{
    return std::any_of(m_channels.begin(), m_channels.end(),
                       [](const Channel &c) { return c.filter.isResending(); });
}

qint64 QTarnArchiveStream::latestReceived() const
{
    qint64 latest = 0;
    for (const Channel &channel : m_channels)
        latest = qMax(latest, channel.filter.last());
    return latest;
}

bool QTarnArchiveStream::hasReceived() const
{
    return std::any_of(m_channels.begin(), m_channels.end(),
                       [](const Channel &c) { return c.filter.hasReceived(); });
}

void QTarnArchiveStream::clearQueue()
{
    m_queue.clear();
    // An end is left with the pictures it came after: whoever clears them
    // reads again (a seek, a restart, a change of channels).
    m_ended = false;
}

qint64 QTarnArchiveStream::queueSpan() const
{
    if (m_queue.size() < 2)
        return 0;
    return m_queue.back()->meta()->time() - m_queue.front()->meta()->time();
}

bool QTarnArchiveStream::queueShort() const
{
    return m_queue.size() < 2 || queueSpan() < ShortQueueMs;
}

bool QTarnArchiveStream::queueLong() const
{
    return int(m_queue.size()) > LongQueueFrames && queueSpan() > LongQueueMs;
}

void QTarnArchiveStream::deliver(IfFrame *frame)
{
    const int channel = frame->meta()->channel();
    if (channel >= 0 && channel < int(m_channels.size())) {
        m_channels[size_t(channel)].lastShown = frame->meta()->time();
        keepKeyLead(channel, frame);
    }
    m_owner->pushFrame(channel, m_streamIndex, frame);
}

void QTarnArchiveStream::handKeyLeadAgain(int channel)
{
    const KeyLead &lead = m_channels[size_t(channel)].keyLead;
    if (lead.broken)
        return;
    for (const QIfPtr<IfFrame> &picture : lead.pictures)
        m_owner->pushFrameToDecoder(channel, m_streamIndex, picture.get());
}

void QTarnArchiveStream::keepKeyLead(int channel, IfFrame *frame)
{
    IfFrameMeta *meta = frame->meta();
    const int format = meta->format();
    KeyLead &lead = m_channels[size_t(channel)].keyLead;
    if (format == FrameFormat::Text) {
        // A recorded text event restarts the decoder as a status text does,
        // and is the channel's last item, shown over its pictures.
        lead.restarted = true;
        lead.toldSince = false;
        lead.lastText = frame;
        return;
    }
    if (format == FrameFormat::Audio || format == FrameFormat::Yuv420)
        return; // no coded picture: decoded by nothing before it
    lead.toldSince = false;
    lead.lastText.clear();
    const bool restarted = std::exchange(lead.restarted, false);
    if (meta->keyFrame() == 1) {
        lead.restart(false);
    } else if (restarted) {
        // A text restarted the decoder since the last picture: it wants a
        // key picture first.
        handKeyLeadAgain(channel);
    }
    if (lead.broken)
        return;
    lead.bytes += frame->size();
    if (int(lead.pictures.size()) >= MaxKeyLeadPictures || lead.bytes > MaxKeyLeadBytes) {
        lead.restart(true);
        return;
    }
    lead.pictures.emplace_back(frame);
}
