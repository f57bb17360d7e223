#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>

class QAction;
class QEvent;
class QRecursiveMutex;
class IfNotify;
class IfVideoChannel;
class GridLayoutSettingsInterface;
class VideoLayerInterface;
class VideoRendererGlInterface;

// A video display as its owner (the grid layout view) sees it: one layout
// drawn in one OpenGL widget, one tile per area.
//
// Threading: every operation here belongs to the GUI thread. `start` blocks
// until the video thread has started the display; the destructor blocks
// until the video thread has stopped it. The owner deletes the display.
class VideoDisplayInterface
{
public:
    // Stops the display on the video thread (waiting for it), then deletes
    // the layers and the renderer.
    virtual ~VideoDisplayInterface() = default;

    // Starts rendering on the video thread; false when the display cannot
    // render (no renderer). Call once.
    virtual bool start() = 0;
    // The widget's new size; tiles are re-synced on the next render tick.
    virtual void resize(const QSize &size) = 0;
    // Routes a widget event to the layers (highest order first); true when a
    // layer took it. False before start.
    virtual bool event(QEvent *e) = 0;
    // Pixel rect of every tile in index order.
    virtual QList<QRect> tileRects() = 0;
    // Context-menu entries of all layers for the tile under `pos` (empty
    // before start). The caller takes the actions over.
    virtual QList<QAction *> actions(const QPoint &pos, int tile) = 0;
    // Fires (null, 0) on the video thread after every tile rebuild.
    virtual IfNotify *tilesNotify() = 0;
    // Fires (null, 0) on the video thread after every geometry re-sync.
    virtual IfNotify *geometryNotify() = 0;
};

#define VideoDisplayInterface_iid "com.tesmo.Kiv.VideoDisplayInterface/1.0"
Q_DECLARE_INTERFACE(VideoDisplayInterface, VideoDisplayInterface_iid)

// The display as its layers see it: tile queries and shared state.
//
// The getters take no lock. A caller that needs tiles consistent with each
// other holds mutex() (layers on the video thread already run under it; in
// their GUI-thread handlers they take it themselves). Index arguments out of
// range give neutral results: null rects, false, -1, 0 or an empty string.
class VideoDisplayInterfaceEx : public VideoDisplayInterface
{
public:
    // The current thread is the one that constructed the display.
    virtual bool isGuiThread() = 0;
    // The current thread is the video thread (false before start).
    virtual bool isRenderThread() = 0;
    virtual int layerCount() = 0;
    // Null out of range.
    virtual VideoLayerInterface *layer(int index) = 0;
    // May be null when the widget had no OpenGL context.
    virtual VideoRendererGlInterface *renderer() = 0;
    virtual GridLayoutSettingsInterface *gridLayoutSettings() = 0;
    // The render tick counter (one per refresh interval since construction);
    // the clock of fades and animations. Valid as long as the display.
    virtual const qint64 *frameCounter() = 0;
    // The display's recursive mutex.
    virtual QRecursiveMutex *mutex() = 0;
    // The last size given to resize (invalid before).
    virtual QSize size() = 0;
    virtual int tileCount() = 0;
    // Tiles bound to a video channel, ascending.
    virtual QList<int> videoTiles() = 0;
    // Tiles whose area rect is not null, ascending.
    virtual QList<int> visibleTiles() = 0;
    // The tile in widget pixels.
    virtual QRect tileRect(int tile) = 0;
    // Where the picture goes inside the tile rect.
    virtual QRect videoRect(int tile) = 0;
    // The area's view id; for cameras the resolved stream object id.
    virtual QString tileView(int tile) = 0;
    virtual bool hasChannel(int tile) = 0;
    // The bound channel with one reference for the caller; false without one.
    virtual bool channel(int tile, IfVideoChannel **out) = 0;
    virtual bool tileIsArchive(int tile) = 0;
    virtual bool tileStreamFlag(int tile) = 0;
    // Streams of the bound channel; -1 without one.
    virtual int tileStreamCount(int tile) = 0;
    // Columns x rows of the layout.
    virtual QSize gridSize() = 0;
    // The area in grid cells; null for cells covered by a larger area.
    virtual QRect areaRect(int tile) = 0;
    // Grid cells to widget pixels for the current widget size.
    virtual QRect cellToPixelRect(const QRect &cells) = 0;
    // Current value of the tile's fade-in (0.4 -> 1.0 after each rebuild).
    virtual qreal tileFade(int tile) = 0;
    // First tile whose pixel rect contains `pos`; -1 when none.
    virtual int tileAt(const QPoint &pos) = 0;
    virtual bool isAdminMode() = 0;
    // The input context (0 default, 1 PTZ, 2 view, 3 zoom, 4 text).
    virtual int inputContext() = 0;
};

#define VideoDisplayInterfaceEx_iid "com.tesmo.Kiv.VideoDisplayInterfaceEx/1.0"
Q_DECLARE_INTERFACE(VideoDisplayInterfaceEx, VideoDisplayInterfaceEx_iid)
