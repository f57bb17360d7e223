#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

class QLineEdit;

// Configures a preset action: the camera, the preset to recall and the wait
// before it is recalled.
class QSchedulerPtzPresetActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerPtzPresetActionConfigView(KivInterface *application, const QString &id,
                                        LocalSettingsInterface *localSettings,
                                        GlobalSettingsInterface *globalSettings,
                                        const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;

public slots:
    void configureAction();

private:
    QXmlComboBox *m_comboBox = nullptr;
    QLineEdit *m_presetEdit = nullptr;
    QSpinBox *m_spinBox = nullptr;
};
