#pragma once

// Tasks and task queues: every piece of deferred or cross-thread work in the
// core is an IfTask handed to an IfTaskQueue, which runs it on its own thread.

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QtGlobal>

// A small counted unit of work. `run` is called on the queue's thread; a
// queue holds one reference per pending presence of the task.
class IfTask : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{13D2DF9D-0271-4C45-B4A4-D6D14DAD0A18}"_guid;

    virtual void run() = 0;
};

// A task that can be disarmed. `cancel` only sets a flag, from any thread:
// a later `run` does nothing; a `run` already in progress is not waited for.
class IfTaskCancellable : public IfTask
{
public:
    using Base = IfTask;
    static constexpr GUID IID = "{99531E08-1A49-45A8-B556-5FEEBE581787}"_guid;

    virtual void cancel() = 0;
};

// A queue of tasks run on one thread (schedulers) or on a pool of threads.
// Not counted: it belongs to one owner and is handed around as a plain
// pointer that stays valid as long as its owner. All operations are safe
// from any thread and always return true.
class IfTaskQueue : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{C2ADA27C-B880-41AB-A9BA-959AD5478141}"_guid;

    // False when tasks run one at a time in order; true for thread pools.
    virtual bool isConcurrent() = 0;
    // Runs the task at once when the caller is on the queue's own thread,
    // otherwise behaves as `post`.
    virtual bool execute(IfTask *task) = 0;
    // Appends the task (taking a reference) and wakes the queue's thread.
    virtual bool post(IfTask *task) = 0;
};

// A single-thread queue that also runs tasks after a delay.
class IfTaskScheduler : public IfTaskQueue
{
public:
    using Base = IfTaskQueue;
    static constexpr GUID IID = "{1513C2B7-47AB-4E18-997A-B5C831CB9680}"_guid;

    // Runs the task on the scheduler's thread once `delayMs` has passed on
    // the scheduler's monotonic clock; a delay of 0 or less is due at once
    // but still runs from the queue, never inside this call.
    virtual bool schedule(qint64 delayMs, IfTask *task) = 0;
};

// Hooks of a scheduler thread, both called on that thread: `started` before
// the first task is taken, `stopping` after the loop has ended. Not counted;
// the observer must outlive the scheduler's run.
class IfTaskSchedulerObserver
{
public:
    virtual ~IfTaskSchedulerObserver() = default;

    virtual void taskSchedulerStarted() = 0;
    virtual void taskSchedulerStopping() = 0;
};
