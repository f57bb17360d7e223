/*
 * Runs the scheduler's output, PTZ preset and start-program actions and checks what they cause.
 * Each action reads an in-memory settings group; start(), stop() and trigger() make it send
 * commands to an output or a video channel, whose recording provider keeps them for switches() and
 * recalls() to read back. The virtual clock moves only in app.pump() and app.waitUntil(), so a
 * check right after a call sees just what that call did at once. Configuration goes through
 * command objects, with the outcome read from the command, the settings and the description.
 */
#include "schedulertesthelpers.h"

#include "core/messaging/qgeneralmessages.h"
#include "core/objects/qoutput.h"
#include "core/objects/qvideochannel.h"
#include "core/scheduler/qscheduleroutputaction.h"
#include "core/scheduler/qschedulerptzpresetaction.h"
#include "core/scheduler/qschedulerptzpresetsaction.h"
#include "core/scheduler/qschedulerstartprogramaction.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

using namespace schedulertest;

namespace {

// The "on" values of the switch commands a provider received.
std::vector<bool> switches(const RecordingProvider &provider)
{
    std::vector<bool> result;
    for (const QIfPtr<IfMsgBase> &item : provider.posted) {
        // Items of other kinds give an empty pointer and are skipped, so the result can be shorter
        // than the posted list but keeps its order. The query also justifies the unchecked cast of
        // the request.
        const QIfPtr<IfSetOutput> command = QIfPtr<IfSetOutput>::query(item);
        if (command)
            result.push_back(static_cast<QSetOutputRequest *>(command->request())->on);
    }
    return result;
}

// The preset numbers of the recalls a provider received.
std::vector<int> recalls(const RecordingProvider &provider)
{
    std::vector<int> result;
    for (const QIfPtr<IfMsgBase> &item : provider.posted) {
        // A recall carries its number in the message data and not in a command's request, hence
        // the different access from switches().
        const QIfPtr<IfPtzPresetRecallMsg> message = QIfPtr<IfPtzPresetRecallMsg>::query(item);
        if (message)
            result.push_back(static_cast<QPtzPresetRecall *>(message->data())->position);
    }
    return result;
}

// Connects one output and one video channel to recording providers. The ids used here are repeated
// in the settings helpers, and both places must agree for an action to find its target.
class SchedulerActions : public ::testing::Test
{
protected:
    SchedulerActions()
    {
        output = app.add(QStringLiteral("output.test.1"),
                         new QOutput(&app, QStringLiteral("output.test.1")));
        // The descriptions show this name and not the object id.
        output->setName(QStringLiteral("Siren"));
        output->attach(&outputProvider);
        video = app.add(QStringLiteral("video.test.1"),
                        new QVideoChannel(&app, QStringLiteral("video.test.1")));
        video->setName(QStringLiteral("Dome"));
        video->attach(&videoProvider);
    }
    // The providers are declared after the application and so are destroyed before it. Detaching
    // here keeps the objects from holding pointers to providers that are gone.
    ~SchedulerActions() override
    {
        output->detach();
        video->detach();
    }

    // The delay is in seconds, while app.pump() counts milliseconds.
    QIfPtr<FakeSettings> outputSettings(int delay, bool persistent)
    {
        QIfPtr<FakeSettings> s(new FakeSettings);
        s->data.insert(QStringLiteral("outputId"), QStringLiteral("output.test.1"));
        s->data.insert(QStringLiteral("delayTime"), delay);
        s->data.insert(QStringLiteral("persistent"), persistent);
        return s;
    }

    // One group serves both preset actions: the single one uses "preset", the other uses "preset1"
    // and later "preset2". The different numbers 4, 1 and 2 show which key was taken.
    QIfPtr<FakeSettings> presetSettings(int wait)
    {
        QIfPtr<FakeSettings> s(new FakeSettings);
        s->data.insert(QStringLiteral("videoId"), QStringLiteral("video.test.1"));
        s->data.insert(QStringLiteral("preset"), 4);
        s->data.insert(QStringLiteral("preset1"), 1);
        s->data.insert(QStringLiteral("preset2"), 2);
        s->data.insert(QStringLiteral("waitTime"), wait);
        return s;
    }

    // Returns a bare pointer that the caller must own, which the tests do by putting it into an
    // Item.
    template<class T> T *create(IfSettings *s)
    {
        return new T(&app, &observer, s, &app.scheduler, QStringLiteral("action"));
    }

    TestApp app;
    FakeObserver observer;
    RecordingProvider outputProvider;
    RecordingProvider videoProvider;
    QOutput *output = nullptr;
    QVideoChannel *video = nullptr;
};

} // namespace

TEST_F(SchedulerActions, OutputActionSwitchesOffAfterTheDelay)
{
    Item<QSchedulerOutputAction> action {create<QSchedulerOutputAction>(outputSettings(1, false))};
    EXPECT_EQ(action->description(), "Change Siren state for at least 1 sec.");

    action->start();
    // No time has passed yet, so switching on must not depend on the scheduler.
    EXPECT_EQ(switches(outputProvider), std::vector<bool> {true});
    action->stop();
    app.pump(500);
    // A start while the switch-off waits cancels it.
    action->start();
    // The first stop() would switch off after 1000 ms, which falls halfway through this step. Two
    // entries, both true, show that it was cancelled.
    app.pump(1000);
    EXPECT_EQ(switches(outputProvider), (std::vector<bool> {true, true}));

    action->stop();
    ASSERT_TRUE(app.waitUntil([&] { return switches(outputProvider).size() == 3; }, 3000));
    EXPECT_EQ(switches(outputProvider), (std::vector<bool> {true, true, false}));
    // Actions only carry out work and must not report a change to the engine as events do.
    EXPECT_EQ(observer.count(), 0);
}

TEST_F(SchedulerActions, OutputActionTriggerAndPersistence)
{
    // Without a delay trigger does nothing; start and stop switch at once.
    Item<QSchedulerOutputAction> instant {create<QSchedulerOutputAction>(outputSettings(0, false))};
    instant->trigger(0);
    app.pump(50);
    // Looks at the raw list and not at switches(), so a message of any other kind would fail the
    // test too.
    EXPECT_TRUE(outputProvider.posted.empty());
    instant->start();
    instant->stop();
    ASSERT_TRUE(app.waitUntil([&] { return switches(outputProvider).size() == 2; }, 2000));
    EXPECT_EQ(switches(outputProvider), (std::vector<bool> {true, false}));

    // A persistent output stays on.
    outputProvider.posted.clear();
    Item<QSchedulerOutputAction> persistent {
        create<QSchedulerOutputAction>(outputSettings(0, true))};
    // Since the output is not switched back, the part about the minimum time is missing from the
    // text.
    EXPECT_EQ(persistent->description(), "Change Siren state");
    persistent->start();
    persistent->stop();
    // Gives a wrong switch-off time to show up before the list is compared.
    app.pump(100);
    EXPECT_EQ(switches(outputProvider), std::vector<bool> {true});

    // With a delay trigger is a start and a stop.
    outputProvider.posted.clear();
    Item<QSchedulerOutputAction> delayed {create<QSchedulerOutputAction>(outputSettings(1, false))};
    delayed->trigger(0);
    ASSERT_TRUE(app.waitUntil([&] { return switches(outputProvider).size() == 2; }, 3000));
    EXPECT_EQ(switches(outputProvider), (std::vector<bool> {true, false}));
}

TEST_F(SchedulerActions, OutputActionConfiguration)
{
    // The test keeps its own reference to the group the action writes to, so it can check the
    // stored values directly.
    QIfPtr<FakeSettings> s = outputSettings(3, false);
    Item<QSchedulerOutputAction> action {create<QSchedulerOutputAction>(s)};

    const QIfPtr<QGetSchedulerOutputAction> get = makeCommand<QGetSchedulerOutputAction>();
    action->configure(get);
    EXPECT_TRUE(get->isSucceeded());
    EXPECT_EQ(response(get).outputId, "output.test.1");
    EXPECT_EQ(response(get).delayTime, 3);
    EXPECT_FALSE(response(get).persistent);
    EXPECT_TRUE(response(get).objects.startsWith("<item"));

    const QIfPtr<QSetSchedulerOutputAction> set = makeCommand<QSetSchedulerOutputAction>();
    request(set).outputId = QStringLiteral("output.test.1");
    request(set).delayTime = 20;
    request(set).persistent = true;
    action->configure(set);
    EXPECT_TRUE(set->isSucceeded());
    EXPECT_EQ(s->data.value("delayTime").toInt(), 20);
    EXPECT_TRUE(s->data.value("persistent").toBool());
    EXPECT_EQ(s->syncs, 1);
    // The new delay of 20 does not appear, because a persistent output has no switch-off to wait
    // for.
    EXPECT_EQ(action->description(), "Change Siren state");

    // An unknown output: failure, settings untouched, nothing sent any more.
    const QIfPtr<QSetSchedulerOutputAction> bad = makeCommand<QSetSchedulerOutputAction>();
    request(bad).outputId = QStringLiteral("no.such.output");
    action->configure(bad);
    EXPECT_EQ(bad->resultCode(), QCmdResult::Failed);
    // Still 1 from the successful command: a refused one must neither write nor sync.
    EXPECT_EQ(s->syncs, 1);
    EXPECT_EQ(s->data.value("outputId").toString(), "output.test.1");
    // The action itself loses its target although the group keeps the old id, so the text changes
    // and start() has nothing to switch.
    EXPECT_EQ(action->description(), "(item not configured)");
    action->start();
    EXPECT_TRUE(outputProvider.posted.empty());
}

TEST_F(SchedulerActions, PresetsActionReturnsAfterTheWait)
{
    Item<QSchedulerPtzPresetsAction> action {create<QSchedulerPtzPresetsAction>(presetSettings(1))};
    EXPECT_EQ(action->description(),
              "Recall preset 1 on Dome. In the end recall preset 2 after 1 sec.");

    action->start();
    EXPECT_EQ(recalls(videoProvider), std::vector<int> {1});
    action->stop();
    // Half of the one-second wait: the return to preset 2 must not have happened yet.
    app.pump(500);
    EXPECT_EQ(recalls(videoProvider), std::vector<int> {1});
    ASSERT_TRUE(app.waitUntil([&] { return recalls(videoProvider).size() == 2; }, 3000));
    EXPECT_EQ(recalls(videoProvider), (std::vector<int> {1, 2}));

    videoProvider.posted.clear();
    // A single trigger covers the whole sequence, with preset 1 at once and preset 2 after the
    // wait, without a stop().
    action->trigger(0);
    EXPECT_EQ(recalls(videoProvider), std::vector<int> {1});
    ASSERT_TRUE(app.waitUntil([&] { return recalls(videoProvider).size() == 2; }, 3000));
}

TEST_F(SchedulerActions, PresetActionRecallsUnlessStopped)
{
    Item<QSchedulerPtzPresetAction> action {create<QSchedulerPtzPresetAction>(presetSettings(1))};
    EXPECT_EQ(action->description(), "Recall preset 4 on Dome after 1 sec.");

    action->start();
    app.pump(200);
    action->stop();
    // The stop came 200 ms into a wait of 1000 ms. By now 1300 ms have passed, so a recall that
    // was not cancelled would be in the list.
    app.pump(1100);
    EXPECT_TRUE(videoProvider.posted.empty());

    // Without a wait the recall follows on the scheduler.
    const QIfPtr<QSetPtzPreset> set = makeCommand<QSetPtzPreset>();
    request(set).videoId = QStringLiteral("video.test.1");
    request(set).preset = 4;
    action->configure(set);
    action->start();
    ASSERT_TRUE(app.waitUntil([&] { return !videoProvider.posted.empty(); }, 3000));
    EXPECT_EQ(recalls(videoProvider), std::vector<int> {4});

    // A one-shot use recalls the preset too.
    videoProvider.posted.clear();
    action->trigger(0);
    ASSERT_TRUE(app.waitUntil([&] { return !videoProvider.posted.empty(); }, 3000));
    EXPECT_EQ(recalls(videoProvider), std::vector<int> {4});
}

TEST_F(SchedulerActions, PresetActionsConfiguration)
{
    QIfPtr<FakeSettings> s(new FakeSettings);
    Item<QSchedulerPtzPresetsAction> action {create<QSchedulerPtzPresetsAction>(s)};
    EXPECT_EQ(action->description(), "(item not configured)");
    action->start();
    EXPECT_TRUE(videoProvider.posted.empty());

    const QIfPtr<QSetPtzPresets> set = makeCommand<QSetPtzPresets>();
    request(set).videoId = QStringLiteral("video.test.1");
    // All three numbers differ, so fields mixed up on the way to the settings or back would be
    // noticed.
    request(set).preset1 = 7;
    request(set).preset2 = 8;
    request(set).waitTime = 9;
    action->configure(set);
    EXPECT_TRUE(set->isSucceeded());
    EXPECT_EQ(s->data.value("preset1").toInt(), 7);
    EXPECT_EQ(s->data.value("preset2").toInt(), 8);
    EXPECT_EQ(s->data.value("waitTime").toInt(), 9);

    const QIfPtr<QGetPtzPresets> get = makeCommand<QGetPtzPresets>();
    action->configure(get);
    EXPECT_EQ(response(get).videoId, "video.test.1");
    EXPECT_EQ(response(get).preset1, 7);
    EXPECT_EQ(response(get).preset2, 8);
    EXPECT_EQ(response(get).waitTime, 9);

    // Built on the group filled above, so the refused command below has a valid video id that it
    // must leave alone.
    Item<QSchedulerPtzPresetAction> single {create<QSchedulerPtzPresetAction>(s)};
    const QIfPtr<QSetPtzPreset> bad = makeCommand<QSetPtzPreset>();
    request(bad).videoId = QStringLiteral("nowhere.video");
    single->configure(bad);
    EXPECT_EQ(bad->resultCode(), QCmdResult::Failed);
    EXPECT_EQ(s->data.value("videoId").toString(), "video.test.1");
}

TEST_F(SchedulerActions, StartProgramRunsTheProgramWithoutAShell)
{
    Item<QSchedulerStartProgramAction> empty {
        create<QSchedulerStartProgramAction>(new FakeSettings)};
    EXPECT_EQ(empty->description(), "(item not configured)");
    empty->start(); // starts nothing

    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    // The program is looked up in the search path; without it the test cannot go on.
    ASSERT_FALSE(touch.isEmpty());
    QTemporaryDir dir;
    // Shell syntax in an argument reaches the program as plain text.
    const QString target = dir.filePath(QStringLiteral("made; rm -rf x $(id) 'q'"));

    QIfPtr<FakeSettings> s(new FakeSettings);
    Item<QSchedulerStartProgramAction> action {create<QSchedulerStartProgramAction>(s)};
    const QIfPtr<QSetStartProgram> set = makeCommand<QSetStartProgram>();
    request(set).programName = touch;
    // One list element is one argument, whatever spaces or quotes it contains.
    request(set).programArgs = QStringList {target};
    action->configure(set);
    EXPECT_TRUE(set->isSucceeded());
    EXPECT_EQ(s->data.value("programArgs").toStringList(), QStringList {target});
    EXPECT_EQ(action->description(), "Start program: " + touch);

    action->trigger(0);
    // The program is a separate process running in real time, which waitUntil() follows, unlike
    // pump().
    ASSERT_TRUE(app.waitUntil([&] { return QFileInfo::exists(target); }, 5000));
    // Exactly one file with the full odd name may exist. A shell would have cut the command at the
    // semicolon and created a file called "made" instead.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QFileInfo(target).fileName()});

    const QIfPtr<QGetStartProgram> get = makeCommand<QGetStartProgram>();
    action->configure(get);
    EXPECT_EQ(response(get).programName, touch);
    EXPECT_EQ(response(get).programArgs, QStringList {target});
}
