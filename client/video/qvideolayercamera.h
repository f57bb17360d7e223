#pragma once

#include "client/video/qvideolayereventface.h"
#include "client/video/qvideorectramp.h"
#include "core/app/ifframe.h"
#include "core/app/qifptr.h"

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QVector>

#include <memory>

class QWidget;
class KivInterface;
class QVideoUtils;
class VideoDisplayInterfaceEx;
class VideoRendererCopyInterface;
class VideoRendererGlInterface;
class VideoRendererTextureCopyInterface;
class VideoRendererTextureInterface;
class VideoRendererTextureRGBInterface;
class VideoRendererTextureYUVInterface;

// Overlay layer 20: the camera pictures. Every decoded picture of a tile is
// loaded into a texture (YUV when the renderer has shaders, RGB otherwise),
// cropped to the area's digital zoom, and drawn over the tile's picture
// rectangle; a zoom change glides over ZoomTicks render ticks, refilling the
// texture from the tile's last picture on every tick. An opaque tile (its
// fade-in done) whose zoom rests takes a shorter way where the renderer can
// copy pictures: each picture is scaled and converted on the CPU to exactly
// the picture rectangle in the window's pixel format and copied there
// unscaled, which a software rasteriser does as a memory copy instead of
// shading every pixel. A mouse press on a tile
// makes its camera current; the context menu offers "Snapshot" and, for the
// administrator, "Remove this camera" and the stream choice.
//
// Threading: constructed on the GUI thread. event, actions and setZoom run on
// the GUI thread and take the display mutex; removeVideoChannel runs on the
// GUI thread without it. Everything else runs on the video thread under the
// display mutex.
class QVideoLayerCamera : public QObject, public QVideoLayerEventFace,
      public VideoLayerDamageInterface, public VideoLayerCoverInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface VideoLayerDamageInterface VideoLayerCoverInterface)

public:
    static constexpr qint64 ZoomTicks = 10;

    QVideoLayerCamera(KivInterface *app, QWidget *widget, VideoDisplayInterfaceEx *display);
    ~QVideoLayerCamera() override;

    bool layerEvent(QEvent *e) override;
    QList<QAction *> actions(const QPoint &pos, int tile) override;
    void start(IfTaskScheduler *videoScheduler) override;
    void frame(int tile, IfFrame *frame) override;
    void paint() override;
    void geometryChanged() override;
    void tilesChanged() override;
    void stop() override;
    // VideoLayerDamageInterface
    bool damage(QRegion *region) override;
    // VideoLayerCoverInterface: the picture rectangles the next paint copies.
    QRegion cover() override;

    // Size of the texture for a picture of `picture` size in a picture
    // rectangle of `rect` size: the aspect fit, each side rounded up to even,
    // never larger than the picture in both directions.
    static QSize targetTextureSize(const QSize &picture, const QSize &rect);

    // The texture a tile draws (null when none); video thread.
    VideoRendererTextureInterface *texture(int tile) const;
    // The texture a tile copies, when its newest picture went that way.
    VideoRendererTextureCopyInterface *copyTexture(int tile) const;
    // The zoom the tile's texture was last filled with.
    QRect uploadedZoom(int tile) const;
    // The tile's zoom animation now.
    QRectF zoomValue(int tile) const;
    IfFrame *lastFrame(int tile) const;
    int contextTile() const { return m_contextTile; }

protected slots:
    void setZoom(int area, QRect zoom);
    void removeVideoChannel();

private:
    void uploadPicture(int tile, IfFrame *frame);
    // The tile's picture may be copied now: opaque, zoom at rest, a
    // renderer that copies.
    bool canCopy(int tile) const;
    bool copyPicture(int tile, IfFrame *frame, const QRect &zoom);
    // The tile's copy texture holds its newest picture as the next paint
    // shows it, with nothing to load again first.
    bool copiesAsIs(int tile) const;
    void deleteTextures();

    bool m_yuvMode = false;
    int m_contextTile = -1;
    QWidget *m_widget;
    VideoRendererGlInterface *m_renderer;
    VideoDisplayInterfaceEx *m_display;
    QVector<VideoRendererTextureRGBInterface *> m_rgbTextures; // owned
    QVector<VideoRendererTextureYUVInterface *> m_yuvTextures; // owned
    QVector<VideoRendererTextureCopyInterface *> m_copyTextures; // owned
    // The tile's newest picture is in its copy texture (else in the other).
    QVector<bool> m_copied;
    VideoRendererCopyInterface *m_copier = nullptr;
    KivInterface *m_app;
    QVector<QRect> m_uploadedZoom;
    QVector<QVideoRectRamp> m_zoomAnimations;
    QVector<QIfPtr<IfFrame>> m_lastFrames;
    std::unique_ptr<QVideoUtils> m_converter;
};
