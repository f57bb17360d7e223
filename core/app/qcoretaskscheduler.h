#pragma once

#include "core/app/iftask.h"
#include "core/app/qcoretaskqueue.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

// A worker thread that runs one task queue, one task at a time (the core
// task-scheduler thread, the video thread, the archive thread).
//
// Not counted; its owner hands out the IfTaskScheduler face as a plain
// pointer (it is also the IfTaskQueue). post, schedule and execute are safe
// from any thread. start and stop belong to the owner's thread; stop must not
// be called from the scheduler's own thread. The thread sleeps until the
// first timed task is due, however far ahead, and wakes at once for new work.
class QCoreTaskScheduler : public QThread, public IfTaskScheduler
{
public:
    // How long the idle thread sleeps when no timed task is queued.
    static constexpr qint64 IdleWaitMs = 30000;

    // `observer` may be null; it must outlive the thread's run.
    explicit QCoreTaskScheduler(IfTaskSchedulerObserver *observer = nullptr,
                                qint64 idleWaitMs = IdleWaitMs);
    // Stops a thread that is still running (the owner should have done so).
    ~QCoreTaskScheduler() override;

    // Starts the thread (inheriting the caller's priority) and returns only
    // after the observer's taskSchedulerStarted has completed. Does nothing
    // while the thread runs. Owners that want no wait use QThread::start.
    void start();
    // Ends the loop after the task in progress and waits for the thread;
    // queued tasks stay queued (not run) until clear or destruction.
    void stop();
    // Drops every queued immediate and timed task without running it.
    void clear();

    // IfUnknownInterface: answers IfUnknownInterface and IfTaskScheduler with
    // the scheduler face, without a reference.
    bool queryInterface(const GUID &iid, void **out) override;

    // IfTaskQueue / IfTaskScheduler
    bool isConcurrent() override { return false; }
    bool execute(IfTask *task) override;
    bool post(IfTask *task) override;
    bool schedule(qint64 delayMs, IfTask *task) override;

protected:
    void run() override;

private:
    bool m_stop = false;
    QMutex m_queueLock;
    QWaitCondition m_queueWake;
    QMutex m_startLock;
    QWaitCondition m_startWake;
    bool m_started = false; // guarded by m_startLock; survives spurious wake-ups
    QCoreTaskQueue m_queue;
    IfTaskSchedulerObserver *m_observer;
    const qint64 m_idleWaitMs;
};
