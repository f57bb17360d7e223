/*
 * Crops and scales planar 4:2:0 pictures through libswscale. scale() and cropAndScale() check
 * their arguments and return the source itself when nothing would change. Otherwise makePicture()
 * allocates the target, convert() fills it, and the source's metadata is carried over. The scaler
 * context is the only state kept between calls.
 */
#include "core/media/qframeconverter.h"

#include "core/app/ifframe.h"
#include "core/app/qifptr.h"
#include "core/media/mediafunctions.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Odd sizes are refused because a chroma plane has half the width and half the height of the luma
// plane.
bool sizeAccepted(int width, int height)
{
    return width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0;
}

// QRect edges are inclusive, so equal left and right edges still describe a rectangle one unit
// wide.
bool rectAccepted(const QRect &r)
{
    const auto inRange = [](int v) { return v >= 0 && v < QFrameConverter::CropScale; };
    return r.left() <= r.right() && r.top() <= r.bottom() && inRange(r.left())
        && inRange(r.right()) && inRange(r.top()) && inRange(r.bottom());
}

} // namespace

QFrameConverter::~QFrameConverter()
{
    sws_freeContext(m_sws);
}

bool QFrameConverter::isWholePicture(const QRect &rect)
{
    return rect.left() == 0 && rect.top() == 0 && rect.right() == CropScale - 1
        && rect.bottom() == CropScale - 1;
}

QRect QFrameConverter::cropRegion(int width, int height, const QRect &rect)
{
    if (width < 2 || height < 2)
        return {};
    const qint64 w = width, h = height;
    // Spans count both edges, hence the + 1. On a width of 1920, left 2500 and right 7499 give a
    // span of 5000 * 1920 / 10000 = 960, a left edge of 480 and a right edge of 480 + 960 - 1 =
    // 1439.
    const qint64 spanX = (rect.right() - rect.left() + 1) * w / CropScale;
    const qint64 spanY = (rect.bottom() - rect.top() + 1) * h / CropScale;
    qint64 left = (rect.left() * w / CropScale) & ~qint64(1);
    qint64 top = (rect.top() * h / CropScale) & ~qint64(1);
    qint64 right = left + (spanX & ~qint64(1)) - 1;
    qint64 bottom = top + (spanY & ~qint64(1)) - 1;
    // A span that rounds to zero puts the right edge one before the left: 10 units of a 640 pixel
    // width give 10 * 640 / 10000 = 0. One empty direction is enough to replace both spans.
    if (left > right || top > bottom) {
        // Too small to see: show 2 x 2 pixels there.
        right = left + 1;
        bottom = top + 1;
        if (right > w - 1) {
            right = w - 1;
            left = w - 2;
        }
        if (bottom > h - 1) {
            bottom = h - 1;
            top = h - 2;
        }
    }
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

bool QFrameConverter::convert(IfFrame *src, IfFrame *dst, const QRect &region)
{
    PicturePlanes in;
    PicturePlanes out;
    if (!picturePlanes(src, in) || !picturePlanes(dst, out))
        return false;
    // An odd left or top edge would fall between two chroma samples, so the region must start on
    // even pixels.
    if (region.left() < 0 || region.top() < 0 || region.right() >= in.width
        || region.bottom() >= in.height || region.left() % 2 || region.top() % 2)
        return false;

    const uint8_t *planes[4];
    planesFrom(in, region.left(), region.top(), planes);
    // With equal sizes a plain plane copy does the job without the scaler. The source strides stay
    // those of the full picture, since only the start pointers move to the region.
    if (region.width() == out.width && region.height() == out.height) {
        av_image_copy(out.data, out.linesize, planes, in.linesize, AV_PIX_FMT_YUV420P,
                      out.width, out.height);
        return true;
    }
    // Returns the same context while the parameters match, and otherwise frees it and makes a new
    // one, so the result must replace m_sws.
    m_sws = sws_getCachedContext(m_sws, region.width(), region.height(), AV_PIX_FMT_YUV420P,
                                 out.width, out.height, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR,
                                 nullptr, nullptr, nullptr);
    if (!m_sws)
        return false;
    // The slice starts at row 0 because the plane pointers already point at the region's first
    // row.
    sws_scale(m_sws, planes, in.linesize, 0, region.height(), out.data, out.linesize);
    return true;
}

bool QFrameConverter::makePicture(IfFrame *src, IfFrameAllocator *pool, IfFrame **out,
                                  int width, int height, const QRect &region)
{
    IfFrame *fresh = nullptr;
    if (!pool->allocatePicture(&fresh, width, height, 0))
        return false;
    QIfPtr<IfFrame> picture = QIfPtr<IfFrame>::adopt(fresh);
    if (!convert(src, picture, region))
        return false;
    // The picture keeps the source's time, channel and attachments.
    IfFrameMeta *meta = picture->meta();
    // Copied before the setters below, which would otherwise be overwritten with the source's
    // size.
    meta->copyFrom(src->meta());
    meta->setFormat(FrameFormat::Yuv420);
    meta->setWidth(width);
    meta->setHeight(height);
    return picture.copyTo(out);
}

bool QFrameConverter::scale(IfFrame *picture, IfFrameAllocator *pool, IfFrame **out, int width,
                            int height)
{
    if (!picture || !pool || !out || picture->meta()->format() != FrameFormat::Yuv420
        || !sizeAccepted(width, height))
        return false;
    IfFrameMeta *meta = picture->meta();
    if (meta->width() == width && meta->height() == height) {
        picture->addRef();
        *out = picture;
        return true;
    }
    return makePicture(picture, pool, out, width, height,
                       QRect(0, 0, meta->width(), meta->height()));
}

bool QFrameConverter::cropAndScale(IfFrame *picture, IfFrameAllocator *pool, IfFrame **out,
                                   int width, int height, const QRect &rect)
{
    if (!picture || !pool || !out || picture->meta()->format() != FrameFormat::Yuv420
        || !sizeAccepted(width, height) || !rectAccepted(rect))
        return false;
    IfFrameMeta *meta = picture->meta();
    const bool whole = isWholePicture(rect);
    if (whole && meta->width() == width && meta->height() == height) {
        picture->addRef();
        *out = picture;
        return true;
    }
    // The whole picture bypasses cropRegion(), whose rounding would cut a width of 101 to 100.
    const QRect region = whole ? QRect(0, 0, meta->width(), meta->height())
                               : cropRegion(meta->width(), meta->height(), rect);
    if (!region.isValid())
        return false;
    return makePicture(picture, pool, out, width, height, region);
}
