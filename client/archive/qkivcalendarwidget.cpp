#include "client/archive/qkivcalendarwidget.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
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

namespace {

// Contrast of two colours as WCAG counts it (relative luminance).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
            + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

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
        if (contrast(background, range) > contrast(foreground, range))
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
