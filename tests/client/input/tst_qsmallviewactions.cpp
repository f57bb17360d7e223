/*
 * Tests of small actions that show a view or change how windows look: side panels, toolbox, log,
 * full screen, image aspect ratio and maps. A test puts the fakes it needs into the shared
 * environment, builds the action, triggers it and checks the window or fake it should have
 * affected. The fakes are mostly locals while the environment belongs to the fixture, so tests
 * take them out again before they end.
 */
#include "client/app/qadminmanager.h"
#include "client/base/emapmanagerinterface.h"
#include "client/base/windowstateinterface.h"
#include "client/input/qaspectratioaction.h"
#include "client/input/qautoshowpanelsaction.h"
#include "client/input/qemapaction.h"
#include "client/input/qlogviewaction.h"
#include "client/input/qshowfullscreenaction.h"
#include "client/input/qtoolboxviewaction.h"
#include "tests/client/input/inputfakes.h"

#include <gtest/gtest.h>

namespace {

using inputtest::Environment;
using inputtest::Icons;
using inputtest::MainWindow;

// A map manager without maps. Only the text, the icon name and the root id carry values; the text
// contains the id, so "emap.7" becomes "Plan emap.7" and a test can tell which map was asked for.
class Emaps : public EmapManagerInterface
{
public:
    QDomElement emapTree() override { return {}; }
    void copyEmapTree(QDomNode) override {}
    QString rootId() override { return "emap.root"; }
    QString emapObject(const QString &) override { return {}; }
    QString emapText(const QString &id) override { return "Plan " + id; }
    QString emapIcon(const QString &) override { return "emapicon"; }
    QString emapOfObject(const QString &) override { return {}; }
    bool addObject(const QString &, const QString &) override { return false; }
    bool removeObject(const QString &, const QString &) override { return false; }
    QGraphicsScene *scene(const QString &) override { return nullptr; }
};

class SmallViewActionsTest : public ::testing::Test
{
protected:
    // Runs after the windows, which are locals of the test bodies, are gone and before the
    // environment is destroyed, so the entries are removed by name alone.
    void TearDown() override
    {
        for (const QString &name : env.windows.windows())
            env.windows.unregisterWindow(name);
    }

    Environment env;
};

TEST_F(SmallViewActionsTest, AutoShowPanelsStartsOnAndIsStoredAndSpread)
{
    MainWindow first;
    // An ordinary widget registered as a window must not disturb the action, which has a panel
    // state to pass on only to main windows.
    QWidget plain;
    ASSERT_TRUE(env.windows.registerWindow("window.n1", {}, &first));
    ASSERT_TRUE(env.windows.registerWindow("window.n2", {}, &plain));

    {
        // The inner block destroys this action before the next one is built, so that one can learn
        // the state only from the settings.
        QAutoShowPanelsAction action(&env.kiv, "AutoShowPanelsAction", {}, nullptr);
        EXPECT_TRUE(action.isCheckable());
        EXPECT_TRUE(action.isChecked());
        EXPECT_EQ(action.text(), "Auto hide side panels");
        // Building the action already passes the state on, exactly once, to a window registered
        // before it.
        EXPECT_EQ(first.autoShow, QList<bool>{true});

        action.setChecked(false);
        EXPECT_EQ(first.autoShow.last(), false);
        // The group is looked up under exactly this spelling, which is the one the action stores
        // under.
        EXPECT_EQ(env.local("AutoSchowPanels", "autoShow").toBool(), false);

        // A window registered later takes the state as the list changes.
        MainWindow later;
        ASSERT_TRUE(env.windows.registerWindow("window.n3", {}, &later));
        // A single entry: the late window gets the current state and not the earlier changes.
        EXPECT_EQ(later.autoShow, QList<bool>{false});
        // The window dies with this block, before TearDown could remove it.
        env.windows.unregisterWindow("window.n3");
    }
    QAutoShowPanelsAction reloaded(&env.kiv, "AutoShowPanelsAction", {}, nullptr);
    EXPECT_FALSE(reloaded.isChecked());
}

TEST_F(SmallViewActionsTest, ToolboxActionFollowsAdministratorMode)
{
    QAdminManager admin;
    env.kiv.setAdmin(&admin);
    QToolboxViewAction action(&env.kiv, "ToolboxViewAction", {}, nullptr);
    EXPECT_FALSE(action.isEnabled());
    ASSERT_TRUE(admin.logIn(QString()));
    // Logging in enables the action within the call; no events need to be processed.
    EXPECT_TRUE(action.isEnabled());

    QWidget toolbox;
    env.kiv.setProperty("toolboxView", QVariant::fromValue<QObject *>(&toolbox));
    action.trigger();
    EXPECT_TRUE(toolbox.isVisible());
    // The toolbox and the administrator object are locals, so the environment lets go of both.
    env.kiv.setProperty("toolboxView", QVariant());
    env.kiv.setAdmin(nullptr);
}

TEST_F(SmallViewActionsTest, LogActionShowsOnlyATopLevelLogWindow)
{
    QWidget log;
    env.kiv.setProperty("logView", QVariant::fromValue<QObject *>(&log));
    QLogViewAction action(&env.kiv, "logViewAction", {}, nullptr);
    EXPECT_EQ(action.text(), "Application logs");
    action.trigger();
    EXPECT_TRUE(log.isVisible());
    log.hide();

    QWidget host;
    auto *embedded = new QWidget(&host);
    env.kiv.setProperty("logView", QVariant::fromValue<QObject *>(embedded));
    QLogViewAction inert(&env.kiv, "logViewAction", {}, nullptr);
    // A child that was never hidden counts as visible to its parent, so without this call the
    // check below would fail even if the trigger did nothing.
    embedded->hide();
    inert.trigger();
    // The host is never shown, so isVisible() would be false in either case; isVisibleTo() reveals
    // whether the trigger showed the child.
    EXPECT_FALSE(embedded->isVisibleTo(&host));
    env.kiv.setProperty("logView", QVariant());
}

TEST_F(SmallViewActionsTest, FullScreenActionTogglesTheCurrentMainWindow)
{
    MainWindow window;
    ASSERT_TRUE(env.windows.registerWindow("window.n1", {}, &window));
    env.windows.setCurrent("window.n1");
    window.show();
    QShowFullScreenAction action(&env.kiv, "showFullScreen", {}, nullptr);
    EXPECT_EQ(action.text(), "Show full screen");
    action.trigger();
    EXPECT_TRUE(window.isFullScreen());
    action.trigger();
    EXPECT_FALSE(window.isFullScreen());

    // Full screen applies to main windows only; with an ordinary widget as the current window the
    // trigger has no effect.
    QWidget plain;
    ASSERT_TRUE(env.windows.registerWindow("window.n2", {}, &plain));
    env.windows.setCurrent("window.n2");
    plain.show();
    action.trigger();
    EXPECT_FALSE(plain.isFullScreen());
}

TEST_F(SmallViewActionsTest, AspectRatioActionNamesWhatTriggeringDoes)
{
    inputtest::Video video;
    env.kiv.setVideo(&video);
    QAspectRatioAction action(&env.kiv, "AspectRatioAction", {}, nullptr);
    // The text names the next step, not the present state: the ratio is being kept, so the action
    // offers to ignore it. The icon number changes along with it, from 2 to 1.
    EXPECT_EQ(action.text(), "Ignore image aspect ratio");
    EXPECT_EQ(Icons::stateOf(action.icon()), 2);
    action.trigger();
    EXPECT_FALSE(video.keep);
    EXPECT_EQ(action.text(), "Keep image aspect ratio");
    EXPECT_EQ(Icons::stateOf(action.icon()), 1);
    env.kiv.setVideo(nullptr);
}

TEST_F(SmallViewActionsTest, EmapActionShowsTheMapInItsWindow)
{
    Emaps emaps;
    env.kiv.setEmaps(&emaps);
    env.windows.setCurrent("window.n1");
    QEmapAction current(&env.kiv, "emap.7", {}, nullptr);
    QEmapAction bound(&env.kiv, "emap.8", {{"window", "window.n2"}}, nullptr);
    EXPECT_EQ(current.text(), "Plan emap.7");
    // The fake icon manager records a request as name and number, which shows that the icon name
    // came from the map manager.
    EXPECT_TRUE(env.icons.requests.contains("emapicon/0"));
    // The first action follows the current window n1, the second one goes to n2 as its context
    // says.
    current.trigger();
    bound.trigger();
    EXPECT_EQ(env.windows.windowState("window.n1")->view(), "emap.7");
    EXPECT_EQ(env.windows.windowState("window.n2")->view(), "emap.8");
    env.kiv.setEmaps(nullptr);
}

} // namespace
