#pragma once

#include <QtCore/QEasingCurve>
#include <QtCore/QtGlobal>

// A number moving from one value to another over a number of ticks of a
// counter (normally the display's render tick counter): tile fades, button
// and caption fades. Durations follow from the distance and the speed (units
// per tick). Plain value; the clock must be set before `value` is read and
// outlive the ramp's use. Video thread.
class QVideoValueRamp
{
public:
    explicit QVideoValueRamp(const qint64 *clock = nullptr);

    void setClock(const qint64 *clock) { m_clock = clock; }
    void setEasingCurve(const QEasingCurve &easing) { m_easing = easing; }

    // A new move from `from` to `to`, starting now.
    void animate(qreal from, qreal to);
    // A new move from the current value to `to`, starting now.
    void animateTo(qreal to);
    // Speed in units per tick (at least 0.0001); the current move continues
    // from its current value at the new speed.
    void setSpeed(qreal speed);
    // Jumps to `v`.
    void setValue(qreal v);
    qreal value() const;

    // The value still moves: it differs between this tick and the next.
    bool isAnimating() const { return m_duration > 0 && now() - m_start < m_duration; }

    qreal speed() const { return m_speed; }
    qint64 duration() const { return m_duration; }

private:
    qint64 now() const { return m_clock ? *m_clock : 0; }
    // |to - from| / speed rounded half up.
    qint64 durationFor(qreal from, qreal to) const;

    const qint64 *m_clock;
    qreal m_from = 0;
    qreal m_to = 0;
    qreal m_speed = 0.1;
    qint64 m_start = 0;
    qint64 m_duration = 0;
    QEasingCurve m_easing{QEasingCurve::Linear};
};
