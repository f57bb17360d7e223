/*
 * Lists the items of the quick access manager as menu elements. For each id it writes an object
 * name, title and icon into the caller's document, so the menu reflects the items registered at
 * the time of the call.
 */
#include "client/input/quickaccess/qquickaccessactionfactory.h"

#include "client/base/kivinterface.h"
#include "client/base/pluginmanagerinterface.h"
#include "client/input/quickaccess/qquickaccessmanager.h"

#include <QtXml/QDomDocument>

void QQuickAccessActionFactory::appendItems(QDomNode node)
{
    PluginManagerInterface *plugins = application() ? application()->plugins() : nullptr;
    auto *manager = plugins
        ? qobject_cast<QQuickAccessManager *>(plugins->object(QStringLiteral("QuickAccessManager")))
        : nullptr;
    if (!manager)
        return;
    QDomDocument document = node.ownerDocument();
    const QStringList ids = manager->itemIds();
    for (const QString &id : ids) {
        QuickAccessItemInterface *item = manager->item(id);
        QDomElement element = document.createElement(QStringLiteral("item"));
        // QQuickAccessAction takes the id from the part after the dot, so this prefix must hold
        // exactly one dot, at its end.
        element.setAttribute(QStringLiteral("object"), QStringLiteral("QuickAccessAction.") + id);
        element.setAttribute(QStringLiteral("text"), item->title());
        element.setAttribute(QStringLiteral("icon"), item->iconName());
        node.appendChild(element);
    }
}
