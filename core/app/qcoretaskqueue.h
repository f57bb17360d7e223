#pragma once

#include "core/app/iftask.h"
#include "core/app/qifptr.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>

#include <deque>

// The two lists of a single-thread scheduler: immediate tasks in FIFO order
// and timed tasks sorted by due time on the queue's own monotonic clock.
// Not thread-safe: the owner calls every operation under its own mutex,
// except runImmediate and runDue, which take that mutex themselves.
class QCoreTaskQueue
{
public:
    // One timed presence of a task.
    struct TimedEntry
    {
        qint64 due;
        QIfPtr<IfTask> task;
    };
    using TaskList = std::deque<QIfPtr<IfTask>>;
    using TimedList = std::deque<TimedEntry>;

    QCoreTaskQueue();

    // Appends to the immediate list (one reference per presence).
    void post(IfTask *task);
    // Inserts a timed entry; equal due times are ordered by task address and
    // a new entry goes after every entry that does not order after it.
    // Answers whether the entry became the first of the timed list.
    bool addTimed(qint64 due, IfTask *task);
    // Alternates between the two lists while both have work: after an
    // immediate task a due timed task goes first, and the reverse.
    QIfPtr<IfTask> takeNext(qint64 now);
    QIfPtr<IfTask> takeImmediate();
    // The first timed task when it is due at `now`, otherwise none.
    QIfPtr<IfTask> takeDue(qint64 now);
    // Run the immediate tasks (runImmediate) or the timed tasks that are due
    // (runDue) one at a time until there is none: each is taken under the
    // owner's `lock` and run and released outside it, so that a task may post
    // or schedule more (those that are ready run in the same call). Called
    // without `lock` held.
    void runImmediate(QMutex &lock);
    void runDue(QMutex &lock);
    // Milliseconds until the first timed entry is due (0 when overdue), or
    // `defaultMs` when there is none; never capped by `defaultMs`.
    qint64 timeToNext(qint64 defaultMs) const;
    // Drops every task without running or cancelling it.
    void clear();
    // Hands both lists over so that the caller can drop the tasks after it
    // has released its lock (a task's destruction may reach back into it).
    void takeAll(TaskList &immediate, TimedList &timed);
    // Milliseconds on the queue's clock.
    qint64 elapsed() const;
    // `elapsed` + delay, saturated instead of overflowing.
    qint64 dueAfter(qint64 delayMs) const;

    bool hasImmediate() const { return !m_immediate.empty(); }
    bool hasTimed() const { return !m_timed.empty(); }

private:
    int m_lastWasImmediate = 0;
    QElapsedTimer m_clock;
    TaskList m_immediate;
    TimedList m_timed;
};
