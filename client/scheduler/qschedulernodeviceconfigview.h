#pragma once

#include "client/scheduler/qschedulerobjectdelayconfigview.h"

// Configures a no-connection event or condition: the recorder and how long it has to be gone.
class QSchedulerNoDeviceConfigView : public QSchedulerObjectDelayConfigView
{
    Q_OBJECT

public:
    QSchedulerNoDeviceConfigView(KivInterface *application, const QString &id,
                                 LocalSettingsInterface *localSettings,
                                 GlobalSettingsInterface *globalSettings,
                                 const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;
    void configureEvent() override;
};
