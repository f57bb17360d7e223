/*
 * Checks that a member function can be handed to a scheduler's thread and that its bool result, or
 * a default given by the caller, comes back. The first tests go through a QCoreFunction inside
 * Service, whose members record the thread they ran on. The later ones build the task objects
 * themselves and call run, cancel and wait by hand, so no scheduler decides the order of events.
 */
#include "core/app/qcorefunction.h"
#include "core/app/qcoretaskscheduler.h"

#include "tests/core/app/tasktesthelpers.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <atomic>
#include <thread>

namespace {

// A service whose members must run on its own scheduler thread.
class Service
{
public:
    explicit Service(IfTaskScheduler *scheduler) : function(scheduler) {}

    bool slow()
    {
        // Makes a call that does not wait show up: finished would still be false when the test
        // reads it.
        QThread::msleep(100);
        finished = true;
        return recordThread();
    }
    bool refuse()
    {
        recordThread();
        return false;
    }
    bool twice(qint64 value)
    {
        lastValue = value;
        return recordThread();
    }
    bool join(const QString &a, const QString &b, const QString &c)
    {
        joined = a + b + c;
        return recordThread();
    }
    // Calls back in through the function caller while already on its thread.
    bool nested() { return function.call(this, &Service::refuse) == false && recordThread(); }

    QCoreFunction function;
    std::atomic<QThread *> thread{nullptr};
    std::atomic<bool> finished{false};
    std::atomic<qint64> lastValue{0};
    // Not atomic, so it may be read only after call() has returned and the write on the scheduler
    // thread is over.
    QString joined;

private:
    bool recordThread()
    {
        thread = QThread::currentThread();
        return true;
    }
};

struct FunctionFixture : ::testing::Test
{
    FunctionFixture() { scheduler.start(); }
    ~FunctionFixture() override { scheduler.stop(); }

    QCoreTaskScheduler scheduler;
    // Declared after scheduler, whose address it takes. The fixture's destructor stops the thread
    // before either member is destroyed.
    Service service{&scheduler};
};

} // namespace

using QCoreFunctionTest = FunctionFixture;

TEST_F(QCoreFunctionTest, callFromAnotherThreadWaitsForTheMemberOnTheTargetThread)
{
    EXPECT_TRUE(service.function.call(&service, &Service::slow));
    EXPECT_TRUE(service.finished);
    EXPECT_EQ(service.thread.load(), &scheduler);

    EXPECT_FALSE(service.function.call(&service, &Service::refuse));
}

TEST_F(QCoreFunctionTest, argumentsAreCopiedIntoTheTask)
{
    // The value needs more than 32 bits, so a narrowed argument would show.
    EXPECT_TRUE(service.function.call(&service, &Service::twice, qint64(1) << 40));
    EXPECT_EQ(service.lastValue.load(), qint64(1) << 40);

    EXPECT_TRUE(service.function.call(&service, &Service::join, QString("a"), QStringLiteral("b"),
                                      QString::number(3)));
    EXPECT_EQ(service.joined, "ab3");
}

TEST_F(QCoreFunctionTest, callFromTheTargetThreadRunsAtOnce)
{
    // Were the inner call queued and waited for, the scheduler thread would wait for itself
    // forever.
    EXPECT_TRUE(service.function.call(&service, &Service::nested));
    EXPECT_EQ(service.thread.load(), &scheduler);
}

TEST_F(QCoreFunctionTest, executeDoesNotWait)
{
    // Hold the thread so the handed-over call cannot have run yet.
    tasktest::RunLog log;
    std::atomic<bool> release{false};
    auto gate = tasktest::makeTask(&log, "gate");
    gate->action = [&] {
        while (!release)
            QThread::msleep(1);
    };
    scheduler.post(gate);
    EXPECT_TRUE(service.function.execute(&service, &Service::twice, qint64(7)));
    EXPECT_EQ(service.lastValue.load(), 0);
    release = true;
    // Waits its turn behind the earlier execute(), so twice has run and release is no longer in
    // use when this returns.
    EXPECT_TRUE(service.function.call(&service, &Service::refuse) == false);
    EXPECT_EQ(service.lastValue.load(), 7);
}

TEST(QCoreFunctionTask, cancelledTaskGivesTheDefaultAndSkipsTheMember)
{
    // No scheduler is needed, because the task is run directly and service.function is never used.
    Service service(nullptr);
    QIfPtr<QCoreFunctionTask0<bool, Service>> task(
        new QCoreFunctionTask0<bool, Service>(&service, &Service::slow));
    EXPECT_FALSE(task->isDone());
    task->cancel();
    task->run();
    EXPECT_TRUE(task->isDone());
    EXPECT_FALSE(service.finished);
    // A cancelled task counts as done, so even an unlimited wait returns. The next wait passes
    // true and gets true: the answer is the caller's default, not a stored false.
    EXPECT_FALSE(task->wait(QCoreFunctionTaskBase<bool>::NoTimeout, false));
    EXPECT_TRUE(task->wait(10, true));
}

TEST(QCoreFunctionTask, waitReturnsTheResultOrTheDefaultAfterTheTimeout)
{
    Service service(nullptr);
    QIfPtr<QCoreFunctionTask1<bool, Service, qint64>> task(
        new QCoreFunctionTask1<bool, Service, qint64>(&service, &Service::twice, 5));

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(task->wait(50, false)); // never ran
    // Five milliseconds of slack for timer rounding.
    EXPECT_GE(clock.elapsed(), 45);

    task->run();
    EXPECT_TRUE(task->wait(0, false));
    EXPECT_EQ(service.lastValue.load(), 5);
}

TEST(QCoreFunctionTask, cancelWakesAWaitingCaller)
{
    Service service(nullptr);
    QIfPtr<QCoreFunctionTask0<bool, Service>> task(
        new QCoreFunctionTask0<bool, Service>(&service, &Service::slow));
    std::atomic<int> answer{-1};
    std::thread waiter(
        [&] { answer = task->wait(QCoreFunctionTaskBase<bool>::NoTimeout, false) ? 1 : 0; });
    // Gives the waiter time to block first.
    QThread::msleep(30);
    task->cancel();
    waiter.join();
    EXPECT_EQ(answer.load(), 0);
}

TEST(QCoreFunctionTask, answersTheCancellableTaskFaces)
{
    Service service(nullptr);
    QIfPtr<QCoreFunctionTask0<bool, Service>> task(
        new QCoreFunctionTask0<bool, Service>(&service, &Service::slow));
    EXPECT_EQ(QIfPtr<IfTaskCancellable>::query(task).get(), task.get());
    // The temporary pointer from the query has released its reference by now.
    EXPECT_EQ(task->refCount(), 1);
    EXPECT_TRUE(QIfPtr<IfUnknownObject>::query(task));
}
