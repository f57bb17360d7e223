#pragma once

#include "core/app/qcorefunction.h"
#include "core/app/qcorefunctiontask.h"
#include "core/app/qifptr.h"
#include "core/objects/ifmediastream.h"

#include <QtCore/QMutex>

#include <deque>
#include <map>
#include <vector>

class IfApp;

// A media stream made of member streams that merges their frames in time
// order: forward play lets the member with the earliest next frame deliver,
// backward play the one with the latest. While any member is still waiting
// for its frame (next frame time 0) nothing plays, so no member runs ahead of
// another after a seek; members at -1 to -5 drop out and hold nobody back (a
// member whose frame is overdue, -5, waits on while the others play on).
// When every member has dropped out the aggregate reports -3 (its player waits)
// if one of them is away, else -4 if one of them is silent, else 0 (its player
// waits for data) if the frame of one of them is overdue, else -1 if the data
// of one of them ended, otherwise -2. The recorded range (begin, end) is that
// of the members in play or overdue.
// Position: the last frame played, a seek's time, and once frames are ready
// again after a seek or a wait, the earliest position among the members that
// play (those with a frame ready; the latest playing backward). A member
// shows the frames up to the time it seeks to by itself, and a source that
// sought again after a reconnect may have found its recording beginning only
// later, but the position never runs ahead of a member that still plays: the
// player paces from it. After a wait it only moves on (back, playing
// backward); only a seek moves it the other way. Members that ended their
// data, whose source is away or silent or whose frame is overdue hold it back
// no more than they hold back the others.
//
// Threading: every IfMediaStream operation holds the aggregate's recursive
// lock for its whole run, including its calls into members and into its own
// observer, so the observer may call back from inside streamChanged. Members
// report through the observer face; that only queues a refresh on the core
// task scheduler (it runs at once when already on that thread) and never
// takes the aggregate's lock, so a member may report while holding its own.
// Lock order: aggregate before member.
//
// Lifetime: members are not owned; a source removes its member before
// destroying it. Refreshes still queued when the aggregate is destroyed are
// cancelled. The scheduler must outlive the aggregate.
class QCoreArchiveMediaStream : public IfMediaStream, public IfMediaStreamObserver
{
public:
    explicit QCoreArchiveMediaStream(IfApp *app);
    ~QCoreArchiveMediaStream() override;

    QCoreArchiveMediaStream(const QCoreArchiveMediaStream &) = delete;
    QCoreArchiveMediaStream &operator=(const QCoreArchiveMediaStream &) = delete;

    // IfMediaStream
    bool setObserver(IfMediaStreamObserver *observer) override;
    bool removeObserver(IfMediaStreamObserver *observer) override;
    bool hasObserver() override;
    qint64 begin() override;
    qint64 end() override;
    qint64 position() override;
    void setDirection(int direction) override;
    int direction() override;
    bool seek(qint64 time) override;
    qint64 nextFrameTime() override;
    bool playNextFrame() override;

    // IfMediaStreamObserver: the time is not used, the refresh reads the member again.
    bool streamChanged(IfMediaStream *stream, qint64 nextFrameTime) override;

    // False when the member is already there or refuses this aggregate as its observer.
    bool addMember(IfMediaStream *member);
    // False when the member is not there.
    bool removeMember(IfMediaStream *member);

private:
    using RefreshTask = QCoreFunctionTask1<bool, QCoreArchiveMediaStream, IfMediaStream *>;

    struct Member
    {
        IfMediaStream *stream = nullptr;
        qint64 position = -1;
        qint64 nextFrameTime = -1;
    };

    static bool isOrdered(qint64 time) { return time >= FrameAwaited; }
    // A member that is away, silent or ended has no range to go by.
    static bool hasRange(qint64 time) { return isOrdered(time) || time == FrameOverdue; }

    bool refreshTask(IfMediaStream *member);
    void rebuildOrder();
    void refreshMember(IfMediaStream *member);
    void rereadMember(IfMediaStream *member);
    void pickNext();
    qint64 playingPosition();
    Member *findMember(IfMediaStream *member);
    std::vector<IfMediaStream *> memberStreams() const;

    QRecursiveMutex m_lock;
    qint64 m_position = -1;
    qint64 m_nextFrameTime = -1;
    int m_direction = Forward;
    QCoreFunction m_taskCaller;
    IfMediaStream *m_current = nullptr;
    bool m_seekPending = false;
    IfMediaStreamObserver *m_observer = nullptr;
    // In the order of adding, so that a rebuild orders ties the same way every time.
    std::vector<Member> m_members;
    // Next frame time -> member, ascending; holds only members whose stored
    // time is neither -1 nor -2, each once. Among equal times the member
    // inserted last comes first.
    std::multimap<qint64, IfMediaStream *> m_order;

    // Refreshes handed to the scheduler, kept to be cancelled on destruction.
    // A separate lock: a running refresh holds its task's lock while it waits
    // for the aggregate's, so the aggregate's lock never waits for a task's.
    QMutex m_pendingLock;
    std::deque<QIfPtr<RefreshTask>> m_pending;
};
