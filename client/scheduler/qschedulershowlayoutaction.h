#pragma once

#include "client/scheduler/qschedulerclientaction.h"

// Shows a layout on a client window (catalogue type "SchedulerLayoutAction").
// Settings keys "monitor" (the window's name) and "layout" (the layout id).
class QSchedulerShowLayoutAction final : public QSchedulerClientAction
{
public:
    QSchedulerShowLayoutAction(KivInterface *application, IfSchedulerItemObserver *observer,
                               IfSettings *settings, IfTaskScheduler *scheduler,
                               const QString &name);

    QString description() override;
    void configure(IfCmd *command) override;

protected:
    void perform() override;

private:
    QString m_monitor;
    QString m_layout;
};
