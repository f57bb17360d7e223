#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// The face of every scheduler item dialog: the task editor tells it which item
// of which task of which scheduler object it edits, then has it load the
// item's configuration. GUI thread only.
class SchedulerItemConfigInterface
{
public:
    virtual ~SchedulerItemConfigInterface() = default;

    // Reads the item's configuration from the scheduler and fills the dialog.
    virtual void load() = 0;
    virtual void setTask(const QString &task) = 0;
    virtual void setItem(const QString &item) = 0;
    virtual void setScheduler(const QString &scheduler) = 0;
};

#define SchedulerItemConfigInterface_iid "com.tesmo.Kiv.SchedulerItemConfigInterface/1.0"
Q_DECLARE_INTERFACE(SchedulerItemConfigInterface, SchedulerItemConfigInterface_iid)
