/*
 * Computes a moving value on demand from a start tick, a duration and two end points, so nothing
 * has to be updated per tick.
 */
#include "client/video/qvideovalueramp.h"

#include <QtCore/QtMath>

namespace {
constexpr qreal MinimumSpeed = 0.0001;
}

QVideoValueRamp::QVideoValueRamp(const qint64 *clock) : m_clock(clock) {}

qint64 QVideoValueRamp::durationFor(qreal from, qreal to) const
{
    // From 0 to 1 at speed 0.1 this gives 10 ticks.
    return qint64(qAbs(to - from) / m_speed + 0.5);
}

void QVideoValueRamp::animate(qreal from, qreal to)
{
    m_from = from;
    m_to = to;
    m_start = now();
    m_duration = durationFor(from, to);
}

void QVideoValueRamp::animateTo(qreal to)
{
    animate(value(), to);
}

void QVideoValueRamp::setSpeed(qreal speed)
{
    // Read before m_speed, m_from and m_duration change, since value() depends on the running
    // move.
    const qreal current = value();
    m_speed = qMax(speed, MinimumSpeed);
    m_from = current;
    m_start = now();
    m_duration = durationFor(m_from, m_to);
}

void QVideoValueRamp::setValue(qreal v)
{
    m_from = m_to = v;
    m_start = now();
    m_duration = 0;
}

qreal QVideoValueRamp::value() const
{
    const qint64 elapsed = now() - m_start;
    // Equal end points give duration 0, caught here before the division below.
    if (m_duration <= 0 || elapsed >= m_duration)
        return m_to;
    const qreal progress = m_easing.valueForProgress(qreal(elapsed) / qreal(m_duration));
    return m_from + progress * (m_to - m_from);
}
