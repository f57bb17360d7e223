#include "client/input/ptz/qptzzoomaction.h"

#include "client/base/ptzmanagerinterface.h"

QPtzZoomAction::QPtzZoomAction(KivInterface *application, const QString &name,
                               const QContextData &params, QObject *parent)
    : QPtzAction(application, name, params, parent)
{
    if (name == QLatin1String("zoom_in")) {
        m_direction = 1;
        setText(tr("Zoom in"));
    } else if (name == QLatin1String("zoom_out")) {
        m_direction = -1;
        setText(tr("Zoom out"));
    }
}

void QPtzZoomAction::setAxisPosition(int position)
{
    if (PTZManagerInterface *manager = ptz())
        manager->zoom(position);
}

void QPtzZoomAction::performAction(bool ok)
{
    PTZManagerInterface *manager = ptz();
    if (!manager || m_direction == 0)
        return;
    manager->zoom(ok ? m_direction * m_speed : 0);
}
