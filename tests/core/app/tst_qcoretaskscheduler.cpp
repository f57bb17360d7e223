/*
 * Runs the scheduler as a real thread and checks what it does through a shared run log, reference
 * counts and atomic counters. Tests queue work from their own thread, wait until enough runs are
 * logged, then compare names, threads or counts. Where order matters, tasks are queued before the
 * thread starts or while a task blocks it. The later tests drive QCoreTask, which binds a method
 * to a scheduler or queue and can be started, executed and cancelled.
 */
#include "core/app/qcoretask.h"
#include "core/app/qcoretaskscheduler.h"

#include "tests/core/app/tasktesthelpers.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QSemaphore>

#include <atomic>

using tasktest::makeTask;
using tasktest::NamedTask;
using tasktest::RunLog;

namespace {

// count is a minimum, so callers compare the names afterwards to catch runs they did not expect.
bool waitForRuns(const RunLog &log, std::size_t count, int timeoutMs = 5000)
{
    return kivtest::waitUntil([&] { return log.size() >= count; }, timeoutMs);
}

// Stops the scheduler at the end of a test whatever happened.
struct Running
{
    explicit Running(QCoreTaskScheduler &s) : scheduler(s) { scheduler.start(); }
    ~Running() { scheduler.stop(); }
    // Only a reference: the scheduler must be declared before this object so that it still exists
    // when stop is called.
    QCoreTaskScheduler &scheduler;
};

class SchedulerObserver : public IfTaskSchedulerObserver
{
public:
    void taskSchedulerStarted() override
    {
        // The delay exposes a start() that returns too early, since the test would then still read
        // the old count.
        QThread::msleep(100); // a start sequence that takes a while
        startThread = QThread::currentThread();
        ++started;
    }
    void taskSchedulerStopping() override { ++stopping; }

    // Written on the scheduler thread and read by the test, hence atomic.
    std::atomic<QThread *> startThread{nullptr};
    std::atomic<int> started{0};
    std::atomic<int> stopping{0};
};

} // namespace

TEST(QCoreTaskScheduler, alternatesImmediateAndTimedTasksFromItsQueue)
{
    struct Case
    {
        const char *label;
        bool immediateFirst; // an immediate task ran just before
        std::vector<std::string> expected;
    };
    // The gate counts as an immediate turn, so a timed task follows it. When both timed tasks are
    // used up, i2 and i3 run back to back.
    const Case cases[] = {
        {"fresh scheduler", false, {"i1", "T", "i2", "T", "i3"}},
        {"after an immediate task", true, {"gate", "T", "i1", "T", "i2", "i3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        RunLog log;
        QCoreTaskScheduler scheduler;
        QSemaphore gateOpen;
        // Declared last so that it is destroyed first: the thread stops before the semaphore,
        // scheduler and log go away, even when an assertion leaves the loop early.
        std::unique_ptr<Running> running;
        if (c.immediateFirst) {
            // The gate holds the thread while the rest is queued behind it.
            auto gate = makeTask(&log, "gate");
            gate->action = [&] { gateOpen.acquire(); };
            running = std::make_unique<Running>(scheduler);
            scheduler.post(gate);
        }
        for (const char *name : {"i1", "i2", "i3"})
            scheduler.post(makeTask(&log, name));
        scheduler.schedule(0, makeTask(&log, "T"));
        // A negative delay is due at once, like zero. Both timed tasks share a name, so their
        // order between themselves does not matter.
        scheduler.schedule(-5, makeTask(&log, "T"));
        // Either way, all five tasks are queued before the thread can take the first of them,
        // which makes the order predictable.
        if (running)
            gateOpen.release();
        else
            running = std::make_unique<Running>(scheduler);
        ASSERT_TRUE(waitForRuns(log, c.expected.size()));
        EXPECT_EQ(log.names(), c.expected);
    }
}

TEST(QCoreTaskScheduler, startReturnsAfterTheObserverStartedAndCanBeRepeated)
{
    SchedulerObserver observer;
    QCoreTaskScheduler scheduler(&observer);
    // The second cycle shows that a stopped scheduler can be started again, with one observer call
    // of each kind per cycle.
    for (int cycle = 1; cycle <= 2; ++cycle) {
        SCOPED_TRACE(cycle);
        scheduler.start();
        EXPECT_EQ(observer.started, cycle);
        // The scheduler is itself the QThread, so its address is what currentThread() returns
        // inside it.
        EXPECT_EQ(observer.startThread.load(), &scheduler);

        RunLog log;
        auto t = makeTask(&log, "t");
        scheduler.post(t);
        ASSERT_TRUE(waitForRuns(log, 1));
        EXPECT_EQ(t->lastThread.load(), &scheduler);

        scheduler.stop();
        // Read without waiting: the observer has been told and the thread has ended by the time
        // stop() returns.
        EXPECT_EQ(observer.stopping, cycle);
        EXPECT_TRUE(scheduler.isFinished());
    }
}

TEST(QCoreTaskScheduler, startWhileRunningReturnsAtOnce)
{
    QCoreTaskScheduler scheduler;
    Running running(scheduler);
    scheduler.start();
    EXPECT_TRUE(scheduler.isRunning());
}

TEST(QCoreTaskScheduler, scheduleNeverRunsSynchronouslyButExecuteDoesOnItsOwnThread)
{
    QCoreTaskScheduler scheduler;
    Running running(scheduler);
    RunLog log;
    auto scheduled = makeTask(&log, "scheduled");
    auto executed = makeTask(&log, "executed");
    auto outer = makeTask(&log, "outer");
    // Filled on the scheduler thread and read here only after three runs are logged, when the
    // action of outer has ended.
    std::vector<std::string> seenAfterSchedule, seenAfterExecute;
    outer->action = [&] {
        scheduler.schedule(0, scheduled);
        seenAfterSchedule = log.names();
        // Called on the scheduler's own thread, so the task runs inside this call, before outer is
        // finished.
        scheduler.execute(executed);
        seenAfterExecute = log.names();
    };
    scheduler.post(outer);
    ASSERT_TRUE(waitForRuns(log, 3));
    EXPECT_TRUE(seenAfterSchedule.empty());
    EXPECT_EQ(seenAfterExecute, std::vector<std::string>{"executed"});
    // A task is logged after its action, so the nested "executed" precedes "outer". The scheduled
    // task has to wait until outer returns.
    EXPECT_EQ(log.names(), (std::vector<std::string>{"executed", "outer", "scheduled"}));
    EXPECT_EQ(scheduled->lastThread.load(), &scheduler);

    // From another thread, execute posts.
    auto fromOutside = makeTask(&log, "outside");
    scheduler.execute(fromOutside);
    ASSERT_TRUE(waitForRuns(log, 4));
    EXPECT_EQ(fromOutside->lastThread.load(), &scheduler);
}

TEST(QCoreTaskScheduler, timedTaskRunsAfterItsDelayAndAnEarlierOneWakesTheThread)
{
    QCoreTaskScheduler scheduler;
    Running running(scheduler);
    RunLog log;
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> ranAt{-1};
    auto later = makeTask(&log, "later");
    auto soon = makeTask(&log, "soon");
    // The time is stored before the run is logged, so it is set once waitForRuns succeeds.
    soon->action = [&] { ranAt = clock.elapsed(); };

    scheduler.schedule(20000, later); // the thread now sleeps until this is due
    scheduler.schedule(100, soon);    // becomes first: must wake it
    // The limit is far below 20000 ms, so a thread that slept on until the later task would fail
    // here.
    ASSERT_TRUE(waitForRuns(log, 1, 3000));
    EXPECT_EQ(log.names(), std::vector<std::string>{"soon"});
    // Due times are whole milliseconds: the task may start up to 1 ms before 100 ms of
    // this clock have passed.
    EXPECT_GE(ranAt.load(), 99);
    EXPECT_LT(ranAt.load(), 2000);
    scheduler.clear();
    // Clearing drops the entry that is still waiting, leaving only the reference held here.
    EXPECT_EQ(later->refCount(), 1);
}

TEST(QCoreTaskScheduler, stopLetsTheRunningTaskFinishAndLeavesTheRestQueued)
{
    QCoreTaskScheduler scheduler;
    scheduler.start();
    RunLog log;
    QSemaphore started;
    auto slow = makeTask(&log, "slow");
    slow->action = [&] {
        started.release();
        QThread::msleep(150);
    };
    auto queued = makeTask(&log, "queued");
    scheduler.post(slow);
    // Waits until slow is really running; otherwise stop() could come before it was taken. Its
    // sleep keeps it busy while the next task is posted and stop() is called.
    started.acquire();
    scheduler.post(queued);
    scheduler.stop();
    EXPECT_EQ(log.names(), std::vector<std::string>{"slow"});
    EXPECT_EQ(queued->refCount(), 2); // still held by the stopped queue
    scheduler.clear();
    EXPECT_EQ(queued->refCount(), 1);
}

TEST(QCoreTaskScheduler, destructionReleasesTasksLeftInTheQueue)
{
    auto t = makeTask(nullptr, "t");
    {
        QCoreTaskScheduler scheduler;
        scheduler.post(t);
        scheduler.schedule(1000, t);
        // One reference here, one for the posted entry and one for the timed entry. The thread is
        // never started, so destruction alone has to release the last two.
        EXPECT_EQ(t->refCount(), 3);
    }
    EXPECT_EQ(t->refCount(), 1);
}

TEST(QCoreTaskScheduler, answersOnlyTheSchedulerFace)
{
    QCoreTaskScheduler scheduler;
    void *out = &scheduler;
    EXPECT_TRUE(scheduler.queryInterface(IfTaskScheduler::IID, &out));
    EXPECT_EQ(out, static_cast<IfTaskScheduler *>(&scheduler));
    EXPECT_TRUE(scheduler.queryInterface(IfUnknownInterface::IID, &out));
    EXPECT_EQ(out, static_cast<IfTaskScheduler *>(&scheduler));
    // The scheduler converts to IfTaskQueue in C++ but refuses that query. out still holds the
    // previous result, so the null check shows that a failed query clears it.
    EXPECT_FALSE(scheduler.queryInterface(IfTaskQueue::IID, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(scheduler.queryInterface(IfTaskScheduler::IID, nullptr));
    EXPECT_FALSE(scheduler.isConcurrent());
}

namespace {

// Owner of a periodic task that re-arms itself, in the way services use QCoreTask.
class Ticker
{
public:
    explicit Ticker(IfTaskScheduler *scheduler) : m_task(scheduler)
    {
        // The task is bound to this object's address, so a Ticker has to stay where it was
        // constructed.
        m_task.setMethod(this, &Ticker::tick);
    }
    void tick()
    {
        // Runs one and two arm the task again; the third raises ticks to 3 and lets it rest.
        if (++ticks < 3)
            m_task.start(10);
    }
    QCoreTask &task() { return m_task; }
    std::atomic<int> ticks{0};

private:
    QCoreTask m_task;
};

} // namespace

TEST(QCoreTask, periodicTaskReArmsItselfFromItsRun)
{
    QCoreTaskScheduler scheduler;
    Running running(scheduler);
    Ticker ticker(&scheduler);
    ticker.task().start(0);
    EXPECT_TRUE(kivtest::waitUntil([&] { return ticker.ticks == 3; }));
    // Several 10 ms periods, long enough for an unwanted fourth tick to show.
    QThread::msleep(50);
    EXPECT_EQ(ticker.ticks, 3);
}

TEST(QCoreTask, cancelledTaskDoesNothingWhenItsQueuedEntryIsTaken)
{
    QCoreTaskScheduler scheduler; // not started: entries stay queued
    Ticker ticker(&scheduler);
    ticker.task().start(0);
    ticker.task().execute(); // posted: the caller is not the scheduler thread
    ticker.task().cancel();
    EXPECT_FALSE(ticker.task().isSet());
    ticker.task().start(0); // nothing held: does nothing

    Running running(scheduler);
    RunLog log;
    // Posted behind the two cancelled entries. Taking turns, the thread handles the executed
    // entry, then the timed one, then the marker, so both have been dealt with once the marker is
    // logged.
    scheduler.post(makeTask(&log, "marker"));
    ASSERT_TRUE(waitForRuns(log, 1));
    EXPECT_EQ(ticker.ticks, 0);
}

TEST(QCoreTask, setMethodCancelsThePreviousTask)
{
    struct Target
    {
        void a() { ++as; }
        void b() { ++bs; }
        std::atomic<int> as{0}, bs{0};
    } target;
    QCoreTaskScheduler scheduler;
    QCoreTask task(&scheduler);
    task.setMethod(&target, &Target::a);
    task.start(0);
    // The entry from the first start(0) is still queued, but its task is now cancelled and must
    // not call a().
    task.setMethod(&target, &Target::b);
    task.start(0);

    Running running(scheduler);
    EXPECT_TRUE(kivtest::waitUntil([&] { return target.bs == 1; }));
    // Leaves time for a late call of a(), since b() may be seen first.
    QThread::msleep(20);
    EXPECT_EQ(target.as, 0);
}

TEST(QCoreTask, queueOnlyHolderExecutesButDoesNotStart)
{
    struct Target
    {
        void run() { ++runs; }
        std::atomic<int> runs{0};
    } target;
    QCoreTaskScheduler scheduler;
    Running running(scheduler);
    // The cast selects a holder that knows only a queue. It has nothing to time a start with, so
    // start(0) does nothing and the single run comes from execute().
    QCoreTask task(static_cast<IfTaskQueue *>(&scheduler));
    task.setMethod(&target, &Target::run);
    task.start(0);
    task.execute();
    EXPECT_TRUE(kivtest::waitUntil([&] { return target.runs == 1; }));
    QThread::msleep(20);
    EXPECT_EQ(target.runs, 1);
}
