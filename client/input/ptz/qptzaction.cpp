/*
 * Gives the hold actions their shared setup: checking or unchecking one calls the virtual
 * performAction(), and the speed is read from the PTZ manager once and then kept current through
 * its signal.
 */
#include "client/input/ptz/qptzaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/ptzmanagerinterface.h"

QPtzAction::QPtzAction(KivInterface *application, const QString &name, const QContextData &,
                       QObject *parent)
    : QAction(parent), m_application(application)
{
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(name, 0));
    setCheckable(true);
    connect(this, &QAction::toggled, this, &QPtzAction::performAction);
    if (PTZManagerInterface *manager = ptz()) {
        if (QObject *object = dynamic_cast<QObject *>(manager))
            connect(object, SIGNAL(speedChanged(int)), this, SLOT(onSpeedChanged(int)));
        m_speed = manager->speed();
    }
}

// Does nothing here; a derived class overrides it, and the toggled connection reaches that
// override.
void QPtzAction::performAction(bool) { }

void QPtzAction::onSpeedChanged(int speed)
{
    m_speed = speed;
}

PTZManagerInterface *QPtzAction::ptz() const
{
    // Null without an application, so callers check the result.
    return m_application ? m_application->ptz() : nullptr;
}
