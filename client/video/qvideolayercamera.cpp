/*
 * Turns each tile's newest picture into a texture and draws it, by one of two routes: a copy
 * texture of exactly the shown size, or a scaled YUV or RGB texture. uploadPicture picks the route
 * and records it in m_copied together with the zoom used; paint, cover and damage compare that
 * record with the present fade, zoom and size to see whether the held picture must be loaded
 * again. tilesChanged sets up all per-tile vectors, geometryChanged rebuilds just the textures,
 * and stop drops textures and zoom animations but keeps the pictures. The GUI side changes the
 * current camera, builds menu entries and starts zoom moves.
 */
#include "client/video/qvideolayercamera.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/videorendererinterface.h"
#include "client/video/qsetstreamaction.h"
#include "client/video/qvideoutils.h"
#include "core/app/ifapp.h"

#include <QtCore/QMutexLocker>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>

namespace {
const QString SnapshotAction = QStringLiteral("Snapshot");
const QString DeleteIcon = QStringLiteral("delete");

// Zero stays zero, so an empty size is still empty after rounding and uploadPicture can skip it.
int roundUpToEven(int n)
{
    return n % 2 ? n + 1 : n;
}
} // namespace

QVideoLayerCamera::QVideoLayerCamera(KivInterface *app, QWidget *widget,
                                     VideoDisplayInterfaceEx *display)
    : m_widget(widget), m_renderer(display ? display->renderer() : nullptr), m_display(display),
      m_app(app)
{
    IfApp *core = app ? app->core() : nullptr;
    // Without a frame allocator there is no converter, and canCopy then refuses the copy route
    // because copyPicture uses m_converter unchecked.
    if (IfFrameAllocator *allocator = core ? core->frameAllocator() : nullptr)
        m_converter = std::make_unique<QVideoUtils>(allocator);
    // The settings interface is not known to be a QObject here, hence the cast and the
    // string-based connect. The signatures are matched at run time, so renaming setZoom or
    // changing its parameters would still compile but break the connection.
    if (auto *settings = dynamic_cast<QObject *>(display ? display->gridLayoutSettings() : nullptr))
        connect(settings, SIGNAL(zoomChanged(int, QRect)), this, SLOT(setZoom(int, QRect)));
}

// Textures are gone with stop(); only the held pictures remain.
QVideoLayerCamera::~QVideoLayerCamera() = default;

QSize QVideoLayerCamera::targetTextureSize(const QSize &picture, const QSize &rect)
{
    // A 1920 x 1080 picture in a 641 x 400 rectangle fits as 641 x 360 and becomes 642 x 360. A
    // 640 x 480 picture in 3000 x 2000 would grow to 2666 x 2000, so it keeps its own size and the
    // draw does the enlarging.
    QSize size = picture.scaled(rect, Qt::KeepAspectRatio);
    size = QSize(roundUpToEven(size.width()), roundUpToEven(size.height()));
    if (size.width() > picture.width() && size.height() > picture.height())
        size = picture;
    return size;
}

bool QVideoLayerCamera::layerEvent(QEvent *e)
{
    QMutexLocker locker(m_display->mutex());
    if (e->type() != QEvent::MouseButtonPress)
        return false;
    const int tile = m_display->tileAt(static_cast<QMouseEvent *>(e)->position().toPoint());
    if (tile == -1 || !m_display->hasChannel(tile))
        return false;
    CurrentItemInterface *current = m_app ? m_app->current() : nullptr;
    if (!current)
        return false;
    const QString id = m_display->tileView(tile);
    // A press on the camera that is already current is not consumed, so true means that the
    // current camera was changed.
    if (id.isEmpty() || id == current->videoChannel())
        return false;
    // Runs with the display mutex still held, so whatever this call triggers directly runs under
    // the lock too.
    current->setVideoChannel(id);
    return true;
}

QList<QAction *> QVideoLayerCamera::actions(const QPoint &, int tile)
{
    QMutexLocker locker(m_display->mutex());
    QList<QAction *> list;
    // A missing "Snapshot" factory leaves a null entry that consumers skip.
    ActionManagerInterface *registry = m_app ? m_app->actions() : nullptr;
    // None of the actions created here gets a parent and the layer keeps no pointer to them, so
    // freeing them is left to the caller.
    list.append(registry ? registry->createAction(nullptr, SnapshotAction, QContextData())
                         : nullptr);

    AdminManagerInterface *admin = m_app ? m_app->admin() : nullptr;
    auto *settings = dynamic_cast<GridLayoutSettingsInterfaceEx *>(m_display->gridLayoutSettings());
    if (!admin || !admin->isLoggedIn() || !settings || tile < 0 || tile >= m_display->tileCount())
        return list;

    // removeVideoChannel gets no tile from the triggered signal, so the tile of the latest
    // administrator menu is remembered here.
    m_contextTile = tile;
    auto *remove = new QAction(tr("Remove this camera"), nullptr);
    if (IconManagerInterface *icons = m_app->icons())
        remove->setIcon(icons->icon(DeleteIcon, 0));
    connect(remove, &QAction::triggered, this, &QVideoLayerCamera::removeVideoChannel);
    list.append(remove);

    auto *separator = new QAction(nullptr);
    separator->setSeparator(true);
    list.append(separator);

    const int streams = m_display->tileStreamCount(tile);
    for (int s = 0; s < streams; ++s)
        list.append(new QSetStreamAction(settings, tile, s));
    return list;
}

void QVideoLayerCamera::start(IfTaskScheduler *)
{
    // Fixed until the next start, since texture() looks in one vector only, chosen by this flag.
    m_yuvMode = m_renderer && m_renderer->hasShaders();
    // Copies take the shader's colours, so only where pictures would
    // otherwise go through it.
    m_copier = m_yuvMode ? dynamic_cast<VideoRendererCopyInterface *>(m_renderer) : nullptr;
}

void QVideoLayerCamera::frame(int tile, IfFrame *frame)
{
    // After stop the texture vectors are empty while the held pictures stay.
    if (!frame || tile < 0 || tile >= m_lastFrames.size() || tile >= m_rgbTextures.size()
        || tile >= m_yuvTextures.size() || tile >= m_copyTextures.size())
        return;
    switch (frame->meta()->format()) {
    case FrameFormat::Yuv420:
        uploadPicture(tile, frame);
        break;
    case FrameFormat::Text:
        // The status text shows through from the background layer; the
        // held picture stays for a later refill.
        delete m_rgbTextures[tile];
        m_rgbTextures[tile] = nullptr;
        delete m_yuvTextures[tile];
        m_yuvTextures[tile] = nullptr;
        delete m_copyTextures[tile];
        m_copyTextures[tile] = nullptr;
        // Must change together with the copy texture: paint and copiesAsIs use that texture
        // without a null check whenever m_copied is set.
        m_copied[tile] = false;
        break;
    default:
        break;
    }
}

// Indexes m_zoomAnimations unchecked, so callers check the tile first. Fading tiles are refused
// because copyTo takes a position but no opacity, and an empty rectangle because it gives no
// texture size.
bool QVideoLayerCamera::canCopy(int tile) const
{
    return m_copier && m_converter && m_display->tileFade(tile) >= 1
           && !m_zoomAnimations[tile].isAnimating() && !m_display->videoRect(tile).isEmpty();
}

bool QVideoLayerCamera::copyPicture(int tile, IfFrame *frame, const QRect &zoom)
{
    const QSize size = m_display->videoRect(tile).size();
    // A reference to the vector's slot, so deleting and creating below update the owning pointer
    // in place.
    VideoRendererTextureCopyInterface *&texture = m_copyTextures[tile];
    // copyTo does not scale, so unlike the other textures this one has to match the picture
    // rectangle exactly.
    if (texture && texture->size() != size) {
        delete texture;
        texture = nullptr;
    }
    if (!texture)
        texture = m_copier->createTextureCopy(size.width(), size.height());
    // A renderer that cannot make one is not asked again.
    if (!texture)
        m_copier = nullptr;
    // If the conversion fails the texture stays allocated but m_copied becomes false, and
    // uploadPicture goes on to the YUV or RGB route in the same call.
    return texture && m_converter->toCopyTexture(frame, zoom, texture);
}

// Shared by paint and cover so that both agree on which tiles are copied without loading. m_copied
// is tested first and guards the texture pointer. A tile that merely moved still passes, as paint
// copies to the current corner.
bool QVideoLayerCamera::copiesAsIs(int tile) const
{
    return m_copied[tile] && canCopy(tile)
           && m_copyTextures[tile]->size() == m_display->videoRect(tile).size()
           && m_zoomAnimations[tile].value().toRect() == m_uploadedZoom[tile];
}

void QVideoLayerCamera::uploadPicture(int tile, IfFrame *frame)
{
    // After stop, geometryChanged can give the texture vectors their length back while the
    // animations are still empty, so frame's own checks are not enough.
    if (tile >= m_zoomAnimations.size() || tile >= m_rgbTextures.size()
        || tile >= m_yuvTextures.size() || tile >= m_copyTextures.size())
        return;
    const QRect zoom = m_zoomAnimations[tile].value().toRect();
    m_copied[tile] = canCopy(tile) && copyPicture(tile, frame, zoom);
    if (m_copied[tile]) {
        m_uploadedZoom[tile] = zoom;
        // When paint or geometryChanged loads a picture again, the frame is the one already held
        // and is left in place.
        if (m_lastFrames[tile].get() != frame)
            m_lastFrames[tile] = frame;
        return;
    }
    IfFrameMeta *meta = frame->meta();
    const QSize size = targetTextureSize(QSize(meta->width(), meta->height()),
                                         m_display->videoRect(tile).size());
    if (!size.isEmpty() && m_renderer) {
        if (m_yuvMode) {
            VideoRendererTextureYUVInterface *&texture = m_yuvTextures[tile];
            // A texture of the right size is refilled; a new one is made when the target size
            // changed or none exists.
            if (texture && texture->size() != size) {
                delete texture;
                texture = nullptr;
            }
            if (!texture)
                texture = m_renderer->createTextureYUV(size.width(), size.height());
            if (texture && m_converter)
                m_converter->toYuvTexture(frame, zoom, texture);
        } else {
            VideoRendererTextureRGBInterface *&texture = m_rgbTextures[tile];
            if (texture && texture->size() != size) {
                delete texture;
                texture = nullptr;
            }
            if (!texture)
                texture = m_renderer->createTextureRGB(size.width(), size.height());
            if (texture && m_converter)
                m_converter->toRgbTexture(frame, zoom, texture);
        }
    }
    // Recorded even if no texture could be filled. Otherwise the zoom would keep differing from
    // the record, and damage would report the tile on every check.
    m_uploadedZoom[tile] = zoom;
    // The picture is held even while its rectangle is empty, so geometryChanged can load it once
    // the tile has a size.
    if (m_lastFrames[tile].get() != frame)
        m_lastFrames[tile] = frame;
}

void QVideoLayerCamera::paint()
{
    const int count = qMin(m_display->tileCount(), int(m_lastFrames.size()));
    // The vectors can differ in length, as after stop, when this loop runs zero times.
    for (int i = 0; i < count && i < m_zoomAnimations.size() && i < m_copied.size(); ++i) {
        const QRect video = m_display->videoRect(i);
        // A picture shown one way whose tile now takes the other (a fade or
        // zoom began or ended), or of a past zoom, is loaded again from the
        // held picture.
        const bool reload = m_copied[i] ? !copiesAsIs(i)
                                        : (texture(i) && canCopy(i))
                                              || m_zoomAnimations[i].value().toRect()
                                                     != m_uploadedZoom[i];
        if (reload && m_lastFrames[i])
            uploadPicture(i, m_lastFrames[i].get());
        // m_copied is read again because uploadPicture may just have switched routes. It decides
        // before texture(i), which can still hold an older picture from before the switch.
        if (m_copied[i])
            m_copyTextures[i]->copyTo(video.topLeft());
        else if (VideoRendererTextureInterface *picture = texture(i))
            picture->draw(video, m_display->tileFade(i));
    }
}

void QVideoLayerCamera::geometryChanged()
{
    // Texture sizes depend on the picture rectangles, so all are dropped and loaded again from the
    // held pictures. The zoom animations are kept and a running move continues.
    deleteTextures();
    const int count = m_display->tileCount();
    m_rgbTextures.resize(count);
    m_yuvTextures.resize(count);
    m_copyTextures.resize(count);
    m_copied.fill(false, count);
    for (int i = 0; i < count && i < m_lastFrames.size(); ++i) {
        if (m_lastFrames[i])
            frame(i, m_lastFrames[i].get());
    }
}

void QVideoLayerCamera::tilesChanged()
{
    deleteTextures();
    m_uploadedZoom.clear();
    m_zoomAnimations.clear();
    // A tile index may stand for another camera now, so no old picture may be shown under it.
    m_lastFrames.clear();

    const int count = m_display->tileCount();
    m_rgbTextures.resize(count);
    m_yuvTextures.resize(count);
    m_copyTextures.resize(count);
    m_copied.fill(false, count);
    m_lastFrames.resize(count);
    // Null zooms can differ from the ramps' values, but paint and damage both require a held
    // picture before acting on that, so nothing loads until one arrives.
    m_uploadedZoom.resize(count);
    m_zoomAnimations.resize(count);
    GridLayoutSettingsInterface *settings = m_display->gridLayoutSettings();
    for (int i = 0; i < count; ++i) {
        QVideoRectRamp &ramp = m_zoomAnimations[i];
        ramp.setClock(m_display->frameCounter());
        ramp.setEasingCurve(QEasingCurve::OutCirc);
        ramp.setValue(QRectF(settings ? settings->zoom(i) : QRect(0, 0, 10000, 10000)));
    }
}

void QVideoLayerCamera::stop()
{
    deleteTextures();
    // geometryChanged does not bring these back, so after another start nothing is drawn until
    // tilesChanged has run.
    m_zoomAnimations.clear();
}

void QVideoLayerCamera::deleteTextures()
{
    qDeleteAll(m_rgbTextures);
    m_rgbTextures.clear();
    qDeleteAll(m_yuvTextures);
    m_yuvTextures.clear();
    qDeleteAll(m_copyTextures);
    m_copyTextures.clear();
    // The cleared vectors make frame return early until geometryChanged or tilesChanged sizes them
    // again.
    m_copied.clear();
}

void QVideoLayerCamera::setZoom(int area, QRect zoom)
{
    QMutexLocker locker(m_display->mutex());
    // The animations are gone after stop while the uploaded zooms stay.
    if (area < 0 || area >= m_uploadedZoom.size() || area >= m_zoomAnimations.size())
        return;
    // Sets the target for the next ZoomTicks ticks of the display's frame counter; damage then
    // reports the tile and paint refills its texture while the value changes.
    m_zoomAnimations[area].animateTo(QRectF(zoom), ZoomTicks);
}

void QVideoLayerCamera::removeVideoChannel()
{
    auto *settings = dynamic_cast<GridLayoutSettingsInterfaceEx *>(m_display->gridLayoutSettings());
    // The tile count is checked again because the layout can change between opening the menu and
    // choosing the entry.
    if (settings && m_contextTile >= 0 && m_contextTile < m_display->tileCount())
        settings->setView(m_contextTile, QString());
}

VideoRendererTextureInterface *QVideoLayerCamera::texture(int tile) const
{
    if (m_yuvMode)
        return tile >= 0 && tile < m_yuvTextures.size() ? m_yuvTextures[tile] : nullptr;
    return tile >= 0 && tile < m_rgbTextures.size() ? m_rgbTextures[tile] : nullptr;
}

VideoRendererTextureCopyInterface *QVideoLayerCamera::copyTexture(int tile) const
{
    // m_copied has the same length as m_copyTextures, so one range check serves both.
    return tile >= 0 && tile < m_copyTextures.size() && m_copied[tile] ? m_copyTextures[tile]
                                                                        : nullptr;
}

QRect QVideoLayerCamera::uploadedZoom(int tile) const
{
    return tile >= 0 && tile < m_uploadedZoom.size() ? m_uploadedZoom[tile] : QRect();
}

QRectF QVideoLayerCamera::zoomValue(int tile) const
{
    return tile >= 0 && tile < m_zoomAnimations.size() ? m_zoomAnimations[tile].value() : QRectF();
}

IfFrame *QVideoLayerCamera::lastFrame(int tile) const
{
    // The layer keeps its own reference; the returned pointer is borrowed and may end when a newer
    // picture replaces this one.
    return tile >= 0 && tile < m_lastFrames.size() ? m_lastFrames[tile].get() : nullptr;
}

QRegion QVideoLayerCamera::cover()
{
    QRegion region;
    const int count = qMin(m_display->tileCount(), int(m_lastFrames.size()));
    for (int i = 0; i < count && i < m_zoomAnimations.size() && i < m_copied.size(); ++i) {
        // Tiles that paint must load again are left out, since that load may end on the other
        // route instead of a copy.
        if (copiesAsIs(i))
            region += m_display->videoRect(i);
    }
    return region;
}

bool QVideoLayerCamera::damage(QRegion *region)
{
    // A zoom move refills the texture from the last picture on every tick.
    bool moving = false;
    const int count = qMin(int(m_zoomAnimations.size()), int(m_lastFrames.size()));
    for (int i = 0; i < count; ++i) {
        const QVideoRectRamp &zoom = m_zoomAnimations[i];
        // Compares rounded zooms just as paint does, so a tile reported here for its zoom is one
        // that paint loads again. Without the test for a held picture, a tile that never received
        // one could be reported without end.
        if (zoom.isAnimating() || (m_lastFrames[i] && zoom.value().toRect() != m_uploadedZoom[i])) {
            *region += m_display->tileRect(i);
            moving = true;
        }
    }
    return moving;
}
