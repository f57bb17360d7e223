#pragma once

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtGui/qopengl.h>

class QVideoRendererGl;

// What the renderer's RGB and YUV textures share: the renderer, the picture
// and texture sizes, the allocation of one empty texture and the corners of
// the quad a picture is drawn into. Video thread only.
class QVideoRendererGlTextureBase : public QObject
{
public:
    // The texture side for a picture side: the side itself with
    // non-power-of-two support, else the next power of two (1 for 0 or 1).
    static int textureSide(int side, bool npot);

protected:
    // `width` x `height` is the picture size; the texture size follows from it.
    QVideoRendererGlTextureBase(QVideoRendererGl *renderer, int width, int height);

    // Gives the bound texture linear filtering, clamped edges and empty
    // storage of that size in a format with one byte per component.
    void allocate(GLenum format, int width, int height);
    // The rectangle (widget pixels) as the four corners of a triangle strip in
    // GL's coordinates: bottom left, bottom right, top left, top right. False
    // when nothing can be drawn: an empty view or texture, or no context.
    bool corners(const QRectF &rect, float vertices[8]);

    QVideoRendererGl *m_renderer;
    QSize m_pictureSize;
    QSize m_textureSize;
};

// A texture of the renderer as the texture interface `Interface`: the draw
// overloads all end in draw(const QRectF &, qreal), which the texture itself
// gives.
template<class Interface>
class QVideoRendererGlTexture : public QVideoRendererGlTextureBase, public Interface
{
public:
    using Interface::draw;

    void draw(const QPointF &topLeft, qreal alpha) override
    {
        draw(QRectF(topLeft, QSizeF(m_pictureSize)), alpha);
    }
    void draw(const QPoint &topLeft, qreal alpha) override { draw(topLeft, m_pictureSize, alpha); }
    bool draw(const QRect &rect, qreal alpha) override
    {
        return draw(rect.topLeft(), rect.size(), alpha);
    }
    bool draw(const QPoint &topLeft, const QSize &size, qreal alpha) override
    {
        return draw(QRectF(QPointF(topLeft), QSizeF(size)), alpha);
    }
    QSize size() override { return m_textureSize; }
    QSize pictureSize() override { return m_pictureSize; }

protected:
    using QVideoRendererGlTextureBase::QVideoRendererGlTextureBase;
};
