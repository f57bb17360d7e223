/*
 * Shows a tree of "item" elements and reports what the user does with the entries by object id.
 * setContent() builds the entries recursively; an entry without an id is a heading, drawn with a
 * bar and not selectable. Lookups go through walk(), in the order the entries are listed.
 * m_signalsEnabled is switched off around the tree's own changes, because Qt announces these
 * through the same signals as the user's. Drops are only reported; the entries stay where they
 * are.
 */
#include "client/views/qxmltreewidget.h"

#include "client/app/qiconmanager.h"
#include "client/base/actionshortcutmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/qobjectid.h"
#include "client/views/qxmltreewidgetitem.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHeaderView>

#include <algorithm>
#include <functional>

namespace {
// For entries with an object id. Drop is left out, and the checkable flag shows no box as long as
// no check state is set.
const Qt::ItemFlags ObjectFlags =
    Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

// Visits an entry before its children. `stop` is shared by all levels of the recursion, so one
// true answer ends the whole walk.
void forEachItem(QTreeWidgetItem *item, const std::function<bool(QTreeWidgetItem *)> &visit,
                 bool &stop)
{
    if (stop)
        return;
    if (visit(item)) {
        stop = true;
        return;
    }
    for (int i = 0; i < item->childCount() && !stop; ++i)
        forEachItem(item->child(i), visit, stop);
}

// Visits the entries in pre-order until `visit` answers true.
void walk(const QTreeWidget *tree, const std::function<bool(QTreeWidgetItem *)> &visit)
{
    bool stop = false;
    for (int i = 0; i < tree->topLevelItemCount() && !stop; ++i)
        forEachItem(tree->topLevelItem(i), visit, stop);
}

// A heading's bar: a little of the text colour mixed into the base, so that
// the tree's own text reads on it in any look (a fixed light grey hid the
// light text of a dark style sheet).
QBrush headingBrush(const QPalette &palette)
{
    constexpr float TextShare = 0.2f;
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // Worked per channel: a black base (0) with white text (1) gives 0.2, a white base with black
    // text gives 0.8.
    const auto mix = [](float b, float t) { return b + (t - b) * TextShare; };
    return QColor::fromRgbF(mix(base.redF(), text.redF()), mix(base.greenF(), text.greenF()),
                            mix(base.blueF(), text.blueF()));
}
} // namespace

QXmlTreeWidget::QXmlTreeWidget(QWidget *parent, IconManagerInterface *icons)
    : QTreeWidget(parent), m_icons(icons)
{
    // The base class's signal carries items; this class has a signal of the same name that carries
    // an object id.
    connect(this, qOverload<QTreeWidgetItem *, QTreeWidgetItem *>(&QTreeWidget::currentItemChanged),
            this, &QXmlTreeWidget::onCurrentItemChanged);
    connect(this, &QTreeWidget::itemChanged, this, &QXmlTreeWidget::onItemChanged);
    // Move events are needed without a pressed button too, so that the tool button follows the
    // pointer from row to row.
    setMouseTracking(true);
    setAlternatingRowColors(true);
    setRootIsDecorated(false);
    setIndentation(15);
    setDragEnabled(true);
    setAnimated(true);
}

QXmlTreeWidget::~QXmlTreeWidget() = default;

// Replaces all entries. One element with another tag name, at any depth, makes the whole call fail
// and leaves the tree empty rather than half filled.
bool QXmlTreeWidget::setContent(const QDomElement &element, bool showRoot)
{
    m_signalsEnabled = false;
    clear();
    // The marker is a rectangle of a row that no longer exists.
    m_dropMarker = QRect();
    const bool ok = showRoot ? addItem(element, nullptr) : addChildren(element, nullptr);
    if (!ok)
        clear();
    m_signalsEnabled = true;
    return ok;
}

bool QXmlTreeWidget::addChildren(const QDomElement &element, QTreeWidgetItem *parent)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (!addItem(child, parent))
            return false;
    }
    return true;
}

bool QXmlTreeWidget::addItem(const QDomElement &element, QTreeWidgetItem *parent)
{
    if (element.tagName() != QLatin1String("item"))
        return false;
    // The new item belongs to the tree from here on, so a failure further down leaves it in place
    // until setContent() clears everything.
    auto *item = parent ? new QXmlTreeWidgetItem(parent) : new QXmlTreeWidgetItem(this);
    const QString text = element.attribute(QStringLiteral("text"));
    const QString additional = element.attribute(QStringLiteral("additionalText"));
    const QString icon = element.attribute(QStringLiteral("icon"));
    const QString object = element.attribute(QStringLiteral("object"));
    if (!text.isEmpty())
        item->setText(0, translateIfAvailable(text));
    if (!additional.isEmpty() && columnCount() > 1)
        item->setText(1, additional);
    if (!object.isEmpty()) {
        item->setFlags(m_itemsTextEditable ? ObjectFlags | Qt::ItemIsEditable : ObjectFlags);
        item->setObject(object);
    } else {
        // A heading can be neither selected nor dragged.
        item->setFlags(Qt::ItemIsEnabled);
        QFont font = item->font(0);
        font.setItalic(true);
        item->setFont(0, font);
        setHeadingBar(item, headingBrush(palette()));
    }
    if (!icon.isEmpty())
        item->setIcon(0, itemIcon(icon, object));
    return addChildren(element, item);
}

// Setting a background makes Qt send itemChanged for column 0, which onItemChanged() would report
// as an edited text; hence the switched-off signals. The earlier state is restored instead of
// plain true, so that a call made while they are already off does not switch them on.
void QXmlTreeWidget::recolourHeadings()
{
    const QBrush brush = headingBrush(palette());
    const bool wereEnabled = m_signalsEnabled;
    m_signalsEnabled = false;
    walk(this, [&](QTreeWidgetItem *item) {
        if (item->type() == QXmlTreeWidgetItem::ItemType && objectOf(item).isEmpty())
            setHeadingBar(item, brush);
        return false;
    });
    m_signalsEnabled = wereEnabled;
}

void QXmlTreeWidget::setHeadingBar(QTreeWidgetItem *item, const QBrush &brush) const
{
    // Every column: the bar spans the whole row, the shortcut column too.
    for (int column = 0; column < std::max(columnCount(), 1); ++column)
        item->setBackground(column, brush);
}

// Falls back to kivIcon() when no icon manager is set.
QIcon QXmlTreeWidget::itemIcon(const QString &name, const QString &) const
{
    if (m_icons)
        return m_icons->icon(name, IconManagerInterface::Plain);
    return kivIcon(nullptr, name);
}

// Takes ownership of the button and deletes the previous one first, so the button already set must
// not be passed again. Null just removes it.
void QXmlTreeWidget::setItemToolButton(QWidget *button)
{
    delete m_toolButton;
    m_toolButton = button;
    if (!button)
        return;
    button->setParent(this);
    button->hide();
    // Any widget can be placed on the rows, but only a real button has a click to forward.
    if (auto *b = qobject_cast<QAbstractButton *>(button))
        connect(b, &QAbstractButton::clicked, this, &QXmlTreeWidget::onToolButtonClicked);
}

void QXmlTreeWidget::setItemsTextEditable(bool editable)
{
    if (editable == m_itemsTextEditable)
        return;
    // addItem() reads this as well, so entries filled in later get the same setting.
    m_itemsTextEditable = editable;
    const bool wereEnabled = m_signalsEnabled;
    m_signalsEnabled = false;
    walk(this, [editable](QTreeWidgetItem *item) {
        auto *xmlItem = static_cast<QXmlTreeWidgetItem *>(item);
        // Headings do not become editable. Switching off needs no such test, as removing a flag
        // that is not set changes nothing.
        if (editable && !xmlItem->object().isEmpty())
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        else if (!editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        return false;
    });
    m_signalsEnabled = wereEnabled;
}

// With duplicate ids the first in walk order wins. An empty id would match an entry that has none,
// which is why setCurrentObject() and editItem() deal with it before they call this.
QXmlTreeWidgetItem *QXmlTreeWidget::findItem(const QString &object) const
{
    QXmlTreeWidgetItem *found = nullptr;
    walk(this, [&](QTreeWidgetItem *item) {
        auto *xmlItem = static_cast<QXmlTreeWidgetItem *>(item);
        if (xmlItem->object() == object) {
            found = xmlItem;
            return true;
        }
        return false;
    });
    return found;
}

// Counts from 0 over all levels, headings included: with one heading and two children, 0 is the
// heading and 2 the second child. A heading or a number out of range gives an empty string.
QString QXmlTreeWidget::objectAt(int n) const
{
    QString result;
    int index = 0;
    walk(this, [&](QTreeWidgetItem *item) {
        if (index++ == n) {
            result = objectOf(item);
            return true;
        }
        return false;
    });
    return result;
}

void QXmlTreeWidget::showShortcuts(ActionShortcutManagerInterface *shortcuts)
{
    if (columnCount() <= 1 || !shortcuts)
        return;
    walk(this, [&](QTreeWidgetItem *item) {
        const QString object = objectOf(item);
        if (!object.isEmpty()) {
            // Key 0 means no shortcut and empties the cell. These changes are in column 1, which
            // onItemChanged() ignores, so the signals can stay on.
            const int key = shortcuts->shortcutForAction(object);
            item->setText(1, key ? QKeySequence(key).toString(QKeySequence::PortableText)
                                 : QString());
        }
        return false;
    });
}

QString QXmlTreeWidget::objectAt(const QModelIndex &index) const
{
    return index.isValid() ? objectOf(itemFromIndex(index)) : QString();
}

QString QXmlTreeWidget::objectOf(QTreeWidgetItem *item) const
{
    // The type check has to come before the cast, which does no check of its own.
    if (!item || item->type() != QXmlTreeWidgetItem::ItemType)
        return {};
    return static_cast<QXmlTreeWidgetItem *>(item)->object();
}

QString QXmlTreeWidget::currentObject() const
{
    return objectOf(currentItem());
}

// An empty id clears the current entry and counts as success; an unknown one returns false and
// keeps the current entry.
bool QXmlTreeWidget::setCurrentObject(const QString &object)
{
    if (object.isEmpty()) {
        setCurrentItem(nullptr);
        return true;
    }
    QXmlTreeWidgetItem *item = findItem(object);
    if (!item)
        return false;
    setCurrentItem(item);
    return true;
}

bool QXmlTreeWidget::editItem(const QString &object)
{
    QXmlTreeWidgetItem *item = object.isEmpty() ? nullptr : findItem(object);
    if (!item)
        return false;
    QTreeWidget::editItem(item, 0);
    return true;
}

// Without acceptForeignDrops the text has to be the id of an entry in this tree.
bool QXmlTreeWidget::acceptsDrop(const QString &text) const
{
    return acceptForeignDrops || findItem(text);
}

void QXmlTreeWidget::onCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    // Losing the current entry, as when it is set to null, is not reported.
    if (current && m_signalsEnabled)
        emit currentItemChanged(objectOf(current));
}

void QXmlTreeWidget::onItemChanged(QTreeWidgetItem *item, int column)
{
    // Qt sends this signal for icon, font, flag and background changes too, not just for text.
    // Code here that makes such changes to column 0 has to switch m_signalsEnabled off first.
    if (column == 0 && m_signalsEnabled)
        emit itemTextEdited(objectOf(item), item->text(0));
}

void QXmlTreeWidget::onToolButtonClicked()
{
    if (!m_toolButton)
        return;
    // The button is positioned in the tree's coordinates while itemAt() expects the viewport's, so
    // this undoes the shift made in placeToolButton(). The button's centre lies inside its row.
    QTreeWidgetItem *item = itemAt(m_toolButton->geometry().center() - viewport()->pos());
    if (item)
        emit toolButtonClicked(objectOf(item));
}

void QXmlTreeWidget::placeToolButton(const QPoint &pos)
{
    if (!m_toolButton)
        return;
    QTreeWidgetItem *item = itemAt(pos);
    const QRect rect = item ? visualItemRect(item) : QRect();
    // Also covers the space below the last entry, where there is no item and the rectangle is
    // invalid.
    if (!rect.isValid() || !rect.contains(pos)) {
        m_toolButton->hide();
        return;
    }
    QRect square = rect;
    // Keeps only the right end of the row, about as wide as it is high: with right() at 199 and a
    // height of 20 the button starts at 179.
    square.setLeft(rect.right() - rect.height());
    m_toolButton->setGeometry(square.translated(viewport()->pos()));
    m_toolButton->show();
    m_toolButton->raise();
}

void QXmlTreeWidget::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first, so the current entry is already updated when the click is
    // reported. Its signals may lead a listener to refill the tree, so the item is looked up only
    // afterwards.
    QTreeWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    placeToolButton(pos);
    QTreeWidgetItem *item = itemAt(pos);
    if (!item)
        return;
    if (event->button() == Qt::LeftButton)
        emit itemLeftClicked(objectOf(item));
    else if (event->button() == Qt::RightButton)
        emit itemRightClicked(objectOf(item));
}

void QXmlTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    QTreeWidget::mouseMoveEvent(event);
    placeToolButton(event->position().toPoint());
}

void QXmlTreeWidget::leaveEvent(QEvent *event)
{
    QTreeWidget::leaveEvent(event);
    // Moving onto the button also leaves the tree; hiding it then would make it impossible to
    // click.
    if (m_toolButton && !m_toolButton->underMouse())
        m_toolButton->hide();
}

void QXmlTreeWidget::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    // Its row may have moved or changed width; the next mouse move places it again.
    if (m_toolButton)
        m_toolButton->hide();
}

void QXmlTreeWidget::changeEvent(QEvent *event)
{
    QTreeWidget::changeEvent(event);
    // A style sheet sets the palette when it polishes the tree, often after
    // the headings were made, and may change at any time.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        recolourHeadings();
}

// Drags the object id as plain text instead of Qt's own item data. The drag and drop handlers
// below read that text.
void QXmlTreeWidget::startDrag(Qt::DropActions supportedActions)
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    auto *mime = new QMimeData;
    mime->setText(objectOf(item));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(item->icon(0).pixmap(16, 16, QIcon::Normal, QIcon::Off));
    // The middle of the 16 by 16 icon.
    drag->setHotSpot(QPoint(8, 8));
    drag->exec(supportedActions, Qt::CopyAction);
}

void QXmlTreeWidget::setDropMarker(const QRect &rect)
{
    // Drag moves arrive in quick succession; repainting only when the row changes saves work.
    if (rect == m_dropMarker)
        return;
    m_dropMarker = rect;
    viewport()->update();
}

void QXmlTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // A refusal here applies to the whole drag over this tree; dragMoveEvent() looks only at the
    // position.
    if (!event->mimeData()->hasText() || !acceptsDrop(event->mimeData()->text())) {
        event->ignore();
        return;
    }
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    setDropMarker(item ? visualItemRect(item) : QRect());
    event->acceptProposedAction();
}

void QXmlTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    // Only entries with an object id are targets. Headings and empty space accept a drop just when
    // acceptForeignDrops is set.
    if (item && !objectOf(item).isEmpty()) {
        setDropMarker(visualItemRect(item));
        event->acceptProposedAction();
    } else if (acceptForeignDrops) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void QXmlTreeWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropMarker(QRect());
    QTreeWidget::dragLeaveEvent(event);
}

void QXmlTreeWidget::dropEvent(QDropEvent *event)
{
    // Removed first, so that the line disappears however the drop ends.
    setDropMarker(QRect());
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const QString text = event->mimeData()->text();
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // A drop of one of the tree's own entries onto an entry gives two signals, this one and then
    // objectDropped(); a foreign text or a drop on empty space gives only the second. The target's
    // id is empty for a heading.
    if (target && findItem(text))
        emit itemDroppedOnAnother(text, objectOf(target));
    emit objectDropped(text);
    // The tree's own model is never rearranged by a drop: the owner of the
    // catalogue decides and fills the tree again.
    event->acceptProposedAction();
}

void QXmlTreeWidget::paintEvent(QPaintEvent *event)
{
    // The rows are painted first, as the line would otherwise be covered. It runs along the lower
    // edge of the marked row.
    QTreeWidget::paintEvent(event);
    if (m_dropMarker.isNull())
        return;
    // A scroll area's content is drawn on its viewport, not on the widget itself.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawLine(m_dropMarker.bottomLeft(), m_dropMarker.bottomRight());
}
