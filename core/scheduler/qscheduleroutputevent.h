#pragma once

#include "core/objects/ifoutput.h"
#include "core/scheduler/qschedulerobjectevent.h"

// Holds once an output has been active for the activation time (catalogue
// types "SchedulerOutputEvent" and "SchedulerOutputCondition"). Settings keys
// "activationTime" (seconds) and "outputId".
class QSchedulerOutputEvent final : public QSchedulerObjectEvent<IfOutput>
{
public:
    QSchedulerOutputEvent(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                          IfTaskScheduler *scheduler, const QString &name);

    QString description() override;
    void configure(IfCmd *command) override;

private:
    void attach() override;
    void resetForSet() override;
    void onStateChanged();
};
