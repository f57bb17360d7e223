/*
 * Feeds tasks from other threads into the event loop of one thread. Each post queues its task and
 * hands the loop a drain handler; timed tasks go into the same queue and wait on a single timer,
 * whose handler runs the due ones and arms it again. Once stop has set its flag under the lock,
 * tasks given to post or schedule are cancelled and released instead of queued, though the call
 * still answers true.
 */
#include "core/network/qnetworkscheduler.h"

#include "core/app/qifptr.h"

#include <QtCore/QThread>

#include <boost/asio.hpp>

#include <chrono>

namespace asio = boost::asio;

struct QNetworkScheduler::Private
{
    explicit Private(asio::io_context &io) : timer(io) { }

    asio::steady_timer timer;
};

QNetworkScheduler::QNetworkScheduler(asio::io_context &io, QThread *networkThread)
    : m_io(&io), m_thread(networkThread), d(std::make_unique<Private>(io))
{ }

QNetworkScheduler::~QNetworkScheduler()
{
    stop();
}

// On the network thread the task overtakes whatever is queued, as neither the queue nor the stop
// flag is consulted.
bool QNetworkScheduler::execute(IfTask *task)
{
    if (!task)
        return true;
    if (QThread::currentThread() == m_thread) {
        QIfPtr<IfTask> hold(task);
        task->run();
        return true;
    }
    return post(task);
}

bool QNetworkScheduler::post(IfTask *task)
{
    if (!task)
        return true;
    {
        QMutexLocker locker(&m_lock);
        if (!m_stopped) {
            m_queue.post(task);
            asio::post(*m_io, [this] { drain(); });
            return true;
        }
    }
    QCoreTaskQueue::TaskList dropped {QIfPtr<IfTask>(task)};
    QCoreTaskQueue::TimedList none;
    drop(dropped, none);
    return true;
}

bool QNetworkScheduler::schedule(qint64 delayMs, IfTask *task)
{
    if (!task)
        return true;
    {
        QMutexLocker locker(&m_lock);
        if (!m_stopped) {
            if (m_queue.addTimed(m_queue.dueAfter(delayMs), task))
                armTimer();
            return true;
        }
    }
    QCoreTaskQueue::TaskList dropped {QIfPtr<IfTask>(task)};
    QCoreTaskQueue::TimedList none;
    drop(dropped, none);
    return true;
}

void QNetworkScheduler::stop()
{
    QCoreTaskQueue::TaskList immediate;
    QCoreTaskQueue::TimedList timed;
    {
        QMutexLocker locker(&m_lock);
        m_stopped = true;
        m_queue.takeAll(immediate, timed);
        if (d)
            d->timer.cancel();
    }
    drop(immediate, timed);
}

// stop runs first because it takes the same non-recursive lock. With the timer gone, armTimer
// returns early and the destructor's own stop skips the cancel.
void QNetworkScheduler::shutdown()
{
    stop();
    QMutexLocker locker(&m_lock);
    d.reset();
}

void QNetworkScheduler::drop(QCoreTaskQueue::TaskList &immediate, QCoreTaskQueue::TimedList &timed)
{
    // Outside the lock: cancelling or releasing a task may reach back here.
    auto cancel = [](IfTask *task) {
        if (auto cancellable = QIfPtr<IfTaskCancellable>::query(task))
            cancellable->cancel();
    };
    for (const QIfPtr<IfTask> &task : immediate)
        cancel(task);
    for (const QCoreTaskQueue::TimedEntry &entry : timed)
        cancel(entry.task);
    immediate.clear();
    timed.clear();
}

void QNetworkScheduler::armTimer()
{
    // Under the lock. Setting the expiry cancels a wait in progress.
    if (!d)
        return;
    d->timer.expires_after(std::chrono::milliseconds(m_queue.timeToNext(0)));
    d->timer.async_wait([this](const boost::system::error_code &ec) {
        // A wait replaced by a newer expiry ends here and must not run tasks.
        if (ec == asio::error::operation_aborted)
            return;
        onTimer();
    });
}

void QNetworkScheduler::drain()
{
    m_queue.runImmediate(m_lock);
}

void QNetworkScheduler::onTimer()
{
    m_queue.runDue(m_lock);
    // Locked only after runDue, which is handed the same lock. Entries that its tasks added count
    // towards the next expiry too.
    QMutexLocker locker(&m_lock);
    if (m_queue.hasTimed())
        armTimer();
}
