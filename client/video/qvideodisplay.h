#pragma once

#include "client/base/inputdevicecontextinterface.h"
#include "client/base/qcontextdata.h"
#include "client/base/qitemcontext.h"
#include "client/video/qvideochannelhelperobserver.h"
#include "client/video/qvideodisplayeventface.h"
#include "client/video/qvideostatistics.h"
#include "client/video/qvideovalueramp.h"
#include "core/app/qcorefunction.h"
#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"
#include "core/app/qnotify.h"
#include "core/objects/ifvideochannel.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtGui/QColor>
#include <QtGui/QRegion>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class KivInterface;
class QCoreCallback;
class QCoreTaskScheduler;
class QVideoChannelHelper;
class QWidget;
class VideoLayerCoverInterface;
class VideoLayerDamageInterface;

// One grid layout drawn in one OpenGL widget: one tile per area, each bound
// to the video channel its area names and subscribed to one of its streams,
// rendered with the overlay layers on the video thread.
//
// A picture delivered to a tile waits there until the next render tick; a
// newer one replaces it (counted as dropped). Each tick (one per refresh
// interval) hands every tile's waiting picture to the layers, then redraws
// only what changed: the tiles that got a picture or another frame, what the
// layers report (VideoLayerDamageInterface, widget events included) and
// everything after a rebuild, a new size or an exposure. A tick with nothing
// changed draws nothing and does not swap. Other frames (status texts) reach
// the layers at once.
//
// Threading: construction, start (first half), resize, event, actions,
// tileRects, the slots and destruction run on the GUI thread; start, render
// ticks, tile rebuilds, geometry re-syncs, frame delivery and stop on the
// video thread. The recursive mutex is held around the whole render tick,
// frame delivery, the layers' start and stop, resize, tileRects and
// setKeepAspectRatio.
// Lifetime: made by the display factory, started once, deleted by its owner
// (the grid layout view) before the widget; the video thread must still run.
class QVideoDisplay : public QObject,
                      public QVideoChannelHelperObserver,
                      public QVideoDisplayEventFace
{
    Q_OBJECT
    Q_INTERFACES(VideoDisplayInterface VideoDisplayInterfaceEx)

public:
    static constexpr int DefaultRefreshIntervalMs = 17;
    static constexpr int Gap = 1;
    // Tile fade after a rebuild: 0.4 -> 1.0 at 0.02 per tick (30 ticks).
    static constexpr qreal FadeFrom = 0.4;
    static constexpr qreal FadeTo = 1.0;
    static constexpr qreal FadeSpeed = 0.02;
    // Pictures whose meta codec has this bit may be fitted to their aspect ratio.
    static constexpr int AspectCodecBit = 0x10;

    // The renderer (may be null: the display then cannot start) is owned;
    // the settings, widget and video thread are not.
    QVideoDisplay(KivInterface *app, QCoreTaskScheduler *videoThread,
                  VideoRendererGlInterface *renderer, GridLayoutSettingsInterface *settings,
                  QWidget *widget, const QContextData &context, bool keepAspectRatio);
    ~QVideoDisplay() override;

    // Adds a layer above the ones added before (owned); before start only.
    void appendLayer(VideoLayerInterface *layer);

    // VideoDisplayInterface
    bool start() override;
    void resize(const QSize &size) override;
    QList<QRect> tileRects() override;
    QList<QAction *> actions(const QPoint &pos, int tile) override;
    IfNotify *tilesNotify() override { return &m_tilesNotify; }
    IfNotify *geometryNotify() override { return &m_geometryNotify; }

    // VideoDisplayInterfaceEx
    bool isGuiThread() override;
    bool isRenderThread() override;
    int layerCount() override;
    VideoLayerInterface *layer(int index) override;
    VideoRendererGlInterface *renderer() override { return m_renderer.get(); }
    GridLayoutSettingsInterface *gridLayoutSettings() override { return m_settings; }
    const qint64 *frameCounter() override { return &m_frameCounter; }
    QRecursiveMutex *mutex() override { return &m_mutex; }
    QSize size() override { return m_widgetSize; }
    int tileCount() override { return int(m_tiles.size()); }
    QList<int> videoTiles() override { return m_videoTiles; }
    QList<int> visibleTiles() override { return m_visibleTiles; }
    QRect tileRect(int tile) override;
    QRect videoRect(int tile) override;
    QString tileView(int tile) override;
    bool hasChannel(int tile) override;
    bool channel(int tile, IfVideoChannel **out) override;
    bool tileIsArchive(int tile) override;
    bool tileStreamFlag(int tile) override;
    int tileStreamCount(int tile) override;
    QSize gridSize() override { return m_gridSize; }
    QRect areaRect(int tile) override;
    QRect cellToPixelRect(const QRect &cells) override;
    qreal tileFade(int tile) override;
    int tileAt(const QPoint &pos) override;
    bool isAdminMode() override { return m_adminMode; }
    int inputContext() override { return m_inputContext; }

    // QVideoChannelHelperObserver (video thread).
    void frame(IfFrame *frame, int stream, int tile) override;

    // Cells to pixels for a widget and grid size: cells 1 pixel apart and
    // framed by 1 pixel at the left and top.
    static QRect cellToPixelRect(const QRect &cells, const QSize &widgetSize,
                                 const QSize &gridSize, int gap = Gap);
    // The next render tick on a fixed grid of `interval` ms from `startTime`:
    // advances the interval index and the frame counter once per interval
    // passed (skipped ones included) and answers the delay until it is due.
    static qint64 nextTickDelay(qint64 startTime, qint64 now, qint64 interval,
                                qint64 *intervalIndex, qint64 *frameCounter);
    // `size` scaled to fit `tile`, keeping its aspect ratio, centred on it.
    static QRect fitRect(const QRect &tile, const QSize &size);

    // Test seam: the millisecond clock of the tick pacing (monotonic by default).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // The counters this display adds to (its own until set; before start).
    void setStatistics(std::shared_ptr<QVideoStatistics> statistics);
    const QVideoStatistics &statistics() const { return *m_statistics; }
    // More clip rectangles than this are drawn as their bounding rectangle.
    static constexpr int MaxClipRects = 32;
    bool isStarted() const { return m_started; }

public slots:
    void onInputContextChanged(InputContext context);
    void onViewChanged(int area, QString view);
    void onStreamChanged(int area, int stream);
    void onContextChanged(int area);
    void onGridChanged();
    void onAdminMode(bool enabled);

private slots:
    void setKeepAspectRatio(bool enabled);

protected:
    // VideoDisplayInterface::event: the layers from the highest order number
    // down until one takes the event; false before start.
    bool widgetEvent(QEvent *e) override;
    // The native window's exposures: what the window showed may be gone.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct VideoTile
    {
        bool isArchive = false;
        bool streamFlag = false;
        int stream = 0;
        QRect pixelRect;
        QRect areaRect;
        QRect videoRect;
        QSize frameSize;
        QString viewId;
        QItemContext context;
        QVideoValueRamp fade;
        // The fade moved at the last tick: its final value is still to draw.
        bool fading = false;
        // The newest picture not yet handed to the layers.
        QIfPtr<IfFrame> pending;
        QIfPtr<IfVideoChannel> channel;
        std::unique_ptr<QVideoChannelHelper> helper;

        VideoTile();
        VideoTile(VideoTile &&) noexcept;
        VideoTile &operator=(VideoTile &&) noexcept;
        ~VideoTile();
        IfVideoStream *videoStream() const;
    };

    bool startOnVideoThread();
    bool stopOnVideoThread();
    void renderTick();
    // True when the geometry was re-synced.
    bool syncGeometry();
    // True when the tiles were rebuilt.
    bool rebuild();
    // Hands a frame to the layers and marks its tile for redrawing.
    void deliver(int tile, IfFrame *frame);
    // Hands every tile's waiting picture to the layers; their number.
    int deliverPending();
    // Drops the tiles' waiting pictures (counted).
    void dropPending();
    // Redraws what changed since the last tick; `pictures` were handed over
    // in this tick.
    void drawChanges(int pictures);
    // Unsubscribes and deletes every helper.
    void releaseHelpers();
    void refitVideoRects();
    void fitVideoRect(VideoTile &tile, IfFrame *frame);
    void updateStreamFlag(int tile);
    void connectSignals(KivInterface *app);
    bool validTile(int tile) const { return tile >= 0 && tile < int(m_tiles.size()); }

    KivInterface *m_app;
    QRecursiveMutex m_mutex;
    QWidget *m_widget;
    QThread *m_guiThread;
    std::atomic<QThread *> m_renderThread{nullptr};
    QColor m_background;
    QItemContext m_context;
    bool m_keepAspectRatio;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_adminMode{false};
    std::atomic<int> m_inputContext{0};
    QNotify m_tilesNotify;
    QNotify m_geometryNotify;
    QCoreTaskScheduler *m_scheduler;
    QCoreTask m_renderTask;
    QCoreFunction m_videoCall;
    std::unique_ptr<QCoreCallback> m_callbacks;
    std::unique_ptr<VideoRendererGlInterface> m_renderer;
    GridLayoutSettingsInterface *m_settings;
    std::vector<VideoLayerInterface *> m_layers; // owned, ascending order number
    struct LayerDamage
    {
        VideoLayerDamageInterface *face = nullptr; // null: redrawn whole every tick
        VideoLayerCoverInterface *cover = nullptr;
        bool animating = false;
        QRegion last; // reported at the last animating tick
    };
    std::vector<LayerDamage> m_layerDamage; // parallel to m_layers
    // What frame delivery marked since the last drawing tick.
    QRegion m_damage;
    // Everything is to be redrawn at the next tick.
    std::atomic<bool> m_fullDamage{true};
    std::shared_ptr<QVideoStatistics> m_statistics = std::make_shared<QVideoStatistics>();
    QSize m_widgetSize;
    QSize m_gridSize;
    QList<int> m_videoTiles;
    QList<int> m_visibleTiles;
    std::vector<VideoTile> m_tiles;
    std::atomic<bool> m_tilesDirty{false};
    bool m_geometryDirty = false;
    int m_refreshInterval = DefaultRefreshIntervalMs;
    qint64 m_startTime = 0;
    qint64 m_intervalIndex = 0;
    qint64 m_frameCounter = 0;
    std::function<qint64()> m_clock;
};
