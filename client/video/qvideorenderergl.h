#pragma once

#include "client/base/videorendererinterface.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <QtOpenGL/QOpenGLBuffer>
#include <QtGui/QOpenGLFunctions>

#include <memory>

class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;
class QSurface;

// The OpenGL renderer of one QVideoGlWidget: three small shader programs
// (YUV to RGB, solid colour, texture with alpha), one shared vertex buffer and
// drawing in widget pixel coordinates.
//
// The scene must last from tick to tick, so that a tick may redraw only what
// changed (clipped with the scissor, one rectangle at a time, skipping draws
// outside every rectangle). Where a swap copies the back buffer to the window
// and leaves it as it was (software rasterisers), the back buffer itself
// keeps the scene and present() only swaps; the first present finds that out
// with a one-pixel probe. Elsewhere the scene is drawn into a framebuffer
// object of the view's size that present() copies to the back buffer before
// the swap; without framebuffer objects every drawing tick draws all
// (keepsScene() is false). A new or resized scene is kept from the moment
// every pixel of it was cleared or copied again (however clipped).
//
// Made on the GUI thread without touching GL; used on the thread that owns
// the context (the video thread while a display runs), under the display
// mutex. Every GL operation makes the context current first.
class QVideoRendererGl : public QObject, public VideoRendererGlInterface,
                         public VideoRendererCopyInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoRendererInterface VideoRendererGlInterface VideoRendererCopyInterface)

public:
    // `context` and `surface` are not owned and must outlive the renderer.
    QVideoRendererGl(QOpenGLContext *context, QSurface *surface);
    ~QVideoRendererGl() override;

    // VideoRendererInterface
    void init() override;
    VideoRendererTextureRGBInterface *createTextureRGB(int width, int height) override;
    VideoRendererTextureYUVInterface *createTextureYUV(int width, int height) override;
    bool hasShaders() override;
    void clear(const QColor &color) override;
    void drawLine(const QPointF &from, const QPointF &to, const QColor &color) override;
    void drawLine(const QPoint &from, const QPoint &to, const QColor &color) override;
    void fillRect(const QRectF &rect, const QColor &color) override;
    void fillRect(const QRect &rect, const QColor &color) override;
    void drawRect(const QRectF &rect, const QColor &color) override;
    void drawRect(const QRect &rect, const QColor &color) override;
    QSize size() override;
    void resize(const QSize &size) override;
    void beginFrame() override;
    void setClipRegion(const QRegion &region) override;
    bool keepsScene() override;
    bool present() override;
    void doneCurrent() override;
    QOpenGLContext *context() override;

    // VideoRendererCopyInterface
    VideoRendererTextureCopyInterface *createTextureCopy(int width, int height) override;

    // Used by the textures.
    QOpenGLFunctions *gl() { return &m_gl; }
    // Makes the context current on its surface (nothing when it already is).
    bool makeCurrent();
    bool hasNpotTextures();
    void setActiveTexture(int unit);
    // A textured quad: 4 vertices and 4 texture coordinates, 2 floats each,
    // in triangle-strip order, covering `bounds` (widget pixels).
    void drawTexture(const float *vertices, const float *texCoords, GLuint texture, qreal alpha,
                     const QRectF &bounds);
    // The YUV quad bracket: program and buffer bound, quad and uniforms set;
    // the texture issues the draw call in between.
    bool beginYuv();
    void setYuvQuad(const float *vertices, const float *texCoords, qreal alpha);
    void endYuv();
    // Copies the colour buffer of the framebuffer object `source`, whose
    // bottom row is the picture's top, to `rect` (widget pixels, the source's
    // size) of the framebuffer drawn to, within the clip region.
    bool copyPicture(GLuint source, const QRect &rect);
    // Pictures copied and textured quads drawn since the renderer was made.
    int pictureCopies() const { return m_pictureCopies; }
    // The scene as drawn so far, top row first (for checks; reads the GPU).
    QImage sceneImage();
    int texturedQuads() const { return m_texturedQuads; }
    // Runs `draw` once per clip rectangle that `bounds` (widget pixels)
    // touches, with the scissor on that rectangle; once without clipping.
    template <class Draw>
    void clipped(const QRectF &bounds, Draw &&draw)
    {
        if (!m_clipping) {
            draw();
            return;
        }
        for (const QRect &clip : std::as_const(m_clipRects)) {
            if (!bounds.intersects(QRectF(clip)))
                continue;
            scissor(clip);
            draw();
        }
    }

    // Test seam: behave as if the GL implementation had no non-power-of-two
    // texture support.
    void setPowerOfTwoTextures(bool force) { m_forcePowerOfTwo = force; }

private:
    void drawColored(const float *vertices, int count, GLenum primitive, const QColor &color,
                     const QRectF &bounds);
    void scissor(const QRect &clip);
    // The framebuffer that holds the scene.
    GLuint sceneTarget() const;
    // Records pixels replaced whole; the scene is whole once all were.
    void markWritten(const QList<QRect> &rects);
    // The scene's pixels are undefined again (a new target or size).
    void markUndefined();
    // The scene target of the view size, made when missing or of another size.
    void ensureScene();
    // Whether the back buffer outlives a swap unchanged; the window's back
    // buffer holds the scene (`m_scene` drawn into it) when called.
    bool probePreservedBackBuffer(GLuint target);
    // Copies the scene object to the framebuffer `target`, which stays bound.
    void blitScene(GLuint target);
    // Pixel to device coordinates for the current view size.
    float deviceX(double x) const;
    float deviceY(double y) const;

    QOpenGLFunctions m_gl;
    QOpenGLContext *m_context;
    QSurface *m_surface;
    std::unique_ptr<QOpenGLShaderProgram> m_yuvProgram;
    std::unique_ptr<QOpenGLShaderProgram> m_textureProgram;
    std::unique_ptr<QOpenGLShaderProgram> m_colorProgram;
    QOpenGLBuffer m_vertexBuffer{QOpenGLBuffer::VertexBuffer};
    QSize m_viewSize;
    std::unique_ptr<QOpenGLFramebufferObject> m_scene;
    // Every pixel of the scene was written (cleared or copied) since it was
    // made; until then `m_written` holds what was.
    bool m_sceneWhole = false;
    QRegion m_written;
    enum class BackBuffer { Unknown, Preserved, Undefined };
    BackBuffer m_backBuffer = BackBuffer::Unknown;
    bool m_clipping = false;
    QList<QRect> m_clipRects;
    bool m_programsReady = false;
    bool m_functionsReady = false;
    bool m_forcePowerOfTwo = false;
    int m_pictureCopies = 0;
    int m_texturedQuads = 0;
};
