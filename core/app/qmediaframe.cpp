/*
 * Allocates a frame together with its buffer and decides where it goes after the last release:
 * back to its owning list, or freed when it has none.
 */
#include "core/app/qmediaframe.h"

#include "core/app/qmediaframeallocatedlist.h"

#include <cstring>

extern "C" {
#include <libavutil/mem.h>
}

QMediaFrame *QMediaFrame::create(QMediaFrameAllocatedList *owner, int capacity)
{
    // A smaller capacity would make the tail's start offset in clearTail negative.
    if (capacity < TailSize)
        return nullptr;
    auto *data = static_cast<quint8 *>(av_malloc(size_t(capacity)));
    if (!data)
        return nullptr;
    auto *frame = new QMediaFrame(owner, capacity, data);
    // The exposed flag starts true, so this first call really zeroes the tail. With capacity 5120,
    // that is bytes 1024 to 5119.
    frame->clearTail();
    return frame;
}

QMediaFrame::QMediaFrame(QMediaFrameAllocatedList *owner, int capacity, quint8 *data)
    : m_owner(owner), m_capacity(capacity), m_data(data)
{}

QMediaFrame::~QMediaFrame()
{
    av_free(m_data);
}

void QMediaFrame::clearTail()
{
    // The frame is unshared here: the last release ordered every user's writes.
    if (!m_tailExposed.load(std::memory_order_relaxed))
        return;
    std::memset(m_data + (m_capacity - TailSize), 0, TailSize);
    m_tailExposed.store(false, std::memory_order_relaxed);
}

void QMediaFrame::destroy()
{
    delete this;
}

void QMediaFrame::destroyObject()
{
    if (m_owner)
        m_owner->recycle(this);
    else
        delete this;
}
