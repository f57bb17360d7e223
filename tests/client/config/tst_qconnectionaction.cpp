/*
 * Drives the client's window from its start screen to a connected recorder and back, with a
 * simulated recorder on the other end. The fixture starts the simulator, stores a profile that
 * points at its port, opens the window and records a snapshot of the shown view at each connection
 * state change. The tests click the tile or trigger actions, wait until the window or the device
 * manager reaches the wanted state, and then compare the snapshots, the device trees or the
 * dialogs that appeared. Dialog answers are queued, or a polling timer is started, before the call
 * that opens the dialog.
 */
#include "client/config/qconnectionaction.h"

#include "client/app/qconnectionaddressbook.h"
#include "client/assembly/qkiv.h"
#include "client/config/qconnectionbeginview.h"
#include "client/config/qconnectionendview.h"
#include "client/config/qconnectionlistitemwidget.h"
#include "client/config/qconnectionlistwidget.h"
#include "client/config/qconnectionview.h"
#include "client/config/qserversview.h"
#include "client/layouts/qtoolboxview.h"
#include "client/views/qdevicetreewidget.h"
#include "client/views/qmainapplicationwindow.h"
#include "client/views/qmainviewwidget.h"
#include "client/views/qxmlcombobox.h"
#include "core/app/qcorepluginmanager.h"
#include "core/objects/ifdevicemanager.h"
#include "plugins/tarn/qplugincoredevicetarn.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/client/views/mainviewfixture.h"
#include "tools/tarnsim/tarnsim.h"
#include "tests/client/widgettest.h"

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTreeWidget>

#include <functional>

namespace {

using layoutview::ModalDriver;
using widgettest::click;

// The connection screens in the client's window, against the simulated
// recorder: a direct-recorder profile of the address book is connected by a
// click on its tile and disconnected through the connection action.
class ConnectionFlowTest : public mainviewtest::MainViewFixture
{
protected:
    // What the window showed at the moment of one state change. The progress views are gone again
    // by the time a wait ends, so they can only be checked from such a record.
    struct Step
    {
        // The ConnectionState as a number: the first test sees 1 then 2 while connecting, and 3
        // then 0 while disconnecting.
        int state;
        QString viewType;
        QString viewClass;
        // Stays empty unless the view is a progress view.
        QString text;
    };

    void prepareCore(QApp *core) override
    {
        static_cast<QCorePluginManager *>(core->pluginManager())
            ->addPlugin(new QPluginCoreDeviceTarn(QStringLiteral("kiv")));
    }

    // An ASSERT that fails here returns at once; googletest then skips the test body but still
    // runs TearDown().
    void SetUp() override
    {
        sim.setUser(QStringLiteral("admin"), QStringLiteral("secret"));
        // Bits 0 and 1 are set in both masks, matching the two cameras named below.
        sim.setCameraMasks(0x3, 0x3);
        sim.setCamera(0, QStringLiteral("Gate"));
        sim.setCamera(1, QStringLiteral("Yard"));
        // One audio channel without a name, two inputs, one output.
        sim.setObjectMasks(0x1, 0x3, 0x1);
        sim.setInputName(0, QStringLiteral("Door"));
        sim.setOutputName(0, QStringLiteral("Siren"));
        ASSERT_TRUE(sim.start());
        MainViewFixture::SetUp();

        // The profile's recorder list, as the plug-in keeps it.
        ASSERT_EQ(storeRecorderList(QStringLiteral("recorder1"), sim.port(),
                                    QStringLiteral("admin"), QStringLiteral("secret")),
                  QSettings::NoError);

        // The name must equal the one given to storeRecorderList(), which ties the profile to the
        // simulator's port. The description is the text the progress views show.
        QConnectionAddress profile;
        profile.name = QStringLiteral("recorder1");
        profile.description = QStringLiteral("Simulated recorder");
        ASSERT_TRUE(kiv()->connection()->addressBook()->addAddress(profile));

        window = new QMainApplicationWindow(kiv(), QStringLiteral("window0"));
        window->resize(1280, 800);
        window->show();
        // Qt calls slots in the order they were connected, so connecting after the window is built
        // lets any slot its constructor connected run first. The snapshot then shows the view that
        // belongs to the new state.
        QObject::connect(kiv()->connection(),
                         qOverload<ConnectionState>(&QConnectionManager::connectionStateChanged),
                         [this](ConnectionState state) { steps.append(describe(int(state))); });
    }

    void TearDown() override
    {
        // The QPointer is null if the window is already gone, and deleting null does nothing. The
        // check of kiv() below covers a SetUp() that stopped before the base fixture was set up.
        delete window.data();
        if (kiv())
            kiv()->connection()->disconnect();
        sim.stop();
        MainViewFixture::TearDown();
    }

    Step describe(int state) const
    {
        Step step{state, window->currentViewType(), QString(), QString()};
        if (QViewWidget *view = window->currentView()) {
            step.viewClass = QString::fromLatin1(view->metaObject()->className());
            // The cast to the shared progress class covers both the begin and the end view. While
            // connecting, the text becomes "Simulated recorder / Connecting ...".
            if (auto *progress = qobject_cast<QConnectionProgressView *>(view)) {
                step.text = progress->findChild<QLabel *>(QStringLiteral("connectionName"))->text()
                            + QStringLiteral(" / ") + progress->message();
            }
        }
        return step;
    }

    bool recorderConnected()
    {
        // Asks the device manager, not the window: the main view can be shown before the recorder
        // has logged in, so the tests wait for the two separately.
        return m_core->deviceManager()->isConnected(QStringLiteral("tarn.001"));
    }

    // The tile of the profile on the start screen (null when it is not shown).
    QConnectionListItemWidget *profileTile()
    {
        // With no window or another view shown, start is null and the loop makes no pass.
        auto *start = window ? qobject_cast<QConnectionView *>(window->currentView()) : nullptr;
        for (int row = 0; start && row < start->list()->count(); ++row) {
            if (start->list()->tile(row)->address().name == "recorder1")
                return start->list()->tile(row);
        }
        return nullptr;
    }

    // Disconnect, confirmed with OK, as the action in the window's menu does it.
    void disconnectByAction()
    {
        QAction *action = kiv()->actions()->createAction(
            window, QStringLiteral("ConnectionAction"), QContextData());
        // A failure here leaves only this helper, so a caller has to wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(action, nullptr);
        ModalDriver driver;
        driver.then(ModalDriver::clickButton(QMessageBox::Ok));
        action->trigger();
        ASSERT_TRUE(kivtest::waitUntil(
            [&] { return window->currentViewType() == "ConnectionView"; }, 20000));
        delete action;
    }

    // A tree as it reads: "heading: entry, entry" per top-level row.
    static QStringList readTree(const QTreeWidget *tree)
    {
        // Reads two levels and the first column only. A heading "Video" with children Gate and
        // Yard gives "Video: Gate, Yard"; a null tree gives an empty list.
        QStringList rows;
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *heading = tree->topLevelItem(i);
            QStringList entries;
            for (int j = 0; j < heading->childCount(); ++j)
                entries << heading->child(j)->text(0);
            rows << heading->text(0) + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
        }
        return rows;
    }

    // The trees that show the recorder in the connected window: the Servers
    // tab of the live view, the toolbox's Servers tab and the configuration
    // screen's tree with the recorder chosen in its box.
    QList<QStringList> readDeviceTrees()
    {
        // Meant to be polled: it may switch the tab and the box's selection, and whatever is not
        // there yet reads as an empty list until a later call finds it.
        QMainViewWidget *frame = window ? window->mainView() : nullptr;
        if (!frame)
            return {};
        QWidget *live = frame->tabView(QStringLiteral("LiveView"));
        auto *servers = live ? live->findChild<QServersView *>() : nullptr;
        QToolboxView *toolbox = kiv()->toolboxView();
        // The configuration screen is made when its tab is first chosen.
        const QStringList tabs = frame->tabIds();
        // Switches only while the configuration screen does not exist, so later polls leave the
        // current tab alone.
        if (!frame->tabView(QStringLiteral("ConfigView")))
            frame->setCurrentTab(int(tabs.indexOf(QStringLiteral("ConfigView"))));
        QWidget *configuration = frame->tabView(QStringLiteral("ConfigView"));
        auto *box = configuration ? configuration->findChild<QXmlComboBox *>() : nullptr;
        if (box && box->selectedObject() != QStringLiteral("tarn.001"))
            box->setSelectedObject(QStringLiteral("tarn.001")); // once the box lists it
        // The order live view, toolbox, configuration is the order of the expected lists in the
        // test.
        return {readTree(servers ? servers->devicesWidget() : nullptr),
                readTree(toolbox ? toolbox->devicesWidget() : nullptr),
                readTree(configuration ? configuration->findChild<QTreeWidget *>(
                                             QStringLiteral("configTreeWidget"))
                                       : nullptr)};
    }

    TarnSim sim;
    // Turns null when the window is deleted, which the helpers and the exit test check for.
    QPointer<QMainApplicationWindow> window;
    // Grows over the whole test and is never cleared, so the disconnection's entries follow the
    // connection's.
    QList<Step> steps;
};

TEST_F(ConnectionFlowTest, ClickConnectsTheProfileAndTheActionDisconnectsIt)
{
    // A QPointer, so that the later check can see that the view was deleted; a plain pointer would
    // just dangle.
    QPointer<QConnectionView> start = qobject_cast<QConnectionView *>(window->currentView());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(window->currentViewType(), "ConnectionView");
    QConnectionListItemWidget *tile = nullptr;
    for (int row = 0; row < start->list()->count(); ++row) {
        if (start->list()->tile(row)->address().name == "recorder1")
            tile = start->list()->tile(row);
    }
    ASSERT_NE(tile, nullptr);

    click(tile, QPoint(40, 40));
    ASSERT_TRUE(kivtest::waitUntil([&] { return window->currentViewType() == "MainView"; }, 20000));
    // An ASSERT, because the lines below index into the list. Two entries also prove that no extra
    // state change came in between.
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].state, 1);
    EXPECT_EQ(steps[0].viewType, "ConnectionBeginView");
    EXPECT_EQ(steps[0].viewClass, "QConnectionBeginView");
    EXPECT_EQ(steps[0].text, "Simulated recorder / Connecting ...");
    EXPECT_EQ(steps[1].state, 2);
    EXPECT_EQ(steps[1].viewType, "MainView");
    EXPECT_FALSE(start); // the start screen went with the change
    EXPECT_EQ(kiv()->connection()->connectionId(), "recorder1");
    // The profile reaches the simulated recorder and logs in.
    ASSERT_TRUE(kivtest::waitUntil([&] { return recorderConnected(); }, 20000));

    // Created while connected, so its text starts as "Disconnect". The same object is checked
    // again after the disconnection, which shows that the text follows the state.
    QAction *action = kiv()->actions()->createAction(window, QStringLiteral("ConnectionAction"),
                                                     QContextData());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Disconnect");
    ModalDriver driver;
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));
    action->trigger();
    ASSERT_TRUE(kivtest::waitUntil([&] { return window->currentViewType() == "ConnectionView"; },
                                   20000));
    // Comparing the whole list also proves that the question was asked only once.
    EXPECT_EQ(driver.seen, QStringList{"Are you sure you want do disconnect?"});
    ASSERT_EQ(steps.size(), 4);
    EXPECT_EQ(steps[2].state, 3);
    EXPECT_EQ(steps[2].viewClass, "QConnectionEndView");
    EXPECT_EQ(steps[2].text, "Simulated recorder / Disconnecting ...");
    EXPECT_EQ(steps[3].state, 0);
    EXPECT_EQ(steps[3].viewClass, "QConnectionView");
    EXPECT_EQ(action->text(), "Connect");
    // The window can be back on the start screen before the device manager drops the recorder,
    // hence a wait of its own.
    EXPECT_TRUE(kivtest::waitUntil([&] { return !recorderConnected(); }, 20000));
}

// A recorder connected again reads as at its first connection in every tree
// that shows it: the type headings and the objects' names come back.
TEST_F(ConnectionFlowTest, TheDeviceTreesReadTheSameAfterAReconnection)
{
    kiv()->admin()->logInWithoutPassword(); // the configuration screen's tree
    // Unnamed objects read as their heading and a number counted from 1: input 0 is named Door,
    // input 1 has no name and reads "Inputs 2". The configuration tree is expected to hold the
    // video row only.
    const QList<QStringList> expected {
        {"Audio: Audio 1", "Inputs: Door, Inputs 2", "Outputs: Siren", "Video: Gate, Yard"},
        {"Audio: Audio 1", "Inputs: Door, Inputs 2", "Outputs: Siren", "Video: Gate, Yard"},
        {"Video: Gate, Yard"}};
    QList<QStringList> trees;
    for (int connection = 1; connection <= 2; ++connection) {
        SCOPED_TRACE(connection);
        // Looked up anew in each round, since the start screen and its tiles are deleted when the
        // view changes.
        QConnectionListItemWidget *tile = profileTile();
        ASSERT_NE(tile, nullptr);
        click(tile, QPoint(40, 40));
        ASSERT_TRUE(
            kivtest::waitUntil([&] { return window->currentViewType() == "MainView"; }, 20000));
        ASSERT_TRUE(kivtest::waitUntil([&] { return recorderConnected(); }, 20000));
        // The result is not checked here. The lambda keeps the last reading in trees, so after a
        // timeout the comparison below reports which tree differs and how.
        kivtest::waitUntil([&] { return (trees = readDeviceTrees()) == expected; }, 20000);
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(trees.value(i).join(" | ").toStdString(), expected[i].join(" | ").toStdString())
                << "tree " << i;
        ASSERT_NO_FATAL_FAILURE(disconnectByAction());
    }
}

TEST_F(ConnectionFlowTest, ExitButtonAsksOnceAndClosesTheApplication)
{
    auto *start = qobject_cast<QConnectionView *>(window->currentView());
    ASSERT_NE(start, nullptr);
    ModalDriver driver;
    // The answers are used in order: the first exit() is cancelled and leaves the application
    // running, the second is confirmed.
    driver.then(ModalDriver::clickButton(QMessageBox::Cancel));
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));
    start->exit();
    EXPECT_FALSE(kiv()->isExiting());
    start->exit();
    EXPECT_TRUE(kiv()->isExiting());
    EXPECT_EQ(driver.seen, QStringList({"Close the application?", "Close the application?"}));
    // While closing there is no second question.
    if (auto *again = qobject_cast<QConnectionView *>(window ? window->currentView() : nullptr))
        again->exit();
    EXPECT_EQ(driver.seen.size(), 2);
    EXPECT_TRUE(driver.unexpected.isEmpty());
}

// The exit button and the Exit action ask one question: pressed while the
// other's question is open, either asks nothing new (no administrator login
// either) and the open question keeps its answer.
TEST_F(ConnectionFlowTest, ExitButtonAndExitActionAskOneQuestion)
{
    auto *start = qobject_cast<QConnectionView *>(window->currentView());
    ASSERT_NE(start, nullptr);
    QAction *action = kiv()->actions()->createAction(window, QStringLiteral("KivExitApp"), {});
    ASSERT_NE(action, nullptr);
    // Wrapped as functions so that the table below can run the same two requests in either order.
    const std::function<void()> button = [start] { start->exit(); };
    const std::function<void()> exitAction = [action] { action->trigger(); };
    const struct
    {
        const char *name;
        std::function<void()> first;
        std::function<void()> again;
    } cases[] = {{"action, then button", exitAction, button},
                 {"button, then action", button, exitAction}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Receives the number of open dialogs after the second request, and stays empty if no
        // dialog ever appeared.
        QList<qsizetype> counts;
        int step = 0;
        QTimer poll;
        // Runs inside the event loop of the open dialog, because the first request does not return
        // until its question is answered.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QList<QWidget *> open;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                // Counts every visible dialog and not just message boxes, so a login dialog would
                // show up too.
                if (top->isVisible() && top->inherits("QDialog"))
                    open.append(top);
            }
            if (step == 0 && !open.isEmpty()) {
                // Posted as an event of its own: called directly, a second dialog would hold this
                // handler in its loop and the poll could not go on to close it.
                QTimer::singleShot(0, c.again);
                ++step;
            } else if (step == 1) {
                // A later tick, after the second request had its turn. One open dialog means that
                // it asked nothing new.
                counts.append(open.size());
                ++step;
                // Every open dialog must be closed, or the first request would never return and
                // the test would hang.
                for (qsizetype i = open.size() - 1; i >= 0; --i) {
                    if (auto *box = qobject_cast<QMessageBox *>(open[i]))
                        box->button(QMessageBox::Cancel)->click();
                    else
                        open[i]->close();
                }
            }
        });
        // Has to start before the first request, which blocks while its question is open.
        poll.start(10);
        c.first();
        poll.stop();
        // Fails both for a second dialog, which gives 2, and for no dialog at all, which gives an
        // empty list.
        EXPECT_EQ(counts, QList<qsizetype>{1});
        // Cancel still counted as the answer, so the application keeps running and the next case
        // starts from the same state.
        EXPECT_FALSE(kiv()->isExiting());
    }
}

} // namespace
