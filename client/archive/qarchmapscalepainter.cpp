#include "client/archive/qarchmapscalepainter.h"

#include "core/app/qcoretimeutils.h"

#include <QtCore/QLocale>
#include <QtGui/QPainter>

#include <cstdlib>

namespace {
constexpr qint64 SecondMs = 1000;
constexpr qint64 MinuteMs = 60000;
constexpr qint64 DayMs = 86400000;
constexpr int PxPerTick = 150;
constexpr int LabelWidth = 70;
} // namespace

QArchMapScalePainter::QArchMapScalePainter()
    : m_steps {10,       20,       100,      500,       1000,      5000,        15000,
               30000,    60000,    300000,   900000,    1800000,   3600000,     7200000,
               21600000, 43200000, 86400000, 172800000, 604800000, 2678400000LL}
{
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    m_timeWithSeconds = format;
    m_timeWithoutSeconds = format;
    if (format.contains(QLatin1Char('s'))) {
        m_timeWithoutSeconds.remove(QStringLiteral(":ss"));
        m_timeWithoutSeconds.remove(QStringLiteral(":s"));
    } else {
        const qsizetype m = format.lastIndexOf(QLatin1Char('m'));
        m_timeWithSeconds.insert(m < 0 ? format.size() : m + 1, QStringLiteral(":ss"));
    }
}

qint64 QArchMapScalePainter::chooseStep(qint64 range, int width) const
{
    int n = width / PxPerTick;
    if (n < 2)
        n = 2;
    const qint64 target = range / n;
    qint64 best = m_steps.front();
    for (qint64 step : m_steps) {
        if (std::llabs(step - target) < std::llabs(best - target))
            best = step;
    }
    return best;
}

QString QArchMapScalePainter::dateLabel(qint64 time, qint64 step) const
{
    const QDateTime local = QCoreTimeUtils::fromMSecs(time);
    if (step < 500)
        return QLocale().toString(local, QLocale::LongFormat);
    if (step < DayMs)
        return QLocale().toString(local.date(), QLocale::LongFormat);
    return QString();
}

QString QArchMapScalePainter::tickLabel(qint64 time, qint64 step) const
{
    const QDateTime local = QCoreTimeUtils::fromMSecs(time);
    const QLocale locale;
    if (step <= SecondMs) {
        // The millisecond count itself ("z" would drop trailing zeroes).
        if (local.time().msec() != 0)
            return QString::number(local.time().msec()) + QStringLiteral("ms");
        return locale.toString(local.time(), m_timeWithSeconds);
    }
    if (step < MinuteMs)
        return locale.toString(local.time(), m_timeWithSeconds);
    if (step < DayMs) {
        if (local.time().hour() == 0 && local.time().minute() == 0)
            return locale.toString(local, QLocale::ShortFormat);
        return locale.toString(local.time(), m_timeWithoutSeconds);
    }
    return locale.toString(local, QLocale::ShortFormat);
}

qint64 QArchMapScalePainter::firstTick(qint64 begin, qint64 step)
{
    const qint64 local = QCoreTimeUtils::utcToLocalMSecs(begin);
    return QCoreTimeUtils::localToUtcMSecs((local + step) / step * step);
}

void QArchMapScalePainter::paint(QPainter *painter, qint64 begin, qint64 end) const
{
    if (m_rect.isEmpty())
        return;
    QPen pen(QBrush(Qt::lightGray), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->drawLine(m_rect.topLeft() + QPoint(0, 1), m_rect.topRight() + QPoint(0, 1));
    pen.setWidth(1);
    painter->setPen(pen);

    const qint64 range = end - begin;
    if (range <= 0)
        return;
    const qint64 step = chooseStep(range, m_rect.width());
    qint64 t = firstTick(begin, step);

    painter->drawText(QRect(5, m_rect.y() + 20, m_rect.width(), m_rect.height() - 20),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, dateLabel(t, step));

    const int px = qRound(double(m_rect.width()) * double(step) / double(range));
    int x = qRound(double(m_rect.width()) * double(t - begin) / double(range));
    // A range far wider than the largest step leaves no room between ticks.
    if (px <= 0)
        return;
    QRect box(0, m_rect.y() + 6, LabelWidth, m_rect.height() - 6);
    if (px < LabelWidth)
        box.setWidth(px);
    int mx = px / 2 < x ? x - px / 2 : x + px / 2;
    while (x < m_rect.width()) {
        painter->drawLine(x, m_rect.y(), x, m_rect.y() + 5);
        painter->drawLine(mx, m_rect.y(), mx, m_rect.y() + 2);
        box.moveCenter(QPoint(x, box.center().y()));
        painter->drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                          tickLabel(t, step));
        t += step;
        x += px;
        mx += px;
    }
}
