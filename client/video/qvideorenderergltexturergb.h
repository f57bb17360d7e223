#pragma once

#include "client/base/videorendererinterface.h"

#include <QtCore/QObject>
#include <QtGui/qopengl.h>

class QVideoRendererGl;

// One RGBA picture in one GL texture of the renderer's context. Made by
// QVideoRendererGl::createTextureRGB; video thread only; deleted by its owner
// before the renderer.
class QVideoRendererGlTextureRGB : public QObject, public VideoRendererTextureRGBInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoRendererTextureRGBInterface)

public:
    // `width` x `height` is the picture size; storage is allocated at once.
    QVideoRendererGlTextureRGB(QVideoRendererGl *renderer, int width, int height);
    ~QVideoRendererGlTextureRGB() override;

    void draw(const QPointF &topLeft, qreal alpha) override;
    void draw(const QPoint &topLeft, qreal alpha) override;
    bool draw(const QRectF &rect, qreal alpha) override;
    bool draw(const QRect &rect, qreal alpha) override;
    bool draw(const QPoint &topLeft, const QSize &size, qreal alpha) override;
    QSize size() override;
    QSize pictureSize() override;

    bool setImage(const QImage &image) override;
    bool setData(const uchar *rgba, int bytesPerLine, const QSize &size) override;

    // The texture side for a picture side: the side itself with
    // non-power-of-two support, else the next power of two (1 for 0 or 1).
    static int textureSide(int side, bool npot);

private:
    bool upload(const uchar *data, int bytesPerLine, const QSize &size, GLenum format);

    QVideoRendererGl *m_renderer;
    QSize m_pictureSize;
    QSize m_textureSize;
    GLuint m_texture = 0;
};
