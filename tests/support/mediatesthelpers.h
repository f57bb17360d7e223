/*
 * Builds frames for media tests straight from a frame pool, either coded ones carrying an encoder
 * packet or flat uncompressed pictures, and reads single samples back. Both builders take a raw
 * frame from the pool and return it in a QIfPtr, or an empty pointer when the allocation fails, so
 * a test has to check the result before using it. The codec helpers turn a test codec into the
 * format number that codedFrame takes and into a printable name.
 */
#pragma once

#include "core/app/ifframe.h"
#include "core/app/qifptr.h"
#include "tests/support/kivtest.h"

#include <cstring>

namespace mediatest {

// A coded frame of `format` carrying `packet`, as a device plug-in delivers
// it; null when the pool has no room.
inline QIfPtr<IfFrame> codedFrame(IfFrameAllocator &pool, const kivtest::EncodedPacket &packet,
                                  int format, int width, int height, qint64 time = 0,
                                  int channel = 7)
{
    IfFrame *frame = nullptr;
    if (!pool.allocate(int(packet.data.size()), &frame) || !frame)
        return {};
    std::memcpy(frame->data(), packet.data.constData(), size_t(packet.data.size()));
    IfFrameMeta *meta = frame->meta();
    meta->setFormat(format);
    meta->setWidth(width);
    meta->setHeight(height);
    meta->setKeyFrame(packet.key ? 1 : 0);
    meta->setTime(time);
    meta->setChannel(channel);
    return QIfPtr<IfFrame>::adopt(frame);
}

inline int frameFormat(kivtest::TestCodec codec)
{
    switch (codec) {
    case kivtest::TestCodec::H264:
        return FrameFormat::H264;
    case kivtest::TestCodec::Mpeg4:
        return FrameFormat::Mpeg4;
    case kivtest::TestCodec::Mjpeg:
        return FrameFormat::Mjpeg;
    }
    return 0;
}

inline const char *codecName(kivtest::TestCodec codec)
{
    switch (codec) {
    case kivtest::TestCodec::H264:
        return "H.264";
    case kivtest::TestCodec::Mpeg4:
        return "MPEG-4";
    case kivtest::TestCodec::Mjpeg:
        return "MJPEG";
    }
    return "?";
}

// Sample of a picture's plane at (x, y).
inline int sample(IfFrame *picture, int plane, int x, int y)
{
    IfFrameRaw *raw = picture->raw();
    // x and y count the plane's own samples, so chroma takes halved coordinates. With a stride of
    // 64, (3, 2) lies 2 * 64 + 3 = 131 bytes past the plane's start.
    return picture->data()[raw->planeOffset(plane) + y * raw->stride(plane) + x];
}

// A picture of width x height filled with one luma and one chroma value.
inline QIfPtr<IfFrame> flatPicture(IfFrameAllocator &pool, int width, int height, int luma,
                                   int chroma = 128)
{
    IfFrame *frame = nullptr;
    if (!pool.allocatePicture(&frame, width, height, 16))
        return {};
    QIfPtr<IfFrame> picture = QIfPtr<IfFrame>::adopt(frame);
    IfFrameRaw *raw = picture->raw();
    // Filling row by row leaves the padding between width and stride untouched.
    for (int y = 0; y < height; ++y)
        std::memset(picture->data() + raw->planeOffset(0) + y * raw->stride(0), luma, size_t(width));
    // Chroma sizes round up: a 5x5 picture gets 3x3 samples in both chroma planes.
    for (int p = 1; p < 3; ++p) {
        for (int y = 0; y < (height + 1) / 2; ++y)
            std::memset(picture->data() + raw->planeOffset(p) + y * raw->stride(p), chroma,
                        size_t((width + 1) / 2));
    }
    return picture;
}

} // namespace mediatest
