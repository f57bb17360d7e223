/*
 * Distributes one stream's frames and combines what its subscribers ask for. Coded frames are
 * announced and measured, while a decoded picture is also kept so that lastFrame can hand it out
 * later. Each subscriber has one entry with its size; the requested size is the maximum of each
 * axis over these entries, and two counts keep picture and coded demand apart. Methods change
 * state under the stream lock, note what changed, and notify after releasing it, since a listener
 * may call back into the stream and the mutex is not recursive.
 */
#include "core/objects/qvideostream.h"

#include "core/app/ifframe.h"
#include "core/objects/ifvideochannel.h"

#include <algorithm>
#include <utility>

QVideoStream::~QVideoStream()
{
    if (m_lastPicture)
        m_lastPicture->release();
}

void QVideoStream::setOwner(IfVideoChannel *owner, QNotify *sizeRequestNotify,
                            QNotify *demandNotify, int index)
{
    // Written without the lock, and announce reads these fields without it, so this must happen
    // before other threads can use the stream.
    m_owner = owner;
    m_sizeRequestNotify = sizeRequestNotify;
    m_demandNotify = demandNotify;
    m_index = index;
}

void QVideoStream::setCodedFrame(IfFrame *frame)
{
    if (!frame)
        return;
    // Listeners get the frame before the statistics include it. The caller's reference must last
    // for the whole call, because the size is read afterwards.
    m_codedFrameNotify.notify(frame, 0);
    const int size = frame->size();
    IfFrameMeta *meta = frame->meta();
    const int format = meta ? meta->format() : 0;
    QMutexLocker locker(&m_lock);
    m_meter.add(size);
    m_codedFormat = format;
}

void QVideoStream::setDecodedFrame(IfFrame *picture)
{
    IfFrame *old = nullptr;
    {
        QMutexLocker locker(&m_lock);
        // Setting the same picture again changes no reference but is still announced below.
        if (picture != m_lastPicture) {
            if (picture)
                picture->addRef();
            old = std::exchange(m_lastPicture, picture);
        }
    }
    // Released outside the lock, because the last release may run the frame's own cleanup.
    if (old)
        old->release();
    // Null is announced too, which tells listeners that the picture was cleared.
    m_frameNotify.notify(picture, 0);
}

void QVideoStream::setFlag(bool flag)
{
    {
        QMutexLocker locker(&m_lock);
        if (m_flag == flag)
            return;
        m_flag = flag;
    }
    m_flagNotify.notify(nullptr, 0);
}

QSize QVideoStream::requestedSize()
{
    QMutexLocker locker(&m_lock);
    return m_requested;
}

void QVideoStream::setMeterClock(QMediaBitrate::Clock clock)
{
    QMutexLocker locker(&m_lock);
    m_meter.setClock(std::move(clock));
}

bool QVideoStream::subscribeDecoded(int clientId, int width, int height)
{
    return subscribe(clientId, width, height, m_decodedCount);
}

bool QVideoStream::subscribeCoded(int clientId, int width, int height)
{
    return subscribe(clientId, width, height, m_codedCount);
}

bool QVideoStream::subscribe(int clientId, int width, int height, int &count)
{
    bool sizeChanged = false;
    bool demandChanged = false;
    {
        QMutexLocker locker(&m_lock);
        // One entry per client id, whichever kind it is: an id subscribed for pictures is refused
        // for coded frames until it unsubscribes.
        if (m_subscribers.contains(clientId))
            return false;
        const QSize before = m_requested;
        // Each axis grows on its own: 640 by 480 and 320 by 720 together request 640 by 720, a
        // size that neither client named.
        m_requested = QSize(std::max(m_requested.width(), width),
                            std::max(m_requested.height(), height));
        m_subscribers.insert(clientId, QSize(width, height));
        ++count;
        sizeChanged = m_requested != before;
        // Demand is announced only for the first subscriber of this kind, even if the other kind
        // already has some.
        demandChanged = count == 1;
    }
    announce(sizeChanged, demandChanged);
    return true;
}

bool QVideoStream::unsubscribeDecoded(int clientId)
{
    return unsubscribe(clientId, m_decodedCount);
}

bool QVideoStream::unsubscribeCoded(int clientId)
{
    return unsubscribe(clientId, m_codedCount);
}

// The entry goes whatever kind it was made with; only the named count changes.
bool QVideoStream::unsubscribe(int clientId, int &count)
{
    bool sizeChanged = false;
    bool demandChanged = false;
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_subscribers.constFind(clientId);
        // The zero test keeps the count from going negative.
        if (it == m_subscribers.cend() || count == 0)
            return false;
        // Only a subscriber at the maximum of an axis can lower it.
        const bool atMaximum =
            it->width() == m_requested.width() || it->height() == m_requested.height();
        m_subscribers.erase(it);
        const QSize before = m_requested;
        // With 640 by 480 and 320 by 720 subscribed, removing the second one matches the height of
        // 720, and the rescan lowers the request to 640 by 480.
        if (atMaximum)
            recompute();
        --count;
        sizeChanged = m_requested != before;
        demandChanged = count == 0;
    }
    announce(sizeChanged, demandChanged);
    return true;
}

bool QVideoStream::updateSubscription(int clientId, int width, int height)
{
    bool sizeChanged = false;
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_subscribers.find(clientId);
        if (it == m_subscribers.end())
            return false;
        // Tested before the entry is overwritten, as the old size decides whether the maximum can
        // fall. With 640 by 480 requested, a client going from 320 by 240 to 500 by 300 needs no
        // rescan.
        const bool needed = it->width() == m_requested.width() || width > m_requested.width()
            || it->height() == m_requested.height() || height > m_requested.height();
        *it = QSize(width, height);
        const QSize before = m_requested;
        if (needed)
            recompute();
        sizeChanged = m_requested != before;
    }
    announce(sizeChanged, false);
    return true;
}

void QVideoStream::recompute()
{
    // Starting from zero makes an empty table give 0 by 0, the same as before the first
    // subscription.
    int width = 0;
    int height = 0;
    for (const QSize &size : std::as_const(m_subscribers)) {
        width = std::max(width, size.width());
        height = std::max(height, size.height());
    }
    m_requested = QSize(width, height);
}

void QVideoStream::announce(bool sizeChanged, bool demandChanged)
{
    // Called without the lock, after the new size and counts are stored, so a listener that asks
    // the stream sees the new values.
    if (sizeChanged && m_sizeRequestNotify)
        m_sizeRequestNotify->notify(m_owner, m_index);
    if (demandChanged && m_demandNotify)
        m_demandNotify->notify(m_owner, m_index);
}

bool QVideoStream::hasDecodedSubscribers()
{
    QMutexLocker locker(&m_lock);
    return m_decodedCount > 0;
}

bool QVideoStream::hasCodedSubscribers()
{
    QMutexLocker locker(&m_lock);
    return m_codedCount > 0;
}

bool QVideoStream::hasSubscribers()
{
    QMutexLocker locker(&m_lock);
    return m_decodedCount + m_codedCount > 0;
}

void QVideoStream::requestedSize(int *width, int *height)
{
    QMutexLocker locker(&m_lock);
    if (width)
        *width = m_requested.width();
    if (height)
        *height = m_requested.height();
}

void QVideoStream::statistics(int *width, int *height, int *format, int *frameRate,
                              qint64 *bitrate)
{
    QMutexLocker locker(&m_lock);
    // Sources differ: width and height come from the last picture, the format and rates from coded
    // frames. Before a picture is set the size is 0 by 0, even if coded frames are arriving.
    IfFrameMeta *meta = m_lastPicture ? m_lastPicture->meta() : nullptr;
    if (width)
        *width = meta ? meta->width() : 0;
    if (height)
        *height = meta ? meta->height() : 0;
    if (format)
        *format = m_codedFormat;
    if (frameRate)
        *frameRate = m_meter.frameRate();
    if (bitrate)
        *bitrate = m_meter.bitrate();
}

bool QVideoStream::lastFrame(IfFrame **out)
{
    QMutexLocker locker(&m_lock);
    if (!m_lastPicture || !out)
        return false;
    // The reference for the caller is taken under the lock; otherwise setDecodedFrame could
    // release the picture in between. The caller must release it.
    m_lastPicture->addRef();
    *out = m_lastPicture;
    return true;
}

bool QVideoStream::flag()
{
    QMutexLocker locker(&m_lock);
    return m_flag;
}
