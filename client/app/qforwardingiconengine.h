#ifndef QFORWARDINGICONENGINE_H
#define QFORWARDINGICONENGINE_H

#include <QtGui/QIcon>
#include <QtGui/QIconEngine>
#include <QtGui/QPainter>

// An icon engine that draws another icon, chosen each time it is asked: the
// client's icons that follow the look in use, or a button's state, without
// being made again. Subclasses say which icon (`target`), how to copy
// themselves and when they are null.
//
// A selected item shows the picture as it is: the look's pictures stand out
// from the look's selection colour already, while the toolkit's selected
// variant, tinted toward the application palette's highlight, sinks dark
// ink into a blue selection.
//
// Threading: the GUI thread, like any icon that is painted.
class QForwardingIconEngine : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        target(state).paint(painter, rect, Qt::AlignCenter, shown(mode), state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return target(state).pixmap(size, 1.0, shown(mode), state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // `size` counts device pixels.
        return target(state).pixmap(size / scale, scale, shown(mode), state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return target(state).actualSize(size, shown(mode), state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return target(state).availableSizes(shown(mode), state);
    }

protected:
    static QIcon::Mode shown(QIcon::Mode mode) { return mode == QIcon::Selected ? QIcon::Normal : mode; }

    // The icon drawn for `state` now.
    virtual const QIcon &target(QIcon::State state) = 0;
};

#endif // QFORWARDINGICONENGINE_H
