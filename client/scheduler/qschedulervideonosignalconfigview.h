#pragma once

#include "client/scheduler/qschedulerobjectdelayconfigview.h"

// Configures a no-signal event or condition: the camera and how long its signal has to be lost.
class QSchedulerVideoNoSignalConfigView : public QSchedulerObjectDelayConfigView
{
    Q_OBJECT

public:
    QSchedulerVideoNoSignalConfigView(KivInterface *application, const QString &id,
                                      LocalSettingsInterface *localSettings,
                                      GlobalSettingsInterface *globalSettings,
                                      const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;
    void configureEvent() override;
};
