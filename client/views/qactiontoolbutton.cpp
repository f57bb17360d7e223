#include "client/views/qactiontoolbutton.h"

#include "client/base/qholdaction.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

namespace {

// The keys that press a button, as the toolkit's buttons take them.
bool isPressKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
}

} // namespace

QActionToolButton::QActionToolButton(QWidget *parent) : QToolButton(parent) {}

QActionToolButton::~QActionToolButton()
{
    // A button that goes while held leaves nothing running.
    stopHold();
}

bool QActionToolButton::holdsWhilePressed() const
{
    return QHoldAction::holdsWhilePressed(defaultAction());
}

void QActionToolButton::startHold()
{
    QAction *action = defaultAction();
    if (!action || !action->isEnabled())
        return;
    m_held = action;
    action->setChecked(true);
}

void QActionToolButton::stopHold()
{
    QAction *action = m_held.data();
    m_held.clear();
    if (action)
        action->setChecked(false);
}

bool QActionToolButton::event(QEvent *event)
{
    // The window's activation goes elsewhere: the release may never come.
    if (event->type() == QEvent::WindowDeactivate)
        stopHold();
    return QToolButton::event(event);
}

void QActionToolButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && holdsWhilePressed()) {
        m_press = Press::Mouse;
        startHold();
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void QActionToolButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_press == Press::Mouse && !(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (another widget took the mouse).
        m_press = Press::None;
        stopHold();
    }
    if (m_press != Press::Mouse) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    // The moves of a press the button saw stay here: the pointer leaving
    // stops the action, coming back does not start it again.
    if (!hitButton(event->position().toPoint()))
        stopHold();
    event->accept();
}

void QActionToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_press == Press::Mouse) {
        m_press = Press::None;
        stopHold();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && holdsWhilePressed()) {
        // Not the release of a press this button saw.
        event->accept();
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}

void QActionToolButton::keyPressEvent(QKeyEvent *event)
{
    if (isPressKey(event) && holdsWhilePressed()) {
        if (!event->isAutoRepeat() && m_press == Press::None) {
            m_press = Press::Key;
            startHold();
        }
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void QActionToolButton::keyReleaseEvent(QKeyEvent *event)
{
    if (isPressKey(event) && (m_press == Press::Key || holdsWhilePressed())) {
        if (!event->isAutoRepeat() && m_press == Press::Key) {
            m_press = Press::None;
            stopHold();
        }
        event->accept();
        return;
    }
    QToolButton::keyReleaseEvent(event);
}

void QActionToolButton::focusOutEvent(QFocusEvent *event)
{
    if (m_press == Press::Key) {
        // The key's release goes to the new focus.
        m_press = Press::None;
        stopHold();
    }
    QToolButton::focusOutEvent(event);
}

void QActionToolButton::leaveEvent(QEvent *event)
{
    if (m_press == Press::Mouse)
        stopHold();
    QToolButton::leaveEvent(event);
}

void QActionToolButton::hideEvent(QHideEvent *event)
{
    // The button or its window hides, or a drag of the button starts.
    stopHold();
    QToolButton::hideEvent(event);
}
