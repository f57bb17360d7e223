#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include "core/media/qframeconverter.h"

struct SwsContext;

class IfFrame;
class IfFrameAllocator;
class VideoRendererTextureCopyInterface;
class VideoRendererTextureInterface;
class VideoRendererTextureRGBInterface;
class VideoRendererTextureYUVInterface;

// Loads decoded pictures into textures: crops to a zoom rectangle (on a
// 0..10000 scale of the picture; (0, 0, 10000, 10000) is the whole picture)
// and scales to an even size that fits the texture. Keeps its scaler and
// RGBA buffer between calls. Owned by one layer; video thread.
class QVideoUtils
{
public:
    // `allocator` (the core frame pool) must outlive this object.
    explicit QVideoUtils(IfFrameAllocator *allocator);
    virtual ~QVideoUtils();

    QVideoUtils(const QVideoUtils &) = delete;
    QVideoUtils &operator=(const QVideoUtils &) = delete;

    // False for a missing frame, one that is not a picture (format 20), or a
    // failed crop and scale; the texture keeps its content then.
    bool toRgbTexture(IfFrame *frame, const QRect &zoom, VideoRendererTextureRGBInterface *texture);
    bool toYuvTexture(IfFrame *frame, const QRect &zoom, VideoRendererTextureYUVInterface *texture);
    // Crops and scales to exactly the texture's size and converts to its
    // pixel format in one pass, with the colours of the renderer's YUV
    // shader (luma less its offset, unscaled; full-range chroma).
    bool toCopyTexture(IfFrame *frame, const QRect &zoom, VideoRendererTextureCopyInterface *texture);
    // The zoomed part's size, rounded down to even, at least 2 x 2 and at
    // most the texture's size (rounded down to even).
    QSize scaledSize(IfFrame *frame, const QRect &zoom, VideoRendererTextureInterface *texture);

private:
    // The scaled crop with one reference for the caller, or null.
    IfFrame *cropAndScale(IfFrame *frame, const QRect &zoom, VideoRendererTextureInterface *texture,
                          QSize *size);

    IfFrameAllocator *m_allocator;
    QFrameConverter m_converter;
    QByteArray m_rgbBuffer; // grows, never shrinks
    // The copy texture's scaler, for the source region and size it was made for.
    SwsContext *m_copySws = nullptr;
    QSize m_copySource;
    QSize m_copyTarget;
};
