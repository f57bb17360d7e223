#pragma once

// A task queue for tests and benches that keeps what is posted until the test
// runs it.

#include "core/app/iftask.h"
#include "core/app/qifptr.h"

#include <vector>

namespace kivtest {

// Collects posted (and executed) tasks in order; runs them only when asked,
// on the caller's thread. Not thread-safe.
class ManualTaskQueue : public QUnknownInterface<IfTaskQueue>
{
public:
    explicit ManualTaskQueue(bool concurrent = false) : m_concurrent(concurrent) { }

    bool isConcurrent() override { return m_concurrent; }
    bool execute(IfTask *task) override { return post(task); }
    bool post(IfTask *task) override
    {
        m_tasks.emplace_back(task);
        return true;
    }

    // Runs the oldest task; false when there is none.
    bool runOne()
    {
        if (m_tasks.empty())
            return false;
        QIfPtr<IfTask> task = std::move(m_tasks.front());
        m_tasks.erase(m_tasks.begin());
        task->run();
        return true;
    }
    // Runs the posted tasks in order, also those posted meanwhile.
    void runAll()
    {
        while (runOne()) { }
    }
    // Drops the posted tasks without running them.
    void clear() { m_tasks.clear(); }
    int pending() const { return int(m_tasks.size()); }

private:
    bool m_concurrent;
    std::vector<QIfPtr<IfTask>> m_tasks;
};

} // namespace kivtest
