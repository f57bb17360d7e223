#include "client/video/qvideoutils.h"

#include "client/base/videorendererinterface.h"
#include "core/app/ifframe.h"
#include "core/app/qifptr.h"
#include "core/media/mediafunctions.h"

namespace {
constexpr qint64 ZoomScale = 10000;
}

QVideoUtils::QVideoUtils(IfFrameAllocator *allocator) : m_allocator(allocator) {}

QVideoUtils::~QVideoUtils() = default;

QSize QVideoUtils::scaledSize(IfFrame *frame, const QRect &zoom,
                              VideoRendererTextureInterface *texture)
{
    if (!frame)
        return QSize();
    IfFrameMeta *meta = frame->meta();
    int w = int(qint64(meta->width()) * zoom.width() / ZoomScale) & ~1;
    int h = int(qint64(meta->height()) * zoom.height() / ZoomScale) & ~1;
    w = qMax(w, 2);
    h = qMax(h, 2);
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
