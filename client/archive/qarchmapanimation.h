#pragma once

#include <QtCore/QVariantAnimation>

// Slides a time (qint64 milliseconds) from its start to its end value. Other
// value types are interpolated by the base class.
class QArchMapAnimation : public QVariantAnimation
{
    Q_OBJECT

public:
    // Duration of a slide of the time map to a new range.
    static constexpr int DurationMs = 400;

    explicit QArchMapAnimation(QObject *parent = nullptr);

    // The current value as a time; 0 before any value was set.
    qint64 currentTime64() const { return currentValue().toLongLong(); }
    qint64 endTime64() const { return endValue().toLongLong(); }
    // Stops and shows `from` .. `to` at once, with no slide.
    void jumpTo(qint64 value);
    // Stops and slides from the value shown now to `to`.
    void slideTo(qint64 to);

protected:
    // The base emits valueChanged after this hook; nothing more to do.
    void updateCurrentValue(const QVariant &value) override;
    QVariant interpolated(const QVariant &from, const QVariant &to, qreal progress) const override;
};
