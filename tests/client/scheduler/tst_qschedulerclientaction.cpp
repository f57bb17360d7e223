/*
 * Checks the layout, message, audio and sound actions, from the values stored for them to the
 * effect they have. The fixture makes one task in a test engine. Tests add action items to it,
 * write their values with commands sent through the scheduler proxy, start the actions and look
 * for the effect in the world's windows, messages or audio channel. A start only queues its work
 * for the GUI thread, so a test has to wait after start() before it can judge the outcome. The
 * last test takes the other way in, through the configuration dialogs, and compares what they
 * store and show.
 */
#include "client/base/windowstateinterface.h"
#include "client/scheduler/qscheduleraudioactionconfigview.h"
#include "client/scheduler/qschedulerlayoutactionconfigview.h"
#include "client/scheduler/qschedulermessageactionconfigview.h"
#include "client/scheduler/qschedulerplaysoundaction.h"
#include "client/scheduler/qschedulerplaysoundactionconfigview.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"
#include "schedulertestengine.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/support/kivtest.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include <thread>

using namespace schedulerui;

namespace {

// The fixture's constructor creates this task, so add(), send() and openDialog() can count on it
// being there.
const QString Task = QStringLiteral("task.001");

// GoogleTest makes a new fixture for each test, so each one begins with its own world holding a
// single task and no items.
class SchedulerClientActions : public ::testing::Test
{
protected:
    // The last argument leaves the task disabled. The tests call start() on the actions themselves
    // and do not need the engine to run the task.
    SchedulerClientActions() { world.engine->addTask(Task, QStringLiteral("Day"), false); }

    // Returns the engine's record of the new item, looked up by the id that addItem() gave out.
    // Action, settings and id are reached through it.
    TestSchedulerEngine::Item *add(const QString &type)
    {
        const QString id = world.engine->addItem(Task, TestSchedulerEngine::Actions, type);
        return world.engine->item(Task, id);
    }

    // Sends a configuration command for `item` straight to the scheduler
    // object and answers it, completed.
    template<class IfX, class Fill> QIfPtr<IfX> send(const QString &item, Fill &&fill)
    {
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions need a function returning
        // void and this one returns the command.
        const QIfPtr<IfX> command = QSchedulerCommandHelper::create<IfX>(&world.kiv);
        EXPECT_TRUE(command);
        auto &request = QSchedulerCommandHelper::request(command);
        // The names are set before `fill` runs, so a caller's lambda deals with the values alone,
        // and a Get can pass an empty one.
        request.taskName = Task;
        request.itemName = item;
        fill(request);
        world.proxy->sendCommand(command.get());
        // The command is already answered when sendCommand() returns, so callers may read the
        // response or the stored settings at once.
        EXPECT_EQ(command->resultCode(), 1);
        return command;
    }

    // Declared before the driver, so the world is built first and is still there while the driver
    // is destroyed.
    SchedulerWorld world;
    layoutview::ModalDriver driver;
};

// Without stored values the layout, message and audio actions must leave no trace, while the sound
// action still calls its player.
TEST_F(SchedulerClientActions, UnconfiguredActionsSayItAndDoNothing)
{
    const char *types[] = {"SchedulerLayoutAction", "SchedulerMessageAction",
                           "SchedulerAudioAction", "SchedulerPlaySoundAction"};
    // The player below keeps a reference to this list, so it has to live until the queued playback
    // has come through.
    QStringList played;
    for (const char *type : types) {
        SCOPED_TRACE(type);
        TestSchedulerEngine::Item *item = add(QLatin1String(type));
        ASSERT_TRUE(item && item->action);
        EXPECT_EQ(item->action->description(), "(item not configured)");
        EXPECT_EQ(item->action->name(), item->id);
        // The cast is null for the other three types, which have no player to replace. It has to
        // be replaced before start(), or the run would not reach the list.
        if (auto *sound = dynamic_cast<QSchedulerPlaySoundAction *>(item->action))
            sound->setPlayer([&played](const QString &path) { played.append(path); });
        item->action->start();
    }
    // The sound action is started last, so once its player has run, whatever the other three
    // queued has had its turn too. Checking for "nothing happened" without this wait would pass
    // too early.
    kivtest::waitUntil([&played] { return !played.isEmpty(); }, 10000);
    EXPECT_TRUE(world.messages.shown.isEmpty());
    EXPECT_TRUE(world.current.audioChannel().isEmpty());
    // The sound playback is still asked, with the empty path.
    EXPECT_EQ(played, QStringList {QString()});
}

TEST_F(SchedulerClientActions, LayoutActionStoresItsValuesAndShowsTheLayoutOnTheWindow)
{
    // Gives layout.7 its title. The description expected further down says "Lobby" and not the
    // object name, so it depends on this tree.
    world.layouts.setTree(
        "<item object='group.root'><item object='layout.7' text='Lobby'/></item>");
    TestSchedulerEngine::Item *item = add("SchedulerLayoutAction");
    send<IfSetLayoutAction>(item->id, [](QSetLayoutActionRequest &r) {
        r.monitor = "window1";
        r.layout = "layout.7";
    });
    EXPECT_EQ(item->settings->data.value("monitor"), "window1");
    EXPECT_EQ(item->settings->data.value("layout"), "layout.7");
    // One command that stores two values syncs the settings once, not once per value.
    EXPECT_EQ(item->settings->syncs, 1);
    const auto get = send<IfGetLayoutAction>(item->id, [](auto &) {});
    EXPECT_EQ(QSchedulerCommandHelper::response(get).monitor, "window1");
    EXPECT_EQ(QSchedulerCommandHelper::response(get).layout, "layout.7");
    EXPECT_EQ(item->action->description(), "Show layout: Lobby on window1");

    // Started from the engine's thread; the window state changes on the GUI
    // thread.
    std::thread([action = item->action] { action->start(); }).join();
    // The worker has been joined, so start() is over, but the change of the window state may still
    // be queued. It is carried out during this wait.
    ASSERT_TRUE(kivtest::waitUntil(
        [this] { return world.windows.windowState("window1")->view() == "layout.7"; }, 10000));

    // A new action for the same item reads the values back.
    TestSchedulerEngine::Item copy = *item;
    IfSchedulerAction *again = world.catalogue->createAction(
        "SchedulerLayoutAction", nullptr, copy.settings.get(), &world.gui, copy.id);
    EXPECT_EQ(again->description(), "Show layout: Lobby on window1");
    // The test had this action made for itself, so it also releases it, through the interface's
    // own deleteThis() and not with delete.
    again->deleteThis();
}

// Uses both ways to run an action, start() and trigger(). Each call must give a post of its own,
// so two calls make two messages and are not merged.
TEST_F(SchedulerClientActions, MessageActionPostsOncePerStartOnTheGuiThread)
{
    TestSchedulerEngine::Item *item = add("SchedulerMessageAction");
    send<IfSetMessageAction>(item->id, [](QSetMessageActionRequest &r) {
        r.message = "Door open";
        r.action = "AdminLoginAction";
    });
    EXPECT_EQ(item->action->description(), "Show message");
    // Runs on a worker thread on purpose: if the action posted directly, the thread recorded with
    // the message would be this one and the check below would fail.
    std::thread([action = item->action] {
        action->start();
        action->trigger(0);
    }).join();
    ASSERT_TRUE(kivtest::waitUntil([this] { return world.messages.shown.size() == 2; }, 10000));
    for (const auto &shown : world.messages.shown) {
        EXPECT_EQ(shown.message, "Door open");
        EXPECT_EQ(shown.action, "AdminLoginAction");
        EXPECT_EQ(shown.thread, qApp->thread());
    }
}

// Goes from an id that cannot be resolved to a known one. The description depends on resolving the
// object, while start() passes the stored id on in both cases.
TEST_F(SchedulerClientActions, AudioActionSetsTheCurrentChannelAndNamesIt)
{
    const QString channel = world.addObjects("audio", 1).at(0);
    TestSchedulerEngine::Item *item = add("SchedulerAudioAction");
    // Sent before anything is stored: the response lists the channels that can be chosen, not just
    // the value of this item.
    const auto get = send<IfGetAudioAction>(item->id, [](auto &) {});
    EXPECT_TRUE(QSchedulerCommandHelper::response(get).objects.contains(channel));

    // A value the object manager cannot resolve: not configured, yet handed on.
    send<IfSetAudioAction>(item->id, [](QSetAudioActionRequest &r) { r.audio = "audio.gone"; });
    EXPECT_EQ(item->action->description(), "(item not configured)");
    item->action->start();
    ASSERT_TRUE(
        kivtest::waitUntil([this] { return world.current.audioChannel() == "audio.gone"; }, 10000));

    // The same action is configured again without being created anew, so it has to use the new
    // value from its next start on.
    send<IfSetAudioAction>(item->id, [&channel](QSetAudioActionRequest &r) { r.audio = channel; });
    EXPECT_EQ(item->settings->data.value("audio"), channel);
    EXPECT_TRUE(item->action->description().startsWith("Set audio channel to: "));
    item->action->start();
    ASSERT_TRUE(kivtest::waitUntil([&] { return world.current.audioChannel() == channel; }, 10000));
}

// The first part replaces the player to see the exact path. The second goes through the static
// playSound() and asks no more than that both calls return.
TEST_F(SchedulerClientActions, PlaySoundPlaysTheStoredFile)
{
    TestSchedulerEngine::Item *item = add("SchedulerPlaySoundAction");
    auto *sound = dynamic_cast<QSchedulerPlaySoundAction *>(item->action);
    ASSERT_TRUE(sound);
    QStringList played;
    sound->setPlayer([&played](const QString &path) { played.append(path); });
    send<IfSetPlaySoundAction>(
        item->id, [](QSetPlaySoundActionRequest &r) { r.mediaSource = "/tmp/bell.wav"; });
    EXPECT_EQ(sound->description(), "Play sound: /tmp/bell.wav");
    sound->start();
    ASSERT_TRUE(kivtest::waitUntil([&played] { return !played.isEmpty(); }, 10000));
    EXPECT_EQ(played, QStringList {"/tmp/bell.wav"});

    // Through Qt Multimedia: with or without a sound device nothing breaks.
    QTemporaryDir dir;
    // QTemporaryDir removes the directory with its contents when `dir` goes out of scope.
    const QString path = dir.path() + "/tone.wav";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A 16-bit mono PCM file of four silent samples.
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    // RIFF files keep their numbers in little-endian order, while QDataStream writes big-endian
    // unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    // writeRawData() puts down just these four bytes. Streaming the text with << would add a
    // length in front and spoil the header.
    out.writeRawData("RIFF", 4);
    // This size counts the bytes that follow it: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36, and the samples add 8.
    out << quint32(36 + 8);
    out.writeRawData("WAVEfmt ", 8);
    // In order: chunk length 16, format 1 for PCM, 1 channel, 8000 samples a second, 16000 bytes a
    // second (8000 x 2), 2 bytes per frame and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    // The length of the data, then one 64-bit zero that covers all four 16-bit samples.
    out << quint32(8) << quint64(0);
    file.write(wav);
    // Closing writes out what QFile still buffers, so the whole file is there when it is opened
    // again by its path.
    file.close();
    QSchedulerPlaySoundAction::playSound(path);
    QSchedulerPlaySoundAction::playSound(dir.path() + "/missing.wav");
}

TEST_F(SchedulerClientActions, DeletedActionDropsItsQueuedRun)
{
    // Keeps ids and looks both items up after the second add(), so the test does not depend on a
    // record staying in place while another is added.
    const QString lateId = add("SchedulerMessageAction")->id;
    const QString nextId = add("SchedulerMessageAction")->id;
    TestSchedulerEngine::Item *late = world.engine->item(Task, lateId);
    TestSchedulerEngine::Item *next = world.engine->item(Task, nextId);
    send<IfSetMessageAction>(late->id, [](QSetMessageActionRequest &r) { r.message = "Late"; });
    send<IfSetMessageAction>(next->id, [](QSetMessageActionRequest &r) { r.message = "Next"; });
    IfSchedulerAction *action = late->action;
    // The engine's record must not go on pointing at an action that is about to be released.
    late->action = nullptr;
    // The test itself occupies the GUI thread, so the run queued here cannot be carried out before
    // the action is deleted on the next line.
    action->start();
    action->deleteThis(); // before the GUI thread had a chance to run it
    next->action->start();
    // The GUI thread runs its queue in order: once "Next" is shown, the
    // dropped run's turn has passed.
    ASSERT_TRUE(kivtest::waitUntil([this] { return !world.messages.shown.isEmpty(); }, 10000));
    ASSERT_EQ(world.messages.shown.size(), 1);
    EXPECT_EQ(world.messages.shown.at(0).message, "Next");
}

// Returns a dialog already loaded with the item's values. The three names have to be set before
// load(), which asks the scheduler for just that item. The dialog is given a pointer into `world`,
// so the world must outlive it.
template<class T> std::unique_ptr<T> openDialog(SchedulerWorld &world, const QString &item)
{
    auto dialog
        = std::make_unique<T>(&world.kiv, "view", nullptr, nullptr, QContextData(), nullptr);
    dialog->setTask(Task);
    dialog->setItem(item);
    dialog->setScheduler("scheduler");
    dialog->load();
    return dialog;
}

// Takes each dialog through the same steps: fill it and press "Ok", compare the item's settings,
// then open a second dialog for the same item. The second one has nothing but the stored values to
// show.
TEST_F(SchedulerClientActions, DialogsReadAndWriteTheActions)
{
    QWidget window;
    window.setProperty("title", "Main monitor");
    // Registering the window is what puts window.n1 into the monitor box, which is checked before
    // it gets selected.
    ASSERT_TRUE(world.windows.registerWindow("window.n1", QContextData(), &window));
    world.layouts.setTree("<item object='group.root' text='All'><item object='layout.7' "
                          "text='Lobby'/></item>");
    world.actions.known = {"AdminLoginAction"};
    world.actions.items = {"AdminLoginAction"};
    // Takes the second of two channels, so a box that just stayed on its first entry would not
    // pass.
    const QString channel = world.addObjects("audio", 2).at(1);

    TestSchedulerEngine::Item *layout = add("SchedulerLayoutAction");
    auto layoutDialog = openDialog<QSchedulerLayoutActionConfigView>(world, layout->id);
    ASSERT_TRUE(
        layoutDialog->findChild<QXmlComboBox *>("monitorBox")->tree()->findItem("window.n1"));
    layoutDialog->findChild<QXmlComboBox *>("monitorBox")->setSelectedObject("window.n1");
    layoutDialog->findChild<QXmlComboBox *>("layoutBox")->setSelectedObject("layout.7");
    // The dialogs act on pressed(), so emitting that signal is enough and the dialog need not be
    // shown.
    emit layoutDialog->findChild<QPushButton *>("okButton")->pressed();
    EXPECT_EQ(layout->settings->data.value("monitor"), "window.n1");
    EXPECT_EQ(layout->settings->data.value("layout"), "layout.7");
    auto layoutAgain = openDialog<QSchedulerLayoutActionConfigView>(world, layout->id);
    EXPECT_EQ(layoutAgain->findChild<QXmlComboBox *>("layoutBox")->selectedObject(), "layout.7");
    EXPECT_EQ(layoutAgain->findChild<QXmlComboBox *>("monitorBox")->selectedObject(), "window.n1");

    TestSchedulerEngine::Item *message = add("SchedulerMessageAction");
    auto messageDialog = openDialog<QSchedulerMessageActionConfigView>(world, message->id);
    // The line break shows whether the text reaches the settings and comes back without being cut
    // or joined.
    messageDialog->findChild<QPlainTextEdit *>("messageEdit")->setPlainText("Two\nlines");
    messageDialog->findChild<QXmlComboBox *>("comboBox")->setSelectedObject("AdminLoginAction");
    emit messageDialog->findChild<QPushButton *>("okButton")->pressed();
    EXPECT_EQ(message->settings->data.value("message"), "Two\nlines");
    EXPECT_EQ(message->settings->data.value("action"), "AdminLoginAction");
    auto messageAgain = openDialog<QSchedulerMessageActionConfigView>(world, message->id);
    EXPECT_EQ(messageAgain->findChild<QPlainTextEdit *>("messageEdit")->toPlainText(),
              "Two\nlines");

    TestSchedulerEngine::Item *audio = add("SchedulerAudioAction");
    auto audioDialog = openDialog<QSchedulerAudioActionConfigView>(world, audio->id);
    audioDialog->findChild<QXmlComboBox *>("comboBox")->setSelectedObject(channel);
    emit audioDialog->findChild<QPushButton *>("okButton")->pressed();
    EXPECT_EQ(audio->settings->data.value("audio"), channel);
    auto audioAgain = openDialog<QSchedulerAudioActionConfigView>(world, audio->id);
    EXPECT_EQ(audioAgain->findChild<QXmlComboBox *>("comboBox")->selectedObject(), channel);

    TestSchedulerEngine::Item *sound = add("SchedulerPlaySoundAction");
    auto soundDialog = openDialog<QSchedulerPlaySoundActionConfigView>(world, sound->id);
    // The blank in the path shows that it is stored as typed, neither split nor quoted.
    soundDialog->findChild<QLineEdit *>("mediaSourceEdit")->setText("/tmp/a b.wav");
    emit soundDialog->findChild<QPushButton *>("okButton")->pressed();
    EXPECT_EQ(sound->settings->data.value("mediaSource"), "/tmp/a b.wav");
    auto soundAgain = openDialog<QSchedulerPlaySoundActionConfigView>(world, sound->id);
    EXPECT_EQ(soundAgain->findChild<QLineEdit *>("mediaSourceEdit")->text(), "/tmp/a b.wav");
    // An error box from one of the commands above would be listed here, and its text is printed
    // with the failure.
    EXPECT_TRUE(driver.unexpected.isEmpty()) << driver.unexpected.join('|').toStdString();
}

} // namespace
