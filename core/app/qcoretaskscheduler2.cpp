#include "core/app/qcoretaskscheduler2.h"

#include "core/app/qtaskevent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <algorithm>
#include <limits>

namespace {
int timerInterval(qint64 ms)
{
    return int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}
} // namespace

QCoreTaskScheduler2::QCoreTaskScheduler2(QObject *parent)
    : QObject(parent), m_creatorThread(QThread::currentThread()), m_timer(this)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QCoreTaskScheduler2::runTimerTask);
}

QCoreTaskScheduler2::~QCoreTaskScheduler2()
{
    QCoreTaskQueue::TaskList immediate;
    QCoreTaskQueue::TimedList timed;
    {
        QMutexLocker locker(&m_lock);
        m_queue.takeAll(immediate, timed);
    }
    // The tasks are released here, outside the lock; pending events die with
    // the object.
}

bool QCoreTaskScheduler2::queryInterface(const GUID &iid, void **out)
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

bool QCoreTaskScheduler2::execute(IfTask *task)
{
    if (QThread::currentThread() == m_creatorThread) {
        // Keeps the task alive should its run drop the owner's reference.
        QIfPtr<IfTask> hold(task);
        if (task)
            task->run();
        return true;
    }
    return post(task);
}

bool QCoreTaskScheduler2::post(IfTask *task)
{
    if (!task)
        return true;
    {
        QMutexLocker locker(&m_lock);
        m_queue.post(task);
    }
    QCoreApplication::postEvent(this, new QTaskEvent(QTaskEvent::RunImmediate));
    return true;
}

bool QCoreTaskScheduler2::schedule(qint64 delayMs, IfTask *task)
{
    if (!task)
        return true;
    QMutexLocker locker(&m_lock);
    const qint64 due = m_queue.dueAfter(delayMs);
    // A negative due (a negative delay early in the clock's life) would read
    // as the request for immediate tasks and leave the timed entry stranded;
    // 0 is the same instant for the timer.
    if (m_queue.addTimed(due, task))
        QCoreApplication::postEvent(this, new QTaskEvent(std::max<qint64>(due, 0)));
    return true;
}

bool QCoreTaskScheduler2::event(QEvent *event)
{
    if (event->type() != QTaskEvent::eventType())
        return QObject::event(event);

    const qint64 due = static_cast<QTaskEvent *>(event)->due();
    if (due < 0) {
        runImmediateTasks();
        return true;
    }

    QMutexLocker locker(&m_lock);
    const qint64 remaining = due - m_queue.elapsed();
    if (remaining <= 0) {
        locker.unlock();
        runTimerTask();
    } else {
        m_timer.start(timerInterval(remaining));
    }
    return true;
}

void QCoreTaskScheduler2::runImmediateTasks()
{
    // Tasks posted meanwhile run in the same loop; their events then find
    // the list empty.
    m_queue.runImmediate(m_lock);
}

void QCoreTaskScheduler2::runTimerTask()
{
    m_queue.runDue(m_lock);
    QMutexLocker locker(&m_lock);
    if (m_queue.hasTimed())
        m_timer.start(timerInterval(m_queue.timeToNext(IdleWaitMs)));
}
