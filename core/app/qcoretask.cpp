/*
 * Forwards the held task to the queue or scheduler, and does nothing when the task or the needed
 * target is null.
 */
#include "core/app/qcoretask.h"

QCoreTask::QCoreTask(IfTaskScheduler *scheduler) : m_queue(scheduler), m_scheduler(scheduler) {}

QCoreTask::QCoreTask(IfTaskQueue *queue) : m_queue(queue) {}

QCoreTask::~QCoreTask()
{
    cancel();
}

void QCoreTask::execute()
{
    if (m_task && m_queue)
        m_queue->execute(m_task);
}

void QCoreTask::start(qint64 delayMs)
{
    if (m_task && m_scheduler)
        m_scheduler->schedule(delayMs, m_task);
}

void QCoreTask::cancel()
{
    if (m_task) {
        // Must precede the clear: queued entries keep their own reference and learn of the cancel
        // only through the task.
        m_task->cancel();
        m_task.clear();
    }
}
