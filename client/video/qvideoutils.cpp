/*
 * Turns a decoded frame into texture content by one of two routes. toRgbTexture and toYuvTexture
 * let cropAndScale produce an intermediate YUV frame, which is then converted to RGBA or uploaded
 * as planes. toCopyTexture skips that frame and has libswscale crop, scale and convert straight
 * into m_rgbBuffer. The buffer is shared with the RGB route, so its bytes are only meaningful
 * until the next call, and both routes pass it on before returning.
 */
#include "client/video/qvideoutils.h"

#include "client/base/videorendererinterface.h"
#include "core/app/ifframe.h"
#include "core/app/qifptr.h"
#include "core/media/mediafunctions.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {
constexpr qint64 ZoomScale = 10000;
// libswscale's SIMD writers work on blocks of pixels and may write past a
// row's end: rows get room for whole blocks, and the buffer room after them.
constexpr int BlockPixels = 64;
constexpr int CopyBytesPerPixel = 4;
// The YUV shader takes 16 steps off luma and does not rescale it; libswscale
// counts brightness in 1/256 of a luma step.
constexpr int ShaderLumaOffset = -16 * 256;
}

QVideoUtils::QVideoUtils(IfFrameAllocator *allocator) : m_allocator(allocator) {}

QVideoUtils::~QVideoUtils()
{
    // sws_freeContext accepts null, so this also holds when no copy texture was ever loaded.
    sws_freeContext(m_copySws);
}

QSize QVideoUtils::scaledSize(IfFrame *frame, const QRect &zoom,
                              VideoRendererTextureInterface *texture)
{
    if (!frame)
        return QSize();
    IfFrameMeta *meta = frame->meta();
    // The product is formed in 64 bits before the division. A width of 1920 with a zoom width of
    // 3333 gives 639, and clearing the low bit makes it 638.
    int w = int(qint64(meta->width()) * zoom.width() / ZoomScale) & ~1;
    int h = int(qint64(meta->height()) * zoom.height() / ZoomScale) & ~1;
    w = qMax(w, 2);
    h = qMax(h, 2);
    // The texture limit is applied after the minimum of 2 and wins over it: a texture one pixel
    // wide yields 0, which cropAndScale then refuses.
    if (texture) {
        const QSize limit = texture->size();
        w = qMin(w, limit.width() & ~1);
        h = qMin(h, limit.height() & ~1);
    }
    return QSize(w, h);
}

IfFrame *QVideoUtils::cropAndScale(IfFrame *frame, const QRect &zoom,
                                   VideoRendererTextureInterface *texture, QSize *size)
{
    if (!frame || !texture || frame->meta()->format() != FrameFormat::Yuv420)
        return nullptr;
    *size = scaledSize(frame, zoom, texture);
    if (size->width() <= 0 || size->height() <= 0)
        return nullptr;
    IfFrame *scaled = nullptr;
    if (!m_converter.cropAndScale(frame, m_allocator, &scaled, size->width(), size->height(),
                                  zoom))
        return nullptr;
    return scaled;
}

bool QVideoUtils::toRgbTexture(IfFrame *frame, const QRect &zoom,
                               VideoRendererTextureRGBInterface *texture)
{
    QSize size;
    auto scaled = QIfPtr<IfFrame>::adopt(cropAndScale(frame, zoom, texture, &size));
    if (!scaled)
        return false;
    const int bytesPerLine = size.width() * 4;
    const qsizetype needed = qsizetype(bytesPerLine) * size.height();
    // After a larger picture the buffer keeps its size, so bytesPerLine and size, not the buffer's
    // length, say which bytes belong to this one.
    if (m_rgbBuffer.size() < needed)
        m_rgbBuffer.resize(needed);
    if (!frameToRgba(scaled, reinterpret_cast<uchar *>(m_rgbBuffer.data()), bytesPerLine))
        return false;
    return texture->setData(reinterpret_cast<const uchar *>(m_rgbBuffer.constData()), bytesPerLine,
                            size);
}

bool QVideoUtils::toYuvTexture(IfFrame *frame, const QRect &zoom,
                               VideoRendererTextureYUVInterface *texture)
{
    QSize size;
    auto scaled = QIfPtr<IfFrame>::adopt(cropAndScale(frame, zoom, texture, &size));
    if (!scaled)
        return false;
    return texture->setFrame(scaled);
}

bool QVideoUtils::toCopyTexture(IfFrame *frame, const QRect &zoom,
                                VideoRendererTextureCopyInterface *texture)
{
    PicturePlanes in;
    if (!texture || !picturePlanes(frame, in))
        return false;
    // The target is the texture's own size, not one from scaledSize, so the region is stretched to
    // fill it whatever its proportions.
    const QSize size = texture->size();
    if (size.isEmpty())
        return false;
    const bool whole = zoom == QRect(0, 0, ZoomScale, ZoomScale);
    const QRect region = whole ? QRect(0, 0, in.width & ~1, in.height & ~1)
                               : QFrameConverter::cropRegion(in.width, in.height, zoom);
    if (region.isEmpty())
        return false;
    // A scaler is bound to its source and target sizes but not to the region's position. Panning a
    // zoom of constant size therefore reuses it; the position enters only through planesFrom.
    if (!m_copySws || m_copySource != region.size() || m_copyTarget != size) {
        sws_freeContext(m_copySws);
        m_copySws = sws_getContext(region.width(), region.height(), AV_PIX_FMT_YUV420P,
                                   size.width(), size.height(), AV_PIX_FMT_BGRA,
                                   SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        // m_copySws is null here, so the next call tries again whatever sizes are stored.
        if (!m_copySws)
            return false;
        int *inverse = nullptr, *table = nullptr;
        int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
        // The defaults are read first because the setter takes all values at once; table, contrast
        // and saturation go back unchanged.
        sws_getColorspaceDetails(m_copySws, &inverse, &srcRange, &table, &dstRange, &brightness,
                                 &contrast, &saturation);
        // Marking the source as full range stops libswscale from stretching luma, and the
        // brightness term takes the offset off instead: luma 16 becomes 0 and 235 becomes 219.
        sws_setColorspaceDetails(m_copySws, sws_getCoefficients(SWS_CS_ITU601), 1, table, 1,
                                 ShaderLumaOffset, contrast, saturation);
        m_copySource = region.size();
        m_copyTarget = size;
    }
    // A width of 100 is padded to 128 pixels, or 512 bytes per line; at a height of 50 the buffer
    // then needs 512 * 51 = 26112 bytes.
    const int line = ((size.width() + BlockPixels - 1) / BlockPixels) * BlockPixels
                     * CopyBytesPerPixel;
    const qsizetype needed = qsizetype(line) * (size.height() + 1);
    if (m_rgbBuffer.size() < needed)
        m_rgbBuffer.resize(needed);
    const uint8_t *planes[4];
    // Cropping is done by moving the plane pointers to the region's corner, while the line sizes
    // stay those of the full picture.
    planesFrom(in, region.left(), region.top(), planes);
    uint8_t *const out[4] = {reinterpret_cast<uint8_t *>(m_rgbBuffer.data()), nullptr, nullptr,
                             nullptr};
    const int outLines[4] = {line, 0, 0, 0};
    // sws_scale returns the number of lines written; with any other count the texture is left
    // untouched.
    if (sws_scale(m_copySws, planes, in.linesize, 0, region.height(), out, outLines)
        != size.height())
        return false;
    return texture->setData(reinterpret_cast<const uchar *>(m_rgbBuffer.constData()), line, size);
}
