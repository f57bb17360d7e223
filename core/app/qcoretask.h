#pragma once

#include "core/app/iftask.h"
#include "core/app/qcoretaskmethod.h"
#include "core/app/qifptr.h"

// Holder of one cancellable task, embedded by value in its owner: arms a
// member-function task, runs it on a queue or schedules it after a delay,
// and disarms it. Not thread-safe: only the owner touches the holder. The
// queue and scheduler must outlive the holder.
//
// Periodic work re-arms itself: the member calls start on its own holder.
class QCoreTask
{
public:
    // The usual form: `execute` and `start` both use the scheduler.
    explicit QCoreTask(IfTaskScheduler *scheduler);
    // A holder that only executes; `start` does nothing.
    explicit QCoreTask(IfTaskQueue *queue);
    virtual ~QCoreTask();

    QCoreTask(const QCoreTask &) = delete;
    QCoreTask &operator=(const QCoreTask &) = delete;

    // Cancels the task held so far and holds a new one calling target->member().
    template <class T>
    void setMethod(T *target, void (T::*member)())
    {
        cancel();
        m_task = new QCoreTaskMethod<T>(target, member);
    }

    // Runs the held task through the queue (at once when on its thread).
    void execute();
    // Schedules the held task once more after `delayMs`; a task already
    // pending stays pending, so it then runs twice.
    void start(qint64 delayMs);
    // Cancels the held task (pending entries will do nothing) and lets go of it.
    void cancel();

    bool isSet() const { return !m_task.isNull(); }

private:
    QIfPtr<IfTaskCancellable> m_task;
    IfTaskQueue *m_queue = nullptr;
    IfTaskScheduler *m_scheduler = nullptr;
};
