/*
 * Maps an action name to a sign and drives one PTZ manager call with it, either at the current
 * speed while checked or at a joystick's position.
 */
#include "client/input/ptz/qptzaxisaction.h"

#include "client/base/ptzmanagerinterface.h"

QPtzAxisAction::QPtzAxisAction(KivInterface *application, const QString &name,
                               const QContextData &params, QObject *parent, Drive drive,
                               const Direction &positive, const Direction &negative)
    : QPtzAction(application, name, params, parent), m_drive(drive)
{
    if (name == QLatin1String(positive.name)) {
        m_direction = 1;
        setText(positive.text);
    } else if (name == QLatin1String(negative.name)) {
        m_direction = -1;
        setText(negative.text);
    }
}

void QPtzAxisAction::setAxisPosition(int position)
{
    if (PTZManagerInterface *manager = ptz())
        (manager->*m_drive)(position);
}

// With speed 5 the negative direction sends -5 when checked and 0 when unchecked. Without a
// direction not even the 0 is sent.
void QPtzAxisAction::performAction(bool ok)
{
    PTZManagerInterface *manager = ptz();
    if (!manager || m_direction == 0)
        return;
    (manager->*m_drive)(ok ? m_direction * m_speed : 0);
}
