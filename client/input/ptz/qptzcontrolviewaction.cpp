/*
 * Ties a menu or toolbar action to the PTZ panel through the shared window helper. The panel is
 * looked up on each trigger, so no pointer to it is kept here that could dangle.
 */
#include "client/input/ptz/qptzcontrolviewaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/input/qapplicationwindows.h"

QPtzControlViewAction::QPtzControlViewAction(KivInterface *application, const QString &,
                                             const QContextData &, QObject *parent)
    : QAction(parent), m_application(application)
{
    setText(tr("PTZ Control"));
    // Without an application or icon manager the action still works, with its text alone.
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(QStringLiteral("ptz"), 0));
    connect(this, &QAction::triggered, this, &QPtzControlViewAction::showPtzControlView);
}

void QPtzControlViewAction::showPtzControlView()
{
    QApplicationWindows::showNormalAndActivate(m_application, "ptzControlView");
}
