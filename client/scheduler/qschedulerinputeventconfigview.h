#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

// Configures an input event or condition: the input and how long it has to be active.
class QSchedulerInputEventConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerInputEventConfigView(KivInterface *application, const QString &id,
                                   LocalSettingsInterface *localSettings,
                                   GlobalSettingsInterface *globalSettings,
                                   const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;

public slots:
    void configureEvent();

private:
    QXmlComboBox *m_comboBox = nullptr;
    QSpinBox *m_spinBox = nullptr;
};
