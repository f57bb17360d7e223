#pragma once

#include "client/base/inputdevicecontextinterface.h"
#include "client/video/qvideolayereventface.h"
#include "client/video/qvideorectramp.h"
#include "client/video/qvideovalueramp.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QRect>
#include <QtCore/QVector>
#include <QtGui/QColor>

#include <memory>
#include <tuple>

class QWidget;
class KivInterface;
class QVideoUtils;
class VideoDisplayInterfaceEx;
class VideoRendererGlInterface;
class VideoRendererTextureRGBInterface;

// Overlay layer 50: edits the digital zoom of the layout's areas with the
// mouse while the input context is ZOOM (rubber band on an unzoomed picture,
// grab-and-pan on a zoomed one, a navigator in the bottom-right corner, the
// wheel, the right button to unzoom, coloured regions showing other tiles'
// zoom of the same camera), and in every context draws position bars along
// the bottom and right edges of zoomed pictures. Zoom rectangles are on a
// 0..10000 scale of the picture; the layout settings keep them.
//
// Threading: constructed on the GUI thread; event and the slots run there
// under the display mutex. Everything else runs on the video thread under
// the same mutex.
class QVideoLayerZoom : public QObject, public QVideoLayerEventFace,
      public VideoLayerDamageInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface VideoLayerDamageInterface)

public:
    struct ZoomRegion
    {
        int tile = -1; // the tile whose zoom it shows
        QRect zoom;
    };

    static constexpr int ZoomScale = 10000;
    static const QRect FullPicture;
    static constexpr QSize NavigatorSize {256, 196};
    static constexpr qint64 SelectionTicks = 10;
    // Wheel zooming in stops before the zoom gets this small (tenfold).
    static constexpr int MinimumZoomSide = 1000;

    QVideoLayerZoom(KivInterface *app, QWidget *widget, VideoDisplayInterfaceEx *display);
    ~QVideoLayerZoom() override;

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

    // Conversions between a picture rectangle in pixels (inclusive edges)
    // and the 0..10000 scale, truncating.
    static QPoint toZoomPoint(const QPoint &p, const QRect &picture);
    static QRect toZoomRect(const QRect &q, const QRect &picture);
    static QRect fromZoomRect(const QRect &zoom, const QRect &picture);
    // Where the navigator of a picture rectangle goes; empty when too small.
    static QRect navigatorRect(const QRect &picture);

    // State for inspection.
    bool isSelecting() const { return m_selecting; }
    bool isPanning() const { return m_panning; }
    bool isRegionDrag() const { return m_regionDrag; }
    bool isNavigatorDrag() const { return m_navigatorDrag; }
    bool isNavigatorShown() const { return m_navigatorShown; }
    int navigatorTile() const { return m_navigatorTile; }
    QRect shownNavigatorRect() const { return m_navigatorRect; }
    qreal navigatorAlpha() const { return m_navigatorAlpha.value(); }
    bool navigatorPictureValid() const { return m_navigatorPictureValid; }
    QRectF selectionTarget() const { return m_selectionTarget; }
    int dragTile() const { return m_dragTile; }
    QList<ZoomRegion> regions(int tile) const;
    QRect zoomRect(int tile) const;
    // (tile under pos, tile of the region under pos or -1); (-1, -1) outside.
    QPair<int, int> regionUnder(const QPoint &pos) const;

protected slots:
    void inputContextChanged(InputContext context);
    void zoomChanged(int item, QRect zoom);

private:
    bool isZoomContext() const;
    bool press(const QPoint &pos, Qt::MouseButton button);
    bool release(const QPoint &pos);
    bool move(const QPoint &pos);
    bool wheel(const QPoint &pos, int delta);

    void makeCurrent(int tile);
    void setZoom(int tile, const QRect &zoom);
    QRect zoom(int tile) const;
    bool isZoom(int tile) const;

    void rubberBandStart(const QPoint &pos);
    void rubberBandMove(const QPoint &pos);
    void rubberBandEnd();
    void panStart(const QPoint &pos);
    void panMove(const QPoint &pos);
    void panEnd();
    void showNavigator(int tile, const QRect &picture);
    void hideNavigator();
    void navigatorMove(const QPoint &pos);
    void regionDragStart(const QPoint &pos);
    void regionMove(const QPoint &pos);
    void rebuildRegions();

    KivInterface *m_app;
    QWidget *m_widget;
    std::unique_ptr<QVideoUtils> m_converter;
    VideoRendererGlInterface *m_renderer;
    VideoDisplayInterfaceEx *m_display;
    VideoRendererTextureRGBInterface *m_navigatorTexture = nullptr; // owned
    int m_dragTile = -1;
    bool m_selecting = false;
    QVideoRectRamp m_selectionRect;
    // The ramp's destination, which the band's next move starts from.
    QRectF m_selectionTarget;
    QVideoValueRamp m_selectionAlpha;
    bool m_panning = false;
    QRect m_panStartZoom;
    QPoint m_panAnchor;
    QVector<QRect> m_zoomRects;
    bool m_navigatorShown = false;
    bool m_navigatorDrag = false;
    bool m_navigatorPictureValid = false;
    int m_navigatorTile = -1;
    QRect m_navigatorRect;
    QVideoValueRamp m_navigatorAlpha;
    qreal m_navigatorTarget = 0;
    bool m_regionDrag = false;
    QList<QColor> m_regionColours;
    int m_regionTile = -1;
    int m_regionIndex = -1;
    QVector<QList<ZoomRegion>> m_regions;
    // What the last damage check saw of the state the drawing follows.
    std::tuple<QVector<QRect>, QList<QRect>, bool, bool, int, QRect, bool, int> m_seen;
};
