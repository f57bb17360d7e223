/*
 * Flattens the layout tree into a plain list of entries and remembers each entry's object id under
 * its index. A choice reads the id from that map rather than from the tree, so it matches the list
 * last filled even if the tree has changed since.
 */
#include "client/input/quickaccess/qquickaccessitemlayouts.h"

#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/base/windowstateinterface.h"

#include <QtXml/QDomDocument>

QString QQuickAccessItemLayouts::title()
{
    return QObject::tr("Set current layout");
}

QString QQuickAccessItemLayouts::iconName()
{
    return QStringLiteral("layout");
}

void QQuickAccessItemLayouts::fillItems(QDomNode node)
{
    m_objects.clear();
    GridLayoutManagerInterface *layouts = m_application ? m_application->layouts() : nullptr;
    if (!layouts)
        return;
    // The tree goes into a scratch document first, so that the search below finds only its items
    // and the list does not grow while entries are added to node.
    QDomDocument document;
    QDomNode root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    layouts->copyLayoutTree(root);
    // Document order: a group comes before the layouts inside it.
    const QDomNodeList items = document.elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < items.size(); ++i) {
        const QDomElement element = items.at(i).toElement();
        // A node belongs to the document that made it, so it is imported before it is appended.
        node.appendChild(node.ownerDocument().importNode(element, true));
        m_objects.insert(i, element.attribute(QStringLiteral("object")));
    }
}

bool QQuickAccessItemLayouts::invoke(int n)
{
    if (!m_objects.contains(n))
        return false;
    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    if (!windows)
        return false;
    windows->windowState(windows->current())->setView(m_objects.value(n));
    return true;
}
