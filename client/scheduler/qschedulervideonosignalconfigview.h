#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

// Configures a no-signal event or condition: the camera and how long its signal has to be lost.
class QSchedulerVideoNoSignalConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerVideoNoSignalConfigView(KivInterface *application, const QString &id,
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
