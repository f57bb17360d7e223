/*
 * Reaches main window methods by name through Qt's meta-object system, so callers need no window
 * class. Each call first passes isMainWindow(), which also rejects null.
 */
#include "client/input/qmainwindowcalls.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

namespace QMainWindowCalls {

bool isMainWindow(QObject *window)
{
    return window && window->qt_metacast("com.tesmo.Kiv.MainApplicationWindowInterface/1.0");
}

QStringList tabList(QObject *window)
{
    QStringList tabs;
    // If the call does not go through, tabs keeps its initial empty list.
    if (isMainWindow(window))
        QMetaObject::invokeMethod(window, "tabList", Qt::DirectConnection,
                                  Q_RETURN_ARG(QStringList, tabs));
    return tabs;
}

bool setCurrTab(QObject *window, int tab)
{
    // True means the method was found and invoked, not that the tab exists.
    return isMainWindow(window)
        && QMetaObject::invokeMethod(window, "setCurrTab", Qt::DirectConnection, Q_ARG(int, tab));
}

bool setAutoShowPanels(QObject *window, bool enable)
{
    return isMainWindow(window)
        && QMetaObject::invokeMethod(window, "setAutoShowPanels", Qt::DirectConnection,
                                     Q_ARG(bool, enable));
}

} // namespace QMainWindowCalls
