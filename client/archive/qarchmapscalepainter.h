#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>

#include <vector>

class QPainter;

// Draws the time scale under the time map: a top line, major ticks at a step
// chosen from a fixed table with a time label under each, minor ticks half
// way between, and the date of the first tick. Ticks fall on whole multiples
// of the step counted on the local wall clock from 1970-01-01 00:00.
// Time formats come from the default locale when the painter is built.
class QArchMapScalePainter
{
public:
    QArchMapScalePainter();

    void setRect(const QRect &rect) { m_rect = rect; }
    QRect rect() const { return m_rect; }

    QString timeWithSeconds() const { return m_timeWithSeconds; }
    QString timeWithoutSeconds() const { return m_timeWithoutSeconds; }
    const std::vector<qint64> &steps() const { return m_steps; }

    // The step closest to range / max(2, width / 150); ties keep the smaller.
    qint64 chooseStep(qint64 range, int width) const;
    QString dateLabel(qint64 time, qint64 step) const;
    QString tickLabel(qint64 time, qint64 step) const;
    // The first tick strictly after `begin`.
    static qint64 firstTick(qint64 begin, qint64 step);
    void paint(QPainter *painter, qint64 begin, qint64 end) const;

private:
    QRect m_rect;
    std::vector<qint64> m_steps;
    QString m_timeWithSeconds;
    QString m_timeWithoutSeconds;
};
