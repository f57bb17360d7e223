/*
 * Runs a wall of camera tiles: a task on the video thread ticks at a fixed interval, brings the
 * tiles up to date and has a stack of layers paint what changed. Settings and window signals only
 * raise flags, which the next tick turns into a rebuild, a new geometry or a full redraw. Decoded
 * pictures wait in their tile, the newest replacing an older one, until the tick hands them to the
 * layers. One mutex guards the tiles; it is taken again by methods that run under it, so it has to
 * be recursive. Layers and statistics must be set before start.
 */
#include "client/video/qvideodisplay.h"

#include "client/base/adminmanagerinterface.h"
#include "client/base/cmdlineinterface.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/videodisplayfactoryinterface.h"
#include "client/base/videolayerinterface.h"
#include "client/base/videorendererinterface.h"
#include "client/video/qvideochannelhelper.h"
#include "client/video/qvideoglwidget.h"
#include "core/app/ifapp.h"
#include "core/app/ifframe.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcorecallback.h"
#include "core/app/qcoretaskscheduler.h"
#include "core/objects/ifvideostream.h"
#include "core/objects/qobjectkey.h"

#include <QtCore/QEvent>
#include <QtCore/QThread>
#include <QtGui/QOpenGLContext>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <chrono>
#include <utility>

namespace {

// Only view ids with this prefix are looked up as a channel; other tiles stay visible without one.
const QString VideoPrefix = QStringLiteral("video.");

// The steady clock doesn't jump when the system time is changed, which would stall the ticks or
// make them race to catch up.
qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// These members are defaulted here because destroying the helper needs the complete
// QVideoChannelHelper type.
QVideoDisplay::VideoTile::VideoTile() = default;
QVideoDisplay::VideoTile::VideoTile(VideoTile &&) noexcept = default;
QVideoDisplay::VideoTile &QVideoDisplay::VideoTile::operator=(VideoTile &&) noexcept = default;
QVideoDisplay::VideoTile::~VideoTile() = default;

// Null without a channel. The index is converted to unsigned, so it must not be negative; rebuild
// clamps it.
IfVideoStream *QVideoDisplay::VideoTile::videoStream() const
{
    return channel ? channel->stream(unsigned(stream)) : nullptr;
}

QVideoDisplay::QVideoDisplay(KivInterface *app, QCoreTaskScheduler *videoThread,
                             VideoRendererGlInterface *renderer,
                             GridLayoutSettingsInterface *settings, QWidget *widget,
                             const QContextData &context, bool keepAspectRatio)
    : m_app(app),
      m_widget(widget),
      m_guiThread(QThread::currentThread()),
      m_context(context),
      m_keepAspectRatio(keepAspectRatio),
      m_scheduler(videoThread),
      m_renderTask(static_cast<IfTaskScheduler *>(videoThread)),
      m_videoCall(static_cast<IfTaskScheduler *>(videoThread)),
      m_callbacks(std::make_unique<QCoreCallback>(static_cast<IfTaskScheduler *>(videoThread))),
      m_renderer(renderer),
      m_settings(settings),
      m_clock(monotonicMs)
{
    if (widget)
        m_background = widget->palette().color(widget->backgroundRole());
    m_renderTask.setMethod(this, &QVideoDisplay::renderTick);
    if (app && app->cmdLine()) {
        bool ok = false;
        const int interval = app->cmdLine()
                                 ->value(QStringLiteral("refreshInterval"),
                                         DefaultRefreshIntervalMs)
                                 .toInt(&ok);
        // Ticks must move forward for the pacing to end: a value of 0 or
        // less (or no number) falls back to the default.
        m_refreshInterval = ok && interval > 0 ? interval : DefaultRefreshIntervalMs;
    }
    // The signals connected below report only later changes, so the present login state and input
    // context are read here first.
    if (app && app->admin())
        m_adminMode = app->admin()->isLoggedIn();
    if (app && app->input())
        m_inputContext = int(app->input()->context());
    connectSignals(app);
}

// The interfaces are not QObjects by type, hence the casts and the connections by signal name; a
// source that is null or no QObject is skipped. Direct connections run the slot at once in the
// emitting thread, which suits slots that only store a value or raise a flag.
void QVideoDisplay::connectSignals(KivInterface *app)
{
    if (app) {
        if (auto *factory = dynamic_cast<QObject *>(app->video()))
            connect(factory, SIGNAL(aspectRatioChanged(bool)), this,
                    SLOT(setKeepAspectRatio(bool)));
        if (auto *admin = dynamic_cast<QObject *>(app->admin()))
            connect(admin, SIGNAL(loginChanged(bool)), this, SLOT(onAdminMode(bool)),
                    Qt::DirectConnection);
        if (auto *input = dynamic_cast<QObject *>(app->input()))
            connect(input, SIGNAL(contextChanged(InputContext)), this,
                    SLOT(onInputContextChanged(InputContext)), Qt::DirectConnection);
    }
    if (auto *settings = dynamic_cast<QObject *>(m_settings)) {
        connect(settings, SIGNAL(streamChanged(int,int)), this, SLOT(onStreamChanged(int,int)),
                Qt::DirectConnection);
        connect(settings, SIGNAL(gridChanged()), this, SLOT(onGridChanged()),
                Qt::DirectConnection);
        connect(settings, SIGNAL(viewChanged(int,QString)), this,
                SLOT(onViewChanged(int,QString)), Qt::DirectConnection);
        connect(settings, SIGNAL(contextChanged(int)), this, SLOT(onContextChanged(int)),
                Qt::DirectConnection);
    }
}

// Stops on the video thread first, where helpers, waiting pictures and the GL context are in use.
// The layers are owned and go before the tiles and the renderer.
QVideoDisplay::~QVideoDisplay()
{
    if (m_renderThread.load())
        m_videoCall.call(this, &QVideoDisplay::stopOnVideoThread);
    m_callbacks.reset();
    m_renderTask.cancel();
    for (VideoLayerInterface *layer : m_layers)
        delete layer;
    m_layers.clear();
    // Helpers exist only between start and stop; tiles keep their channels
    // until here.
    m_tiles.clear();
    m_renderer.reset();
}

// Takes ownership of the layer, but not when it is refused: null, or added after the start, when
// the video thread already walks these vectors. Both vectors grow together, so one index means the
// same layer in each; drawChanges relies on that. Layers are painted in the order they were
// appended, the last on top.
void QVideoDisplay::appendLayer(VideoLayerInterface *layer)
{
    if (layer && !m_renderThread.load()) {
        m_layers.push_back(layer);
        m_layerDamage.push_back({dynamic_cast<VideoLayerDamageInterface *>(layer),
                                 dynamic_cast<VideoLayerCoverInterface *>(layer), false, {}});
    }
}

void QVideoDisplay::setStatistics(std::shared_ptr<QVideoStatistics> statistics)
{
    // Null is refused because the ticks use m_statistics without checking it.
    if (statistics && !m_renderThread.load())
        m_statistics = std::move(statistics);
}

// Works once: m_renderThread stays set afterwards, so a second call returns false.
bool QVideoDisplay::start()
{
    if (!m_renderer || m_renderThread.load())
        return false;
    // Only changes are drawn: an exposed window must get everything again.
    if (auto *glWidget = qobject_cast<QVideoGlWidget *>(m_widget))
        glWidget->glWindow()->installEventFilter(this);
    // The video thread makes the context current from now on.
    if (QOpenGLContext *context = m_renderer->context()) {
        // Qt lets an object be moved only from the thread it lives in, and a context must not be
        // current while it moves. Both are therefore settled here, before the video thread first
        // uses it.
        if (context->thread() == QThread::currentThread()) {
            if (QOpenGLContext::currentContext() == context)
                context->doneCurrent();
            context->moveToThread(m_scheduler);
        }
    }
    return m_videoCall.call(this, &QVideoDisplay::startOnVideoThread);
}

bool QVideoDisplay::startOnVideoThread()
{
    m_renderThread = QThread::currentThread();
    m_renderer->init();
    m_renderer->clear(m_background);
    {
        QMutexLocker locker(&m_mutex);
        for (VideoLayerInterface *layer : m_layers)
            layer->start(m_scheduler);
        // Origin of the pacing: tick number n is due at m_startTime plus n intervals, so index and
        // start time are set together.
        m_startTime = m_clock();
        m_intervalIndex = 0;
        m_tilesDirty = true;
        rebuild();
    }
    // On the video thread already: the first tick runs here and now.
    m_renderTask.execute();
    // Set last, so that widgetEvent and actions reach the layers only after they have been
    // started.
    m_started = true;
    return true;
}

bool QVideoDisplay::stopOnVideoThread()
{
    // Cleared first, so that no new events or menu requests are passed to layers about to stop.
    m_started = false;
    m_renderTask.cancel();
    m_callbacks->clear();
    {
        QMutexLocker locker(&m_mutex);
        releaseHelpers();
        dropPending();
        for (VideoLayerInterface *layer : m_layers)
            layer->stop();
    }
    // The context has to be released before it can move, and only this thread can push it back to
    // the GUI thread.
    m_renderer->doneCurrent();
    if (QOpenGLContext *context = m_renderer->context()) {
        if (context->thread() == QThread::currentThread())
            context->moveToThread(m_guiThread);
    }
    return true;
}

// Returns the milliseconds until the next tick on a fixed grid, so delays don't add up. With start
// 1000, interval 40, index 3 and now 1130, the tick due at 1120 is skipped, the one at 1160 chosen
// and 30 returned; the index becomes 5. Skipped ticks count in the frame counter too, so fades
// clocked by it keep their duration when drawing is slow. The interval must be above 0, or a due
// time in the past would never catch up.
qint64 QVideoDisplay::nextTickDelay(qint64 startTime, qint64 now, qint64 interval,
                                    qint64 *intervalIndex, qint64 *frameCounter)
{
    qint64 due = 0;
    do {
        due = startTime + *intervalIndex * interval;
        ++*intervalIndex;
        ++*frameCounter;
    } while (due < now);
    return due - now;
}

// One tick: geometry, tiles, waiting pictures, drawing, in that order, so pictures are fitted to
// the new rectangles and those queued by a rebuild are still drawn in this tick. The next tick is
// scheduled at the end.
void QVideoDisplay::renderTick()
{
    qint64 delay = 0;
    {
        QMutexLocker locker(&m_mutex);
        QVideoStatistics::add(m_statistics->ticks);
        m_renderer->beginFrame();
        // Either changes every tile's place or content.
        const bool resized = syncGeometry();
        // The geometry was synced in a statement of its own because the || would skip a second
        // call once the first returned true.
        if (rebuild() || resized)
            m_fullDamage = true;
        drawChanges(deliverPending());
        delay = nextTickDelay(m_startTime, m_clock(), m_refreshInterval, &m_intervalIndex,
                              &m_frameCounter);
    }
    m_renderTask.start(delay);
}

// Collects what has to be redrawn from four sources: delivered pictures, fading tiles, the layers'
// own damage and the full damage flag. It then paints only that region. With no damage nothing is
// painted or presented.
void QVideoDisplay::drawChanges(int pictures)
{
    QRegion damage = std::exchange(m_damage, QRegion());
    // Exchanged rather than read and cleared, so a request raised by another thread in between is
    // kept for the next tick.
    bool full = m_fullDamage.exchange(false);
    for (VideoTile &tile : m_tiles) {
        const bool fading = tile.fade.isAnimating();
        // A tile is drawn once more after its fade has ended, so that the final value reaches the
        // screen.
        if (fading || tile.fading)
            damage += tile.pixelRect;
        tile.fading = fading;
    }
    for (LayerDamage &layer : m_layerDamage) {
        // A layer that can't report damage might have changed anywhere, so it forces a full redraw
        // on every tick.
        if (!layer.face) {
            full = true;
            continue;
        }
        QRegion own;
        const bool animating = layer.face->damage(&own);
        // While a layer animates, its region is remembered. On the first tick after it stops, that
        // region is damaged once more to wipe or settle what was drawn there last.
        if (animating)
            layer.last = own;
        else if (layer.animating)
            own += std::exchange(layer.last, QRegion());
        layer.animating = animating;
        damage += own;
    }
    const QRect whole(QPoint(0, 0), m_renderer->size());
    // A renderer that doesn't keep the scene has lost the rest of the picture, so even a small
    // change means drawing everything.
    if (full || (!damage.isEmpty() && !m_renderer->keepsScene()))
        damage = whole;
    damage &= whole;
    if (damage.isEmpty())
        return;
    // Each rectangle costs a pass over the draws that touch it.
    if (damage.rectCount() > MaxClipRects)
        damage = damage.boundingRect();
    // What the lowest covering layer replaces whole is neither cleared nor
    // drawn by the layers below it.
    QRegion below = damage;
    // The layer count stands for no covering layer: the first paint loop then draws all layers and
    // the second none. With three layers and the cover at index 1, layer 0 is painted in the
    // region below, and layers 1 and 2 in the whole damage.
    std::size_t covering = m_layers.size();
    for (std::size_t i = 0; i < m_layerDamage.size(); ++i) {
        if (VideoLayerCoverInterface *cover = m_layerDamage[i].cover) {
            below -= cover->cover();
            covering = i;
            break;
        }
    }
    if (below.rectCount() > MaxClipRects)
        below = below.boundingRect();
    // An empty region passed to the renderer means no clip, as the next line uses it for the whole
    // area. An empty rest must therefore skip this block, or everything would be cleared.
    if (!below.isEmpty()) {
        m_renderer->setClipRegion(below == QRegion(whole) ? QRegion() : below);
        m_renderer->clear(m_background);
        for (std::size_t i = 0; i < covering; ++i)
            m_layers[i]->paint();
    }
    // When the two regions are equal, the clip set above is still the right one.
    if (below != damage)
        m_renderer->setClipRegion(damage == QRegion(whole) ? QRegion() : damage);
    for (std::size_t i = covering; i < m_layers.size(); ++i)
        m_layers[i]->paint();
    m_renderer->setClipRegion(QRegion());
    QVideoStatistics::add(m_statistics->painted);
    // The pictures count as drawn only if the renderer reports that it presented them.
    if (m_renderer->present())
        QVideoStatistics::add(m_statistics->drawn, std::uint64_t(pictures));
}

// Hands each waiting picture to the layers and returns how many there were. Moving it out empties
// the slot, so a picture is delivered once.
int QVideoDisplay::deliverPending()
{
    int count = 0;
    for (int i = 0; i < int(m_tiles.size()); ++i) {
        QIfPtr<IfFrame> picture = std::move(m_tiles[i].pending);
        if (!picture)
            continue;
        deliver(i, picture);
        ++count;
    }
    QVideoStatistics::add(m_statistics->uploaded, std::uint64_t(count));
    return count;
}

// Each YUV picture counted as decoded ends as either uploaded or dropped, so pictures thrown away
// here have to be counted as well.
void QVideoDisplay::dropPending()
{
    for (VideoTile &tile : m_tiles) {
        if (tile.pending) {
            tile.pending.reset();
            QVideoStatistics::add(m_statistics->dropped);
        }
    }
}

// Turns a rectangle in grid cells into pixels, with a gap around and between the tiles. For a
// width of 1000, 4 columns and a gap of 2, a cell is int(990 / 4) = 247 wide. A tile at column 1
// spanning 2 columns then starts at 247 + 2 + 2 = 251 and is 494 + 4 - 2 = 496 wide, and column 3
// starts at 749, one gap further on. Pixels left over by the rounding stay at the right and
// bottom.
QRect QVideoDisplay::cellToPixelRect(const QRect &cells, const QSize &widgetSize,
                                     const QSize &gridSize, int gap)
{
    const int cols = gridSize.width();
    const int rows = gridSize.height();
    if (cells.isNull() || cols <= 0 || rows <= 0)
        return QRect();
    // Too small a widget gives empty cells rather than negative ones.
    const int cw = qMax(0, int(double(widgetSize.width() - (cols + 1) * gap) / cols));
    const int ch = qMax(0, int(double(widgetSize.height() - (rows + 1) * gap) / rows));
    return QRect(cells.left() * cw + cells.left() * gap + gap,
                 cells.top() * ch + cells.top() * gap + gap,
                 cells.width() * cw + cells.width() * gap - gap,
                 cells.height() * ch + cells.height() * gap - gap);
}

QRect QVideoDisplay::cellToPixelRect(const QRect &cells)
{
    return cellToPixelRect(cells, m_widgetSize, m_gridSize, Gap);
}

// The largest rectangle of the picture's shape inside the tile, centred: 1920x1080 in a 400x400
// tile becomes 400x225, with bars above and below.
QRect QVideoDisplay::fitRect(const QRect &tile, const QSize &size)
{
    QSize fitted = size;
    fitted.scale(tile.size(), Qt::KeepAspectRatio);
    QRect result(QPoint(0, 0), fitted);
    result.moveCenter(tile.center());
    return result;
}

// Applies a new widget size on the video thread, where the renderer may be resized. The tile
// rectangles come first, since the subscriptions, video rectangles and layers all depend on them.
// Returns whether anything was done, so the caller can redraw everything.
bool QVideoDisplay::syncGeometry()
{
    if (!m_geometryDirty)
        return false;
    for (VideoTile &tile : m_tiles) {
        tile.pixelRect = cellToPixelRect(tile.areaRect);
        if (tile.helper) {
            if (IfVideoStream *stream = tile.videoStream())
                stream->updateSubscription(tile.helper->clientId(), tile.pixelRect.width(),
                                           tile.pixelRect.height());
        }
    }
    refitVideoRects();
    m_renderer->resize(m_widgetSize);
    for (VideoLayerInterface *layer : m_layers)
        layer->geometryChanged();
    m_geometryDirty = false;
    m_geometryNotify.notify(nullptr, 0);
    return true;
}

// Unsubscribes before letting a helper go, as the client id comes from it. The tile's channel and
// stream must still be those subscribed, so this has to run before the tiles are cleared or
// changed.
void QVideoDisplay::releaseHelpers()
{
    for (VideoTile &tile : m_tiles) {
        if (!tile.helper)
            continue;
        if (IfVideoStream *stream = tile.videoStream())
            stream->unsubscribeDecoded(tile.helper->clientId());
        tile.helper.reset();
    }
}

// Makes all tiles anew from the settings. The old ones are unwound first: subscriptions, waiting
// pictures, then callbacks, which carry tile indexes that may soon mean another tile. The caller
// holds the mutex.
bool QVideoDisplay::rebuild()
{
    // Cleared first: a change made while rebuilding asks for another rebuild.
    if (!m_tilesDirty.exchange(false))
        return false;
    releaseHelpers();
    dropPending();
    m_callbacks->clear();
    m_tiles.clear();
    m_videoTiles.clear();
    m_visibleTiles.clear();

    QSize grid;
    QList<QRect> areas;
    // Without settings the area list stays empty, so the loop below, which uses m_settings
    // unchecked, doesn't run.
    if (m_settings)
        m_settings->gridData(grid, areas);
    m_gridSize = grid;
    m_tiles.resize(areas.size());

    IfObjectManager *objects =
        m_app && m_app->core() ? m_app->core()->objectManager() : nullptr;
    const QContextData base = m_context.flatten();
    for (int i = 0; i < int(m_tiles.size()); ++i) {
        VideoTile &tile = m_tiles[i];
        tile.context.setBase(base);
        tile.context.setOverride(m_settings->context(i));
        tile.stream = m_settings->stream(i);
        tile.viewId = m_settings->view(i);
        // The fade is clocked by the frame counter, so it advances with the ticks. Every rebuild
        // restarts it from FadeFrom.
        tile.fade.setClock(&m_frameCounter);
        tile.fade.setSpeed(FadeSpeed);
        tile.fade.setValue(FadeFrom);
        tile.fade.animateTo(FadeTo);
        tile.areaRect = areas[i];
        tile.pixelRect = cellToPixelRect(tile.areaRect);
        if (tile.areaRect.isNull())
            continue;
        if (tile.viewId.startsWith(VideoPrefix)) {
            // The tile's context can change the id, so the archive flag and the channel lookup
            // both use the resulting one.
            tile.viewId = tile.context.streamObjectId(tile.viewId);
            tile.isArchive = QObjectKey(tile.viewId).archive;
            void *out = nullptr;
            if (objects && objects->queryObject(tile.viewId, IfVideoChannel::IID, &out) && out) {
                tile.channel = QIfPtr<IfVideoChannel>::adopt(static_cast<IfVideoChannel *>(out));
                const int count = tile.channel->streamCount();
                // With 2 streams a stored 5 becomes 1. With no streams it becomes -1, which the
                // next step raises to 0.
                if (tile.stream >= count)
                    tile.stream = count - 1;
                // No stream below 0, whatever the layout or the channel says.
                tile.stream = qMax(0, tile.stream);
                m_videoTiles.append(i);
            }
        }
        m_visibleTiles.append(i);
    }

    // Subscribes only after all tiles are filled in, because helpers and flag callbacks come back
    // with a tile index. The pixel size goes along with the subscription.
    for (int i = 0; i < int(m_tiles.size()); ++i) {
        VideoTile &tile = m_tiles[i];
        if (!tile.channel)
            continue;
        tile.helper = std::make_unique<QVideoChannelHelper>(
            this, tile.channel.get(), static_cast<IfTaskScheduler *>(m_scheduler), i,
            !tile.isArchive);
        tile.helper->setStream(tile.stream);
        if (IfVideoStream *stream = tile.videoStream()) {
            m_callbacks->connect(stream->flagNotify(), this, &QVideoDisplay::updateStreamFlag, i);
            stream->subscribeDecoded(tile.helper->clientId(), tile.pixelRect.width(),
                                     tile.pixelRect.height());
        }
    }

    // The rectangles must be ready before the layers hear of the new tiles, and the layers must
    // know the tiles before the last frames arrive in the loop below.
    refitVideoRects();
    for (VideoLayerInterface *layer : m_layers)
        layer->tilesChanged();

    for (int i = 0; i < int(m_tiles.size()); ++i) {
        VideoTile &tile = m_tiles[i];
        if (tile.areaRect.isNull())
            continue;
        IfVideoStream *stream = tile.videoStream();
        QIfPtr<IfFrame> last;
        if (!stream || !stream->lastFrame(last.put()) || !last)
            continue;
        updateStreamFlag(i);
        // Shows the stream's last picture without waiting for a new one. A YUV picture waits for
        // deliverPending, while a status text goes to the layers at once.
        frame(last, tile.stream, i);
    }
    m_tilesNotify.notify(nullptr, 0);
    return true;
}

// Resets frameSize first, because fitVideoRect would otherwise see an unchanged picture size and
// keep a rectangle fitted to the old tile. Tiles without a last frame use the whole tile.
void QVideoDisplay::refitVideoRects()
{
    for (VideoTile &tile : m_tiles) {
        tile.videoRect = tile.pixelRect;
        tile.frameSize = QSize();
        if (tile.areaRect.isNull())
            continue;
        IfVideoStream *stream = tile.videoStream();
        QIfPtr<IfFrame> last;
        if (stream && stream->lastFrame(last.put()) && last)
            fitVideoRect(tile, last);
    }
}

// Keeps the picture's shape only if the setting is on and the codec value has the aspect bit;
// otherwise the picture fills the tile.
void QVideoDisplay::fitVideoRect(VideoTile &tile, IfFrame *frame)
{
    IfFrameMeta *meta = frame->meta();
    if (m_keepAspectRatio && (meta->codec() & AspectCodecBit)) {
        const QSize size(meta->width(), meta->height());
        // Same size as the last fitted picture, so videoRect is still right; this spares the work
        // on most pictures of a running stream.
        if (size == tile.frameSize)
            return;
        tile.frameSize = size;
        tile.videoRect = fitRect(tile.pixelRect, size);
        return;
    }
    // Forgetting the size makes the next picture that keeps its shape compute its rectangle again.
    tile.frameSize = QSize();
    tile.videoRect = tile.pixelRect;
}

// Called as a stream callback and also by rebuild with the mutex already held. The index is
// checked because it arrives from outside.
void QVideoDisplay::updateStreamFlag(int tile)
{
    QMutexLocker locker(&m_mutex);
    if (!validTile(tile))
        return;
    if (IfVideoStream *stream = m_tiles[tile].videoStream())
        m_tiles[tile].streamFlag = stream->flag();
}

// Entry for pictures from the streams. A YUV picture only replaces the waiting one, so a stream
// faster than the ticks costs one upload per tick: three pictures between two ticks give two
// dropped and one uploaded.
void QVideoDisplay::frame(IfFrame *frame, int, int tile)
{
    QMutexLocker locker(&m_mutex);
    if (!frame || !validTile(tile))
        return;
    VideoTile &target = m_tiles[tile];
    if (frame->meta()->format() == FrameFormat::Yuv420) {
        // Only the newest picture is worth uploading at the next tick.
        QVideoStatistics::add(m_statistics->decoded);
        if (target.pending)
            QVideoStatistics::add(m_statistics->dropped);
        target.pending = frame;
        return;
    }
    // Anything else (a status text) goes at once and supersedes a waiting
    // picture, as it would have after that picture's upload.
    if (target.pending) {
        target.pending.reset();
        QVideoStatistics::add(m_statistics->dropped);
    }
    deliver(tile, frame);
}

// The caller holds the mutex. The video rectangle is fitted before the layers get the frame, so
// they see the one that belongs to it. The whole tile is damaged, which includes the bars around a
// picture whose shape has changed.
void QVideoDisplay::deliver(int tile, IfFrame *frame)
{
    VideoTile &target = m_tiles[tile];
    fitVideoRect(target, frame);
    m_damage += target.pixelRect;
    for (VideoLayerInterface *layer : m_layers)
        layer->frame(tile, frame);
}

// Only notes the size; the next tick does the work on the video thread. Several resizes between
// two ticks cost one update, with the last size.
void QVideoDisplay::resize(const QSize &size)
{
    QMutexLocker locker(&m_mutex);
    m_widgetSize = size;
    m_geometryDirty = true;
}

bool QVideoDisplay::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Expose)
        m_fullDamage = true;
    return QObject::eventFilter(watched, e);
}

// Offers the event to the layers from the top down, the reverse of the painting order, until one
// takes it. Before the start and after the stop it is left to the widget.
bool QVideoDisplay::widgetEvent(QEvent *e)
{
    if (!m_started)
        return false;
    // A layer whose drawing follows an event (hover, drag, editing) reports
    // that through its damage: a pointer moving over the wall redraws only
    // what changes under it.
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        if ((*it)->event(e))
            return true;
    }
    return false;
}

// A copy made under the mutex, since a tick can replace the tiles while the caller uses the list.
QList<QRect> QVideoDisplay::tileRects()
{
    QMutexLocker locker(&m_mutex);
    QList<QRect> rects;
    rects.reserve(qsizetype(m_tiles.size()));
    for (const VideoTile &tile : m_tiles)
        rects.append(tile.pixelRect);
    return rects;
}

QList<QAction *> QVideoDisplay::actions(const QPoint &pos, int tile)
{
    QList<QAction *> result;
    if (!m_started)
        return result;
    // Layers may look different once their actions are asked for, so the next tick draws
    // everything.
    m_fullDamage = true;
    for (VideoLayerInterface *layer : m_layers)
        result += layer->actions(pos, tile);
    return result;
}

bool QVideoDisplay::isGuiThread()
{
    return QThread::currentThread() == m_guiThread;
}

// False on every thread until the video thread has begun the start, as m_renderThread is still
// null.
bool QVideoDisplay::isRenderThread()
{
    return QThread::currentThread() == m_renderThread.load();
}

int QVideoDisplay::layerCount()
{
    return int(m_layers.size());
}

VideoLayerInterface *QVideoDisplay::layer(int index)
{
    return index >= 0 && index < int(m_layers.size()) ? m_layers[index] : nullptr;
}

QRect QVideoDisplay::tileRect(int tile)
{
    return validTile(tile) ? m_tiles[tile].pixelRect : QRect();
}

QRect QVideoDisplay::videoRect(int tile)
{
    return validTile(tile) ? m_tiles[tile].videoRect : QRect();
}

QString QVideoDisplay::tileView(int tile)
{
    return validTile(tile) ? m_tiles[tile].viewId : QString();
}

bool QVideoDisplay::hasChannel(int tile)
{
    return validTile(tile) && m_tiles[tile].channel;
}

// The result is nulled before any check on the tile, so a caller that ignores the return value
// doesn't read a stale pointer.
bool QVideoDisplay::channel(int tile, IfVideoChannel **out)
{
    if (!out)
        return false;
    *out = nullptr;
    if (!validTile(tile) || !m_tiles[tile].channel)
        return false;
    return m_tiles[tile].channel.copyTo(out);
}

bool QVideoDisplay::tileIsArchive(int tile)
{
    return validTile(tile) && m_tiles[tile].isArchive;
}

bool QVideoDisplay::tileStreamFlag(int tile)
{
    return validTile(tile) && m_tiles[tile].streamFlag;
}

// -1 tells a tile without a channel, or an invalid index, from a channel with 0 streams.
int QVideoDisplay::tileStreamCount(int tile)
{
    if (!validTile(tile))
        return -1;
    QIfPtr<IfVideoChannel> channel = m_tiles[tile].channel;
    return channel ? channel->streamCount() : -1;
}

QRect QVideoDisplay::areaRect(int tile)
{
    return validTile(tile) ? m_tiles[tile].areaRect : QRect();
}

qreal QVideoDisplay::tileFade(int tile)
{
    return validTile(tile) ? m_tiles[tile].fade.value() : 0;
}

// The lowest index wins if tiles overlap; -1 for a point in a gap or outside the tiles.
int QVideoDisplay::tileAt(const QPoint &pos)
{
    for (int i = 0; i < int(m_tiles.size()); ++i) {
        if (m_tiles[i].pixelRect.contains(pos))
            return i;
    }
    return -1;
}

// The value is stored before the flag is raised, so the tick that acts on the flag finds the new
// context.
void QVideoDisplay::onInputContextChanged(InputContext context)
{
    m_inputContext = int(context);
    m_fullDamage = true;
}

// This and the next three slots ignore which tile changed: any change rebuilds them all at the
// next tick, and several changes before it share one rebuild.
void QVideoDisplay::onViewChanged(int, QString)
{
    m_tilesDirty = true;
}

void QVideoDisplay::onStreamChanged(int, int)
{
    m_tilesDirty = true;
}

void QVideoDisplay::onContextChanged(int)
{
    m_tilesDirty = true;
}

void QVideoDisplay::onGridChanged()
{
    m_tilesDirty = true;
}

void QVideoDisplay::onAdminMode(bool enabled)
{
    m_adminMode = enabled;
    m_fullDamage = true;
}

// Takes the mutex because fitVideoRect reads the setting while pictures are delivered.
void QVideoDisplay::setKeepAspectRatio(bool enabled)
{
    QMutexLocker locker(&m_mutex);
    m_keepAspectRatio = enabled;
    m_fullDamage = true;
}
