/*
 * Carries a provider's frames and values into the channel it is attached to, and the channel's
 * requests back to the provider. attachService must succeed first: it sets the service pointer and
 * the decoders, whose absence turns the push and set methods into no-ops. A frame goes through
 * pushFrame to the stream and then, if wanted, to the decoder, whose adapter returns the picture
 * to the same stream. detach takes all of this down again, and the destructor runs it too.
 */
#include "core/objects/qvideochannelobserver1.h"

#include "core/app/ifapp.h"
#include "core/app/ifframe.h"
#include "core/media/qasyncdecoder.h"
#include "core/objects/qvideochanneladapter.h"

#include <algorithm>

QVideoChannelObserver1::QVideoChannelObserver1(IfTaskScheduler *scheduler, IfApp *app,
                                               int streamCount, const QString &name,
                                               int observerId)
    : QObjectProxyObserver(scheduler, name, observerId),
      m_app(app),
      m_streamCount(std::clamp(streamCount, 1, MaxStreams)),
      m_callbacks(scheduler)
{}

QVideoChannelObserver1::~QVideoChannelObserver1()
{
    // The qualified name fixes the call to this class, whose members still exist here.
    QVideoChannelObserver1::detach();
    // Handlers are declared after m_callbacks and so are destroyed before it; disconnecting now
    // keeps a late notification from reaching a handler that is gone.
    m_callbacks.clear();
}

bool QVideoChannelObserver1::attachService(IfObjectProxyService *service)
{
    if (!service || isAttached())
        return false;
    // An object without the video channel interface is refused before anything has been changed.
    const auto video = QIfPtr<IfVideoChannelService>::query(service);
    if (!video)
        return false;
    // Refused by a channel that has a provider already; the attach below
    // then fails too and the count stays as it was.
    video->setStreamCount(m_streamCount);
    if (!QObjectProxyObserver::attachService(service))
        return false;

    // Connected only after the base attach succeeded, so a refused attach leaves no connection to
    // undo.
    m_callbacks.connect(video->sizeRequestNotify(), this, &QVideoChannelObserver1::onSizeRequest);
    m_callbacks.connect(video->demandNotify(), this, &QVideoChannelObserver1::onDemand);
    m_video = video;

    IfFrameAllocator *pool = m_app ? m_app->frameAllocator() : nullptr;
    IfTaskQueue *cpu = m_app ? m_app->cpuThreadPool() : nullptr;
    for (int i = 0; i < MaxStreams; ++i) {
        if (i < m_streamCount) {
            QIfPtr<IfMediaObjectAsync> adapter(new QVideoChannelAdapter(i, video));
            m_decoders[i] = new QAsyncDecoder(pool, cpu, adapter);
        } else {
            // Slots from the stream count up stay null, which makes pushes to them do nothing:
            // with a count of 2, streams 2 and 3 have no decoder.
            m_decoders[i].clear();
        }
    }
    return true;
}

bool QVideoChannelObserver1::detach()
{
    // When the base has nothing to detach, the media side is left alone as well.
    if (!QObjectProxyObserver::detach())
        return false;
    detachMedia();
    return true;
}

void QVideoChannelObserver1::detachMedia()
{
    for (QIfPtr<IfMediaObjectAsync> &decoder : m_decoders) {
        if (decoder) {
            // Two different calls: the first has the decoder drop its queued frames, the second
            // gives up this observer's pointer to it.
            decoder->clear();
            decoder.clear();
        }
    }
    // The values are reset while the service pointer is still there; clearing it afterwards is
    // what makes later calls do nothing.
    if (m_video) {
        m_video->setStateBitA(0);
        m_video->setStateValid(0);
        m_video->setStateBitB(false);
    }
    m_callbacks.clear();
    m_video.clear();
}

IfMediaObjectAsync *QVideoChannelObserver1::decoder(int streamIndex) const
{
    if (streamIndex < 0 || streamIndex >= MaxStreams)
        return nullptr;
    return m_decoders[streamIndex].get();
}

void QVideoChannelObserver1::pushFrame(int streamIndex, IfFrame *frame, bool force)
{
    IfMediaObjectAsync *decoder = this->decoder(streamIndex);
    if (!decoder || !frame || !m_video)
        return;
    const unsigned index = unsigned(streamIndex);
    // The stream gets the frame even when nobody wants pictures, so coded subscribers and
    // statistics do not depend on decoding.
    m_video->setCodedFrame(index, frame);
    if (force || m_video->hasDecodedSubscribers(index))
        decoder->push(frame);
}

void QVideoChannelObserver1::pushFrameToDecoder(int streamIndex, IfFrame *frame)
{
    IfMediaObjectAsync *decoder = this->decoder(streamIndex);
    if (decoder && frame && m_video && m_video->hasDecodedSubscribers(unsigned(streamIndex)))
        decoder->push(frame);
}

void QVideoChannelObserver1::pushStatusText(const QString &text)
{
    for (int i = 0; i < m_streamCount; ++i)
        pushStreamStatusText(i, text);
}

void QVideoChannelObserver1::pushStreamStatusText(int streamIndex, const QString &text)
{
    if (!decoder(streamIndex))
        return;
    IfFrameAllocator *pool = m_app ? m_app->frameAllocator() : nullptr;
    QIfPtr<IfFrame> frame;
    if (!pool || !pool->allocateText(frame.put(), text) || !frame)
        return;
    // The text goes through the decoder, not straight to the stream, to keep its place behind
    // frames already queued. It is forced, so the picture changes even without picture
    // subscribers. Coded subscribers receive this frame too, and the meter counts it.
    pushFrame(streamIndex, frame, true);
}

bool QVideoChannelObserver1::streamWanted(int streamIndex)
{
    // A negative index is stopped before the cast; one that is too large is answered with false by
    // the channel.
    if (!m_video || streamIndex < 0)
        return false;
    return m_video->hasSubscribers(unsigned(streamIndex));
}

QSize QVideoChannelObserver1::requestedSize(int streamIndex)
{
    // Differs from 0 by 0, which an attached stream reports when it has no subscribers.
    if (!m_video || streamIndex < 0)
        return QSize(-1, -1);
    return m_video->requestedSize(unsigned(streamIndex));
}

void QVideoChannelObserver1::setName(const QString &name)
{
    if (m_video)
        m_video->setName(name);
}

void QVideoChannelObserver1::setCameraType(int value)
{
    if (m_video)
        m_video->setCameraType(value);
}

void QVideoChannelObserver1::setStateBitA(int value)
{
    if (m_video)
        m_video->setStateBitA(value);
}

void QVideoChannelObserver1::setStateValid(int value)
{
    if (m_video)
        m_video->setStateValid(value);
}

void QVideoChannelObserver1::setStateBitB(bool value)
{
    if (m_video)
        m_video->setStateBitB(value);
}

void QVideoChannelObserver1::setStreamFlag(int streamIndex, bool flag)
{
    if (m_video && streamIndex >= 0)
        m_video->setStreamFlag(unsigned(streamIndex), flag);
}

void QVideoChannelObserver1::setPresetName(int number, const QString &text)
{
    if (m_video)
        m_video->setPresetName(number, text);
}

void QVideoChannelObserver1::removePresetName(int number)
{
    if (m_video)
        m_video->removePresetName(number);
}

bool QVideoChannelObserver1::setHandler(std::unique_ptr<IfVideoChannelObserverHandler> &slot,
                                        std::unique_ptr<IfVideoChannelObserverHandler> handler)
{
    // The handler set first stays; the refused one is destroyed with the parameter.
    if (slot)
        return false;
    slot = std::move(handler);
    return true;
}

void QVideoChannelObserver1::onSizeRequest(IfUnknownObject *, qint64 streamIndex)
{
    // The value is the index that the stream passed to its notifier: a size change on stream 2
    // arrives here as 2. Without a handler the request is dropped.
    if (m_sizeRequestHandler)
        m_sizeRequestHandler->invoke(observerId(), int(streamIndex));
}

void QVideoChannelObserver1::onDemand(IfUnknownObject *, qint64 streamIndex)
{
    if (m_demandHandler)
        m_demandHandler->invoke(observerId(), int(streamIndex));
}
