#pragma once

#include "core/app/qcorethreadpool.h"

class IfCmdLine;

// The CPU thread pool (video decoding, one frame per task run): as many
// threads as processor cores unless the option "threadPoolCpuThreads" says
// otherwise; threads never expire, so work does not pay thread start-up
// each time.
class QCoreThreadPoolCpu : public QCoreThreadPool
{
public:
    // `options` may be null; it is read here only.
    explicit QCoreThreadPoolCpu(IfCmdLine *options = nullptr);
};
