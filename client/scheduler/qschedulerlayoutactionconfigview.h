/*
 * Declares a dialog that gets its choices at construction, its stored selection from load() and
 * sends the result from configureAction().
 */
#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

// Configures a show-layout action: the window and the layout it shows.
class QSchedulerLayoutActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerLayoutActionConfigView(KivInterface *application, const QString &id,
                                     LocalSettingsInterface *localSettings,
                                     GlobalSettingsInterface *globalSettings,
                                     const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;

public slots:
    void configureAction();

private:
    // Holds windows, despite its name. Both boxes are children of the dialog, which deletes them.
    QXmlComboBox *m_monitorBox = nullptr;
    QXmlComboBox *m_layoutBox = nullptr;
};
