/*
 * Checks the actions that show a layout, or a whole layout group, in a window. The fixture wires
 * fake managers into one FakeKiv and loads a small layout tree, from which the actions take their
 * texts and entries. A layoutChanged signal makes the actions refresh; triggering an action or
 * picking in its combo box sets the view of a window, and a view set elsewhere moves the selection
 * in the box. The target is the window named in the context, or the current one if none is named.
 */
#include "client/app/qactionmanager.h"
#include "client/app/qwindowmanager.h"
#include "client/layouts/qgridlayoutaction.h"
#include "client/layouts/qgridlayoutactionfactory.h"
#include "client/layouts/qgridlayoutgroupaction.h"
#include "client/layouts/qgridlayoutgroupactionfactory.h"
#include "client/views/qxmlcombobox.h"
#include "layoutviewfakes.h"
#include "tests/client/app/connfakes.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/views/xmlcombopick.h"

#include <gtest/gtest.h>

#include <QtWidgets/QToolBar>

namespace {

using layoutview::FakeLayoutManager;

class LayoutActionTest : public ::testing::Test
{
protected:
    // The managers are set before a test creates its actions, since the actions are given only the
    // FakeKiv pointer and reach everything else through it.
    LayoutActionTest() : windows(&kiv)
    {
        kiv.setLayouts(&layouts);
        kiv.setIcons(&icons);
        kiv.setWindows(&windows);
        layouts.setTree(QStringLiteral(
            "<item object=\"group.root\" group=\"1\" text=\"Root\">"
            " <item object=\"layoutGroup.tarn.001\" group=\"1\" text=\"Recorder\">"
            "  <item object=\"layout.grid2x2c4.a\" text=\"Two\" time=\"5\"/>"
            "  <item object=\"layout.grid3x3c9.b\" text=\"Three\" time=\"5\"/>"
            " </item>"
            "</item>"));
        // Gives actions without a window of their own a known target at the start of each test.
        windows.setCurrent(QStringLiteral("window0"));
    }

    // Also asked about window2 and window3, which no test makes current, so windowState() has to
    // return a state for those names too.
    QString viewOf(const QString &window) { return windows.windowState(window)->view(); }

    // The order matters: windows is built with a pointer to kiv, so kiv must be declared before
    // it. Members are destroyed in reverse, which lets windows go first.
    FakeKiv kiv;
    FakeLayoutManager layouts;
    connfake::IconManager icons;
    QWindowManager windows;
};

TEST_F(LayoutActionTest, LayoutActionFollowsTheLayoutManager)
{
    // The tree has no such layout yet, so the action starts disabled and without a text.
    QGridLayoutAction action(&kiv, QStringLiteral("layout.new"), QItemContext(), nullptr);
    EXPECT_FALSE(action.isEnabled());
    EXPECT_TRUE(action.text().isEmpty());

    // The entry has to be in the tree before the signal is emitted, because the action looks
    // itself up again when notified.
    layouts.addToTree(QStringLiteral("layoutGroup.tarn.001"), QStringLiteral("layout.new"),
                      QStringLiteral("New one"));
    // Any change notice refreshes, whatever its id.
    emit layouts.layoutChanged(QStringLiteral("layout.other"), 5);
    EXPECT_TRUE(action.isEnabled());
    EXPECT_EQ(action.text(), QStringLiteral("New one"));
    EXPECT_TRUE(icons.requests.contains(QStringLiteral("layout.new/0")));
}

TEST_F(LayoutActionTest, LayoutActionShowsTheLayoutInItsWindow)
{
    // Unbound: the window current when it is triggered.
    QGridLayoutAction unbound(&kiv, QStringLiteral("layout.grid2x2c4.a"), QItemContext(), nullptr);
    // The current window changes after the action was created. That window0 stays empty shows the
    // target is looked up on trigger, not remembered from construction.
    windows.setCurrent(QStringLiteral("window1"));
    unbound.trigger();
    EXPECT_EQ(viewOf(QStringLiteral("window1")), QStringLiteral("layout.grid2x2c4.a"));
    EXPECT_TRUE(viewOf(QStringLiteral("window0")).isEmpty());

    QItemContext bound;
    bound.setWindow(QStringLiteral("window2"));
    QGridLayoutAction action(&kiv, QStringLiteral("layout.grid3x3c9.b"), bound, nullptr);
    action.trigger();
    EXPECT_EQ(viewOf(QStringLiteral("window2")), QStringLiteral("layout.grid3x3c9.b"));
    // window1 is still the current window here, yet the bound action leaves its view alone.
    EXPECT_EQ(viewOf(QStringLiteral("window1")), QStringLiteral("layout.grid2x2c4.a"));
}

TEST_F(LayoutActionTest, GroupActionComboBoxesFollowTheWindowWithoutLooping)
{
    QItemContext context;
    context.setWindow(QStringLiteral("window0"));
    QToolBar bar;
    auto *action = new QGridLayoutGroupAction(&kiv, QStringLiteral("layoutGroup.tarn.001"),
                                              context, &bar);
    bar.addAction(action);
    // The box is the widget the tool bar obtained from the action, so it can be fetched only after
    // addAction(). The cast gives null for a widget of another type, which the next check catches.
    auto *box = qobject_cast<QXmlComboBox *>(bar.widgetForAction(action));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Recorder"));
    EXPECT_TRUE(box->isEnabled());
    // Entry 0 stands for the group itself and its layouts follow in tree order, so "Three" is
    // entry 2.
    EXPECT_EQ(box->objectAt(0), QStringLiteral("layoutGroup.tarn.001"));
    EXPECT_EQ(box->objectAt(2), QStringLiteral("layout.grid3x3c9.b"));

    // Counts the changes to catch an echo. Setting the view moves the selection in the box, and if
    // that set the view once more the count would pass 1.
    int viewChanges = 0;
    QObject::connect(windows.windowState(QStringLiteral("window0")), &QWindowState::currentViewChanged,
                     [&] { ++viewChanges; });
    windows.windowState(QStringLiteral("window0"))->setView(QStringLiteral("layout.grid3x3c9.b"));
    EXPECT_EQ(box->selectedObject(), QStringLiteral("layout.grid3x3c9.b"));
    EXPECT_EQ(viewChanges, 1);

    // Picking in the box, with the mouse or the keys, shows the layout in
    // the bound window at once.
    bar.show();
    ASSERT_TRUE(kivtest::waitUntil([&] { return box->isVisible(); }, 5000));
    // The view is layout.grid3x3c9.b before each round, so the first pick is a real change with
    // the keys as well as with the mouse.
    for (const viewstest::PickBy by : {viewstest::PickBy::Mouse, viewstest::PickBy::Keys}) {
        SCOPED_TRACE(viewstest::pickByName(by));
        for (const QString &layout :
             {QStringLiteral("layout.grid2x2c4.a"), QStringLiteral("layout.grid3x3c9.b")}) {
            ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(box, layout, by));
            EXPECT_EQ(viewOf(QStringLiteral("window0")), layout);
        }
    }
    // The loop ended on the other layout, so this too is a real change: a selection made in code
    // reaches the window just like a pick.
    box->setSelectedObject(QStringLiteral("layout.grid2x2c4.a"));
    EXPECT_EQ(viewOf(QStringLiteral("window0")), QStringLiteral("layout.grid2x2c4.a"));

    // Triggered as a plain action it shows the whole group.
    action->trigger();
    EXPECT_EQ(viewOf(QStringLiteral("window0")), QStringLiteral("layoutGroup.tarn.001"));
}

TEST_F(LayoutActionTest, GroupActionResendsItsGroupOnEveryLayoutChange)
{
    QToolBar bar;
    auto *action = new QGridLayoutGroupAction(&kiv, QStringLiteral("layoutGroup.tarn.001"),
                                              QItemContext(), &bar);
    bar.addAction(action);
    auto *box = qobject_cast<QXmlComboBox *>(bar.widgetForAction(action));
    ASSERT_NE(box, nullptr);
    // One notice must give exactly one signal, even though it names a different group than the one
    // this action shows.
    int resent = 0;
    QObject::connect(action, &QGridLayoutGroupAction::contentChanged, [&] { ++resent; });

    layouts.addToTree(QStringLiteral("layoutGroup.tarn.001"), QStringLiteral("layout.grid1x1.c"),
                      QStringLiteral("One"));
    emit layouts.layoutChanged(QStringLiteral("layoutGroup.other"), 2);
    EXPECT_EQ(resent, 1);
    // The group and its two first layouts take entries 0 to 2, so the added layout lands at 3.
    EXPECT_EQ(box->objectAt(3), QStringLiteral("layout.grid1x1.c"));
}

TEST_F(LayoutActionTest, FactoriesMakeTheActionsByName)
{
    QActionManager actions;
    actions.registerFactory(QStringLiteral("layout"), QString(), QString(), QString(),
                            new QGridLayoutActionFactory(&kiv));
    actions.registerFactory(QStringLiteral("layoutGroup"), QString(), QString(), QString(),
                            new QGridLayoutGroupActionFactory(&kiv));
    QObject owner;
    // The window parameter has to end up in the action's context. The current window is window0,
    // so a lost parameter would send the layout there and leave window3 empty.
    const QContextData params{{QStringLiteral("window"), QStringLiteral("window3")}};
    QAction *layout = actions.createAction(&owner, QStringLiteral("layout.grid2x2c4.a"), params);
    QAction *group = actions.createAction(&owner, QStringLiteral("layoutGroup.tarn.001"), params);
    // createAction() returns a plain QAction, and the part of the name before the first dot
    // decides which factory makes it. A null result fails the cast as well and ends the test
    // before the pointers are used.
    ASSERT_TRUE(qobject_cast<QGridLayoutAction *>(layout));
    ASSERT_TRUE(qobject_cast<QGridLayoutGroupAction *>(group));
    EXPECT_EQ(layout->parent(), &owner);
    layout->trigger();
    EXPECT_EQ(viewOf(QStringLiteral("window3")), QStringLiteral("layout.grid2x2c4.a"));

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    // The factory adds its items below the element it is given, so the top item of the layout tree
    // becomes the first child of root.
    QGridLayoutGroupActionFactory(&kiv).appendItems(root);
    EXPECT_EQ(root.firstChildElement().attribute(QStringLiteral("object")), QStringLiteral("group.root"));
}

} // namespace
