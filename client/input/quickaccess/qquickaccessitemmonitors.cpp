/*
 * Lists the application windows and switches the chosen one between minimized and shown. The
 * window is looked up by name at the time of the choice, from a freshly fetched list.
 */
#include "client/input/quickaccess/qquickaccessitemmonitors.h"

#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

QString QQuickAccessItemMonitors::title()
{
    return QObject::tr("Show window");
}

QString QQuickAccessItemMonitors::iconName()
{
    return QStringLiteral("monitor");
}

void QQuickAccessItemMonitors::fillItems(QDomNode node)
{
    if (WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr)
        windows->windowListXml(node);
}

bool QQuickAccessItemMonitors::invoke(int n)
{
    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    const QStringList names = windows ? windows->windows() : QStringList();
    if (n < 0 || n >= names.size())
        return false;
    // The cast gives null for a missing object as well as for one that is not a widget.
    auto *window = qobject_cast<QWidget *>(windows->toObject(names.at(n)));
    if (!window)
        return false;
    if (!window->isActiveWindow())
        window->activateWindow();
    // The present state picks the direction, so choosing the same entry twice minimizes a window
    // and then brings it back.
    if (window->isMinimized()) {
        window->showNormal();
        QApplication::setActiveWindow(window);
    } else {
        window->showMinimized();
    }
    return true;
}
