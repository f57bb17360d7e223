/*
 * Looks up windows by property name on the application object and brings them to the user.
 */
#include "client/input/qapplicationwindows.h"

#include "client/base/kivinterface.h"

#include <QtWidgets/QWidget>

namespace QApplicationWindows {

QWidget *window(KivInterface *application, const char *property)
{
    // A null application also ends here, as dynamic_cast of null gives null.
    QObject *object = dynamic_cast<QObject *>(application);
    if (!object)
        return nullptr;
    // A missing property or an object that is no widget yields null.
    return qobject_cast<QWidget *>(object->property(property).value<QObject *>());
}

bool showNormalAndActivate(KivInterface *application, const char *property)
{
    QWidget *widget = window(application, property);
    if (!widget)
        return false;
    widget->showNormal();
    widget->activateWindow();
    return true;
}

} // namespace QApplicationWindows
