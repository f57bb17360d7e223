#include "client/input/ptz/qptzirisaction.h"

#include "client/base/ptzmanagerinterface.h"

QPtzIrisAction::QPtzIrisAction(KivInterface *application, const QString &name,
                               const QContextData &params, QObject *parent)
    : QPtzAction(application, name, params, parent)
{
    if (name == QLatin1String("iris_open")) {
        m_direction = 1;
        setText(tr("Open iris"));
    } else if (name == QLatin1String("iris_close")) {
        m_direction = -1;
        setText(tr("Close iris"));
    }
}

void QPtzIrisAction::setAxisPosition(int position)
{
    if (PTZManagerInterface *manager = ptz())
        manager->moveIris(position);
}

void QPtzIrisAction::performAction(bool ok)
{
    PTZManagerInterface *manager = ptz();
    if (!manager || m_direction == 0)
        return;
    manager->moveIris(ok ? m_direction * m_speed : 0);
}
