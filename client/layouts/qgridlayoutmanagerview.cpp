/*
 * Shows the layout manager's tree, narrowed by a combo box to one group, and turns clicks, edits,
 * drops and menu picks into calls on the layout manager, the recorder tree controller or the
 * window's state. Changes come back as layoutChanged: refresh() then reads the tree again, fills
 * the combo box and lets currentGroupChanged() fill the tree widget. When the entry that was
 * current is gone, that step also picks another layout for the window. Menu actions on groups and
 * recorders need the tree controller, which exists only when the core supplies the "DvrController"
 * plugin.
 */
#include "client/layouts/qgridlayoutmanagerview.h"

#include "client/app/qwindowmanager.h"
#include "client/base/actionshortcutmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/ifdvrcontrollertree.h"
#include "client/base/inputdevicecontextinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qobjectid.h"
#include "client/base/qxmlutils.h"
#include "client/base/settingsinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/base/windowstateinterface.h"
#include "client/config/qdvrtreecontroller.h"
#include "client/config/qeditdvrdialog.h"
#include "client/config/qnewdvrdialog.h"
#include "client/layouts/qdvrgridlayoutmanager.h"
#include "client/views/qgeticondialog.h"
#include "client/views/qxmlaction.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmlmenu.h"
#include "client/views/qxmltreewidget.h"
#include "client/views/qxmltreewidgetitem.h"
#include "core/app/ifapp.h"
#include "core/app/ifplugin.h"

#include <QtGui/QCursor>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <functional>

namespace {
// The root carries this id as it stands, without the "layoutGroup." prefix of the entries below
// it, so code that strips or tests the prefix has to handle it separately.
const QString RootId = QStringLiteral("group.root");
const QString LastSelectedKey = QStringLiteral("lastSelectedLayout");
const QString ManagerViewObjectAttribute = QStringLiteral("object");
// Display time of a layout added from the context menu, in seconds.
constexpr int NewLayoutDisplayTime = 5;
// Width of the shortcut column when the tree shows one.
constexpr int ShortcutColumnWidth = 50;

bool askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    // Closing the box without a choice counts as No.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

} // namespace

// The pointers own nothing: the widgets are children of the view, directly or through
// headerWidget, and Qt deletes them with it.
struct QGridLayoutManagerView::Ui
{
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *headerWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QXmlComboBox *comboBox = nullptr;
    QXmlTreeWidget *treeWidget = nullptr;

    void setupUi(QWidget *view)
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("QGridLayoutManagerViewClass"));
        view->resize(494, 551);
        view->setWindowTitle(QGridLayoutManagerView::tr("QGridLayoutManagerView"));
        verticalLayout = new QVBoxLayout(view);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(2, 2, 2, 2);
        headerWidget = new QWidget(view);
        headerWidget->setObjectName(QStringLiteral("headerWidget"));
        horizontalLayout = new QHBoxLayout(headerWidget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        horizontalLayout->setContentsMargins(2, 2, 2, 2);
        comboBox = new QXmlComboBox(headerWidget);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        horizontalLayout->addWidget(comboBox);
        verticalLayout->addWidget(headerWidget);
        treeWidget = new QXmlTreeWidget(view);
        treeWidget->setObjectName(QStringLiteral("treeWidget"));
        // Qt's own edit triggers are off, so a double click or key does not start a rename through
        // them; this view opens the editor with editItem().
        treeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
        treeWidget->setHeaderHidden(true);
        treeWidget->setHeaderLabel(QGridLayoutManagerView::tr("Layouts"));
        verticalLayout->addWidget(treeWidget);
    }
};

QGridLayoutManagerView::QGridLayoutManagerView(KivInterface *application, const QString &id,
                                               LocalSettingsInterface *localSettings,
                                               GlobalSettingsInterface *globalSettings,
                                               const QContextData &context, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, context, parent),
      m_window(context.value(QStringLiteral("window")).toString()), m_ui(std::make_unique<Ui>())
{
    m_ui->setupUi(this);
    QXmlTreeWidget *tree = m_ui->treeWidget;

    // A view without a window has no current layout to follow and none to change on a click, so
    // both links are left out. windowState() returns null in that case.
    if (!m_window.isEmpty()) {
        if (auto *state = dynamic_cast<QObject *>(windowState()))
            connect(state, SIGNAL(currentViewChanged(QString)), this, SLOT(setCurrentLayout(QString)));
        connect(tree, &QXmlTreeWidget::itemLeftClicked, this,
                &QGridLayoutManagerView::changeCurrentViewForWindow);
    }
    if (auto *layouts = dynamic_cast<QObject *>(application ? application->layouts() : nullptr))
        connect(layouts, SIGNAL(layoutChanged(QString, int)), this, SLOT(refresh(QString, int)));
    connect(tree, &QXmlTreeWidget::itemTextEdited, this, &QGridLayoutManagerView::onItemTextEdited);
    connect(tree, &QXmlTreeWidget::itemDroppedOnAnother, this, &QGridLayoutManagerView::moveElement);
    connect(tree, &QXmlTreeWidget::itemRightClicked, this,
            &QGridLayoutManagerView::contextMenuForItem);
    connect(tree, &QXmlTreeWidget::toolButtonClicked, this,
            &QGridLayoutManagerView::showLayoutOnMonitor);
    connect(m_ui->comboBox, &QXmlComboBox::currentItemChanged, this,
            &QGridLayoutManagerView::currentGroupChanged);
    tree->setDragDropMode(QAbstractItemView::DragDrop);
    tree->setItemsTextEditable(true);

    // Without a shortcut manager the two connections are skipped, and refreshShortcuts() passes
    // null to the tree.
    m_shortcuts = keyboardShortcuts(application);
    if (m_shortcuts) {
        connect(dynamic_cast<QObject *>(m_shortcuts), SIGNAL(shortcutsChanged()), this,
                SLOT(refreshShortcuts()));
        if (auto *input = dynamic_cast<QObject *>(application->input()))
            connect(input, SIGNAL(contextChanged(InputContext)), this, SLOT(refreshShortcuts()));
    }

    IfApp *core = application ? application->core() : nullptr;
    IfPluginManager *corePlugins = core ? core->pluginManager() : nullptr;
    void *controller = nullptr;
    if (corePlugins && corePlugins->queryPlugin(QStringLiteral("DvrController"),
                                                IfDvrControllerTree::IID, &controller)) {
        // The plugin arrives as an untyped pointer; the cast holds because the id asked for is
        // that of IfDvrControllerTree. Both members are set together, so code that has found
        // m_treeController non-null may use m_dvrController as well.
        m_dvrController = static_cast<IfDvrControllerTree *>(controller);
        m_treeController = new QDvrTreeController(application, m_dvrController, this);
    }

    IconManagerInterface *icons = application ? application->icons() : nullptr;
    tree->setIconManager(icons);
    m_ui->comboBox->setIconManager(icons);
    // The first fill waits until the connections and icon managers are in place. It can already
    // change the window's view, because a tree without a current entry makes currentGroupChanged()
    // choose a layout.
    refresh(RootId, 0);

    auto *windows = dynamic_cast<QWindowManager *>(application ? application->windows() : nullptr);
    // The button that sends a layout to a chosen window is added only when at least two startup
    // windows are enabled. Its clicks arrive in showLayoutOnMonitor().
    if (windows && windows->enabledStartupWindowCount() >= 2) {
        auto *button = new QToolButton();
        button->setObjectName(QStringLiteral("transparentButton"));
        button->setAutoRaise(true);
        if (icons)
            button->setIcon(icons->icon(QStringLiteral("disconnect"), IconManagerInterface::Plain));
        tree->setItemToolButton(button);
    }
}

// Defined here because destroying m_ui needs the complete Ui type, which only this source file
// has.
QGridLayoutManagerView::~QGridLayoutManagerView() = default;

QXmlComboBox *QGridLayoutManagerView::comboBox() const
{
    return m_ui->comboBox;
}

QXmlTreeWidget *QGridLayoutManagerView::treeWidget() const
{
    return m_ui->treeWidget;
}

// Null stands for a view without a window or an application without a window manager; callers test
// for it before setting a view.
WindowStateInterface *QGridLayoutManagerView::windowState() const
{
    WindowManagerInterface *windows = application() ? application()->windows() : nullptr;
    if (m_window.isEmpty() || !windows)
        return nullptr;
    return windows->windowState(m_window);
}

void QGridLayoutManagerView::refresh(const QString &object, int reason)
{
    // A new name changes one entry's text, written here in place. A rename
    // made in this tree arrives while its editor commits, before the editor
    // is closed: building the tree anew then would take the editor away from
    // under the view.
    if (reason == QDvrGridLayoutManager::TextChanged && showNewText(object))
        return;
    // Read before setContent() replaces the entries, so that the same group can be selected again
    // below. On the first fill nothing is selected yet and the root is used.
    QString group = m_ui->comboBox->selectedObject();
    if (group.isEmpty())
        group = RootId;
    GridLayoutManagerInterface *layouts = application() ? application()->layouts() : nullptr;
    m_layoutTree = layouts ? layouts->layoutTree() : QDomElement();

    // Copies of a QDomElement share one node. Without the deep clone, the filter would take the
    // layouts out of m_layoutTree itself, and the tree widget would have nothing but groups to
    // show.
    const QDomElement groups = m_layoutTree.cloneNode(true).toElement();
    removeElementsWithoutAttribute(groups, QStringLiteral("group"));
    m_ui->comboBox->setContent(groups, true);
    m_ui->comboBox->setSelectedObjectNoSignals(group);

    // The selection above was made without signals, so the tree has to be filled by a direct call.
    currentGroupChanged(group);
    refreshShortcuts();
}

// False tells refresh() to rebuild everything, which also covers an entry the tree does not show
// at present.
bool QGridLayoutManagerView::showNewText(const QString &object)
{
    GridLayoutManagerInterface *layouts = application() ? application()->layouts() : nullptr;
    QXmlTreeWidget *tree = m_ui->treeWidget;
    // Groups are listed in the combo box too: those are built anew.
    QXmlTreeWidgetItem *item = object.isEmpty() ? nullptr : tree->findItem(object);
    if (!layouts || !item || m_ui->comboBox->tree()->findItem(object))
        return false;
    // Not reported back as an edit of the entry.
    const QSignalBlocker blocker(tree);
    item->setText(0, layouts->text(object));
    return true;
}

void QGridLayoutManagerView::currentGroupChanged(const QString &group)
{
    QXmlTreeWidget *tree = m_ui->treeWidget;
    // Taken before setContent() replaces the items. If the same entry exists in the new content it
    // becomes current again and the window keeps its view.
    const QString remembered = tree->currentObject();
    const QDomElement found = findObjectElement(m_layoutTree, group, true);
    // A group that is no longer in the tree falls back to the whole tree, so the view does not go
    // blank after a group was removed.
    tree->setContent(found.isNull() ? m_layoutTree : found, true);
    tree->expandAll();
    tree->setCurrentObject(remembered);
    if (tree->currentItem())
        return;

    const QString last =
        localSettings() ? localSettings()->value(LastSelectedKey, QString()).toString() : QString();
    GridLayoutManagerInterface *layouts = application() ? application()->layouts() : nullptr;
    // The stored id may name a layout deleted since, hence the check with the manager. It is also
    // empty after an "allCameras" layout was shown, and then the default is chosen.
    if (last.isEmpty() || !layouts || !layouts->contains(last))
        selectDefaultLayout(found.isNull() ? m_layoutTree : found);
    else
        changeCurrentViewForWindow(last);
}

// Searches in three steps: the first child of the given element, then the first filled group at
// the top level, then the first filled "layoutGroup" entry. The result becomes both the tree's
// current entry and the window's view. A null element is allowed; it fails the first step and the
// search goes on.
void QGridLayoutManagerView::selectDefaultLayout(const QDomElement &element)
{
    const auto containsAllCameras = [](const QDomElement &e) {
        return e.attribute(ManagerViewObjectAttribute).contains(QLatin1String("allCameras"));
    };
    QString choice;
    bool chosen = false;
    // The root is left to the next loop, which looks inside the groups below it.
    if (element.attribute(ManagerViewObjectAttribute) != RootId && containsAllCameras(element.firstChildElement())) {
        choice = element.firstChildElement().attribute(ManagerViewObjectAttribute);
        chosen = true;
    }
    if (!chosen) {
        for (QDomElement e = m_layoutTree.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (!e.hasAttribute(QStringLiteral("group")) || e.firstChildElement().isNull())
                continue;
            // The first filled group decides alone: if it does not begin with an "allCameras"
            // layout, the current entry and the window's view stay as they are, and later groups
            // are not tried.
            if (!containsAllCameras(e.firstChildElement()))
                return;
            choice = e.firstChildElement().attribute(ManagerViewObjectAttribute);
            chosen = true;
            break;
        }
    }
    // Reached only when no top-level element with a "group" attribute has children. Here the last
    // child is taken, not the first.
    if (!chosen) {
        for (QDomElement e = m_layoutTree.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (!e.firstChildElement().isNull() &&
                e.attribute(ManagerViewObjectAttribute).startsWith(QLatin1String("layoutGroup"))) {
                choice = e.lastChildElement().attribute(ManagerViewObjectAttribute);
                break;
            }
        }
    }
    m_ui->treeWidget->setCurrentObject(choice);
    if (WindowStateInterface *state = windowState())
        state->setView(choice);
}

void QGridLayoutManagerView::setCurrentLayout(const QString &newLayout)
{
    m_ui->treeWidget->setCurrentObject(newLayout);
    if (!localSettings())
        return;
    // An "allCameras" layout is stored as an empty value, which makes currentGroupChanged() choose
    // the default afresh. A "video." view leaves the stored value alone: after "layout.a" and then
    // "video.b", "layout.a" is still remembered.
    if (newLayout.contains(QLatin1String("allCameras")))
        localSettings()->setValue(LastSelectedKey, QString());
    else if (!newLayout.startsWith(QLatin1String("video.")))
        localSettings()->setValue(LastSelectedKey, newLayout);
}

void QGridLayoutManagerView::changeCurrentViewForWindow(const QString &view)
{
    if (WindowStateInterface *state = windowState())
        state->setView(view);
    // Everything from "tarn" to the end of the id is used as the device id, so "layoutGroup.tarn1"
    // selects the device "tarn1". This happens for a view without a window too.
    const qsizetype tarn = view.indexOf(QLatin1String("tarn"));
    CurrentItemInterface *current = application() ? application()->current() : nullptr;
    if (tarn >= 0 && current)
        current->setDevice(view.mid(tarn));
}

void QGridLayoutManagerView::onItemTextEdited(const QString &object, const QString &text)
{
    GridLayoutManagerInterface *layouts = application() ? application()->layouts() : nullptr;
    if (object.isEmpty() || !layouts)
        return;
    if (text.trimmed().isEmpty()) {
        // A layout without a name could not be told from the others: it
        // keeps its old one, which the entry shows again (in place: the
        // editor is still committing).
        if (QXmlTreeWidgetItem *item = m_ui->treeWidget->findItem(object)) {
            // Blocked so that putting the old name back is not reported as another edit, which
            // would call this method again.
            const QSignalBlocker blocker(m_ui->treeWidget);
            item->setText(0, layouts->text(object));
        }
        return;
    }
    // The tree is not touched here: the manager's change signal leads to refresh(), which writes
    // the new text into the entry. Trimming serves the test above only, so spaces around a name
    // are passed on.
    layouts->setText(object, text);
}

// Collects the actions that apply to the entry, runs the menu and then compares the chosen action
// with each pointer. An action that was not offered stays null and cannot match, because a null
// choice has returned before the comparisons.
void QGridLayoutManagerView::contextMenuForItem(const QString &object)
{
    KivInterface *app = application();
    GridLayoutManagerInterface *layouts = app ? app->layouts() : nullptr;
    if (!layouts)
        return;
    IconManagerInterface *icons = app->icons();
    const auto icon = [icons](const char *name) {
        return icons ? icons->icon(QString::fromLatin1(name), IconManagerInterface::Plain) : QIcon();
    };
    QXmlTreeWidgetItem *item = m_ui->treeWidget->findItem(object);
    QString stripped = object;
    stripped.remove(QStringLiteral("layoutGroup."));
    // "layoutGroup.group.2" becomes "group.2" and counts as a group, and "layoutGroup.tarn1"
    // becomes "tarn1" and counts as a recorder. A layout's own id still contains "layout" after
    // the prefix is gone and is neither. The controller is part of the test, so the group and
    // recorder actions below can use it unchecked.
    const bool recorderEntries = item && m_treeController && !stripped.contains(QLatin1String("layout"));
    const bool groupCase = recorderEntries && stripped.startsWith(QLatin1String("group"));
    const bool dvrCase = recorderEntries && !stripped.startsWith(QLatin1String("group"));

    QMenu menu(this);
    QAction *addGroupAction = nullptr, *editGroupAction = nullptr, *removeGroupAction = nullptr;
    QAction *addDvrAction = nullptr, *editDvrAction = nullptr, *removeDvrAction = nullptr;
    if (groupCase) {
        addGroupAction = menu.addAction(icon("add"), tr("Add group ..."));
        if (stripped != RootId)
            editGroupAction = menu.addAction(icon("edit"), tr("Edit group ..."));
        // Removal is offered only for a group with nothing below it.
        if (item->childCount() == 0)
            removeGroupAction = menu.addAction(icon("delete"), tr("Remove group"));
        menu.addSeparator();
        addDvrAction = menu.addAction(icon("add"), tr("Add DVR ..."));
    }
    if (dvrCase) {
        editDvrAction = menu.addAction(icon("edit"), tr("Edit DVR ..."));
        removeDvrAction = menu.addAction(icon("delete"), tr("Remove DVR"));
    }
    if (groupCase || dvrCase)
        menu.addSeparator();

    QXmlMenu *addLayoutMenu = nullptr;
    if (layouts->canAddChild(object)) {
        addLayoutMenu = new QXmlMenu(app, &menu);
        // The submenu works on its own copy of the standard layouts, so nothing it does to the
        // elements can reach the manager's.
        addLayoutMenu->setContent(layouts->standardLayouts().cloneNode(true).toElement());
        addLayoutMenu->setTitle(tr("Add layout"));
        addLayoutMenu->setIcon(icon("add"));
        menu.addMenu(addLayoutMenu);
    }
    QAction *deleteAction = layouts->canDelete(object) ? menu.addAction(icon("delete"), tr("Delete")) : nullptr;
    menu.addSeparator();
    QAction *editNameAction = nullptr, *displayTimeAction = nullptr, *changeIconAction = nullptr;
    if (layouts->canModifyData(object)) {
        editNameAction = menu.addAction(icon("edit"), tr("Edit name..."));
        if (!layouts->isGroup(object))
            displayTimeAction = menu.addAction(icon("time"), tr("Display time..."));
        changeIconAction = menu.addAction(icon("icon"), tr("Change icon..."));
    }
    QAction *shortcutAction = nullptr;
    AdminManagerInterface *admin = app->admin();
    // Ids of layout groups begin with "layout" as well, so a shortcut can be assigned to a group
    // as to a single layout.
    if (admin && admin->isLoggedIn() && object.startsWith(QLatin1String("layout")))
        shortcutAction = menu.addAction(icon("keyboard"), tr("Assign shortcut ..."));

    const QList<QAction *> entries = menu.actions();
    // Separators were added without regard to what follows them, so a menu may hold nothing else;
    // it is then not opened.
    if (std::none_of(entries.cbegin(), entries.cend(), [](QAction *a) { return !a->isSeparator(); }))
        return;
    QAction *chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;

    const QString itemText = item ? item->text(0) : QString();
    // exec() also returns an action picked in the submenu. Those entries have no pointers here and
    // are told by their type, so this test comes before the comparisons.
    if (auto *standard = qobject_cast<QXmlAction *>(chosen)) {
        addLayout(object, standard->object(), standard->text());
    } else if (chosen == deleteAction) {
        removeCurrentElement();
    } else if (chosen == editNameAction) {
        if (!object.isEmpty() && m_ui->treeWidget->findItem(object)) {
            // The view is set before the editor opens, because a view change comes back through
            // setCurrentLayout() and moves the tree's current entry.
            if (WindowStateInterface *state = windowState())
                state->setView(object);
            m_ui->treeWidget->editItem(object);
        }
    } else if (chosen == displayTimeAction) {
        editDisplayTime(object);
    } else if (chosen == changeIconAction) {
        QGetIconDialog dialog(icons, this, QString());
        if (dialog.exec() == QDialog::Accepted)
            layouts->setIcon(object, dialog.selectedIcon());
    } else if (chosen == shortcutAction) {
        if (m_shortcuts)
            m_shortcuts->assignShortcut(object, this);
    } else if (chosen == addGroupAction) {
        addGroup(stripped);
    } else if (chosen == editGroupAction) {
        editGroup(stripped, itemText);
    } else if (chosen == removeGroupAction) {
        removeGroup(stripped, itemText);
    } else if (chosen == addDvrAction) {
        addDvr(stripped);
    } else if (chosen == editDvrAction) {
        editDvr(stripped);
    } else if (chosen == removeDvrAction) {
        removeDvr(stripped, itemText);
    }
}

// Callers have checked that the application and its layout manager exist. The manager gets a newly
// made suffix and returns the full id of the layout.
void QGridLayoutManagerView::addLayout(const QString &group, const QString &baseLayout,
                                       const QString &text)
{
    GridLayoutManagerInterface *layouts = application()->layouts();
    const QString suffix = createObjectId(QStringLiteral("id"));
    const QString id = layouts->addLayout(suffix, baseLayout, text, NewLayoutDisplayTime, group);
    // The new entry is found only if the manager's change signal has already refilled the tree
    // through refresh(). With an empty id or an entry not shown here, the window keeps its view
    // and no editor opens.
    if (id.isEmpty() || !m_ui->treeWidget->findItem(id))
        return;
    if (WindowStateInterface *state = windowState())
        state->setView(id);
    m_ui->treeWidget->editItem(id);
}

void QGridLayoutManagerView::editDisplayTime(const QString &object)
{
    GridLayoutManagerInterface *layouts = application()->layouts();
    bool ok = false;
    // On Cancel getInt() returns the value it was opened with, so only ok tells whether the user
    // confirmed. The range ends at the largest 32-bit int.
    const int seconds = QInputDialog::getInt(
        this, tr("Layout display time"),
        tr("When the group is selected and administrator mode is off, \nall layouts in this group "
           "are displayed in sequence. \nEnter number of seconds this layout should be displayed:"),
        layouts->displayTime(object), 0, 2147483647, 1, &ok);
    if (ok)
        layouts->setDisplayTime(object, seconds);
}

// Like the other group and recorder methods below, this needs a non-null m_treeController, which
// the context menu has tested before offering the action. The id comes without the "layoutGroup."
// prefix.
void QGridLayoutManagerView::addGroup(const QString &group)
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("New group"), tr("Group name:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok && !name.isEmpty())
        m_treeController->addGroup(group, name);
}

void QGridLayoutManagerView::editGroup(const QString &group, const QString &text)
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Edit group"), tr("Group name:"),
                                               QLineEdit::Normal, text, &ok);
    // An empty name is treated like Cancel, so the group keeps its old one.
    if (ok && !name.isEmpty())
        m_treeController->renameGroup(group, name);
}

void QGridLayoutManagerView::removeGroup(const QString &group, const QString &text)
{
    if (askYesNo(this, tr("Remove group"), tr("Do you really want to remove group: %1?").arg(text)))
        m_treeController->removeGroup(group);
}

void QGridLayoutManagerView::addDvr(const QString &group)
{
    QNewDvrDialog dialog(application(), m_dvrController->isDirectMode(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QDvrConfigData record = dialog.dvrConfig();
    // The recorder enters the tree only after configureDvr() has returned true; otherwise the tree
    // stays as it was.
    if (m_treeController->configureDvr(dialog.centralServerConfig(), record))
        m_treeController->addDvr(group, record);
}

void QGridLayoutManagerView::editDvr(const QString &recorder)
{
    const QDvrConfigData record = m_dvrController->recorderRecord(recorder);
    // A record without a name is taken as not found, and no dialog opens.
    if (record.name.isEmpty())
        return;
    QEditDvrDialog dialog(record, m_dvrController->isDirectMode(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_treeController->updateDvr(dialog.updateData());
}

void QGridLayoutManagerView::removeDvr(const QString &recorder, const QString &text)
{
    if (!askYesNo(this, tr("Remove DVR"), tr("Do you really want to remove DVR: %1?").arg(text)))
        return;
    const QDvrConfigData record = m_dvrController->recorderRecord(recorder);
    // The order of the tests matters. A record of another type than 0 goes straight to removal.
    // For type 0 unconfigureDvr() runs first, and only if it returns false is the user asked a
    // second time; answering No then keeps the recorder in the tree.
    if (record.type == 0 && !m_treeController->unconfigureDvr(record) &&
        !askYesNo(this, tr("Remove DVR"),
                  tr("Can't connect to DVR. You will have to change its configuration manually. "
                     "Do you still want to remove this DVR?")))
        return;
    m_treeController->removeDvr(recorder);
}

void QGridLayoutManagerView::removeCurrentElement()
{
    QMessageBox question(QMessageBox::Question, tr("Remove element"),
                         tr("Do you really want to remove this element?"),
                         QMessageBox::Ok | QMessageBox::Cancel, nullptr,
                         Qt::Dialog | Qt::WindowStaysOnTopHint);
    if (question.exec() != QMessageBox::Ok)
        return;
    GridLayoutManagerInterface *layouts = application() ? application()->layouts() : nullptr;
    if (!layouts)
        return;
    // Kept before the removal, since the refresh it sets off can make another entry current.
    const QString current = m_ui->treeWidget->currentObject();
    layouts->removeElement(current);
    WindowStateInterface *state = windowState();
    // That refresh may already have moved the window to another layout. A default is chosen only
    // if the window still shows the removed one.
    if (state && state->view() == current) {
        // The group is looked up in the manager's present tree; if it is gone, the null element
        // sends the search on to the top-level groups.
        selectDefaultLayout(
            findObjectElement(layouts->layoutTree(), m_ui->comboBox->selectedObject(), true));
    }
}

// The layout manager is asked first. A drop it does not accept is tried as a move of a group or
// recorder, which needs the tree controller and a source with the "layoutGroup." prefix.
void QGridLayoutManagerView::moveElement(const QString &element, const QString &afterElement)
{
    GridLayoutManagerInterface *layouts = application() ? application()->layouts() : nullptr;
    if (!layouts)
        return;
    if (layouts->canMove(element, afterElement)) {
        layouts->moveElement(element, afterElement);
        return;
    }
    static const QString GroupPrefix = QStringLiteral("layoutGroup.");
    if (!m_treeController || !element.startsWith(GroupPrefix))
        return;
    const QString source = element.mid(GroupPrefix.size());
    QString target = afterElement;
    // A drop on a layout means the group that holds it: dropping "layoutGroup.tarn1" on a layout
    // inside "layoutGroup.group.2" takes the parent's id, and after the prefix is removed "tarn1"
    // is moved to "group.2". The root and prefixed targets are used directly.
    if (!target.startsWith(GroupPrefix) && target != RootId) {
        const QDomElement found = findObjectElement(layouts->layoutTree(), target, true);
        const QDomElement parent = found.parentNode().toElement();
        if (found.isNull() || parent.isNull())
            return;
        target = parent.attribute(ManagerViewObjectAttribute);
    }
    target.remove(GroupPrefix);
    m_treeController->moveElement(source, target);
}

void QGridLayoutManagerView::showLayoutOnMonitor(const QString &layout)
{
    WindowManagerInterface *windows = application() ? application()->windows() : nullptr;
    if (!windows)
        return;
    IconManagerInterface *icons = application()->icons();
    QMenu menu(this);
    for (const QString &name : windows->windows()) {
        QAction *action = menu.addAction(windows->windowTitle(name));
        if (icons)
            action->setIcon(icons->icon(windows->windowIcon(name), IconManagerInterface::Plain));
        // The window's name travels with the action because the visible title need not identify a
        // window.
        action->setData(name);
    }
    QAction *chosen = menu.exec(QCursor::pos());
    if (chosen)
        windows->windowState(chosen->data().toString())->setView(layout);
}

void QGridLayoutManagerView::refreshShortcuts()
{
    m_ui->treeWidget->showShortcuts(m_shortcuts);
}

void QGridLayoutManagerView::resizeEvent(QResizeEvent *event)
{
    QViewWidget::resizeEvent(event);
    QXmlTreeWidget *tree = m_ui->treeWidget;
    // The second column exists only while shortcuts are shown; a single column needs no sizes from
    // here.
    if (tree->columnCount() < 2)
        return;
    // The text column takes what the shortcut column leaves: a contents width of 494 gives 444 and
    // 50.
    tree->setColumnWidth(0, contentsRect().width() - ShortcutColumnWidth);
    tree->setColumnWidth(1, ShortcutColumnWidth);
}
