#include "client/input/quickaccess/qquickaccessitemoutputs.h"

#include "client/app/actionmanagerinterface.h"
#include "client/app/kivinterface.h"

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
    QAction *action = actions->createAction(nullptr, key, QContextData());
    if (!action)
        return false;
    action->trigger();
    delete action;
    return true;
}
