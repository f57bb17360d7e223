/*
 * Shows a calendar in a dialog and turns the picked days into millisecond times. The caller may
 * limit the days with setDateRange(), runs the dialog and then reads rangeBegin() and rangeEnd(),
 * which ask the calendar each time and keep no copy.
 */
#include "client/archive/qarchivecalendardialog.h"

#include "client/app/qiconmanager.h"
#include "client/archive/qkivcalendarwidget.h"
#include "core/app/qcoretimeutils.h"

#include <QtGui/QIcon>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

// All widgets have the dialog as parent, so Qt deletes them with it.
QArchiveCalendarDialog::QArchiveCalendarDialog(QWidget *parent)
    : QDialog(parent), m_calendar(new QKivCalendarWidget(this))
{
    setObjectName(QStringLiteral("QArchiveCalendarDialog"));
    resize(389, 318);
    setWindowIcon(kivIcon(nullptr, QStringLiteral("calendar")));
    setWindowTitle(tr("Select range :"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_calendar->setObjectName(QStringLiteral("calendarWidget"));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(m_calendar);

    auto *row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    auto *clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("toolButton"));
    clear->setAutoRaise(true);
    clear->setText(tr("Clear selection"));
    row->addWidget(clear);
    auto *buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    row->addWidget(buttons);
    layout->addLayout(row);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Clearing does not close the dialog, so Ok can still confirm an empty selection.
    connect(clear, &QToolButton::released, m_calendar, &QKivCalendarWidget::clearSelection);
}

void QArchiveCalendarDialog::setDateRange(qint64 first, qint64 last)
{
    if (first <= 0 || last <= 0)
        return;
    // With `last` on 5 March, 6 March can still be picked.
    m_calendar->setDateRange(QCoreTimeUtils::fromMSecs(first).date(),
                             QCoreTimeUtils::fromMSecs(last).date().addDays(1));
}

qint64 QArchiveCalendarDialog::rangeBegin() const
{
    const QDate day = m_calendar->rangeBegin();
    if (!day.isValid())
        return 0;
    // QDateTime takes day and time as local time; the result counts from 1970 UTC.
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
}

qint64 QArchiveCalendarDialog::rangeEnd() const
{
    const QDate day = m_calendar->rangeEnd();
    if (!day.isValid())
        return 0;
    // For a single day without a clock change, the end lies 86,399,000 ms after rangeBegin().
    return QDateTime(day, QTime(23, 59, 59, 0)).toMSecsSinceEpoch();
}
