#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <functional>

// Factory table and category tree shared by the view and the action
// registries. The tree is an in-memory document whose root "item" holds the
// category elements, each holding the "item" elements of its factories.
// Owns every factory in the table. GUI thread only.
template <class Factory>
class QFactoryRegistry
{
public:
    QFactoryRegistry()
    {
        m_root = m_document.createElement(QStringLiteral("item"));
        m_document.appendChild(m_root);
    }
    ~QFactoryRegistry() { qDeleteAll(m_factories); }

    QFactoryRegistry(const QFactoryRegistry &) = delete;
    QFactoryRegistry &operator=(const QFactoryRegistry &) = delete;

    // The part of a view or action name that selects its factory: everything
    // before the first ".", or the whole name.
    static QString lookupKey(const QString &name)
    {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        return dot < 0 ? name : name.left(dot);
    }

    // The document a node belongs to (the node itself when it is a document).
    static QDomDocument documentOf(const QDomNode &node)
    {
        return node.isDocument() ? node.toDocument() : node.ownerDocument();
    }

    // First element below `parent` (at any depth when `recursive`) whose
    // "object" attribute equals `id`; a null element when none.
    static QDomElement findObjectElement(const QDomElement &parent, const QString &id, bool recursive)
    {
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.hasAttribute(QStringLiteral("object")) && e.attribute(QStringLiteral("object")) == id)
                return e;
            if (recursive) {
                const QDomElement found = findObjectElement(e, id, true);
                if (!found.isNull())
                    return found;
            }
        }
        return {};
    }

    void setRootText(const QString &text) { m_root.setAttribute(QStringLiteral("text"), text); }
    QDomElement root() const { return m_root; }

    QDomElement findCategory(const QString &category) const
    {
        for (QDomElement e = m_root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.attribute(QStringLiteral("category")) == category)
                return e;
        }
        return {};
    }

    bool hasCategories() const { return !m_root.firstChildElement().isNull(); }

    // Attribute-only copies of the category elements, appended in order.
    void appendCategories(QDomNode node) const
    {
        QDomDocument target = documentOf(node);
        for (QDomElement e = m_root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            node.appendChild(target.importNode(e, false));
    }

    bool addCategory(const QString &category, const QString &text, const QString &icon)
    {
        if (!findCategory(category).isNull())
            return false;
        QDomElement e = m_document.createElement(QStringLiteral("item"));
        e.setAttribute(QStringLiteral("category"), category);
        e.setAttribute(QStringLiteral("text"), text);
        e.setAttribute(QStringLiteral("icon"), icon);
        m_root.appendChild(e);
        return true;
    }

    bool removeCategory(const QString &category)
    {
        QDomElement e = findCategory(category);
        if (e.isNull())
            return false;
        m_root.removeChild(e);
        return true;
    }

    bool registerFactory(const QString &id, const QString &category, const QString &text,
                         const QString &icon, Factory *factory)
    {
        const QDomElement categoryElement = findCategory(category);
        if (!factory || m_factories.contains(id) || (!category.isEmpty() && categoryElement.isNull()))
            return false;
        m_factories.insert(id, factory);
        if (!category.isEmpty()) {
            QDomElement item = m_document.createElement(QStringLiteral("item"));
            item.setAttribute(QStringLiteral("object"), id);
            item.setAttribute(QStringLiteral("text"), text);
            item.setAttribute(QStringLiteral("icon"), icon);
            QDomElement parent = categoryElement;
            parent.appendChild(item);
        }
        return true;
    }

    // Hands the factory back to the caller's care (not deleted).
    bool unregisterFactory(const QString &id)
    {
        if (!m_factories.remove(id))
            return false;
        for (QDomElement c = m_root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            QDomElement item = findObjectElement(c, id, false);
            if (!item.isNull()) {
                c.removeChild(item);
                break;
            }
        }
        return true;
    }

    Factory *factory(const QString &id) const { return m_factories.value(id); }
    Factory *factoryOf(const QString &name) const { return m_factories.value(lookupKey(name)); }

    // Lists the matching categories; `appendItem` copies what one factory
    // item contributes into the category copy. Categories that receive no
    // child are left out.
    void appendItems(QDomNode node, const QString &category,
                     const std::function<void(const QDomElement &item, QDomElement &copy)> &appendItem) const
    {
        QDomDocument target = documentOf(node);
        for (QDomElement c = m_root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (!category.isEmpty() && c.attribute(QStringLiteral("category")) != category)
                continue;
            QDomElement copy = target.importNode(c, false).toElement();
            for (QDomElement item = c.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
                appendItem(item, copy);
            if (copy.hasChildNodes())
                node.appendChild(copy);
        }
    }

private:
    QDomDocument m_document;
    QDomElement m_root;
    QHash<QString, Factory *> m_factories;
};
