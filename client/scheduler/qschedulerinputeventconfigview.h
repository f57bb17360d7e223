#pragma once

#include "client/scheduler/qschedulerobjectdelayconfigview.h"

// Configures an input event or condition: the input and how long it has to be active.
class QSchedulerInputEventConfigView : public QSchedulerObjectDelayConfigView
{
    Q_OBJECT

public:
    QSchedulerInputEventConfigView(KivInterface *application, const QString &id,
                                   LocalSettingsInterface *localSettings,
                                   GlobalSettingsInterface *globalSettings,
                                   const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;
    void configureEvent() override;
};
