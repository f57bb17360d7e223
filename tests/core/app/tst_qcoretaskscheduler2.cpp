/*
 * Exercises a scheduler that runs tasks on the thread that created it, driven by Qt events and a
 * timer. Tasks write their names to a RunLog, which the tests read for count and order after
 * letting events through. Some tests turn the event loop and wait, while others deliver events by
 * hand with sendEvent or sendPostedEvents, so that one step can be observed without the loop's
 * timing. A spy on the scheduler's events shows how often scheduling has to wake it.
 */
#include "core/app/qcoretaskscheduler2.h"
#include "core/app/qtaskevent.h"

#include "tests/core/app/tasktesthelpers.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <atomic>
#include <map>
#include <thread>

using tasktest::makeTask;
using tasktest::RunLog;

namespace {

// Counts the task events that reach the scheduler and remembers their due times.
class TaskEventSpy : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type test is what makes the downcast valid; other events, such as timer events, pass
        // uncounted.
        if (event->type() == QTaskEvent::eventType())
            dues.push_back(static_cast<QTaskEvent *>(event)->due());
        // Returning false lets the event travel on to the scheduler, so the spy watches without
        // changing the outcome.
        return false;
    }
    std::vector<qint64> dues;
};

} // namespace

TEST(QCoreTaskScheduler2, runsTasksPostedFromAWorkerOnTheGuiThreadInOrder)
{
    QCoreTaskScheduler2 scheduler;
    RunLog log;
    auto a = makeTask(&log, "a");
    auto b = makeTask(&log, "b");
    std::thread worker([&] {
        scheduler.post(a);
        scheduler.execute(b); // not the creator thread: posted
    });
    // Once the worker is joined both posts are complete, so the empty log below means the tasks
    // are waiting, not that the worker was slow.
    worker.join();
    EXPECT_EQ(log.size(), 0u); // nothing runs before the event loop does
    ASSERT_TRUE(kivtest::waitUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log.names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a->lastThread.load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(b->lastThread.load(), QCoreApplication::instance()->thread());
}

TEST(QCoreTaskScheduler2, executeOnTheGuiThreadRunsAtOnce)
{
    QCoreTaskScheduler2 scheduler;
    RunLog log;
    // No events are processed between this call and the check, so the task must run inside execute
    // itself.
    scheduler.execute(makeTask(&log, "now"));
    EXPECT_EQ(log.names(), std::vector<std::string>{"now"});
}

TEST(QCoreTaskScheduler2, scheduleWithNoDelayStillWaitsForTheEventLoop)
{
    QCoreTaskScheduler2 scheduler;
    RunLog log;
    scheduler.schedule(0, makeTask(&log, "t"));
    EXPECT_EQ(log.size(), 0u);
    EXPECT_TRUE(kivtest::waitUntil([&] { return log.size() == 1; }));
}

TEST(QCoreTaskScheduler2, onlyANewFirstTimedEntryPostsAnEventAndTheTimerFiresWhenDue)
{
    QCoreTaskScheduler2 scheduler;
    TaskEventSpy spy;
    scheduler.installEventFilter(&spy);
    RunLog log;
    QElapsedTimer clock;
    clock.start();
    std::map<std::string, qint64> ranAt;
    auto timed = [&](const std::string &name) {
        auto t = makeTask(&log, name);
        // The name is captured by value because the parameter is gone by the time the task runs.
        t->action = [&, name] { ranAt[name] = clock.elapsed(); };
        return t;
    };

    scheduler.schedule(300, timed("300"));
    scheduler.schedule(400, timed("400")); // not first: no event
    scheduler.schedule(150, timed("150")); // first again: one more event
    // Delivers only this scheduler's posted events without turning the loop, so the count covers
    // just the three schedule calls.
    QCoreApplication::sendPostedEvents(&scheduler);
    EXPECT_EQ(spy.dues.size(), 2u);

    ASSERT_TRUE(kivtest::waitUntil([&] { return log.size() == 3; }, 3000));
    EXPECT_EQ(log.names(), (std::vector<std::string>{"150", "300", "400"}));
    // The bounds are one millisecond short of the delays. A task scheduled when the clock reads
    // 10.9 ms can be due at 160, only 149.1 ms later, which elapsed() gives as 149.
    EXPECT_GE(ranAt["150"], 149); // whole-millisecond due times
    EXPECT_GE(ranAt["300"], 299);
    EXPECT_GE(ranAt["400"], 399);
    EXPECT_LT(ranAt["400"], 2000);
    EXPECT_EQ(spy.dues.size(), 2u); // the timer re-arms itself without events
}

TEST(QCoreTaskScheduler2, aTaskEventWithDueZeroIsADueTimeNotTheImmediateRequest)
{
    QCoreTaskScheduler2 scheduler;
    RunLog log;
    // The negative delay makes this entry due already, so a due-time event can run it without
    // waiting.
    scheduler.schedule(-1000, makeTask(&log, "timed"));
    std::thread worker([&] { scheduler.post(makeTask(&log, "immediate")); });
    worker.join();

    // Only the timed task may run here. If zero were taken for the immediate request, the task
    // posted by the worker would appear in the log instead.
    QTaskEvent dueZero(0);
    QCoreApplication::sendEvent(&scheduler, &dueZero);
    EXPECT_EQ(log.names(), std::vector<std::string>{"timed"});

    QTaskEvent immediate(QTaskEvent::RunImmediate);
    QCoreApplication::sendEvent(&scheduler, &immediate);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"timed", "immediate"}));
    // The events still posted find empty lists.
    QCoreApplication::sendPostedEvents(&scheduler);
    EXPECT_EQ(log.size(), 2u);
}

TEST(QCoreTaskScheduler2, tasksPostedWhileRunningRunInTheSamePass)
{
    QCoreTaskScheduler2 scheduler;
    RunLog log;
    auto first = makeTask(&log, "first");
    auto second = makeTask(&log, "second");
    // Only one event is delivered by hand, so second runs only if the pass already under way picks
    // it up.
    first->action = [&] { scheduler.post(second); };
    scheduler.post(first);
    QTaskEvent immediate(QTaskEvent::RunImmediate);
    QCoreApplication::sendEvent(&scheduler, &immediate);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"first", "second"}));
}

TEST(QCoreTaskScheduler2, answersItsFaceByQueryAndByQtCast)
{
    QCoreTaskScheduler2 scheduler;
    QObject *object = &scheduler;
    // An interface base can lie at another address than the QObject base, so the results are
    // compared with a static_cast to the interface.
    EXPECT_EQ(qobject_cast<IfTaskScheduler *>(object), static_cast<IfTaskScheduler *>(&scheduler));
    EXPECT_EQ(object->qt_metacast("IfTaskScheduler"), static_cast<IfTaskScheduler *>(&scheduler));
    EXPECT_STREQ(object->metaObject()->className(), "QCoreTaskScheduler2");

    void *out = nullptr;
    EXPECT_TRUE(scheduler.queryInterface(IfUnknownInterface::IID, &out));
    EXPECT_EQ(out, static_cast<IfTaskScheduler *>(&scheduler));
    EXPECT_FALSE(scheduler.queryInterface(IfTaskQueue::IID, &out));
    EXPECT_FALSE(scheduler.isConcurrent());
}

TEST(QCoreTaskScheduler2, destructionDropsPendingTasksUnrun)
{
    RunLog log;
    auto t = makeTask(&log, "t");
    {
        QCoreTaskScheduler2 scheduler;
        scheduler.post(t);
        scheduler.schedule(10, t);
        // One reference belongs to t, one to the posted entry and one to the timed entry.
        EXPECT_EQ(t->refCount(), 3);
    }
    EXPECT_EQ(t->refCount(), 1);
    // The first pass would expose an event left over from the destroyed scheduler. The 20 ms sleep
    // then outlasts the 10 ms delay, so a surviving timer would show in the second pass.
    QCoreApplication::processEvents();
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.size(), 0u);
}

TEST(QCoreTaskScheduler2, negativeDelayOnAFreshSchedulerStillRuns)
{
    QCoreTaskScheduler2 scheduler;
    RunLog log;
    // The wait ends after 2 seconds, so a delay mistaken for 100 seconds ahead would fail the
    // test.
    scheduler.schedule(-100000, makeTask(&log, "late"));
    EXPECT_TRUE(kivtest::waitUntil([&] { return log.size() == 1; }, 2000));
}
