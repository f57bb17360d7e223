#pragma once

#include "client/scheduler/qschedulerobjectdelayconfigview.h"

// Configures an output event or condition: the output and how long it has to be on.
class QSchedulerOutputEventConfigView : public QSchedulerObjectDelayConfigView
{
    Q_OBJECT

public:
    QSchedulerOutputEventConfigView(KivInterface *application, const QString &id,
                                    LocalSettingsInterface *localSettings,
                                    GlobalSettingsInterface *globalSettings,
                                    const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;
    void configureEvent() override;
};
