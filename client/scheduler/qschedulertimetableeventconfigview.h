#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

class QLineEdit;
class QTimeTableWidget;

// Configures a time-table event or condition: a title and the quarter hours
// of the week during which it holds.
class QSchedulerTimeTableEventConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerTimeTableEventConfigView(KivInterface *application, const QString &id,
                                       LocalSettingsInterface *localSettings,
                                       GlobalSettingsInterface *globalSettings,
                                       const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;

public slots:
    void configureEvent();

private:
    QLineEdit *m_titleEdit = nullptr;
    QTimeTableWidget *m_drawWidget = nullptr;
};
