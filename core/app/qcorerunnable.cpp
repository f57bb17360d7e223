/*
 * Forwards the pool's run call to the held task.
 */
#include "core/app/qcorerunnable.h"

QCoreRunnable::QCoreRunnable(IfTask *task) : m_task(task) {}

void QCoreRunnable::run()
{
    // A null task makes this a no-op.
    if (m_task)
        m_task->run();
}
