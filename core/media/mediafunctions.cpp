/*
 * Turns 4:2:0 frames into packed RGB rows and supplies the allocation, copying and plane
 * arithmetic around that. Both public converters go through frameToPacked, which has picturePlanes
 * check the plane table against the buffer, then runs libswscale in up to two passes: upper rows
 * straight into the destination, the remaining rows through a scratch buffer. No state is kept
 * between calls. PicturePlanes only borrows the picture's memory, so the frame has to outlive it.
 */
#include "core/media/mediafunctions.h"

#include "core/app/ifframe.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

void *mediaMalloc(std::size_t size)
{
    return av_malloc(size);
}

// Takes back blocks from mediaMalloc; av_malloc memory must go to av_free, not to free or delete.
void mediaFree(void *p)
{
    av_free(p);
}

bool copyFrameBytes(const void *src, void *dst, std::size_t length)
{
    // memcpy with a null pointer is undefined even for zero bytes, so an empty copy never reaches
    // it.
    if (length > 0)
        std::memcpy(dst, src, length);
    return true;
}

bool picturePlanes(IfFrame *picture, PicturePlanes &planes)
{
    if (!picture || picture->meta()->format() != FrameFormat::Yuv420)
        return false;
    // Widened to 64 bits so that the row and stride products below cannot overflow an int.
    const qint64 width = picture->meta()->width();
    const qint64 height = picture->meta()->height();
    if (width < 1 || height < 1)
        return false;
    const qint64 capacity = picture->capacity();
    IfFrameRaw *raw = picture->raw();
    for (int p = 0; p < 3; ++p) {
        // Readers of 4:2:0 take rounded-up chroma sizes for odd pictures.
        const qint64 w = p == 0 ? width : (width + 1) / 2;
        const qint64 h = p == 0 ? height : (height + 1) / 2;
        const qint64 offset = raw->planeOffset(p);
        const qint64 stride = raw->stride(p);
        // The last row needs only its w bytes, not a full stride. With height 4, stride 128 and w
        // 100, a plane takes 3 * 128 + 100 = 484 bytes from its offset.
        if (offset < 0 || stride < w || offset + (h - 1) * stride + w > capacity)
            return false;
        planes.data[p] = picture->data() + offset;
        planes.linesize[p] = int(stride);
    }
    planes.data[3] = nullptr;
    planes.linesize[3] = 0;
    planes.width = int(width);
    planes.height = int(height);
    return true;
}

// For left 10 and top 6 the luma pointer moves 6 rows and 10 bytes, each chroma pointer 3 rows and
// 5 bytes. Nothing is checked here: the caller keeps the position inside the picture.
void planesFrom(const PicturePlanes &planes, int left, int top, const std::uint8_t *out[4])
{
    out[0] = planes.data[0] + qint64(top) * planes.linesize[0] + left;
    out[1] = planes.data[1] + qint64(top / 2) * planes.linesize[1] + left / 2;
    out[2] = planes.data[2] + qint64(top / 2) * planes.linesize[2] + left / 2;
    out[3] = nullptr;
}

namespace {

// libswscale's SIMD converters work on blocks of pixels: on rows without
// room for a whole last block they either leave its pixels unconverted or
// write past the row. Rows are therefore converted straight into the caller's
// buffer only when each row has room for whole blocks, and the last rows
// (whose room past the end is not the caller's) always go through a scratch
// buffer with such room.
constexpr int BlockPixels = 64;

// Source and destination have the same size, so only the pixel format changes. The context lives
// for this one call, which lets the two passes use different heights.
bool convertRows(const uint8_t *const src[4], const int srcLines[4], int width, int height,
                 uint8_t *const dst[4], const int dstLines[4], AVPixelFormat format)
{
    SwsContext *sws = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, format,
                                     SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws)
        return false;
    sws_scale(sws, src, srcLines, 0, height, dst, dstLines);
    sws_freeContext(sws);
    return true;
}

bool frameToPacked(IfFrame *picture, uchar *dst, int dstBytesPerLine, AVPixelFormat format,
                   int bytesPerPixel)
{
    if (!picture || !dst || picture->size() <= 0 || dstBytesPerLine < 0)
        return false;
    PicturePlanes src;
    if (!picturePlanes(picture, src))
        return false;
    const qint64 packedLine = qint64(src.width) * bytesPerPixel;
    // Bounds the widest row computed below, the block-aligned width plus 64 spare bytes, so that
    // the int arithmetic for blockLine and scratchLine cannot overflow.
    if (qint64(src.width + BlockPixels) * bytesPerPixel + 64 > INT_MAX
        || (dstBytesPerLine > 0 && dstBytesPerLine < packedLine))
        return false;
    const int dstLine = dstBytesPerLine > 0 ? dstBytesPerLine : int(packedLine);

    const int blockLine = FFALIGN(src.width, BlockPixels) * bytesPerPixel;
    // RGBA at width 100 needs 128 * 4 = 512 bytes a row for whole blocks; packed rows have 400, so
    // the whole picture then goes through the scratch buffer. Width 128 fills its blocks exactly
    // and goes direct.
    const bool direct = dstLine >= blockLine;
    // Rows converted through the scratch buffer; an even number stays above.
    int bottom = direct ? 2 : src.height;
    // The split must fall on an even row, because two luma rows share one chroma row. Height 5
    // gives bottom 3 and top 2, so the second pass starts at chroma row 1.
    if ((src.height - bottom) % 2 != 0)
        ++bottom;
    // A one-row picture arrives here with bottom 3; the cap makes it 1 and leaves top at 0.
    bottom = std::min(bottom, src.height);
    const int top = src.height - bottom;

    if (top > 0) {
        uint8_t *const dstData[4] = {dst, nullptr, nullptr, nullptr};
        const int dstLines[4] = {dstLine, 0, 0, 0};
        if (!convertRows(src.data, src.linesize, src.width, top, dstData, dstLines, format))
            return false;
    }

    const int scratchLine = blockLine + 64;
    std::vector<uint8_t> scratch(size_t(scratchLine) * size_t(bottom));
    const uint8_t *const bottomSrc[4] = {
        src.data[0] + qint64(top) * src.linesize[0],
        src.data[1] + qint64(top / 2) * src.linesize[1],
        src.data[2] + qint64(top / 2) * src.linesize[2],
        nullptr,
    };
    uint8_t *const scratchData[4] = {scratch.data(), nullptr, nullptr, nullptr};
    const int scratchLines[4] = {scratchLine, 0, 0, 0};
    if (!convertRows(bottomSrc, src.linesize, src.width, bottom, scratchData, scratchLines,
                     format))
        return false;
    for (int y = 0; y < bottom; ++y) {
        // Only the visible pixels are copied, so the converter's overrun stays in the scratch rows
        // and the caller's last row ends at its last pixel.
        std::memcpy(dst + qint64(top + y) * dstLine, scratch.data() + qint64(y) * scratchLine,
                    size_t(packedLine));
    }
    return true;
}

} // namespace

bool frameToRgba(IfFrame *picture, uchar *dst, int dstBytesPerLine)
{
    return frameToPacked(picture, dst, dstBytesPerLine, AV_PIX_FMT_RGBA, 4);
}

bool frameToRgb24(IfFrame *picture, uchar *dst, int dstBytesPerLine)
{
    // The byte count must match the format, as it sizes both the row checks and the scratch
    // buffer.
    return frameToPacked(picture, dst, dstBytesPerLine, AV_PIX_FMT_RGB24, 3);
}
