#pragma once

#include "client/base/videorendererinterface.h"

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtGui/qopengl.h>

class QVideoRendererGl;

// One picture in the window's pixel format (B, G, R, A bytes), held in a
// texture that is a framebuffer object's colour buffer, and copied to the
// scene with a blit of the same size: no filtering, blending or scaling, so a
// software rasteriser copies memory instead of shading every pixel. Made by
// QVideoRendererGl::createTextureCopy; video thread only; deleted by its
// owner before the renderer.
class QVideoRendererGlTextureCopy : public QObject, public VideoRendererTextureCopyInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoRendererTextureCopyInterface)

public:
    QVideoRendererGlTextureCopy(QVideoRendererGl *renderer, int width, int height);
    ~QVideoRendererGlTextureCopy() override;

    // False when the texture or its framebuffer object could not be made.
    bool isValid() const { return m_framebuffer != 0; }

    QSize size() override { return m_size; }
    bool setData(const uchar *bgra, int bytesPerLine, const QSize &size) override;
    bool copyTo(const QPoint &topLeft) override;

private:
    QVideoRendererGl *m_renderer;
    QSize m_size;
    GLuint m_texture = 0;
    GLuint m_framebuffer = 0;
};
