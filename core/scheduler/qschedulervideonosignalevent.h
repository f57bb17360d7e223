#pragma once

#include "core/objects/ifvideochannel.h"
#include "core/scheduler/qschedulerobjectevent.h"

// Holds once a camera has had no video signal (stateBitB false) for the
// activation time (catalogue types "VideoNoSignalEvent" and
// "VideoNoSignalCondition"). Settings keys "activationTime" (seconds) and
// "videoId".
class QSchedulerVideoNoSignalEvent final : public QSchedulerObjectEvent<IfVideoChannel>
{
public:
    QSchedulerVideoNoSignalEvent(IfApp *app, IfSchedulerItemObserver *observer,
                                 IfSettings *settings, IfTaskScheduler *scheduler,
                                 const QString &name);

    QString description() override;
    void configure(IfCmd *command) override;

private:
    void attach() override;
    void onSignalChanged();
};
