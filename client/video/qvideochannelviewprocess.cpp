/*
 * Fills RGB888 images with the decoded pictures or status texts of one camera stream. Images
 * circulate: giveFree puts one in the free list, process fills it and moves it to the ready list,
 * and takeReady hands it out after the posted event. Pictures reach process by two ways, invoke
 * for each notification and subscribe for the stream's last frame, and both hold the mutex while
 * it runs.
 */
#include "client/video/qvideochannelviewprocess.h"

#include "client/video/videoframetext.h"
#include "core/app/ifapp.h"
#include "core/app/ifframe.h"
#include "core/app/ifobjectmanager.h"
#include "core/media/mediafunctions.h"
#include "core/objects/ifvideochannel.h"
#include "core/objects/ifvideostream.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMutexLocker>
#include <QtGui/QPainter>

#include <atomic>

namespace {
const QColor TextBackground(0, 0, 0, 255);
const QColor TextColor(0, 255, 0, 150);

// Stream subscribers are told apart by an int. The display's tile helpers
// count up from 1 and the channel editor's previews down from -1; the views
// take numbers from 2^30 up so that none of them ever meet on one stream.
int nextProcessClientId()
{
    // The first id is 1073741824, the next 1073741825. Relaxed order is enough, since the ids only
    // have to differ and guard no other data.
    static std::atomic<int> counter {0};
    return (1 << 30) + counter.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

QVideoChannelViewProcess::QVideoChannelViewProcess(QObject *view, IfApp *core,
                                                   const QString &objectName)
    : m_clientId(nextProcessClientId()), m_view(view)
{
    // Without a core, or when the lookup fails, m_channel stays null and subscribe does nothing.
    if (!core)
        return;
    m_allocator = core->frameAllocator();
    IfVideoChannel *channel = nullptr;
    if (IfObjectManager *objects = core->objectManager(); objects
        && objects->queryObject(objectName, IfVideoChannel::IID,
                                reinterpret_cast<void **>(&channel)))
        m_channel = QIfPtr<IfVideoChannel>::adopt(channel);
}

QVideoChannelViewProcess::~QVideoChannelViewProcess()
{
    unsubscribe();
    QMutexLocker locker(&m_mutex);
    m_view = nullptr;
}

// Does nothing while a subscription is active, so changing the stream takes an unsubscribe first.
// A negative index is refused because the conversion to unsigned would turn it into a huge one.
void QVideoChannelViewProcess::subscribe(int index, int width, int height)
{
    if (m_subscribed || !m_channel || index < 0)
        return;
    IfVideoStream *stream = m_channel->stream(unsigned(index));
    if (!stream)
        return;
    m_stream = stream;
    m_stream->subscribeDecoded(m_clientId, width, height);
    m_stream->frameNotify()->add(this, 0);
    m_subscribed = true;

    // The last frame is converted at once, so the view need not wait for the next notification;
    // this needs an image in the free list already. The notifier was added above, so invoke may be
    // running by now and the mutex keeps the two apart.
    QMutexLocker locker(&m_mutex);
    IfFrame *last = nullptr;
    if (m_stream->lastFrame(&last)) {
        auto held = QIfPtr<IfFrame>::adopt(last);
        process(last);
    }
}

// Leaves m_stream set, so stream() still answers afterwards. A second call returns at once.
void QVideoChannelViewProcess::unsubscribe()
{
    if (!m_subscribed || !m_stream)
        return;
    m_stream->unsubscribeDecoded(m_clientId);
    m_stream->frameNotify()->remove(this, 0);
    m_subscribed = false;
}

void QVideoChannelViewProcess::resize(int width, int height)
{
    if (m_subscribed && m_stream)
        m_stream->updateSubscription(m_clientId, width, height);
}

QImage QVideoChannelViewProcess::takeReady()
{
    QMutexLocker locker(&m_mutex);
    return m_ready.isEmpty() ? QImage() : m_ready.takeFirst();
}

// A null image is a valid gift: process then allocates one of the picture's own size. An RGB888
// image sets the size that pictures are scaled to.
void QVideoChannelViewProcess::giveFree(const QImage &image)
{
    QMutexLocker locker(&m_mutex);
    m_free.append(image);
}

int QVideoChannelViewProcess::freeCount()
{
    QMutexLocker locker(&m_mutex);
    return int(m_free.size());
}

int QVideoChannelViewProcess::readyCount()
{
    QMutexLocker locker(&m_mutex);
    return int(m_ready.size());
}

QVideoChannelViewProcess::Statistics QVideoChannelViewProcess::statistics()
{
    QMutexLocker locker(&m_mutex);
    return m_statistics;
}

void QVideoChannelViewProcess::detachView()
{
    QMutexLocker locker(&m_mutex);
    m_view = nullptr;
}

void QVideoChannelViewProcess::invoke(int, IfUnknownInterface *object, qint64)
{
    // Held through the whole conversion, so detachView waits for a running one before it clears
    // the view.
    QMutexLocker locker(&m_mutex);
    if (!m_view || !object)
        return;
    IfFrame *frame = nullptr;
    if (!object->queryInterface(IfFrame::IID, reinterpret_cast<void **>(&frame)) || !frame)
        return;
    auto held = QIfPtr<IfFrame>::adopt(frame);
    process(frame);
}

void QVideoChannelViewProcess::process(IfFrame *frame)
{
    if (m_free.isEmpty() || !m_view)
        return;
    // Taken from the front and, on failure, put back at the front, so a picture that can't be
    // shown leaves the free list as it was.
    QImage image = m_free.takeFirst();
    IfFrameMeta *meta = frame->meta();
    if (meta->format() == FrameFormat::Text) {
        // A text brings no picture size to allocate by, so it needs an image that already has one.
        if (image.isNull()) {
            m_free.prepend(image);
            return;
        }
        image.fill(TextBackground);
        QPainter painter(&image);
        painter.setPen(TextColor);
        painter.drawText(image.rect(), Qt::AlignHCenter | Qt::AlignVCenter, videoFrameText(frame));
    } else {
        if (image.isNull() || image.format() != QImage::Format_RGB888)
            image = QImage(meta->width(), meta->height(), QImage::Format_RGB888);
        QIfPtr<IfFrame> picture;
        // A 640x360 image given for a 1920x1080 frame gets a scaled copy; an image just allocated
        // above matches the frame and takes it directly.
        if (image.size() != QSize(meta->width(), meta->height())) {
            IfFrame *scaled = nullptr;
            if (m_scaler.scale(frame, m_allocator, &scaled, image.width(), image.height()))
                picture = QIfPtr<IfFrame>::adopt(scaled);
        } else {
            picture = frame;
        }
        if (m_stream)
            m_stream->statistics(&m_statistics.width, &m_statistics.height, &m_statistics.codec,
                                 &m_statistics.frameRate, &m_statistics.bitrate);
        if (!picture || image.isNull()
            || !frameToRgb24(picture.get(), image.bits(), int(image.bytesPerLine()))) {
            // Nothing to show: the image goes back to the free list.
            m_free.prepend(image);
            return;
        }
    }
    m_ready.append(image);
    // Posting only queues the event, so the view's handler doesn't run inside this call while the
    // mutex is held. Qt owns the event from here.
    QCoreApplication::postEvent(m_view, new QEvent(QEvent::Type(ReadyEvent)));
}
