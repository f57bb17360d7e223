#pragma once

#include "core/app/iftask.h"
#include "core/app/qifptr.h"

#include <QtCore/QRunnable>

// Carries one task into a QThreadPool; the pool deletes it after it ran,
// which releases the task.
class QCoreRunnable : public QRunnable
{
public:
    explicit QCoreRunnable(IfTask *task);

    void run() override;

private:
    QIfPtr<IfTask> m_task;
};
