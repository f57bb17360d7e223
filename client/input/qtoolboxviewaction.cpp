/*
 * Opens the toolbox window through QApplicationWindows and ties the action's enabled state to the
 * administrator login.
 */
#include "client/input/qtoolboxviewaction.h"

#include "client/base/adminmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/input/qapplicationwindows.h"

QToolboxViewAction::QToolboxViewAction(KivInterface *application, const QString &,
                                       const QContextData &, QObject *parent)
    : QAction(parent), m_application(application)
{
    setText(tr("UI Toolbox"));
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(QStringLiteral("toolbox"), 0));
    AdminManagerInterface *admin = m_application ? m_application->admin() : nullptr;
    // The signal connected below reports only later changes, so the present login state is read
    // here; without an admin manager the action stays disabled.
    setEnabled(admin && admin->isLoggedIn());
    if (QObject *object = dynamic_cast<QObject *>(admin))
        connect(object, SIGNAL(loginChanged(bool)), this, SLOT(setEnabled(bool)));
    connect(this, &QAction::triggered, this, &QToolboxViewAction::showObjectsView);
}

void QToolboxViewAction::showObjectsView()
{
    // The window is looked up by name at each trigger, so none is held here.
    QApplicationWindows::showNormalAndActivate(m_application, "toolboxView");
}
