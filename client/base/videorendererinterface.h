#pragma once

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>

class QImage;
class QRegion;
class QOpenGLContext;
class QWidget;
class IfFrame;

// A picture held by the renderer: drawn into a rectangle of the widget (pixel
// coordinates, origin top-left, y down) with an overall alpha.
//
// Threading: made, used and deleted on the video thread while the renderer's
// context can be made current (under the display mutex). Owned by the layer
// that made it; must be deleted before the renderer.
class VideoRendererTextureInterface
{
public:
    // Deletes the GL texture(s).
    virtual ~VideoRendererTextureInterface() = default;

    // The picture at its own size.
    virtual void draw(const QPointF &topLeft, qreal alpha) = 0;
    virtual void draw(const QPoint &topLeft, qreal alpha) = 0;
    // The picture stretched into the rectangle; true when GL reported no error.
    virtual bool draw(const QRectF &rect, qreal alpha) = 0;
    virtual bool draw(const QRect &rect, qreal alpha) = 0;
    virtual bool draw(const QPoint &topLeft, const QSize &size, qreal alpha) = 0;
    // The allocated texture size (a power of two per side without
    // non-power-of-two support).
    virtual QSize size() = 0;
    // The size of the picture last loaded.
    virtual QSize pictureSize() = 0;
};

// An RGBA picture.
class VideoRendererTextureRGBInterface : public VideoRendererTextureInterface
{
public:
    // Loads the image (converted to ARGB32 when needed); false when it does
    // not fit or GL failed. The texture keeps its content on failure.
    virtual bool setImage(const QImage &image) = 0;
    // Loads packed RGBA pixels (red first).
    virtual bool setData(const uchar *rgba, int bytesPerLine, const QSize &size) = 0;
};

#define VideoRendererTextureRGBInterface_iid "com.tesmo.Kiv.VideoRendererTextureRGBInterface/1.0"
Q_DECLARE_INTERFACE(VideoRendererTextureRGBInterface, VideoRendererTextureRGBInterface_iid)

// A decoded YUV 4:2:0 picture, converted to RGB by the renderer's shader.
class VideoRendererTextureYUVInterface : public VideoRendererTextureInterface
{
public:
    // Uploads the planes of a picture (format 20) straight from the frame;
    // false for other frames or one larger than the texture.
    virtual bool setFrame(IfFrame *frame) = 0;
};

#define VideoRendererTextureYUVInterface_iid "com.tesmo.Kiv.VideoRendererTextureYUVInterface/1.0"
Q_DECLARE_INTERFACE(VideoRendererTextureYUVInterface, VideoRendererTextureYUVInterface_iid)

// A picture in the window's own pixel format, copied to the window pixel for
// pixel: no scaling, no blending, no filtering. Same threading and ownership
// as the textures above.
class VideoRendererTextureCopyInterface
{
public:
    virtual ~VideoRendererTextureCopyInterface() = default;

    // The picture size, fixed when made.
    virtual QSize size() = 0;
    // Loads rows of B, G, R, A bytes, top row first, of exactly size();
    // false otherwise or when GL failed.
    virtual bool setData(const uchar *bgra, int bytesPerLine, const QSize &size) = 0;
    // Copies the picture with its top-left corner at `topLeft` (widget
    // pixels), within the clip region; true when GL reported no error.
    virtual bool copyTo(const QPoint &topLeft) = 0;
};

#define VideoRendererTextureCopyInterface_iid "com.tesmo.Kiv.VideoRendererTextureCopyInterface/1.0"
Q_DECLARE_INTERFACE(VideoRendererTextureCopyInterface, VideoRendererTextureCopyInterface_iid)

// A renderer that can copy pictures to the window instead of drawing them
// (an optional face of a renderer).
class VideoRendererCopyInterface
{
public:
    virtual ~VideoRendererCopyInterface() = default;

    // A texture of that size for copying, owned by the caller; null where
    // the renderer cannot copy (no framebuffer objects or blits).
    virtual VideoRendererTextureCopyInterface *createTextureCopy(int width, int height) = 0;
};

#define VideoRendererCopyInterface_iid "com.tesmo.Kiv.VideoRendererCopyInterface/1.0"
Q_DECLARE_INTERFACE(VideoRendererCopyInterface, VideoRendererCopyInterface_iid)

// Drawing of one OpenGL widget, in widget pixel coordinates (origin top-left,
// y down), with source-alpha blending over what lies below.
//
// Threading: made on the GUI thread (no GL call), then used only on the video
// thread under the display mutex; every drawing call makes the context
// current first. Owned and deleted by its display.
class VideoRendererInterface
{
public:
    virtual ~VideoRendererInterface() = default;

    // GL state, shader programs and the vertex buffer (display start).
    virtual void init() = 0;
    // New textures of that picture size; the caller owns them. YUV needs shaders.
    virtual VideoRendererTextureRGBInterface *createTextureRGB(int width, int height) = 0;
    virtual VideoRendererTextureYUVInterface *createTextureYUV(int width, int height) = 0;
    virtual bool hasShaders() = 0;
    // Clears the surface (within the clip region); the alpha of the result is 0.
    virtual void clear(const QColor &color) = 0;
    virtual void drawLine(const QPointF &from, const QPointF &to, const QColor &color) = 0;
    virtual void drawLine(const QPoint &from, const QPoint &to, const QColor &color) = 0;
    virtual void fillRect(const QRectF &rect, const QColor &color) = 0;
    virtual void fillRect(const QRect &rect, const QColor &color) = 0;
    // Outlines the rectangle; the pixels it may touch are
    // videoOutlineReach(rect), past the rectangle on every side.
    virtual void drawRect(const QRectF &rect, const QColor &color) = 0;
    virtual void drawRect(const QRect &rect, const QColor &color) = 0;
    // The pixel space of all drawing (the last size given to resize).
    virtual QSize size() = 0;
    virtual void resize(const QSize &size) = 0;
    // Makes the context current with the scene as the target of drawing.
    virtual void beginFrame() = 0;
    // Restricts all drawing, clear included, to the region (widget pixels);
    // an empty region lifts the restriction.
    virtual void setClipRegion(const QRegion &region) = 0;
    // The scene keeps what was drawn from one tick to the next, so that a
    // tick may redraw a part of it only. False: every drawing tick draws all.
    virtual bool keepsScene() = 0;
    // Shows the scene on the window; false when it was not shown (an
    // unexposed window, no context).
    virtual bool present() = 0;
    // Releases the context on the current thread.
    virtual void doneCurrent() = 0;
};

#define VideoRendererInterface_iid "com.tesmo.Kiv.VideoRendererInterface/1.0"
Q_DECLARE_INTERFACE(VideoRendererInterface, VideoRendererInterface_iid)

// The pixels that drawRect(rect) may touch: its line loop runs along the
// rectangle's right and bottom edges plus one, and a line on a pixel border
// lands on either side of it. Layers report this as their damage.
inline QRect videoOutlineReach(const QRectF &rect)
{
    return rect.normalized().adjusted(-1, -1, 2, 2).toAlignedRect();
}

// The OpenGL renderer, with its context.
class VideoRendererGlInterface : public VideoRendererInterface
{
public:
    // The widget's OpenGL context (not owned).
    virtual QOpenGLContext *context() = 0;
};

#define VideoRendererGlInterface_iid "com.tesmo.Kiv.VideoRendererGlInterface/1.0"
Q_DECLARE_INTERFACE(VideoRendererGlInterface, VideoRendererGlInterface_iid)

// Maker of renderers; the display factory keeps one.
class VideoRendererFactoryInterface
{
public:
    virtual ~VideoRendererFactoryInterface() = default;

    virtual QString name() = 0;
    // A renderer for the widget, or null when the widget is not a video GL
    // widget with an OpenGL context. The caller owns it.
    virtual VideoRendererInterface *create(QWidget *widget) = 0;
};
