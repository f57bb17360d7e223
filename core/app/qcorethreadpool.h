#pragma once

#include "core/app/iftask.h"

#include <QtCore/QThreadPool>

// A concurrent task queue over a QThreadPool: tasks run in parallel on up to
// the maximum number of pool threads, never on the caller's thread.
//
// Not counted; owned by the core application, which hands out the
// IfTaskQueue face as a plain pointer. Enqueuing is safe from any thread.
// Destruction waits for every queued and running task.
class QCoreThreadPool : public QUnknownInterface<IfTaskQueue>
{
public:
    QCoreThreadPool();
    ~QCoreThreadPool() override;

    QCoreThreadPool(const QCoreThreadPool &) = delete;
    QCoreThreadPool &operator=(const QCoreThreadPool &) = delete;

    bool isConcurrent() override { return true; }
    // Both queue the task, even on a pool thread.
    bool execute(IfTask *task) override;
    bool post(IfTask *task) override;

    // Queues the task with a QThreadPool priority (higher runs first; the
    // core uses 0, first in first out).
    virtual bool enqueue(IfTask *task, int priority);

    // Blocks until everything queued and running has finished.
    void waitForDone();
    void setMaxThreadCount(int maxThreads);
    int maxThreadCount() const;
    // Milliseconds an idle thread lives; negative: never expires.
    int expiryTimeout() const;

protected:
    QThreadPool m_pool;
};
