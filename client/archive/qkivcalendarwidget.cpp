#include "client/archive/qkivcalendarwidget.h"

#include <QtGui/QPainter>
#include <QtGui/QTextCharFormat>

QKivCalendarWidget::QKivCalendarWidget(QWidget *parent) : QCalendarWidget(parent)
{
    // Weekends look like any other day; only the range is highlighted.
    QTextCharFormat format;
    format.setForeground(palette().color(foregroundRole()));
    setWeekdayTextFormat(Qt::Saturday, format);
    setWeekdayTextFormat(Qt::Sunday, format);
    connect(this, &QCalendarWidget::clicked, this, &QKivCalendarWidget::onClicked);
}

void QKivCalendarWidget::clearSelection()
{
    m_rangeBegin = QDate();
    m_rangeEnd = QDate();
    updateCells();
}

void QKivCalendarWidget::onClicked(const QDate &date)
{
    if (!date.isValid() || date < minimumDate() || date > maximumDate())
        return;
    if (m_rangeBegin != m_rangeEnd || !m_rangeBegin.isValid() || date < m_rangeBegin) {
        m_rangeBegin = date;
        m_rangeEnd = date;
    } else if (date > m_rangeEnd) {
        m_rangeEnd = date;
    }
    updateCells();
}

void QKivCalendarWidget::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    QColor background = palette().color(backgroundRole());
    QColor foreground = palette().color(foregroundRole());
    if (m_rangeBegin.isValid() && m_rangeBegin <= date && date <= m_rangeEnd)
        background = Qt::yellow;
    if (date < minimumDate() || date > maximumDate())
        foreground.setAlpha(64);
    painter->save();
    painter->setPen(foreground);
    painter->fillRect(rect, background);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}
