#include "core/objects/qcorearchivemediastream.h"

#include "core/app/ifapp.h"

#include <algorithm>

QCoreArchiveMediaStream::QCoreArchiveMediaStream(IfApp *app)
    : m_taskCaller(app ? app->taskScheduler() : nullptr)
{
}

QCoreArchiveMediaStream::~QCoreArchiveMediaStream()
{
    std::deque<QIfPtr<RefreshTask>> pending;
    {
        QMutexLocker locker(&m_pendingLock);
        pending.swap(m_pending);
    }
    // Without the aggregate's lock: cancel waits for a refresh that is running,
    // and that refresh needs the aggregate's lock to finish.
    for (const QIfPtr<RefreshTask> &task : pending)
        task->cancel();
}

bool QCoreArchiveMediaStream::setObserver(IfMediaStreamObserver *observer)
{
    QMutexLocker locker(&m_lock);
    if (m_observer)
        return false;
    m_observer = observer;
    return true;
}

bool QCoreArchiveMediaStream::removeObserver(IfMediaStreamObserver *observer)
{
    QMutexLocker locker(&m_lock);
    if (!m_observer || observer != m_observer)
        return false;
    m_observer = nullptr;
    return true;
}

bool QCoreArchiveMediaStream::hasObserver()
{
    QMutexLocker locker(&m_lock);
    return m_observer != nullptr;
}

qint64 QCoreArchiveMediaStream::begin()
{
    QMutexLocker locker(&m_lock);
    qint64 result = 0;
    for (IfMediaStream *member : memberStreams()) {
        if (!hasRange(member->nextFrameTime()))
            continue;
        const qint64 b = member->begin();
        if (b > 0 && (result == 0 || b < result))
            result = b;
    }
    return result;
}

qint64 QCoreArchiveMediaStream::end()
{
    QMutexLocker locker(&m_lock);
    qint64 result = 0;
    for (IfMediaStream *member : memberStreams()) {
        if (!hasRange(member->nextFrameTime()))
            continue;
        result = std::max(result, member->end());
    }
    return result;
}

qint64 QCoreArchiveMediaStream::position()
{
    QMutexLocker locker(&m_lock);
    return m_position;
}

void QCoreArchiveMediaStream::setDirection(int direction)
{
    QMutexLocker locker(&m_lock);
    if (direction == m_direction)
        return;
    m_direction = direction;
    for (IfMediaStream *member : memberStreams()) {
        if (findMember(member))
            member->setDirection(direction);
    }
    rebuildOrder();
}

int QCoreArchiveMediaStream::direction()
{
    QMutexLocker locker(&m_lock);
    return m_direction;
}

bool QCoreArchiveMediaStream::seek(qint64 time)
{
    QMutexLocker locker(&m_lock);
    bool all = true;
    // Every member seeks, even after one has refused.
    for (IfMediaStream *member : memberStreams()) {
        if (findMember(member) && !member->seek(time))
            all = false;
    }
    m_position = time;
    m_seekPending = true;
    rebuildOrder();
    return all;
}

qint64 QCoreArchiveMediaStream::nextFrameTime()
{
    QMutexLocker locker(&m_lock);
    return m_nextFrameTime;
}

bool QCoreArchiveMediaStream::playNextFrame()
{
    QMutexLocker locker(&m_lock);
    IfMediaStream *member = m_current;
    if (!member || m_nextFrameTime == FrameAwaited)
        return false;
    if (!member->playNextFrame())
        return false;
    m_position = member->position();
    refreshMember(member);
    return true;
}

bool QCoreArchiveMediaStream::streamChanged(IfMediaStream *stream, qint64 /*nextFrameTime*/)
{
    IfTaskQueue *queue = m_taskCaller.queue();
    if (!queue || !stream)
        return false;
    QIfPtr<RefreshTask> task(new RefreshTask(this, &QCoreArchiveMediaStream::refreshTask, stream));
    {
        QMutexLocker locker(&m_pendingLock);
        // Tasks the scheduler has let go of (run or dropped) are held by this
        // list alone; they mostly run in the order queued, so the front suffices.
        while (!m_pending.empty() && m_pending.front()->refCount() <= 1)
            m_pending.pop_front();
        m_pending.push_back(task);
    }
    // Not under m_pendingLock: on the scheduler's own thread the refresh runs
    // right here and takes the aggregate's lock.
    queue->execute(task);
    return true;
}

bool QCoreArchiveMediaStream::addMember(IfMediaStream *member)
{
    QMutexLocker locker(&m_lock);
    if (!member || findMember(member))
        return false;
    if (!member->setObserver(this))
        return false;
    m_members.push_back({member, member->position(), member->nextFrameTime()});
    rebuildOrder();
    return true;
}

bool QCoreArchiveMediaStream::removeMember(IfMediaStream *member)
{
    QMutexLocker locker(&m_lock);
    if (!member || !findMember(member))
        return false;
    member->removeObserver(this);
    // Looked up again: the member's call may have come back into the aggregate.
    const auto it = std::find_if(m_members.begin(), m_members.end(),
                                 [member](const Member &m) { return m.stream == member; });
    if (it != m_members.end())
        m_members.erase(it);
    rebuildOrder();
    return true;
}

bool QCoreArchiveMediaStream::refreshTask(IfMediaStream *member)
{
    QMutexLocker locker(&m_lock);
    refreshMember(member);
    return true;
}

void QCoreArchiveMediaStream::rebuildOrder()
{
    m_order.clear();
    for (IfMediaStream *member : memberStreams())
        rereadMember(member);
    pickNext();
}

void QCoreArchiveMediaStream::refreshMember(IfMediaStream *member)
{
    if (!findMember(member))
        return;
    rereadMember(member);
    pickNext();
}

// Reads the member's two values and moves its entry in the order. The old
// entry goes only after the reads, so that each member stays in the order once
// even when a read comes back into the aggregate and refreshes it meanwhile.
void QCoreArchiveMediaStream::rereadMember(IfMediaStream *member)
{
    if (!findMember(member))
        return;
    const qint64 position = member->position();
    const qint64 time = member->nextFrameTime();
    Member *entry = findMember(member);
    if (!entry)
        return;
    if (isOrdered(entry->nextFrameTime)) {
        auto [first, last] = m_order.equal_range(entry->nextFrameTime);
        for (auto it = first; it != last;)
            it = it->second == member ? m_order.erase(it) : std::next(it);
    }
    entry->position = position;
    entry->nextFrameTime = time;
    if (isOrdered(time))
        m_order.emplace_hint(m_order.lower_bound(time), time, member);
}

void QCoreArchiveMediaStream::pickNext()
{
    qint64 time = NotAvailable;
    IfMediaStream *candidate = nullptr;
    if (m_order.empty()) {
        // A member whose source is away or silent comes back by itself: the
        // player waits. So does one whose frame is overdue, and the player
        // waits for data as for any frame awaited. Else a member whose data
        // ended says so; -2 only says that no member can play now (none has
        // anything to show, or none plays in this direction).
        for (qint64 reason : {SourceAway, SourceSilent, FrameOverdue, NoFrame}) {
            if (time == NotAvailable
                && std::any_of(m_members.begin(), m_members.end(),
                               [reason](const Member &m) { return m.nextFrameTime == reason; }))
                time = reason == FrameOverdue ? FrameAwaited : reason;
        }
    } else {
        auto it = m_order.begin();
        if (m_direction == Backward && it->first > 0)
            it = std::prev(m_order.end());
        time = it->first;
        candidate = it->second;
    }

    // Moving from one ready frame time to another is not reported.
    bool tell = time != m_nextFrameTime && !(time > 0 && m_nextFrameTime > 0);

    if (m_nextFrameTime <= 0 && time > 0) {
        // Ready again: every member in the order has a frame ready now.
        const qint64 along = playingPosition();
        if (m_seekPending) {
            // The first frame after a seek is ready.
            m_position = std::max<qint64>(along, 0);
            m_seekPending = false;
            tell = true;
        } else if (along > 0
                   && (m_direction == Backward ? m_position <= 0 || along < m_position
                                               : along > m_position)) {
            // Ready again after a wait in which the members that play have
            // all moved on by themselves (sources that sought again after a
            // reconnect, for example to where their recording now begins):
            // playback goes on from there, and is paced from there. Never
            // past a member that still plays, and never back but by a seek.
            m_position = along;
        }
    }

    m_nextFrameTime = time;
    m_current = candidate;

    if (tell && m_observer)
        m_observer->streamChanged(this, time);
}

// The earliest position among the members in the order (the latest playing
// backward), positions of 0 or less left out; 0 when none has one. A member
// that has ended its data, whose source is away or silent or whose frame is
// overdue plays no part.
qint64 QCoreArchiveMediaStream::playingPosition()
{
    qint64 result = 0;
    for (const auto &entry : m_order) {
        const qint64 p = entry.second->position();
        if (p <= 0)
            continue;
        if (result == 0 || (m_direction == Backward ? p > result : p < result))
            result = p;
    }
    return result;
}

QCoreArchiveMediaStream::Member *QCoreArchiveMediaStream::findMember(IfMediaStream *member)
{
    const auto it = std::find_if(m_members.begin(), m_members.end(),
                                 [member](const Member &m) { return m.stream == member; });
    return it == m_members.end() ? nullptr : &*it;
}

// A copy to iterate over: a member's call may come back into the aggregate
// and change the table.
std::vector<IfMediaStream *> QCoreArchiveMediaStream::memberStreams() const
{
    std::vector<IfMediaStream *> streams;
    streams.reserve(m_members.size());
    for (const Member &m : m_members)
        streams.push_back(m.stream);
    return streams;
}
