/*
 * Turns a range of times into tick marks, time labels and a date label, and draws them inside a
 * rectangle. paint draws the top line and then takes everything else from layout, which computes
 * positions without drawing: it picks a step, aligns the first tick, makes the texts and settles
 * overlaps. The rectangle and axis must be set beforehand, since an empty rectangle yields
 * nothing. Both calls only read that state and keep no result, so a changed range or font needs no
 * invalidation.
 */
#include "client/archive/qarchmapscalepainter.h"

#include "core/app/qcoretimeutils.h"

#include <QtCore/QLocale>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

#include <cstdlib>

namespace {
constexpr qint64 SecondMs = 1000;
constexpr qint64 MinuteMs = 60000;
constexpr qint64 DayMs = 86400000;
constexpr int PxPerTick = 150;
constexpr int LabelWidth = 70;
// Between a tick label and a date label moved past it.
constexpr int DateGap = 6;
// Each set of flags serves both the measuring in layout and the drawing in paint; if the two
// differed, the overlap tests would work on rectangles the text does not fill.
constexpr int DateFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
constexpr int TickFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
} // namespace

QArchMapScalePainter::QArchMapScalePainter()
    : m_steps {10,       20,       100,      500,       1000,      5000,        15000,
               30000,    60000,    300000,   900000,    1800000,   3600000,     7200000,
               21600000, 43200000, 86400000, 172800000, 604800000, 2678400000LL}
{
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    m_timeWithSeconds = format;
    m_timeWithoutSeconds = format;
    // Either variant is derived from the other: "HH:mm:ss" loses its seconds, "h:mm AP" becomes
    // "h:mm:ss AP". ":ss" is removed before ":s", which would otherwise leave a stray "s" behind.
    if (format.contains(QLatin1Char('s'))) {
        m_timeWithoutSeconds.remove(QStringLiteral(":ss"));
        m_timeWithoutSeconds.remove(QStringLiteral(":s"));
    } else {
        const qsizetype m = format.lastIndexOf(QLatin1Char('m'));
        m_timeWithSeconds.insert(m < 0 ? format.size() : m + 1, QStringLiteral(":ss"));
    }
}

void QArchMapScalePainter::setAxis(int left, int width)
{
    m_axisLeft = left;
    m_axisWidth = width;
}

qint64 QArchMapScalePainter::chooseStep(qint64 range, int width) const
{
    int n = width / PxPerTick;
    if (n < 2)
        n = 2;
    // For 24 hours over 900 px, n is 6 and the target 4 hours. The 2 and 6 hour steps are equally
    // far away, and the strict comparison over the ascending table keeps 2 hours.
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
    // From a day upwards the tick labels carry the date themselves.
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
        // Local midnight shows its date too, so that a day change can be seen along the scale.
        if (local.time().hour() == 0 && local.time().minute() == 0)
            return locale.toString(local, QLocale::ShortFormat);
        return locale.toString(local.time(), m_timeWithoutSeconds);
    }
    return locale.toString(local, QLocale::ShortFormat);
}

qint64 QArchMapScalePainter::firstTick(qint64 begin, qint64 step)
{
    const qint64 local = QCoreTimeUtils::utcToLocalMSecs(begin);
    // A begin already on a multiple moves on a whole step: local 7200000 with step 3600000 gives
    // 10800000.
    return QCoreTimeUtils::localToUtcMSecs((local + step) / step * step);
}

QArchMapScalePainter::Layout QArchMapScalePainter::layout(const QFontMetrics &metrics,
                                                        qint64 begin, qint64 end) const
{
    Layout out;
    const qint64 range = end - begin;
    if (m_rect.isEmpty() || range <= 0)
        return out;
    const qint64 step = chooseStep(range, axisWidth());
    qint64 t = firstTick(begin, step);

    out.date = dateLabel(t, step);
    out.dateBox = QRect(5, m_rect.y() + 20, m_rect.width(), m_rect.height() - 20);
    if (!out.date.isEmpty())
        out.dateRect = metrics.boundingRect(out.dateBox, DateFlags, out.date);

    const int left = axisLeft();
    const int width = axisWidth();
    const auto xOf = [&](qint64 time) {
        return left + qRound(double(width) * double(time - begin) / double(range));
    };
    // A 2 hour step in 24 hours over 900 px gives 75. Stopping at 0 also bounds the loop below to
    // roughly two ticks per pixel column.
    const int px = qRound(double(width) * double(step) / double(range));
    // A range far wider than the largest step leaves no room between ticks.
    if (px <= 0)
        return out;
    QRect box(0, m_rect.y() + 6, LabelWidth, m_rect.height() - 6);
    if (px < LabelWidth)
        box.setWidth(px);
    // The minor ticks sit half a step before the major ones, or after them
    // when the first major tick is too close to the left end.
    const qint64 minorOffset = px / 2 < xOf(t) - left ? -step / 2 : step / 2;
    for (int x = xOf(t); x < left + width; t += step, x = xOf(t)) {
        Tick tick;
        tick.time = t;
        tick.x = x;
        tick.minorX = xOf(t + minorOffset);
        tick.label = tickLabel(t, step);
        box.moveCenter(QPoint(x, box.center().y()));
        tick.labelBox = box;
        tick.labelRect = metrics.boundingRect(box, TickFlags, tick.label);
        out.ticks.push_back(tick);
    }

    if (out.dateRect.isEmpty())
        return out;
    // The date label moves right past every tick label it would cover; the
    // boxes keep their width, so its text wraps as before.
    QRect moved = out.dateRect;
    // Each move can land on another label, so the passes repeat until one finds no overlap or the
    // right edge is crossed. Moves only go right, so this ends.
    for (bool clear = false; !clear && moved.right() <= m_rect.right();) {
        clear = true;
        for (const Tick &tick : out.ticks) {
            if (tick.labelRect.intersects(moved)) {
                moved.moveLeft(tick.labelRect.right() + 1 + DateGap);
                clear = false;
            }
        }
    }
    if (moved.right() <= m_rect.right()) {
        // The layout box shifts by the same distance as the measured text, because paint draws
        // into the box.
        out.dateBox.translate(moved.left() - out.dateRect.left(), 0);
        out.dateRect = moved;
        return out;
    }
    // No room: the date stays and the labels under it go.
    for (Tick &tick : out.ticks) {
        // The empty rectangle is what tells paint to skip the text; the label string stays.
        if (tick.labelRect.intersects(out.dateRect))
            tick.labelRect = QRect();
    }
    return out;
}

void QArchMapScalePainter::paint(QPainter *painter, qint64 begin, qint64 end) const
{
    if (m_rect.isEmpty())
        return;
    QPen pen(QBrush(Qt::lightGray), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    // One pixel down, as the line is two pixels thick.
    painter->drawLine(m_rect.topLeft() + QPoint(0, 1), m_rect.topRight() + QPoint(0, 1));
    pen.setWidth(1);
    painter->setPen(pen);

    // Measured with the painter's current font, the one the texts are drawn in. An empty range
    // leaves just the top line.
    const Layout layout = this->layout(painter->fontMetrics(), begin, end);
    if (!layout.dateRect.isEmpty())
        painter->drawText(layout.dateBox, DateFlags, layout.date);
    for (const Tick &tick : layout.ticks) {
        painter->drawLine(tick.x, m_rect.y(), tick.x, m_rect.y() + 5);
        painter->drawLine(tick.minorX, m_rect.y(), tick.minorX, m_rect.y() + 2);
        if (!tick.labelRect.isEmpty())
            painter->drawText(tick.labelBox, TickFlags, tick.label);
    }
}
