#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

class QLineEdit;

// Configures a two-preset action: the camera, the preset recalled first, the
// one recalled after the wait, and the wait.
class QSchedulerPtzPresetsActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerPtzPresetsActionConfigView(KivInterface *application, const QString &id,
                                         LocalSettingsInterface *localSettings,
                                         GlobalSettingsInterface *globalSettings,
                                         const QContextData &contextData,
                                         QWidget *parent = nullptr);

    void load() override;

public slots:
    void configureAction();

private:
    QXmlComboBox *m_comboBox = nullptr;
    QLineEdit *m_preset1Edit = nullptr;
    QLineEdit *m_preset2Edit = nullptr;
    QSpinBox *m_spinBox = nullptr;
};
