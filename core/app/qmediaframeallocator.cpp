/*
 * Turns picture, audio and text requests into a byte count, gets a frame of that size through
 * allocate, then fills in the frame's metadata and, for pictures, its plane table. allocate takes
 * sizes up to MaxPooledSize from the list that sizeClass picks and creates larger frames one by
 * one. A request that fails returns false and leaves `*out` untouched.
 */
#include "core/app/qmediaframeallocator.h"

#include "core/app/qmediaframe.h"
#include "core/app/qmediaframeallocatedlist.h"

#include <bit>
#include <cstring>

QMediaFrameAllocator::QMediaFrameAllocator()
{
    for (int k = 0; k < ClassCount; ++k)
        m_classes[k] = new QMediaFrameAllocatedList(MinBlockSize << k);
}

QMediaFrameAllocator::~QMediaFrameAllocator()
{
    // Lists are retired, not deleted, because frames still out refer back to them.
    for (int k = ClassCount - 1; k >= 0; --k)
        m_classes[k]->retire();
}

int QMediaFrameAllocator::sizeClass(int size)
{
    if (size < 1 || size > MaxPooledSize)
        return -1;
    // Needed for the formula below, which would go negative for small sizes: 512 gives 9 - 10 =
    // -1.
    if (size <= MinBlockSize)
        return 0;
    // Smallest k with (MinBlockSize << k) >= size.
    return int(std::bit_width(unsigned(size - 1))) - std::countr_zero(unsigned(MinBlockSize));
}

bool QMediaFrameAllocator::allocate(int size, IfFrame **out)
{
    if (!out || size < 1 || size > MaxFrameSize)
        return false;
    QMediaFrame *frame = nullptr;
    const int k = sizeClass(size);
    if (k >= 0) {
        frame = m_classes[k]->take(size);
    } else {
        frame = QMediaFrame::create(nullptr, size + QMediaFrame::TailSize);
        if (frame) {
            // The unpooled path sets the size and takes the reference itself; no list does it.
            frame->setSize(size);
            frame->addRef();
        }
    }
    if (!frame)
        return false;
    *out = frame;
    return true;
}

bool QMediaFrameAllocator::allocatePicture(IfFrame **out, int width, int height, int border)
{
    if (!out || width < 1 || height < 1 || border < 0)
        return false;
    // 64-bit arithmetic: absurd sizes must be refused, not wrap around.
    const qint64 w = width, h = height, b = border;
    // Strides round up to 32 bytes. For 1920x1080 with border 32, luma is 2015 rounded down to
    // 1984 and chroma 1055 to 1024.
    const qint64 lumaStride = (w + 2 * b + 31) & ~qint64(31);
    const qint64 chromaStride = (w / 2 + 2 * b + 31) & ~qint64(31);
    // Bounding both factors by 2^27 first keeps the products below within 64 bits.
    if (lumaStride > MaxFrameSize || h + 2 * b > MaxFrameSize)
        return false;
    const qint64 luma = (h + 2 * b) * lumaStride;
    const qint64 chroma = (h / 2 + 2 * b) * chromaStride;
    // Same example: 1144 * 1984 + 2 * 604 * 1024 = 3506688 bytes, served by a 4 MiB block.
    const qint64 total = luma + 2 * chroma;
    if (total > MaxFrameSize)
        return false;

    IfFrame *frame = nullptr;
    if (!allocate(int(total), &frame))
        return false;
    IfFrameMeta *meta = frame->meta();
    meta->setFormat(FrameFormat::Yuv420);
    meta->setWidth(width);
    meta->setHeight(height);
    IfFrameRaw *raw = frame->raw();
    raw->setStride(0, int(lumaStride));
    raw->setStride(1, int(chromaStride));
    raw->setStride(2, int(chromaStride));
    // First visible sample: `border` lines down and `border` bytes in.
    raw->setPlaneOffset(0, int(b * (lumaStride + 1)));
    raw->setPlaneOffset(1, int(luma + b * (chromaStride + 1)));
    raw->setPlaneOffset(2, int(luma + chroma + b * (chromaStride + 1)));
    *out = frame;
    return true;
}

bool QMediaFrameAllocator::allocateAudio(IfFrame **out, int samples, int audioParam)
{
    // A sample takes two bytes; the product is checked in 64 bits before the int multiplication
    // below.
    if (!out || samples < 1 || qint64(samples) * 2 > MaxFrameSize)
        return false;
    IfFrame *frame = nullptr;
    if (!allocate(samples * 2, &frame))
        return false;
    IfFrameMeta *meta = frame->meta();
    meta->setFormat(FrameFormat::Audio);
    meta->setAudioParam(audioParam);
    meta->setSampleCount(samples);
    *out = frame;
    return true;
}

bool QMediaFrameAllocator::allocateText(IfFrame **out, const QString &text)
{
    // UTF-16 units plus a two-byte terminator: "abc" needs 8 bytes, an empty text 2.
    const qint64 bytes = qint64(text.size()) * 2 + 2;
    if (!out || bytes > MaxFrameSize)
        return false;
    IfFrame *frame = nullptr;
    if (!allocate(int(bytes), &frame))
        return false;
    std::memcpy(frame->data(), text.utf16(), size_t(bytes) - 2);
    frame->data()[bytes - 2] = 0;
    frame->data()[bytes - 1] = 0;
    IfFrameMeta *meta = frame->meta();
    meta->setKeyFrame(1);
    meta->setFormat(FrameFormat::Text);
    meta->setWidth(0);
    meta->setHeight(0);
    *out = frame;
    return true;
}

int QMediaFrameAllocator::frameCount()
{
    int n = 0;
    // Only pooled classes are summed, here and in the two totals below, so frames above
    // MaxPooledSize are not included.
    for (QMediaFrameAllocatedList *c : m_classes)
        n += c->inUse();
    return n;
}

int QMediaFrameAllocator::freeFrameCount()
{
    int n = 0;
    for (QMediaFrameAllocatedList *c : m_classes)
        n += c->freeCount();
    return n;
}

qint64 QMediaFrameAllocator::allocatedBytes()
{
    qint64 n = 0;
    // Widened before multiplying: 128 blocks of 16 MiB already exceed an int.
    for (QMediaFrameAllocatedList *c : m_classes)
        n += qint64(c->created()) * c->blockSize();
    return n;
}

void QMediaFrameAllocator::trim()
{
    for (QMediaFrameAllocatedList *c : m_classes)
        c->trim();
}
