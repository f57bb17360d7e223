#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

// Configures an output event or condition: the output and how long it has to be on.
class QSchedulerOutputEventConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerOutputEventConfigView(KivInterface *application, const QString &id,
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
