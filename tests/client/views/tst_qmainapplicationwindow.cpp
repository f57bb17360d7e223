#include "client/views/qmainapplicationwindow.h"

#include "client/app/qwindowmanager.h"
#include "client/input/qmainwindowcalls.h"
#include "client/views/qmainviewwidget.h"
#include "tests/client/views/mainviewfixture.h"

#include <QtCore/QPointer>

namespace {

using mainviewtest::MainViewFixture;
using mainviewtest::StandInView;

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

TEST(MainApplicationWindowTitle, EachConnectionStateHasItsScreen)
{
    EXPECT_EQ(QMainApplicationWindow::viewTypeForState(true, 2), QStringLiteral("MainView"));
    EXPECT_EQ(QMainApplicationWindow::viewTypeForState(false, 0), QStringLiteral("ConnectionView"));
    EXPECT_EQ(QMainApplicationWindow::viewTypeForState(false, 1),
              QStringLiteral("ConnectionBeginView"));
    EXPECT_EQ(QMainApplicationWindow::viewTypeForState(false, 3), QStringLiteral("ConnectionEndView"));
    EXPECT_TRUE(QMainApplicationWindow::viewTypeForState(false, 2).isEmpty());
}

class MainApplicationWindowTest : public MainViewFixture
{
protected:
    void TearDown() override
    {
        delete window.data();
        MainViewFixture::TearDown();
    }

    QMainApplicationWindow *makeWindow()
    {
        window = new QMainApplicationWindow(kiv(), QStringLiteral("window0"));
        window->resize(1000, 700);
        window->show();
        return window;
    }

    QPointer<QMainApplicationWindow> window;
};

TEST_F(MainApplicationWindowTest, ConnectionStatesSwapTheScreenAndTheFrame)
{
    makeWindow();
    EXPECT_EQ(kiv()->windows()->toObject(QStringLiteral("window0")), window.data());
    EXPECT_TRUE(QMainWindowCalls::isMainWindow(window));
    EXPECT_EQ(window->currentViewType(), QStringLiteral("ConnectionView"));
    ASSERT_NE(window->currentView(), nullptr);
    const int border = window->border();
    EXPECT_EQ(window->currentView()->geometry(),
              window->contentsRect().adjusted(border, border, -border, -border));
    EXPECT_EQ(window->profileSettings(), nullptr);

    QStringList seen;
    QObject::connect(kiv()->connection(),
                     qOverload<ConnectionState>(&QConnectionManager::connectionStateChanged),
                     [&] { seen << window->currentViewType(); });
    ASSERT_TRUE(connectDefault());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ConnectionBeginView"), QStringLiteral("MainView")}));
    ASSERT_NE(window->mainView(), nullptr);
    EXPECT_NE(window->profileSettings(), nullptr);
    EXPECT_FALSE(window->profileSettings()->isDeleted());
    QPointer<QMainViewWidget> frame = window->mainView();

    seen.clear();
    ASSERT_TRUE(kiv()->connection()->disconnect());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ConnectionEndView"), QStringLiteral("ConnectionView")}));
    EXPECT_FALSE(frame);
    EXPECT_EQ(window->profileSettings(), nullptr);
}

TEST_F(MainApplicationWindowTest, MainTabsAreReachedThroughTheWindowInterface)
{
    makeWindow();
    EXPECT_TRUE(QMainWindowCalls::tabList(window).isEmpty());
    EXPECT_EQ(window->currTab(), -1);
    ASSERT_TRUE(connectDefault());
    QMainViewWidget *frame = window->mainView();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(QMainWindowCalls::tabList(window), frame->tabTexts());
    EXPECT_TRUE(QMainWindowCalls::setCurrTab(window, 1));
    EXPECT_EQ(window->currTab(), 1);
    EXPECT_TRUE(QMainWindowCalls::setCurrTab(window, 99)); // ignored
    EXPECT_EQ(window->currTab(), 1);

    // The automatic-panels switch reaches every tab view that takes it.
    EXPECT_TRUE(QMainWindowCalls::setAutoShowPanels(window, false));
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
    EXPECT_EQ(window->windowTitle(), QString());
    // The client registers itself as the device "kiv".
    kiv()->current()->setDevice(QStringLiteral("kiv"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KIV Client"));
    // Channels that do not exist add nothing.
    kiv()->current()->setVideoChannel(QStringLiteral("video..live..0..nowhere..0"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KIV Client"));

    QWindowSettingsList startup;
    startup.resize(2);
    startup[0].enabled = true;
    startup[0].title = QStringLiteral("Monitor A");
    startup[1].enabled = true;
    kiv()->windows()->setStartupWindows(startup);
    window->setTitle(QStringLiteral("Monitor A"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Monitor A - KIV Client"));
    ASSERT_TRUE(kiv()->connection()->disconnect());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Monitor A"));
}

TEST_F(MainApplicationWindowTest, ExitOnDisconnectClosesTheApplicationWhenTheConnectionEnds)
{
    makeWindow();
    window->setExitOnDisconnect(true);
    ASSERT_TRUE(connectDefault());
    EXPECT_FALSE(window->exitOnDisconnect()); // cleared once connected
    ASSERT_TRUE(kiv()->connection()->disconnect());
    EXPECT_FALSE(kiv()->isExiting());
    ASSERT_TRUE(window);

    ASSERT_TRUE(connectDefault());
    window->setExitOnDisconnect(true);
    ASSERT_TRUE(kiv()->connection()->disconnect());
    EXPECT_TRUE(kiv()->isExiting());
    EXPECT_TRUE(kivtest::waitUntil([&] { return window.isNull(); }));
    EXPECT_FALSE(kiv()->windows()->hasWindow(QStringLiteral("window0")));
}

} // namespace
