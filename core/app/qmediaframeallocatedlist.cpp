#include "core/app/qmediaframeallocatedlist.h"

#include "core/app/qmediaframe.h"

#include <QtCore/QThreadStorage>

#include <algorithm>
#include <array>
#include <bit>

namespace {
// The counters change only under the class lock and are atomic only for the
// statistics that read them without it, so no read-modify-write is needed.
void add(std::atomic<int> &counter, int delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

constexpr int CacheSlotCount = std::countr_zero(unsigned(QMediaFrameAllocatedList::MaxCachedBlockSize))
                               - std::countr_zero(unsigned(QMediaFrameAllocatedList::MinBlockSize))
                               + 1;

int cacheSlotOf(int blockSize)
{
    if (blockSize < QMediaFrameAllocatedList::MinBlockSize
        || blockSize > QMediaFrameAllocatedList::MaxCachedBlockSize)
        return -1;
    return std::countr_zero(unsigned(blockSize))
           - std::countr_zero(unsigned(QMediaFrameAllocatedList::MinBlockSize));
}
} // namespace

// The frames one thread keeps, one slot for each small block size. Only its
// thread changes a slot; the statistics read them under the registry lock, so
// the fields are atomic but never need a locked instruction.
struct QMediaFrameThreadCache
{
    struct Slot
    {
        // The class of `frame`; stale (and never followed) while `frame` is null.
        std::atomic<QMediaFrameAllocatedList *> list{nullptr};
        std::atomic<QMediaFrame *> frame{nullptr};
    };

    // Every live cache, for the statistics.
    struct Registry
    {
        QMutex lock;
        std::vector<QMediaFrameThreadCache *> caches;
    };

    QMediaFrameThreadCache();
    // Runs on its thread when the thread ends: the frames go back.
    ~QMediaFrameThreadCache();

    // The calling thread's cache, made on first use; null once the thread is
    // ending.
    static QMediaFrameThreadCache *current();
    // The calling thread's cache if it has one.
    static QMediaFrameThreadCache *existing();
    static Registry &registry();

    std::array<Slot, CacheSlotCount> entries;
};

namespace {
thread_local QMediaFrameThreadCache *threadCache = nullptr;
thread_local bool threadCacheGone = false;

// Deletes each thread's cache when the thread ends, before QThread::wait
// returns for a QThread. Never destroyed: threads may end after main.
QThreadStorage<QMediaFrameThreadCache *> &cacheStorage()
{
    static auto *storage = new QThreadStorage<QMediaFrameThreadCache *>;
    return *storage;
}
} // namespace

QMediaFrameThreadCache::Registry &QMediaFrameThreadCache::registry()
{
    static auto *registry = new Registry; // never destroyed, as the storage
    return *registry;
}

QMediaFrameThreadCache::QMediaFrameThreadCache()
{
    QMutexLocker locker(&registry().lock);
    registry().caches.push_back(this);
}

QMediaFrameThreadCache::~QMediaFrameThreadCache()
{
    threadCache = nullptr;
    threadCacheGone = true;
    {
        QMutexLocker locker(&registry().lock);
        std::erase(registry().caches, this);
    }
    for (Slot &slot : entries) {
        if (QMediaFrame *frame = slot.frame.load(std::memory_order_relaxed))
            slot.list.load(std::memory_order_relaxed)->putBack(frame);
    }
}

QMediaFrameThreadCache *QMediaFrameThreadCache::current()
{
    if (!threadCache && !threadCacheGone) {
        threadCache = new QMediaFrameThreadCache;
        cacheStorage().setLocalData(threadCache);
    }
    return threadCache;
}

QMediaFrameThreadCache *QMediaFrameThreadCache::existing()
{
    return threadCache;
}

QMediaFrameAllocatedList::QMediaFrameAllocatedList(int blockSize)
    : m_blockSize(blockSize), m_cacheSlot(cacheSlotOf(blockSize))
{}

QMediaFrameAllocatedList::~QMediaFrameAllocatedList()
{
    QMutexLocker locker(&m_lock);
    m_closing = true;
    freeIdleFrames();
}

QMediaFrame *QMediaFrameAllocatedList::take(int size)
{
    QMediaFrame *frame = nullptr;
    if (m_cacheSlot >= 0) {
        if (QMediaFrameThreadCache *cache = QMediaFrameThreadCache::existing()) {
            QMediaFrameThreadCache::Slot &slot = cache->entries[m_cacheSlot];
            frame = slot.frame.load(std::memory_order_relaxed);
            if (frame && slot.list.load(std::memory_order_relaxed) == this)
                slot.frame.store(nullptr, std::memory_order_relaxed);
            else
                frame = nullptr;
        }
    }
    if (!frame) {
        QMutexLocker locker(&m_lock);
        if (!m_free.empty()) {
            frame = m_free.back();
            m_free.pop_back();
            const int freeNow = int(m_free.size());
            m_freeCount.store(freeNow, std::memory_order_relaxed);
            m_lowWater = std::min(m_lowWater, freeNow);
        }
    }
    if (!frame) {
        // The buffer is allocated outside the lock: other users of the class
        // need not wait for it.
        frame = QMediaFrame::create(this, m_blockSize + QMediaFrame::TailSize);
        if (!frame)
            return nullptr;
        QMutexLocker locker(&m_lock);
        add(m_created, 1);
    }
    frame->setSize(size);
    frame->setFirstReference(); // a free frame is nobody's
    return frame;
}

void QMediaFrameAllocatedList::recycle(QMediaFrame *frame)
{
    // Nobody else holds the frame now, so it is cleaned without the lock.
    frame->meta()->reset();
    frame->clearTail();

    if (m_cacheSlot >= 0 && !m_closing.load(std::memory_order_relaxed)) {
        if (QMediaFrameThreadCache *cache = QMediaFrameThreadCache::current()) {
            // The thread's previous frame of this size, if any, makes room: the
            // one returned last is the one reused first.
            QMediaFrameThreadCache::Slot &slot = cache->entries[m_cacheSlot];
            QMediaFrameAllocatedList *const holder = slot.list.load(std::memory_order_relaxed);
            QMediaFrame *const previous = slot.frame.load(std::memory_order_relaxed);
            slot.list.store(this, std::memory_order_relaxed);
            slot.frame.store(frame, std::memory_order_relaxed);
            if (previous)
                holder->putBack(previous);
            return;
        }
    }
    putBack(frame);
}

void QMediaFrameAllocatedList::putBack(QMediaFrame *frame)
{
    m_lock.lock();
    if (!m_closing.load(std::memory_order_relaxed)) {
        m_free.push_back(frame);
        m_freeCount.store(int(m_free.size()), std::memory_order_relaxed);
        m_lock.unlock();
        return;
    }
    frame->destroy();
    add(m_created, -1);
    const bool last = m_created.load(std::memory_order_relaxed) == 0;
    m_lock.unlock();
    if (last)
        delete this; // retired, and this was the last frame out
}

void QMediaFrameAllocatedList::flushThreadCache()
{
    QMediaFrameThreadCache *cache = m_cacheSlot >= 0 ? QMediaFrameThreadCache::existing() : nullptr;
    if (!cache)
        return;
    QMediaFrameThreadCache::Slot &slot = cache->entries[m_cacheSlot];
    QMediaFrame *const frame = slot.frame.load(std::memory_order_relaxed);
    if (!frame || slot.list.load(std::memory_order_relaxed) != this)
        return;
    slot.frame.store(nullptr, std::memory_order_relaxed);
    putBack(frame);
}

void QMediaFrameAllocatedList::trim()
{
    flushThreadCache();
    std::vector<QMediaFrame *> idle;
    {
        QMutexLocker locker(&m_lock);
        const int n = std::min(int(m_free.size()), m_lowWater);
        idle.assign(m_free.begin(), m_free.begin() + n);
        m_free.erase(m_free.begin(), m_free.begin() + n);
        add(m_created, -n);
        m_freeCount.store(int(m_free.size()), std::memory_order_relaxed);
        m_lowWater = int(m_free.size());
    }
    for (QMediaFrame *frame : idle)
        frame->destroy();
}

void QMediaFrameAllocatedList::retire()
{
    flushThreadCache();
    m_lock.lock();
    m_closing = true;
    freeIdleFrames();
    const bool idle = m_created.load(std::memory_order_relaxed) == 0;
    m_lock.unlock();
    if (idle)
        delete this;
}

void QMediaFrameAllocatedList::freeIdleFrames()
{
    for (QMediaFrame *frame : m_free)
        frame->destroy();
    add(m_created, -int(m_free.size()));
    m_free.clear();
    m_freeCount.store(0, std::memory_order_relaxed);
}

int QMediaFrameAllocatedList::cachedCount() const
{
    if (m_cacheSlot < 0)
        return 0;
    QMediaFrameThreadCache::Registry &registry = QMediaFrameThreadCache::registry();
    QMutexLocker locker(&registry.lock);
    int n = 0;
    for (const QMediaFrameThreadCache *cache : registry.caches) {
        const QMediaFrameThreadCache::Slot &slot = cache->entries[m_cacheSlot];
        if (slot.frame.load(std::memory_order_relaxed)
            && slot.list.load(std::memory_order_relaxed) == this)
            ++n;
    }
    return n;
}

int QMediaFrameAllocatedList::inUse() const
{
    // Read without the locks: a moment's figure while frames move.
    const int n = created() - m_freeCount.load(std::memory_order_relaxed) - cachedCount();
    return std::max(0, n);
}

int QMediaFrameAllocatedList::freeCount() const
{
    return m_freeCount.load(std::memory_order_relaxed) + cachedCount();
}
