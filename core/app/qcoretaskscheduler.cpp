#include "core/app/qcoretaskscheduler.h"

#include <QtCore/QDeadlineTimer>

#include <algorithm>
#include <limits>

QCoreTaskScheduler::QCoreTaskScheduler(IfTaskSchedulerObserver *observer, qint64 idleWaitMs)
    : m_observer(observer), m_idleWaitMs(idleWaitMs)
{
}

QCoreTaskScheduler::~QCoreTaskScheduler()
{
    // Destroying a running QThread aborts the process.
    if (isRunning() && QThread::currentThread() != this)
        stop();
    clear();
}

void QCoreTaskScheduler::start()
{
    QMutexLocker startLocker(&m_startLock);
    if (isRunning())
        return;
    {
        // A stopped scheduler may be started again.
        QMutexLocker queueLocker(&m_queueLock);
        m_stop = false;
    }
    m_started = false;
    QThread::start(QThread::InheritPriority);
    // The new thread signals after taskSchedulerStarted; it needs the start
    // lock to do so, which the wait below releases, so the signal is not lost.
    while (!m_started)
        m_startWake.wait(&m_startLock);
}

void QCoreTaskScheduler::stop()
{
    {
        QMutexLocker locker(&m_queueLock);
        m_stop = true;
        m_queueWake.wakeOne();
    }
    wait();
}

void QCoreTaskScheduler::clear()
{
    QCoreTaskQueue::TaskList immediate;
    QCoreTaskQueue::TimedList timed;
    {
        QMutexLocker locker(&m_queueLock);
        m_queue.takeAll(immediate, timed);
    }
    // The tasks are released here, outside the lock.
}

bool QCoreTaskScheduler::queryInterface(const GUID &iid, void **out)
{
    if (!out)
        return false;
    if (iid == IfUnknownInterface::IID || iid == IfTaskScheduler::IID) {
        *out = static_cast<IfTaskScheduler *>(this);
        return true;
    }
    *out = nullptr;
    return false;
}

bool QCoreTaskScheduler::execute(IfTask *task)
{
    if (QThread::currentThread() == this) {
        // Keeps the task alive should its run drop the owner's reference.
        QIfPtr<IfTask> hold(task);
        if (task)
            task->run();
        return true;
    }
    return post(task);
}

bool QCoreTaskScheduler::post(IfTask *task)
{
    if (!task)
        return true;
    {
        QMutexLocker locker(&m_queueLock);
        m_queue.post(task);
    }
    m_queueWake.wakeOne();
    return true;
}

bool QCoreTaskScheduler::schedule(qint64 delayMs, IfTask *task)
{
    if (!task)
        return true;
    bool first;
    {
        QMutexLocker locker(&m_queueLock);
        first = m_queue.addTimed(m_queue.dueAfter(delayMs), task);
    }
    if (first)
        m_queueWake.wakeOne();
    return true;
}

void QCoreTaskScheduler::run()
{
    if (m_observer)
        m_observer->taskSchedulerStarted();
    {
        QMutexLocker locker(&m_startLock);
        m_started = true;
        m_startWake.wakeOne();
    }

    QMutexLocker locker(&m_queueLock);
    while (!m_stop) {
        if (QIfPtr<IfTask> task = m_queue.takeNext(m_queue.elapsed())) {
            locker.unlock();
            task->run();
            // Dropped before relocking: the last reference may destroy the
            // task, and its destruction may post to this scheduler.
            task.clear();
            locker.relock();
            continue;
        }
        // Far-away due times are slept in slices that QDeadlineTimer can hold.
        const qint64 waitMs = std::min<qint64>(m_queue.timeToNext(m_idleWaitMs),
                                               std::numeric_limits<int>::max());
        m_queueWake.wait(&m_queueLock, QDeadlineTimer(waitMs));
    }
    locker.unlock();

    if (m_observer)
        m_observer->taskSchedulerStopping();
}
