/*
 * Turns a window name into its state in steps: stateObject casts what state returns, and state
 * looks up the name that resolve gives. Nothing is cached.
 */
#include "client/layouts/qlayoutwindow.h"

#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/base/windowstateinterface.h"

namespace QLayoutWindow {

QString resolve(KivInterface *application, const QString &window)
{
    if (!window.isEmpty())
        return window;
    WindowManagerInterface *windows = application ? application->windows() : nullptr;
    // Without a window manager an empty name stays empty.
    return windows ? windows->current() : QString();
}

WindowStateInterface *state(KivInterface *application, const QString &window)
{
    WindowManagerInterface *windows = application ? application->windows() : nullptr;
    return windows ? windows->windowState(resolve(application, window)) : nullptr;
}

QObject *stateObject(KivInterface *application, const QString &window)
{
    // A dynamic_cast of null gives null, so callers need only one check.
    return dynamic_cast<QObject *>(state(application, window));
}

} // namespace QLayoutWindow
