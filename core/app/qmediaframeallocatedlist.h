#pragma once

#include <QtCore/QMutex>

#include <atomic>
#include <vector>

class QMediaFrame;

// One size class of the frame pool: frames whose buffers hold `blockSize`
// bytes (plus the zero tail). Frames that come back wait in a free list, a
// stack whose top is the most recently returned frame and is reused first;
// trim frees from the bottom the frames that stayed idle for a whole trim
// period.
//
// Thread-safe: one lock per class, so frames of different sizes never contend.
// The counters are atomic so that the pool's statistics can read them without it.
class QMediaFrameAllocatedList
{
public:
    explicit QMediaFrameAllocatedList(int blockSize);
    // Frees the idle frames. No frame of this class may still be out: owners
    // that cannot guarantee it call retire() instead.
    virtual ~QMediaFrameAllocatedList();

    QMediaFrameAllocatedList(const QMediaFrameAllocatedList &) = delete;
    QMediaFrameAllocatedList &operator=(const QMediaFrameAllocatedList &) = delete;

    // A frame with its size set to `size` and one reference for the caller;
    // null when no memory can be had.
    QMediaFrame *take(int size);
    // Takes back a frame whose last reference was dropped.
    void recycle(QMediaFrame *frame);
    // Frees min(free frames, low-water) idle frames from the bottom of the stack.
    void trim();
    // Ends the class: frees the idle frames and deletes the class now, or,
    // when frames are still out, when the last of them comes back (those are
    // then freed instead of kept). The caller must not touch it afterwards.
    void retire();

    int blockSize() const { return m_blockSize; }
    int created() const { return m_created.load(std::memory_order_relaxed); }
    int inUse() const { return m_inUse.load(std::memory_order_relaxed); }
    int freeCount() const { return m_freeCount.load(std::memory_order_relaxed); }

private:
    void freeIdleFrames();

    QMutex m_lock; // never re-entered: frames are freed without calling back
    bool m_closing = false; // retired: returned frames are freed, not kept
    int m_lowWater = 0;     // fewest free frames seen since the last trim
    const int m_blockSize;
    std::atomic<int> m_created{0};
    std::atomic<int> m_inUse{0};
    std::atomic<int> m_freeCount{0};
    // Not referenced: free frames have a count of 0. A vector keeps its
    // storage, so returning a frame allocates nothing.
    std::vector<QMediaFrame *> m_free;
};
