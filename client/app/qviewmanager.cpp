/*
 * Answers the view manager interface from one registry, which holds the tree of categories and
 * items together with the factories behind them. init() captions the tree and adds the default
 * categories. Menus are filled by copying items out of the tree, filtered by what each item's
 * factory says about its flags. createView() turns an id into a widget and settles who owns the
 * settings passed in.
 */
#include "client/app/qviewmanager.h"

#include "client/base/qviewwidget.h"
#include "client/base/settingsinterface.h"

#include <QtCore/QCoreApplication>

void QViewManager::init()
{
    m_registry.setRootText(QCoreApplication::translate("QViewManager", "Categories"));
    // "Server" is offered twice: the second text is refused and the category
    // keeps the first one.
    const struct
    {
        const char *category;
        const char *text;
        // Only "Pos" names an icon; the other categories pass an empty name.
        const char *icon;
    } defaults[] = {
        {"Main", QT_TRANSLATE_NOOP("QViewManager", "Main views"), ""},
        {"Server", QT_TRANSLATE_NOOP("QViewManager", "Server"), ""},
        {"Pos", QT_TRANSLATE_NOOP("QViewManager", "POS"), "pos"},
        {"Lpr", QT_TRANSLATE_NOOP("QViewManager", "LPR"), ""},
        {"Vca", QT_TRANSLATE_NOOP("QViewManager", "VCA"), ""},
        {"Door", QT_TRANSLATE_NOOP("QViewManager", "Access Control"), ""},
        {"Server", QT_TRANSLATE_NOOP("QViewManager", "Server views"), ""},
        {"Other", QT_TRANSLATE_NOOP("QViewManager", "Other views"), ""},
    };
    // The table only marks its texts for the translation tools. They are translated here, so a
    // translator installed after init() does not change the captions.
    for (const auto &d : defaults) {
        addCategory(QString::fromLatin1(d.category),
                    QCoreApplication::translate("QViewManager", d.text),
                    QString::fromLatin1(d.icon));
    }
}

bool QViewManager::appendCategories(QDomNode node)
{
    // Without categories the node is left untouched and the caller gets false.
    if (!m_registry.hasCategories())
        return false;
    m_registry.appendCategories(node);
    return true;
}

bool QViewManager::addCategory(const QString &category, const QString &text, const QString &icon)
{
    return m_registry.addCategory(category, text, icon);
}

bool QViewManager::removeCategory(const QString &category)
{
    return m_registry.removeCategory(category);
}

bool QViewManager::appendItems(QDomNode node, const QString &category, uint flags)
{
    QDomDocument target = m_registry.documentOf(node);
    // The registry supplies each candidate item and the copied element to put it under; the lambda
    // decides whether it goes in. An item whose id has no factory is left out. The import is
    // shallow: attributes come along, child nodes do not.
    m_registry.appendItems(node, category, [&](const QDomElement &item, QDomElement &copy) {
        const ViewFactoryInterface *factory = m_registry.factory(item.attribute(QStringLiteral("object")));
        if (factory && factory->hasFlags(flags))
            copy.appendChild(target.importNode(item, false));
    });
    // True even when no item passed the filter.
    return true;
}

bool QViewManager::appendAllItems(QDomNode node)
{
    // Flags 0 still go through the factory's hasFlags(), so items without a factory are left out
    // here too.
    return appendItems(node, QString(), 0);
}

bool QViewManager::registerFactory(const QString &id, const QString &category, const QString &text,
                                   const QString &icon, ViewFactoryInterface *factory)
{
    return m_registry.registerFactory(id, category, text, icon, factory);
}

bool QViewManager::unregisterFactory(const QString &id)
{
    return m_registry.unregisterFactory(id);
}

bool QViewManager::contains(const QString &name) const
{
    return m_registry.factoryOf(name) != nullptr;
}

bool QViewManager::hasFlags(const QString &name, uint flags) const
{
    const ViewFactoryInterface *factory = m_registry.factoryOf(name);
    // False for an unknown name as well as for missing flags; contains() tells the two apart.
    return factory && factory->hasFlags(flags);
}

QViewWidget *QViewManager::createView(QWidget *parent, const QString &id,
                                      LocalSettingsInterface *localSettings,
                                      GlobalSettingsInterface *globalSettings,
                                      const QContextData &context)
{
    QViewWidget *view = nullptr;
    if (ViewFactoryInterface *factory = m_registry.factoryOf(id))
        view = factory->createView(parent, id, localSettings, globalSettings, context);
    // Reached for an unknown id and for a factory that returned null. Such a factory must leave
    // both settings objects alone, or they would be deleted twice; the caller must not use them
    // after a null result.
    if (!view) {
        // The caller handed the settings over unconditionally.
        delete globalSettings;
        delete localSettings;
    }
    return view;
}

QString QViewManager::text(const QString &name) const
{
    // A null element has no attributes, so a search that finds nothing reads as an empty text.
    return m_registry.findObjectElement(m_registry.root(), m_registry.lookupKey(name), true)
        .attribute(QStringLiteral("text"));
}

QString QViewManager::icon(const QString &name) const
{
    return m_registry.findObjectElement(m_registry.root(), m_registry.lookupKey(name), true)
        .attribute(QStringLiteral("icon"));
}
