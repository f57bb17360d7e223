#pragma once

#include "core/objects/ifinput.h"
#include "core/scheduler/qschedulerstateevent.h"

// Holds once an input has been active for the activation time (catalogue
// types "SchedulerInputEvent" and "SchedulerInputCondition"). Settings keys
// "activationTime" (seconds) and "inputId".
class QSchedulerInputEvent final : public QSchedulerStateEvent<IfInput>
{
public:
    QSchedulerInputEvent(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                         IfTaskScheduler *scheduler, const QString &name);

    void configure(IfCmd *command) override;
};
