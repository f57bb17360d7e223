/*
 * Checks the archive actions by triggering them and reading the state, direction and position of
 * real players that run over fake streams. An action picks its player from its own context, then
 * from the current window's, and at last falls back to player 0; its icon follows that player's
 * state. Icons are compared by cache key, which works because the fake icon manager keeps one icon
 * per name and state. The last fixture covers the action that starts an external program, using a
 * small script in a temporary directory.
 */
#include "client/archive/qarchiveaction.h"
#include "client/archive/qarchiveactionfactory.h"
#include "client/archive/qarchiverunplayeraction.h"

#include "tests/client/archive/archiveuifixture.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtXml/QDomDocument>

using archivetest::ArchiveUi;

namespace {

constexpr qint64 T = 1700000000000LL;

class ArchiveActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i)
            ui.streams[std::size_t(i)]->set(T + 40, T); // each has a frame ready
        // Windows are registered for their context alone, without objects. Two of them name player
        // 1, so a test can change the window without changing the player.
        ui.windows.registerWindow(QStringLiteral("window.1"), {{"archnum", 0}}, nullptr);
        ui.windows.registerWindow(QStringLiteral("window.2"), {{"archnum", 1}}, nullptr);
        ui.windows.registerWindow(QStringLiteral("window.3"), {{"archnum", 1}}, nullptr);
    }

    // Copies of a QIcon share their cache key, so equal keys mean that the action shows the very
    // icon the fake manager handed out for that name and state.
    qint64 iconKey(const QAction &action) const { return action.icon().cacheKey(); }

    ArchiveUi ui {2};
};

TEST_F(ArchiveActionTest, EachNameRunsItsCommandOnThePlayerOfItsContext)
{
    struct Case
    {
        const char *name;
        const char *text;
        // What the stream should report afterwards: 0 for the forward commands, 1 for the two that
        // go back.
        int direction;
        // Set for commands that show a single frame and leave the player stopped.
        bool steps;
    };
    const Case cases[] = {
        {"play", "Play X1", 0, false},
        {"play_x2", "Play X2", 0, false},
        {"play_max", "Play Max", 0, false},
        {"play_back", "Play Back", 1, false},
        {"step_forward", "Step Forward", 0, true},
        {"step_back", "Step Back", 1, true},
    };
    for (const Case &c : cases) {
        QArchiveAction action(&ui.kiv, QLatin1String(c.name), {{"archnum", 1}});
        EXPECT_EQ(action.text(), QLatin1String(c.text));
        // Stream and player are reset for each command, so no case can pass on what the one before
        // it left behind.
        ui.streams[1]->set(T + 40, T);
        ui.player(1)->stop();
        action.trigger();
        // For the playing commands the action's type has the same value as the player state it
        // leads to, so the two can be compared directly. A step ends in Stopped instead.
        EXPECT_EQ(ui.player(1)->state(), c.steps ? ArchivePlayerInterface::Stopped : action.type())
            << c.name;
        EXPECT_EQ(ui.streams[1]->direction(), c.direction) << c.name;
        EXPECT_EQ(ui.player(1)->position(), T + 40) << c.name;
        // The context names player 1, so player 0 must not be touched by any command.
        EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::Stopped) << c.name;
    }

    ui.player(1)->playX1();
    // Kept out of the table: there the player is stopped before each trigger, so a stop that did
    // nothing would pass as well.
    QArchiveAction stop(&ui.kiv, QStringLiteral("stop"), {{"archnum", 1}});
    stop.trigger();
    EXPECT_EQ(ui.player(1)->state(), ArchivePlayerInterface::Stopped);

    QArchiveAction unknown(&ui.kiv, QStringLiteral("rewind"), {{"archnum", 1}});
    EXPECT_TRUE(unknown.text().isEmpty());
    // The player runs first, so an unknown command that stopped or changed it would be noticed.
    ui.player(1)->playX1();
    unknown.trigger();
    EXPECT_EQ(ui.player(1)->state(), ArchivePlayerInterface::PlayX1);
}

TEST_F(ArchiveActionTest, TheIconShowsWhetherThePlayerIsInTheCommandsState)
{
    QArchiveAction play(&ui.kiv, QStringLiteral("play"), {{"archnum", 0}});
    EXPECT_EQ(iconKey(play), ui.icons.key("play", IconManagerInterface::Off));
    // The player is started directly, not through the action, so the icon can change only if the
    // action listens to the player.
    ui.player(0)->playX1();
    EXPECT_EQ(iconKey(play), ui.icons.key("play", IconManagerInterface::On));
    ui.player(0)->playX2();
    // Off means "not in this command's state", not "stopped": the player is running here, but at
    // double speed.
    EXPECT_EQ(iconKey(play), ui.icons.key("play", IconManagerInterface::Off));

}

// Where neither the action's context nor the current window's names a player
// the archive has, the action acts on the player the archive browser shows
// then (player 0), and its icon follows that player.
TEST_F(ArchiveActionTest, WithoutAPlayerNamedTheActionActsOnThePlayerTheBrowserShows)
{
    ui.windows.registerWindow(QStringLiteral("window.n0"), {{"window", "window.n0"}}, nullptr);
    // The fixture has players 0 and 1, so number 5 names none.
    ui.windows.registerWindow(QStringLiteral("window.n5"), {{"archnum", 5}}, nullptr);
    struct Case
    {
        const char *name;
        const char *window; // the current window
        QContextData context; // the action's
    };
    const Case cases[] = {
        {"NeitherNamesOne", "window.n0", {}},
        {"NoWindowIsCurrent", "", {}},
        {"TheWindowNamesOneTheArchiveLacks", "window.n5", {}},
        {"TheActionNamesOneTheArchiveLacks", "window.n0", {{"archnum", 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.windows.setCurrent(QLatin1String(c.window));
        ui.player(0)->stop();
        QArchiveAction play(&ui.kiv, QStringLiteral("play"), c.context);
        // The action is built while player 0 is stopped, and its icon is already bound to that
        // player before the first trigger.
        EXPECT_EQ(iconKey(play), ui.icons.key("play", IconManagerInterface::Off));
        play.trigger();
        EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::PlayX1);
        EXPECT_EQ(ui.player(1)->state(), ArchivePlayerInterface::Stopped);
        EXPECT_EQ(iconKey(play), ui.icons.key("play", IconManagerInterface::On));
        // Built with the same context, so it resolves to the same player. The play action is still
        // alive and must see the stop as well.
        QArchiveAction stop(&ui.kiv, QStringLiteral("stop"), c.context);
        stop.trigger();
        EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::Stopped);
        EXPECT_EQ(iconKey(play), ui.icons.key("play", IconManagerInterface::Off));
    }

    // A window that names a player the archive has still wins.
    ui.windows.setCurrent(QStringLiteral("window.2"));
    // Its own context is empty, so the number comes from window.2, which names player 1. Player 0
    // was left stopped by the loop and has to stay so.
    QArchiveAction play(&ui.kiv, QStringLiteral("play"), {});
    play.trigger();
    EXPECT_EQ(ui.player(1)->state(), ArchivePlayerInterface::PlayX1);
    EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::Stopped);

    // An archive without players: nothing to act on, and the plain icon.
    archivetest::ArchiveUi empty {0};
    // Without a player there is no state to show, so the icon is neither On nor Off but Plain.
    // Triggering such an action must simply return.
    QArchiveAction none(&empty.kiv, QStringLiteral("play"), {});
    EXPECT_EQ(iconKey(none), empty.icons.key("play", IconManagerInterface::Plain));
    none.trigger();
}

TEST_F(ArchiveActionTest, WithoutANumberTheActionFollowsTheCurrentWindow)
{
    ui.windows.setCurrent(QStringLiteral("window.1"));
    // One action is used throughout, so everything below depends on it binding itself anew
    // whenever the current window changes.
    QArchiveAction play(&ui.kiv, QStringLiteral("play"), {});
    EXPECT_EQ(play.context().archNumber(), 0);
    play.trigger();
    EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::PlayX1);
    EXPECT_EQ(iconKey(play), ui.icons.key("play", IconManagerInterface::On));

    ui.windows.setCurrent(QStringLiteral("window.2"));
    EXPECT_EQ(play.context().archNumber(), 1);
    // Player 0 is still playing, so Off shows that the icon was read again from player 1 at the
    // switch, without waiting for a state change.
    EXPECT_EQ(iconKey(play), ui.icons.key("play", IconManagerInterface::Off));
    play.trigger();
    EXPECT_EQ(ui.player(1)->state(), ArchivePlayerInterface::PlayX1);
    EXPECT_EQ(iconKey(play), ui.icons.key("play", IconManagerInterface::On));

    // The old player no longer colours the icon.
    ui.player(0)->stop();
    ui.player(0)->playX1();
    EXPECT_EQ(iconKey(play), ui.icons.key("play", IconManagerInterface::On));
    ui.player(1)->stop();
    // Player 0 is playing at this point, so Off can only have come from player 1.
    EXPECT_EQ(iconKey(play), ui.icons.key("play", IconManagerInterface::Off));

    // Another window with the same number keeps the binding as it is.
    ui.windows.setCurrent(QStringLiteral("window.3"));
    EXPECT_EQ(play.context().archNumber(), 1);
    // Player 1 was stopped before the switch to window.3, so the icon turning On shows that the
    // action still listens to it.
    ui.player(1)->playX1();
    EXPECT_EQ(iconKey(play), ui.icons.key("play", IconManagerInterface::On));
}

TEST_F(ArchiveActionTest, TheFactoryListsTheSevenCommandsAndMakesThem)
{
    QArchiveActionFactory factory(&ui.kiv);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    factory.appendItems(root);
    QStringList objects;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        objects.append(e.attribute(QStringLiteral("object")));
    // The order is checked too, as this is the order in which the items are appended.
    EXPECT_EQ(objects,
              (QStringList {"ArchiveAction.step_forward", "ArchiveAction.step_back",
                            "ArchiveAction.play_max", "ArchiveAction.play_x2", "ArchiveAction.play",
                            "ArchiveAction.play_back", "ArchiveAction.stop"}));
    // No parent is passed, so the test owns the action. The part before the dot selects the
    // factory's actions, and the rest is the command name used in the tests above.
    std::unique_ptr<QAction> action(
        factory.createAction(nullptr, QStringLiteral("ArchiveAction.play_x2"), {{"archnum", 0}}));
    ASSERT_NE(qobject_cast<QArchiveAction *>(action.get()), nullptr);
    EXPECT_EQ(qobject_cast<QArchiveAction *>(action.get())->type(), 1);
}

class ArchiveRunPlayerTest : public kivtest::TempDir
{
protected:
    // A stand-in program that leaves a mark beside itself when started.
    QString writeProgram(const QString &dir)
    {
        // Creates missing parent directories as well, and succeeds if the directory is already
        // there.
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/KIVPlayer.exe");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The script takes the directory from its own path, so the mark lands beside it whatever
        // the working directory is. The inner quotes keep a path with spaces in one piece.
        file.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
        // Closed before anyone starts it: this writes out the buffered text, and Linux refuses to
        // execute a file that is still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    ArchiveUi ui;
};

TEST_F(ArchiveRunPlayerTest, StartsTheProgramBesideTheApplicationWithoutAShell)
{
    // The space, the semicolon and the $(...) all mean something to a shell. A command line passed
    // through one would be split or altered and the program not found.
    const QString dir = path() + QStringLiteral("/with space; $(false)");
    writeProgram(dir);
    QArchiveRunPlayerAction action(&ui.kiv, nullptr, dir);
    EXPECT_EQ(action.path(), dir + "/KIVPlayer.exe");
    EXPECT_TRUE(action.isEnabled());
    EXPECT_EQ(action.text(), "Browse archive from path ...");
    action.trigger();
    // The program runs as a separate process, so its mark may appear after trigger() has returned;
    // the test waits up to 5000 ms for it.
    EXPECT_TRUE(kivtest::waitUntil([&] { return QFile::exists(dir + "/started"); }, 5000));
}

TEST_F(ArchiveRunPlayerTest, AMissingProgramDisablesTheActionAndALostOneFailsQuietly)
{
    QArchiveRunPlayerAction missing(&ui.kiv, nullptr, path());
    EXPECT_FALSE(missing.isEnabled());
    // Calling runPlayer() directly skips the disabled state, so it has to report the failure
    // itself.
    EXPECT_FALSE(missing.runPlayer());

    const QString program = writeProgram(path());
    QArchiveRunPlayerAction action(&ui.kiv, nullptr, path());
    ASSERT_TRUE(action.isEnabled());
    QFile::remove(program);
    EXPECT_TRUE(action.isEnabled()); // found once, at construction
    // The action still counts as enabled, so the failed start has to show in the return value.
    EXPECT_FALSE(action.runPlayer());
}

TEST_F(ArchiveRunPlayerTest, DefaultsToTheApplicationDirectory)
{
    QArchiveRunPlayerAction action(&ui.kiv);
    EXPECT_EQ(action.path(), QCoreApplication::applicationDirPath() + "/KIVPlayer.exe");
}

} // namespace
