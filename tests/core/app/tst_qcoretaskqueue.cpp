/*
 * Checks the queue's ordering, due times, reference counts and locking on the test's own thread,
 * with no scheduler involved. Tasks go in through post or addTimed, and most tests take them back
 * by passing an invented current time, so the order does not depend on the real clock. The tests
 * of waiting times, delays and runDue use the queue's own clock and therefore build their due
 * times from elapsed(). Taking a task does not run it; only the last test runs tasks through the
 * queue.
 */
#include "core/app/qcoretaskqueue.h"

#include "tests/core/app/tasktesthelpers.h"

#include <gtest/gtest.h>

#include <limits>

using tasktest::makeTask;
using tasktest::RunLog;

namespace {

// Takes tasks at one fixed time until none is ready, and returns their names in that order. The
// cast is unchecked, so every queued task must come from makeTask.
std::vector<std::string> drain(QCoreTaskQueue &queue, qint64 now)
{
    std::vector<std::string> names;
    while (QIfPtr<IfTask> task = queue.takeNext(now))
        names.push_back(static_cast<tasktest::NamedTask *>(task.get())->name());
    return names;
}

} // namespace

TEST(QCoreTaskQueue, alternatesImmediateAndDueTimedTasks)
{
    struct Case
    {
        const char *label;
        bool lastWasImmediate;
        std::vector<std::string> expected;
    };
    // Turns alternate while both kinds are ready. A fresh queue begins with an immediate task;
    // once t2 is gone, the remaining immediate tasks follow one another.
    const Case cases[] = {
        {"fresh", false, {"i1", "t1", "i2", "t2", "i3"}},
        {"after an immediate task", true, {"t1", "i1", "t2", "i2", "i3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QCoreTaskQueue queue;
        if (c.lastWasImmediate) {
            // Taking this task uses up the immediate turn, so t1 comes first afterwards.
            queue.post(makeTask(nullptr, "warm-up"));
            ASSERT_TRUE(queue.takeNext(0));
        }
        auto t1 = makeTask(nullptr, "t1");
        auto t2 = makeTask(nullptr, "t2");
        // Distinct due times keep the timed order independent of addresses.
        queue.addTimed(10, t1);
        queue.addTimed(20, t2);
        for (const char *name : {"i1", "i2", "i3"})
            queue.post(makeTask(nullptr, name));
        EXPECT_EQ(drain(queue, 100), c.expected);
    }
}

TEST(QCoreTaskQueue, timedTasksWaitUntilDue)
{
    QCoreTaskQueue queue;
    queue.addTimed(50, makeTask(nullptr, "t"));
    queue.post(makeTask(nullptr, "i"));
    // The due time is inclusive: an entry due at 50 is held back at 49 and handed out at 50.
    EXPECT_EQ(drain(queue, 49), std::vector<std::string>{"i"});
    EXPECT_FALSE(queue.takeDue(49));
    EXPECT_TRUE(queue.takeDue(50));
}

TEST(QCoreTaskQueue, equalDueTimesRunInAddressOrderWhateverTheSchedulingOrder)
{
    auto a = makeTask(nullptr, "a");
    auto b = makeTask(nullptr, "b");
    // Allocation decides which address is lower, so the expected order is worked out at run time.
    auto low = a.get() < b.get() ? a : b;
    auto high = a.get() < b.get() ? b : a;

    QCoreTaskQueue queue;
    // addTimed returns true when the new entry becomes the first timed one.
    EXPECT_TRUE(queue.addTimed(100, high));  // empty list: becomes first
    EXPECT_TRUE(queue.addTimed(100, low));   // lower address goes in front
    EXPECT_FALSE(queue.addTimed(100, high)); // same task, same due: after the existing one
    EXPECT_TRUE(queue.addTimed(99, high));   // earlier due wins over address

    EXPECT_EQ(drain(queue, 100),
              (std::vector<std::string>{high->name(), low->name(), high->name(), high->name()}));
}

TEST(QCoreTaskQueue, sameTaskPostedAndScheduledRunsEachTime)
{
    QCoreTaskQueue queue;
    auto t = makeTask(nullptr, "t");
    queue.post(t);
    queue.addTimed(0, t);
    queue.addTimed(0, t);
    // One reference is held here and one by each of the three entries; taking an entry gives its
    // reference up.
    EXPECT_EQ(t->refCount(), 4);
    EXPECT_EQ(drain(queue, 0).size(), 3u);
    EXPECT_EQ(t->refCount(), 1);
}

TEST(QCoreTaskQueue, timeToNextIsNotCappedByTheDefault)
{
    QCoreTaskQueue queue;
    // With no timed entry, the argument comes back as the wait.
    EXPECT_EQ(queue.timeToNext(30000), 30000);

    queue.addTimed(queue.elapsed() + 60000, makeTask(nullptr, "far"));
    const qint64 wait = queue.timeToNext(30000);
    // The one-second margin allows for time passing between the two clock readings.
    EXPECT_GT(wait, 59000);
    EXPECT_LE(wait, 60000);

    queue.addTimed(queue.elapsed() - 5, makeTask(nullptr, "overdue"));
    // An overdue entry gives zero, not a negative wait.
    EXPECT_EQ(queue.timeToNext(30000), 0);
}

TEST(QCoreTaskQueue, clearReleasesTasksWithoutRunningThem)
{
    RunLog log;
    QCoreTaskQueue queue;
    auto t = makeTask(&log, "t");
    queue.post(t);
    queue.addTimed(0, t);
    queue.clear();
    EXPECT_EQ(t->refCount(), 1);
    EXPECT_FALSE(queue.takeNext(1000));
    EXPECT_EQ(log.size(), 0u);
}

TEST(QCoreTaskQueue, dueAfterSaturatesInsteadOfOverflowing)
{
    QCoreTaskQueue queue;
    // Adding the current time to the largest delay would overflow, so the result stays at the
    // maximum.
    EXPECT_EQ(queue.dueAfter(std::numeric_limits<qint64>::max()),
              std::numeric_limits<qint64>::max());
    EXPECT_LE(queue.dueAfter(-10), queue.elapsed());
}

TEST(QCoreTaskQueue, runTakesEachTaskUnderTheLockAndRunsItOutside)
{
    RunLog log;
    QMutex lock;
    QCoreTaskQueue queue;
    bool lockFreeDuringRun = true;
    // Each task posts the next under the lock, as an owner's post does.
    auto add = [&](const QIfPtr<tasktest::NamedTask> &task, const char *next, bool timed) {
        // next and timed are copied because add has returned by the time the action runs.
        task->action = [&, next, timed] {
            // tryLock fails at once if the runner still holds the mutex, where lock() would
            // deadlock on this same thread. After one failure the flag stays false.
            lockFreeDuringRun = lockFreeDuringRun && lock.tryLock();
            if (!lockFreeDuringRun)
                return;
            if (next && timed)
                queue.addTimed(0, makeTask(&log, next));
            else if (next)
                queue.post(makeTask(&log, next));
            lock.unlock();
        };
        return task;
    };

    queue.post(add(makeTask(&log, "i1"), "i2", false));
    queue.addTimed(0, add(makeTask(&log, "t1"), "t2", true));
    queue.addTimed(queue.elapsed() + 60000, makeTask(&log, "later"));

    // The run also picks up i2, posted while i1 was running, but leaves t1 alone although it is
    // due.
    queue.runImmediate(lock);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"i1", "i2"}));
    queue.runDue(lock);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"i1", "i2", "t1", "t2"}));
    EXPECT_TRUE(lockFreeDuringRun);
    EXPECT_FALSE(queue.hasImmediate());
    EXPECT_TRUE(queue.hasTimed()); // "later" is not due
}
