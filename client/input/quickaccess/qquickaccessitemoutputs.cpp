/*
 * Performs a chosen output entry by creating the action registered for its object key and
 * triggering it once.
 */
#include "client/input/quickaccess/qquickaccessitemoutputs.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtGui/QAction>

QString QQuickAccessItemOutputs::title()
{
    return QObject::tr("Set output");
}

QString QQuickAccessItemOutputs::iconName()
{
    return QStringLiteral("output");
}

bool QQuickAccessItemOutputs::invoke(int n)
{
    const QString key = keyAt(n);
    ActionManagerInterface *actions = m_application ? m_application->actions() : nullptr;
    if (key.isEmpty() || !actions)
        return false;
    // The action serves this one choice only: it is deleted after trigger() returns, so no actions
    // pile up.
    QAction *action = actions->createAction(nullptr, key, QContextData());
    if (!action)
        return false;
    action->trigger();
    delete action;
    return true;
}
