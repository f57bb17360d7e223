/*
 * Sizes the pool and sets its idle expiry from the options, keeping a default for each value that
 * cannot be used.
 */
#include "core/app/qcorethreadpooltask.h"

#include "core/app/ifcmdline.h"

QCoreThreadPoolTask::QCoreThreadPoolTask(IfCmdLine *options)
{
    int maxThreads = DefaultMaxThreads;
    int expiryMs = DefaultExpiryTimeoutMs;
    if (options) {
        // Values that name no size or time fall back to the defaults.
        bool ok = false;
        const int max = options->value("threadPoolThreads", DefaultMaxThreads).toInt(&ok);
        if (ok && max > 0)
            maxThreads = max;
        // toInt sets ok afresh, so a bad thread count does not discard a good expiry.
        const int expiry =
            options->value("threadPoolExpiryTimeout", DefaultExpiryTimeoutMs).toInt(&ok);
        // Unlike the thread count, zero and negative numbers are accepted.
        if (ok)
            expiryMs = expiry;
    }
    m_pool.setMaxThreadCount(maxThreads);
    m_pool.setExpiryTimeout(expiryMs);
}
