/*
 * Checks how a QNetworkManager runs its thread, the plug-ins on it and its task scheduler, from
 * start to exit. TestPlugin writes every call it gets into a CallLog shared by the plug-ins of a
 * test, and the tests compare that log with the exact sequence expected, so a wrong order or a
 * wrong thread both show up as a difference. The usual path is addPlugin, start, connectPlugins
 * and exit; several tests leave it on purpose, by connecting before the start or by adding and
 * removing plug-ins while the thread runs.
 */
#include "core/network/qnetworkmanager.h"

#include "core/app/qcorefunction.h"
#include "core/network/qmsgsocket.h"
#include "tests/core/network/networktesthelpers.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QSemaphore>

#include <atomic>

using namespace nettest;
using kivtest::waitUntil;

namespace {

// Calls of all plug-ins in order, "<name>.<call>", with "!" appended for a
// call made off the network thread.
class CallLog
{
public:
    // Locked because plug-ins write from the network thread while the test reads from its own.
    void add(const QString &entry)
    {
        QMutexLocker locker(&m_lock);
        m_calls.append(entry);
    }
    // Hands out the calls and empties the log in one locked step, so each check sees only what
    // happened since the one before.
    QStringList take()
    {
        QMutexLocker locker(&m_lock);
        return std::exchange(m_calls, {});
    }

private:
    QMutex m_lock;
    QStringList m_calls;
};

// Records its calls and runs the optional hooks onStart and onStop inside them, which lets a test
// act on the network thread in the middle of a plug-in call.
class TestPlugin : public IfNetworkPlugin
{
public:
    // The manager is taken as a reference to the fixture's plain pointer and read anew at each
    // call. The log and that pointer must outlive the plug-in.
    TestPlugin(const char *name, CallLog &calls, QNetworkManager *&manager)
        : m_name(name), m_calls(calls), m_manager(manager)
    { }

    const char *name() override { return m_name.constData(); }
    bool init(IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
              IfNetworkServerFactory *servers) override
    {
        record("init");
        this->scheduler = scheduler;
        this->sockets = sockets;
        this->servers = servers;
        return false; // not examined
    }
    void start() override
    {
        // Recorded before the hook runs, so whatever the hook causes is listed after it: "A.start"
        // and then "E.init".
        record("start");
        if (onStart)
            onStart();
    }
    void stop() override
    {
        record("stop");
        if (onStop)
            onStop();
    }
    void exit() override { record("exit"); }

    // What init() was given, kept for comparison with the manager's own objects and for use in the
    // hooks, which run after init().
    IfTaskScheduler *scheduler = nullptr;
    IfNetworkSocketFactory *sockets = nullptr;
    IfNetworkServerFactory *servers = nullptr;
    std::function<void()> onStart;
    std::function<void()> onStop;

private:
    void record(const char *call)
    {
        // The manager is itself the thread object, so comparing pointers is enough. On its thread
        // the entry is "A.init", elsewhere "A.init!".
        const bool onNetworkThread = QThread::currentThread() == m_manager;
        m_calls.add(QString::fromLatin1(m_name) + u'.' + QString::fromLatin1(call)
                    + (onNetworkThread ? QString() : QStringLiteral("!")));
    }

    QByteArray m_name;
    CallLog &m_calls;
    QNetworkManager *&m_manager;
};

class NetworkManagerTest : public ::testing::Test
{
protected:
    // raw repeats the owning pointer because TestPlugin binds to a plain pointer variable.
    NetworkManagerTest() : manager(std::make_unique<QNetworkManager>(&app)) { raw = manager.get(); }
    ~NetworkManagerTest() override
    {
        // By now the locals of the test body are gone. A test that still has plug-ins on the list
        // must therefore call exit() itself, or the manager would reach for destroyed objects
        // here.
        manager->exit();
        manager.reset();
    }

    QStringList pluginLog(const char *name) { return app.recordingLog().messages(name); }

    FakeApp app;
    std::unique_ptr<QNetworkManager> manager;
    QNetworkManager *raw = nullptr;
    CallLog calls;
};

// Connecting starts plug-ins in list order and disconnecting stops them in reverse, while exit
// goes through the list forwards and stops and exits each one before the next.
TEST_F(NetworkManagerTest, PluginLifecycleRunsOnTheNetworkThread)
{
    TestPlugin a("A", calls, raw), b("B", calls, raw);
    manager->addPlugin(&a);
    manager->addPlugin(&b);
    EXPECT_TRUE(calls.take().isEmpty());

    manager->start();
    // Read without a wait: start() is expected to return only after the plug-ins have been
    // initialised.
    EXPECT_EQ(calls.take(), (QStringList {"A.init", "B.init"}));
    EXPECT_EQ(a.scheduler, manager->scheduler());
    EXPECT_EQ(a.sockets, manager->socketFactory());
    EXPECT_EQ(a.servers, manager->serverFactory());
    EXPECT_EQ(pluginLog("A"), QStringList {"Network plugin was initialized"});

    EXPECT_TRUE(manager->connectPlugins());
    EXPECT_EQ(calls.take(), (QStringList {"A.start", "B.start"}));
    EXPECT_TRUE(manager->disconnectPlugins());
    EXPECT_EQ(calls.take(), (QStringList {"B.stop", "A.stop"}));
    EXPECT_TRUE(manager->connectPlugins());
    EXPECT_EQ(calls.take(), (QStringList {"A.start", "B.start"}));

    manager->exit();
    // At the end: list order, each stopped (still connected) and exited.
    EXPECT_EQ(calls.take(), (QStringList {"A.stop", "A.exit", "B.stop", "B.exit"}));
    EXPECT_EQ(pluginLog("B"),
              (QStringList {"Network plugin was initialized", "Network plugin exited"}));
    // Ends with the second connect: the stops made by exit() add no "Disconnecting" line.
    EXPECT_EQ(app.recordingLog().messages("NetworkPlugins"),
              (QStringList {
                  "Connecting network plugins...", "Network plugins connected sucessfully.",
                  "Disconnecting network plugins ...", "Network plugins disconnected sucessfully.",
                  "Connecting network plugins...", "Network plugins connected sucessfully."}));
    EXPECT_TRUE(app.recordingLog().lines().contains(
        "NetworkPlugins|Core|Disconnecting network plugins ..."));
}

// A plug-in already stopped by the disconnect is not stopped a second time.
TEST_F(NetworkManagerTest, ExitAfterDisconnectOnlyExits)
{
    TestPlugin a("A", calls, raw);
    manager->addPlugin(&a);
    manager->start();
    manager->connectPlugins();
    manager->disconnectPlugins();
    calls.take();
    manager->exit();
    EXPECT_EQ(calls.take(), QStringList {"A.exit"});
}

TEST_F(NetworkManagerTest, PluginsAddedAndRemovedWhileRunning)
{
    TestPlugin a("A", calls, raw), b("B", calls, raw), c("C", calls, raw);

    // Before the thread starts, removal only takes it off the list.
    manager->addPlugin(&c);
    manager->removePlugin(&c);
    manager->start();
    EXPECT_TRUE(calls.take().isEmpty());

    manager->addPlugin(&a); // disconnected: only initialised
    EXPECT_EQ(calls.take(), QStringList {"A.init"});
    manager->connectPlugins();
    calls.take();
    manager->addPlugin(&b); // connected: initialised and started at once
    EXPECT_EQ(calls.take(), (QStringList {"B.init", "B.start"}));

    manager->removePlugin(&b); // connected: stopped, then exited
    EXPECT_EQ(calls.take(), (QStringList {"B.stop", "B.exit"}));
    EXPECT_EQ(pluginLog("B"),
              (QStringList {"Network plugin was initialized", "Network plugin exited"}));
    manager->disconnectPlugins();
    calls.take();
    manager->removePlugin(&a); // disconnected: exited without stop
    EXPECT_EQ(calls.take(), QStringList {"A.exit"});

    manager->exit();
    EXPECT_TRUE(calls.take().isEmpty());
}

TEST_F(NetworkManagerTest, PluginMayAddAnotherFromItsOwnCall)
{
    TestPlugin a("A", calls, raw), e("E", calls, raw);
    // Runs inside A's start() on the network thread. The manager already counts as connected then,
    // so E is initialised and started at once.
    a.onStart = [&] { manager->addPlugin(&e); };
    a.onStop = [&] { manager->removePlugin(&e); };
    manager->addPlugin(&a);
    manager->start();
    ASSERT_TRUE(manager->connectPlugins());
    EXPECT_EQ(calls.take(), (QStringList {"A.init", "A.start", "E.init", "E.start"}));
    ASSERT_TRUE(manager->disconnectPlugins());
    // E comes after A in the list and so is stopped first. The hook in A's stop() then removes a
    // plug-in that is already stopped, which leaves only its exit.
    EXPECT_EQ(calls.take(), (QStringList {"E.stop", "A.stop", "E.exit"}));
    manager->exit();
    EXPECT_EQ(calls.take(), QStringList {"A.exit"});
}

TEST_F(NetworkManagerTest, InterfaceFaces)
{
    void *face = nullptr;
    EXPECT_TRUE(manager->queryInterface(IfNetworkManager::IID, &face));
    EXPECT_EQ(face, static_cast<IfNetworkManager *>(manager.get()));
    EXPECT_TRUE(manager->queryInterface(IfUnknownInterface::IID, &face));
    EXPECT_FALSE(manager->queryInterface(IfTaskScheduler::IID, &face));
    // face still held the pointer from the query before, so null here shows that a refused query
    // clears it.
    EXPECT_EQ(face, nullptr);
    EXPECT_STREQ(manager->metaObject()->className(), "QNetworkManager");
    EXPECT_EQ(manager->qt_metacast("IfNetworkManager"),
              static_cast<IfNetworkManager *>(manager.get()));
    EXPECT_EQ(qobject_cast<IfNetworkManager *>(manager.get()),
              static_cast<IfNetworkManager *>(manager.get()));
}

// Wraps a function object as a task, so that the tests can hand lambdas to the scheduler.
class FunctionTask final : public QUnknownObject<IfTask>
{
public:
    explicit FunctionTask(std::function<void()> fn) : m_fn(std::move(fn)) { }
    void run() override { m_fn(); }

private:
    std::function<void()> m_fn;
};

QIfPtr<IfTask> task(std::function<void()> fn)
{
    return QIfPtr<IfTask>(new FunctionTask(std::move(fn)));
}

TEST_F(NetworkManagerTest, SchedulerRunsTasksOnTheNetworkThread)
{
    manager->start();
    IfTaskScheduler *scheduler = manager->scheduler();
    EXPECT_FALSE(scheduler->isConcurrent());
    void *face = nullptr;
    EXPECT_TRUE(scheduler->queryInterface(IfTaskScheduler::IID, &face));

    QStringList order;
    QMutex lock;
    // Adds "!" to notes made off the network thread, as the plug-in log does, so one comparison
    // covers order and thread.
    auto note = [&](const QString &what) {
        QMutexLocker locker(&lock);
        order.append(what + (QThread::currentThread() == raw ? "" : "!"));
    };
    // All three notes come from one call on the network thread: "executed" is written inside
    // execute(), "after" next, and "timed0" only when control is back in the event loop.
    ASSERT_TRUE(onNetwork(*manager, [&] {
        // A delay of 0 runs from the timer, never inside the call.
        scheduler->schedule(0, task([&] { note("timed0"); }));
        // execute on the network thread runs at once.
        scheduler->execute(task([&] { note("executed"); }));
        note("after");
    }));
    ASSERT_TRUE(waitUntil([&] {
        QMutexLocker l(&lock);
        return order.size() == 3;
    }));
    EXPECT_EQ(order, (QStringList {"executed", "after", "timed0"}));

    // An entry due earlier than the first one re-arms the timer.
    order.clear();
    // Due in a minute, so a timer left set for it would hold "early" back beyond its 20 ms. It
    // never runs here; the exit in the fixture's destructor drops it.
    scheduler->schedule(60000, task([&] { note("late"); }));
    scheduler->schedule(20, task([&] { note("early"); }));
    scheduler->post(task([&] { note("posted"); }));
    ASSERT_TRUE(waitUntil([&] {
        QMutexLocker l(&lock);
        return order.size() == 2;
    }));
    EXPECT_EQ(order, (QStringList {"posted", "early"}));
}

TEST_F(NetworkManagerTest, ExitDropsQueuedTasksUnrun)
{
    manager->start();
    std::atomic<bool> ran {false};
    IfTaskScheduler *scheduler = manager->scheduler();
    // Keeps the thread busy for 100 ms so that the next task is still queued when exit() is
    // called.
    scheduler->post(task([] { QThread::msleep(100); }));
    scheduler->post(task([&] { ran = true; }));
    scheduler->schedule(3600000, task([&] { ran = true; }));
    QElapsedTimer timer;
    timer.start();
    manager->exit();
    EXPECT_LT(timer.elapsed(), 20000); // not the hour of the scheduled task
    EXPECT_FALSE(manager->isRunning());
    EXPECT_FALSE(ran);
    // Later work is dropped as well; a caller waiting on it is released.
    QCoreFunction call(scheduler);
    struct Target
    {
        bool yes() { return true; }
    } target;
    // yes() returns true, so false can only mean that the call was dropped without running.
    EXPECT_FALSE(call.call(&target, &Target::yes));
}

// A plug-in left connected with an open connection keeps the event loop busy:
// exit ends it after the grace period and still stops and exits the plug-in.
TEST_F(NetworkManagerTest, ExitEndsALoopKeptBusyByAnOpenConnection)
{
    kivtest::LoopbackPeer peer;
    ASSERT_TRUE(peer.listen());
    TestPlugin a("A", calls, raw);
    MsgRecorder recorder;
    QIfPtr<IfMsgSocket> socket;
    // The socket is made and connected in start(), and closed and released in stop(), so its whole
    // life is on the network thread.
    a.onStart = [&] {
        a.sockets->createMsgSocket(1, &recorder, socket.put(), false);
        socket->connectToHost("127.0.0.1", peer.port());
    };
    a.onStop = [&] {
        socket->close();
        socket.clear();
    };
    // A short grace period keeps the test quick, as exit() has to wait it out while the connection
    // is open.
    manager->setExitGraceMs(200);
    manager->addPlugin(&a);
    manager->start();
    manager->connectPlugins();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitUntil([&] { return recorder.lastState() == QMsgSocketState::Connected; }));

    QElapsedTimer timer;
    timer.start();
    manager->exit();
    EXPECT_LT(timer.elapsed(), 20000); // the loop would never end by itself
    EXPECT_EQ(calls.take(), (QStringList {"A.init", "A.start", "A.stop", "A.exit"}));
    EXPECT_TRUE(peer.waitForClose());
}

// Connecting early is remembered: the call succeeds, and the start follows once the thread is
// running and init() has been called.
TEST_F(NetworkManagerTest, ConnectBeforeStartStartsPluginsAfterInit)
{
    TestPlugin a("A", calls, raw);
    manager->addPlugin(&a);
    EXPECT_TRUE(manager->connectPlugins());
    manager->start();
    EXPECT_EQ(calls.take(), (QStringList {"A.init", "A.start"}));
    manager->exit();
}

// Without a place to put the socket, createMsgSocket() reports failure. made begins as true, so
// the false must come from the call.
TEST_F(NetworkManagerTest, MessageSocketWithoutOutIsNotKept)
{
    manager->start();
    bool made = true;
    ASSERT_TRUE(onNetwork(*manager, [&] {
        made = manager->socketFactory()->createMsgSocket(1, nullptr, nullptr, false);
    }));
    EXPECT_FALSE(made);
    // Here there is a place for the result but the last argument is true; the request is refused
    // and the pointer stays null.
    IfMsgSocket *secure = nullptr;
    ASSERT_TRUE(onNetwork(*manager, [&] {
        made = manager->socketFactory()->createMsgSocket(1, nullptr, &secure, true);
    }));
    EXPECT_FALSE(made);
    EXPECT_EQ(secure, nullptr);
}

} // namespace
