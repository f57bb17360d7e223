#pragma once

#include "core/app/qcorethreadpool.h"

class IfCmdLine;

// The task thread pool for blocking work: a fixed maximum of threads whose
// idle ones end after the expiry time-out.
class QCoreThreadPoolTask : public QCoreThreadPool
{
public:
    static constexpr int DefaultMaxThreads = 16;         // "threadPoolThreads"
    static constexpr int DefaultExpiryTimeoutMs = 30000; // "threadPoolExpiryTimeout"

    // `options` may be null; it is read here only. A negative expiry keeps
    // idle threads for ever.
    explicit QCoreThreadPoolTask(IfCmdLine *options = nullptr);
};
