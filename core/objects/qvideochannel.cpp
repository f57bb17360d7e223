/*
 * Joins a provider, which writes through the service methods, with clients, which read values and
 * subscribe to streams. Plain values go in and out under the proxy lock, while frames and
 * subscriber questions are routed by index to the embedded streams. Subscription changes travel
 * the other way, through two notifiers that the streams share, with the stream index telling them
 * apart.
 */
#include "core/objects/qvideochannel.h"

#include "core/app/ifapp.h"
#include "core/app/ifframe.h"

#include <algorithm>

QVideoChannel::QVideoChannel(IfApp *app, const QString &objectName)
    : m_app(app), m_name(defaultName("C%1", objectName))
{
    // Every slot is wired, also those above the stream count, and before showStatus puts the first
    // picture on the streams.
    for (unsigned i = 0; i < StreamSlots; ++i)
        m_streams[i].setOwner(clientFace(), &m_sizeRequestNotify, &m_demandNotify, int(i));
    showStatus(tr("Camera not connected"));
}

QVideoStream *QVideoChannel::videoStream(unsigned index)
{
    // The range check behind the indexed calls: 3 gives the last slot, 4 gives null. A negative
    // int cast to unsigned becomes huge and gives null too.
    return index < StreamSlots ? &m_streams[index] : nullptr;
}

void QVideoChannel::showStatus(const QString &text)
{
    IfFrame *frame = nullptr;
    IfFrameAllocator *pool = m_app ? m_app->frameAllocator() : nullptr;
    // After a failed call the pointer is discarded, whatever was left in it, so the release below
    // is skipped.
    if (pool && !pool->allocateText(&frame, text))
        frame = nullptr;
    for (QVideoStream &stream : m_streams)
        stream.setDecodedFrame(frame);
    // Each stream took its own reference, so the one from the pool is given back here; otherwise
    // the frame would leak.
    if (frame)
        frame->release();
}

QString QVideoChannel::presetName(int number)
{
    QMutexLocker locker(&m_lock);
    // An unknown number gives an empty string and adds no entry.
    return m_presetNames.value(number);
}

QMap<int, QString> QVideoChannel::presetNames()
{
    QMutexLocker locker(&m_lock);
    return m_presetNames;
}

QString QVideoChannel::name()
{
    QMutexLocker locker(&m_lock);
    return m_name;
}

int QVideoChannel::streamCount()
{
    QMutexLocker locker(&m_lock);
    return m_streamCount;
}

IfVideoStream *QVideoChannel::stream(unsigned index)
{
    return videoStream(index);
}

int QVideoChannel::stateValid()
{
    QMutexLocker locker(&m_lock);
    return m_cameraType;
}

int QVideoChannel::cameraType()
{
    QMutexLocker locker(&m_lock);
    return m_stateBitA;
}

int QVideoChannel::stateBitA()
{
    QMutexLocker locker(&m_lock);
    return m_stateValid;
}

bool QVideoChannel::stateBitB()
{
    QMutexLocker locker(&m_lock);
    return m_stateBitB;
}

bool QVideoChannel::attach(IfObjectProxyObserver *provider)
{
    const bool attached = QObjectProxyBase::attach(provider);
    // Only an accepted attach changes the pictures; a refused one leaves those of the present
    // provider alone.
    if (attached)
        showStatus(tr("Camera connected"));
    return attached;
}

bool QVideoChannel::detach()
{
    const bool detached = QObjectProxyBase::detach();
    if (!detached)
        return false;
    // These setters take the proxy lock themselves, so it must not be held here. Preset names and
    // the stream count stay as they were.
    setStateBitA(0);
    setStateBitB(false);
    setStateValid(0);
    setName(QString());
    showStatus(tr("Camera not connected"));
    for (unsigned i = 0; i < StreamSlots; ++i)
        setStreamFlag(i, false);
    return true;
}

void QVideoChannel::setName(const QString &name)
{
    QMutexLocker locker(&m_lock);
    m_name = name;
}

bool QVideoChannel::setStreamCount(int count)
{
    QMutexLocker locker(&m_lock);
    // The count is fixed while a provider is attached. Otherwise 0 becomes 1 and 5 becomes 3.
    if (m_provider)
        return false;
    m_streamCount = std::clamp(count, 1, MaxStreamCount);
    return true;
}

bool QVideoChannel::hasDecodedSubscribers(unsigned index)
{
    QVideoStream *s = videoStream(index);
    return s && s->hasDecodedSubscribers();
}

bool QVideoChannel::hasCodedSubscribers(unsigned index)
{
    QVideoStream *s = videoStream(index);
    return s && s->hasCodedSubscribers();
}

bool QVideoChannel::hasSubscribers(unsigned index)
{
    QVideoStream *s = videoStream(index);
    return s && s->hasSubscribers();
}

QSize QVideoChannel::requestedSize(unsigned index)
{
    QVideoStream *s = videoStream(index);
    return s ? s->requestedSize() : QSize();
}

void QVideoChannel::setDecodedFrame(unsigned index, IfFrame *picture)
{
    if (QVideoStream *s = videoStream(index))
        s->setDecodedFrame(picture);
}

void QVideoChannel::setCodedFrame(unsigned index, IfFrame *frame)
{
    if (QVideoStream *s = videoStream(index))
        s->setCodedFrame(frame);
}

void QVideoChannel::setCameraType(int value)
{
    QMutexLocker locker(&m_lock);
    m_cameraType = value;
}

void QVideoChannel::setStateBitA(int value)
{
    {
        QMutexLocker locker(&m_lock);
        // Setting the same value again announces nothing. A change is announced after the lock is
        // released, so that a listener can read the channel back.
        if (m_stateBitA == value)
            return;
        m_stateBitA = value;
    }
    m_stateBitANotify.notify(nullptr, 0);
}

void QVideoChannel::setStateValid(int value)
{
    QMutexLocker locker(&m_lock);
    m_stateValid = value;
}

void QVideoChannel::setStateBitB(bool value)
{
    {
        QMutexLocker locker(&m_lock);
        if (m_stateBitB == value)
            return;
        m_stateBitB = value;
    }
    m_stateBitBNotify.notify(nullptr, 0);
}

void QVideoChannel::setStreamFlag(unsigned index, bool flag)
{
    if (QVideoStream *s = videoStream(index))
        s->setFlag(flag);
}

void QVideoChannel::setPresetName(int number, const QString &text)
{
    QMutexLocker locker(&m_lock);
    m_presetNames.insert(number, text);
}

void QVideoChannel::removePresetName(int number)
{
    QMutexLocker locker(&m_lock);
    m_presetNames.remove(number);
}
