#include "client/views/qactiontoolbutton.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>

QActionToolButton::QActionToolButton(QWidget *parent) : QToolButton(parent) {}

bool QActionToolButton::holdsWhilePressed() const
{
    const QAction *action = defaultAction();
    if (!action)
        return false;
    const QVariant flag = action->property("uncheckAfterRelease");
    return flag.isValid() && flag.toBool();
}

void QActionToolButton::clickOnce()
{
    if (!isCheckable())
        setCheckable(true);
    click();
}

void QActionToolButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && holdsWhilePressed()) {
        clickOnce();
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void QActionToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && holdsWhilePressed()) {
        clickOnce();
        event->accept();
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}
