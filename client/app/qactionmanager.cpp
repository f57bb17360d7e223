/*
 * Finds the factory registered for an action name and has it make or run the action, while menus
 * and toolbars built from XML are filled from the same registry. The registry keeps categories and
 * factory items as a DOM tree; most methods pass straight to it. Creating an action goes by
 * factory lookup, whereas captions and icons are read from the attributes of the tree's items.
 * Running an action by name joins both steps: look up, create, trigger, delete.
 */
#include "client/app/qactionmanager.h"

#include <QtGui/QAction>

QActionManager::QActionManager(QObject *parent) : QObject(parent) {}

QActionManager::~QActionManager() = default;

void QActionManager::init()
{
    m_registry.setRootText(tr("Categories"));
}

bool QActionManager::appendCategories(QDomNode node)
{
    m_registry.appendCategories(node);
    return true;
}

bool QActionManager::addCategory(const QString &category, const QString &text, const QString &icon)
{
    return m_registry.addCategory(category, text, icon);
}

bool QActionManager::removeCategory(const QString &category)
{
    return m_registry.removeCategory(category);
}

bool QActionManager::appendItems(QDomNode node, const QString &category, uint flags)
{
    QDomDocument target = m_registry.documentOf(node);
    // The callback decides what lands in the target for an item; returning without appending
    // leaves out items with no factory or without the wanted flags.
    m_registry.appendItems(node, category, [&](const QDomElement &item, QDomElement &copy) {
        ActionFactoryInterface *factory = m_registry.factory(item.attribute(QStringLiteral("object")));
        if (!factory || !factory->hasFlags(flags))
            return;
        if (factory->isGroup())
            factory->appendItems(copy); // its own actions, not the group item
        else
            copy.appendChild(target.importNode(item, false));
    });
    return true;
}

bool QActionManager::appendAllItems(QDomNode node)
{
    return appendItems(node, QString(), 0);
}

bool QActionManager::registerFactory(const QString &id, const QString &category, const QString &text,
                                     const QString &icon, ActionFactoryInterface *factory)
{
    return m_registry.registerFactory(id, category, text, icon, factory);
}

bool QActionManager::unregisterFactory(const QString &id)
{
    return m_registry.unregisterFactory(id);
}

bool QActionManager::contains(const QString &name) const
{
    return m_registry.factoryOf(name) != nullptr;
}

QAction *QActionManager::createAction(QObject *parent, const QString &name, const QContextData &params)
{
    ActionFactoryInterface *factory = m_registry.factoryOf(name);
    return factory ? factory->createAction(parent, name, params) : nullptr;
}

// The factory item whose "object" is the full name, categories first to
// last; names only a grouped factory lists are not found.
QDomElement QActionManager::findItem(const QString &name) const
{
    for (QDomElement c = m_registry.root().firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QDomElement item = m_registry.findObjectElement(c, name, false);
        if (!item.isNull())
            return item;
    }
    return {};
}

QString QActionManager::text(const QString &name) const
{
    // An unknown name gives a null element, whose attribute reads as an empty string.
    return findItem(name).attribute(QStringLiteral("text"));
}

QString QActionManager::icon(const QString &name) const
{
    return findItem(name).attribute(QStringLiteral("icon"));
}

bool QActionManager::invokeAction(const QString &actionName)
{
    if (!contains(actionName))
        return false;
    // The action lives only for this call: trigger runs directly connected slots before it
    // returns, then the action is deleted.
    QAction *action = createAction(this, actionName, QContextData());
    if (action) {
        action->trigger();
        delete action;
    }
    // True means that a factory was found, even if it made no action.
    return true;
}
