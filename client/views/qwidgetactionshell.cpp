/*
 * Shows the widget an action supplies across the shell's whole area. Both are held by guarded
 * pointers, so either may be deleted elsewhere first; without an action or a widget the shell
 * stays empty.
 */
#include "client/views/qwidgetactionshell.h"

#include <QtWidgets/QWidgetAction>

QWidgetActionShell::QWidgetActionShell(QWidgetAction *action, QWidget *parent)
    : QWidget(parent), m_action(action)
{
    if (!action)
        return;
    m_widget = action->requestWidget(this);
    if (m_widget) {
        m_widget->setGeometry(rect());
        m_widget->show();
    }
    // Takes ownership even when the action supplied no widget.
    action->setParent(this);
}

QWidgetActionShell::~QWidgetActionShell()
{
    // The widget first: the action forgets the widgets it made as they go.
    delete m_widget.data();
    delete m_action.data();
}

QSize QWidgetActionShell::sizeHint() const
{
    return m_widget ? m_widget->sizeHint() : QSize();
}

void QWidgetActionShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_widget)
        m_widget->setGeometry(rect());
}
