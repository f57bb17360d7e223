#pragma once

#include "core/objects/ifobjectproxy.h"
#include "core/scheduler/qschedulerobjectevent.h"

// Holds once a device object has not been connected for the activation time
// (catalogue types "NoDeviceEvent" and "NoDeviceCondition"). The object id is
// a device name; the configuration lists the recorders ("tarn" devices).
// Settings keys "activationTime" (seconds) and "deviceId".
class QSchedulerNoDeviceEvent final : public QSchedulerObjectEvent<IfObjectProxy>
{
public:
    QSchedulerNoDeviceEvent(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                            IfTaskScheduler *scheduler, const QString &name);

    QString description() override;
    void configure(IfCmd *command) override;

private:
    void attach() override;
    void onConnectionChanged();
};
