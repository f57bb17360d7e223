#include "client/archive/qkivcalendarwidget.h"

#include "client/app/qicontheme.h"

#include <QtGui/QPainter>
#include <QtGui/QTextCharFormat>

QKivCalendarWidget::QKivCalendarWidget(QWidget *parent) : QCalendarWidget(parent)
{
    // Weekends look like any other day; only the range is highlighted. The
    // format names no colour, so that they take the text colour of the look
    // in use, as the other days do, also after the look changes.
    setWeekdayTextFormat(Qt::Saturday, QTextCharFormat());
    setWeekdayTextFormat(Qt::Sunday, QTextCharFormat());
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
    if (m_rangeBegin.isValid() && m_rangeBegin <= date && date <= m_rangeEnd) {
        // On the range's yellow the day is written in whichever of the
        // look's text and background colours stands out more: the text under
        // Light, the dark background under Dark (whose text is light).
        const QColor range(Qt::yellow);
        if (QIconTheme::contrast(background, range) > QIconTheme::contrast(foreground, range))
            foreground = background;
        background = range;
    }
    if (date < minimumDate() || date > maximumDate())
        foreground.setAlpha(64);
    painter->save();
    painter->setPen(foreground);
    painter->fillRect(rect, background);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}
