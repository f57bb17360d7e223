#include "core/app/qmediaframeallocatedlist.h"

#include "core/app/qmediaframe.h"

#include <algorithm>

namespace {
// The counters change only under the class lock and are atomic only for the
// statistics that read them without it, so no read-modify-write is needed.
void add(std::atomic<int> &counter, int delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}
} // namespace

QMediaFrameAllocatedList::QMediaFrameAllocatedList(int blockSize) : m_blockSize(blockSize) {}

QMediaFrameAllocatedList::~QMediaFrameAllocatedList()
{
    QMutexLocker locker(&m_lock);
    m_closing = true;
    freeIdleFrames();
}

QMediaFrame *QMediaFrameAllocatedList::take(int size)
{
    QMediaFrame *frame = nullptr;
    {
        QMutexLocker locker(&m_lock);
        if (!m_free.empty()) {
            frame = m_free.back();
            m_free.pop_back();
            const int freeNow = int(m_free.size());
            m_freeCount.store(freeNow, std::memory_order_relaxed);
            m_lowWater = std::min(m_lowWater, freeNow);
            add(m_inUse, 1);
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
        add(m_inUse, 1);
    }
    frame->setSize(size);
    frame->addRef();
    return frame;
}

void QMediaFrameAllocatedList::recycle(QMediaFrame *frame)
{
    // Nobody else holds the frame now, so it is cleaned without the lock.
    frame->meta()->reset();
    frame->clearTail();

    m_lock.lock();
    if (!m_closing) {
        m_free.push_back(frame);
        m_freeCount.store(int(m_free.size()), std::memory_order_relaxed);
        add(m_inUse, -1);
        m_lock.unlock();
        return;
    }
    frame->destroy();
    add(m_created, -1);
    add(m_inUse, -1);
    const bool last = m_inUse.load(std::memory_order_relaxed) == 0;
    m_lock.unlock();
    if (last)
        delete this; // retired, and this was the last frame out
}

void QMediaFrameAllocatedList::trim()
{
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
    m_lock.lock();
    m_closing = true;
    freeIdleFrames();
    const bool idle = m_inUse.load(std::memory_order_relaxed) == 0;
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
