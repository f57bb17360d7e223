/*
 * Declares a scheduler item dialog with a multi-line text field and a combo box, whose load()
 * overrides the base class's virtual one.
 */
#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

// A forward declaration is enough for the pointer member; code that calls the widget needs its
// full header.
class QPlainTextEdit;

// Configures a show-message action: the text and the client action offered
// with it.
class QSchedulerMessageActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerMessageActionConfigView(KivInterface *application, const QString &id,
                                      LocalSettingsInterface *localSettings,
                                      GlobalSettingsInterface *globalSettings,
                                      const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;

public slots:
    void configureAction();

private:
    QPlainTextEdit *m_messageEdit = nullptr;
    QXmlComboBox *m_comboBox = nullptr;
};
