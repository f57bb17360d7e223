#pragma once

#include "client/base/videorendererinterface.h"
#include "client/video/qvideorenderergltexture.h"

// One RGBA picture in one GL texture of the renderer's context. Made by
// QVideoRendererGl::createTextureRGB; video thread only; deleted by its owner
// before the renderer.
class QVideoRendererGlTextureRGB : public QVideoRendererGlTexture<VideoRendererTextureRGBInterface>
{
    Q_OBJECT
    Q_INTERFACES(VideoRendererTextureRGBInterface)

public:
    // `width` x `height` is the picture size; storage is allocated at once.
    QVideoRendererGlTextureRGB(QVideoRendererGl *renderer, int width, int height);
    ~QVideoRendererGlTextureRGB() override;

    using QVideoRendererGlTexture::draw;
    bool draw(const QRectF &rect, qreal alpha) override;

    bool setImage(const QImage &image) override;
    bool setData(const uchar *rgba, int bytesPerLine, const QSize &size) override;

private:
    bool upload(const uchar *data, int bytesPerLine, const QSize &size, GLenum format);

    GLuint m_texture = 0;
};
