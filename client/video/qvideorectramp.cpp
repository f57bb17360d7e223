/*
 * Moves a rectangle between two positions over a number of clock ticks, working out the position
 * on demand, so nothing needs updating in between.
 */
#include "client/video/qvideorectramp.h"

QVideoRectRamp::QVideoRectRamp(const qint64 *clock) : m_clock(clock) {}

void QVideoRectRamp::animate(const QRectF &from, const QRectF &to, qint64 ticks)
{
    m_from = from;
    m_to = to;
    m_start = now();
    m_duration = ticks;
}

// Starts from the current value, so a new target in mid-flight causes no jump.
void QVideoRectRamp::animateTo(const QRectF &to, qint64 ticks)
{
    animate(value(), to, ticks);
}

void QVideoRectRamp::reset()
{
    setValue(QRectF());
}

void QVideoRectRamp::setValue(const QRectF &r)
{
    m_from = m_to = r;
    m_start = now();
    m_duration = 0;
}

QRectF QVideoRectRamp::value() const
{
    const qint64 elapsed = now() - m_start;
    if (m_duration <= 0 || elapsed >= m_duration)
        return m_to;
    // Each edge is interpolated separately: at p = 0.5, a left edge going from 0 to 100 is at 50.
    const qreal p = m_easing.valueForProgress(qreal(elapsed) / qreal(m_duration));
    QRectF r;
    r.setCoords(m_from.left() + p * (m_to.left() - m_from.left()),
                m_from.top() + p * (m_to.top() - m_from.top()),
                m_from.right() + p * (m_to.right() - m_from.right()),
                m_from.bottom() + p * (m_to.bottom() - m_from.bottom()));
    return r;
}
