#pragma once

#include <QtCore/QRect>

class IfFrame;
class IfFrameAllocator;
struct SwsContext;

// Scales pictures (format 20) and crops them for digital zoom. Keeps one
// scaler context, reused between calls while the sizes stay the same.
//
// Crop rectangles are in units of 1/10000 of the picture: left(), top(),
// right() and bottom() each 0..9999, and (0, 0, 9999, 9999) is the whole
// picture. Edges are rounded down to even pixels so that the chroma planes
// stay aligned with the luma plane.
//
// One thread at a time.
class QFrameConverter
{
public:
    static constexpr int CropScale = 10000;

    QFrameConverter() = default;
    ~QFrameConverter();

    QFrameConverter(const QFrameConverter &) = delete;
    QFrameConverter &operator=(const QFrameConverter &) = delete;

    // A picture of width x height (both positive and even) made from
    // `picture`: the picture itself when it already has that size, else a new
    // one from `pool`. *out gets one reference for the caller.
    bool scale(IfFrame *picture, IfFrameAllocator *pool, IfFrame **out, int width, int height);
    // The part of `picture` inside `rect` scaled to width x height; the
    // picture itself for the whole rectangle at its own size.
    bool cropAndScale(IfFrame *picture, IfFrameAllocator *pool, IfFrame **out, int width,
                      int height, const QRect &rect);

    // The source region, in pixels, that `rect` selects on a picture of
    // width x height (at least 2 x 2); invalid when the picture is smaller.
    static QRect cropRegion(int width, int height, const QRect &rect);

private:
    static bool isWholePicture(const QRect &rect);
    bool convert(IfFrame *src, IfFrame *dst, const QRect &region);
    bool makePicture(IfFrame *src, IfFrameAllocator *pool, IfFrame **out, int width, int height,
                     const QRect &region);

    SwsContext *m_sws = nullptr;
};
