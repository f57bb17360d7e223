#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

// Configures a no-connection event or condition: the recorder and how long it has to be gone.
class QSchedulerNoDeviceConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerNoDeviceConfigView(KivInterface *application, const QString &id,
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
