/*
 * Wraps each task in a runnable for the QThreadPool; execute and post share the virtual enqueue,
 * so an override of it sees both.
 */
#include "core/app/qcorethreadpool.h"

#include "core/app/qcorerunnable.h"

QCoreThreadPool::QCoreThreadPool() = default;

QCoreThreadPool::~QCoreThreadPool()
{
    m_pool.waitForDone();
}

bool QCoreThreadPool::execute(IfTask *task)
{
    return enqueue(task, 0);
}

bool QCoreThreadPool::post(IfTask *task)
{
    return enqueue(task, 0);
}

bool QCoreThreadPool::enqueue(IfTask *task, int priority)
{
    // A null task is skipped but still answered with true, so the result does not show that
    // anything was queued.
    if (task)
        m_pool.start(new QCoreRunnable(task), priority);
    return true;
}

void QCoreThreadPool::waitForDone()
{
    m_pool.waitForDone();
}

void QCoreThreadPool::setMaxThreadCount(int maxThreads)
{
    m_pool.setMaxThreadCount(maxThreads);
}

int QCoreThreadPool::maxThreadCount() const
{
    return m_pool.maxThreadCount();
}

int QCoreThreadPool::expiryTimeout() const
{
    return m_pool.expiryTimeout();
}
