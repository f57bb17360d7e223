#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtXml/QDomElement>
#include <QtXml/QDomNode>

// Search and rewrite of object trees: DOM trees of elements whose attribute
// "object" holds a dot-separated id beginning with a type word ("video...",
// "layout...", "layoutGroup.tarn.001"). Group elements carry "group".
// Comparisons are exact and case-sensitive; rewriting functions change the
// tree they are given in place. No state; caller's thread.

// The element itself when its `attribute` (empty when absent) equals `value`,
// else the first match among its children, each child followed by its subtree
// when `recursive`. Null when none.
QDomElement findElementByAttribute(const QDomElement &element, const QString &attribute,
                                   const QString &value, bool recursive);

// findElementByAttribute with the attribute "object".
QDomElement findObjectElement(const QDomElement &element, const QString &id, bool recursive);

// The ids of the element and of all its descendants, in pre-order.
QStringList collectObjectIds(const QDomElement &element);

// The ids of a group's non-group members: direct members first, then those of
// each non-empty sub-group in turn.
QStringList collectLeafObjectIds(const QDomNode &node);

// Puts "prefix." in front of the id of every element below `node` (not `node`
// itself) whose id contains `filter` (every id when the filter is empty).
void prefixObjectIds(const QDomNode &node, const QString &prefix, const QString &filter);

// Replaces the first section of the id of every element below `node` whose
// first section equals `oldPrefix` (every id when it is empty) by `newPrefix`.
void renameObjectIds(const QDomNode &node, const QString &oldPrefix, const QString &newPrefix);

// Removes, level by level, every element below `node` that lacks `attribute`
// (with its subtree).
void removeElementsWithoutAttribute(const QDomNode &node, const QString &attribute);
