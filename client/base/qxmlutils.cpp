/*
 * Walks DOM trees child by child to find, list, rewrite or remove elements by attribute. DOM
 * handles share their node, so a change made through a child or a copied handle alters the
 * caller's tree. The search functions and collectObjectIds() also look at the start element; the
 * others begin with its children.
 */
#include "client/base/qxmlutils.h"

#include <QtCore/QList>

namespace {
const QString ObjectAttribute = QStringLiteral("object");
const QString GroupAttribute = QStringLiteral("group");
} // namespace

QDomElement findElementByAttribute(const QDomElement &element, const QString &attribute,
                                   const QString &value, bool recursive)
{
    if (element.isNull())
        return {};
    if (element.attribute(attribute) == value)
        return element;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.attribute(attribute) == value)
            return child;
        // Depth first: a match deep below the first child wins over a second child that matches
        // itself.
        if (recursive) {
            const QDomElement found = findElementByAttribute(child, attribute, value, true);
            if (!found.isNull())
                return found;
        }
    }
    return {};
}

QDomElement findObjectElement(const QDomElement &element, const QString &id, bool recursive)
{
    return findElementByAttribute(element, ObjectAttribute, id, recursive);
}

namespace {
// Leaves out the start element, which collectObjectIds() adds itself, so no element is listed
// twice.
void collectDescendantIds(const QDomElement &element, QStringList &ids)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.hasAttribute(ObjectAttribute))
            ids.append(child.attribute(ObjectAttribute));
        collectDescendantIds(child, ids);
    }
}
} // namespace

QStringList collectObjectIds(const QDomElement &element)
{
    QStringList ids;
    if (element.isNull())
        return ids;
    if (element.hasAttribute(ObjectAttribute))
        ids.append(element.attribute(ObjectAttribute));
    collectDescendantIds(element, ids);
    return ids;
}

QStringList collectLeafObjectIds(const QDomNode &node)
{
    QStringList ids;
    // Groups wait here until the direct members are listed: the children a, group(b), c give a, c,
    // b.
    QList<QDomNode> groups;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement element = child.toElement();
        // A group's own id is not collected; the mere presence of the attribute makes a group,
        // even with an empty value.
        if (element.hasAttribute(GroupAttribute)) {
            if (child.hasChildNodes())
                groups.append(child);
        } else {
            ids.append(element.attribute(ObjectAttribute));
        }
    }
    for (const QDomNode &group : groups) {
        const QStringList inner = collectLeafObjectIds(group);
        if (!inner.isEmpty())
            ids.append(inner);
    }
    return ids;
}

void prefixObjectIds(const QDomNode &node, const QString &prefix, const QString &filter)
{
    for (QDomElement child = node.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.hasAttribute(ObjectAttribute)) {
            const QString id = child.attribute(ObjectAttribute);
            // Both texts go into one arg() call, so a "%2" inside the prefix is not taken for a
            // place marker. The prefix "x" turns "video.1" into "x.video.1".
            if (filter.isEmpty() || id.contains(filter))
                child.setAttribute(ObjectAttribute, QStringLiteral("%1.%2").arg(prefix, id));
        }
        prefixObjectIds(child, prefix, filter);
    }
}

void renameObjectIds(const QDomNode &node, const QString &oldPrefix, const QString &newPrefix)
{
    for (QDomElement child = node.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.hasAttribute(ObjectAttribute)) {
            const QString id = child.attribute(ObjectAttribute);
            const qsizetype dot = id.indexOf(QLatin1Char('.'));
            // The whole first section is compared, not just leading characters: the old prefix
            // "video" matches "video.1" but not "video2.1".
            const QString first = dot < 0 ? id : id.left(dot);
            if (oldPrefix.isEmpty() || first == oldPrefix) {
                const QString rest = dot < 0 ? QString() : id.mid(dot + 1);
                child.setAttribute(ObjectAttribute, QStringLiteral("%1.%2").arg(newPrefix, rest));
            }
        }
        renameObjectIds(child, oldPrefix, newPrefix);
    }
}

void removeElementsWithoutAttribute(const QDomNode &node, const QString &attribute)
{
    // removeChild() is not const, so a copied handle to the same node is used.
    QDomNode parent = node;
    for (QDomElement child = parent.firstChildElement(); !child.isNull();) {
        // Fetched before the removal, because a detached child no longer leads to its next
        // sibling.
        const QDomElement next = child.nextSiblingElement();
        if (!child.hasAttribute(attribute))
            parent.removeChild(child);
        child = next;
    }
    // The second pass enters only the elements that stayed. One that has the attribute but sits
    // below a removed parent is already gone with it.
    for (QDomElement child = parent.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.hasChildNodes())
            removeElementsWithoutAttribute(child, attribute);
    }
}
