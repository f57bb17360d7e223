/*
 * Drives a real layout tree view over fake managers and checks what it does to the window state,
 * the layout manager and the stored selection. One fixture wires the fakes together, and the tests
 * build their views from it. User input is mostly imitated by emitting the tree widget's own
 * signals, and the outcome is read back from the calls that the fake layout manager logged. Menus
 * and dialogs run before such an emit returns, so a ModalDriver needs its steps queued first. The
 * window state belongs to the fixture and outlives a view, so a second view in the same test
 * starts from what the first one left.
 */
#include "client/app/qadminmanager.h"
#include "client/app/qcurrentitem.h"
#include "client/app/qwindowmanager.h"
#include "client/config/qnewdvrdialog.h"
#include "client/layouts/qgridlayoutmanagerview.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"
#include "client/views/qxmltreewidgetitem.h"
#include "core/app/qcoretaskscheduler2.h"
#include "layoutviewfakes.h"
#include "modaldriver.h"
#include "tests/client/app/connfakes.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/widgettest.h"
#include "tests/core/fakeapp.h"
#include "tests/support/kivtest.h"
#include "tests/client/views/xmlcombopick.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWizard>

namespace {

using namespace layoutview;

// The ids matter to the tests: layoutGroup.tarn.001 and layout.allCameras.tarn.001 end in the key
// of the recorder record that the fixture inserts, while layout.a names no recorder. Both layouts
// start with time 5, so a stored 0 is a real change.
const char *const ManagerViewTree =
    "<item object=\"group.root\" group=\"1\" text=\"Root\">"
    " <item object=\"layoutGroup.tarn.001\" group=\"1\" text=\"First\">"
    "  <item object=\"layout.allCameras.tarn.001\" text=\"All\" time=\"5\"/>"
    "  <item object=\"layout.a\" text=\"A\" time=\"5\"/>"
    " </item>"
    " <item object=\"group.g1\" group=\"1\" text=\"Empty group\"/>"
    "</item>";

// Holds the fakes behind one kiv. A test that needs a different setup, such as no plugins or two
// startup windows, has to change the members before it calls makeView().
class LayoutTreeViewTest : public ::testing::Test
{
protected:
    LayoutTreeViewTest() : current(&kiv, nullptr), windows(&kiv)
    {
        layouts.setTree(QString::fromLatin1(ManagerViewTree));
        // The key must equal the tail of the recorder group's id, and the name is the one that the
        // removal question quotes as "DVR: First".
        dvr.records.insert(QStringLiteral("tarn.001"), QDvrConfigData{});
        dvr.records[QStringLiteral("tarn.001")].name = QStringLiteral("First");
        // The view gets its recorder controller from the plugin registered under this name. With
        // the map emptied, treeController() is null.
        plugins.plugins.insert(QStringLiteral("DvrController"), &dvr);
        core.services.pluginManager = &plugins;
        kiv.setCore(&core);
        kiv.setGuiThread(&gui);
        kiv.setLayouts(&layouts);
        kiv.setSettings(&settings);
        kiv.setCurrent(&current);
        kiv.setIcons(&icons);
        kiv.setWindows(&windows);
        kiv.setAdmin(&admin);
    }

    // Builds a view for window0. A null lastSelected leaves the key out of the settings
    // altogether, which stands for a first start; any other string is stored as it is, even when
    // no such layout exists.
    std::unique_ptr<QGridLayoutManagerView> makeView(const QString &lastSelected = QString())
    {
        auto *local = new MemoryLocalSettings(QStringLiteral("layoutsView"));
        if (!lastSelected.isNull())
            local->data.insert(QStringLiteral("lastSelectedLayout"), lastSelected);
        // The fixture keeps a plain pointer and never deletes the settings. Each call replaces it,
        // so lastSelected() speaks for the newest view and is read while that view is alive.
        m_local = local;
        return std::make_unique<QGridLayoutManagerView>(
            &kiv, QStringLiteral("GridLayoutManager"), local, nullptr,
            QContextData{{QStringLiteral("window"), QStringLiteral("window0")}});
    }

    // Uses the same window name that makeView() puts into the view's context, so the test and the
    // view look at one shared state.
    QString windowView() { return windows.windowState(QStringLiteral("window0"))->view(); }
    // A missing key gives an invalid QVariant, whose toString() is empty, so callers see an absent
    // and an empty entry alike.
    QVariant lastSelected() { return m_local->data.value(QStringLiteral("lastSelectedLayout")); }

    // The entries of the context menu of an item (the menu is closed).
    QStringList menuOf(QGridLayoutManagerView *view, const QString &object)
    {
        // The only step closes the menu as soon as it opens. The driver notes the menu's entries
        // as one text joined with '|', which is split again below; if nothing opened, value(0) is
        // empty and so is the list.
        ModalDriver driver;
        driver.then(ModalDriver::closeWindow());
        emit view->treeWidget()->itemRightClicked(object);
        return driver.seen.value(0).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }

    // Declared first because current and windows take its address in their constructors: members
    // are built in this order and destroyed in reverse, so kiv outlives both.
    FakeKiv kiv;
    QCoreTaskScheduler2 gui;
    FakeLayoutManager layouts;
    FakeSettingsManager settings;
    QCurrentItem current;
    connfake::IconManager icons;
    QWindowManager windows;
    QAdminManager admin;
    FakeDvrController dvr;
    connfake::PluginManager plugins;
    kivtest::FakeApp core;
    MemoryLocalSettings *m_local = nullptr;
};

// Each block destroys its view before the next one starts, and the window state is reset in
// between, since it would otherwise still hold the layout shown by the previous view.
TEST_F(LayoutTreeViewTest, StartsOnTheStoredOrTheDefaultLayout)
{
    // Nothing stored: the first recorder group's All cameras layout.
    {
        auto view = makeView();
        EXPECT_EQ(windowView(), QStringLiteral("layout.allCameras.tarn.001"));
        EXPECT_EQ(view->treeWidget()->currentObject(), QStringLiteral("layout.allCameras.tarn.001"));
        // Indexes in the box skip the layouts: root is 0, the recorder group 1 and group.g1 2,
        // although group.g1 is the fifth item of the tree text.
        EXPECT_EQ(view->comboBox()->objectAt(0), QStringLiteral("group.root"));
        // The combo box lists groups only.
        EXPECT_EQ(view->comboBox()->objectAt(2), QStringLiteral("group.g1"));
    }
    windows.windowState(QStringLiteral("window0"))->reset();
    {
        auto view = makeView(QStringLiteral("layout.a"));
        EXPECT_EQ(windowView(), QStringLiteral("layout.a"));
    }
    windows.windowState(QStringLiteral("window0"))->reset();
    {
        // A stored layout that no longer exists is never shown.
        auto view = makeView(QStringLiteral("layout.gone"));
        // An unknown id falls back to the same layout as an empty store does.
        EXPECT_EQ(windowView(), QStringLiteral("layout.allCameras.tarn.001"));
    }
}

// A group picked in the box, with the mouse or the keys, fills the tree
// with its layouts at once; nested groups too.
TEST_F(LayoutTreeViewTest, AGroupPickedInTheBoxFillsTheTreeAtOnce)
{
    auto view = makeView();
    view->show();
    // The picks below work on a real popup, so the box has to be on screen first.
    ASSERT_TRUE(kivtest::waitUntil([&] { return view->comboBox()->isVisible(); }, 5000));
    // Gives the id of the tree's first top-level item, or an empty string for an empty tree. The
    // cast relies on the tree holding QXmlTreeWidgetItem objects.
    const auto shown = [&] {
        QTreeWidgetItem *top = view->treeWidget()->topLevelItem(0);
        return top ? static_cast<QXmlTreeWidgetItem *>(top)->object() : QString();
    };
    for (const viewstest::PickBy by : {viewstest::PickBy::Mouse, viewstest::PickBy::Keys}) {
        SCOPED_TRACE(viewstest::pickByName(by));
        // The list starts and ends with group.g1, so the round with the keys begins by picking the
        // group that the mouse round left selected. It also goes from the full root back to a
        // group without layouts, where old items must not stay behind.
        for (const QString &group : {QStringLiteral("group.g1"), QStringLiteral("layoutGroup.tarn.001"),
                                    QStringLiteral("group.root"), QStringLiteral("group.g1")}) {
            // A fatal failure inside a helper only leaves the helper; this macro ends the test as
            // well, so that the checks below do not run on a failed pick.
            ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(view->comboBox(), group, by));
            EXPECT_EQ(shown(), group);
            EXPECT_EQ(view->comboBox()->selectedObject(), group);
        }
    }
}

// Changes the window state from outside the view, as another part of the program would, and checks
// both the tree's selection and the remembered layout.
TEST_F(LayoutTreeViewTest, WindowViewIsMirroredAndRemembered)
{
    auto view = makeView();
    WindowStateInterface *state = windows.windowState(QStringLiteral("window0"));
    state->setView(QStringLiteral("layout.a"));
    EXPECT_EQ(view->treeWidget()->currentObject(), QStringLiteral("layout.a"));
    EXPECT_EQ(lastSelected().toString(), QStringLiteral("layout.a"));
    // A single camera is no layout of the tree, so the layout remembered before it stays.
    state->setView(QStringLiteral("video..live..0..tarn.001..1"));
    EXPECT_EQ(lastSelected().toString(), QStringLiteral("layout.a"));
    // The default All cameras layout is remembered as an empty value, not by its id. An empty
    // store leads back to that layout at the next start.
    state->setView(QStringLiteral("layout.allCameras.tarn.001"));
    EXPECT_TRUE(lastSelected().toString().isEmpty());
}

TEST_F(LayoutTreeViewTest, LeftClickShowsTheLayoutAndMakesItsRecorderCurrent)
{
    auto view = makeView();
    emit view->treeWidget()->itemLeftClicked(QStringLiteral("layout.allCameras.tarn.001"));
    EXPECT_EQ(current.device(), QStringLiteral("tarn.001"));
    // This id holds no recorder, yet the current device must remain the recorder of the group that
    // layout.a lies in.
    emit view->treeWidget()->itemLeftClicked(QStringLiteral("layout.a"));
    EXPECT_EQ(windowView(), QStringLiteral("layout.a"));
    EXPECT_EQ(current.device(), QStringLiteral("tarn.001"));

    // The fake logs a call as its name and arguments separated by spaces, the form that the other
    // tests compare with too.
    emit view->treeWidget()->itemTextEdited(QStringLiteral("layout.a"), QStringLiteral("Renamed"));
    EXPECT_EQ(layouts.calls.last(), QStringLiteral("setText layout.a Renamed"));
}

// A layout renamed in its tree's editor: the manager takes the name, which
// the tree shows, and the editor closes cleanly. The manager announces the
// new name while the editor commits; the view must not take the editor away
// then (Qt warns of an editor that does not belong to the view).
TEST_F(LayoutTreeViewTest, ARenameInTheTreeClosesItsEditorCleanly)
{
    // Static because qInstallMessageHandler takes a plain function pointer, so the lambda cannot
    // capture anything. The list therefore has to be cleared at the start of a run.
    static QStringList warnings;
    static QtMessageHandler previous = nullptr;
    warnings.clear();
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            // Debug and info output is normal and not collected; warnings and worse are. Every
            // message still goes on to the previous handler.
            if (type != QtDebugMsg && type != QtInfoMsg)
                warnings << text;
            if (previous)
                previous(type, context, text);
        });
    // Puts the old handler back on each way out, including a failed ASSERT. Being declared before
    // the view, it runs after the view is destroyed.
    const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });

    auto view = makeView();
    view->show();
    ASSERT_TRUE(kivtest::waitUntil([&] { return view->isVisible(); }, 5000));
    QXmlTreeWidget *tree = view->treeWidget();
    ASSERT_TRUE(tree->editItem(QStringLiteral("layout.a")));
    // An item view's editor is a child of its viewport. The QPointer turns null when the editor is
    // deleted, which is what the wait below looks for.
    QPointer<QLineEdit> editor = tree->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // With the old text selected, the insert replaces "A" and does not add to it.
    editor->selectAll();
    editor->insert(QStringLiteral("Gate 12.30"));
    // The delegate commits and closes a moment later.
    widgettest::pressKey(editor, Qt::Key_Return);
    EXPECT_TRUE(kivtest::waitUntil(
        [&] {
            // The editor goes away through deleteLater(). Outside a running event loop Qt may hold
            // such deletions back, so they are delivered by hand on each poll.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return editor.isNull();
        },
        5000));

    EXPECT_TRUE(layouts.calls.contains(QStringLiteral("setText layout.a Gate 12.30")))
        << qPrintable(layouts.calls.join(QLatin1Char('|')));
    EXPECT_EQ(layouts.text(QStringLiteral("layout.a")), QStringLiteral("Gate 12.30"));
    // The item is looked up again by id, so the check holds even if the tree rebuilt its items on
    // the rename.
    ASSERT_NE(tree->findItem(QStringLiteral("layout.a")), nullptr);
    EXPECT_EQ(tree->findItem(QStringLiteral("layout.a"))->text(0), QStringLiteral("Gate 12.30"));
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join(QLatin1Char('\n')));
}

// A name cleared in the tree's editor (or left as blanks) is no name: the
// layout keeps its old one, in the manager and in the tree.
TEST_F(LayoutTreeViewTest, AnEmptyNameKeepsTheOldName)
{
    auto view = makeView();
    view->show();
    ASSERT_TRUE(kivtest::waitUntil([&] { return view->isVisible(); }, 5000));
    QXmlTreeWidget *tree = view->treeWidget();
    for (const char *typed : {"", "   "}) {
        SCOPED_TRACE(typed);
        // Drops the log of the previous round, so the check for setText sees this round's calls
        // only.
        layouts.calls.clear();
        ASSERT_TRUE(tree->editItem(QStringLiteral("layout.a")));
        QPointer<QLineEdit> editor = tree->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        widgettest::pressKey(editor, Qt::Key_A, Qt::ControlModifier);
        widgettest::pressKey(editor, Qt::Key_Backspace);
        // One press and release of the space key for each character of typed, so the blank name
        // sends three pairs.
        for (const char *c = typed; *c; ++c) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(editor, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(editor, &release);
        }
        // Makes sure that the editor really holds the wanted text; otherwise an unchanged name
        // later on would prove nothing.
        ASSERT_EQ(editor->text(), QString::fromLatin1(typed));
        widgettest::pressKey(editor, Qt::Key_Return);
        // Fatal on a timeout, because the next round must not find the old editor still open.
        ASSERT_TRUE(kivtest::waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return editor.isNull();
            },
            5000));
        EXPECT_TRUE(layouts.calls.filter(QStringLiteral("setText")).isEmpty())
            << qPrintable(layouts.calls.join(QLatin1Char('|')));
        EXPECT_EQ(layouts.text(QStringLiteral("layout.a")), QStringLiteral("A"));
        ASSERT_NE(tree->findItem(QStringLiteral("layout.a")), nullptr);
        EXPECT_EQ(tree->findItem(QStringLiteral("layout.a"))->text(0), QStringLiteral("A"));
    }
}

// Compares the menus of the root, an empty group, a recorder group and a layout, first without and
// then with an administrator logged in.
TEST_F(LayoutTreeViewTest, ContextMenuOffersWhatTheItemAllows)
{
    auto view = makeView();
    const QStringList root = menuOf(view.get(), QStringLiteral("group.root"));
    EXPECT_TRUE(root.contains(QStringLiteral("Add group ...")));
    EXPECT_TRUE(root.contains(QStringLiteral("Add DVR ...")));
    EXPECT_FALSE(root.contains(QStringLiteral("Edit group ...")));
    EXPECT_FALSE(root.contains(QStringLiteral("Remove group")));

    const QStringList empty = menuOf(view.get(), QStringLiteral("group.g1"));
    EXPECT_TRUE(empty.contains(QStringLiteral("Edit group ...")));
    EXPECT_TRUE(empty.contains(QStringLiteral("Remove group")));

    const QStringList recorder = menuOf(view.get(), QStringLiteral("layoutGroup.tarn.001"));
    EXPECT_TRUE(recorder.contains(QStringLiteral("Edit DVR ...")));
    EXPECT_TRUE(recorder.contains(QStringLiteral("Remove DVR")));
    EXPECT_TRUE(recorder.contains(QStringLiteral("Add layout")));
    EXPECT_FALSE(recorder.contains(QStringLiteral("Display time...")));

    // Compared as a whole list, so order counts and an extra entry fails. It must run before the
    // login below, which adds an entry.
    const QStringList layout = menuOf(view.get(), QStringLiteral("layout.a"));
    EXPECT_EQ(layout, (QStringList{QStringLiteral("Delete"), QStringLiteral("Edit name..."),
                                   QStringLiteral("Display time..."), QStringLiteral("Change icon...")}));
    // The view is not rebuilt after the login, so the menu has to look at the rights each time it
    // opens.
    admin.logInWithoutPassword();
    EXPECT_TRUE(menuOf(view.get(), QStringLiteral("layout.a")).contains(QStringLiteral("Assign shortcut ...")));
    // The generated All cameras layout cannot be deleted.
    EXPECT_FALSE(menuOf(view.get(), QStringLiteral("layout.allCameras.tarn.001")).contains(QStringLiteral("Delete")));
}

TEST_F(LayoutTreeViewTest, WithoutRecorderControllerNoRecorderEntries)
{
    // Done before the view is built, because the fixture's constructor has already registered the
    // controller.
    plugins.plugins.clear();
    auto view = makeView();
    EXPECT_EQ(view->treeController(), nullptr);
    const QStringList root = menuOf(view.get(), QStringLiteral("group.root"));
    // Without a controller the root loses even the entry for plain groups, not only those for
    // recorders.
    EXPECT_FALSE(root.contains(QStringLiteral("Add group ...")));
    EXPECT_FALSE(menuOf(view.get(), QStringLiteral("layoutGroup.tarn.001")).contains(QStringLiteral("Remove DVR")));
}

TEST_F(LayoutTreeViewTest, DisplayTimeIsStoredOnlyWhenConfirmed)
{
    auto view = makeView();
    {
        // Window 0 is the menu and window 1 the dialog, hence the title at seen.value(1). Closing
        // the dialog must leave the stored time alone.
        ModalDriver driver;
        driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Display time...")));
        driver.then(ModalDriver::closeWindow());
        emit view->treeWidget()->itemRightClicked(QStringLiteral("layout.a"));
        EXPECT_EQ(driver.seen.value(1), QStringLiteral("Layout display time"));
    }
    EXPECT_TRUE(layouts.calls.filter(QStringLiteral("setDisplayTime")).isEmpty());
    {
        ModalDriver driver;
        driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Display time...")));
        // Zero is a valid answer: it must be stored over the old 5 and not be taken for a
        // cancelled dialog.
        driver.then(ModalDriver::acceptIntDialog(0));
        emit view->treeWidget()->itemRightClicked(QStringLiteral("layout.a"));
    }
    EXPECT_EQ(layouts.calls.filter(QStringLiteral("setDisplayTime")),
              QStringList{QStringLiteral("setDisplayTime layout.a 0")});
}

// Goes through three windows in a row: the menu, the first question and, after a Yes, the second
// question about the failed connection.
TEST_F(LayoutTreeViewTest, RemovingARecorderAsksAgainWhenItCannotBeDetached)
{
    const QString question = QStringLiteral("Do you really want to remove DVR: First?");
    const QString cannotDetach = QStringLiteral(
        "Can't connect to DVR. You will have to change its configuration manually. Do you still "
        "want to remove this DVR?");
    struct Case
    {
        int secondAnswer;
        bool removed;
    };
    for (const Case &c : {Case{QMessageBox::No, false}, Case{QMessageBox::Yes, true}}) {
        auto view = makeView();
        ModalDriver driver;
        driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Remove DVR")));
        driver.then(ModalDriver::clickButton(QMessageBox::Yes));
        driver.then(ModalDriver::clickButton(c.secondAnswer));
        emit view->treeWidget()->itemRightClicked(QStringLiteral("layoutGroup.tarn.001"));
        EXPECT_EQ(driver.seen.value(1), question);
        EXPECT_EQ(driver.seen.value(2), cannotDetach);
        // Without the central-server commands the removal itself does nothing.
        EXPECT_EQ(driver.unexpected, QStringList{});
    }
}

// The recorder dialogs follow the controller's direct mode; the fake answers
// its single-account question the other way, which must not matter.
TEST_F(LayoutTreeViewTest, RecorderDialogsFollowTheControllersDirectMode)
{
    // One expectation for each mode: direct mode has wizard pages 1 and 2 and a plain login label,
    // the other mode adds page 3 and asks for the admin login.
    struct Case
    {
        bool directMode;
        QList<int> wizardPages;
        QString loginLabel;
    };
    for (const Case &c : {Case{true, {1, 2}, QStringLiteral("Login:")},
                          Case{false, {1, 2, 3}, QStringLiteral("Admin login:")}}) {
        SCOPED_TRACE(c.directMode);
        dvr.directMode = c.directMode;
        dvr.singleAccount = !c.directMode;
        auto view = makeView();

        QList<int> pages;
        QString label;
        ModalDriver driver;
        driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Add DVR ...")));
        driver.then([&pages](QWidget *window) {
            // If another kind of window opens, pages stays empty and the comparison at the end
            // fails.
            if (auto *wizard = qobject_cast<QWizard *>(window))
                pages = wizard->pageIds();
            // closeWindow() only returns a step, so it is called here on the window. A step of
            // one's own has to end the dialog itself, or the emit would not return.
            ModalDriver::closeWindow()(window);
        });
        emit view->treeWidget()->itemRightClicked(QStringLiteral("group.root"));
        // The same driver serves a second click: its first two steps are used up by now, and these
        // are queued behind them.
        driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Edit DVR ...")));
        driver.then([&label](QWidget *window) {
            if (auto *login = window->findChild<QLabel *>(QStringLiteral("adminLoginLabel")))
                label = login->text();
            ModalDriver::closeWindow()(window);
        });
        emit view->treeWidget()->itemRightClicked(QStringLiteral("layoutGroup.tarn.001"));
        // The dialog class remembers input beyond a single dialog, so it is cleared before the
        // next case.
        QNewDvrDialog::resetRemembered();

        EXPECT_EQ(pages, c.wizardPages);
        EXPECT_EQ(label, c.loginLabel);
        EXPECT_EQ(driver.unexpected, QStringList{});
    }
}

TEST_F(LayoutTreeViewTest, ItemToolButtonOnlyWithSeveralEnabledWindows)
{
    {
        auto view = makeView();
        EXPECT_EQ(view->treeWidget()->itemToolButton(), nullptr);
    }
    QWindowSettingsList list;
    // Two enabled windows are enough for the button; with the fixture's default settings above
    // there is none.
    for (int i = 0; i < 2; ++i) {
        QWindowSettings window;
        window.enabled = true;
        list.append(window);
    }
    // Set before the second view is built, which is the view that the checks look at.
    windows.setStartupWindows(list);
    auto view = makeView();
    ASSERT_NE(view->treeWidget()->itemToolButton(), nullptr);
    EXPECT_EQ(view->treeWidget()->itemToolButton()->objectName(), QStringLiteral("transparentButton"));
}

TEST_F(LayoutTreeViewTest, DroppedLayoutsMoveThroughTheLayoutManager)
{
    auto view = makeView();
    // The dragged item comes first and the target second, and the logged call keeps that order.
    emit view->treeWidget()->itemDroppedOnAnother(QStringLiteral("layout.a"),
                                                  QStringLiteral("layout.allCameras.tarn.001"));
    EXPECT_EQ(layouts.calls.last(), QStringLiteral("moveElement layout.a layout.allCameras.tarn.001"));
    layouts.calls.clear();
    // The root group is not a layout, and a drop on it must not reach the layout manager at all.
    emit view->treeWidget()->itemDroppedOnAnother(QStringLiteral("layout.a"), QStringLiteral("group.root"));
    EXPECT_TRUE(layouts.calls.isEmpty());
}

} // namespace
