/*
 * Lists the tabs of the current window and selects one by its index. Both steps resolve the window
 * anew through currentWindow() and keep nothing in between, so a choice acts on the window that is
 * current at that moment.
 */
#include "client/input/quickaccess/qquickaccessitemcurrenttab.h"

#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/input/qmainwindowcalls.h"

#include <QtXml/QDomDocument>

QString QQuickAccessItemCurrentTab::title()
{
    return QObject::tr("Set current tab");
}

QString QQuickAccessItemCurrentTab::iconName()
{
    return QStringLiteral("tab");
}

// Callers must test the returned pointer, not the name: *name is already written when the window
// turns out not to be a main window.
QObject *QQuickAccessItemCurrentTab::currentWindow(QString *name) const
{
    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    if (!windows)
        return nullptr;
    *name = windows->current();
    QObject *window = windows->toObject(*name);
    return QMainWindowCalls::isMainWindow(window) ? window : nullptr;
}

void QQuickAccessItemCurrentTab::fillItems(QDomNode node)
{
    QString name;
    QObject *window = currentWindow(&name);
    if (!window)
        return;
    const QStringList tabs = QMainWindowCalls::tabList(window);
    QDomDocument document = node.ownerDocument();
    for (int i = 0; i < tabs.size(); ++i) {
        QDomElement element = document.createElement(QStringLiteral("item"));
        // The tab index comes first, then the window name: index 2 in a window named "main" gives
        // "tab2.main".
        element.setAttribute(QStringLiteral("object"), QStringLiteral("tab%1.%2").arg(i).arg(name));
        element.setAttribute(QStringLiteral("icon"), QStringLiteral("tab"));
        element.setAttribute(QStringLiteral("text"), tabs.at(i));
        node.appendChild(element);
    }
}

bool QQuickAccessItemCurrentTab::invoke(int n)
{
    QString name;
    QObject *window = currentWindow(&name);
    // The tabs are counted again here because some may have closed since the fill.
    if (!window || n < 0 || n >= QMainWindowCalls::tabList(window).size())
        return false;
    return QMainWindowCalls::setCurrTab(window, n);
}
