#pragma once

#include "core/objects/ifoutput.h"
#include "core/scheduler/qschedulerstateevent.h"

// Holds once an output has been active for the activation time (catalogue
// types "SchedulerOutputEvent" and "SchedulerOutputCondition"). Settings keys
// "activationTime" (seconds) and "outputId".
class QSchedulerOutputEvent final : public QSchedulerStateEvent<IfOutput>
{
public:
    QSchedulerOutputEvent(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                          IfTaskScheduler *scheduler, const QString &name);

    void configure(IfCmd *command) override;
};
