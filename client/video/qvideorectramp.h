#pragma once

#include <QtCore/QEasingCurve>
#include <QtCore/QRectF>

// A rectangle moving to another over a given number of ticks of a counter
// (zoom moves); each edge is interpolated on its own. Plain value; the clock
// must be set before `value` is read. Video thread.
class QVideoRectRamp
{
public:
    explicit QVideoRectRamp(const qint64 *clock = nullptr);

    void setClock(const qint64 *clock) { m_clock = clock; }
    void setEasingCurve(const QEasingCurve &easing) { m_easing = easing; }

    // A new move starting now and lasting `ticks`.
    void animate(const QRectF &from, const QRectF &to, qint64 ticks);
    void animateTo(const QRectF &to, qint64 ticks);
    // Back to the null rectangle.
    void reset();
    // Jumps to `r`.
    void setValue(const QRectF &r);
    QRectF value() const;
    // The rectangle still moves: it differs between this tick and the next.
    bool isAnimating() const { return m_duration > 0 && now() - m_start < m_duration; }

private:
    qint64 now() const { return m_clock ? *m_clock : 0; }

    const qint64 *m_clock;
    QRectF m_from;
    QRectF m_to;
    qint64 m_start = 0;
    qint64 m_duration = 0;
    QEasingCurve m_easing{QEasingCurve::Linear};
};
