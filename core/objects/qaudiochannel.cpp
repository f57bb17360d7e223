/*
 * Counts the decoded and coded listeners of an audio channel and passes the provider's frames on
 * to them. The two counts and the name share one lock, while the format of the last frame sits in
 * atomics so that frame delivery never takes that lock here. A count reaching 1 or falling to 0
 * fires one shared listener notifier, which lets a provider start or stop work on demand.
 */
#include "core/objects/qaudiochannel.h"

#include "core/app/ifframe.h"

QAudioChannel::QAudioChannel(IfApp *, const QString &objectName)
    : m_name(defaultName("Audio %1", objectName))
{}

QString QAudioChannel::name()
{
    QMutexLocker locker(&m_channelLock);
    return m_name;
}

bool QAudioChannel::addDecodedListener()
{
    return addListener(m_decodedListeners);
}

bool QAudioChannel::addCodedListener()
{
    return addListener(m_codedListeners);
}

bool QAudioChannel::removeDecodedListener()
{
    return removeListener(m_decodedListeners);
}

bool QAudioChannel::removeCodedListener()
{
    return removeListener(m_codedListeners);
}

// The counts are not clamped: an unbalanced remove leaves a negative count,
// and the add that brings it back to 0 fires nothing.
bool QAudioChannel::addListener(int &count)
{
    bool first = false;
    {
        QMutexLocker locker(&m_channelLock);
        // The edge is decided under the lock but notified after it, so an observer can call back
        // into the channel.
        first = ++count == 1;
    }
    if (first)
        m_listenerNotify.notify(static_cast<IfAudioChannel *>(this), 0);
    return true;
}

bool QAudioChannel::removeListener(int &count)
{
    int now = 0;
    {
        QMutexLocker locker(&m_channelLock);
        now = --count;
    }
    // From 2 the result is true without a notification; from 1 it notifies and returns false; from
    // 0 the count becomes -1 and only false is returned.
    if (now == 0) {
        m_listenerNotify.notify(static_cast<IfAudioChannel *>(this), 0);
        return false;
    }
    return now >= 0;
}

void QAudioChannel::audioFormat(int *audioParam, int *sampleCount)
{
    // The two loads are independent, so a reader racing with passFrame may pair values of two
    // different frames.
    if (audioParam)
        *audioParam = m_audioParam.load(std::memory_order_relaxed);
    if (sampleCount)
        *sampleCount = m_sampleCount.load(std::memory_order_relaxed);
}

void QAudioChannel::setName(const QString &name)
{
    {
        QMutexLocker locker(&m_channelLock);
        m_name = name;
    }
    m_nameNotify.notify(static_cast<IfAudioChannel *>(this), 0);
}

bool QAudioChannel::hasDecodedListeners()
{
    QMutexLocker locker(&m_channelLock);
    return m_decodedListeners > 0;
}

bool QAudioChannel::hasCodedListeners()
{
    QMutexLocker locker(&m_channelLock);
    return m_codedListeners > 0;
}

bool QAudioChannel::hasListeners()
{
    QMutexLocker locker(&m_channelLock);
    return m_decodedListeners + m_codedListeners > 0;
}

void QAudioChannel::setDecodedFrame(IfFrame *frame)
{
    passFrame(frame, m_decodedNotify);
}

void QAudioChannel::setCodedFrame(IfFrame *frame)
{
    passFrame(frame, m_codedNotify);
}

void QAudioChannel::passFrame(IfFrame *frame, QNotify &notifier)
{
    if (!frame)
        return;
    notifier.notify(frame, 0);
    // Stored after the notification, so an observer calling audioFormat from it still gets the
    // earlier values. A frame without metadata leaves them unchanged.
    if (IfFrameMeta *meta = frame->meta()) {
        m_audioParam.store(meta->audioParam(), std::memory_order_relaxed);
        m_sampleCount.store(meta->sampleCount(), std::memory_order_relaxed);
    }
}
