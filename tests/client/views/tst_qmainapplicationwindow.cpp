// kivtest: own display (the test grabs the screen)
#include "client/views/qmainapplicationwindow.h"

#include "client/app/qwindowmanager.h"
#include "client/base/windowstateinterface.h"
#include "client/input/qmainwindowcalls.h"
#include "client/layouts/qgridlayoutview.h"
#include "client/views/qmainarchview.h"
#include "client/views/qmainliveview.h"
#include "client/views/qmainviewheader.h"
#include "client/views/qmainviewpanel.h"
#include "client/views/qmainviewpanelgeometry.h"
#include "client/views/qmainviewwidget.h"
#include "core/app/qcorepluginmanager.h"
#include "plugins/tarn/qplugincoredevicetarn.h"
#include "tests/client/views/mainviewfixture.h"
#include "tests/client/widgettest.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QTabBar>

namespace {

using mainviewtest::MainViewFixture;
using mainviewtest::StandInView;

// Covers the three forms of the title. When connected, the parts that are not empty are joined
// with " - ", and with several windows the window's own title leads after a space. When not
// connected, the parts are ignored and the window's title stands alone, without the space, or is
// left out if there is just one window.
TEST(MainApplicationWindowTitle, PartsAreJoinedAndEmptyOnesLeftOut)
{
    struct Row
    {
        bool connected;
        bool several;
        QStringList parts;
        const char *title;
    };
    const Row rows[] = {
        {true, false, {"Recorder", "Layout 1", "Camera 1", "Audio 1"},
         "Recorder - Layout 1 - Camera 1 - Audio 1"},
        {true, false, {"", "Layout 1", "", "Audio 1"}, "Layout 1 - Audio 1"},
        {true, false, {"", "", "", ""}, ""},
        // Several windows: the window's title first, after a space.
        {true, true, {"Recorder", "", "Camera 1", ""}, " Monitor - Recorder - Camera 1"},
        {true, true, {"", "", "", ""}, " Monitor"},
        {false, true, {"Recorder"}, "Monitor"},
        {false, false, {"Recorder"}, ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(QMainApplicationWindow::composeTitle(row.connected, row.several,
                                                       QStringLiteral("Monitor"), row.parts),
                  QString::fromLatin1(row.title))
            << row.title;
}

// Dots, blanks and slashes become underscores. A name that is empty or begins with a digit gets a
// "w" in front, so "0" gives "w0" and "" gives "w"; a name such as window0 passes unchanged.
TEST(MainApplicationWindowTitle, ProfileGroupNamesAreValidGroupNames)
{
    const std::pair<const char *, const char *> rows[] = {
        {"window.n0", "window_n0"}, {"window0", "window0"},   {"window.n12", "window_n12"},
        {"0", "w0"},                {"", "w"},                 {"a b/c", "a_b_c"},
    };
    for (const auto &[name, group] : rows)
        EXPECT_EQ(QMainApplicationWindow::profileGroupName(QString::fromLatin1(name)),
                  QString::fromLatin1(group))
            << name;
}

TEST(MainApplicationWindowTitle, EachConnectionStateHasItsScreen)
{
    EXPECT_EQ(QMainApplicationWindow::viewTypeForState(true, 2), QStringLiteral("MainView"));
    EXPECT_EQ(QMainApplicationWindow::viewTypeForState(false, 0), QStringLiteral("ConnectionView"));
    EXPECT_EQ(QMainApplicationWindow::viewTypeForState(false, 1),
              QStringLiteral("ConnectionBeginView"));
    EXPECT_EQ(QMainApplicationWindow::viewTypeForState(false, 3), QStringLiteral("ConnectionEndView"));
    // State 2 belongs to an established connection; together with "not connected" it is a
    // contradiction and names no screen.
    EXPECT_TRUE(QMainApplicationWindow::viewTypeForState(false, 2).isEmpty());
}

class MainApplicationWindowTest : public MainViewFixture
{
protected:
    void TearDown() override
    {
        // The window has to go before the fixture takes down the application it uses. The pointer
        // is null if the test made no window or the window deleted itself, and deleting null does
        // nothing.
        delete window.data();
        MainViewFixture::TearDown();
    }

    QMainApplicationWindow *makeWindow()
    {
        // The pointer only watches the window, and TearDown deletes the one it names last, so a
        // test calls this once.
        window = new QMainApplicationWindow(kiv(), QStringLiteral("window.n0"));
        window->resize(1000, 700);
        window->show();
        return window;
    }

    QPointer<QMainApplicationWindow> window;
};

TEST_F(MainApplicationWindowTest, ConnectionStatesSwapTheScreenAndTheFrame)
{
    makeWindow();
    EXPECT_EQ(kiv()->windows()->toObject(QStringLiteral("window.n0")), window.data());
    EXPECT_TRUE(QMainWindowCalls::isMainWindow(window));
    EXPECT_EQ(window->currentViewType(), QStringLiteral("ConnectionView"));
    ASSERT_NE(window->currentView(), nullptr);
    const int border = window->border();
    // The screen fills the window's contents less the border on all four sides.
    EXPECT_EQ(window->currentView()->geometry(),
              window->contentsRect().adjusted(border, border, -border, -border));
    EXPECT_EQ(window->profileSettings(), nullptr);

    // Records the screen at each change of state. The window exists before this handler is
    // connected and has already swapped its screen when the handler runs, so the list holds the
    // new screens and not the ones being left.
    QStringList seen;
    QObject::connect(kiv()->connection(),
                     qOverload<ConnectionState>(&QConnectionManager::connectionStateChanged),
                     [&] { seen << window->currentViewType(); });
    ASSERT_TRUE(connectDefault());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ConnectionBeginView"), QStringLiteral("MainView")}));
    ASSERT_NE(window->mainView(), nullptr);
    EXPECT_NE(window->profileSettings(), nullptr);
    EXPECT_FALSE(window->profileSettings()->isDeleted());
    // Guarded, so the test can see that disconnecting destroys the frame at once and does not
    // merely hide it.
    QPointer<QMainViewWidget> frame = window->mainView();

    seen.clear();
    ASSERT_TRUE(kiv()->connection()->disconnect());
    // The way back has a screen of its own before the connection screen returns, so one
    // disconnect() gives two entries.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ConnectionEndView"), QStringLiteral("ConnectionView")}));
    EXPECT_FALSE(frame);
    EXPECT_EQ(window->profileSettings(), nullptr);
}

TEST_F(MainApplicationWindowTest, TabOrderIsKeptInTheProfileForTheNextConnection)
{
    makeWindow();
    ASSERT_TRUE(connectDefault());
    ASSERT_NE(window->mainView(), nullptr);
    EXPECT_FALSE(window->profileSettings()->isDeleted());
    kiv()->admin()->logInWithoutPassword();
    window->mainView()->header()->tabBar()->moveTab(0, 1);
    // Read before disconnecting, since the frame and its tabs do not outlive the connection. The
    // next connection builds a new frame, so an equal order there can come only from the profile.
    const QStringList order = window->mainView()->tabIds();
    ASSERT_TRUE(kiv()->connection()->disconnect());
    ASSERT_TRUE(connectDefault());
    ASSERT_NE(window->mainView(), nullptr);
    EXPECT_EQ(window->mainView()->tabIds(), order);
}

TEST_F(MainApplicationWindowTest, MainTabsAreReachedThroughTheWindowInterface)
{
    makeWindow();
    EXPECT_TRUE(QMainWindowCalls::tabList(window).isEmpty());
    // -1 stands for no current tab, as there is no frame before the connection.
    EXPECT_EQ(window->currTab(), -1);
    ASSERT_TRUE(connectDefault());
    QMainViewWidget *frame = window->mainView();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(QMainWindowCalls::tabList(window), frame->tabTexts());
    EXPECT_TRUE(QMainWindowCalls::setCurrTab(window, 1));
    EXPECT_EQ(window->currTab(), 1);
    // True here means that the call reached a main window, not that the tab changed; the current
    // tab has to be checked separately.
    EXPECT_TRUE(QMainWindowCalls::setCurrTab(window, 99)); // ignored
    EXPECT_EQ(window->currTab(), 1);

    // The window manager lists the window, so the window actions reach it:
    // the automatic-panels action hands its switch to every tab view.
    EXPECT_EQ(kiv()->windows()->windows(), QStringList{QStringLiteral("window.n0")});
    EXPECT_EQ(window->context().flatten().value(QStringLiteral("winnum")).toInt(), 0);
    QAction *autoShow = kiv()->actions()->createAction(window, QStringLiteral("AutoShowPanelsAction"), {});
    ASSERT_NE(autoShow, nullptr);
    // Switched on first so that switching off is a real change: an action reports no toggle when
    // it is set to the state it already has.
    autoShow->setChecked(true);
    autoShow->setChecked(false);
    EXPECT_FALSE(window->autoShowPanels());
    for (const QString &id : frame->tabIds()) {
        if (auto *standIn = qobject_cast<StandInView *>(frame->tabView(id))) {
            EXPECT_EQ(standIn->autoShow.last(), false) << qPrintable(id);
        }
    }
}

TEST_F(MainApplicationWindowTest, TitleFollowsTheCurrentRecorderAndTheWindowCount)
{
    makeWindow();
    EXPECT_EQ(window->windowTitle(), QString());
    ASSERT_TRUE(connectDefault());
    // With one window and nothing selected there is no part to show, so a connection alone leaves
    // the title empty.
    EXPECT_EQ(window->windowTitle(), QString());
    // The client registers itself as the device "kiv".
    kiv()->current()->setDevice(QStringLiteral("kiv"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KIV Client"));
    // Channels that cannot be found add nothing.
    kiv()->current()->setVideoChannel(QStringLiteral("nothing"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KIV Client"));

    QWindowSettingsList startup;
    // Two enabled startup windows are what makes the title count as one of several; the second
    // needs no window on the screen.
    startup.resize(2);
    startup[0].enabled = true;
    startup[0].title = QStringLiteral("Monitor A");
    startup[1].enabled = true;
    kiv()->windows()->setStartupWindows(startup);
    window->setTitle(QStringLiteral("Monitor A"));
    // The leading space is part of the connected form. After disconnecting, the same title appears
    // without it and without the recorder.
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Monitor A - KIV Client"));
    ASSERT_TRUE(kiv()->connection()->disconnect());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Monitor A"));
}

TEST_F(MainApplicationWindowTest, ExitOnDisconnectClosesTheApplicationWhenTheConnectionEnds)
{
    makeWindow();
    // Set too early on purpose: connecting clears the switch, so the first disconnect below must
    // leave the application running. Only a switch set during the connection takes effect when
    // that connection ends.
    window->setExitOnDisconnect(true);
    ASSERT_TRUE(connectDefault());
    EXPECT_FALSE(window->exitOnDisconnect()); // cleared once connected
    ASSERT_TRUE(kiv()->connection()->disconnect());
    EXPECT_FALSE(kiv()->isExiting());
    // The window is used again below, so the test stops here if it has gone.
    ASSERT_TRUE(window);

    ASSERT_TRUE(connectDefault());
    window->setExitOnDisconnect(true);
    ASSERT_TRUE(kiv()->connection()->disconnect());
    EXPECT_TRUE(kiv()->isExiting());
    // The window deletes itself later; a plain event pump does not run that.
    EXPECT_TRUE(kivtest::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
    EXPECT_FALSE(kiv()->windows()->hasWindow(QStringLiteral("window.n0")));
}

// The archive browser of a new profile opens with its panels at their default
// sizes, as the live view does, at 1280 x 800 and at the screen's size: it
// is made when its tab is first chosen and lays nothing out before it has
// its real size. A width the user drags a panel to stays while the window is
// small a while, when the tab is shown again and with the next connection.
TEST_F(MainApplicationWindowTest, ArchiveBrowserPanelsOpenAtTheirDefaultsAndKeepTheUsersSize)
{
    constexpr int Width = QMainViewPanelGeometry::DefaultPanelWidth;
    constexpr int Height = QMainViewPanelGeometry::DefaultPanelHeight;
    // Wider than the small window of 360 used below, so the panel cannot keep this width there and
    // has to shrink for a while.
    constexpr int UserWidth = 400;
    makeWindow();
    // The user's drag on the view, as the application announces the mouse.
    const auto mouse = [&](QWidget *view, QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        // The event goes out through the application's signals and is not sent to the widget, so
        // the view gets it the way it learns of mouse activity elsewhere. Positions are given in
        // the view's own coordinates and mapped to the screen here.
        const QPoint global = view->mapToGlobal(p);
        QMouseEvent event(type, p, global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        if (type == QEvent::MouseMove)
            emit kiv()->mouseMoved(view, &event);
        else if (type == QEvent::MouseButtonPress)
            emit kiv()->mousePressed(view, &event);
        else
            emit kiv()->mouseReleased(view, &event);
    };
    // Chooses the tab before asking for the view, as the view may not exist earlier, and waits
    // until it is visible. Null stands for any failure: no frame, a refused tab, a view that does
    // not appear in time or one of another type.
    const auto showArchive = [&]() -> QMainArchView * {
        QMainViewWidget *frame = window->mainView();
        if (!frame || !QMainWindowCalls::setCurrTab(window, 1))
            return nullptr;
        QWidget *view = frame->tabView(QStringLiteral("ArchView"));
        return view && kivtest::waitUntil([&] { return view->isVisible(); })
            ? qobject_cast<QMainArchView *>(view)
            : nullptr;
    };
    // The window system may apply a new size later, so the layout is read only after the window
    // reports it.
    const auto resizeWindow = [&](QSize size) {
        window->resize(size);
        return kivtest::waitUntil([&] { return window->size() == size; });
    };

    const QSize sizes[] = {QSize(1280, 800), window->screen()->geometry().size()};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        // Named after the width, as in fresh1280, so another width starts with a profile that has
        // no stored panel sizes.
        const QString profile = QStringLiteral("fresh%1").arg(size.width());
        // The size is set before connecting, so the views are laid out for it from the start.
        ASSERT_TRUE(resizeWindow(size));
        ASSERT_TRUE(kiv()->connection()->connect(profile, profile));
        auto *live = qobject_cast<QMainLiveView *>(
            window->mainView()->tabView(QStringLiteral("LiveView")));
        if (!live)
            GTEST_SKIP() << "the live main view is not registered";
        QMainArchView *archive = showArchive();
        ASSERT_NE(archive, nullptr);

        EXPECT_EQ(live->leftPanel()->width(), Width);
        const QRect view = archive->rect();
        EXPECT_EQ(archive->leftPanel()->geometry(), QRect(0, 0, Width, view.height()));
        // The bottom panel starts where the left one ends and runs to the right edge of the view,
        // because the right panel takes no room while it is out of sight.
        EXPECT_EQ(archive->bottomPanel()->geometry(),
                  QRect(Width, view.height() - Height, view.width() - Width, Height));
        // Empty, free and out of sight beyond the right edge.
        EXPECT_EQ(archive->rightPanel()->geometry(), QRect(view.width(), 0, Width, view.height()));

        // The user drags the left panel's edge.
        mouse(archive, QEvent::MouseMove, QPoint(Width - 2, 300), Qt::NoButton);
        // The press is 2 pixels inside the panel's edge, which still counts as the edge. The drag
        // to x = 400 gives a width of exactly 400, so the edge goes to the pointer and the 2
        // pixels are not added.
        mouse(archive, QEvent::MouseButtonPress, QPoint(Width - 2, 300), Qt::LeftButton);
        mouse(archive, QEvent::MouseMove, QPoint(UserWidth, 300), Qt::LeftButton);
        mouse(archive, QEvent::MouseButtonRelease, QPoint(UserWidth, 300), Qt::NoButton);
        EXPECT_EQ(archive->leftPanel()->width(), UserWidth);

        // A window too small for it a while, then the tabs switched.
        ASSERT_TRUE(resizeWindow(QSize(360, 240)));
        EXPECT_LT(archive->leftPanel()->width(), UserWidth);
        ASSERT_TRUE(resizeWindow(size));
        // Growing back to 400 shows that the shrunken width was a matter of layout only and did
        // not replace the user's.
        EXPECT_EQ(archive->leftPanel()->width(), UserWidth);
        EXPECT_EQ(archive->bottomPanel()->height(), Height);
        ASSERT_TRUE(QMainWindowCalls::setCurrTab(window, 0));
        archive = showArchive();
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(archive->leftPanel()->width(), UserWidth);

        // The next connection of the profile.
        ASSERT_TRUE(kiv()->connection()->disconnect());
        // Disconnecting destroyed the frame with its views, so the old archive pointer must not be
        // used until it is fetched again below.
        ASSERT_TRUE(kiv()->connection()->connect(profile, profile));
        archive = showArchive();
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(archive->leftPanel()->geometry(), QRect(0, 0, UserWidth, archive->height()));
        EXPECT_EQ(archive->bottomPanel()->height(), Height);
        EXPECT_EQ(archive->rightPanel()->width(), Width);
        // Each pass ends disconnected, so the next one can connect with its own profile.
        ASSERT_TRUE(kiv()->connection()->disconnect());
    }
}

// The client against the simulated recorder: the window connects a profile
// whose recorder list holds the simulator and shows its cameras.
class ConnectedWindowTest : public MainApplicationWindowTest
{
protected:
    static constexpr int Cameras = 4;
    static constexpr int Fps = 10;
    // An upper limit for waiting, not a pause: the waits end as soon as their condition holds.
    static constexpr int WaitMs = 20000;

    void prepareCore(QApp *core) override
    {
        // The cast relies on the core's plug-in manager being this class. Without the device
        // plug-in the client could not talk to the simulated recorder.
        static_cast<QCorePluginManager *>(core->pluginManager())
            ->addPlugin(new QPluginCoreDeviceTarn(QStringLiteral("kiv")));
    }

    void SetUp() override
    {
        MainApplicationWindowTest::SetUp();
        cameras.sim.setUser(QStringLiteral("admin"), QStringLiteral("secret"));
        cameras.sim.setRecorderName(QStringLiteral("Simulated recorder"));
        // One bit for each camera: (1 << 4) - 1 = 15 sets bits 0 to 3.
        cameras.sim.setCameraMasks((1u << Cameras) - 1, (1u << Cameras) - 1);
        for (int i = 0; i < Cameras; ++i)
            cameras.sim.setCamera(i, QStringLiteral("Camera %1").arg(i + 1));
        // A fatal assertion inside start() returns only from start(), so the wrapper is needed to
        // end SetUp as well. The simulator has to be running before its port is written to the
        // recorder list.
        ASSERT_NO_FATAL_FAILURE(cameras.start(Cameras, 320, 180, Fps, true));

        // The profile "tarnsim": its recorder list, as the plug-in keeps it.
        ASSERT_EQ(storeRecorderList(QStringLiteral("tarnsim"), cameras.sim.port(),
                                    QStringLiteral("admin"), QStringLiteral("secret")),
                  QSettings::NoError);
    }

    // The order matters: the live source stops first, then the window goes with everything that
    // shows video, then the client disconnects, and only then does the simulator stop. kiv() may
    // be null if the set-up failed. The inherited TearDown finds the window pointer null and has
    // nothing left to delete.
    void TearDown() override
    {
        cameras.live.stop();
        delete window.data();
        if (kiv())
            kiv()->connection()->disconnect();
        cameras.stop();
        MainApplicationWindowTest::TearDown();
    }

    // The whole window as the screen shows it, OpenGL video included.
    QImage grabWindow() const
    {
        QScreen *screen = window->screen();
        // Copies what is on the screen, so the window has to be visible and uncovered. Without a
        // screen the image is null, and showsPicture() finds no colours in it.
        return screen ? screen->grabWindow(window->winId()).toImage() : QImage();
    }

    // A decoded test picture has many colours in its middle; an empty tile
    // or a place-holder has few. Text lies at the tiles' edges, not here.
    static bool showsPicture(const QImage &image, const QRect &tile)
    {
        QSet<QRgb> colours;
        // Keeps the middle half in each direction: a tile of 640 x 360 loses 160 at the left and
        // right and 90 at the top and bottom, which leaves 320 x 180.
        const QRect middle = tile.adjusted(tile.width() / 4, tile.height() / 4, -tile.width() / 4,
                                           -tile.height() / 4);
        // Samples a grid of 12 x 12 points, 144 in all, which is enough to tell a picture from a
        // plain area and cheap enough to repeat while waiting.
        for (int i = 0; i < 12; ++i) {
            for (int j = 0; j < 12; ++j) {
                const QPoint p(middle.left() + middle.width() * i / 12,
                               middle.top() + middle.height() * j / 12);
                // Points outside the image are skipped, since reading them is not valid. The mask
                // drops the two lowest bits of each colour channel, so shades as close as 0x80 and
                // 0x83 count as one.
                if (image.rect().contains(p))
                    colours.insert(image.pixel(p) & 0xfcfcfc);
            }
        }
        return colours.size() >= 12;
    }

    mainviewtest::SimulatedCameras cameras;
};

TEST_F(ConnectedWindowTest, LiveViewShowsTheFourCamerasInA2x2GridAndTheTitleFollows)
{
    makeWindow();
    window->resize(1280, 800);
    ASSERT_TRUE(kivtest::waitUntil([&] { return window->isVisible(); }));
    QStringList seen;
    // The window is the context object, so the connection ends with it. That matters if an
    // assertion stops the test early: TearDown deletes the window before it disconnects, and the
    // handler can no longer write to the list, which is gone by then.
    QObject::connect(kiv()->connection(),
                     qOverload<ConnectionState>(&QConnectionManager::connectionStateChanged),
                     window.data(), [&] { seen << window->currentViewType(); });
    ASSERT_TRUE(kiv()->connection()->connect(QStringLiteral("tarnsim"), QStringLiteral("Simulator")));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ConnectionBeginView"), QStringLiteral("MainView")}));
    QMainViewWidget *frame = window->mainView();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->tabIds().value(0), QStringLiteral("LiveView"));
    if (qobject_cast<StandInView *>(frame->tabView(QStringLiteral("LiveView"))))
        GTEST_SKIP() << "the live main view is not registered";

    // The recorder's generated layout (2x2, four cameras) shown in the window.
    WindowStateInterface *state = kiv()->windows()->windowState(QStringLiteral("window.n0"));
    // The layout arrives some time after connect() returns, so the window's state is polled until
    // it names one.
    const bool shown = kivtest::waitUntil(
        [&] { return state->view().startsWith(QStringLiteral("layout.")); }, WaitMs);
    ASSERT_TRUE(shown) << qPrintable(state->view());
    const QString layoutTitle = kiv()->layouts()->text(state->view());
    EXPECT_EQ(layoutTitle, QStringLiteral("L1 2x2 4 cameras"));

    // The grid of the live view lies below the header; split in four tiles.
    QGridLayoutView *grid = nullptr;
    // The live view may hold more than one grid; the hidden ones are passed over, and of several
    // visible ones the last is taken.
    for (QGridLayoutView *candidate : frame->tabView(QStringLiteral("LiveView"))->findChildren<QGridLayoutView *>()) {
        if (candidate->isVisible())
            grid = candidate;
    }
    ASSERT_NE(grid, nullptr);
    // Mapped to the window, because the grabbed image starts at the window's corner. The tiles are
    // used as pixel positions in that image, so one widget unit has to be one pixel.
    const QRect gridRect(grid->mapTo(window.data(), QPoint(0, 0)), grid->size());
    EXPECT_GE(gridRect.top(), 52);
    QList<QRect> tiles;
    // Tiles go row by row. The offset is multiplied before it is halved, so a width of 1279 puts
    // the second column at 639.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            tiles << QRect(gridRect.left() + column * gridRect.width() / 2,
                           gridRect.top() + row * gridRect.height() / 2, gridRect.width() / 2,
                           gridRect.height() / 2);

    QImage image;
    const bool pictures = kivtest::waitUntil(
        [&] {
            // The image lives outside the wait, so the last grab remains for the file and for the
            // header check. One tile without a picture is enough to grab again.
            image = grabWindow();
            for (const QRect &tile : tiles) {
                if (!showsPicture(image, tile))
                    return false;
            }
            return true;
        },
        WaitMs);
    // Saved before the result is judged, so a failed run also leaves its picture behind.
    EXPECT_TRUE(image.save(widgettest::artifactPath(QStringLiteral("main_window_connected.png"))));
    EXPECT_TRUE(pictures) << "tiles without decoded pictures; see main_window_connected.png";
    // The header band above the grid holds no video.
    EXPECT_FALSE(showsPicture(image, QRect(gridRect.left(), 0, gridRect.width(), 8)));

    // The title: recorder, layout and camera.
    kiv()->current()->setDevice(QStringLiteral("tarn.001"));
    // No camera is chosen yet, so the title ends with the layout.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Simulated recorder - ") + layoutTitle);
    // The last part of the channel is the camera's index from 0, so this is the one named "Camera
    // 1" in SetUp.
    kiv()->current()->setVideoChannel(QStringLiteral("video..live..0..tarn.001..0"));
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Simulated recorder - ") + layoutTitle + QStringLiteral(" - Camera 1"));
    // A new name of the layout shows at once.
    kiv()->layouts()->setText(state->view(), QStringLiteral("Gate 12.30"));
    // Neither the recorder nor the camera is set again, so the title has to follow the layout's
    // change of name by itself.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Simulated recorder - Gate 12.30 - Camera 1"));

    // Disconnecting goes back to the connection screen through its own one.
    seen.clear();
    ASSERT_TRUE(kiv()->connection()->disconnect());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ConnectionEndView"), QStringLiteral("ConnectionView")}));
    EXPECT_EQ(window->windowTitle(), QString());
}

} // namespace
