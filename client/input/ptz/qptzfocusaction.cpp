#include "client/input/ptz/qptzfocusaction.h"

#include "client/base/ptzmanagerinterface.h"

QPtzFocusAction::QPtzFocusAction(KivInterface *application, const QString &name,
                                 const QContextData &params, QObject *parent)
    : QPtzAction(application, name, params, parent)
{
    if (name == QLatin1String("focus_near")) {
        m_direction = 1;
        setText(tr("Focus near"));
    } else if (name == QLatin1String("focus_far")) {
        m_direction = -1;
        setText(tr("Focus far"));
    }
}

void QPtzFocusAction::setAxisPosition(int position)
{
    if (PTZManagerInterface *manager = ptz())
        manager->changeFocus(position);
}

void QPtzFocusAction::performAction(bool ok)
{
    PTZManagerInterface *manager = ptz();
    if (!manager || m_direction == 0)
        return;
    manager->changeFocus(ok ? m_direction * m_speed : 0);
}
