#pragma once

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QTreeWidget>
#include <QtXml/QDomElement>

class ActionShortcutManagerInterface;
class IconManagerInterface;
class QXmlTreeWidgetItem;

// A tree filled from nested "item" elements ("text", "additionalText",
// "icon", "object"); reports the operator's choices by object id. Dragging an
// entry carries its object id as plain text; dropping the id of one of its
// own entries on another reports both ids. GUI thread only.
class QXmlTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    // `icons` is not owned and may be null.
    explicit QXmlTreeWidget(QWidget *parent = nullptr, IconManagerInterface *icons = nullptr);
    ~QXmlTreeWidget() override;

    // Replaces all entries: the element itself as the only top-level entry
    // (showRoot) or its children. An element other than "item" at any depth
    // leaves the tree empty and answers false.
    bool setContent(const QDomElement &element, bool showRoot);
    void setIconManager(IconManagerInterface *icons) { m_icons = icons; }
    // Takes the button (owned from now on; may be null), shown at the right
    // end of the row under the mouse; the previous one is deleted.
    void setItemToolButton(QWidget *button);
    QWidget *itemToolButton() const { return m_toolButton; }

    // First entry in pre-order with that object id; null when none.
    QXmlTreeWidgetItem *findItem(const QString &object) const;
    // Object id of the n-th entry in pre-order; empty past the end.
    QString objectAt(int n) const;
    // Object id of the entry at a model index; empty for none.
    QString objectAt(const QModelIndex &index) const;
    QString currentObject() const;
    // An empty id clears the current entry; false when no entry has the id.
    bool setCurrentObject(const QString &object);
    // Starts editing the entry's text in place; false when there is none.
    bool editItem(const QString &object);
    // Writes the keyboard shortcut of each entry's object (portable key
    // text, empty for none) into the second column; nothing when the tree
    // has one column or there are no shortcuts.
    void showShortcuts(ActionShortcutManagerInterface *shortcuts);
    virtual bool acceptsDrop(const QString &text) const;

    // Drags whose text is no object id of this tree are accepted too.
    bool acceptForeignDrops = false;

signals:
    void currentItemChanged(const QString &object);
    void itemTextEdited(const QString &object, const QString &text);
    void itemDroppedOnAnother(const QString &droppedObject, const QString &targetObject);
    void objectDropped(const QString &object);
    void itemRightClicked(const QString &object);
    void itemLeftClicked(const QString &object);
    void toolButtonClicked(const QString &object);

public slots:
    void setItemsTextEditable(bool editable);

protected slots:
    void onCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void onItemChanged(QTreeWidgetItem *item, int column);
    void onToolButtonClicked();

protected:
    virtual bool addItem(const QDomElement &element, QTreeWidgetItem *parent);
    virtual bool addChildren(const QDomElement &element, QTreeWidgetItem *parent);
    QIcon itemIcon(const QString &name, const QString &object) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeToolButton(const QPoint &pos);
    void setDropMarker(const QRect &rect);
    void recolourHeadings();
    void setHeadingBar(QTreeWidgetItem *item, const QBrush &brush) const;
    QString objectOf(QTreeWidgetItem *item) const;

    QRect m_dropMarker;
    bool m_signalsEnabled = true;
    bool m_itemsTextEditable = false;
    QPointer<QWidget> m_toolButton;
    IconManagerInterface *m_icons;
};
