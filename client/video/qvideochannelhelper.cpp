/*
 * Forwards the frames of one chosen stream to the observer and, while that stream has no picture
 * yet, can show the fast stream in its place. setStream() drops the old connections before making
 * new ones. takeStream2() and releaseStream2() open and close the interim period, with
 * m_usingStream2 deciding which of the two frame handlers may pass frames on.
 */
#include "client/video/qvideochannelhelper.h"

#include "client/video/qvideochannelhelperobserver.h"
#include "core/app/ifframe.h"
#include "core/objects/ifvideostream.h"

#include <atomic>

namespace {

constexpr int FastStream = 2;

// Stream subscribers are told apart by an int; helpers come and go with
// every tile rebuild, so each one takes the next number.
int nextClientId()
{
    // Relaxed order is enough, since only the uniqueness of the number matters; the first helper
    // gets 1.
    static std::atomic<int> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool isMainStream(int stream)
{
    return stream == 0 || stream == 1;
}

} // namespace

QVideoChannelHelper::QVideoChannelHelper(QVideoChannelHelperObserver *observer,
                                         IfVideoChannel *channel, IfTaskQueue *queue, int tile,
                                         bool fastStart)
    : m_clientId(nextClientId()),
      m_tile(tile),
      m_fastStart(fastStart),
      m_channel(channel),
      m_streamCallbacks(queue),
      m_stream2Callbacks(queue),
      m_observer(observer)
{
}

QVideoChannelHelper::~QVideoChannelHelper()
{
    // Ends the stream 2 subscription too, while m_channel is still held.
    setStream(-1);
    m_streamCallbacks.clear();
    m_stream2Callbacks.clear();
}

IfVideoStream *QVideoChannelHelper::videoStream(int index) const
{
    if (!m_channel || index < 0)
        return nullptr;
    return m_channel->stream(unsigned(index));
}

void QVideoChannelHelper::setStream(int s)
{
    if (s == m_stream)
        return;
    // Going from stream 0 to 1 releases stream 2 here and takes it again below, so the new stream
    // gets a fast start of its own.
    if (m_stream != -1) {
        if (IfVideoStream *current = videoStream(m_stream))
            m_streamCallbacks.disconnect(current->frameNotify());
        if (isMainStream(m_stream))
            releaseStream2();
    }
    // Set before connecting, because onStreamFrame() drops frames whose number differs from
    // m_stream.
    m_stream = s;
    if (s == -1)
        return;
    if (IfVideoStream *followed = videoStream(s))
        m_streamCallbacks.connect(followed->frameNotify(), this,
                                  &QVideoChannelHelper::onStreamFrame, s);
    if (isMainStream(s))
        takeStream2();
}

void QVideoChannelHelper::takeStream2()
{
    if (!m_fastStart || m_usingStream2)
        return;
    // Without stream 2, m_usingStream2 stays false and the followed stream's frames pass from the
    // start.
    IfVideoStream *fast = videoStream(FastStream);
    if (!fast)
        return;
    m_stream2Callbacks.connect(fast->frameNotify(), this, &QVideoChannelHelper::onStream2Frame,
                               FastStream);
    fast->subscribeDecoded(m_clientId, Stream2RequestSize, Stream2RequestSize);
    m_usingStream2 = true;
}

void QVideoChannelHelper::releaseStream2()
{
    if (!m_usingStream2)
        return;
    if (IfVideoStream *fast = videoStream(FastStream)) {
        m_stream2Callbacks.disconnect(fast->frameNotify());
        fast->unsubscribeDecoded(m_clientId);
    }
    m_usingStream2 = false;
}

void QVideoChannelHelper::onStreamFrame(IfFrame *frame, int stream)
{
    if (stream != m_stream)
        return;
    // The first picture of the followed stream ends the fast start; until
    // then its other frames (status texts) are held back.
    if (m_usingStream2 && frame->meta()->format() == FrameFormat::Yuv420)
        releaseStream2();
    // The picture that just ended the fast start passes this test and is shown itself.
    if (!m_usingStream2 && m_observer)
        m_observer->frame(frame, stream, m_tile);
}

void QVideoChannelHelper::onStream2Frame(IfFrame *frame, int stream)
{
    if (stream != FastStream || !m_usingStream2 || !m_observer)
        return;
    m_observer->frame(frame, FastStream, m_tile);
}
