#pragma once

#include <QtCore/QString>

class KivInterface;
class QObject;
class WindowStateInterface;

// Resolution of the window a layout action, view or tool bar works on.
namespace QLayoutWindow {

// The window named, or the window manager's current window when the name is
// empty; resolved anew on every call.
QString resolve(KivInterface *application, const QString &window);
// That window's state; null without a window manager.
WindowStateInterface *state(KivInterface *application, const QString &window);
// The same state as a QObject, for its signals and slots; null without one.
QObject *stateObject(KivInterface *application, const QString &window);

} // namespace QLayoutWindow
