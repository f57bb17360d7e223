#pragma once

#include "core/app/iftask.h"
#include "core/app/qcorecallbackbase.h"

#include <QtCore/QMutex>
#include <QtCore/QtDebug>

// How long detaching a queued callback waits for a member call in progress on
// the queue's thread before it gives up waiting.
inline constexpr int CallbackDetachWaitMs = 60000;

// A callback whose member runs later on the thread of a task queue: invoke
// only records the notification and posts the callback's task face; the run
// calls the member under the run lock, one call at a time.
template <class T>
class QCoreCallbackQueuedBase : public QCoreCallbackBase<T, IfTask>
{
public:
    // Test seam: a shorter wait for detach.
    void setDetachWait(int ms) { m_detachWaitMs = ms; }

protected:
    QCoreCallbackQueuedBase(IfNotify *source, T *target, IfTaskQueue *queue)
        : QCoreCallbackBase<T, IfTask>(source, target), m_queue(queue)
    {}

    IfTaskQueue *queue() const { return m_queue; }
    void postRun() { m_queue->post(static_cast<IfTask *>(this)); }

    // Calls `call(target)` under the run lock unless detached.
    template <class Call>
    void runMember(Call &&call)
    {
        QMutexLocker locker(&m_runLock);
        if (T *t = this->target())
            call(t);
    }

    // Waits for a member call in progress (at once when detach comes from
    // inside the member: the lock is recursive), then clears the target.
    // Should the call not end in time the target is cleared all the same:
    // later runs then find no target.
    void stopCalls()
    {
        const bool locked = m_runLock.tryLock(m_detachWaitMs);
        if (!locked)
            qWarning("Callback detached while its member is still running after %d ms",
                     m_detachWaitMs);
        this->clearTarget();
        if (locked)
            m_runLock.unlock();
    }

private:
    IfTaskQueue *const m_queue;
    QRecursiveMutex m_runLock;
    int m_detachWaitMs = CallbackDetachWaitMs;
};
