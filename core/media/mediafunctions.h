#pragma once

#include <QtCore/QtGlobal>

#include <cstddef>
#include <cstdint>

class IfFrame;

// Helpers shared by the decoders, the frame converter and the display side.

// FFmpeg's aligned allocator, so that frame data suits its SIMD code.
void *mediaMalloc(std::size_t size);
void mediaFree(void *p);

// Copies `length` bytes and answers true.
bool copyFrameBytes(const void *src, void *dst, std::size_t length);

// The three planes of a YUV 4:2:0 picture as pointers and strides, sized by the
// picture's metadata width and height.
struct PicturePlanes
{
    std::uint8_t *data[4] = {};
    int linesize[4] = {};
    int width = 0;
    int height = 0;
};

// Fills `planes` for a picture (format 20) whose planes, at its metadata size
// with chroma rounded up, lie inside its buffer. False for a null frame,
// another format, a size below 1 or a plane table that points outside the
// buffer: nothing is then read from the picture.
bool picturePlanes(IfFrame *picture, PicturePlanes &planes);

// The plane pointers of `planes` from pixel (left, top) on, both even (the
// chroma planes start at half of each); the strides stay those of `planes`.
void planesFrom(const PicturePlanes &planes, int left, int top, const std::uint8_t *out[4]);

// Convert a picture (format 20, used size above 0) into packed RGBA (4 bytes a
// pixel, red first) or RGB24 at the picture's own size. `dstBytesPerLine` is
// the distance between destination rows; 0 means packed rows (width * 4 or
// width * 3), and a positive value below that is refused. The destination
// must hold height rows; nothing is written past the last pixel of the last
// row, while padding between rows may be overwritten. False when nothing was
// converted.
bool frameToRgba(IfFrame *picture, uchar *dst, int dstBytesPerLine = 0);
bool frameToRgb24(IfFrame *picture, uchar *dst, int dstBytesPerLine = 0);
