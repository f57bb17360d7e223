#pragma once

#include <QtCore/QDate>
#include <QtWidgets/QCalendarWidget>

// A calendar that selects a range of days with clicks: the first click picks
// one day, a click on a later day extends the range to it, any other click
// starts over. The range is painted yellow; days outside the allowed range
// are faded and cannot be picked. GUI thread only.
class QKivCalendarWidget : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit QKivCalendarWidget(QWidget *parent = nullptr);

    // Invalid while nothing is selected.
    QDate rangeBegin() const { return m_rangeBegin; }
    QDate rangeEnd() const { return m_rangeEnd; }

public slots:
    void clearSelection();

private slots:
    void onClicked(const QDate &date);

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
    QDate m_rangeBegin;
    QDate m_rangeEnd;
};
