#pragma once

// A task scheduler on a virtual clock: tasks run only when the test moves the
// clock, on the test's thread, so delays and coalescing windows are exact and
// independent of how busy the machine is.

#include "core/app/iftask.h"
#include "core/app/qifptr.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <algorithm>
#include <functional>
#include <vector>

namespace kivtest {

// Its own thread is the one that created it. Posting and scheduling are safe
// from any thread; `advance` and `advanceUntil` run the due tasks on the
// caller's thread, without the lock.
class ManualScheduler : public QUnknownInterface<IfTaskScheduler>
{
public:
    bool isConcurrent() override { return false; }
    bool execute(IfTask *task) override
    {
        if (QThread::currentThread() != m_owner)
            return post(task);
        const QIfPtr<IfTask> held(task);
        task->run();
        return true;
    }
    bool post(IfTask *task) override { return schedule(0, task); }
    bool schedule(qint64 delayMs, IfTask *task) override
    {
        QMutexLocker locker(&m_lock);
        m_tasks.push_back({m_now + std::max<qint64>(0, delayMs), m_sequence++, QIfPtr<IfTask>(task)});
        return true;
    }

    qint64 now() const
    {
        QMutexLocker locker(&m_lock);
        return m_now;
    }

    // Moves the clock by `ms`, running every task that falls due on the way
    // at its own due time (in due order, then in order of scheduling); tasks
    // scheduled meanwhile run too when they fall due within the step.
    void advance(qint64 ms)
    {
        qint64 end;
        {
            QMutexLocker locker(&m_lock);
            end = m_now + std::max<qint64>(0, ms);
        }
        while (runNextDueBy(end)) { }
        QMutexLocker locker(&m_lock);
        m_now = std::max(m_now, end);
    }

    // Moves the clock a millisecond at a time until `condition` holds or
    // `limitMs` of virtual time has passed; answers whether it held.
    bool advanceUntil(const std::function<bool()> &condition, qint64 limitMs)
    {
        for (qint64 passed = 0;; ++passed) {
            if (condition())
                return true;
            if (passed >= limitMs)
                return false;
            advance(1);
        }
    }

    int pending() const
    {
        QMutexLocker locker(&m_lock);
        return int(m_tasks.size());
    }
    void clear()
    {
        std::vector<Entry> dropped;
        QMutexLocker locker(&m_lock);
        dropped.swap(m_tasks);
        locker.unlock(); // a task's release may schedule again
    }

private:
    struct Entry
    {
        qint64 due;
        quint64 sequence;
        QIfPtr<IfTask> task;
    };

    bool runNextDueBy(qint64 end)
    {
        QIfPtr<IfTask> task;
        {
            QMutexLocker locker(&m_lock);
            auto next = std::min_element(m_tasks.begin(), m_tasks.end(), [](const Entry &a, const Entry &b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            if (next == m_tasks.end() || next->due > end)
                return false;
            m_now = std::max(m_now, next->due);
            task = std::move(next->task);
            m_tasks.erase(next);
        }
        task->run();
        return true;
    }

    QThread *const m_owner = QThread::currentThread();
    mutable QMutex m_lock;
    qint64 m_now = 0;
    quint64 m_sequence = 0;
    std::vector<Entry> m_tasks;
};

} // namespace kivtest
