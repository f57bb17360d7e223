#pragma once

#include <QtWidgets/QTreeWidgetItem>

// One entry of an XML item tree: a tree item that carries the object id of
// the "item" element it was made from (empty for a heading).
class QXmlTreeWidgetItem : public QTreeWidgetItem
{
public:
    static constexpr int ItemType = 1000;

    explicit QXmlTreeWidgetItem(QTreeWidget *tree) : QTreeWidgetItem(tree, ItemType) {}
    explicit QXmlTreeWidgetItem(QTreeWidgetItem *parent) : QTreeWidgetItem(parent, ItemType) {}

    QString object() const { return m_object; }
    void setObject(const QString &object) { m_object = object; }

private:
    QString m_object;
};
