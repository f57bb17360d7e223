/*
 * Shows one camera's picture in a widget and lets the user choose its stream from a context menu.
 * The view subscribes through its process object at the widget's size; a ready event then leads to
 * takeReadyImage(), which takes the finished image, hands a buffer back and repaints. The
 * subscription follows visibility: showEvent() starts it and hideEvent() ends it. setStream()
 * changes the choice, which loadSettings() and saveSettings() keep under one key, and a red frame
 * marks the view whose camera is the current one.
 */
#include "client/video/qvideochannelview.h"

#include "client/app/qcallback.h"
#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/video/qvideochannelviewprocess.h"
#include "core/app/ifapp.h"
#include "core/app/ifframe.h"
#include "core/app/ifobjectmanager.h"
#include "core/objects/ifvideochannel.h"

#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace {
const QString StreamKey = QStringLiteral("stream");
const QColor CurrentFrameColor(255, 0, 0, 255);
constexpr int CurrentFrameWidth = 3;
constexpr int BytesPerMegabit = 125000;

// With three choices, -1 becomes 0 and 7 becomes 2, so the result can index m_streamActions.
int clampStream(int stream)
{
    return std::clamp(stream, 0, QVideoChannelView::StreamChoices - 1);
}
} // namespace

QVideoChannelView::QVideoChannelView(KivInterface *application, const QString &id,
                                     LocalSettingsInterface *localSettings,
                                     GlobalSettingsInterface *globalSettings,
                                     const QContextData &context, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, context, parent), m_cameraId(id),
      m_context(context), m_application(application)
{
    // No paint-on-screen: the toolkit offers no painter engine for it any
    // more, and the picture is painted with QPainter.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_core = application ? application->core() : nullptr;

    const QString objectName = m_context.streamObjectId(id);
    m_process = new QVideoChannelViewProcess(this, m_core, objectName);
    m_process->addRef();

    // A non-zero result of queryObject() means failure; m_channel is then null, which subscribe(),
    // streamCount() and onVideoConnected() all test for.
    IfObjectManager *objects = m_core ? m_core->objectManager() : nullptr;
    if (objects
        && !objects->queryObject(objectName, IfVideoChannel::IID,
                                 reinterpret_cast<void **>(&m_channel)))
        m_channel = nullptr;

    m_connectionCallback = new QCallback(
        this, SLOT(onVideoConnected()), m_channel ? m_channel->connectionNotify() : nullptr,
        application ? application->log() : nullptr, QCallback::DefaultCapacity);

    for (int i = 0; i < StreamChoices; ++i) {
        m_streamActions[i] = new QAction(tr("Stream %1").arg(i + 1), this);
        m_streamActions[i]->setCheckable(true);
    }

    if (globalSettings) {
        QViewWidget::loadSettings();
    } else {
        m_stream = DefaultStream;
        checkStreamAction();
    }

    CurrentItemInterface *current = application ? application->current() : nullptr;
    // The interface is cast to QObject to reach its signal, which reports later changes only; the
    // present state is read separately below.
    if (auto *object = dynamic_cast<QObject *>(current))
        connect(object, SIGNAL(videoChannelChanged()), this, SLOT(onCurrentVideoChanged()));
    m_isCurrent = current && current->videoChannel() == m_cameraId;
    update();
}

QVideoChannelView::~QVideoChannelView()
{
    m_process->unsubscribe();
    m_process->detachView();
    QViewWidget::saveSettings();
    // The callback leaves the channel's notifier before the channel goes.
    delete m_connectionCallback;
    m_connectionCallback = nullptr;
    if (m_channel)
        m_channel->release();
    m_process->release();
}

QAction *QVideoChannelView::streamAction(int index) const
{
    return index >= 0 && index < StreamChoices ? m_streamActions[index] : nullptr;
}

QSize QVideoChannelView::evenSize(const QSize &size)
{
    // An odd size loses one pixel, for example 641x479 becomes 640x478; even sizes stay.
    return QSize(size.width() - size.width() % 2, size.height() - size.height() % 2);
}

QString QVideoChannelView::codecName(int format)
{
    switch (format) {
    case FrameFormat::Mpeg4:
        return QStringLiteral("MPEG4");
    case FrameFormat::Mjpeg:
        return QStringLiteral("MJPEG");
    case FrameFormat::H264:
        return QStringLiteral("H264");
    default:
        return QStringLiteral("Unknown");
    }
}

QString QVideoChannelView::infoText(int codec, int width, int height, qint64 bitrate, int frameRate)
{
    // The bitrate is divided by 125000, the bytes in a megabit, so 500000 bytes per second reads
    // 4.00 Mbps; the double division keeps the fraction.
    return QStringLiteral("%1, size: %2x%3, bitrate: %4 Mbps, %5 fps")
        .arg(codecName(codec))
        .arg(width, 0, 10, QLatin1Char(' '))
        .arg(height, 0, 10, QLatin1Char(' '))
        .arg(bitrate / double(BytesPerMegabit), 0, 'f', 2, QLatin1Char(' '))
        .arg(frameRate, 0, 10, QLatin1Char(' '));
}

int QVideoChannelView::streamCount() const
{
    return m_channel ? m_channel->streamCount() : 0;
}

int QVideoChannelView::effectiveStream() const
{
    // Limits the wish to what the camera offers without changing m_stream: choice 2 on a camera
    // with two streams gives 1. With no streams the inner result is -1 and qMax() lifts it to 0.
    return qMax(0, qMin(m_stream, streamCount() - 1));
}

void QVideoChannelView::subscribe()
{
    if (!m_channel)
        return;
    const QSize size = evenSize(this->size());
    m_process->subscribe(effectiveStream(), size.width(), size.height());
}

void QVideoChannelView::checkStreamAction()
{
    for (QAction *action : m_streamActions)
        action->setChecked(false);
    m_streamActions[clampStream(m_stream)]->setChecked(true);
}

void QVideoChannelView::setStream(int stream)
{
    // Only the old entry is unchecked here; callers check the entry of the new stream afterwards.
    m_streamActions[clampStream(m_stream)]->setChecked(false);
    m_process->unsubscribe();
    m_stream = clampStream(stream);
    QViewWidget::setModified();
    subscribe();
}

void QVideoChannelView::onCurrentVideoChanged()
{
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    m_isCurrent = current && current->videoChannel() == m_cameraId;
    update();
}

void QVideoChannelView::onVideoConnected()
{
    if (!m_channel || !m_channel->isConnected())
        return;
    // Setting the same stream again renews the subscription now that the camera is there. It also
    // unchecks the entry, hence the next line.
    setStream(m_stream);
    m_streamActions[clampStream(m_stream)]->setChecked(true);
}

void QVideoChannelView::loadSettings(SettingsInterface *settings)
{
    if (!settings)
        return;
    // Values outside the three choices are limited to them.
    m_stream = clampStream(settings->value(StreamKey, DefaultStream).toInt());
    if (auto *global = dynamic_cast<GlobalSettingsInterface *>(settings))
        global->validate();
    checkStreamAction();
}

void QVideoChannelView::saveSettings(SettingsInterface *settings)
{
    // Settings that are not global fail this cast and are left untouched.
    auto *global = dynamic_cast<GlobalSettingsInterface *>(settings);
    if (!global)
        return;
    if (global->lockForWrite())
        global->setValue(StreamKey, m_stream);
    global->unlock();
}

bool QVideoChannelView::event(QEvent *e)
{
    if (e->type() == QEvent::Type(QVideoChannelViewProcess::ReadyEvent)) {
        takeReadyImage();
        return true;
    }
    return QViewWidget::event(e);
}

void QVideoChannelView::takeReadyImage()
{
    if (!m_process)
        return;
    const QImage ready = m_process->takeReady();
    if (ready.isNull())
        return;
    m_image = ready;
    const QSize size = evenSize(this->size());
    // One buffer goes back for each image taken, which keeps the number in circulation constant.
    // After a resize, an image of the old size is replaced by a fresh one, so the buffers change
    // to the new size one by one.
    m_process->giveFree(ready.size() == size ? ready : QImage(size, QImage::Format_RGB888));
    m_pixmap = QPixmap::fromImage(m_image);
    repaint();
}

void QVideoChannelView::showEvent(QShowEvent *e)
{
    QViewWidget::showEvent(e);
    // The first show puts two buffers into circulation, so one can be filled while the other is
    // with the view.
    if (!m_primed) {
        const QSize size = evenSize(this->size());
        m_process->giveFree(QImage(size, QImage::Format_RGB888));
        m_process->giveFree(QImage(size, QImage::Format_RGB888));
        m_process->unsubscribe();
        subscribe();
        m_primed = true;
    }
    // Needed on later shows too, because hideEvent() dropped the subscription.
    subscribe();
}

void QVideoChannelView::hideEvent(QHideEvent *e)
{
    m_process->unsubscribe();
    QViewWidget::hideEvent(e);
}

void QVideoChannelView::resizeEvent(QResizeEvent *e)
{
    QViewWidget::resizeEvent(e);
    const QSize size = evenSize(this->size());
    m_process->resize(size.width(), size.height());
}

void QVideoChannelView::mousePressEvent(QMouseEvent *e)
{
    // The frame is not set here; it follows when the change comes back through
    // onCurrentVideoChanged().
    if (CurrentItemInterface *current = m_application ? m_application->current() : nullptr)
        current->setVideoChannel(m_cameraId);
    QViewWidget::mousePressEvent(e);
}

void QVideoChannelView::contextMenuEvent(QContextMenuEvent *e)
{
    auto *menu = new QMenu(this);
    // A camera with two streams gets two entries; with no channel the menu is empty.
    const int count = qMin(streamCount(), int(StreamChoices));
    for (int i = 0; i < count; ++i)
        menu->addAction(m_streamActions[i]);
    // exec() returns null when the menu is dismissed; streamChosen() then matches no entry and
    // only restores the check mark.
    QAction *chosen = menu->exec(e->globalPos());
    streamChosen(chosen);
    // The actions belong to the view, so deleting the menu leaves them for the next time.
    delete menu;
}

void QVideoChannelView::streamChosen(QAction *action)
{
    for (int i = 0; i < StreamChoices; ++i) {
        if (action == m_streamActions[i] && m_stream != i) {
            setStream(i);
            break;
        }
    }
    // Choosing the current stream unchecked its entry.
    m_streamActions[clampStream(m_stream)]->setChecked(true);
}

void QVideoChannelView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_pixmap.isNull()) {
        if (m_showInfo) {
            const QVideoChannelViewProcess::Statistics stats = m_process->statistics();
            // The text is drawn into the picture's own pixels, so it is scaled with the picture
            // when that is stretched to the widget below.
            QPainter info(&m_pixmap);
            info.setPen(Qt::white);
            info.drawText(
                QRect(10, m_pixmap.height() - 20, m_pixmap.width() - 1, m_pixmap.height() - 1),
                infoText(stats.codec, stats.width, stats.height, stats.bitrate, stats.frameRate));
        }
        painter.drawPixmap(rect(), m_pixmap);
    }
    // Painted after the picture, which would otherwise cover it.
    if (m_isCurrent) {
        painter.setPen(QPen(QBrush(CurrentFrameColor), CurrentFrameWidth, Qt::SolidLine,
                            Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect());
    }
}
