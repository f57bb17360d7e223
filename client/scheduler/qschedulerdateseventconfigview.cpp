/*
 * Lets the user pick a first and a last day and turns them into two times in milliseconds since
 * 1970. The constructor builds both date edits with fixed times of day, midnight for the start and
 * 23:59:59 for the end, and ties the end's minimum to the chosen start. load() has to run first:
 * it finds the scheduler object and shows the stored dates, and configureEvent() sends the edited
 * ones to that same object.
 */
#include "client/scheduler/qschedulerdateseventconfigview.h"

#include <QtWidgets/QDateEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
const QDate FirstDate(2012, 6, 1);
}

QSchedulerDatesEventConfigView::QSchedulerDatesEventConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerDatesEventConfigView"));
    setWindowTitle(tr("Date range"));
    resize(307, 139);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    auto *beginRow = new QHBoxLayout;
    beginRow->setObjectName(QStringLiteral("horizontalLayout"));
    auto *beginLabel = new QLabel(tr("Start date:"), this);
    beginLabel->setObjectName(QStringLiteral("label"));
    beginRow->addWidget(beginLabel);
    m_beginEdit = new QDateEdit(this);
    m_beginEdit->setObjectName(QStringLiteral("beginEdit"));
    m_beginEdit->setCalendarPopup(true);
    // The minimum lies above a fresh edit's default of 2000-01-01, so it also moves the value to
    // midnight of the first day. Later date picks change only the date and leave that midnight in
    // place.
    m_beginEdit->setMinimumDateTime(QDateTime(FirstDate, QTime(0, 0, 0)));
    m_beginEdit->setMinimumDate(FirstDate);
    m_beginEdit->setMinimumTime(QTime(0, 0, 0));
    beginRow->addWidget(m_beginEdit);
    layout->addLayout(beginRow);

    auto *endRow = new QHBoxLayout;
    endRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *endLabel = new QLabel(tr("End date:"), this);
    endLabel->setObjectName(QStringLiteral("label_2"));
    endRow->addWidget(endLabel);
    m_endEdit = new QDateEdit(this);
    m_endEdit->setObjectName(QStringLiteral("endEdit"));
    m_endEdit->setCalendarPopup(true);
    // Lifts the fresh value to 23:59:59 of the first day. The form shows no time, so this hidden
    // time of day is what makes a picked end date include its whole day.
    m_endEdit->setMinimumDateTime(QDateTime(FirstDate, QTime(23, 59, 59)));
    m_endEdit->setMinimumDate(FirstDate);
    // In this order, so that the end keeps the day's last second.
    m_endEdit->setMaximumTime(QTime(0, 0, 0));
    m_endEdit->setMinimumTime(QTime(23, 59, 59));
    endRow->addWidget(m_endEdit);
    layout->addLayout(endRow);

    // Has to come before the connection to okButton(), which returns null until makeButtonRow()
    // has created the button.
    layout->addLayout(makeButtonRow());
    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerDatesEventConfigView::configureEvent);
    // Connected before load() can run, so a stored start date limits the end in the same way as
    // one picked by hand.
    connect(m_beginEdit, &QDateEdit::dateChanged, this,
            &QSchedulerDatesEventConfigView::startDateChanged);
}

void QSchedulerDatesEventConfigView::startDateChanged(QDate date)
{
    // Only the date of the minimum changes; its time of day stays. An end before the new start is
    // pulled up to it: with an end of 5 June, moving the start to 10 June makes the end 10 June
    // too. Moving the start back leaves the end where it is.
    m_endEdit->setMinimumDate(date);
}

void QSchedulerDatesEventConfigView::load()
{
    loadItem<IfGetTaskDates>([this](const IfGetTaskDates::Response &response) {
        // Zero means that no time is stored, and today is shown instead. The form cannot produce
        // zero itself, since that is a moment in 1970, long before FirstDate.
        if (response.beginTime != 0)
            m_beginEdit->setDateTime(QDateTime::fromMSecsSinceEpoch(response.beginTime));
        else
            m_beginEdit->setDate(QDate::currentDate());
        // setDate() keeps the edit's time of day, so today's default still ends at 23:59:59, while
        // a stored end brings its own time. A stored end before the start's day is raised to the
        // edit's minimum.
        if (response.endTime != 0)
            m_endEdit->setDateTime(QDateTime::fromMSecsSinceEpoch(response.endTime));
        else
            m_endEdit->setDate(QDate::currentDate());
    });
}

void QSchedulerDatesEventConfigView::configureEvent()
{
    storeItem<IfSetTaskDates>([this](IfSetTaskDates::Request &request) {
        // The edits hold local time and the request carries UTC milliseconds. With the default
        // times, picking the same day twice gives a range of 86,399,000 ms, from 00:00:00 to
        // 23:59:59, if the clocks do not change that day.
        request.beginTime = m_beginEdit->dateTime().toMSecsSinceEpoch();
        request.endTime = m_endEdit->dateTime().toMSecsSinceEpoch();
    });
}
