/*
 * Drives scheduler events through their whole life: built over settings, fed by state changes of
 * registered objects or by a clock, and changed or queried with Set and Get commands. Most tests
 * share a fixture whose app owns the scheduler; they change an object, pump or wait until the
 * event has reacted, then compare the observer's recorded changes. Fake settings show what a Set
 * stored and how often it synced. Two tests leave this setup, one for a real settings manager and
 * one for a scheduler with its own thread.
 */
#include "schedulertesthelpers.h"

#include "core/app/qcoresettingsmanager.h"
#include "core/app/qcoretaskscheduler.h"
#include "core/objects/qinput.h"
#include "core/objects/qobjectproxy.h"
#include "core/objects/qoutput.h"
#include "core/objects/qvideochannel.h"
#include "core/scheduler/qschedulerdatesevent.h"
#include "core/scheduler/qschedulerinputevent.h"
#include "core/scheduler/qschedulernodeviceevent.h"
#include "core/scheduler/qscheduleroutputevent.h"
#include "core/scheduler/qschedulertimetableevent.h"
#include "core/scheduler/qschedulervideomotionevent.h"
#include "core/scheduler/qschedulervideonosignalevent.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomDocument>

#include <algorithm>

using namespace schedulertest;

namespace {

class SchedulerEvents : public ::testing::Test
{
protected:
    SchedulerEvents()
    {
        // The objects are registered before a test builds its event, so the ids put into the
        // settings can already be resolved. The names given here turn up again in the expected
        // descriptions.
        output = app.add(QStringLiteral("output.test.1"),
                         new QOutput(&app, QStringLiteral("output.test.1")));
        output->setName(QStringLiteral("Gate"));
        input = app.add(QStringLiteral("input.test.1"),
                        new QInput(&app, QStringLiteral("input.test.1")));
        video = app.add(QStringLiteral("video.test.1"),
                        new QVideoChannel(&app, QStringLiteral("video.test.1")));
        video->setName(QStringLiteral("Hall"));
        device = app.add(QStringLiteral("tarn.001"),
                         new QObjectProxy(&app, QStringLiteral("tarn.001")));
    }

    // Settings with an activation time and an object id under `idKey`.
    QIfPtr<FakeSettings> settingsFor(int seconds, const QString &idKey, const QString &id)
    {
        // The activation time is in seconds, while the pump and wait calls in the tests count
        // milliseconds.
        QIfPtr<FakeSettings> s(new FakeSettings);
        s->data.insert(QStringLiteral("activationTime"), seconds);
        s->data.insert(idKey, id);
        return s;
    }

    template<class T> T *create(IfSettings *s, const QString &name = QStringLiteral("item"))
    {
        // The result is a plain pointer: the caller hands it to an Item or calls deleteThis
        // itself. The name matters for motion events, which pick their mode from it.
        return new T(&app, &observer, s, &app.scheduler, name);
    }

    // Events keep working with the app and the observer, so both are fixture members and outlive
    // the locals of a test body.
    TestApp app;
    FakeObserver observer;
    QOutput *output = nullptr;
    QInput *input = nullptr;
    QVideoChannel *video = nullptr;
    QObjectProxy *device = nullptr;
};

} // namespace

TEST_F(SchedulerEvents, OutputEventHoldsAfterTheActivationTime)
{
    Item<QSchedulerOutputEvent> event {create<QSchedulerOutputEvent>(
        settingsFor(1, QStringLiteral("outputId"), QStringLiteral("output.test.1")))};
    EXPECT_EQ(event->description(), "Gate is activated for at least 1 sec.");

    // On and off within the activation time: nothing.
    output->setState(true);
    // The output goes off after 300 of the 1000 ms. The next pump runs to about 1300 ms, past the
    // first deadline, so a timer left running would show up as a change.
    app.pump(300);
    output->setState(false);
    app.pump(1000);
    EXPECT_EQ(observer.count(), 0);
    EXPECT_FALSE(event->isActive());

    // Every setState(true) restarts the time.
    const qint64 start = app.scheduler.now();
    output->setState(true);
    app.pump(600);
    output->setState(true);
    ASSERT_TRUE(app.waitUntil([&] { return event->isActive(); }, 3000));
    // The second call comes after at least 600 ms and starts a new 1000 ms, hence 1600. Without
    // the restart the event would hold after about 1000.
    EXPECT_GE(app.scheduler.now() - start, 1600);
    EXPECT_EQ(observer.changes, std::vector<bool> {true});

    output->setState(false);
    ASSERT_TRUE(app.waitUntil([&] { return !event->isActive(); }, 3000));
    EXPECT_EQ(observer.changes, (std::vector<bool> {true, false}));
}

TEST_F(SchedulerEvents, InputEventCountsFromTheNextNotification)
{
    // Already active at attach: the state is not looked at.
    input->setState(true);
    Item<QSchedulerInputEvent> event {create<QSchedulerInputEvent>(
        settingsFor(0, QStringLiteral("inputId"), QStringLiteral("input.test.1")))};
    // With an activation time of 0 the event would fire at once if it read the current state, so a
    // short pump is enough to rule that out.
    app.pump(100);
    EXPECT_FALSE(event->isActive());

    // Going off while the event is inactive is no change for the observer, which is why a single
    // true is expected below.
    input->setState(false);
    input->setState(true);
    ASSERT_TRUE(app.waitUntil([&] { return event->isActive(); }, 2000));
    EXPECT_EQ(observer.changes, std::vector<bool> {true});
}

TEST_F(SchedulerEvents, NoSignalHoldsWithoutANotification)
{
    Item<QSchedulerVideoNoSignalEvent> event {create<QSchedulerVideoNoSignalEvent>(
        settingsFor(0, QStringLiteral("videoId"), QStringLiteral("video.test.1")))};
    EXPECT_EQ(event->description(), "No signal for at least 0 sec on Hall.");
    // Unlike the input event, this one starts from the state it finds: no signal has been
    // reported, so the condition holds with nothing else happening.
    ASSERT_TRUE(app.waitUntil([&] { return event->isActive(); }, 2000));

    video->setStateBitB(true);
    ASSERT_TRUE(app.waitUntil([&] { return !event->isActive(); }, 2000));
    EXPECT_EQ(observer.changes, (std::vector<bool> {true, false}));
}

TEST_F(SchedulerEvents, NoDeviceFollowsTheConnection)
{
    Item<QSchedulerNoDeviceEvent> event {create<QSchedulerNoDeviceEvent>(
        settingsFor(0, QStringLiteral("deviceId"), QStringLiteral("tarn.001")))};
    // A proxy with no provider attached counts as not connected, so the event holds from the
    // start.
    ASSERT_TRUE(app.waitUntil([&] { return event->isActive(); }, 2000));

    RecordingProvider provider;
    ASSERT_TRUE(device->attach(&provider));
    // Each step is waited for before the next one, so that every change is reported by itself and
    // the observer sees all three in order.
    ASSERT_TRUE(app.waitUntil([&] { return !event->isActive(); }, 2000));
    // The provider is a local of this test and has to be detached before it goes out of scope.
    device->detach();
    ASSERT_TRUE(app.waitUntil([&] { return event->isActive(); }, 2000));
    EXPECT_EQ(observer.changes, (std::vector<bool> {true, false, true}));

    // The readable name in the description comes from the device list, so the device is added
    // before the text is checked.
    app.addDevice(QStringLiteral("output"), 1);
    EXPECT_EQ(event->description(), "Recorder 1 has not been connected for 0 sec.");
}

TEST_F(SchedulerEvents, MotionModeFollowsTheName)
{
    // No motion in windows 1 and 2 holds from the attach.
    auto noMotionSettings
        = settingsFor(0, QStringLiteral("videoId"), QStringLiteral("video.test.1"));
    // Bit 0 stands for window 1 and bit 1 for window 2, so 0x3 covers both.
    noMotionSettings->data.insert(QStringLiteral("windowMask"), 0x3u);
    Item<QSchedulerVideoMotionEvent> noMotion {
        create<QSchedulerVideoMotionEvent>(noMotionSettings, QStringLiteral("VideoNoMotion_7"))};
    EXPECT_EQ(noMotion->description(), "No motion for at least 0 sec detected on Hall.");
    ASSERT_TRUE(app.waitUntil([&] { return noMotion->isActive(); }, 2000));

    // Motion in window 2 only counts for a mask that has it.
    auto motionSettings = settingsFor(0, QStringLiteral("videoId"), QStringLiteral("video.test.1"));
    motionSettings->data.insert(QStringLiteral("windowMask"), 0x2u);
    Item<QSchedulerVideoMotionEvent> motion {
        create<QSchedulerVideoMotionEvent>(motionSettings, QStringLiteral("VideoMotionCondition"))};
    EXPECT_EQ(motion->description(), "Motion lasting more than 0 sec detected on Hall.");

    // 1 & 0x3 is not zero and ends the no-motion event, while 1 & 0x2 is zero and leaves the
    // motion event alone.
    video->setStateBitA(1); // the motion word the channel reports as cameraType
    ASSERT_TRUE(app.waitUntil([&] { return !noMotion->isActive(); }, 2000));
    // The motion event gets time to react wrongly before it is checked, as there is no change to
    // wait for.
    app.pump(100);
    EXPECT_FALSE(motion->isActive());

    // 2 matches both masks: motion starts for 0x2, and no motion stays false for 0x3.
    video->setStateBitA(2);
    ASSERT_TRUE(app.waitUntil([&] { return motion->isActive(); }, 2000));
    EXPECT_FALSE(noMotion->isActive());
}

TEST_F(SchedulerEvents, DatesEventHoldsUntilTheEnd)
{
    // Dates are checked by polling. First after 10 ms and then every 20 ms keeps the test short.
    QSchedulerCheckClock clock;
    clock.firstCheckMs = 10;
    clock.recheckMs = 20;
    QIfPtr<FakeSettings> s(new FakeSettings);
    s->data.insert(QStringLiteral("beginTime"), 0);
    // The range is open from the epoch on and closes 400 ms from now, so one run sees both the
    // start and the end.
    s->data.insert(QStringLiteral("endTime"), QDateTime::currentMSecsSinceEpoch() + 400);
    Item<QSchedulerDatesEvent> event {
        new QSchedulerDatesEvent(&app, &observer, s, &app.scheduler, "dates", clock)};
    // The text says so even though the event goes on to hold for this range.
    EXPECT_EQ(event->description(), "(item not configured)");

    ASSERT_TRUE(app.waitUntil([&] { return event->isActive(); }, 2000));
    ASSERT_TRUE(app.waitUntil([&] { return !event->isActive(); }, 3000));
    EXPECT_EQ(observer.changes, (std::vector<bool> {true, false}));

    // A range that ends before it begins never holds.
    const QIfPtr<QSetTaskDates> set = makeCommand<QSetTaskDates>();
    request(set).beginTime = QDateTime::currentMSecsSinceEpoch();
    // One millisecond before the beginning is the smallest reversed range. The Set still succeeds
    // and stores it as given.
    request(set).endTime = request(set).beginTime - 1;
    event->configure(set);
    EXPECT_TRUE(set->isSucceeded());
    // Time for about ten rechecks. The count stays at the two changes from the first range.
    app.pump(200);
    EXPECT_EQ(observer.count(), 2);
    EXPECT_EQ(s->data.value("endTime").toLongLong(), request(set).endTime);

    const QIfPtr<QGetTaskDates> get = makeCommand<QGetTaskDates>();
    event->configure(get);
    EXPECT_EQ(response(get).beginTime, request(set).beginTime);
    EXPECT_EQ(response(get).endTime, request(set).endTime);

    // Noon local time keeps both moments well away from midnight, so the printed dates are the
    // ones given here.
    request(set).beginTime = QDateTime(QDate(2024, 1, 2), QTime(12, 0)).toMSecsSinceEpoch();
    request(set).endTime = QDateTime(QDate(2024, 2, 29), QTime(12, 0)).toMSecsSinceEpoch();
    event->configure(set);
    EXPECT_EQ(event->description(), "Date is between 2024-01-02 and 2024-02-29");
}

TEST(SchedulerTimeTable, WeekIndexIsQuarterHourOfTheLocalWeekday)
{
    // The index is (weekday - 1) * 96 + hour * 4 + minute / 15, with Monday as weekday 1. Sunday
    // 23:45 gives 6 * 96 + 92 + 3 = 671, the last entry. The cases sit on both sides of a quarter
    // hour and of midnight.
    const struct
    {
        QDate date;
        QTime time;
        int index;
    } cases[] = {
        {QDate(2024, 1, 1), QTime(0, 0), 0}, // Monday
        {QDate(2024, 1, 1), QTime(23, 59), 95}, {QDate(2024, 1, 2), QTime(0, 14), 96}, // Tuesday
        {QDate(2024, 1, 2), QTime(0, 15), 97},  {QDate(2024, 1, 7), QTime(23, 45), 671}, // Sunday
    };
    for (const auto &c : cases)
        EXPECT_EQ(QSchedulerTimeTableEvent::weekIndex(QDateTime(c.date, c.time)), c.index)
            << c.date.toString().toStdString() << " " << c.time.toString().toStdString();
}

TEST_F(SchedulerEvents, TimeTableFollowsTheWeekAndItsSet)
{
    QDateTime now(QDate(2024, 1, 2), QTime(0, 5)); // Tuesday
    QSchedulerCheckClock clock;
    clock.firstCheckMs = 10;
    clock.recheckMs = 20;
    // The lambda captures by reference, so assigning to now moves the event's time. The variable
    // is declared before the event and therefore outlives it.
    clock.now = [&] { return now; };

    // A week stored too short by another writer reads as clear bits.
    QIfPtr<FakeSettings> s(new FakeSettings);
    // 97 bits end with index 96, Tuesday 00:00 to 00:15, which is where the clock stands at 00:05.
    QBitArray week(97);
    week.setBit(96);
    s->data.insert(QStringLiteral("week"), week);
    Item<QSchedulerTimeTableEvent> event {
        new QSchedulerTimeTableEvent(&app, &observer, s, &app.scheduler, "table", clock)};
    EXPECT_EQ(event->description(), "Time table");
    ASSERT_TRUE(app.waitUntil([&] { return event->isActive(); }, 2000));

    // 00:15 is index 97, the first one past the stored bits.
    now = QDateTime(QDate(2024, 1, 2), QTime(0, 15));
    ASSERT_TRUE(app.waitUntil([&] { return !event->isActive(); }, 2000));
    now = QDateTime(QDate(2024, 1, 7), QTime(23, 50)); // Sunday, beyond the stored bits
    // About five rechecks at index 671, each of which has to cope with the short array.
    app.pump(100);
    EXPECT_FALSE(event->isActive());

    // A Set replaces the week and the title and clears the active value.
    const QIfPtr<QSetTimeTable> set = makeCommand<QSetTimeTable>();
    request(set).title = QStringLiteral("Weekend nights");
    // The clock still stands at Sunday 23:50, so this one bit makes the event hold again without
    // moving the time.
    request(set).week[671] = true;
    event->configure(set);
    EXPECT_TRUE(set->isSucceeded());
    EXPECT_EQ(event->description(), "Weekend nights");
    // The Set writes the full week whatever length was stored before.
    EXPECT_EQ(s->data.value("week").toBitArray().size(), 672);
    EXPECT_TRUE(s->data.value("week").toBitArray().testBit(671));
    EXPECT_EQ(s->syncs, 1);
    ASSERT_TRUE(app.waitUntil([&] { return event->isActive(); }, 2000));

    const QIfPtr<QGetTimeTable> get = makeCommand<QGetTimeTable>();
    event->configure(get);
    EXPECT_EQ(response(get).title, "Weekend nights");
    // Counting proves that the old bit 96 is gone and was not merged into the new week.
    EXPECT_EQ(std::count(response(get).week.begin(), response(get).week.end(), true), 1);
    EXPECT_TRUE(response(get).week[671]);
}

TEST_F(SchedulerEvents, SetAttachesStoresAndSyncs)
{
    QIfPtr<FakeSettings> s(new FakeSettings);
    Item<QSchedulerOutputEvent> event {create<QSchedulerOutputEvent>(s)};
    EXPECT_EQ(event->description(), "(item not configured)");

    const QIfPtr<QSetSchedulerOutputEvent> set = makeCommand<QSetSchedulerOutputEvent>();
    request(set).outputId = QStringLiteral("output.test.1");
    request(set).activationTime = 0;
    event->configure(set);
    EXPECT_EQ(set->resultCode(), QCmdResult::Succeeded);
    // The command is handled within configure, so the result and the stored values can be checked
    // without pumping.
    EXPECT_EQ(s->data.value("outputId").toString(), "output.test.1");
    EXPECT_EQ(s->data.value("activationTime").toInt(), 0);
    EXPECT_EQ(s->syncs, 1);

    // The Set itself must have attached the event to the output, since the settings were empty
    // when it was built.
    output->setState(true);
    ASSERT_TRUE(app.waitUntil([&] { return event->isActive(); }, 2000));

    // The motion Set keeps its mask.
    QIfPtr<FakeSettings> ms(new FakeSettings);
    Item<QSchedulerVideoMotionEvent> motion {create<QSchedulerVideoMotionEvent>(ms)};
    const QIfPtr<QSetVideoMotionEvent> setMotion = makeCommand<QSetVideoMotionEvent>();
    request(setMotion).videoId = QStringLiteral("video.test.1");
    request(setMotion).activationTime = 7;
    // The highest and the lowest bit. The value is beyond a signed 32-bit int, so it shows that
    // the mask stays unsigned in the settings and in the response.
    request(setMotion).windowMask = 0x80000001u;
    motion->configure(setMotion);
    EXPECT_TRUE(setMotion->isSucceeded());
    EXPECT_EQ(ms->data.value("windowMask").toUInt(), 0x80000001u);
    EXPECT_EQ(ms->data.value("activationTime").toInt(), 7);
    const QIfPtr<QGetVideoMotionEvent> getMotion = makeCommand<QGetVideoMotionEvent>();
    motion->configure(getMotion);
    EXPECT_EQ(response(getMotion).windowMask, 0x80000001u);
    EXPECT_EQ(response(getMotion).activationTime, 7);
    // The default name "item" selects motion mode, not no-motion.
    EXPECT_EQ(motion->description(), "Motion lasting more than 7 sec detected on Hall.");
}

TEST_F(SchedulerEvents, FailedSetKeepsSettingsAndOldValues)
{
    QIfPtr<FakeSettings> s
        = settingsFor(4, QStringLiteral("inputId"), QStringLiteral("input.test.1"));
    Item<QSchedulerInputEvent> event {create<QSchedulerInputEvent>(s)};

    const QIfPtr<QSetSchedulerInputEvent> set = makeCommand<QSetSchedulerInputEvent>();
    // No object is registered under this id, so the lookup fails before anything is written: no
    // sync, and the activation time stays 4 instead of 9.
    request(set).inputId = QStringLiteral("nowhere.at.all");
    request(set).activationTime = 9;
    event->configure(set);
    EXPECT_EQ(set->resultCode(), QCmdResult::Failed);
    EXPECT_EQ(s->syncs, 0);
    EXPECT_EQ(s->data.value("activationTime").toInt(), 4);
    // The failed Set still drops the old attachment, so event and settings now differ: the event
    // has no object, while the settings name the old one.
    EXPECT_EQ(event->description(), "(item not configured)");

    const QIfPtr<QGetSchedulerInputEvent> get = makeCommand<QGetSchedulerInputEvent>();
    event->configure(get);
    EXPECT_TRUE(get->isSucceeded());
    // A Get answers with the old values even in this state.
    EXPECT_EQ(response(get).inputId, "input.test.1");
    EXPECT_EQ(response(get).activationTime, 4);

    // The unconfigured event no longer follows its old input.
    input->setState(true);
    app.pump(100);
    EXPECT_FALSE(event->isActive());
}

TEST_F(SchedulerEvents, GetListsTheObjectsToChooseFrom)
{
    app.addDevice(QStringLiteral("output"), 2);
    QIfPtr<FakeSettings> s(new FakeSettings);
    // An activation time without an object id: the Get must succeed for an event that is not
    // attached, with an empty id and this time.
    s->data.insert(QStringLiteral("activationTime"), 12);
    Item<QSchedulerOutputEvent> event {create<QSchedulerOutputEvent>(s)};

    const QIfPtr<QGetSchedulerOutputEvent> get = makeCommand<QGetSchedulerOutputEvent>();
    event->configure(get);
    EXPECT_TRUE(get->isSucceeded());
    EXPECT_TRUE(response(get).outputId.isEmpty());
    EXPECT_EQ(response(get).activationTime, 12);

    QDomDocument objects;
    ASSERT_TRUE(objects.setContent(response(get).objects));
    // The list is a tree: a bare root, one element per recorder with its display text, and below
    // it one element per output with its key.
    const QDomElement root = objects.documentElement();
    EXPECT_EQ(root.tagName(), "item");
    EXPECT_TRUE(root.attributes().isEmpty());
    const QDomElement recorder = root.firstChildElement();
    EXPECT_EQ(recorder.attribute("text"), "Recorder 1");
    QStringList keys;
    for (QDomElement e = recorder.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        keys << e.attribute("object");
    // The expected keys come from the device information and not from literals, so the test does
    // not depend on their format. Indexes start at 0, so two outputs are 0 and 1.
    QIfPtr<IfDeviceInfo> info;
    app.devices->deviceInfo(QStringLiteral("tarn.001"), info.put());
    EXPECT_EQ(keys,
              (QStringList {info->objectKey("output", 0, -1), info->objectKey("output", 1, -1)}));

    // The no-device event lists recorders by name.
    Item<QSchedulerNoDeviceEvent> noDevice {create<QSchedulerNoDeviceEvent>(s)};
    const QIfPtr<QGetNoDeviceEvent> getDevices = makeCommand<QGetNoDeviceEvent>();
    noDevice->configure(getDevices);
    ASSERT_TRUE(objects.setContent(response(getDevices).objects));
    // Here the recorder element itself carries the key, as the device is what gets chosen.
    EXPECT_EQ(objects.documentElement().firstChildElement().attribute("object"), "tarn.001");
}

TEST_F(SchedulerEvents, ConfigureLeavesOtherCommandsPending)
{
    Item<QSchedulerOutputEvent> event {create<QSchedulerOutputEvent>(new FakeSettings)};
    const QIfPtr<QSetSchedulerInputEvent> foreign = makeCommand<QSetSchedulerInputEvent>();
    // A command of another type must stay untouched, neither succeeded nor failed, and null is
    // accepted without effect.
    event->configure(foreign);
    event->configure(nullptr);
    EXPECT_EQ(foreign->resultCode(), QCmdResult::Pending);
}

TEST_F(SchedulerEvents, DeletedEventIsNeverHeardOfAgain)
{
    // A plain pointer, because the test deletes the event itself in the middle of the run.
    auto *event = create<QSchedulerOutputEvent>(
        settingsFor(0, QStringLiteral("outputId"), QStringLiteral("output.test.1")));
    output->setState(true); // queued for the event
    event->deleteThis();
    output->setState(true);
    // Runs what was queued before the deletion. With an activation time of 0, a notification that
    // still got through would be reported right away.
    app.pump(100);
    EXPECT_EQ(observer.count(), 0);
}

TEST_F(SchedulerEvents, TimeTableKeysSurviveTheIniFile)
{
    // Declared before the manager, so the directory is removed after the manager is gone.
    QTemporaryDir dir;
    QCoreSettingsManager manager;
    manager.setSettingsPath(dir.path());
    manager.load(QStringLiteral("profile"));
    QIfPtr<IfSettings> s;
    ASSERT_TRUE(manager.settings(QStringLiteral("scheduler.task1.item1"), s.put()));

    Item<QSchedulerTimeTableEvent> first {create<QSchedulerTimeTableEvent>(s)};
    const QIfPtr<QSetTimeTable> set = makeCommand<QSetTimeTable>();
    request(set).title = QStringLiteral("Shifts");
    // Index 5 is Monday 01:15 and 600 is Sunday 06:00, so bits from both ends of the week have to
    // come back.
    request(set).week[5] = true;
    request(set).week[600] = true;
    first->configure(set);

    QIfPtr<IfSettings> again;
    // A second event over a newly requested settings object for the same path shares nothing with
    // the first but what the Set stored.
    ASSERT_TRUE(manager.settings(QStringLiteral("scheduler.task1.item1"), again.put()));
    Item<QSchedulerTimeTableEvent> second {create<QSchedulerTimeTableEvent>(again)};
    const QIfPtr<QGetTimeTable> get = makeCommand<QGetTimeTable>();
    second->configure(get);
    EXPECT_EQ(response(get).title, "Shifts");
    EXPECT_EQ(response(get).week, request(set).week);
}

namespace {
// Notes the thread of every change.
class ThreadObserver : public QUnknownInterface<IfSchedulerItemObserver>
{
public:
    void itemChanged(IfSchedulerEvent *) override
    {
        // The thread is stored before the count goes up, so a test that sees the count can rely on
        // the thread being set.
        thread.store(QThread::currentThread());
        count.fetch_add(1);
    }
    std::atomic<QThread *> thread {nullptr};
    std::atomic<int> count {0};
};
} // namespace

TEST_F(SchedulerEvents, ObserverIsCalledOnTheItemsScheduler)
{
    // This scheduler runs its tasks on its own thread, so the test just waits and does not pump
    // the app.
    QCoreTaskScheduler scheduler;
    scheduler.start();
    ThreadObserver threadObserver;
    auto *event = new QSchedulerOutputEvent(
        &app, &threadObserver,
        settingsFor(0, QStringLiteral("outputId"), QStringLiteral("output.test.1")), &scheduler,
        QStringLiteral("SchedulerOutputEvent_1"));
    output->setState(true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return threadObserver.count.load() == 1; }, 2000));
    // The scheduler is itself the thread object, so its address is what the observer must have
    // noted, although setState was called on the test's thread.
    EXPECT_EQ(threadObserver.thread.load(), static_cast<QThread *>(&scheduler));
    EXPECT_TRUE(event->isActive());
    // The scheduler is stopped first, and the event is deleted while the scheduler and the
    // observer it points to still exist.
    scheduler.stop();
    event->deleteThis();
}
