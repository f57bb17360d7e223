/*
 * Picks a fixed speed, text and icon by name at construction, and passes the speed to the PTZ
 * manager on each trigger. It sends no movement itself.
 */
#include "client/input/ptz/qptzspeedaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/ptzmanagerinterface.h"

QPtzSpeedAction::QPtzSpeedAction(KivInterface *application, const QString &name,
                                 const QContextData &, QObject *parent)
    : QAction(parent), m_application(application)
{
    IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
    auto iconOf = [icons](const QString &n) { return icons ? icons->icon(n, 0) : QIcon(); };
    // First tries an icon under the plain name. The three known names replace it below with their
    // "speed_" icon, so it lasts only for other names, whose value also stays 0.
    setIcon(iconOf(name));
    if (name == QLatin1String("slow")) {
        m_value = 150;
        setText(tr("Slow"));
        setIcon(iconOf(QStringLiteral("speed_slow")));
    } else if (name == QLatin1String("normal")) {
        m_value = 400;
        setText(tr("Normal"));
        setIcon(iconOf(QStringLiteral("speed_normal")));
    } else if (name == QLatin1String("fast")) {
        m_value = 750;
        setText(tr("Fast"));
        setIcon(iconOf(QStringLiteral("speed_fast")));
    }
    connect(this, &QAction::triggered, this, &QPtzSpeedAction::setSpeed);
}

void QPtzSpeedAction::setSpeed()
{
    // An unknown speed name has no value to set.
    if (m_value == 0)
        return;
    // The manager is asked for at trigger time, so one that was absent at construction is still
    // found, and a null one is skipped.
    if (PTZManagerInterface *ptz = m_application ? m_application->ptz() : nullptr)
        ptz->setSpeed(m_value);
}
