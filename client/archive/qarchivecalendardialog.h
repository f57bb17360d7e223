#pragma once

#include <QtWidgets/QDialog>

class QKivCalendarWidget;

// Lets the operator pick a range of days for the archive time map. Times are
// milliseconds since 1970 UTC; a selected range runs from the local midnight
// of its first day to 23:59:59.000 local time of its last day. GUI thread only.
class QArchiveCalendarDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QArchiveCalendarDialog(QWidget *parent = nullptr);

    // Limits the selectable days to the local days from `first` to the day
    // after `last`; ignored unless both are greater than 0.
    void setDateRange(qint64 first, qint64 last);
    // 0 while nothing is selected.
    qint64 rangeBegin() const;
    qint64 rangeEnd() const;

    QKivCalendarWidget *calendar() const { return m_calendar; }

private:
    QKivCalendarWidget *m_calendar;
};
