#pragma once

// Media frames: the one carrier of all media data in the core (coded video,
// decoded pictures, audio blocks, status texts), and the pool they come from.

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Format codes carried in IfFrameMeta::format. 0 means not set.
namespace FrameFormat {
constexpr int None = 0;
constexpr int Mpeg4 = 1;   // MPEG-4 part 2 coded frame
constexpr int Mjpeg = 2;   // Motion JPEG coded frame
constexpr int H264 = 5;    // H.264 coded frame
constexpr int Yuv420 = 20; // decoded picture: planes Y, U, V with a border
constexpr int Text = 21;   // UTF-16 code units with a terminating zero unit
constexpr int Audio = -60; // 16-bit PCM samples
} // namespace FrameFormat

class IfFrameRaw;
class IfFrameMeta;

// Attachment of a frame's metadata (extension slots). Counted; shared between
// frames when metadata is copied, never cloned.
class IfFrameMetaEx : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{FC37D6C5-0E2F-406E-96C7-79B68F1613DD}"_guid;
};

// One pooled media frame: a byte buffer with a plane table and metadata.
//
// Counted; the last release returns a pooled frame to its pool. The buffer
// always has at least 4096 zero bytes beyond capacity() - 4096, so decoders
// may read past the end of coded data. A frame is filled by its producer
// before it is handed on and only read afterwards; the count is thread-safe,
// the contents are not guarded.
class IfFrame : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{EB08A3C2-5975-4C6E-B23A-71F5F1DC411B}"_guid;

    virtual quint8 *data() = 0;
    // Stores the used size as given; keeping it within capacity is the caller's duty.
    virtual void setSize(int size) = 0;
    virtual int size() = 0;
    // The embedded plane table and metadata, without a reference; valid while
    // the frame is held.
    virtual IfFrameRaw *raw() = 0;
    virtual IfFrameMeta *meta() = 0;
    // Bytes of the buffer, zero tail included.
    virtual int capacity() = 0;
};

// Plane table of a frame: for each of 3 planes the byte offset of its first
// visible sample in the data and its stride. Uncounted (embedded in the frame);
// queryInterface adds no reference. Planes outside 0..2 are ignored (setters)
// or read as 0.
class IfFrameRaw : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{09943468-C405-45A7-9E2A-7FDBAEF71514}"_guid;

    virtual void setPlaneOffset(int plane, int offset) = 0;
    virtual int planeOffset(int plane) = 0;
    virtual void setStride(int plane, int stride) = 0;
    virtual int stride(int plane) = 0;
    // Copies the three offsets and strides; false for null.
    virtual bool copyFrom(IfFrameRaw *other) = 0;
};

// Metadata of a frame. Uncounted (embedded in the frame); queryInterface adds
// no reference. Everything is 0, false or empty after construction and reset.
class IfFrameMeta : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{59B4AC8D-CB08-458B-8ECC-3C1C050C7F33}"_guid;

    static constexpr int ExtensionCount = 16;

    virtual void setExtraFlag(bool flag) = 0;
    virtual void setChannel(int channel) = 0;
    // Milliseconds since 1970-01-01 UTC.
    virtual void setTime(qint64 time) = 0;
    virtual void setFormat(int format) = 0;
    // 0: not a key frame; otherwise a key-frame kind set by the producer.
    virtual void setKeyFrame(quint8 kind) = 0;
    virtual void setCodec(int codec) = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;
    virtual void setSampleCount(int samples) = 0;
    virtual void setAudioParam(int param) = 0;

    virtual bool extraFlag() = 0;
    virtual qint64 time() = 0;
    virtual int channel() = 0;
    virtual int format() = 0;
    virtual quint8 keyFrame() = 0;
    virtual int codec() = 0;
    virtual int width() = 0;
    virtual int height() = 0;
    virtual int audioParam() = 0;
    virtual int sampleCount() = 0;

    // Always ExtensionCount.
    virtual int extensionCount() = 0;
    // Replaces slot `index` (the new object gains a reference, the old one is
    // released); null empties it; an index outside 0..15 is ignored.
    virtual void setExtension(int index, IfUnknownObject *extension) = 0;
    // The slot's queryInterface(iid, out); false for a bad index, a null out
    // or an empty slot.
    virtual bool queryExtension(int index, const GUID &iid, void **out) = 0;
    // Every field back to 0, every extension released.
    virtual void reset() = 0;
    // Copies every field; extensions are shared as IfFrameMetaEx (a slot whose
    // object does not answer it becomes empty). False for null.
    virtual bool copyFrom(IfFrameMeta *other) = 0;
};

// The frame pool. Uncounted; owned by the core application. All operations
// are safe from any thread. Frames handed out carry one reference for the
// caller and must be released before the pool is destroyed.
class IfFrameAllocator : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{F0A81140-7115-47DB-9451-4AF16770B603}"_guid;

    // A frame of `size` bytes (1..128 MiB) with reset metadata; the plane table
    // keeps what a previous use left. False (out untouched) for a null out, a
    // size out of range or when no memory can be had.
    virtual bool allocate(int size, IfFrame **out) = 0;
    // A planar YUV 4:2:0 picture (format 20) with `border` pixels around every
    // plane and strides that are multiples of 32; false for a size below 1.
    virtual bool allocatePicture(IfFrame **out, int width, int height, int border) = 0;
    // A block of `samples` 16-bit samples (format -60); false below 1.
    virtual bool allocateAudio(IfFrame **out, int samples, int audioParam) = 0;
    // The text as UTF-16 with a terminating zero unit (format 21, key frame 1).
    virtual bool allocateText(IfFrame **out, const QString &text) = 0;

    // Frames handed out and not yet returned (pooled sizes only).
    virtual int frameCount() = 0;
    // Frames waiting in the free lists.
    virtual int freeFrameCount() = 0;
    // Bytes of all pooled buffers (blocks only, without tails and unpooled frames).
    virtual qint64 allocatedBytes() = 0;
    // Frees the frames that stayed idle since the previous trim.
    virtual void trim() = 0;
};
