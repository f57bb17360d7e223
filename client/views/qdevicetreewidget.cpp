/*
 * Shows a device's objects as a tree and ties its entries to actions by object key. rebuild()
 * turns the device's menu into rows, makes the actions for them and then draws icons and
 * shortcuts. m_actions leads from a key to its action and serves icons and double clicks;
 * m_entries leads back from a key to its rows, is dropped when rows change and is made again by
 * the next action change.
 */
#include "client/views/qdevicetreewidget.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/actionshortcutmanagerinterface.h"
#include "client/base/inputdevicecontextinterface.h"
#include "client/base/kivinterface.h"
#include "client/views/qdeviceobjectnames.h"
#include "client/views/qxmltreewidgetitem.h"
#include "core/objects/ifdeviceinfo.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtXml/QDomDocument>

#include <functional>

namespace {

// Every entry in pre-order.
void forEachEntry(QTreeWidget *tree, const std::function<void(QXmlTreeWidgetItem *)> &visit)
{
    // Only items of ItemType may be cast to QXmlTreeWidgetItem. Others are not visited, but their
    // children still are.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        if (item->type() == QXmlTreeWidgetItem::ItemType)
            visit(static_cast<QXmlTreeWidgetItem *>(item));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
}

} // namespace

QDeviceTreeWidget::QDeviceTreeWidget(QWidget *parent, KivInterface *application,
                                     const QContextData &contextData)
    : QXmlTreeWidget(parent, nullptr)
{
    connectShortcuts(application);
    m_context.setBase(contextData);
    // Items may go with any change of rows (a new content, a caller's clear):
    // the index of entries must not outlive them.
    QAbstractItemModel *rows = model();
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, &QDeviceTreeWidget::dropEntries);
    connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, &QDeviceTreeWidget::dropEntries);
    // An insertion leaves the stored pointers usable but the index incomplete: new rows would miss
    // their action's changes.
    connect(rows, &QAbstractItemModel::rowsInserted, this, &QDeviceTreeWidget::dropEntries);
    connect(rows, &QAbstractItemModel::layoutChanged, this, &QDeviceTreeWidget::dropEntries);
}

void QDeviceTreeWidget::dropEntries()
{
    m_entries.clear();
    // The flag is needed beside the container, because a tree without any keys has a valid index
    // that is empty.
    m_entriesValid = false;
}

QDeviceTreeWidget::~QDeviceTreeWidget()
{
    // The actions must not report changes to a half-destroyed tree.
    for (QAction *action : std::as_const(m_actions))
        disconnect(action, nullptr, this, nullptr);
    // Nor the model, which empties itself while the base classes go.
    disconnect(model(), nullptr, this, nullptr);
}

void QDeviceTreeWidget::connectShortcuts(KivInterface *application)
{
    m_application = application;
    if (!application)
        return;
    setIconManager(application->icons());
    ActionShortcutManagerInterface *shortcuts = keyboardShortcuts(application);
    if (!shortcuts || shortcuts == m_shortcuts)
        return;
    m_shortcuts = shortcuts;
    connect(dynamic_cast<QObject *>(shortcuts), SIGNAL(shortcutsChanged()), this,
            SLOT(refreshShortcuts()), Qt::UniqueConnection);
    if (auto *input = dynamic_cast<QObject *>(application->input()))
        connect(input, SIGNAL(contextChanged(InputContext)), this, SLOT(refreshShortcuts()),
                Qt::UniqueConnection);
}

void QDeviceTreeWidget::setContext(const QContextData &contextData)
{
    // Rows are not filled again here, so a changed "archmode" alters the listed objects only at
    // the next rebuild().
    m_context.setBase(contextData);
    if (!m_actions.isEmpty())
        rebuildActions();
}

QDeviceTreeWidget::Mode QDeviceTreeWidget::mode() const
{
    switch (m_context.archMode()) {
    case 0:
        return LiveMode;
    case 1:
        return ArchiveMode;
    default:
        return BothModes;
    }
}

void QDeviceTreeWidget::rebuild(IfDeviceInfo *device, int archivePlayer)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    if (device)
        device->fillMenu(QString(), root, false, mode(), archivePlayer, true, QString());
    // The order matters: names go into the document before the rows are made from it, the actions
    // take their keys from the rows, and refreshIcons() takes its icons from the actions. A null
    // device leaves the document without entries, which empties the tree.
    QDeviceObjectNames::nameUnderHeadings(root);
    setContent(root, false);
    rebuildActions();
    refreshIcons();
    refreshShortcuts();
    expandAll();
}

void QDeviceTreeWidget::deleteActions()
{
    // The member is emptied before the first delete, so a lookup made meanwhile cannot return a
    // deleted action.
    const QHash<QString, QAction *> actions = std::exchange(m_actions, {});
    for (QAction *action : actions) {
        disconnect(action, nullptr, this, nullptr);
        delete action;
    }
}

void QDeviceTreeWidget::rebuildActions()
{
    if (!m_application)
        return;
    deleteActions();
    ActionManagerInterface *actions = m_application->actions();
    if (!actions)
        return;
    const QContextData params = m_context.flatten();
    forEachEntry(this, [&](QXmlTreeWidgetItem *item) {
        const QString key = item->object();
        // Rows with the same key share one action, made for the first of them.
        if (key.isEmpty() || m_actions.contains(key))
            return;
        QAction *action = actions->createAction(this, key, params);
        if (!action)
            return;
        connect(action, &QAction::changed, this, &QDeviceTreeWidget::actionChanged);
        // Lets actionChanged() get from the sender to its rows.
        action->setData(key);
        m_actions.insert(key, action);
    });
}

void QDeviceTreeWidget::refreshIcons()
{
    forEachEntry(this, [&](QXmlTreeWidgetItem *item) {
        if (QAction *action = m_actions.value(item->object()))
            item->setIcon(0, action->icon());
    });
}

void QDeviceTreeWidget::refreshShortcuts()
{
    showShortcuts(m_shortcuts);
}

void QDeviceTreeWidget::actionChanged()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    // The walk is put off until an action changes, so a series of changes between two row changes
    // costs one walk.
    if (!m_entriesValid) {
        forEachEntry(this, [&](QXmlTreeWidgetItem *item) {
            if (!item->object().isEmpty())
                m_entries.insert(item->object(), item);
        });
        m_entriesValid = true;
    }
    const QString key = action->data().toString();
    const QIcon icon = action->icon();
    // Equal keys lie next to each other in a QMultiHash, so the loop ends at the first different
    // key, having reached every row of this one.
    for (auto it = m_entries.constFind(key); it != m_entries.cend() && it.key() == key; ++it)
        it.value()->setIcon(0, icon);
}

void QDeviceTreeWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QXmlTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Looked up only after the base class has handled the event, so no item pointer is held across
    // that call.
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    if (!item || item->type() != QXmlTreeWidgetItem::ItemType)
        return;
    const QString key = static_cast<QXmlTreeWidgetItem *>(item)->object();
    if (QAction *action = key.isEmpty() ? nullptr : m_actions.value(key))
        action->trigger();
}

void QDeviceTreeWidget::resizeEvent(QResizeEvent *event)
{
    QXmlTreeWidget::resizeEvent(event);
    if (columnCount() > 1) {
        setColumnWidth(1, ShortcutColumnWidth);
        // The first column takes what the fixed shortcut column leaves: 300 pixels split into 250
        // and 50.
        setColumnWidth(0, contentsRect().width() - ShortcutColumnWidth);
    }
}
