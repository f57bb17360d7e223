/*
 * Checks two thread pools: their default limits, how text options replace these, and how tasks are
 * queued, limited and ordered. The tests that run tasks control the number of threads, since that
 * decides what can overlap. Tasks write to the RunLog from pool threads, so waitForDone comes
 * before the final checks of the log.
 */
#include "core/app/ifcmdline.h"
#include "core/app/qcorethreadpoolcpu.h"
#include "core/app/qcorethreadpooltask.h"

#include "tests/core/app/tasktesthelpers.h"

#include <gtest/gtest.h>

#include <QtCore/QSemaphore>

#include <atomic>

using tasktest::makeTask;
using tasktest::RunLog;

namespace {

// Options as the core application hands them over: texts by key.
class PoolOptions : public QUnknownInterface<IfCmdLine>
{
public:
    explicit PoolOptions(QVariantMap values) : m_values(std::move(values)) {}
    bool contains(const QString &key) override { return m_values.contains(key); }
    // The default replaces only a missing key. A text that is present but useless, such as "many",
    // is handed on, which leaves its rejection to the pool.
    QVariant value(const QString &key, const QVariant &def) override
    {
        return m_values.value(key, def);
    }

private:
    QVariantMap m_values;
};

} // namespace

TEST(QCoreThreadPool, defaultSizesAndExpiry)
{
    QCoreThreadPoolCpu cpu;
    EXPECT_EQ(cpu.maxThreadCount(), QThread::idealThreadCount());
    EXPECT_LT(cpu.expiryTimeout(), 0); // threads never expire

    QCoreThreadPoolTask task;
    EXPECT_EQ(task.maxThreadCount(), 16);
    EXPECT_EQ(task.expiryTimeout(), 30000);

    EXPECT_TRUE(cpu.isConcurrent());
    void *out = nullptr;
    EXPECT_TRUE(cpu.queryInterface(IfTaskQueue::IID, &out));
    EXPECT_EQ(out, static_cast<IfTaskQueue *>(&cpu));
    EXPECT_FALSE(cpu.queryInterface(IfTaskScheduler::IID, &out));
}

TEST(QCoreThreadPool, sizesComeFromTheOptions)
{
    // Taken from Qt at run time because the expected default depends on the machine.
    const int ideal = QThread::idealThreadCount();
    struct Case
    {
        const char *label;
        QVariantMap options;
        int cpuThreads, taskThreads, taskExpiry;
    };
    // Texts that are not numbers and thread counts below one fall back to the defaults: in the
    // last row "0" gives the ideal count and "-2" gives 16. For the expiry a negative number is
    // valid, so "-1" is kept.
    const Case cases[] = {
        {"none set", {}, ideal, 16, 30000},
        {"texts",
         {{"threadPoolCpuThreads", "3"}, {"threadPoolThreads", "4"}, {"threadPoolExpiryTimeout", "250"}},
         3, 4, 250},
        {"never expire", {{"threadPoolExpiryTimeout", "-1"}}, ideal, 16, -1},
        {"not numbers",
         {{"threadPoolCpuThreads", "many"}, {"threadPoolThreads", ""}, {"threadPoolExpiryTimeout", "soon"}},
         ideal, 16, 30000},
        {"no threads", {{"threadPoolCpuThreads", "0"}, {"threadPoolThreads", "-2"}}, ideal, 16, 30000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        PoolOptions options(c.options);
        QCoreThreadPoolCpu cpu(&options);
        EXPECT_EQ(cpu.maxThreadCount(), c.cpuThreads);
        // Holds for the row with "250" as well: the expiry option affects only the other pool.
        EXPECT_LT(cpu.expiryTimeout(), 0);
        QCoreThreadPoolTask task(&options);
        EXPECT_EQ(task.maxThreadCount(), c.taskThreads);
        EXPECT_EQ(task.expiryTimeout(), c.taskExpiry);
    }
}

TEST(QCoreThreadPool, runsNoMoreTasksAtOnceThanItsMaximum)
{
    PoolOptions options({{"threadPoolThreads", "4"}});
    QCoreThreadPoolTask pool(&options);
    std::atomic<int> running{0}, peak{0};
    RunLog log;
    std::vector<QIfPtr<tasktest::NamedTask>> tasks;
    for (int i = 0; i < 12; ++i) {
        auto t = makeTask(&log, "t");
        // The captured references stay valid because waitForDone returns before these locals are
        // destroyed.
        t->action = [&] {
            const int now = ++running;
            int seen = peak;
            // Raises peak to now unless it is already as high. A failed exchange reloads seen:
            // with now 3 and seen 2, if another thread stores 4, the loop ends because 3 is not
            // above 4.
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            // Keeps each task busy long enough for others to overlap with it; empty tasks could
            // finish one by one and leave the peak at 1.
            QThread::msleep(30);
            --running;
        };
        // The extra handle keeps the task alive for the reference count check at the end.
        tasks.push_back(t);
        pool.post(t);
    }
    pool.waitForDone();
    EXPECT_EQ(log.size(), 12u);
    EXPECT_LE(peak.load(), 4);
    EXPECT_GE(peak.load(), 2); // and they did run side by side
    // The pool released its runnables and their references.
    for (const auto &t : tasks)
        EXPECT_EQ(t->refCount(), 1);
}

TEST(QCoreThreadPool, executeFromAPoolThreadStillQueues)
{
    QCoreThreadPoolTask pool;
    // With a single thread, inner cannot start elsewhere while outer is still running, which makes
    // the size read inside outer predictable.
    pool.setMaxThreadCount(1);
    RunLog log;
    auto inner = makeTask(&log, "inner");
    auto outer = makeTask(&log, "outer");
    // Starts at a value that no correct run gives, so the check fails if the action never runs.
    std::size_t runsRightAfterExecute = 99;
    outer->action = [&] {
        pool.execute(inner);
        runsRightAfterExecute = log.size();
    };
    pool.execute(outer);
    pool.waitForDone();
    EXPECT_EQ(runsRightAfterExecute, 0u);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"outer", "inner"}));
    EXPECT_NE(inner->lastThread.load(), QThread::currentThread());
}

TEST(QCoreThreadPool, higherPriorityRunsFirstAmongQueuedTasks)
{
    QCoreThreadPoolTask pool;
    pool.setMaxThreadCount(1);
    RunLog log;
    QSemaphore gate;
    auto blocker = makeTask(&log, "blocker");
    // Holds the only thread until the gate opens. Otherwise "normal" could start before "urgent"
    // was queued, and priority would have nothing to decide.
    blocker->action = [&] { gate.acquire(); };
    pool.enqueue(blocker, 0);
    pool.enqueue(makeTask(&log, "normal"), 0);
    pool.enqueue(makeTask(&log, "urgent"), 5);
    gate.release();
    pool.waitForDone();
    EXPECT_EQ(log.names(), (std::vector<std::string>{"blocker", "urgent", "normal"}));
}
