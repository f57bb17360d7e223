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
// Small classes (blocks up to MaxCachedBlockSize) also keep, in each thread,
// the frame that thread returned last: the next frame that thread takes of the
// class is that one, with no lock or other locked instruction (those would
// wait until the writes to the frame's buffer are done). A thread's cached
// frame counts as free; it goes back to the free list when trim or retire runs
// on that thread, when the thread caches a frame of another pool's class of
// the same size, and when the thread ends. So each thread holds at most one
// idle frame of each small class that trim does not reach.
//
// Thread-safe: one lock per class, so frames of different sizes never contend.
// The counters are atomic so that the pool's statistics can read them without it.
class QMediaFrameAllocatedList
{
public:
    static constexpr int MinBlockSize = 1024;
    static constexpr int MaxCachedBlockSize = 65536;

    explicit QMediaFrameAllocatedList(int blockSize);

    QMediaFrameAllocatedList(const QMediaFrameAllocatedList &) = delete;
    QMediaFrameAllocatedList &operator=(const QMediaFrameAllocatedList &) = delete;

    // A frame with its size set to `size` and one reference for the caller;
    // null when no memory can be had.
    QMediaFrame *take(int size);
    // Takes back a frame whose last reference was dropped.
    void recycle(QMediaFrame *frame);
    // Moves the calling thread's cached frame to the free list, then frees
    // min(free frames, low-water) idle frames from the bottom of the stack.
    void trim();
    // Ends the class: frees the idle frames and deletes the class now, or,
    // when frames are still out (or cached by other threads), when the last
    // of them comes back (those are then freed instead of kept). The caller
    // must not touch it afterwards.
    void retire();

    int blockSize() const { return m_blockSize; }
    int created() const { return m_created.load(std::memory_order_relaxed); }
    // Frames handed out and not yet returned.
    int inUse() const;
    // Frames in the free list and in the threads' caches.
    int freeCount() const;

private:
    // Deleted by retire() or by the return of its last frame.
    ~QMediaFrameAllocatedList();

    // Puts a cleaned frame on the free list, or frees it once retired.
    void putBack(QMediaFrame *frame);
    // Moves the calling thread's cached frame of this class to the free list.
    void flushThreadCache();
    void freeIdleFrames();
    // Frames of this class that threads hold in their caches.
    int cachedCount() const;

    friend struct QMediaFrameThreadCache;

    QMutex m_lock; // never re-entered: frames are freed without calling back
    std::atomic<bool> m_closing{false}; // retired: returned frames are freed, not kept
    int m_lowWater = 0;     // fewest free frames seen since the last trim
    const int m_blockSize;
    const int m_cacheSlot; // index in a thread's cache; -1: not cached
    std::atomic<int> m_created{0};
    std::atomic<int> m_freeCount{0}; // the free list's size
    // Not referenced: free frames have a count of 0. A vector keeps its
    // storage, so returning a frame allocates nothing.
    std::vector<QMediaFrame *> m_free;
};
