/*
 * Checks a toolbar that offers the layouts of the current recorder. The current device drives
 * everything: it selects the layout group whose entries become buttons, decides whether there is a
 * tool area and is mirrored in a combo box, which can set it in turn. The tests change the device,
 * the layout tree or the recorder tree and then look at the bar. The current device is set before
 * the bar is made, so the first fill is covered too.
 */
#include "client/app/qactionmanager.h"
#include "client/app/qcurrentitem.h"
#include "client/app/qwindowmanager.h"
#include "client/layouts/qgridlayoutaction.h"
#include "client/layouts/qgridlayoutactionfactory.h"
#include "client/layouts/qgridlayoutgroupaction.h"
#include "client/layouts/qgridlayoutgroupactionfactory.h"
#include "client/layouts/qlayoutactionstoolbar.h"
#include "client/views/qxmlcombobox.h"
#include "core/app/qcoretaskscheduler2.h"
#include "layoutviewfakes.h"
#include "tests/client/app/connfakes.h"
#include "tests/client/app/fakekiv.h"
#include "tests/core/fakeapp.h"
#include "tests/support/kivtest.h"
#include "tests/client/views/xmlcombopick.h"

#include <gtest/gtest.h>

#include <QtWidgets/QToolBar>

namespace {

using namespace layoutview;

// A group belongs to a recorder by its id: "layoutGroup." followed by the recorder's id. The first
// group mixes plain layouts with an unknown category and a nested group; the second has four
// layouts with one-character texts, and the tests expect another button style for it.
const char *const ToolbarTree =
    "<item object=\"group.root\" group=\"1\" text=\"Root\">"
    " <item object=\"layoutGroup.tarn.001\" group=\"1\" text=\"First\">"
    "  <item object=\"layout.allCameras.tarn.001\" text=\"All\" time=\"5\"/>"
    "  <item object=\"layout.grid2x2c4.a\" text=\"Two\" time=\"5\"/>"
    "  <item object=\"unknownCategory.x\" text=\"Unknown\"/>"
    "  <item object=\"layoutGroup.sub\" group=\"1\" text=\"Sub\">"
    "   <item object=\"layout.grid3x3c9.b\" text=\"Three\" time=\"5\"/>"
    "  </item>"
    " </item>"
    " <item object=\"layoutGroup.tarn.002\" group=\"1\" text=\"Second\">"
    "  <item object=\"layout.l1\" text=\"1\" time=\"5\"/>"
    "  <item object=\"layout.l2\" text=\"2\" time=\"5\"/>"
    "  <item object=\"layout.l3\" text=\"3\" time=\"5\"/>"
    "  <item object=\"layout.l4\" text=\"4\" time=\"5\"/>"
    " </item>"
    " <item object=\"layoutGroup.other\" group=\"1\" text=\"No recorder\"/>"
    "</item>";

// What the fake recorder controller reports for the combo box. Its ids match two of the layout
// groups above.
const char *const Recorders =
    "<item object=\"group.root\" text=\"Recorders\">"
    " <item object=\"tarn.001\" text=\"First\"/>"
    " <item object=\"tarn.002\" text=\"Second\"/>"
    "</item>";

// All services are members and the bars are locals of the tests, so a bar is gone before the
// services it uses.
class LayoutToolBarTest : public ::testing::Test
{
protected:
    LayoutToolBarTest() : current(&kiv, nullptr), windows(&kiv)
    {
        layouts.setTree(QString::fromLatin1(ToolbarTree));
        // Actions can be made for just these two categories, which is why "unknownCategory.x" in
        // the tree gives no button.
        actions.registerFactory(QStringLiteral("layout"), QString(), QString(), QString(),
                                new QGridLayoutActionFactory(&kiv));
        actions.registerFactory(QStringLiteral("layoutGroup"), QString(), QString(), QString(),
                                new QGridLayoutGroupActionFactory(&kiv));
        views.known = {QStringLiteral("ToolAreaView")};
        dvr.tree = QString::fromLatin1(Recorders);
        // The controller is found by its plugin name, so a test can take it away by clearing this
        // map.
        plugins.plugins.insert(QStringLiteral("DvrController"), &dvr);
        core.services.pluginManager = &plugins;
        kiv.setCore(&core);
        kiv.setGuiThread(&gui);
        kiv.setLayouts(&layouts);
        kiv.setActions(&actions);
        kiv.setViews(&views);
        kiv.setSettings(&settings);
        kiv.setCurrent(&current);
        kiv.setIcons(&icons);
        kiv.setWindows(&windows);
    }

    std::unique_ptr<QLayoutActionsToolBar> makeBar()
    {
        return std::make_unique<QLayoutActionsToolBar>(
            &kiv, QStringLiteral("LayoutsToolBar"), nullptr, nullptr,
            QContextData{{QStringLiteral("window"), QStringLiteral("window0")}});
    }

    static QStringList objects(QToolBar *bar)
    {
        QStringList result;
        // Other kinds of action are left out of the list, so its length can be smaller than the
        // number of actions in the bar.
        for (QAction *action : bar->actions()) {
            if (auto *layout = qobject_cast<QGridLayoutAction *>(action))
                result.append(layout->layout());
            else if (auto *group = qobject_cast<QGridLayoutGroupAction *>(action))
                result.append(group->group());
        }
        return result;
    }

    FakeKiv kiv;
    QCoreTaskScheduler2 gui;
    FakeLayoutManager layouts;
    QActionManager actions;
    FakeViewManager views;
    FakeSettingsManager settings;
    QCurrentItem current;
    connfake::IconManager icons;
    QWindowManager windows;
    FakeDvrController dvr;
    connfake::PluginManager plugins;
    kivtest::FakeApp core;
};

// Going from one recorder to the next replaces the buttons, and a device without a group leaves
// the bar empty instead of keeping the old ones.
TEST_F(LayoutToolBarTest, ButtonsFollowTheCurrentRecordersGroup)
{
    current.setDevice(QStringLiteral("tarn.001"));
    auto bar = makeBar();
    // The unknown action id adds no button; the nested group is a combo box.
    EXPECT_EQ(objects(bar->toolBar()),
              (QStringList{QStringLiteral("layout.allCameras.tarn.001"), QStringLiteral("layout.grid2x2c4.a"),
                           QStringLiteral("layoutGroup.sub")}));
    EXPECT_EQ(bar->toolBar()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // The actions are bound to the view's window.
    bar->toolBar()->actions().at(1)->trigger();
    EXPECT_EQ(windows.windowState(QStringLiteral("window0"))->view(), QStringLiteral("layout.grid2x2c4.a"));

    current.setDevice(QStringLiteral("tarn.002"));
    EXPECT_EQ(bar->toolBar()->actions().size(), 4);
    EXPECT_EQ(bar->toolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);

    current.setDevice(QStringLiteral("unknown"));
    EXPECT_TRUE(bar->toolBar()->actions().isEmpty());
}

// The actions are compared by pointer: a rebuild would make new ones, even with the same layouts.
// A signal for another recorder must therefore leave the very same objects in place.
TEST_F(LayoutToolBarTest, OnlyTheCurrentRecordersChangesRebuild)
{
    current.setDevice(QStringLiteral("tarn.001"));
    auto bar = makeBar();
    const QList<QAction *> before = bar->toolBar()->actions();
    emit layouts.layoutsForDeviceChanged(QStringLiteral("tarn.002"));
    EXPECT_EQ(bar->toolBar()->actions(), before);

    layouts.addToTree(QStringLiteral("layoutGroup.tarn.001"), QStringLiteral("layout.new"),
                      QStringLiteral("New"));
    // The change to the tree is followed by the signal for the current recorder. The three entries
    // become four, with the new one at the end as in the tree.
    emit layouts.layoutsForDeviceChanged(QStringLiteral("tarn.001"));
    EXPECT_EQ(objects(bar->toolBar()).size(), 4);
    EXPECT_EQ(objects(bar->toolBar()).last(), QStringLiteral("layout.new"));
}

// The tool area's name comes from the device id with the dot replaced, so "tarn.001" gives
// "tarn_001_ToolArea". For "other.001" the old area is removed and no new view is requested, which
// leaves the number of requests at 1.
TEST_F(LayoutToolBarTest, ToolAreaOnlyForRecordersOfTheTarnFamily)
{
    current.setDevice(QStringLiteral("tarn.001"));
    auto bar = makeBar();
    ASSERT_NE(bar->toolArea(), nullptr);
    EXPECT_EQ(bar->toolArea()->width(), QLayoutActionsToolBar::ToolAreaWidth);
    EXPECT_EQ(views.requests,
              QStringList{QStringLiteral("ToolAreaView|tarn_001_ToolArea|tarn_001_ToolArea|window0")});

    current.setDevice(QStringLiteral("other.001"));
    EXPECT_EQ(bar->toolArea(), nullptr);
    EXPECT_EQ(views.requests.size(), 1);
}

// The link works both ways: a choice in the box sets the current device, and a device set
// elsewhere is selected in the box.
TEST_F(LayoutToolBarTest, RecorderComboBoxDrivesTheCurrentDevice)
{
    current.setDevice(QStringLiteral("tarn.001"));
    auto bar = makeBar();
    QXmlComboBox *box = bar->dvrComboBox();
    EXPECT_EQ(box->selectedObject(), QStringLiteral("tarn.001"));

    // Picked in the popup, with the mouse or the keys: the device is
    // current at once.
    bar->show();
    ASSERT_TRUE(kivtest::waitUntil([&] { return box->isVisible(); }, 5000));
    // Each round ends on tarn.001 again, so both ways of picking start from the same state and
    // really change the device.
    for (const viewstest::PickBy by : {viewstest::PickBy::Mouse, viewstest::PickBy::Keys}) {
        SCOPED_TRACE(viewstest::pickByName(by));
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(box, QStringLiteral("tarn.002"), by));
        EXPECT_EQ(current.device(), QStringLiteral("tarn.002"));
        EXPECT_EQ(bar->toolBar()->actions().size(), 4);
        EXPECT_EQ(views.requests.last(),
                  QStringLiteral("ToolAreaView|tarn_002_ToolArea|tarn_002_ToolArea|window0"));
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(box, QStringLiteral("tarn.001"), by));
        EXPECT_EQ(current.device(), QStringLiteral("tarn.001"));
    }
    box->setSelectedObject(QStringLiteral("tarn.002"));
    EXPECT_EQ(current.device(), QStringLiteral("tarn.002"));

    // An empty choice is ignored.
    box->setSelectedObject(QString());
    EXPECT_EQ(current.device(), QStringLiteral("tarn.002"));

    // A change of the current device elsewhere selects it in the box.
    current.setDevice(QStringLiteral("tarn.001"));
    EXPECT_EQ(box->selectedObject(), QStringLiteral("tarn.001"));
}

TEST_F(LayoutToolBarTest, RecorderTreeChangesRefillTheComboBoxLater)
{
    current.setDevice(QStringLiteral("tarn.001"));
    auto bar = makeBar();
    dvr.tree = QStringLiteral("<item object=\"group.root\"><item object=\"tarn.003\" text=\"T\"/></item>");
    dvr.notifier.notify();
    // Straight after the notification the box must still have its old content; the refill comes
    // later from the event loop.
    EXPECT_NE(bar->dvrComboBox()->objectAt(1), QStringLiteral("tarn.003"));
    EXPECT_TRUE(kivtest::waitUntil([&] { return bar->dvrComboBox()->objectAt(1) == QStringLiteral("tarn.003"); }, 2000));
    bar.reset();
    // The callback was detached with the view.
    dvr.notifier.notify();
}

// Without a controller just the list of recorders is missing. Buttons and tool area depend on the
// current device, so they must appear as usual.
TEST_F(LayoutToolBarTest, WithoutRecorderControllerTheComboBoxStaysEmpty)
{
    plugins.plugins.clear();
    current.setDevice(QStringLiteral("tarn.002"));
    auto bar = makeBar();
    EXPECT_EQ(bar->dvrComboBox()->count(), 0);
    EXPECT_EQ(bar->toolBar()->actions().size(), 4);
    EXPECT_NE(bar->toolArea(), nullptr);
}

} // namespace
