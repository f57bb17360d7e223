/*
 * Has the window manager write its windows as entries, and makes the window behind a chosen number
 * current. The names are fetched again for each choice, so windowListXml() and windows() must
 * agree in order.
 */
#include "client/input/quickaccess/qquickaccessitemcurrentwindow.h"

#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"

QString QQuickAccessItemCurrentWindow::title()
{
    return QObject::tr("Set current window");
}

QString QQuickAccessItemCurrentWindow::iconName()
{
    return QStringLiteral("monitor");
}

void QQuickAccessItemCurrentWindow::fillItems(QDomNode node)
{
    if (WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr)
        windows->windowListXml(node);
}

bool QQuickAccessItemCurrentWindow::invoke(int n)
{
    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    const QStringList names = windows ? windows->windows() : QStringList();
    // Without a window manager the list is empty, so this test also guards the pointer used below.
    if (n < 0 || n >= names.size())
        return false;
    windows->setCurrent(names.at(n));
    return true;
}
