/*
 * Keeps an immediate FIFO and a sorted timed list, and offers two ways to drain them. A scheduler
 * loop calls takeNext, which picks one task for the caller to run; runImmediate and runDue instead
 * loop over one list and do the locking themselves. Due times and the current time must both come
 * from this queue's clock.
 */
#include "core/app/qcoretaskqueue.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace {
// Due time first; equal due times by task address (unsigned comparison).
bool ordersBefore(qint64 due, const IfTask *task, const QCoreTaskQueue::TimedEntry &entry)
{
    if (due != entry.due)
        return due < entry.due;
    // std::less gives a total order even for unrelated pointers, which the sorted insertion relies
    // on.
    return std::less<const IfTask *>()(task, entry.task.get());
}
} // namespace

QCoreTaskQueue::QCoreTaskQueue()
{
    m_clock.start();
}

void QCoreTaskQueue::post(IfTask *task)
{
    m_immediate.emplace_back(task);
}

bool QCoreTaskQueue::addTimed(qint64 due, IfTask *task)
{
    // Upper bound: after every entry that does not order after the new one.
    const auto pos = std::upper_bound(m_timed.begin(), m_timed.end(), due,
                                      [task](qint64 d, const TimedEntry &e) {
                                          return ordersBefore(d, task, e);
                                      });
    // Must be read before the insert, which invalidates deque iterators.
    const bool first = pos == m_timed.begin();
    m_timed.insert(pos, TimedEntry{due, QIfPtr<IfTask>(task)});
    return first;
}

QIfPtr<IfTask> QCoreTaskQueue::takeNext(qint64 now)
{
    // With immediates A, B and a due timed T, the flag starting at 0 gives A, T, B. If nothing is
    // due, the immediate list is tried anyway, so neither list blocks the other.
    if (m_lastWasImmediate || m_immediate.empty()) {
        if (QIfPtr<IfTask> task = takeDue(now)) {
            m_lastWasImmediate = 0;
            return task;
        }
    }
    if (QIfPtr<IfTask> task = takeImmediate()) {
        m_lastWasImmediate = 1;
        return task;
    }
    return {};
}

QIfPtr<IfTask> QCoreTaskQueue::takeImmediate()
{
    if (m_immediate.empty())
        return {};
    QIfPtr<IfTask> task = std::move(m_immediate.front());
    m_immediate.pop_front();
    return task;
}

QIfPtr<IfTask> QCoreTaskQueue::takeDue(qint64 now)
{
    // The list is sorted, so if the front is not due, nothing behind it is.
    if (m_timed.empty() || m_timed.front().due > now)
        return {};
    QIfPtr<IfTask> task = std::move(m_timed.front().task);
    m_timed.pop_front();
    return task;
}

namespace {
template<class Take> void runEach(QMutex &lock, Take take)
{
    for (;;) {
        // Declared outside the locker's scope so that the reference is released after unlocking.
        QIfPtr<IfTask> task;
        {
            QMutexLocker locker(&lock);
            task = take();
        }
        // Null means the list has nothing ready, so a null task must not be queued.
        if (!task)
            return;
        task->run();
    }
}
} // namespace

void QCoreTaskQueue::runImmediate(QMutex &lock)
{
    runEach(lock, [this] { return takeImmediate(); });
}

void QCoreTaskQueue::runDue(QMutex &lock)
{
    // The clock is read again for each take, so entries that fall due during the loop run too.
    runEach(lock, [this] { return takeDue(elapsed()); });
}

qint64 QCoreTaskQueue::timeToNext(qint64 defaultMs) const
{
    if (m_timed.empty())
        return defaultMs;
    const qint64 now = elapsed();
    const qint64 due = m_timed.front().due;
    return due > now ? due - now : 0;
}

void QCoreTaskQueue::clear()
{
    m_immediate.clear();
    m_timed.clear();
}

void QCoreTaskQueue::takeAll(TaskList &immediate, TimedList &timed)
{
    // The swap puts the caller's old contents into the queue, so both lists must come in empty.
    immediate.swap(m_immediate);
    timed.swap(m_timed);
}

qint64 QCoreTaskQueue::elapsed() const
{
    return m_clock.elapsed();
}

qint64 QCoreTaskQueue::dueAfter(qint64 delayMs) const
{
    const qint64 now = elapsed();
    // Tested by subtraction because the sum itself could overflow: at now 1000, a maximum delay
    // saturates. Negative delays skip the test and give a due time already past.
    if (delayMs > 0 && now > std::numeric_limits<qint64>::max() - delayMs)
        return std::numeric_limits<qint64>::max();
    return now + delayMs;
}
