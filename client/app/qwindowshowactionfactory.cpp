/*
 * Fills a menu node with one "item" element per listed window that has an object. The "object"
 * attribute is the bare window name, because QWindowShowAction takes the whole action name as its
 * window.
 */
#include "client/app/qwindowshowactionfactory.h"

#include "client/base/kivinterface.h"
#include "client/base/qfactoryregistry.h"
#include "client/base/windowmanagerinterface.h"

void QWindowShowActionFactory::appendItems(QDomNode node)
{
    WindowManagerInterface *windows = application() ? application()->windows() : nullptr;
    if (!windows || node.isNull())
        return;
    // New elements must come from the document that the node belongs to.
    QDomDocument document = QFactoryRegistry<ActionFactoryInterface>::documentOf(node);
    const QStringList names = windows->windows();
    for (const QString &name : names) {
        if (!windows->toObject(name))
            continue;
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("object"), name);
        // A window titled Hall gives the text Show "Hall".
        item.setAttribute(QStringLiteral("text"), QObject::tr("Show ") + QLatin1Char('"')
                                                      + windows->windowTitle(name) + QLatin1Char('"'));
        item.setAttribute(QStringLiteral("icon"), QStringLiteral("monitor"));
        node.appendChild(item);
    }
}
