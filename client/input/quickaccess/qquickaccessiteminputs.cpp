/*
 * Finds the input object behind a chosen entry and commits its alarm.
 */
#include "client/input/quickaccess/qquickaccessiteminputs.h"

#include "client/app/kivcore.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qifptr.h"
#include "core/objects/ifinput.h"

QString QQuickAccessItemInputs::title()
{
    return QObject::tr("Commit input");
}

QString QQuickAccessItemInputs::iconName()
{
    return QStringLiteral("input");
}

bool QQuickAccessItemInputs::invoke(int n)
{
    const QString key = keyAt(n);
    // An empty key skips the lookup, so a number outside the last fill ends in the same null test
    // as an object that is not found.
    const auto input = key.isEmpty() ? QIfPtr<IfInput>() : findObject<IfInput>(m_application, key);
    if (!input)
        return false;
    // Nothing is left to commit, which the caller sees as a failed choice.
    if (input->isAlarmCommitted())
        return false;
    input->commitAlarm();
    return true;
}
