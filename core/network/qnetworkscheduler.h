#pragma once

#include "core/app/iftask.h"
#include "core/app/qcoretaskqueue.h"

#include <QtCore/QMutex>

#include <memory>

class QThread;
namespace boost::asio {
class io_context;
}

// The task scheduler of the network thread: immediate tasks are drained by
// handlers posted to the event loop, timed tasks share one timer set to the
// earliest due time. Tasks run one at a time on the network thread, always
// outside the scheduler's lock, so a task may post or schedule further tasks.
//
// Not counted; owned by the network manager. post, schedule and execute are
// safe from any thread.
class QNetworkScheduler final : public QUnknownInterface<IfTaskScheduler>
{
public:
    QNetworkScheduler(boost::asio::io_context &io, QThread *networkThread);
    ~QNetworkScheduler() override;

    QNetworkScheduler(const QNetworkScheduler &) = delete;
    QNetworkScheduler &operator=(const QNetworkScheduler &) = delete;

    bool isConcurrent() override { return false; }
    // Runs the task at once on the network thread, otherwise as post.
    bool execute(IfTask *task) override;
    bool post(IfTask *task) override;
    bool schedule(qint64 delayMs, IfTask *task) override;

    // Clears the queue without running its tasks and cancels the timer.
    // Tasks handed over later are dropped too. Function tasks that a caller
    // waits for are cancelled, so the caller is woken instead of waiting
    // for ever.
    void stop();
    // Lets go of the timer; called before the event loop is destroyed.
    void shutdown();

private:
    struct Private;

    void armTimer();
    void drain();
    void onTimer();
    static void drop(QCoreTaskQueue::TaskList &immediate, QCoreTaskQueue::TimedList &timed);

    boost::asio::io_context *m_io;
    QMutex m_lock;
    QCoreTaskQueue m_queue;
    bool m_stopped = false;
    QThread *m_thread;
    std::unique_ptr<Private> d;
};
