#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

class QCheckBox;

// Configures an output action: the output, how long it stays switched and
// whether the change is permanent.
class QSchedulerOutputActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerOutputActionConfigView(KivInterface *application, const QString &id,
                                     LocalSettingsInterface *localSettings,
                                     GlobalSettingsInterface *globalSettings,
                                     const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;

public slots:
    void configureAction();

private:
    QXmlComboBox *m_comboBox = nullptr;
    QSpinBox *m_spinBox = nullptr;
    QCheckBox *m_checkBox = nullptr;
};
