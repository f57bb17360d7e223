#pragma once

#include "core/app/qcorecallback.h"
#include "core/app/qifptr.h"
#include "core/objects/ifvideochannel.h"

class IfFrame;
class IfTaskQueue;
class QVideoChannelHelperObserver;

// Connects one display tile to one stream of a video channel: the stream's
// pictures reach the observer, with the stream and tile numbers, on the
// given queue's thread, one frame per task run, in the order they were
// notified; a backlog older than 500 ms behind a newer picture is dropped.
//
// Fast start: a live tile (fastStart) that follows stream 0 or 1 also takes
// stream 2, the low-bandwidth stream, and shows it until the first picture
// of its own stream arrives.
//
// The helper's client id is its subscriber identity with the streams: the
// display subscribes and unsubscribes the followed stream with it; the helper
// itself subscribes only stream 2.
//
// Threading: construction, setStream, destruction and the frame deliveries
// all run on the queue's thread (the video thread). Decoder threads only
// queue frames.
class QVideoChannelHelper
{
public:
    // Size requested for the fast-start stream: as large as it comes.
    static constexpr int Stream2RequestSize = 65535;

    // Takes a reference to `channel`; `queue` and `observer` must outlive
    // the helper.
    QVideoChannelHelper(QVideoChannelHelperObserver *observer, IfVideoChannel *channel,
                        IfTaskQueue *queue, int tile, bool fastStart);
    ~QVideoChannelHelper();

    QVideoChannelHelper(const QVideoChannelHelper &) = delete;
    QVideoChannelHelper &operator=(const QVideoChannelHelper &) = delete;

    // Follows stream `s` (0..3), or nothing for -1.
    void setStream(int s);

    int stream() const { return m_stream; }
    int tile() const { return m_tile; }
    bool fastStart() const { return m_fastStart; }
    bool usingStream2() const { return m_usingStream2; }
    // Unique among the helpers of the process.
    int clientId() const { return m_clientId; }

private:
    void onStreamFrame(IfFrame *frame, int stream);
    void onStream2Frame(IfFrame *frame, int stream);
    void takeStream2();
    void releaseStream2();
    IfVideoStream *videoStream(int index) const;

    const int m_clientId;
    const int m_tile;
    int m_stream = -1;
    const bool m_fastStart;
    bool m_usingStream2 = false;
    // Declared before the registries so that they detach while it is held.
    QIfPtr<IfVideoChannel> m_channel;
    QCoreCallback m_streamCallbacks;
    QCoreCallback m_stream2Callbacks;
    QVideoChannelHelperObserver *m_observer;
};
