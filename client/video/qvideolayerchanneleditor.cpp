#include "client/video/qvideolayerchanneleditor.h"

#include "client/app/kivcore.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/videorendererinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifframe.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcorecallback.h"
#include "core/objects/ifvideostream.h"

#include <QtCore/QMimeData>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtCore/QRecursiveMutex>
#include <QtGui/QDrag>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <atomic>

namespace {

const QString CameraPrefix = QStringLiteral("video.");
const QString TextFormat = QStringLiteral("text/plain");
const QString AreaFormat = QStringLiteral("application/x-area");
const QString LayoutFormat = QStringLiteral("application/x-layout");

// The veil over the display while a camera drag hovers, and how fast it comes.
constexpr qreal DimmedAlpha = 0.3;
constexpr qreal DimmingSpeed = 0.03;
// Ticks the preview takes to move to another tile.
constexpr qint64 PreviewMoveTicks = 3;

IfFrameAllocator *frameAllocatorOf(KivInterface *app)
{
    IfApp *core = app ? app->core() : nullptr;
    return core ? core->frameAllocator() : nullptr;
}

// Stream subscribers are told apart by an int. The tiles' channel helpers
// count upwards from 1; previews count downwards from -1 so the two never meet.
int nextPreviewClientId()
{
    static std::atomic<int> counter{0};
    return -(counter.fetch_add(1, std::memory_order_relaxed) + 1);
}

} // namespace

QVideoLayerChannelEditor::QVideoLayerChannelEditor(KivInterface *app, QWidget *widget,
                                                   VideoDisplayInterfaceEx *display)
    : m_widget(widget),
      m_renderer(display ? display->renderer() : nullptr),
      m_display(display),
      m_utils(frameAllocatorOf(app)),
      m_app(app),
      m_clientId(nextPreviewClientId())
{
    m_dimming.setSpeed(DimmingSpeed);
}

QVideoLayerChannelEditor::~QVideoLayerChannelEditor()
{
    // Normally stop has run on the video thread already.
    closePreview();
    delete m_previewTexture;
}

bool QVideoLayerChannelEditor::layerEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent *>(e));
    case QEvent::MouseButtonRelease:
        return release(static_cast<QMouseEvent *>(e));
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent *>(e));
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return dragOver(static_cast<QDropEvent *>(e));
    case QEvent::DragLeave:
        return dragLeave();
    case QEvent::Drop:
        return drop(static_cast<QDropEvent *>(e));
    default:
        return false;
    }
}

bool QVideoLayerChannelEditor::press(QMouseEvent *e)
{
    QMutexLocker locker(m_display->mutex());
    if (m_display->isAdminMode() && e->button() == Qt::LeftButton) {
        const QPoint pos = e->position().toPoint();
        const int tile = m_display->tileAt(pos);
        if (m_display->hasChannel(tile)) {
            m_pressPos = pos;
            m_pressTile = tile;
            if (m_widget)
                m_widget->setCursor(Qt::SizeAllCursor);
        }
    }
    // Lower layers and the view still see the press.
    return false;
}

bool QVideoLayerChannelEditor::move(QMouseEvent *e)
{
    QMutexLocker locker(m_display->mutex());
    const QPoint pos = e->position().toPoint();
    if (m_pressPos.isNull()
        || (pos - m_pressPos).manhattanLength() <= QApplication::startDragDistance())
        return false;
    m_pressPos = QPoint();
    const int tile = m_pressTile;
    locker.unlock();
    startTileDrag(tile);
    return false;
}

bool QVideoLayerChannelEditor::release(QMouseEvent *e)
{
    QMutexLocker locker(m_display->mutex());
    if (e->button() != Qt::LeftButton)
        return false;
    if (m_widget)
        m_widget->unsetCursor();
    if (m_pressPos.isNull())
        return false;
    m_pressPos = QPoint();
    return true;
}

QMimeData *QVideoLayerChannelEditor::createDragData(int tile)
{
    if (!m_display->hasChannel(tile))
        return nullptr;
    GridLayoutSettingsInterface *settings = m_display->gridLayoutSettings();
    auto *data = new QMimeData;
    data->setText(m_display->tileView(tile));
    data->setData(AreaFormat, QByteArray::number(tile));
    data->setData(LayoutFormat, settings ? settings->id().toLatin1() : QByteArray());
    return data;
}

bool QVideoLayerChannelEditor::startTileDrag(int tile)
{
    QMutexLocker locker(m_display->mutex());
    if (!m_widget)
        return false;
    QMimeData *data = createDragData(tile);
    if (!data)
        return false;
    auto *drag = new QDrag(m_widget);
    drag->setMimeData(data);
    // The drag runs its own event loop: other handlers need the lock meanwhile.
    locker.unlock();
    const QPointer<QVideoLayerChannelEditor> self(this);
    drag->exec(Qt::CopyAction | Qt::MoveAction);
    drag->deleteLater();
    // A layout change during the drag replaces the display and its layers.
    if (!self)
        return true;
    // However the drag ended (dropped elsewhere, cancelled), no preview of
    // it stays on this display.
    locker.relock();
    hidePreview();
    return true;
}

bool QVideoLayerChannelEditor::acceptsDrop(QDropEvent *e, int *tile)
{
    const QMimeData *data = e->mimeData();
    if (!m_display->isAdminMode() || !data || !data->hasFormat(TextFormat)
        || !data->text().startsWith(CameraPrefix))
        return false;
    *tile = m_display->tileAt(e->position().toPoint());
    return *tile != -1;
}

bool QVideoLayerChannelEditor::dragOver(QDropEvent *e)
{
    QMutexLocker locker(m_display->mutex());
    int tile = -1;
    // A move over a gap between tiles leaves the preview where it was.
    if (!acceptsDrop(e, &tile))
        return false;
    const QRect rect = m_display->tileRect(tile);
    e->acceptProposedAction();
    if (m_previewRect.value().isNull()) {
        m_previewRect.setValue(rect);
        m_dimming.animateTo(DimmedAlpha);
    } else {
        m_previewRect.animateTo(rect, PreviewMoveTicks);
    }
    m_requestedId = e->mimeData()->text();
    return true;
}

void QVideoLayerChannelEditor::hidePreview()
{
    m_previewRect.reset();
    m_dimming.animateTo(0);
    m_requestedId.clear();
}

bool QVideoLayerChannelEditor::dragLeave()
{
    QMutexLocker locker(m_display->mutex());
    hidePreview();
    return false;
}

QIfPtr<IfVideoChannel> QVideoLayerChannelEditor::findChannel(const QString &id)
{
    if (id.isEmpty())
        return {};
    return findObject<IfVideoChannel>(m_app, id);
}

bool QVideoLayerChannelEditor::drop(QDropEvent *e)
{
    QMutexLocker locker(m_display->mutex());
    // A drop ends the drag wherever it lands: on a gap between tiles, where
    // the last move left the preview standing, nothing is written but the
    // preview goes all the same.
    hidePreview();
    int tile = -1;
    if (!acceptsDrop(e, &tile))
        return false;
    const QMimeData *data = e->mimeData();
    const QString text = data->text();

    int stream = 0;
    if (const QIfPtr<IfVideoChannel> channel = findChannel(text))
        stream = std::max(channel->streamCount() - 1, 0); // the last stream it offers

    GridLayoutSettingsInterface *settings = m_display->gridLayoutSettings();
    if (settings) {
        // Without the layout part the drag comes from elsewhere (the camera
        // tree, another layout): only then is the camera written in.
        const bool fromThisLayout = data->hasFormat(LayoutFormat)
            && QString::fromLatin1(data->data(LayoutFormat)) == settings->id();
        if (fromThisLayout) {
            const int area = data->data(AreaFormat).toInt(); // 0 when absent or not a number
            settings->swap(area, tile);
        } else {
            settings->setView(tile, text);
            settings->setStream(tile, stream);
        }
    }
    return true;
}

QList<QAction *> QVideoLayerChannelEditor::actions(const QPoint &, int)
{
    return {};
}

void QVideoLayerChannelEditor::start(IfTaskScheduler *videoScheduler)
{
    m_callbacks = std::make_unique<QCoreCallback>(videoScheduler);
    if (m_renderer)
        m_previewTexture = m_renderer->createTextureRGB(PreviewSize, PreviewSize);
    m_previewRect.setClock(m_display->frameCounter());
    m_dimming.setClock(m_display->frameCounter());
    m_dimming.setSpeed(DimmingSpeed);
}

void QVideoLayerChannelEditor::frame(int, IfFrame *) {}

void QVideoLayerChannelEditor::paint()
{
    const QString requested = m_requestedId;
    const qreal alpha = m_dimming.value();
    const QRectF r = m_previewRect.value();
    setPreview(requested);
    if (!m_renderer)
        return;
    if (alpha != 0)
        m_renderer->fillRect(QRect(QPoint(0, 0), m_display->size()),
                             QColor(0, 0, 0, int(alpha * 255)));
    if (!r.isEmpty() && m_previewTexture)
        m_previewTexture->draw(r, 1.0);
}

void QVideoLayerChannelEditor::geometryChanged() {}

void QVideoLayerChannelEditor::tilesChanged()
{
    closePreview();
}

void QVideoLayerChannelEditor::stop()
{
    closePreview();
    delete m_previewTexture;
    m_previewTexture = nullptr;
    m_callbacks.reset();
}

void QVideoLayerChannelEditor::setPreview(const QString &id)
{
    if (id == m_previewId)
        return;
    closePreview();
    m_previewId = id;
    QIfPtr<IfVideoChannel> channel = findChannel(id);
    if (!channel)
        return;
    m_previewChannel = channel;
    m_previewStream = channel->streamCount() >= 2 ? 2 : 0;
    IfVideoStream *stream = channel->stream(unsigned(m_previewStream));
    if (!stream)
        return;
    if (m_callbacks)
        m_callbacks->connect(stream->frameNotify(), this,
                             &QVideoLayerChannelEditor::onPreviewFrame, 0);
    m_previewSubscribed = stream->subscribeDecoded(m_clientId, PreviewSize, PreviewSize);
    IfFrame *last = nullptr;
    if (stream->lastFrame(&last)) {
        const auto picture = QIfPtr<IfFrame>::adopt(last);
        onPreviewFrame(picture, 0);
    }
}

void QVideoLayerChannelEditor::closePreview()
{
    if (m_previewChannel) {
        IfVideoStream *stream = m_previewChannel->stream(unsigned(m_previewStream));
        if (stream && m_previewSubscribed)
            stream->unsubscribeDecoded(m_clientId);
        if (m_callbacks)
            m_callbacks->clear();
        m_previewChannel.clear();
    }
    m_previewSubscribed = false;
    m_previewId.clear();
    m_previewStream = 0;
}

void QVideoLayerChannelEditor::onPreviewFrame(IfFrame *frame, int)
{
    if (m_previewTexture)
        m_utils.toRgbTexture(frame, QRect(0, 0, 10000, 10000), m_previewTexture);
}

bool QVideoLayerChannelEditor::damage(QRegion *region)
{
    // The preview opens and closes in paint, and its live picture changes
    // on every frame while it is open.
    const bool animating = m_dimming.isAnimating() || m_previewRect.isAnimating()
                           || !m_requestedId.isEmpty() || !m_previewId.isEmpty();
    const bool changed = m_requestedId != m_seenRequest;
    m_seenRequest = m_requestedId;
    if (animating || changed)
        *region += QRect(QPoint(0, 0), m_display->size());
    return animating;
}
