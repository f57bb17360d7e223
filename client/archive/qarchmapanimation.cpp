/*
 * Animates a 64-bit time, either jumping to a value or sliding to it from the one now shown.
 */
#include "client/archive/qarchmapanimation.h"

#include <QtCore/QEasingCurve>

QArchMapAnimation::QArchMapAnimation(QObject *parent) : QVariantAnimation(parent)
{
    setDuration(DurationMs);
    setEasingCurve(QEasingCurve::OutCubic);
    jumpTo(0);
}

void QArchMapAnimation::jumpTo(qint64 value)
{
    stop();
    // With equal start and end, the value is the same at any progress.
    setStartValue(QVariant::fromValue(value));
    setEndValue(QVariant::fromValue(value));
}

void QArchMapAnimation::slideTo(qint64 to)
{
    stop();
    // Starting from the current value lets a slide that interrupts another go on without a jump.
    setStartValue(QVariant::fromValue(currentTime64()));
    setEndValue(QVariant::fromValue(to));
    start();
}

void QArchMapAnimation::updateCurrentValue(const QVariant &) { }

QVariant QArchMapAnimation::interpolated(const QVariant &from, const QVariant &to,
                                         qreal progress) const
{
    if (from.metaType().id() == QMetaType::LongLong && to.metaType().id() == QMetaType::LongLong) {
        const qint64 a = from.toLongLong();
        const qint64 b = to.toLongLong();
        // Only the difference passes through double: 1000 to 2000 at progress 0.25 gives 1250.
        return QVariant::fromValue(a + qint64(double(b - a) * progress));
    }
    return QVariantAnimation::interpolated(from, to, progress);
}
