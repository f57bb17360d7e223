#include "core/app/qcorethreadpoolcpu.h"

#include "core/app/ifcmdline.h"

#include <QtCore/QThread>

QCoreThreadPoolCpu::QCoreThreadPoolCpu(IfCmdLine *options)
{
    const int ideal = QThread::idealThreadCount();
    int maxThreads = ideal;
    if (options) {
        bool ok = false;
        maxThreads = options->value("threadPoolCpuThreads", ideal).toInt(&ok);
        // A value that names no pool size falls back to the default.
        if (!ok || maxThreads <= 0)
            maxThreads = ideal;
    }
    m_pool.setMaxThreadCount(maxThreads);
    m_pool.setExpiryTimeout(-1);
}
