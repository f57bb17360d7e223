/*
 * Runs the toolbox window against fake client managers and checks which tabs, buttons and lists
 * follow the administrator login, the devices and the stored settings. The fixture sets up two
 * recorders, and the test bodies make the toolbox on top of them, so a toolbox is gone before the
 * managers it was given. Toolbox replaces the two server hooks with canned answers, while menus
 * and message boxes that open modally are answered by a ModalDriver, whose answers are queued
 * before the action that opens them.
 */
#include "client/app/qcurrentitem.h"
#include "client/layouts/qgridlayoutmanagerview.h"
#include "client/layouts/qtoolboxview.h"
#include "client/views/qdevicetreewidget.h"
#include "client/views/qtabwidgetex.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidgetitem.h"
#include "tests/client/layouts/layoutsfakes.h"
#include "tests/client/layouts/layoutviewfakes.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/client/views/viewsfakes.h"
#include "tests/client/views/xmlcombopick.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using layoutview::ModalDriver;
using viewstest::entries;

// A toolbox whose server dialogs are answered by the test.
class Toolbox : public QToolboxView
{
public:
    using QToolboxView::QToolboxView;

    // What the add dialog hands back; null until a test sets it, which has to happen before the
    // add button is clicked.
    QString newServer;
    // Refusal is the default, so a test reaches the failure message without any set-up.
    bool removes = false;
    // Ids in call order, recorded even when the removal is refused, so an empty list proves that
    // the call was not made.
    QStringList removed;

protected:
    QString runAddServerDialog() override { return newServer; }
    bool removeServer(const QString &serverId) override
    {
        removed.append(serverId);
        return removes;
    }
};

class ToolboxTest : public ::testing::Test
{
protected:
    ToolboxTest() : current(&env.kiv, nullptr)
    {
        env.kiv.setActions(&actions);
        env.kiv.setAdmin(&admin);
        env.kiv.setLayouts(&layouts);
        env.kiv.setViews(&views);
        env.kiv.setCurrent(&current);
        env.kiv.setIcons(&icons);
        actions.known = {QStringLiteral("video"), QStringLiteral("output")};
        // Same names as in known but in another order, so comparing the actions list with items
        // also checks its order.
        actions.items = {QStringLiteral("output"), QStringLiteral("video")};
        layouts.setTree(QStringLiteral("<item object=\"group.root\" group=\"1\"/>"));
        // Two cameras here and one on tarn.002, so the number of tree entries is enough to tell
        // which server is shown.
        env.addRecorder(QStringLiteral("tarn.001"), {0, 1}, 1, QStringLiteral("First"));
        env.addRecorder(QStringLiteral("tarn.002"), {0}, 1, QStringLiteral("Second"));
    }

    std::unique_ptr<Toolbox> makeToolbox(LocalSettingsInterface *local = nullptr)
    {
        return std::make_unique<Toolbox>(&env.kiv, QString(), local, nullptr, QContextData());
    }

    // Keep this before current, which takes the address of env.kiv in the constructor: members are
    // built in declaration order and destroyed in reverse.
    layoutsdata::Environment env;
    QCurrentItem current;
    viewstest::Actions actions;
    viewstest::Admin admin;
    viewstest::Icons icons;
    layoutview::FakeLayoutManager layouts;
    layoutview::FakeViewManager views;
};

TEST_F(ToolboxTest, OutsideAdministratorModeOnlyTheLayoutsShow)
{
    auto toolbox = makeToolbox();
    EXPECT_TRUE(toolbox->isWindow());
    EXPECT_TRUE(toolbox->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(toolbox->windowTitle(), QStringLiteral("User Interface Toolbox"));
    ASSERT_EQ(toolbox->tabWidget()->count(), 4);
    EXPECT_EQ(toolbox->tabWidget()->currentIndex(), 0);
    // isHidden() reads the widget's own state; isVisible() would be false for children of a window
    // that has not been shown.
    EXPECT_TRUE(toolbox->tabWidget()->tabBar()->isHidden());
    EXPECT_FALSE(toolbox->devicesWidget()->dragEnabled());
    EXPECT_TRUE(toolbox->addServerButton()->isHidden());
    ASSERT_NE(toolbox->layoutsView(), nullptr);
    EXPECT_EQ(toolbox->layoutsView()->viewId(), QStringLiteral("GridLayoutManager"));

    // The toolbox already exists here, so these checks cover its reaction to a login, not the
    // state it starts with.
    admin.setLoggedIn(true);
    EXPECT_FALSE(toolbox->tabWidget()->tabBar()->isHidden());
    EXPECT_TRUE(toolbox->viewsWidget()->dragEnabled());
    EXPECT_TRUE(toolbox->actionsWidget()->dragEnabled());
    EXPECT_TRUE(toolbox->devicesWidget()->dragEnabled());
    EXPECT_FALSE(toolbox->addServerButton()->isHidden());
    EXPECT_FALSE(toolbox->delServerButton()->isHidden());
    EXPECT_EQ(entries(toolbox->actionsWidget()), actions.items);

    admin.setLoggedIn(false);
    EXPECT_TRUE(toolbox->addServerButton()->isHidden());
}

TEST_F(ToolboxTest, ServerButtonsNeverShowWithoutTheListOption)
{
    // Declared before the toolbox, so it is destroyed after it.
    clientcore::FixedOptions options({{QStringLiteral("tarn.listView"), QStringLiteral("false")}});
    env.kiv.setCmdLine(&options);
    auto toolbox = makeToolbox();
    admin.setLoggedIn(true);
    EXPECT_TRUE(toolbox->addServerButton()->isHidden());
    EXPECT_TRUE(toolbox->delServerButton()->isHidden());
    EXPECT_FALSE(toolbox->tabWidget()->tabBar()->isHidden());
}

// A toolbox made while the administrator is already logged in offers the
// server buttons at once (with the list option on).
TEST_F(ToolboxTest, ServerButtonsMatchTheAdministratorStateFromTheStart)
{
    // shown is true just when both flags are. The tab bar depends on the login alone: {true,
    // false, false} expects hidden buttons beside a visible tab bar.
    struct Case
    {
        bool loggedIn;
        bool listView;
        bool shown;
    };
    for (const Case &c : {Case{true, true, true}, Case{true, false, false},
                          Case{false, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "logged in " << c.loggedIn << ", list " << c.listView);
        env.options.table.insert(QStringLiteral("tarn.listView"),
                                 c.listView ? QStringLiteral("true") : QStringLiteral("false"));
        // Set before the toolbox is made, and after the one of the previous pass is gone, so no
        // login change reaches a living toolbox.
        admin.setLoggedIn(c.loggedIn);
        auto toolbox = makeToolbox();
        EXPECT_EQ(!toolbox->addServerButton()->isHidden(), c.shown);
        EXPECT_EQ(!toolbox->delServerButton()->isHidden(), c.shown);
        EXPECT_EQ(!toolbox->tabWidget()->tabBar()->isHidden(), c.loggedIn);
    }
}

TEST_F(ToolboxTest, ServerListAndDeviceTreeFollowTheDevices)
{
    current.setDevice(QStringLiteral("tarn.002"));
    auto toolbox = makeToolbox();
    EXPECT_EQ(toolbox->devicesBox()->selectedObject(), QStringLiteral("tarn.002"));
    // Recorders start at index 1: tarn.001 is at 1 here, and tarn.003, added further down, is
    // awaited at 3.
    EXPECT_EQ(toolbox->devicesBox()->objectAt(1), QStringLiteral("tarn.001"));

    // A server picked in the box, with the mouse or the keys, shows its
    // objects at once.
    admin.setLoggedIn(true);
    toolbox->show();
    // A page that is not the current tab stays invisible, and the box on it with it, so its popup
    // could not be used.
    toolbox->tabWidget()->setCurrentWidget(toolbox->devicesBox()->parentWidget());
    ASSERT_TRUE(kivtest::waitUntil([&] { return toolbox->devicesBox()->isVisible(); }, 5000));
    QDeviceTreeWidget *tree = toolbox->devicesWidget();
    // Both passes end on tarn.001. The second therefore changes the selection with both picks, and
    // the steps after the loop rely on tarn.001 being selected.
    for (const viewstest::PickBy by : {viewstest::PickBy::Mouse, viewstest::PickBy::Keys}) {
        SCOPED_TRACE(viewstest::pickByName(by));
        ASSERT_NO_FATAL_FAILURE(
            viewstest::pickInPopup(toolbox->devicesBox(), QStringLiteral("tarn.002"), by));
        EXPECT_EQ(entries(tree), QStringList{"video..live..0..tarn.002..0"});
        ASSERT_NO_FATAL_FAILURE(
            viewstest::pickInPopup(toolbox->devicesBox(), QStringLiteral("tarn.001"), by));
        EXPECT_EQ(entries(tree),
                  (QStringList{"video..live..0..tarn.001..0", "video..live..0..tarn.001..1"}));
    }

    // Objects of the selected server change: the tree is built again.
    env.setCameras(env.recorders.first().get(), {0, 1, 2}, 1);
    // The changed recorder is the selected one, so its tree grows from two entries to three. The
    // check polls because the rebuild need not happen within the call.
    ASSERT_TRUE(kivtest::waitUntil([&] { return entries(tree).size() == 3; }, 5000));

    // A new device refreshes the list and keeps the selection.
    env.addRecorder(QStringLiteral("tarn.003"), {0}, 1, QStringLiteral("Third"));
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return toolbox->devicesBox()->objectAt(3) == QStringLiteral("tarn.003"); }, 5000));
    EXPECT_EQ(toolbox->devicesBox()->selectedObject(), QStringLiteral("tarn.001"));
}

TEST_F(ToolboxTest, IconMenuOnlyForTheAdministrator)
{
    auto toolbox = makeToolbox();
    toolbox->devicesBox()->setSelectedObject(QStringLiteral("tarn.001"));
    const QString camera = QStringLiteral("video..live..0..tarn.001..0");
    {
        ModalDriver driver;
        emit toolbox->devicesWidget()->itemRightClicked(camera);
        // Gives a menu that opens late the time to show up before the driver is checked.
        kivtest::pumpFor(30);
        EXPECT_TRUE(driver.seen.isEmpty());
    }

    admin.setLoggedIn(true);
    ModalDriver driver;
    // Two right clicks open four windows, a menu and an icon dialog each time, and the answers are
    // used in that order. They must be queued first, since the windows are handled while the
    // signal is being emitted.
    driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Change icon...")));
    driver.then([](QWidget *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("restoreDefaultButton"))->click();
    });
    driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Change icon...")));
    driver.then(ModalDriver::closeWindow());
    emit toolbox->devicesWidget()->itemRightClicked(camera);
    emit toolbox->devicesWidget()->itemRightClicked(camera);
    EXPECT_EQ(driver.seen, (QStringList{"Change icon...", "Choose icon", "Change icon...", "Choose icon"}));
    // Restoring the default resets the object's icon; cancelling changes nothing.
    EXPECT_EQ(layouts.calls, QStringList{QStringLiteral("setIcon %1 ").arg(camera)});
    EXPECT_EQ(entries(toolbox->devicesWidget()).size(), 2); // rebuilt either way
}

TEST_F(ToolboxTest, RemovingAServerAsksFirstAndReportsAFailure)
{
    auto toolbox = makeToolbox();
    admin.setLoggedIn(true);
    toolbox->devicesBox()->setSelectedObject(QStringLiteral("tarn.001"));
    ASSERT_FALSE(entries(toolbox->devicesWidget()).isEmpty());
    {
        // The inner scope ends this driver before the next one is made for the confirmed removal.
        ModalDriver driver;
        driver.then(ModalDriver::clickButton(QMessageBox::Cancel));
        toolbox->delServerButton()->click();
        EXPECT_EQ(driver.seen, QStringList{"Are you sure you want to remove this server ?"});
    }
    EXPECT_TRUE(toolbox->removed.isEmpty());
    // Cancelling leaves the device tree as it was.
    EXPECT_EQ(entries(toolbox->devicesWidget()).size(), 2);
    EXPECT_EQ(toolbox->devicesBox()->selectedObject(), QStringLiteral("tarn.001"));

    ModalDriver driver;
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));
    // The first Ok confirms the question; removes is false, so the second one closes the failure
    // message. That message is therefore seen.value(1), which yields a null string if no second
    // window came.
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));
    toolbox->delServerButton()->click();
    EXPECT_EQ(toolbox->removed, QStringList{"tarn.001"});
    EXPECT_EQ(driver.seen.value(1), QStringLiteral("Can't remove this server !"));

    // The selection is still tarn.001, so the change to tarn.002 can come only from the dialog's
    // answer.
    toolbox->newServer = QStringLiteral("tarn.002");
    toolbox->addServerButton()->click();
    EXPECT_EQ(toolbox->devicesBox()->selectedObject(), QStringLiteral("tarn.002"));
}

TEST_F(ToolboxTest, AFloatingToolboxKeepsItsGeometry)
{
    {
        // Leaving the block destroys the toolbox. The geometry must be stored by then, because it
        // is read back through a separate settings object of the same name.
        auto toolbox = makeToolbox(env.settings.localSettings(QStringLiteral("Toolbox")));
        toolbox->setGeometry(120, 130, 420, 380);
    }
    std::unique_ptr<LocalSettingsInterface> reader(env.settings.localSettings(QStringLiteral("Toolbox")));
    EXPECT_FALSE(reader->value(QStringLiteral("geometry")).toByteArray().isEmpty());
    auto again = makeToolbox(env.settings.localSettings(QStringLiteral("Toolbox")));
    // Compares the size alone; a different position would not fail the test.
    EXPECT_EQ(again->geometry().size(), QSize(420, 380));
}

} // namespace
