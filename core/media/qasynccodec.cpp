/*
 * Drives one frame at a time from a locked queue through the processor to the sink. push appends
 * and posts a task when none is pending; run takes one frame, processes it unlocked, then posts
 * itself again or goes idle. m_scheduled, changed only under the lock, keeps at most one run
 * pending or active.
 */
#include "core/media/qasynccodec.h"

#include "core/app/ifframe.h"
#include "core/app/qframequeue.h"
#include "core/media/ifmediaobject.h"

#include <vector>

QAsyncCodec::QAsyncCodec(IfFrameAllocator *pool, IfTaskQueue *queue, IfMediaObjectAsync *sink)
    : QAsyncCodec(pool, queue, sink, nullptr)
{}

QAsyncCodec::QAsyncCodec(IfFrameAllocator *pool, IfTaskQueue *queue, IfMediaObjectAsync *sink,
                         IfMediaObject *processor)
    : m_frames(new QFrameQueue),
      m_queue(queue),
      m_pool(pool),
      m_processor(processor),
      m_sink(sink)
{}

QAsyncCodec::~QAsyncCodec()
{
    delete m_frames;
    if (m_processor)
        m_processor->deleteThis();
}

bool QAsyncCodec::push(IfFrame *frame)
{
    if (!frame)
        return true;
    if (!m_queue)
        return false;
    QMutexLocker locker(&m_lock);
    m_frames->push(frame);
    if (!m_scheduled) {
        m_scheduled = true;
        requestRunLocked();
    }
    return true;
}

void QAsyncCodec::clear()
{
    // Released after the lock: returning frames to their pool is not free.
    std::vector<QIfPtr<IfFrame>> dropped;
    QMutexLocker locker(&m_lock);
    IfFrame *frame = nullptr;
    while (m_frames->pop(&frame))
        dropped.push_back(QIfPtr<IfFrame>::adopt(frame));
    locker.unlock();
}

void QAsyncCodec::run()
{
    QIfPtr<IfFrame> frame;
    {
        QMutexLocker locker(&m_lock);
        // Reached when clear emptied the queue after the run was posted. Lowering the flag under
        // the same lock as the failed pop means a later push posts a new run.
        if (!m_frames->pop(frame.put())) {
            m_scheduled = false;
            return;
        }
    }

    beforeProcess();
    QIfPtr<IfFrame> result;
    // The return value is not needed: without a result the sink gets a null frame, which its
    // interface ignores.
    if (m_processor)
        m_processor->process(frame, result.put());
    if (m_sink)
        m_sink->push(result);

    // The flag stayed set during processing, so a push in that time only appended its frame. This
    // check picks such frames up; otherwise they would wait for the next push.
    QMutexLocker locker(&m_lock);
    if (m_frames->isEmpty())
        m_scheduled = false;
    else
        requestRunLocked();
}

int QAsyncCodec::queuedCount()
{
    QMutexLocker locker(&m_lock);
    return m_frames->count();
}

bool QAsyncCodec::isScheduled()
{
    QMutexLocker locker(&m_lock);
    return m_scheduled;
}

void QAsyncCodec::requestRunLocked()
{
    // post, not execute: a serial queue would run the task at once on its
    // own thread, inside this lock.
    m_queue->post(static_cast<IfTask *>(this));
}
