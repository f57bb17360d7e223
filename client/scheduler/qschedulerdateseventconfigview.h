#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

#include <QtCore/QDate>

class QDateEdit;

// Configures a date-range event or condition: the first and the last day.
// The end travels as the last second of its day; dates before 2012-06-01
// are not offered.
class QSchedulerDatesEventConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerDatesEventConfigView(KivInterface *application, const QString &id,
                                   LocalSettingsInterface *localSettings,
                                   GlobalSettingsInterface *globalSettings,
                                   const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;

public slots:
    void configureEvent();

private slots:
    void startDateChanged(QDate date);

private:
    QDateEdit *m_beginEdit = nullptr;
    QDateEdit *m_endEdit = nullptr;
};
