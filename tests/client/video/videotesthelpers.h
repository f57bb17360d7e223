#pragma once

// Pictures, frames and textures shared by the video tests.

#include "client/base/videorendererinterface.h"
#include "core/app/ifframe.h"
#include "core/app/qifptr.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>

#include <functional>

namespace videotest {

struct Yuv
{
    int y = 16;
    int u = 128;
    int v = 128;
};

// A YUV 4:2:0 picture from the pool whose samples come from `sample`
// (called per luma pixel; chroma takes the value at the top-left pixel of
// each 2 x 2 block).
QIfPtr<IfFrame> makePicture(IfFrameAllocator *pool, int width, int height,
                            const std::function<Yuv(int x, int y)> &sample);
// A status text frame (format 21).
QIfPtr<IfFrame> makeText(IfFrameAllocator *pool, const QString &text);

// The colour the renderer's YUV program makes of a sample, 0..255 per channel.
QColor expectedRgb(const Yuv &yuv);

// An RGB texture that only records what it was given.
class RecordingTexture : public VideoRendererTextureRGBInterface
{
public:
    explicit RecordingTexture(QSize size) : m_size(size) {}

    void draw(const QPointF &, qreal) override {}
    void draw(const QPoint &, qreal) override {}
    bool draw(const QRectF &, qreal) override { return true; }
    bool draw(const QRect &, qreal) override { return true; }
    bool draw(const QPoint &, const QSize &, qreal) override { return true; }
    QSize size() override { return m_size; }
    QSize pictureSize() override { return picture; }

    bool setImage(const QImage &image) override
    {
        ++uploads;
        lastImage = image;
        picture = image.size();
        return true;
    }
    bool setData(const uchar *rgba, int bytesPerLine, const QSize &size) override
    {
        ++uploads;
        picture = size;
        lastBytesPerLine = bytesPerLine;
        data = QByteArray(reinterpret_cast<const char *>(rgba), bytesPerLine * size.height());
        return true;
    }

    // The recorded RGBA pixel.
    QColor pixel(int x, int y) const
    {
        const auto *p = reinterpret_cast<const uchar *>(data.constData()) + y * lastBytesPerLine
                        + x * 4;
        return QColor(p[0], p[1], p[2], p[3]);
    }

    int uploads = 0;
    QImage lastImage;
    QSize picture;
    int lastBytesPerLine = 0;
    QByteArray data;

private:
    QSize m_size;
};

} // namespace videotest
