/*
 * Tests the view that lists a recorder's cameras in a tree under a box for choosing the recorder.
 * One fixture logs in to a simulated recorder over a local connection, for the first fill and the
 * item menu; another uses fake devices whose connection the test switches, for following connects,
 * disconnects and the current device. A third builds on the fake devices and adds the real icons
 * and style sheets to measure what is drawn. In all of them the chosen recorder and the shared
 * current item must agree, whichever of the two was changed.
 */
#include "client/app/qiconmanager.h"
#include "client/app/qicontheme.h"
#include "client/app/qsettingsmanager.h"
#include "client/app/qstylesheetmanager.h"
#include "client/config/qserversview.h"
#include "client/config/qtoolboxaddserverdialog.h"
#include "client/views/qdevicetreewidget.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidgetitem.h"
#include "tests/client/config/recorderfixture.h"
#include "core/messaging/ifmsg.h"
#include "messages/qtarnmessages.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/support/fakecore.h"
#include "tests/client/views/xmlcombopick.h"
#include "tests/client/contrastcheck.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using layoutview::ModalDriver;
using viewstest::entries;

class ServersViewTest : public configtest::RecorderFixture
{
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        ASSERT_TRUE(QToolboxAddServerDialog::addServer(&kiv, nullptr, QStringLiteral("127.0.0.1"),
                                                       sim.port(), Login, Password, serverId));
        // Logged in: the cameras are in the description.
        const auto connected = [this] {
            // Each poll sends a new request, because an answer describes only the moment it was
            // given. A missing, late or failed answer counts as not connected yet, and the outer
            // wait of 20 seconds tries again.
            const QIfPtr<IfCmd> state = QToolboxAddServerDialog::requestServerState(&kiv, serverId);
            if (!state || !kivtest::waitUntil([&] { return state->isFinished(); }, 5000)
                || !state->isSucceeded())
                return false;
            // The cast is unchecked, so it may only come after the success test above.
            const auto *answer = static_cast<const QTarnGetServerStateResponse *>(state->response());
            return answer->state == QStringLiteral("Connected");
        };
        ASSERT_TRUE(kivtest::waitUntil(connected, 20000));
    }

    QString serverId;
};

TEST_F(ServersViewTest, FirstRefreshFillsTheTreeOfTheCurrentDevice)
{
    // Set before the view exists, so the view has to pick the recorder up while it is being built.
    current->setDevice(serverId);
    QServersView view(&kiv, QStringLiteral("ServersView"), nullptr, nullptr, QContextData());
    EXPECT_EQ(view.objectName(), QStringLiteral("QServersView"));
    EXPECT_EQ(view.devicesBox()->selectedObject(), serverId);
    EXPECT_EQ(view.devicesWidget()->columnCount(), 2);
    EXPECT_TRUE(view.devicesWidget()->dragEnabled());
    // At once, not at the next device notice.
    EXPECT_EQ(entries(view.devicesWidget()), (QStringList{camera(serverId, 0), camera(serverId, 1)}));
}

TEST_F(ServersViewTest, ARecorderConnectedBeforeTheViewIsOnViewAtOnce)
{
    // No current device: the connected recorder is chosen and becomes it.
    QServersView view(&kiv, QStringLiteral("ServersView"), nullptr, nullptr, QContextData());
    EXPECT_EQ(view.devicesBox()->selectedObject(), serverId);
    EXPECT_EQ(entries(view.devicesWidget()), (QStringList{camera(serverId, 0), camera(serverId, 1)}));
    // The choice also travels outwards: the view has written it to the shared current item.
    EXPECT_EQ(current->device(), serverId);
}

// Servers views against fake devices whose connections the test drops and
// brings back.
class ServersViewDevicesTest : public ::testing::Test
{
protected:
    ServersViewDevicesTest()
    {
        kiv.setCore(&core.app);
        kiv.setGuiThread(&core.scheduler);
        kiv.setActions(&actions);
        kiv.setAdmin(&admin);
        kiv.setIcons(&icons);
        current = std::make_unique<QCurrentItem>(&kiv, nullptr);
        kiv.setCurrent(current.get());
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(core.device.addCamera(0, QStringLiteral("Gate")));
        EXPECT_TRUE(core.device.addCamera(1, QStringLiteral("Yard")));
    }

    std::unique_ptr<QServersView> makeView()
    {
        return std::make_unique<QServersView>(&kiv, QStringLiteral("ServersView"), nullptr,
                                              nullptr, QContextData());
    }

    // Lists the two keys in tree order, for comparison with entries(); the device needs cameras at
    // 0 and 1.
    QStringList cameras(kivtest::FakeDevice &device)
    {
        return {device.cameraKey(0), device.cameraKey(1)};
    }

    kivtest::FakeCore core{QStringLiteral("fake.001")};
    FakeKiv kiv;
    // Built from kiv and declared after it, so it is destroyed first.
    std::unique_ptr<QCurrentItem> current;
    viewstest::Actions actions;
    viewstest::Admin admin;
    viewstest::Icons icons;
};

TEST_F(ServersViewDevicesTest, ListsTheRecorderFromAnyMomentAndFollowsItsConnection)
{
    const QString device = core.device.deviceName();
    for (const bool madeBefore : {true, false}) {
        SCOPED_TRACE(madeBefore ? "made before the connection" : "made after the connection");
        std::unique_ptr<QServersView> view;
        // Gives both passes the same start, since the first pass leaves the device connected.
        core.device.setConnected(false);
        if (madeBefore) {
            view = makeView();
            // Place 1 in the box is where the first recorder appears, and place 2 the second; an
            // empty object means that nothing is there.
            EXPECT_TRUE(view->devicesBox()->objectAt(1).isEmpty());
            EXPECT_EQ(view->devicesWidget()->topLevelItemCount(), 0);
        }
        core.device.setConnected(true);
        if (!view)
            view = makeView();
        QServersView *servers = view.get();
        // Box entry, selection and tree are tested together, so a moment when only some of them
        // have been updated does not end the wait.
        const auto shows = [&] {
            return servers->devicesBox()->objectAt(1) == device
                && servers->devicesBox()->selectedObject() == device
                && entries(servers->devicesWidget()) == cameras(core.device);
        };
        ASSERT_TRUE(kivtest::waitUntil(shows, 5000));
        EXPECT_EQ(current->device(), device);

        // A lost connection takes the recorder and its tree away; the
        // regained one brings both back.
        core.device.setConnected(false);
        // Both parts must go: an emptied box above a tree that still lists cameras would keep this
        // waiting until it fails.
        ASSERT_TRUE(kivtest::waitUntil(
            [&] {
                return servers->devicesBox()->objectAt(1).isEmpty()
                    && servers->devicesWidget()->topLevelItemCount() == 0;
            },
            5000));
        core.device.setConnected(true);
        ASSERT_TRUE(kivtest::waitUntil(shows, 5000));
    }
}

TEST_F(ServersViewDevicesTest, ChosenDeviceFollowsTheCurrentDeviceBothWays)
{
    kivtest::FakeDevice second(&core.scheduler, QStringLiteral("fake.002"));
    ASSERT_TRUE(second.init(&core.app, QString()));
    ASSERT_TRUE(second.addCamera(0, QStringLiteral("Door")));
    ASSERT_TRUE(second.addCamera(1, QStringLiteral("Hall")));
    {
        auto view = makeView();
        EXPECT_EQ(view->devicesBox()->objectAt(2), second.deviceName());

        // No wait follows, so the view has to take over the new device within this call.
        current->setDevice(second.deviceName());
        EXPECT_EQ(view->devicesBox()->selectedObject(), second.deviceName());
        EXPECT_EQ(entries(view->devicesWidget()), cameras(second));

        // Picking in the box makes the device current at once.
        view->show();
        // The picks go through the box's popup, which needs the box on screen.
        ASSERT_TRUE(kivtest::waitUntil([&] { return view->devicesBox()->isVisible(); }, 5000));
        for (const viewstest::PickBy by : {viewstest::PickBy::Mouse, viewstest::PickBy::Keys}) {
            SCOPED_TRACE(viewstest::pickByName(by));
            // The second device is selected at this point, so starting with the first makes every
            // pick a real change, also when the keys take over from the mouse.
            for (kivtest::FakeDevice *device : {&core.device, &second}) {
                // A fatal failure inside the helper only leaves the helper; this wrapper stops the
                // test as well.
                ASSERT_NO_FATAL_FAILURE(
                    viewstest::pickInPopup(view->devicesBox(), device->deviceName(), by));
                EXPECT_EQ(current->device(), device->deviceName());
                EXPECT_EQ(entries(view->devicesWidget()), cameras(*device));
            }
        }
    }
    // Comes after the inner block, so the view is gone before the device it listed shuts down.
    second.exit();
}

// The list as each look draws it: the icon manager's pictures and the two
// looks' style sheets, applied as the program applies them.
class ServersViewLooksTest : public ServersViewDevicesTest
{
protected:
    // Replaces the fake icons that the base constructor set; themeIcons is already built when this
    // body runs.
    ServersViewLooksTest() { kiv.setIcons(&themeIcons); }

    void SetUp() override
    {
        // A missing icon theme skips the tests instead of failing them, and TearDown() still runs,
        // then with no view.
        if (!QIconTheme::setFolder(QIconTheme::defaultFolder()))
            GTEST_SKIP() << "the icon theme is not installed";
        settings.setSettingsPath(folder.path());
        view = makeView();
        view->resize(299, 479);
        view->show();
        // The tests take the first heading and its children straight from the tree, so it has to
        // be filled and on screen before they start.
        ASSERT_TRUE(kivtest::waitUntil(
            [&] { return view->isVisible() && entries(tree()) == cameras(core.device); }, 5000));
    }

    void TearDown() override
    {
        view.reset();
        sheets.setStyleSheet(QStringLiteral("win"));
        // The sheet belongs to the application, not to the view, and would restyle later tests.
        qApp->setStyleSheet(QString());
    }

    QDeviceTreeWidget *tree() const { return view->devicesWidget(); }

    void useLook(bool dark)
    {
        ASSERT_TRUE(sheets.setStyleSheet(dark ? QStringLiteral("kiv") : QStringLiteral("win")));
        // Lets the events that the new sheet has queued run before anything is measured.
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    QSettingsManager settings;
    QStyleSheetManager sheets{static_cast<QApplication *>(QCoreApplication::instance()), &settings,
                              QStringLiteral(KIV_PROGRAM_DIR)};
    QIconManager themeIcons{nullptr, folder.path()};
    std::unique_ptr<QServersView> view;
};

// A heading's bar spans its row, over the shortcut column too, in both
// looks.
TEST_F(ServersViewLooksTest, HeadingBarsSpanTheRow)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "Dark" : "Light");
        ASSERT_NO_FATAL_FAILURE(useLook(dark));
        QTreeWidgetItem *heading = tree()->topLevelItem(0);
        // An empty object marks a heading; camera rows carry their key.
        ASSERT_TRUE(static_cast<QXmlTreeWidgetItem *>(heading)->object().isEmpty());
        ASSERT_GT(heading->childCount(), 0);
        QWidget *viewport = tree()->viewport();
        // Clipped to the viewport, because only that part can be drawn; the next check then
        // requires the row to fill the whole width.
        const QRect row = tree()->visualItemRect(heading) & viewport->rect();
        EXPECT_EQ(row.width(), viewport->width());
        // How far from the left the bar's colour shows in each column of
        // pixels (the heading's text covers some of them).
        const QImage shown = contrastcheck::rendered(viewport, row);
        // Read from column 0, yet expected across the full row, so the second column has to show
        // the same colour.
        const QRgb bar = heading->background(0).color().rgb();
        const auto barred = [&](int x) {
            for (int y = 0; y < shown.height(); ++y)
                if (shown.pixel(x, y) == bar)
                    return true;
            return false;
        };
        int reach = 0;
        // Counts unbroken pixel columns from the left, each needing at least one pixel in the
        // exact bar colour. If the second column began at 200 of 280 pixels without the bar, reach
        // would stop at 200 and the comparison would fail.
        while (reach < shown.width() && barred(reach))
            ++reach;
        EXPECT_EQ(reach, row.width()) << "of " << viewport->width() << " px";
    }
}

// The camera pictures read at 3:1 at least in each state the list shows
// them in, in both looks: against the tile a state brings, or the row.
TEST_F(ServersViewLooksTest, CameraPicturesReadInBothLooks)
{
    // Only names the states in failure messages. The index is what goes to the icon manager, so
    // the order has to match its state numbers, 0 to 3.
    const char *states[] = {"plain", "on", "off", "unconfirmed"};
    for (const bool dark : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(useLook(dark));
        QTreeWidgetItem *heading = tree()->topLevelItem(0);
        ASSERT_EQ(heading->childCount(), 2);
        const QList<QTreeWidgetItem *> items = {heading->child(0), heading->child(1)};
        for (int state = 0; state < 4; ++state) {
            for (QTreeWidgetItem *item : items) {
                const QString object = static_cast<QXmlTreeWidgetItem *>(item)->object();
                // setIcon() makes the tree emit itemChanged; blocking it keeps other code from
                // reacting to the test's icons. The tree still repaints, as its model is a
                // separate object whose signals are not blocked.
                const QSignalBlocker blocker(tree());
                item->setIcon(0, themeIcons.icon(object, state));
                const QRect row = tree()->visualItemRect(item) & tree()->viewport()->rect();
                const QImage with = contrastcheck::rendered(tree()->viewport(), row);
                // The same row is drawn again without its picture, so the two images differ only
                // where the picture was, and the second shows the ground behind it.
                item->setIcon(0, contrastcheck::blankIcon());
                const QImage without = contrastcheck::rendered(tree()->viewport(), row);
                EXPECT_GE(contrastcheck::pictureOnItsGround(with, without), contrastcheck::Least)
                    << (dark ? "Dark " : "Light ") << states[state] << " " << qPrintable(item->text(0));
            }
        }
    }
}

TEST_F(ServersViewTest, ItemMenuOnlyForTheAdministrator)
{
    current->setDevice(serverId);
    QServersView view(&kiv, QStringLiteral("ServersView"), nullptr, nullptr, QContextData());
    {
        ModalDriver driver;
        emit view.devicesWidget()->itemRightClicked(camera(serverId, 0));
        // That no menu appears can only be seen by giving one time to open.
        kivtest::pumpFor(30);
        EXPECT_TRUE(driver.seen.isEmpty());
    }
    admin.setLoggedIn(true);
    ModalDriver driver;
    // One step for each of the two clicks, queued beforehand because a menu blocks inside the emit
    // until it is closed.
    driver.then(ModalDriver::closeWindow());
    driver.then(ModalDriver::closeWindow());
    emit view.devicesWidget()->itemRightClicked(camera(serverId, 0));
    // Names a recorder rather than a camera, hence the shorter menu in the second entry below.
    emit view.devicesWidget()->itemRightClicked(QStringLiteral("tarn.001"));
    // A shortcut only for objects with an action.
    EXPECT_EQ(driver.seen,
              (QStringList{"Change icon...|Assign shortcut ...", "Change icon..."}));
}

TEST_F(ServersViewTest, IconChoiceSetsOrResetsTheObjectIcon)
{
    current->setDevice(serverId);
    icons.names = {QStringLiteral("camera"), QStringLiteral("dome")};
    QServersView view(&kiv, QStringLiteral("ServersView"), nullptr, nullptr, QContextData());
    admin.setLoggedIn(true);
    const QString object = camera(serverId, 0);
    ModalDriver driver;
    driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Change icon...")));
    // A step can also be a function that is given the open dialog; this one presses its button for
    // the default icon.
    driver.then([](QWidget *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("restoreDefaultButton"))->click();
    });
    driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Change icon...")));
    // The second round closes the chooser without a choice, so the four steps pair up as menu,
    // dialog, menu, dialog, and the calls list must hold the reset alone.
    driver.then(ModalDriver::closeWindow());
    emit view.devicesWidget()->itemRightClicked(object);
    emit view.devicesWidget()->itemRightClicked(object);
    EXPECT_EQ(driver.seen, (QStringList{"Change icon...|Assign shortcut ...", "Choose icon",
                                        "Change icon...|Assign shortcut ...", "Choose icon"}));
    // Restoring the default drops the alias; cancelling changes nothing.
    EXPECT_EQ(icons.calls, QStringList{QStringLiteral("reset %1").arg(object)});
}

} // namespace
