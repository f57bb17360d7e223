/*
 * Turns mouse input in the Zoom context into zoom rectangles and draws the navigator, selection
 * band, position bars and regions. A press picks one gesture, moves and the release carry it on,
 * and setZoom() hands the result to the layout settings. Their zoomChanged signal then refreshes
 * the cached rectangles and region lists that paint() reads. start() gives the ramps their clock
 * and creates the navigator texture, and tilesChanged() sizes the rectangle cache, so both come
 * before useful painting.
 */
#include "client/video/qvideolayerzoom.h"

#include "client/base/currentiteminterface.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/videorendererinterface.h"
#include "client/video/qvideoutils.h"
#include "core/app/ifapp.h"
#include "core/app/ifframe.h"

#include <QtCore/QMutexLocker>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

const QRect QVideoLayerZoom::FullPicture(0, 0, ZoomScale, ZoomScale);

namespace {
constexpr qreal SelectionAlphaSpeed = 0.05;
constexpr qreal NavigatorAlphaSpeed = 0.02;
constexpr qreal NavigatorShare = 0.3; // of the picture, at most
constexpr int NavigatorMargin = 5;
constexpr int MinimumBand = 10; // px, both ways
const QColor BandOutline(255, 255, 255, 128);
const QColor NavigatorMark(255, 0, 0, 96);
const QColor PositionBar(0, 0, 0, 128);

// Maps the inclusive edges low..high to 0..10000, so high itself gives 10000. On 100..1099, pixel
// 600 gives 500 * 10000 / 999 = 5005. A span of one pixel would divide by zero, hence the 0.
int toScale(int value, int low, int high)
{
    return high == low ? 0 : (value - low) * QVideoLayerZoom::ZoomScale / (high - low);
}

// Inverse of toScale() up to truncation: on 0..255, 5000 gives 5000 * 255 / 10000 = 127.
int fromScale(int value, int low, int high)
{
    return high == low ? low : low + value * (high - low) / QVideoLayerZoom::ZoomScale;
}

QRect fromCorners(int left, int top, int right, int bottom)
{
    QRect r;
    r.setCoords(left, top, right, bottom);
    return r;
}
} // namespace

QVideoLayerZoom::QVideoLayerZoom(KivInterface *app, QWidget *widget,
                                 VideoDisplayInterfaceEx *display)
    : m_app(app), m_widget(widget), m_renderer(display ? display->renderer() : nullptr),
      m_display(display)
{
    IfApp *core = app ? app->core() : nullptr;
    if (IfFrameAllocator *allocator = core ? core->frameAllocator() : nullptr)
        m_converter = std::make_unique<QVideoUtils>(allocator);
    // Translucent, so the picture stays visible below. paint() indexes this list by tile number
    // modulo its length, so it must not be empty.
    for (Qt::GlobalColor c :
         {Qt::darkBlue, Qt::blue, Qt::green, Qt::yellow, Qt::darkYellow, Qt::red, Qt::magenta}) {
        QColor colour(c);
        colour.setAlpha(80);
        m_regionColours.append(colour);
    }
    // The cast finds the QObject behind the interface, and the string-based connect needs no
    // signal declared in the interface type. A null source is left unconnected.
    if (auto *input = dynamic_cast<QObject *>(app ? app->input() : nullptr))
        connect(input, SIGNAL(contextChanged(InputContext)), this,
                SLOT(inputContextChanged(InputContext)));
    if (auto *settings = dynamic_cast<QObject *>(display ? display->gridLayoutSettings() : nullptr))
        connect(settings, SIGNAL(zoomChanged(int, QRect)), this, SLOT(zoomChanged(int, QRect)));
    rebuildRegions();
}

// The navigator texture is gone with stop().
QVideoLayerZoom::~QVideoLayerZoom() = default;

QPoint QVideoLayerZoom::toZoomPoint(const QPoint &p, const QRect &picture)
{
    return QPoint(toScale(p.x(), picture.left(), picture.right()),
                  toScale(p.y(), picture.top(), picture.bottom()));
}

QRect QVideoLayerZoom::toZoomRect(const QRect &q, const QRect &picture)
{
    return fromCorners(toScale(q.left(), picture.left(), picture.right()),
                       toScale(q.top(), picture.top(), picture.bottom()),
                       toScale(q.right(), picture.left(), picture.right()),
                       toScale(q.bottom(), picture.top(), picture.bottom()));
}

QRect QVideoLayerZoom::fromZoomRect(const QRect &zoom, const QRect &picture)
{
    return fromCorners(fromScale(zoom.left(), picture.left(), picture.right()),
                       fromScale(zoom.top(), picture.top(), picture.bottom()),
                       fromScale(zoom.right(), picture.left(), picture.right()),
                       fromScale(zoom.bottom(), picture.top(), picture.bottom()));
}

// Fits the picture's shape into NavigatorSize, then into the allowed share of the picture. A
// 640x360 picture first gives 256x144, which is over the limit of 192x108, so 192x108 is used. A
// 100x80 picture allows only 30x24, too small, and gets an empty rectangle, which contains no
// point.
QRect QVideoLayerZoom::navigatorRect(const QRect &picture)
{
    QSize s = picture.size().scaled(NavigatorSize, Qt::KeepAspectRatio);
    const QSize limit(int(NavigatorShare * picture.width()),
                      int(NavigatorShare * picture.height()));
    if (s.width() > limit.width() || s.height() > limit.height())
        s = s.scaled(limit, Qt::KeepAspectRatio);
    if (s.width() <= 32 || s.height() <= 24)
        return QRect();
    QRect r(QPoint(0, 0), s);
    r.moveBottomRight(picture.bottomRight() - QPoint(NavigatorMargin, NavigatorMargin));
    return r;
}

bool QVideoLayerZoom::isZoomContext() const
{
    InputDeviceContextInterface *input = m_app ? m_app->input() : nullptr;
    return input && input->context() == InputContext::Zoom;
}

bool QVideoLayerZoom::layerEvent(QEvent *e)
{
    if (!isZoomContext())
        return false;
    QMutexLocker locker(m_display->mutex());
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(e);
        return press(mouse->position().toPoint(), mouse->button());
    }
    case QEvent::MouseButtonRelease:
        return release(static_cast<QMouseEvent *>(e)->position().toPoint());
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent *>(e)->position().toPoint());
    case QEvent::Wheel: {
        auto *wheelEvent = static_cast<QWheelEvent *>(e);
        return wheel(wheelEvent->position().toPoint(), wheelEvent->angleDelta().y());
    }
    default:
        return false;
    }
}

// Starts at most one gesture, testing in order of priority: right button, navigator corner, pan,
// region, rubber band. rebuildRegions() gives regions to unzoomed tiles only, so testing for a pan
// first hides none.
bool QVideoLayerZoom::press(const QPoint &pos, Qt::MouseButton button)
{
    const int tile = m_display->tileAt(pos);
    if (tile == -1)
        return false;
    if (button == Qt::RightButton) {
        setZoom(tile, QRect()); // the settings make it the full picture
        return true;
    }
    if (button != Qt::LeftButton)
        return false;

    const QRect picture = m_display->videoRect(tile);
    // The corner takes presses only once the navigator has fully faded in; until then they fall
    // through to the gestures below.
    if (navigatorRect(picture).contains(pos) && m_navigatorAlpha.value() == 1.0) {
        if (isZoom(tile)) {
            m_navigatorDrag = true;
            showNavigator(tile, picture);
            navigatorMove(pos);
        }
        makeCurrent(tile);
        return true;
    }
    if (isZoom(tile)) {
        m_navigatorTarget = 0;
        m_navigatorAlpha.animateTo(0);
        m_navigatorShown = false;
        panStart(pos);
        return true;
    }
    hideNavigator();
    if (regionUnder(pos).second != -1) {
        // The moves and the release of a region drag are taken, its press is not.
        regionDragStart(pos);
        return false;
    }
    rubberBandStart(pos);
    return true;
}

bool QVideoLayerZoom::release(const QPoint &pos)
{
    // The release position counts as a last move before the gesture ends, because rubberBandEnd()
    // reads the target that rubberBandMove() sets.
    if (m_selecting) {
        rubberBandMove(pos);
        rubberBandEnd();
    } else if (m_panning) {
        panMove(pos);
        panEnd();
    } else if (m_regionDrag) {
        regionMove(pos);
        m_regionTile = m_regionIndex = -1;
        m_regionDrag = false;
    } else if (m_navigatorDrag) {
        navigatorMove(pos);
        m_navigatorDrag = false;
    } else {
        return false;
    }
    return true;
}

bool QVideoLayerZoom::move(const QPoint &pos)
{
    if (m_selecting) {
        rubberBandMove(pos);
        return true;
    }
    if (m_regionDrag) {
        regionMove(pos);
        return true;
    }
    if (m_panning) {
        panMove(pos);
        return true;
    }
    if (m_navigatorDrag) {
        navigatorMove(pos);
        return true;
    }
    // Hover: the navigator shows while the pointer is over its corner.
    const int tile = m_display->tileAt(pos);
    const QRect picture = m_display->videoRect(tile);
    if (tile != -1 && navigatorRect(picture).contains(pos)) {
        if (!isZoom(tile))
            return false;
        showNavigator(tile, picture);
        return true;
    }
    hideNavigator();
    return false;
}

bool QVideoLayerZoom::wheel(const QPoint &pos, int delta)
{
    // A pan rewrites the zoom from m_panStartZoom on every move, so a wheel step taken during it
    // would be lost.
    if (m_selecting || m_panning || m_navigatorDrag)
        return false;
    // Over a region the wheel zooms the tile whose zoom is shown, not the tile under the pointer.
    const QPair<int, int> region = regionUnder(pos);
    const int tile = region.second != -1 ? region.second : m_display->tileAt(pos);
    if (tile == -1 || !m_display->hasChannel(tile))
        return false;
    QRect z = zoom(tile);
    // Proportional to the width, so a notch has about the same ratio at any zoom: delta 120 at
    // width 10000 gives step 600 and a new width of 8800.
    int step = int(qint64(delta) * z.width() * 5 / ZoomScale);
    // A small delta can truncate to 0, as delta 1 at width 1000 does (5000 / 10000); it still
    // moves each edge by one unit.
    if (step == 0)
        step = delta > 0 ? 1 : -1;
    // One step from the width for both axes keeps the rectangle's shape.
    z.adjust(step, step, -step, -step);
    // Only zooming in is limited here: width 1100 with delta 120 gives step 66 and width 968,
    // which is dropped, though the event still counts as handled.
    if (delta < 0 || (z.width() > MinimumZoomSide && z.height() > MinimumZoomSide))
        setZoom(tile, z);
    return true;
}

void QVideoLayerZoom::makeCurrent(int tile)
{
    CurrentItemInterface *current = m_app ? m_app->current() : nullptr;
    if (current && m_display->hasChannel(tile))
        current->setVideoChannel(m_display->tileView(tile));
}

// Leaves m_zoomRects and m_regions alone; they follow when the settings emit zoomChanged.
void QVideoLayerZoom::setZoom(int tile, const QRect &zoom)
{
    if (GridLayoutSettingsInterface *settings = m_display->gridLayoutSettings())
        settings->setZoom(tile, zoom);
}

QRect QVideoLayerZoom::zoom(int tile) const
{
    GridLayoutSettingsInterface *settings = m_display->gridLayoutSettings();
    return settings ? settings->zoom(tile) : FullPicture;
}

bool QVideoLayerZoom::isZoom(int tile) const
{
    GridLayoutSettingsInterface *settings = m_display->gridLayoutSettings();
    return settings && settings->isZoom(tile);
}

void QVideoLayerZoom::rubberBandStart(const QPoint &pos)
{
    const int tile = m_display->tileAt(pos);
    if (tile == -1 || !m_display->hasChannel(tile))
        return;
    // The target's top-left corner stays the anchor for the whole drag. setValue() puts the ramp
    // there at once, so the band does not glide in from elsewhere.
    m_selectionTarget = QRectF(pos, QSizeF(1, 1));
    m_selectionRect.setValue(m_selectionTarget);
    m_dragTile = tile;
    m_selecting = true;
    makeCurrent(tile);
}

void QVideoLayerZoom::rubberBandMove(const QPoint &pos)
{
    if (m_dragTile < 0 || m_dragTile >= m_display->tileCount())
        return;
    const QRect picture = m_display->videoRect(m_dragTile);
    const QPoint a = m_selectionTarget.topLeft().toPoint();
    // The band covers the larger of the two drag distances: on a 1920x1080 picture an offset of
    // 320x100 gives 320x180. If that passes the right or bottom edge, it is fitted into the space
    // left.
    const QPoint d = pos - a;
    const QPoint m = picture.bottomRight() - a;
    // The band keeps the picture's shape and never leaves the picture.
    QSize s = picture.size().scaled(QSize(d.x(), d.y()), Qt::KeepAspectRatioByExpanding);
    if (s.width() > m.x() || s.height() > m.y())
        s = s.scaled(QSize(m.x(), m.y()), Qt::KeepAspectRatio);
    // A pointer up and left of the anchor gives negative sides. They become 0, and rubberBandEnd()
    // drops such a band.
    s = QSize(qMax(s.width(), 0), qMax(s.height(), 0));
    m_selectionAlpha.animateTo(1.0);
    m_selectionTarget = QRectF(a, QSizeF(s));
    m_selectionRect.animateTo(m_selectionTarget, SelectionTicks);
}

void QVideoLayerZoom::rubberBandEnd()
{
    if (m_dragTile >= 0 && m_dragTile < m_display->tileCount()) {
        // Small bands are dropped, so a plain click leaves the zoom alone. On a 1920x1080 picture
        // at the origin, a 320x180 band at (100, 100) gives the zoom edges 521, 926, 2183 and
        // 2585.
        const QRect q = m_selectionTarget.toRect();
        if (q.width() > MinimumBand && q.height() > MinimumBand && !q.isEmpty())
            setZoom(m_dragTile, toZoomRect(q, m_display->videoRect(m_dragTile)));
    }
    // Reset even when the tile is out of range, so that no selection stays open.
    m_selectionTarget = QRectF();
    m_selectionRect.setValue(QRectF());
    m_selectionAlpha.setValue(0);
    m_dragTile = -1;
    m_selecting = false;
}

void QVideoLayerZoom::panStart(const QPoint &pos)
{
    const int tile = m_display->tileAt(pos);
    if (tile == -1 || !m_display->hasChannel(tile))
        return;
    m_panAnchor = toZoomPoint(pos, m_display->videoRect(tile));
    m_panning = true;
    m_panStartZoom = zoom(tile);
    m_dragTile = tile;
    makeCurrent(tile);
}

// Works from the zoom and anchor saved at the press, so truncation does not add up over many
// moves. The distance is scaled by the visible share: with a zoom 2500 wide, dragging right by
// 1000 units gives dx = -250.
void QVideoLayerZoom::panMove(const QPoint &pos)
{
    const QRect r = m_panStartZoom;
    const QPoint p = toZoomPoint(pos, m_display->videoRect(m_dragTile));
    const QPoint d = m_panAnchor - p;
    // The picture follows the pointer.
    const int dx = int(r.width() / qreal(ZoomScale) * d.x());
    const int dy = int(r.height() / qreal(ZoomScale) * d.y());
    setZoom(m_dragTile, r.translated(dx, dy));
}

void QVideoLayerZoom::panEnd()
{
    m_panAnchor = QPoint();
    m_panStartZoom = QRect();
    m_panning = false;
}

// Tile and rectangle are taken only while the navigator is marked hidden. A new tile invalidates
// the picture so that paint() does not show the former tile's image; the same tile keeps its last
// one until a frame arrives.
void QVideoLayerZoom::showNavigator(int tile, const QRect &picture)
{
    const QRect rect = navigatorRect(picture);
    if (!m_navigatorShown && m_display->hasChannel(tile) && !rect.isEmpty()) {
        m_navigatorShown = true;
        m_navigatorRect = rect;
        if (tile != m_navigatorTile) {
            m_navigatorPictureValid = false;
            m_navigatorTile = tile;
        }
    }
    m_navigatorTarget = 1.0;
    m_navigatorAlpha.animateTo(1.0);
}

// The zero target stops frame() from converting at once, while tile, rectangle and picture are
// kept so that paint() can draw the fade-out.
void QVideoLayerZoom::hideNavigator()
{
    m_navigatorTarget = 0;
    m_navigatorAlpha.animateTo(0);
    m_navigatorShown = false;
}

// The navigator rectangle stands for the whole picture, so a point in it maps straight to zoom
// units. The zoom keeps its size and is centred there.
void QVideoLayerZoom::navigatorMove(const QPoint &pos)
{
    QRect z = zoom(m_navigatorTile);
    z.moveCenter(toZoomPoint(pos, m_navigatorRect));
    setZoom(m_navigatorTile, z);
}

void QVideoLayerZoom::regionDragStart(const QPoint &pos)
{
    const QPair<int, int> region = regionUnder(pos);
    m_regionTile = region.first;
    m_regionIndex = region.second;
    m_regionDrag = m_regionTile != -1 && m_regionIndex != -1;
}

void QVideoLayerZoom::regionMove(const QPoint &pos)
{
    if (m_regionTile == -1 || m_regionIndex == -1)
        return;
    // The pointer is measured on the picture that shows the region (m_regionTile), but the zoom
    // being changed belongs to m_regionIndex.
    QRect z = zoom(m_regionIndex);
    z.moveCenter(toZoomPoint(pos, m_display->videoRect(m_regionTile)));
    setZoom(m_regionIndex, z);
}

QPair<int, int> QVideoLayerZoom::regionUnder(const QPoint &pos) const
{
    const int tile = m_display->tileAt(pos);
    if (tile == -1)
        return {-1, -1};
    const QPoint p = toZoomPoint(pos, m_display->videoRect(tile));
    int found = -1;
    int best = 0;
    if (tile < m_regions.size()) {
        for (const ZoomRegion &region : m_regions[tile]) {
            if (!region.zoom.contains(p))
                continue;
            // Where regions overlap, the one with the nearest centre wins, so a small region
            // inside a larger one can still be reached. On a tie the first stays.
            const int distance = (region.zoom.center() - p).manhattanLength();
            if (found == -1 || distance < best) {
                found = region.tile;
                best = distance;
            }
        }
    }
    return {tile, found};
}

// Lists, for each unzoomed tile with a channel, the zoomed tiles showing the same view. With tiles
// 0 and 2 on one view and only 2 zoomed, m_regions[0] holds tile 2 and its zoom, and m_regions[2]
// is empty. Outside the Zoom context the lists are cleared, which keeps paint() from drawing
// regions there.
void QVideoLayerZoom::rebuildRegions()
{
    m_regions.clear();
    if (!isZoomContext())
        return;
    const int count = m_display->tileCount();
    m_regions.resize(count);
    for (int i = 0; i < count; ++i) {
        if (!m_display->hasChannel(i) || isZoom(i))
            continue;
        const QString view = m_display->tileView(i);
        for (int j = 0; j < count; ++j) {
            if (j != i && m_display->tileView(j) == view && isZoom(j))
                m_regions[i].append({j, zoom(j)});
        }
    }
}

QList<QVideoLayerZoom::ZoomRegion> QVideoLayerZoom::regions(int tile) const
{
    return tile >= 0 && tile < m_regions.size() ? m_regions[tile] : QList<ZoomRegion>();
}

QRect QVideoLayerZoom::zoomRect(int tile) const
{
    return tile >= 0 && tile < m_zoomRects.size() ? m_zoomRects[tile] : QRect();
}

QList<QAction *> QVideoLayerZoom::actions(const QPoint &, int)
{
    return {};
}

// The ramps run on the display's frame counter, not on wall time. The new texture overwrites
// m_navigatorTexture without deleting it, so stop() has to run between two starts.
void QVideoLayerZoom::start(IfTaskScheduler *)
{
    const qint64 *clock = m_display->frameCounter();
    m_selectionRect.setClock(clock);
    m_selectionRect.setEasingCurve(QEasingCurve::OutCirc);
    m_selectionAlpha.setClock(clock);
    m_selectionAlpha.setSpeed(SelectionAlphaSpeed);
    m_navigatorAlpha.setClock(clock);
    m_navigatorAlpha.setSpeed(NavigatorAlphaSpeed);
    if (m_renderer)
        m_navigatorTexture
            = m_renderer->createTextureRGB(NavigatorSize.width(), NavigatorSize.height());
}

void QVideoLayerZoom::frame(int tile, IfFrame *frame)
{
    if (!frame || frame->meta()->format() != FrameFormat::Yuv420 || tile != m_navigatorTile
        || m_navigatorTarget == 0)
        return;
    m_navigatorPictureValid = true;
    if (m_converter && m_navigatorTexture)
        m_converter->toRgbTexture(frame, FullPicture, m_navigatorTexture);
}

void QVideoLayerZoom::paint()
{
    if (!m_renderer)
        return;

    const qreal a = m_navigatorAlpha.value();
    if (m_navigatorTile != -1 && !m_navigatorRect.isEmpty() && a != 0) {
        m_renderer->fillRect(m_navigatorRect.translated(2, 2), QColor(0, 0, 0, int(a * 64)));
        m_renderer->fillRect(m_navigatorRect.translated(1, 1), QColor(0, 0, 0, int(a * 96)));
        if (m_navigatorPictureValid && m_navigatorTexture)
            m_navigatorTexture->draw(m_navigatorRect, a);
        const QRect z = zoom(m_navigatorTile);
        // The mark waits for full opacity, the same moment from which press() accepts the corner.
        if (a == 1.0 && !z.isEmpty() && z != FullPicture)
            m_renderer->fillRect(fromZoomRect(z, m_navigatorRect), NavigatorMark);
    }

    const QRect band = m_selectionRect.value().toRect();
    if (m_selecting && !band.isNull()) {
        const QColor shade(0, 0, 0, int(m_selectionAlpha.value() * 128));
        const QRect r = m_display->videoRect(m_dragTile);
        // The side pieces take the full height, and the top and bottom pieces only the band's
        // width, so no pixel is shaded twice.
        m_renderer->fillRect(
            QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(band.left(), r.bottom())), shade);
        m_renderer->fillRect(
            QRect(QPoint(band.right() + 1, r.top() + 1), QPoint(r.right(), r.bottom())), shade);
        m_renderer->fillRect(
            QRect(QPoint(band.left() + 1, r.top() + 1), QPoint(band.right(), band.top())), shade);
        m_renderer->fillRect(
            QRect(QPoint(band.left() + 1, band.bottom() + 1), QPoint(band.right(), r.bottom())),
            shade);
        m_renderer->drawRect(band.adjusted(0, 0, -1, -1), BandOutline);
    }

    // On a 1280x720 picture at the origin, a zoom from 2500 to 7499 both ways gives a bottom bar
    // at x 319..959, y 712..717.
    for (int i = 0; i < m_zoomRects.size(); ++i) {
        const QRect &z = m_zoomRects[i];
        if (!m_display->hasChannel(i) || z.isEmpty() || z == FullPicture)
            continue;
        const QRect r = m_display->videoRect(i);
        const QRect part = fromZoomRect(z, r);
        m_renderer->fillRect(
            QRect(QPoint(part.left(), r.bottom() - 7), QPoint(part.right(), r.bottom() - 2)),
            PositionBar);
        m_renderer->fillRect(
            QRect(QPoint(r.right() - 7, part.top()), QPoint(r.right() - 2, part.bottom())),
            PositionBar);
    }

    // The colour follows the tile whose zoom is shown, so it is the same on each picture showing
    // it. With seven colours, tiles 1 and 8 share one.
    for (int t = 0; t < m_regions.size(); ++t) {
        const QRect r = m_display->videoRect(t);
        for (const ZoomRegion &region : std::as_const(m_regions[t]))
            m_renderer->fillRect(fromZoomRect(region.zoom, r),
                                 m_regionColours[region.tile % m_regionColours.size()]);
    }
}

void QVideoLayerZoom::geometryChanged() { }

void QVideoLayerZoom::tilesChanged()
{
    // Tile numbers may now stand for other pictures, so the navigator is hidden and each cached
    // zoom is read again.
    m_navigatorTarget = 0;
    m_navigatorAlpha.animateTo(0);
    m_navigatorShown = false;
    const int count = m_display->tileCount();
    m_zoomRects.resize(count);
    for (int i = 0; i < count; ++i)
        m_zoomRects[i] = zoom(i);
}

void QVideoLayerZoom::stop()
{
    // Clearing the pointer makes frame() and paint() skip the texture until start() creates
    // another.
    delete m_navigatorTexture;
    m_navigatorTexture = nullptr;
}

// The argument is ignored; rebuildRegions() asks the input for its current context.
void QVideoLayerZoom::inputContextChanged(InputContext)
{
    QMutexLocker locker(m_display->mutex());
    hideNavigator();
    rebuildRegions();
}

void QVideoLayerZoom::zoomChanged(int item, QRect zoom)
{
    QMutexLocker locker(m_display->mutex());
    if (item >= 0 && item < m_zoomRects.size())
        m_zoomRects[item] = zoom;
    // One tile's zoom affects the region lists of other tiles, so all of them are rebuilt.
    rebuildRegions();
}

// Compares a snapshot of the drawn state with that of the last change, and marks the whole display
// if it differs or an animation, pan or navigator drag is running. The result tells only whether a
// ramp is running, so a plain state change adds its damage and still returns false.
bool QVideoLayerZoom::damage(QRegion *region)
{
    const bool animating = m_selectionRect.isAnimating() || m_selectionAlpha.isAnimating()
                           || m_navigatorAlpha.isAnimating();
    QList<QRect> regions;
    // Shifting by the tile number shows a change of source tile even when the zoom is equal, and
    // the null rectangle marks where each list ends.
    for (const QList<ZoomRegion> &list : std::as_const(m_regions)) {
        for (const ZoomRegion &r : list)
            regions.append(r.zoom.translated(r.tile, 0));
        regions.append(QRect());
    }
    auto seen = std::make_tuple(m_zoomRects, regions, m_selecting, m_navigatorShown,
                                m_navigatorTile, m_navigatorRect, m_navigatorPictureValid,
                                m_dragTile);
    const bool changed = seen != m_seen;
    if (changed)
        m_seen = std::move(seen);
    if (animating || changed || m_panning || m_navigatorDrag)
        *region += QRect(QPoint(0, 0), m_display->size());
    return animating;
}
