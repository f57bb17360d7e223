#pragma once

#include "core/app/ifframe.h"
#include "core/app/qmediaframemeta.h"
#include "core/app/qmediaframeraw.h"

#include <atomic>

class QMediaFrameAllocatedList;

// A media frame with its buffer, plane table and metadata.
//
// Counted. A pooled frame belongs to one size class of the pool and goes back
// to it when its last reference is dropped; an unpooled frame (very large
// sizes) is freed then. The buffer comes from FFmpeg's aligned allocator and
// ends in TailSize zero bytes.
class QMediaFrame final : public QUnknownObject<IfFrame>
{
public:
    // Zero bytes kept after every block so that decoders may read past the end.
    static constexpr int TailSize = 4096;

    // A frame of `capacity` bytes (the zero tail included) returning to `owner`
    // (null: unpooled). Null when no memory can be had.
    static QMediaFrame *create(QMediaFrameAllocatedList *owner, int capacity);

    quint8 *data() override { return m_data; }
    void setSize(int size) override { m_size = size; }
    int size() override { return m_size; }
    IfFrameRaw *raw() override { return &m_raw; }
    IfFrameMeta *meta() override { return &m_meta; }
    int capacity() override
    {
        // Only a user that knows the capacity can have written into the tail.
        m_tailExposed.store(true, std::memory_order_relaxed);
        return m_capacity;
    }

    // A frame is mostly let go by its only holder: that needs no locked
    // instruction, which would wait for the holder's writes to the buffer.
    int release() override
    {
        if (releaseSoleReference()) {
            destroyObject();
            return 0;
        }
        return QUnknownObject::release();
    }

    QMediaFrameAllocatedList *owner() const { return m_owner; }
    // Zeroes the last TailSize bytes again when a user may have written there
    // (capacity() was asked since the last clearing).
    void clearTail();

protected:
    void destroyObject() override;

private:
    friend class QMediaFrameAllocatedList;

    // Frees a frame of the free list (everyone else releases frames).
    void destroy();

    QMediaFrame(QMediaFrameAllocatedList *owner, int capacity, quint8 *data);
    ~QMediaFrame() override;

    QMediaFrameAllocatedList *const m_owner;
    int m_size = 0;
    const int m_capacity;
    quint8 *const m_data;
    std::atomic<bool> m_tailExposed{true};
    QMediaFrameRaw m_raw;
    QMediaFrameMeta m_meta;
};
