#pragma once

#include "core/objects/ifinput.h"
#include "core/scheduler/qschedulerobjectevent.h"

// Holds once an input has been active for the activation time (catalogue
// types "SchedulerInputEvent" and "SchedulerInputCondition"). Settings keys
// "activationTime" (seconds) and "inputId".
class QSchedulerInputEvent final : public QSchedulerObjectEvent<IfInput>
{
public:
    QSchedulerInputEvent(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                         IfTaskScheduler *scheduler, const QString &name);

    QString description() override;
    void configure(IfCmd *command) override;

private:
    void attach() override;
    void resetForSet() override;
    void onStateChanged();
};
