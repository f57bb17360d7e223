/*
 * Reads a dynamic property, which gives an invalid QVariant when never set, so an ordinary
 * checkable action answers false.
 */
#include "client/base/qholdaction.h"

#include <QtCore/QVariant>
#include <QtGui/QAction>

bool QHoldAction::holdsWhilePressed(const QAction *action)
{
    if (!action || !action->isCheckable())
        return false;
    const QVariant flag = action->property("uncheckAfterRelease");
    return flag.isValid() && flag.toBool();
}
