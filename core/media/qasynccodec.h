#pragma once

#include "core/app/iftask.h"
#include "core/app/qifptr.h"
#include "core/media/ifmediaobjectasync.h"

#include <QtCore/QMutex>

class IfFrameAllocator;
class IfMediaObject;
class QFrameQueue;

// Processes pushed frames on a task queue (the CPU thread pool), one frame
// per task run, in arrival order and never on two threads at once, and hands
// every result to a sink.
//
// The producer never waits: push only appends to the frame queue and, once
// per idle period, hands the task face to the queue. A run that leaves frames
// behind hands it on again, behind the other codecs' runs. When processing
// lags more than the frame queue's window behind the stream, the backlog is
// dropped at the next frame that can be decoded on its own.
//
// Counted; the media face and the task face share one count. A queue that
// holds the task face keeps the codec alive until its run has ended, so the
// last release may come from a pool thread. The codec lock guards the frame
// queue and the scheduled flag only; the processor and the sink run outside
// it. The task queue and the frame pool must outlive the codec.
class QAsyncCodec : public QUnknownObject<IfMediaObjectAsync, IfTask>
{
public:
    // Without a processor every run hands the sink a null result.
    QAsyncCodec(IfFrameAllocator *pool, IfTaskQueue *queue, IfMediaObjectAsync *sink);
    ~QAsyncCodec() override;

    QAsyncCodec(const QAsyncCodec &) = delete;
    QAsyncCodec &operator=(const QAsyncCodec &) = delete;

    // Queues the frame and requests a run unless one is requested already.
    // Always true, but a codec without a task queue cannot run and drops the
    // frame (false).
    bool push(IfFrame *frame) override;
    // Drops every queued frame; a frame being processed is not affected and
    // a requested run stays requested (it then finds nothing and goes idle).
    void clear() override;

    // IfTask: processes the oldest queued frame.
    void run() override;

    // Frames waiting (for tests and diagnostics).
    int queuedCount();
    // Whether a run is requested or running.
    bool isScheduled();

protected:
    // Takes ownership of the processor (destroyed with deleteThis).
    QAsyncCodec(IfFrameAllocator *pool, IfTaskQueue *queue, IfMediaObjectAsync *sink,
                IfMediaObject *processor);

    // Called by every run before it processes its frame, outside the lock.
    virtual void beforeProcess() {}

    IfFrameAllocator *framePool() const { return m_pool; }

private:
    void requestRunLocked();

    QFrameQueue *m_frames;     // owned
    IfTaskQueue *m_queue;      // not counted
    IfFrameAllocator *m_pool;  // not counted
    IfMediaObject *m_processor; // owned, may be null
    QIfPtr<IfMediaObjectAsync> m_sink;
    QMutex m_lock;
    bool m_scheduled = false;
};
