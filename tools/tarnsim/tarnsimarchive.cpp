/*
 * Plays a recorder's archive to the simulator's connections, from a time-sorted list of stored
 * recordings or from a loop whose pictures are computed from the clock, the loop taking
 * precedence. A seek sets the session's cursor, and frame requests read on from there through
 * serveRequest, readLoop or the stored list, appendFrame and sendOrHold; without an earlier seek
 * they are ignored. Range and map requests describe the same data. Setters may run on any thread,
 * so shared state lies under m_lock. The step helpers, seekLoop, readLoop and recordedRange take
 * no lock: their callers hold it, and the loop helpers also need m_loop set.
 */
#include "tools/tarnsim/tarnsimarchive.h"

#include "core/app/qcoretimeutils.h"
#include "core/network/ifmsgsocket.h"
#include "tools/tarnsim/tarnsimwire.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// The number of cells a computed map splits its range into, for the loop and for stored recordings
// alike. Over a range of 1500 seconds one cell stands for one second.
constexpr int MapCells = 1500;

// Times on the wire are ticks, 10,000,000 to the second, while the cursors, the loop and the
// settings here count in milliseconds. The conversions belong at that border.
qint64 toTicks(qint64 ms)
{
    return QCoreTimeUtils::mSecsToLocalFileTime(ms);
}

qint64 toMs(qint64 ticks)
{
    return QCoreTimeUtils::localFileTimeToMSecs(ticks);
}

// A camera's picture every that many of the loop's periods (at least one).
qint64 loopStepsPerPicture(int cameraPeriodMs, qint64 loopPeriodMs)
{
    // The division rounds down: a camera period of 100 ms on a 40 ms loop gives 2 steps, so a
    // picture every 80 ms. A period of 0 means the loop's own rate. The loop period must not be 0;
    // both callers raise it to at least 1.
    return cameraPeriodMs > 0 ? std::max<qint64>(1, cameraPeriodMs / loopPeriodMs) : 1;
}

} // namespace

TarnSimArchive::TarnSimArchive() : m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    // Answer delays are measured on this timer and not on m_clock, so a clock replaced through
    // setClock moves the recorded time without disturbing when answers go out.
    m_steady.start();
}

void TarnSimArchive::addPicture(int channel, qint64 timeMs, bool key, const QByteArray &coded,
                                const QStringList &metadata, int format, int width, int height)
{
    Recording recording;
    recording.channel = channel;
    recording.timeMs = timeMs;
    recording.kind = key ? TarnArchiveFrameHeader::KindKey1 : 0;
    // A recording without picture data gets 16 filler bytes, so its media part still carries
    // something.
    const QByteArray picture = coded.isEmpty() ? QByteArray(16, '\x5A') : coded;
    recording.payload = TarnSimWire::mediaPart(format, width, height, picture);
    // The metadata block follows the media part, and metaLength tells how many bytes at the
    // payload's end belong to it. serveRequest also looks at metaLength to leave such frames
    // unpadded.
    if (!metadata.isEmpty()) {
        const QByteArray block = TarnSimWire::metadata(metadata);
        recording.payload += block;
        recording.metaLength = qint32(block.size());
    }
    addRecording(recording);
}

void TarnSimArchive::addRecording(const Recording &recording)
{
    QMutexLocker locker(&m_lock);
    // Inserting behind recordings of the same time keeps the list sorted, with equal times in the
    // order they were added. onSeek stops its search at the first later time and recordedRange
    // takes the first and last entry, so both depend on this order.
    const auto at = std::upper_bound(
        m_recordings.begin(), m_recordings.end(), recording.timeMs,
        [](qint64 time, const Recording &r) { return time < r.timeMs; });
    m_recordings.insert(at, recording);
}

void TarnSimArchive::clearRecordings()
{
    QMutexLocker locker(&m_lock);
    m_recordings.clear();
}

void TarnSimArchive::setLoop(quint32 channelMask, const QList<Picture> &pictures, int format,
                             int width, int height, qint64 beginMs, int periodMs)
{
    std::optional<Loop> loop;
    // An empty mask or an empty list leaves the loop unset, which removes a former one and brings
    // the stored recordings back into play.
    if (channelMask && !pictures.isEmpty()) {
        loop = Loop(); // assigned: clang refuses emplace() for a nested struct with initializers
        loop->mask = channelMask;
        loop->beginMs = beginMs;
        // The period divides times in stepAtOrBefore and in loopStepsPerPicture, so it must not be
        // 0.
        loop->periodMs = qMax(1, periodMs);
        for (int i = 0; i < pictures.size(); ++i) {
            loop->payloads.append(TarnSimWire::mediaPart(format, width, height, pictures[i].coded));
            // Going through the pictures in order leaves the key indexes ascending, as the binary
            // search in keyStepAtOrBefore needs.
            if (pictures[i].key)
                loop->keys.append(i);
        }
    }
    QMutexLocker locker(&m_lock);
    m_loop = std::move(loop);
    // Begins, ends and periods set per channel are kept outside the loop, so they may be set
    // before it and survive its replacement. The steps are worked out anew because they depend on
    // the new loop's period.
    if (m_loop) {
        m_loop->channelEnd = m_channelEnds;
        m_loop->channelBegin = m_channelBegins;
        for (size_t c = 0; c < m_channelPeriods.size(); ++c)
            m_loop->channelSteps[c] = loopStepsPerPicture(m_channelPeriods[c], m_loop->periodMs);
    }
}

void TarnSimArchive::setLoopChannelPeriod(int channel, int periodMs)
{
    if (channel < 0 || channel > 31)
        return;
    QMutexLocker locker(&m_lock);
    // Kept for later loops as well. A camera period of 1000 ms on a 40 ms loop makes 25 steps per
    // picture.
    m_channelPeriods[size_t(channel)] = qMax(0, periodMs);
    if (m_loop)
        m_loop->channelSteps[size_t(channel)] = loopStepsPerPicture(periodMs, m_loop->periodMs);
}

void TarnSimArchive::setLoopChannelBegin(int channel, qint64 beginMs)
{
    if (channel < 0 || channel > 31)
        return;
    QMutexLocker locker(&m_lock);
    // 0 stands for no begin of its own: the channel then starts with the loop.
    m_channelBegins[size_t(channel)] = qMax<qint64>(0, beginMs);
    if (m_loop)
        m_loop->channelBegin = m_channelBegins;
}

// Frames are held back per session once `afterFrames` of them went out; 0 turns this off. A
// negative `holdMs` holds until endHolds is called. A session that has had its hold gets no second
// one, even after another call here.
void TarnSimArchive::setHold(int afterFrames, int holdMs)
{
    QMutexLocker locker(&m_lock);
    m_holdAfter = qMax(0, afterFrames);
    m_holdMs = holdMs;
    // An earlier endHolds would otherwise end the holds of the new setting at their first look.
    m_holdsEndCalled = false;
}

void TarnSimArchive::endHolds()
{
    QMutexLocker locker(&m_lock);
    // Only a flag is set here. awaitHoldsEnd looks at it on the simulator's thread, where the
    // sessions may be used, so the held frames follow up to some 10 ms later.
    m_holdsEndCalled = true;
}

int TarnSimArchive::holdsEnded() const
{
    QMutexLocker locker(&m_lock);
    return m_holdsEnded;
}

// `times` limits the holds of each session, counted over all its seeks. A negative `holdMs` holds
// until releaseSlowHolds. `answerLate` decides whether a seek during the hold leaves the held
// requests to be answered or discards them.
void TarnSimArchive::setSlowRegion(qint64 timeMs, int holdMs, int times, bool answerLate)
{
    QMutexLocker locker(&m_lock);
    if (times <= 0)
        m_slowRegion.reset();
    else
        m_slowRegion = SlowRegion{timeMs, holdMs, times, answerLate};
}

int TarnSimArchive::slowHolds() const
{
    QMutexLocker locker(&m_lock);
    return m_slowHolds;
}

void TarnSimArchive::releaseSlowHolds()
{
    QMutexLocker locker(&m_lock);
    // A count and not a flag: each hold remembers the count it began with, so one call releases
    // the holds waiting now, and a hold that begins later waits for the next call.
    ++m_slowReleases;
}

void TarnSimArchive::setSlowRegionWithin(int frames)
{
    QMutexLocker locker(&m_lock);
    // How many frames at exactly the region's time are still read before the hold; stopsAt
    // compares it with the cursor's count.
    m_slowWithin = qMax(0, frames);
}

void TarnSimArchive::setLateFromHeldReading(bool own)
{
    QMutexLocker locker(&m_lock);
    m_lateFromHeld = own;
}

void TarnSimArchive::setLoopCompanion(qint64 timeMs, const QString &text, bool first)
{
    QMutexLocker locker(&m_lock);
    // The time must be exactly that of a loop step, as readLoop compares for equality. With an
    // empty text the companion is the same picture sent a second time.
    if (timeMs <= 0)
        m_companion.reset();
    else
        m_companion = Companion{timeMs, text, first};
}

void TarnSimArchive::setLoopStandstill(qint64 timeMs, int frames)
{
    QMutexLocker locker(&m_lock);
    // One frame at a time is the normal case, so a standstill needs at least 2.
    if (timeMs <= 0 || frames < 2)
        m_standstill.reset();
    else
        m_standstill = std::make_pair(timeMs, frames);
}

void TarnSimArchive::setSeekReplyNamesTimeAsked(bool named)
{
    QMutexLocker locker(&m_lock);
    m_replyNamesTimeAsked = named;
}

void TarnSimArchive::setLoseRequestAfterSeek(int seek)
{
    QMutexLocker locker(&m_lock);
    // Seeks are counted per session from 1, so 2 loses the first frame request after the session's
    // second seek; 0 loses none.
    m_loseAfterSeek = qMax(0, seek);
}

bool TarnSimArchive::stopsAt(Cursor &cursor, qint64 timeMs, qint64 stopMs) const
{
    // A stopMs of 0 means no hold is due. With the region at 5000 and m_slowWithin 2, two frames
    // at 5000 are read and a third one stops. Any later time stops at once, so the hold comes even
    // when no frame lies exactly at the region.
    return stopMs > 0
        && (timeMs > stopMs || (timeMs == stopMs && cursor.atStop >= m_slowWithin));
}

void TarnSimArchive::countRead(Cursor &cursor, qint64 timeMs) const
{
    // Must follow the reading of each frame, as stopsAt relies on the count to let just
    // m_slowWithin frames through. onSeek sets it back to 0.
    if (m_slowRegion && timeMs == m_slowRegion->timeMs)
        ++cursor.atStop;
}

void TarnSimArchive::setLoseMapRequests(int count)
{
    QMutexLocker locker(&m_lock);
    m_loseMapRequests = qMax(0, count);
}

void TarnSimArchive::setLoopChannelEnd(int channel, qint64 endMs)
{
    if (channel < 0 || channel > 31)
        return;
    QMutexLocker locker(&m_lock);
    // 0 stands for no end of its own. The end is inclusive: a picture at exactly endMs is still
    // recorded.
    m_channelEnds[size_t(channel)] = qMax<qint64>(0, endMs);
    if (m_loop)
        m_loop->channelEnd = m_channelEnds;
}

void TarnSimArchive::setSlowFrame(qint64 timeMs, int padBytes, int pieces, int intervalMs)
{
    QMutexLocker locker(&m_lock);
    if (pieces <= 0)
        m_slowFrame.reset();
    else
        m_slowFrame = SlowFrame{timeMs, qMax(0, padBytes), pieces, qMax(0, intervalMs)};
}

// Sets up a loop that began `hours` ago and registers this archive with the simulator. Extensions
// must be added before the simulator starts, so this has to be called before that too. Returns the
// loop's begin, which may lie further back than asked when it is moved onto the grid.
qint64 TarnSimArchive::serveRecentLoop(TarnSim &sim, quint32 liveMask, quint32 channelMask,
                                       const QList<Picture> &pictures, int format, int width,
                                       int height, int periodMs, int hours, bool onLoopGrid)
{
    // Taken from the system's clock, not from m_clock. The cast comes before the multiplication,
    // so a large number of hours does not overflow an int.
    qint64 begin = QDateTime::currentMSecsSinceEpoch() - qint64(hours) * 3600000;
    qint64 loopMs = qint64(periodMs) * pictures.size();
    {
        // A camera at a rate of its own runs through the sequence more
        // slowly: the grid is a whole number of every camera's runs, unless
        // that is longer than a week (the begin would move back too far).
        QMutexLocker locker(&m_lock);
        // With 8 pictures at 40 ms one run takes 320 ms. If one camera shows a picture every step
        // and another every 25 steps, the least common multiple is 25, and the grid becomes 8000
        // ms, after which both are back at their first picture.
        qint64 runs = 1;
        for (int c = 0; c < 32 && loopMs > 0; ++c) {
            if (channelMask & (1u << c))
                runs = std::lcm(runs, loopStepsPerPicture(m_channelPeriods[size_t(c)],
                                                          std::max(1, periodMs)));
            if (runs > 7 * 24 * 3600000LL / loopMs) {
                runs = 1;
                break;
            }
        }
        loopMs *= runs;
    }
    // Counted from the epoch, so set-ups made at different moments with the same pictures and
    // periods show the same picture at the same recorded time.
    if (onLoopGrid && loopMs > 0)
        begin -= begin % loopMs;
    // The block above has given the lock back by now, as setLoop takes it itself.
    setLoop(channelMask, pictures, format, width, height, begin, periodMs);
    sim.addExtension(this);
    sim.setCameraMasks(liveMask, channelMask);
    return begin;
}

void TarnSimArchive::setClock(std::function<qint64()> clock)
{
    QMutexLocker locker(&m_lock);
    // An empty function is ignored, so m_clock can be called without a check. The clock is called
    // while m_lock is held.
    if (clock)
        m_clock = std::move(clock);
}

qint64 TarnSimArchive::lastStep() const
{
    // The loop grows with the clock: this is the newest step recorded so far, or -1 while the
    // clock is before the loop's begin.
    return stepAtOrBefore(m_clock());
}

void TarnSimArchive::setLoopSlowAfter(qint64 lastFastMs, int periodMs)
{
    QMutexLocker locker(&m_lock);
    // The change of pace is part of the loop and not kept beside it, so it has to be set after
    // setLoop and is gone with the next one.
    if (!m_loop)
        return;
    if (periodMs <= 0 || lastFastMs < m_loop->beginMs) {
        // No step reaches this value, so the whole loop keeps its normal period.
        m_loop->slowStep = std::numeric_limits<qint64>::max();
        return;
    }
    // The first step at the slower pace. With begin 0, period 40 and lastFastMs 1000 it is 26:
    // step 25 still lies at 1000 ms, and with a slow period of 1000 step 26 follows at 2000 ms.
    m_loop->slowStep = (lastFastMs - m_loop->beginMs) / m_loop->periodMs + 1;
    m_loop->slowPeriodMs = periodMs;
}

qint64 TarnSimArchive::timeOfStep(qint64 step) const
{
    const Loop &loop = *m_loop;
    if (step < loop.slowStep)
        return loop.beginMs + step * loop.periodMs;
    // The normal period counts up to step slowStep - 1, the slow one from there on.
    return loop.beginMs + (loop.slowStep - 1) * loop.periodMs
        + (step - loop.slowStep + 1) * loop.slowPeriodMs;
}

qint64 TarnSimArchive::stepAtOrBefore(qint64 timeMs) const
{
    const Loop &loop = *m_loop;
    // -1 tells "before the loop" from step 0; the callers test for it.
    if (timeMs < loop.beginMs)
        return -1;
    const qint64 fast = (timeMs - loop.beginMs) / loop.periodMs;
    if (fast < loop.slowStep)
        return fast;
    const qint64 lastFast = timeOfStep(loop.slowStep - 1);
    // Steps are counted on from the last one at the normal pace. With that step 25 at 1000 ms and
    // a slow period of 1000 ms, the time 2500 gives 25 + 1 = 26.
    return loop.slowStep - 1 + (timeMs - lastFast) / loop.slowPeriodMs;
}

qint64 TarnSimArchive::stepAtOrAfter(qint64 timeMs) const
{
    const qint64 before = stepAtOrBefore(timeMs);
    if (before < 0)
        return 0;
    // The step may lie after the newest recorded one. seekLoop and loopCells compare the result
    // with what is recorded.
    return timeOfStep(before) == timeMs ? before : before + 1;
}

qint64 TarnSimArchive::periodAt(qint64 step) const
{
    return step < m_loop->slowStep ? m_loop->periodMs : m_loop->slowPeriodMs;
}

// The last step at which a channel of the mask has a picture, or -1 when there is none. Own ends
// and own rates are taken into account.
qint64 TarnSimArchive::lastStepOf(quint32 mask) const
{
    const qint64 last = lastStep();
    qint64 out = -1;
    for (int channel = 0; channel < 32; ++channel) {
        if (!(mask & m_loop->mask & (1u << channel)))
            continue;
        const qint64 end = m_loop->channelEnd[size_t(channel)];
        qint64 own = end <= 0 ? last : std::min(last, stepAtOrBefore(end));
        // Back to the camera's own last picture: with 25 steps per picture, step 112 becomes 100.
        // The test keeps -1 as it is, since -1 % 25 is -1 in C++ and subtracting it would turn
        // "nothing yet" into step 0.
        if (own > 0)
            own -= own % stepsPerPicture(channel);
        out = std::max(out, own);
    }
    return out;
}

bool TarnSimArchive::recordedAt(int channel, qint64 step) const
{
    const qint64 end = m_loop->channelEnd[size_t(channel)];
    const qint64 begin = m_loop->channelBegin[size_t(channel)];
    const qint64 time = timeOfStep(step);
    // Begin and end are both inclusive, and a camera at a rate of its own has pictures at
    // multiples of its steps only.
    return (end <= 0 || time <= end) && time >= begin && step % stepsPerPicture(channel) == 0;
}

qint64 TarnSimArchive::stepsPerPicture(int channel) const
{
    // At least 1, because the result is used as a divisor.
    return std::max<qint64>(1, m_loop->channelSteps[size_t(channel)]);
}

qint64 TarnSimArchive::keyStepAtOrBefore(int channel, qint64 step) const
{
    const QList<int> &keys = m_loop->keys;
    const qint64 count = m_loop->payloads.size();
    if (step < 0 || keys.isEmpty())
        return -1;
    // In the camera's own pictures: its n-th is the sequence's n-th.
    const qint64 every = stepsPerPicture(channel);
    // With 8 pictures, a key picture at index 0 and 25 steps per picture, step 500 is the camera's
    // picture 20, index 4 of cycle 2. The key picture before it is 2 * 8 + 0 = 16, which lies at
    // step 400.
    const qint64 picture = step / every;
    const qint64 cycle = picture / count;
    const auto after = std::upper_bound(keys.begin(), keys.end(), int(picture % count));
    if (after != keys.begin())
        return (cycle * count + *std::prev(after)) * every;
    // No key picture so far in this run of the sequence: the last one of the run before serves,
    // and in the first run there is none.
    return cycle > 0 ? ((cycle - 1) * count + keys.last()) * every : -1;
}

// A cell holds a frame when one of the loop's frame times falls into it; the
// cells split the range as mapCells does for stored recordings.
// A channel's bit is set in a cell when one of its pictures falls into it:
// each channel from its own begin to its own end (setLoopChannelBegin/End).
QList<qint32> TarnSimArchive::loopCells(qint64 beginMs, qint64 endMs) const
{
    QList<qint32> cells(MapCells, 0);
    const qint64 span = endMs - beginMs;
    const qint64 last = lastStep();
    if (span <= 0 || last < 0)
        return cells;
    // Nothing after the newest step is marked, even when the range asked for reaches into the
    // future.
    const qint64 lastMs = timeOfStep(last);
    // Cell i holds the times t with floor((t - begin) * cells / span) == i.
    auto cellStart = [&](qint64 i) { return beginMs + (i * span + MapCells - 1) / MapCells; };
    for (int channel = 0; channel < 32; ++channel) {
        const quint32 bit = 1u << channel;
        if (!(m_loop->mask & bit))
            continue;
        const qint64 own = m_loop->channelEnd[size_t(channel)];
        const qint64 first = std::max(m_loop->beginMs, m_loop->channelBegin[size_t(channel)]);
        const qint64 end = own > 0 ? std::min(lastMs, own) : lastMs; // inclusive
        // One picture is enough to set a bit, so each cell is settled by a single calculation. The
        // cost follows the number of cells and not the length of the recording.
        for (int i = 0; i < MapCells; ++i) {
            // A picture's span reaches into the cell from before it.
            const qint64 from = std::max(cellStart(i) - std::max(m_frameSpanMs, 1) + 1, first);
            // One past the inclusive end, so that a picture at exactly the last time still counts.
            const qint64 to = std::min(cellStart(i + 1), end + 1); // exclusive
            if (from >= to)
                continue;
            // The camera's first picture at or after `from`.
            const qint64 every = stepsPerPicture(channel);
            // Rounds up to the camera's next own picture: step 101 with 25 steps per picture gives
            // (101 + 24) / 25 * 25 = 125.
            const qint64 step = (stepAtOrAfter(from) + every - 1) / every * every;
            if (timeOfStep(step) < to)
                cells[i] = qint32(quint32(cells[i]) | bit);
        }
    }
    return cells;
}

void TarnSimArchive::seekLoop(Cursor &cursor, qint64 timeMs, TarnArchiveSeekReply &reply) const
{
    // Beyond any last step, so readLoop finds nothing. The early returns below leave it at that
    // and reply.found untouched.
    cursor.step = std::numeric_limits<qint64>::max(); // nothing to play
    cursor.channel = 0;
    const qint64 last = lastStepOf(cursor.mask);
    if (!(cursor.mask & m_loop->mask) || last < 0)
        return;
    // A seek to before the loop's begin starts at its first step.
    qint64 start = 0;
    if (timeMs >= m_loop->beginMs) {
        // Every channel from a key picture of its own: the earliest of them.
        const qint64 atOrBefore = std::min(stepAtOrBefore(timeMs), last);
        // One start serves all channels. With key pictures at steps 400 and 480 reading starts at
        // 400, so the second channel's pictures from 400 on come as well. A seek past the end is
        // brought back to the last step and starts at a key picture before it.
        start = -1;
        for (int channel = 0; channel < 32; ++channel) {
            if (!(cursor.mask & m_loop->mask & (1u << channel)))
                continue;
            const qint64 key = keyStepAtOrBefore(channel, atOrBefore);
            if (key >= 0 && (start < 0 || key < start))
                start = key;
        }
        if (start < 0) // no key picture yet: the first frame after the seek time
            start = stepAtOrAfter(timeMs);
    }
    if (start > last)
        return;
    cursor.step = start;
    // The time of the picture that playback starts with, which usually lies before the time asked
    // for.
    reply.found = toTicks(timeOfStep(start));
}

// Reads step by step, and within a step by ascending channel. The position is step, channel and
// part together, so a request may end anywhere and the next goes on from there. Returns true when
// the slow region stops the reading, false when the request is filled or the recording ends.
bool TarnSimArchive::readLoop(Cursor &cursor, const TarnArchiveFrameRequest &request,
                              qint32 &number, qint64 stopMs, QList<QByteArray> &frames) const
{
    const quint32 mask = cursor.mask & m_loop->mask;
    // Worked out anew for every call, as the loop grows and a later request may find more than
    // this one.
    const qint64 last = lastStepOf(mask);
    while (number < request.count && mask && cursor.step <= last) {
        while (cursor.channel < 32
               && (!(mask & (1u << cursor.channel)) || !recordedAt(cursor.channel, cursor.step)))
            ++cursor.channel;
        if (cursor.channel >= 32) {
            ++cursor.step;
            cursor.channel = 0;
            continue;
        }
        const qint64 timeMs = timeOfStep(cursor.step);
        // Tested before anything is read, so the cursor still stands at this picture and the
        // reading resumes with it.
        if (stopsAt(cursor, timeMs, stopMs))
            return true;
        // A companion shares the picture's millisecond, before or after it;
        // where the clock stands still the pictures after it do.
        const bool pair = m_companion && m_companion->timeMs == timeMs;
        // A companion at the same time takes precedence: the part count below then follows the
        // pair and not the standstill.
        const int still = m_standstill && m_standstill->first == timeMs ? m_standstill->second : 1;
        // The camera's own run through the sequence (setLoopChannelPeriod).
        const qint64 own = cursor.step / stepsPerPicture(cursor.channel);
        // While the clock stands still the parts walk on through the sequence: with 8 pictures,
        // own picture 10 and part 2 give (10 + 2) % 8 = 4. A companion pair stays on one picture.
        const qsizetype picture
            = qsizetype((own + (pair ? 0 : cursor.part)) % m_loop->payloads.size());
        QByteArray payload = m_loop->payloads[picture];
        // Trailing zero bytes, which decoders skip, tell the pictures where
        // the clock stands still apart, as a camera's are.
        if (still > 1)
            payload.append(cursor.part, '\0');
        TarnArchiveFrameHeader header;
        header.channel = quint32(cursor.channel);
        header.time = toTicks(timeMs);
        header.kind = m_loop->keys.contains(int(picture)) ? TarnArchiveFrameHeader::KindKey1 : 0;
        // The text is part 0 when it comes first and part 1 otherwise; the other part remains the
        // picture.
        if (pair && (cursor.part == 0) == m_companion->first && !m_companion->text.isEmpty()) {
            header.kind = TarnArchiveFrameHeader::KindText;
            TarnMediaText text;
            text.text = m_companion->text;
            payload = text.toBody();
        }
        appendFrame(cursor, request, header, payload, number, frames);
        countRead(cursor, timeMs);
        // A pair has parts 0 and 1, a standstill parts 0 to still - 1. Going round the loop for
        // each part checks the request's count and the slow region again, so either may fall
        // between two parts.
        if (pair ? cursor.part == 0 : cursor.part + 1 < still) {
            ++cursor.part;
            continue;
        }
        cursor.part = 0;
        ++cursor.channel;
    }
    return false;
}

// Gives the frame the next number of its request and, when set, puts a short text frame after
// every m_shortTextEvery frames. The header comes by value because it is reused for that text.
void TarnSimArchive::appendFrame(Cursor &cursor, const TarnArchiveFrameRequest &request,
                                 TarnArchiveFrameHeader header, const QByteArray &payload,
                                 qint32 &number, QList<QByteArray> &frames) const
{
    header.position = header.time;
    header.requestId = request.requestId;
    header.frameNumber = number++;
    header.payloadLength = qint32(payload.size());
    frames.append(TarnSimWire::archiveHeader(header) + payload);
    // A text takes a number of the request too, so it must not exceed the count. If the request is
    // full the counter stays as it is, and the text follows the first frame of the next request.
    if (m_shortTextEvery <= 0 || ++cursor.sinceText < m_shortTextEvery || number >= request.count)
        return;
    cursor.sinceText = 0;
    const QByteArray text(2, 'T');
    header.frameNumber = number++;
    header.kind = TarnArchiveFrameHeader::KindText;
    // The text has no metadata, though the picture whose header is reused may have had some.
    header.metaLength = 0;
    header.payloadLength = qint32(text.size());
    frames.append(TarnSimWire::archiveHeader(header) + text);
}

void TarnSimArchive::setRange(qint64 beginMs, qint64 endMs)
{
    QMutexLocker locker(&m_lock);
    // Changes what range replies and clipped maps say; seeks and playback go on using the loop or
    // the recordings.
    m_range = std::make_pair(beginMs, endMs);
}

void TarnSimArchive::setMapCells(const QList<qint32> &cells1, const QList<qint32> &cells2,
                                 const QList<qint32> &cells3)
{
    QMutexLocker locker(&m_lock);
    // Handed out as they are for whatever range is asked for, ahead of the cells worked out from
    // the loop or the recordings.
    m_mapCells = std::array<QList<qint32>, 3>{cells1, cells2, cells3};
}

void TarnSimArchive::clearMapCells()
{
    QMutexLocker locker(&m_lock);
    m_mapCells.reset();
}

void TarnSimArchive::setMapCoverage(double fraction)
{
    QMutexLocker locker(&m_lock);
    m_coverage = std::clamp(fraction, 0.0, 1.0);
}

void TarnSimArchive::setMapFlags(quint32 flags)
{
    QMutexLocker locker(&m_lock);
    m_mapFlags = flags;
}

void TarnSimArchive::setMapsWithoutCells(bool empty)
{
    QMutexLocker locker(&m_lock);
    m_mapsWithoutCells = empty;
}

void TarnSimArchive::setAnswerDelay(int ms)
{
    QMutexLocker locker(&m_lock);
    m_answerDelayMs = qMax(0, ms);
}

void TarnSimArchive::sendAnswer(TarnSimSession &session, int delayMs, int type,
                                const QByteArray &body)
{
    // Answers of a kind go out in the order of their requests, as a
    // recorder answers, also when the delay shrinks meanwhile.
    {
        QMutexLocker locker(&m_lock);
        const qint64 now = m_steady.elapsed();
        // The due time of the session's last answer of this type; a new entry starts at 0. If a
        // first answer is due at 500 ms and a second request comes at 100 ms with no delay, the
        // second is due at 500 as well and waits 400 ms instead of overtaking.
        qint64 &due = m_answerDue[{session.id(), type}];
        due = std::max(due, now + qMax(0, delayMs));
        delayMs = int(due - now);
    }
    if (delayMs > 0)
        session.sendAfter(delayMs, type, body);
    else
        session.send(type, body);
}

void TarnSimArchive::setRangeDelay(int ms)
{
    QMutexLocker locker(&m_lock);
    // Added to the general answer delay, and only on playback connections.
    m_rangeDelayMs = qMax(0, ms);
}

void TarnSimArchive::setLoseRangeRequestsEvery(int every)
{
    QMutexLocker locker(&m_lock);
    // With 3, requests 3, 6, 9 and so on stay unanswered, counted over all playback sessions
    // together.
    m_loseRangeEvery = qMax(0, every);
}

void TarnSimArchive::loseRangeRequests(int count)
{
    QMutexLocker locker(&m_lock);
    m_loseRanges = qMax(0, count);
}

void TarnSimArchive::setRangeRepliesTwice(bool twice)
{
    QMutexLocker locker(&m_lock);
    m_rangeTwice = twice;
}

int TarnSimArchive::rangeRequestsReceived() const
{
    QMutexLocker locker(&m_lock);
    // Counts those that were lost on purpose as well, but only requests on playback connections.
    return m_rangeRequests;
}

void TarnSimArchive::setMapDelay(int ms)
{
    QMutexLocker locker(&m_lock);
    m_mapDelayMs = qMax(0, ms);
}

void TarnSimArchive::setMapRange(MapRange range)
{
    QMutexLocker locker(&m_lock);
    m_mapRange = range;
}

void TarnSimArchive::setAnswerMaps(bool answer)
{
    QMutexLocker locker(&m_lock);
    m_answerMaps = answer;
}

void TarnSimArchive::setAnswerSeeks(bool answer)
{
    QMutexLocker locker(&m_lock);
    m_answerSeeks = answer;
}

void TarnSimArchive::setAnswerFrameRequests(bool answer)
{
    QMutexLocker locker(&m_lock);
    m_answerFrameRequests = answer;
}

void TarnSimArchive::setDropEvery(int frames)
{
    QMutexLocker locker(&m_lock);
    m_dropEvery = qMax(0, frames);
}

void TarnSimArchive::setEndMarker(bool send)
{
    QMutexLocker locker(&m_lock);
    m_endMarker = send;
}

void TarnSimArchive::setShortTextEvery(int frames)
{
    QMutexLocker locker(&m_lock);
    m_shortTextEvery = qMax(0, frames);
}

int TarnSimArchive::framesSent() const
{
    QMutexLocker locker(&m_lock);
    // Frames count once they are read for a request, so those still held back by sendOrHold are
    // included, as are text frames and end markers.
    return m_framesSent;
}

QList<qint32> TarnSimArchive::mapCells(int array, qint64 beginMs, qint64 endMs) const
{
    // The lock is taken here for loopCells too, which is why onMapRequest calls this after its own
    // locked block.
    QMutexLocker locker(&m_lock);
    if (array < 1 || array > 3)
        return {};
    if (m_mapCells)
        return (*m_mapCells)[size_t(array - 1)];
    QList<qint32> cells(MapCells, 0);
    const qint64 span = endMs - beginMs;
    // The loop and the recordings show in the first array only; the other two are zero unless set
    // by setMapCells.
    if (array != 1 || span <= 0)
        return cells;
    if (m_loop)
        return loopCells(beginMs, endMs);
    for (const Recording &r : m_recordings) {
        // The frame's instant, or its span [time, time + span).
        const qint64 from = std::max(r.timeMs, beginMs);
        const qint64 to = std::min(r.timeMs + std::max(m_frameSpanMs, 1), endMs); // exclusive
        // A channel outside 0 to 31 has no bit in the mask, and shifting by it would be undefined.
        if (from >= to || r.channel < 0 || r.channel > 31)
            continue;
        // With 2000 ms per cell, a picture 5000 ms into the range with a span of 2000 ms covers
        // 5000 to 6999 and marks cells 2 and 3. The end is below endMs, so the index stays within
        // the array.
        for (qint64 cell = (from - beginMs) * MapCells / span;
             cell <= (to - 1 - beginMs) * MapCells / span; ++cell)
            cells[cell] = qint32(quint32(cells[cell]) | (1u << r.channel));
    }
    return cells;
}

// Range requests are answered on playback and media connections, seeks and frame requests only on
// playback ones, map requests only on media ones. Other frames are left alone.
void TarnSimArchive::onFrame(TarnSimSession &session, int type, const QByteArray &body)
{
    const TarnSimRole role = session.role();
    const bool playback = role == TarnSimRole::Second;
    const bool archive = playback || role == TarnSimRole::Media;
    if (archive && type == TarnFrameType::RangeRequest && session.isLoggedIn()) {
        TarnArchiveRange range;
        int delayMs = 0;
        bool twice = false;
        {
            QMutexLocker locker(&m_lock);
            // The range as of the request: a delayed reply does not include what was recorded
            // meanwhile.
            range = recordedRange();
            delayMs = m_answerDelayMs;
            if (playback) {
                ++m_rangeRequests;
                // Checked ahead of the periodic loss, so a request lost here still counts towards
                // it.
                if (m_loseRanges > 0) {
                    --m_loseRanges;
                    return;
                }
                if (m_loseRangeEvery > 0 && m_rangeRequests % m_loseRangeEvery == 0)
                    return;
                delayMs += m_rangeDelayMs;
                twice = m_rangeTwice;
            }
        }
        const QByteArray reply = TarnSimWire::archiveRange(range.begin, range.end);
        sendAnswer(session, delayMs, TarnFrameType::RangeReply, reply);
        if (twice)
            sendAnswer(session, delayMs, TarnFrameType::RangeReply, reply);
    } else if (playback && type == TarnFrameType::ArchiveSeek) {
        onSeek(session, body);
    } else if (playback && type == TarnFrameType::ArchiveFrameRequest) {
        onFrameRequest(session, body);
    } else if (role == TarnSimRole::Media && type == TarnFrameType::MapRequest) {
        onMapRequest(session, body);
    }
}

void TarnSimArchive::onClosed(TarnSimSession &session)
{
    QMutexLocker locker(&m_lock);
    // Everything kept per session goes with it. Totals such as the frames sent and the holds ended
    // stay.
    m_cursors.erase(session.id());
    m_sentBySession.erase(session.id());
    m_holds.erase(session.id());
    m_slowReads.erase(session.id());
    m_openRequests.erase(session.id());
    std::erase_if(m_answerDue,
                  [&](const auto &due) { return due.first.first == session.id(); });
}

void TarnSimArchive::sendOrHold(TarnSimSession &session, const QByteArray &frame, int pieces,
                                int intervalMs)
{
    {
        QMutexLocker locker(&m_lock);
        if (m_holdAfter > 0) {
            Hold &hold = m_holds[session.id()];
            if (hold.holding) {
                hold.held.append(frame);
                return;
            }
            // The frame that reaches the count still goes out below: with m_holdAfter 3, frames 1
            // to 3 are sent and the fourth is the first one held. `over` keeps the session from
            // holding again.
            if (!hold.over && ++hold.sent >= m_holdAfter) {
                hold.holding = true;
                if (m_holdMs >= 0)
                    session.runAfter(m_holdMs, [this](TarnSimSession &s) { endHold(s); });
                else
                    awaitHoldsEnd(session);
            }
        }
    }
    if (pieces > 1)
        session.sendSlowly(TarnFrameType::ArchiveFrame, frame, pieces, intervalMs);
    else
        session.send(TarnFrameType::ArchiveFrame, frame);
}

void TarnSimArchive::awaitHoldsEnd(TarnSimSession &session)
{
    // Asks again every 10 ms until endHolds was called. The chain ends by itself when the session
    // does, as runAfter then drops the work.
    session.runAfter(10, [this](TarnSimSession &s) {
        bool ended = false;
        {
            QMutexLocker locker(&m_lock);
            ended = m_holdsEndCalled;
        }
        if (ended)
            endHold(s);
        else
            awaitHoldsEnd(s);
    });
}

void TarnSimArchive::endHold(TarnSimSession &session)
{
    QList<QByteArray> held;
    {
        QMutexLocker locker(&m_lock);
        auto it = m_holds.find(session.id());
        if (it == m_holds.end())
            return;
        // Set before the held frames go out, and those are sent directly rather than through
        // sendOrHold. This and the reading of new frames both run on the simulator's thread, so
        // nothing newer can slip in ahead of them.
        it->second.holding = false;
        it->second.over = true;
        held.swap(it->second.held);
        ++m_holdsEnded;
    }
    for (const QByteArray &frame : held)
        session.send(TarnFrameType::ArchiveFrame, frame);
}

void TarnSimArchive::onSeek(TarnSimSession &session, const QByteArray &body)
{
    if (!session.isLoggedIn())
        return;
    const TarnArchiveSeek seek = TarnSimWire::archiveSeek(body);
    const qint64 time = toMs(seek.time);
    TarnArchiveSeekReply reply;
    reply.requestId = seek.requestId;
    int delayMs = 0;
    {
        QMutexLocker locker(&m_lock);
        // The first seek creates the session's cursor.
        Cursor &cursor = m_cursors[session.id()];
        cursor.mask = seek.channelMask;
        cursor.part = 0;
        cursor.atStop = 0;
        ++cursor.seeks;
        cursor.requestsSinceSeek = 0;
        ++m_openRequests[session.id()]; // an open request ends with the seek
        if (m_slowRegion) {
            // The reading starts over: it holds at the region again; a held
            // reading is abandoned, or answered late from the new position.
            SlowRead &slow = m_slowReads[session.id()];
            // The session's count of holds is kept, so repeated seeks hold no more often than the
            // region's `times`.
            slow.passed = false;
            if (slow.holding && !slow.sought) {
                // The requests held so far read on in the held reading.
                slow.sought = true;
                // With two requests held, then a seek, then one more request, this is 2: the first
                // two belong to the old reading, the third to the new. `sought` keeps a second
                // seek from changing it.
                slow.heldBeforeSeek = int(slow.held.size());
            }
            if (slow.holding && !m_slowRegion->answerLate) {
                slow.holding = false;
                slow.held.clear();
                // The timer or the polling of the abandoned hold carries the old number and finds
                // it outdated.
                ++slow.generation;
            }
        }
        if (m_loop) {
            seekLoop(cursor, time, reply);
        } else {
            auto wanted = [&](const Recording &r) {
                return r.channel >= 0 && r.channel < 32 && (seek.channelMask & (1u << r.channel));
            };
            // The last key picture at or before the time, among the channels sought. The list is
            // sorted, so the search can end at the first later recording.
            qsizetype start = -1;
            for (qsizetype i = 0; i < m_recordings.size() && m_recordings[i].timeMs <= time; ++i) {
                if (wanted(m_recordings[i])
                    && m_recordings[i].kind == TarnArchiveFrameHeader::KindKey1)
                    start = i;
            }
            // From the first frame of the seek's channels at that key frame's
            // time: every channel's frames of that instant come.
            while (start > 0 && m_recordings[start - 1].timeMs == m_recordings[start].timeMs
                   && wanted(m_recordings[start - 1]))
                --start;
            // No key picture before the time: playback starts with the first frame at or after it,
            // of whatever kind.
            if (start < 0) {
                for (qsizetype i = 0; i < m_recordings.size(); ++i) {
                    if (wanted(m_recordings[i]) && m_recordings[i].timeMs >= time) {
                        start = i;
                        break;
                    }
                }
            }
            // The list's size means nothing to play, and a found time of 0 tells the viewer so.
            cursor.next = start < 0 ? m_recordings.size() : start;
            reply.found = start < 0 ? 0 : toTicks(m_recordings[start].timeMs);
        }
        if (m_replyNamesTimeAsked && reply.found > 0)
            reply.found = seek.time;
        // The cursor has moved all the same: frame requests after an unanswered seek read from the
        // new position.
        if (!m_answerSeeks)
            return;
        delayMs = m_answerDelayMs;
    }
    sendAnswer(session, delayMs, TarnFrameType::ArchiveSeekReply,
               TarnSimWire::seekReply(reply.found, reply.requestId));
}

void TarnSimArchive::onFrameRequest(TarnSimSession &session, const QByteArray &body)
{
    if (!session.isLoggedIn())
        return;
    const TarnArchiveFrameRequest request = TarnSimWire::archiveFrameRequest(body);
    {
        QMutexLocker locker(&m_lock);
        const auto cursor = m_cursors.find(session.id());
        if (!m_answerFrameRequests || cursor == m_cursors.end())
            return;
        // The first after that seek is lost.
        if (cursor->second.requestsSinceSeek++ == 0 && m_loseAfterSeek > 0
            && cursor->second.seeks == m_loseAfterSeek)
            return;
        // Raising the number makes serveOpenRequest drop the older request at its next look.
        ++m_openRequests[session.id()]; // a new request replaces an open one
        if (m_slowRegion) {
            SlowRead &slow = m_slowReads[session.id()];
            if (slow.holding) {
                // The reading is held: the request waits behind it.
                slow.held.append({request, 0});
                return;
            }
        }
    }
    // Called without the lock, as serveRequest takes it itself.
    serveRequest(session, request, 0, true);
}

// Reads one request's frames from `firstNumber` on and sends them once the lock is released. A
// continued request comes with mayHold false, so that the region does not stop it again. `from`
// reads on from a cursor of its own and leaves the session's where it is.
void TarnSimArchive::serveRequest(TarnSimSession &session, const TarnArchiveFrameRequest &request,
                                  qint32 firstNumber, bool mayHold, Cursor *from)
{
    QList<QByteArray> frames;
    bool drop = false;
    std::optional<SlowFrame> slow;
    {
        QMutexLocker locker(&m_lock);
        auto it = m_cursors.find(session.id());
        if (it == m_cursors.end())
            return;
        Cursor &cursor = from ? *from : it->second;
        SlowRead *slowRead = nullptr;
        qint64 stopMs = 0;
        // stopMs stays 0, which means no stop, once this reading has had its hold or the session
        // has used up its holds.
        if (mayHold && m_slowRegion) {
            slowRead = &m_slowReads[session.id()];
            if (!slowRead->passed && slowRead->holds < m_slowRegion->times)
                stopMs = m_slowRegion->timeMs;
        }
        qint32 number = firstNumber;
        bool stopped = false;
        if (m_loop) {
            stopped = readLoop(cursor, request, number, stopMs, frames);
        } else {
            while (number < request.count && cursor.next < m_recordings.size()) {
                const Recording &r = m_recordings[cursor.next];
                if (r.channel < 0 || r.channel > 31 || !(cursor.mask & (1u << r.channel))) {
                    ++cursor.next;
                    continue;
                }
                // Tested before `next` moves on, so the frame that stops the reading is the first
                // one after the hold.
                if (stopsAt(cursor, r.timeMs, stopMs)) {
                    stopped = true;
                    break;
                }
                ++cursor.next;
                countRead(cursor, r.timeMs);
                TarnArchiveFrameHeader header;
                header.channel = quint32(r.channel);
                header.time = toTicks(r.timeMs);
                header.metaLength = r.metaLength;
                header.kind = r.kind;
                appendFrame(cursor, request, header, r.payload, number, frames);
            }
        }
        // Only a stopMs above 0 can stop the reading, and that is set together with slowRead, so
        // the pointer is valid here.
        if (stopped) {
            // The slow spot: the rest of this request waits with the reading.
            slowRead->holding = true;
            // A copy, because a seek during the hold moves the session's cursor while this reading
            // may still have to be finished.
            slowRead->heldCursor = cursor;
            slowRead->sought = false;
            // Later requests run through the region until the next seek clears this.
            slowRead->passed = true;
            ++slowRead->holds;
            ++m_slowHolds;
            // The numbering goes on where it stopped: of 10 frames with 4 read, the rest goes out
            // as 4 to 9.
            slowRead->held.append({request, number});
            const quint64 generation = ++slowRead->generation;
            if (m_slowRegion->holdMs >= 0) {
                session.runAfter(m_slowRegion->holdMs, [this, generation](TarnSimSession &s) {
                    endSlowHold(s, generation);
                });
            } else {
                awaitSlowRelease(session, generation, m_slowReleases);
            }
        }
        // The request reached the end of the loop unfilled. What was read goes out now and the
        // rest is tried again later, which may schedule a further look, until the count is reached
        // or a seek or new request replaces it.
        if (!stopped && m_openAtLiveEdge && m_loop && number < request.count) {
            // Open at the live edge: the rest as it is recorded.
            const quint64 generation = ++m_openRequests[session.id()];
            const qint32 next = number;
            // Looked at often enough for a clock that runs fast (a test's).
            session.runAfter(int(std::min<qint64>(periodAt(std::max<qint64>(0, lastStep())),
                                                  OpenRequestLookMs)),
                             [this, request, next, generation](TarnSimSession &s) {
                                 serveOpenRequest(s, request, next, generation);
                             });
        } else if (!stopped && m_endMarker && number < request.count) {
            // A bare header with the request's next number tells the viewer that nothing more
            // follows.
            TarnArchiveFrameHeader marker;
            marker.requestId = request.requestId;
            marker.frameNumber = number;
            frames.append(TarnSimWire::archiveHeader(marker));
        }
        slow = m_slowFrame;
        if (m_dropEvery > 0) {
            int &sent = m_sentBySession[session.id()];
            if (sent >= m_dropEvery)
                return; // dropped already: the viewer is going
            // With m_dropEvery 5, 3 frames sent and 4 more read, 2 still go out and the drop
            // follows. The count then stands at 5, so later requests of the session return above.
            if (sent + frames.size() >= m_dropEvery) {
                frames.resize(m_dropEvery - sent);
                drop = true;
            }
            sent += int(frames.size());
        }
        m_framesSent += int(frames.size());
    }
    for (const QByteArray &frame : frames) {
        TarnArchiveFrameHeader header = TarnArchiveFrameHeader::fromBody(frame.constData(),
                                                                         int(frame.size()));
        // Frames with metadata are left out: the metadata ends the payload, so the padding would
        // come after it and not after the picture.
        if (!slow || header.time != toTicks(slow->timeMs) || header.metaLength != 0) {
            sendOrHold(session, frame, 1, 0);
            continue;
        }
        // Zero bytes after a coded picture are no picture of their own.
        header.payloadLength += slow->padBytes;
        // Rebuilt from the changed header, whose length now includes the padding, then the old
        // payload, then the zeros.
        sendOrHold(session,
                   TarnSimWire::archiveHeader(header) + frame.mid(TarnArchiveFrameHeader::Size)
                       + QByteArray(slow->padBytes, '\0'),
                   slow->pieces, slow->intervalMs);
    }
    // Sent after the last frames that count, with a type one past the message socket's highest.
    if (drop)
        session.send(IfMsgSocket::MaxFrameType + 1, QByteArray());
}

void TarnSimArchive::serveOpenRequest(TarnSimSession &session,
                                      const TarnArchiveFrameRequest &request, qint32 next,
                                      quint64 generation)
{
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_openRequests.find(session.id());
        if (it == m_openRequests.end() || it->second != generation)
            return; // sought or asked again since
    }
    serveRequest(session, request, next, false);
}

void TarnSimArchive::setFrameSpan(int ms)
{
    QMutexLocker locker(&m_lock);
    // How long a frame lasts: it extends the end of the recorded range and the map cells a picture
    // reaches. Maps count a span of 0 as 1 ms.
    m_frameSpanMs = qMax(0, ms);
}

void TarnSimArchive::setOpenRequestsAtLiveEdge(bool open)
{
    QMutexLocker locker(&m_lock);
    m_openAtLiveEdge = open;
}

void TarnSimArchive::awaitSlowRelease(TarnSimSession &session, quint64 generation, int released)
{
    // Looked at every few milliseconds on the simulator's thread.
    session.runAfter(10, [this, generation, released](TarnSimSession &s) {
        bool due = false;
        {
            QMutexLocker locker(&m_lock);
            const auto it = m_slowReads.find(s.id());
            if (it == m_slowReads.end() || it->second.generation != generation
                || !it->second.holding)
                return; // abandoned by a seek
            // `released` is the count at the hold's begin and is passed on unchanged from look to
            // look, so a release between two looks is noticed.
            due = m_slowReleases != released;
        }
        if (due)
            endSlowHold(s, generation);
        else
            awaitSlowRelease(s, generation, released);
    });
}

void TarnSimArchive::endSlowHold(TarnSimSession &session, quint64 generation)
{
    QList<std::pair<TarnArchiveFrameRequest, qint32>> held;
    std::optional<Cursor> own;
    int ownRequests = 0;
    {
        QMutexLocker locker(&m_lock);
        auto it = m_slowReads.find(session.id());
        if (it == m_slowReads.end() || it->second.generation != generation
            || !it->second.holding)
            return; // abandoned by a seek
        // Cleared before the requests are served, so requests that come later are answered at once
        // and no longer queued.
        it->second.holding = false;
        held.swap(it->second.held);
        // Without a seek the session's cursor still stands where the reading stopped, so a copy is
        // needed only after one. The old requests share that copy and continue one another.
        if (m_lateFromHeld && it->second.sought) {
            own = it->second.heldCursor;
            ownRequests = it->second.heldBeforeSeek;
        }
    }
    // In order, from wherever the reading stands now (after a later seek
    // too), or from where their own reading held; the region is passed for
    // them. Requests sent after that seek read on from where it put the
    // reading.
    for (qsizetype i = 0; i < held.size(); ++i)
        serveRequest(session, held[i].first, held[i].second, false,
                     own && i < ownRequests ? &*own : nullptr);
}

TarnArchiveRange TarnSimArchive::recordedRange() const
{
    TarnArchiveRange range;
    // A range that was set wins over the loop, and the loop over the recordings. With nothing
    // recorded the range stays at its defaults.
    if (m_range) {
        range.begin = toTicks(m_range->first);
        range.end = toTicks(m_range->second);
    } else if (m_loop) {
        const qint64 last = lastStep();
        if (last >= 0) {
            // The last picture of any camera (at a rate of its own, its
            // last may lie before the loop's last time).
            qint64 recorded = 0;
            for (int channel = 0; channel < 32; ++channel) {
                if (m_loop->mask & (1u << channel))
                    recorded = std::max(recorded, last - last % stepsPerPicture(channel));
            }
            range.begin = toTicks(m_loop->beginMs);
            range.end = toTicks(timeOfStep(recorded) + m_frameSpanMs);
        }
    } else if (!m_recordings.isEmpty()) {
        range.begin = toTicks(m_recordings.first().timeMs);
        range.end = toTicks(m_recordings.last().timeMs + m_frameSpanMs);
    }
    return range;
}

void TarnSimArchive::onMapRequest(TarnSimSession &session, const QByteArray &body)
{
    if (!session.isLoggedIn())
        return;
    const TarnMapRequest request = TarnSimWire::mapRequest(body);
    double coverage = 1.0;
    quint32 flags = 0;
    int delayMs = 0;
    bool withoutCells = false;
    TarnRecordingMap map;
    map.rangeBegin = request.begin;
    map.rangeEnd = request.end;
    {
        QMutexLocker locker(&m_lock);
        if (!m_answerMaps)
            return;
        if (m_loseMapRequests > 0) {
            --m_loseMapRequests;
            return;
        }
        coverage = m_coverage;
        flags = m_mapFlags;
        delayMs = m_mapDelayMs + m_answerDelayMs;
        withoutCells = m_mapsWithoutCells;
        // Widens the range to whole seconds: 12.3 to 15.2 becomes 12 to 16, while an end at
        // exactly 15 stays. Adding Second before the second remainder makes times below 0 round
        // down too.
        if (m_mapRange == MapRange::WholeSeconds) {
            constexpr qint64 Second = 10000000; // ticks
            auto floorTo = [](qint64 t) { return t - ((t % Second) + Second) % Second; };
            map.rangeBegin = floorTo(request.begin);
            map.rangeEnd = request.end == floorTo(request.end) ? request.end
                                                               : floorTo(request.end) + Second;
        } else if (m_mapRange == MapRange::ClippedToRecordings) {
            // Only the end is clipped, and only if something was recorded after the range's begin;
            // otherwise the end would fall at or before the begin.
            const TarnArchiveRange recorded = recordedRange();
            if (recorded.end > map.rangeBegin)
                map.rangeEnd = std::min(map.rangeEnd, recorded.end);
        }
    }
    // The cells are worked out for the range the reply names, which may differ from the one asked
    // for.
    const qint64 beginMs = toMs(map.rangeBegin);
    const qint64 endMs = toMs(map.rangeEnd);
    map.coveredBegin = map.rangeBegin;
    // With a coverage of 0.5 a range of 1500 s is reported as covered for its first 750 s, while
    // the cells are still filled for all of it. Full coverage takes the end as it is, without the
    // way through milliseconds.
    map.coveredEnd = coverage >= 1.0
        ? map.rangeEnd
        : toTicks(beginMs + qint64(double(endMs - beginMs) * coverage));
    map.flags = flags;
    if (!withoutCells) {
        map.array1 = TarnSimWire::runLengthCode(mapCells(1, beginMs, endMs));
        map.array2 = TarnSimWire::runLengthCode(mapCells(2, beginMs, endMs));
        map.array3 = TarnSimWire::runLengthCode(mapCells(3, beginMs, endMs));
    }
    // Does not go through sendAnswer, so a map's delay counts from its own request whatever
    // earlier maps are still waiting for.
    session.sendAfter(delayMs, TarnFrameType::MapReply, TarnSimWire::recordingMap(map));
}
