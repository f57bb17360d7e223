#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>

#include <vector>

class QFontMetrics;
class QPainter;

// Draws the time scale under the time map: a top line, major ticks at a step
// chosen from a fixed table with a time label under each, minor ticks half
// way between, and the date of the first tick. Ticks fall on whole multiples
// of the step counted on the local wall clock from 1970-01-01 00:00.
// Time formats come from the default locale when the painter is built.
// Every tick and minor tick is placed from its own time, x = axis left +
// round(axis width * (t - begin) / range), the column whose time the time
// map gives back for a click there.
//
// The date label sits below the row of tick labels; a tick label that wraps
// (a date and time at midnight) reaches down into that row. The date label
// then moves right past it, or, where the scale has no room for that, the
// tick labels it would cover are left out (their ticks stay).
class QArchMapScalePainter
{
public:
    struct Tick
    {
        qint64 time = 0;
        int x = 0;        // major tick
        int minorX = 0;   // minor tick half a step away
        QString label;
        QRect labelBox;   // the box the label is laid out in
        QRect labelRect;  // what its text covers; empty when it is left out
    };
    // Where paint puts everything, for a range and the painter's font.
    struct Layout
    {
        QString date;
        QRect dateBox;  // the box the date label is laid out in
        QRect dateRect; // what its text covers; empty without a date
        std::vector<Tick> ticks;
    };

    QArchMapScalePainter();

    void setRect(const QRect &rect) { m_rect = rect; }
    QRect rect() const { return m_rect; }
    // The columns of the rectangle that the range spans, so that a tick
    // stands over the pixel of the time map that holds its time: the time
    // map's width and where it starts in the rectangle's coordinates. A
    // width of 0 or less (the default) spans the whole rectangle.
    void setAxis(int left, int width);
    int axisLeft() const { return m_axisWidth > 0 ? m_axisLeft : m_rect.left(); }
    int axisWidth() const { return m_axisWidth > 0 ? m_axisWidth : m_rect.width(); }

    QString timeWithSeconds() const { return m_timeWithSeconds; }
    QString timeWithoutSeconds() const { return m_timeWithoutSeconds; }
    const std::vector<qint64> &steps() const { return m_steps; }

    // The step closest to range / max(2, width / 150); ties keep the smaller.
    qint64 chooseStep(qint64 range, int width) const;
    QString dateLabel(qint64 time, qint64 step) const;
    QString tickLabel(qint64 time, qint64 step) const;
    // The first tick strictly after `begin`.
    static qint64 firstTick(qint64 begin, qint64 step);
    // The texts and ticks of the range as paint draws them with `metrics`
    // (the painter's); no ticks for an empty rectangle or range.
    Layout layout(const QFontMetrics &metrics, qint64 begin, qint64 end) const;
    void paint(QPainter *painter, qint64 begin, qint64 end) const;

private:
    QRect m_rect;
    int m_axisLeft = 0;
    int m_axisWidth = 0;
    std::vector<qint64> m_steps;
    QString m_timeWithSeconds;
    QString m_timeWithoutSeconds;
};
