/*
 * Checks the connection manager, which opens and closes a named profile and does the work on a
 * core thread whichever thread asks. A connect makes the observer load and then fires the
 * connected and state notifiers; a disconnect fires the disconnecting notifier, makes the observer
 * save, and then fires the state notifier. Observer and callbacks write into a shared journal that
 * notes the manager's state and the thread for each entry. Since connect and disconnect return
 * only when this is done, a test can read the journal straight after the call.
 */
#include "core/app/iftask.h"
#include "core/app/qcoreconnectionmanager.h"
#include "core/app/qcoreconnectionmanagerobserver.h"
#include "core/app/qcoretaskscheduler.h"
#include "tests/support/kivtest.h"

#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <atomic>
#include <functional>

namespace {

// Journal of what happened, each entry tagged with whether it ran on the core thread.
class Journal
{
public:
    explicit Journal(QThread *coreThread) : m_core(coreThread) {}
    // Takes entries from any thread. The thread is compared before locking, as the core pointer
    // does not change after construction.
    void add(const QString &what)
    {
        const bool onCore = QThread::currentThread() == m_core;
        QMutexLocker locker(&m_lock);
        m_entries.append(what + (onCore ? QStringLiteral("@core") : QStringLiteral("@other")));
    }
    // Empties the journal as it returns it, so each check sees only what happened since the last
    // one.
    QStringList take()
    {
        QMutexLocker locker(&m_lock);
        return std::exchange(m_entries, {});
    }

private:
    QThread *m_core;
    QMutex m_lock;
    QStringList m_entries;
};

class ManagerObserver final : public QCoreConnectionManagerObserver
{
public:
    explicit ManagerObserver(Journal *journal) : m_journal(journal) {}
    void load() override { m_journal->add(QStringLiteral("load state=%1").arg(manager->state())); }
    void save() override { m_journal->add(QStringLiteral("save state=%1").arg(manager->state())); }
    // Set after construction, because the manager needs the observer first. It must be filled in
    // before the first connect, as load() and save() read the state through it.
    QCoreConnectionManager *manager = nullptr;

private:
    Journal *m_journal;
};

class Callback final : public QUnknownObject<IfCallback>
{
public:
    Callback(Journal *journal, QCoreConnectionManager *manager)
        : m_journal(journal), m_manager(manager)
    {}
    // The cookie given when the callback was added picks the name, so one object can serve all
    // three notifiers.
    void invoke(int cookie, IfUnknownInterface *, qint64) override
    {
        static const char *const names[] = {"disconnecting", "connected", "state"};
        m_journal->add(QStringLiteral("%1 state=%2").arg(QLatin1String(names[cookie])).arg(m_manager->state()));
    }

private:
    Journal *m_journal;
    QCoreConnectionManager *m_manager;
};

class ManagerFunctionTask final : public QUnknownObject<IfTask>
{
public:
    explicit ManagerFunctionTask(std::function<void()> f) : m_f(std::move(f)) {}
    void run() override { m_f(); }

private:
    std::function<void()> m_f;
};

} // namespace

class QCoreConnectionManagerTest : public ::testing::Test
{
protected:
    // The scheduler must be running before any connect, and the manager must exist before the
    // observer and the callback are given its address.
    void SetUp() override
    {
        m_scheduler.start();
        m_manager = std::make_unique<QCoreConnectionManager>(&m_scheduler, &m_observer);
        m_observer.manager = m_manager.get();
        m_callback = new Callback(&m_journal, m_manager.get());
        m_manager->disconnectingNotifier()->add(m_callback, 0);
        m_manager->connectedNotifier()->add(m_callback, 1);
        m_manager->stateNotifier()->add(m_callback, 2);
    }
    // Empties the notifiers first, so the callback, with its plain pointers to journal and
    // manager, is no longer reachable from them when the scheduler stops.
    void TearDown() override
    {
        m_manager->disconnectingNotifier()->clear();
        m_manager->connectedNotifier()->clear();
        m_manager->stateNotifier()->clear();
        m_scheduler.stop();
        m_scheduler.clear();
    }

    QCoreTaskScheduler m_scheduler;
    // The scheduler is itself the thread object, so its address is what currentThread() returns
    // inside its tasks. The order of these members matters: destruction runs backwards, so the
    // manager goes before the observer and scheduler it was given.
    Journal m_journal{&m_scheduler};
    ManagerObserver m_observer{&m_journal};
    std::unique_ptr<QCoreConnectionManager> m_manager;
    QIfPtr<IfCallback> m_callback;
};

TEST_F(QCoreConnectionManagerTest, ConnectLoadsOnCoreThreadAndNotifies)
{
    EXPECT_EQ(m_manager->state(), 0);
    EXPECT_TRUE(m_manager->connect(QStringLiteral("p1"), QStringLiteral("a"), QStringLiteral("b")));
    // The state is already 1 when load runs, so the observer sees the profile as open.
    EXPECT_EQ(m_journal.take(), (QStringList{QStringLiteral("load state=1@core"),
                                             QStringLiteral("connected state=1@core"),
                                             QStringLiteral("state state=1@core")}));
    EXPECT_TRUE(m_manager->isConnected());
    EXPECT_EQ(m_manager->connectionName(), QStringLiteral("p1"));
    EXPECT_EQ(m_manager->connectionText2(), QStringLiteral("a"));
    EXPECT_EQ(m_manager->connectionText3(), QStringLiteral("b"));

    // A second connect is refused without effect.
    EXPECT_FALSE(m_manager->connect(QStringLiteral("p2"), QStringLiteral("c"), QStringLiteral("d")));
    EXPECT_TRUE(m_journal.take().isEmpty());
    EXPECT_EQ(m_manager->connectionName(), QStringLiteral("p1"));
    EXPECT_EQ(m_manager->connectionText2(), QStringLiteral("a"));
}

// A profile name that cannot become a settings folder is refused.
TEST_F(QCoreConnectionManagerTest, ProfileNamesThatCannotBeStoredAreRefused)
{
    for (const QString &name :
         {QString(300, QLatin1Char('p')), QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
        EXPECT_FALSE(m_manager->connect(name, QString(), QString()));
        EXPECT_TRUE(m_journal.take().isEmpty());
        EXPECT_FALSE(m_manager->isConnected());
    }
}

TEST_F(QCoreConnectionManagerTest, DisconnectSavesOnCoreThreadAndNotifies)
{
    EXPECT_FALSE(m_manager->disconnect());
    EXPECT_TRUE(m_journal.take().isEmpty());

    ASSERT_TRUE(m_manager->connect(QStringLiteral("p1"), QStringLiteral("a"), QStringLiteral("b")));
    m_journal.take();
    EXPECT_TRUE(m_manager->disconnect());
    // The state is still 1 while listeners are told and data is saved, and falls to 0 only before
    // the last notification.
    EXPECT_EQ(m_journal.take(), (QStringList{QStringLiteral("disconnecting state=1@core"),
                                             QStringLiteral("save state=1@core"),
                                             QStringLiteral("state state=0@core")}));
    EXPECT_FALSE(m_manager->isConnected());
    EXPECT_TRUE(m_manager->connectionName().isEmpty());
    EXPECT_EQ(m_manager->connectionText2(), QStringLiteral("a")); // kept until the next connect
    EXPECT_EQ(m_manager->connectionText3(), QStringLiteral("b"));
    EXPECT_FALSE(m_manager->disconnect());

    // A new profile can be opened after closing.
    EXPECT_TRUE(m_manager->connect(QStringLiteral("p2"), QString(), QString()));
    EXPECT_EQ(m_manager->connectionName(), QStringLiteral("p2"));
    EXPECT_TRUE(m_manager->connectionText2().isEmpty());
}

TEST_F(QCoreConnectionManagerTest, CallsFromTheCoreThreadRunSynchronously)
{
    std::atomic<int> stage{0};
    bool connected = false, disconnected = false;
    // Posting to the core thread and waiting from that same thread would never end, so these calls
    // have to do their work in place.
    QIfPtr<IfTask> task(new ManagerFunctionTask([&] {
        connected = m_manager->connect(QStringLiteral("p1"), QString(), QString());
        disconnected = m_manager->disconnect();
        // Set last: as an atomic store it also makes the two plain results visible to the waiting
        // test thread.
        stage = 1;
    }));
    m_scheduler.post(task);
    ASSERT_TRUE(kivtest::waitUntil([&] { return stage == 1; }, 5000));
    EXPECT_TRUE(connected);
    EXPECT_TRUE(disconnected);
    // Three entries from the connect and three from the disconnect.
    EXPECT_EQ(m_journal.take().size(), 6);
}

TEST(QCoreConnectionManagerStandaloneTest, OwnCountAndInterfaces)
{
    QCoreConnectionManager manager(nullptr, nullptr);
    void *out = nullptr;
    ASSERT_TRUE(manager.queryInterface(IfConnectionManager::IID, &out));
    EXPECT_EQ(out, static_cast<IfConnectionManager *>(&manager));
    ASSERT_TRUE(manager.queryInterface(IfUnknownObject::IID, &out));
    // Each of the two successful queries added one reference, so the manager's count starts at 0
    // and not at 1.
    EXPECT_EQ(manager.refCount(), 2);
    manager.release();
    // Reaching 0 must not delete the manager, which lives on the stack here and is used again
    // below.
    EXPECT_EQ(manager.release(), 0); // does not destroy the owner's object
    EXPECT_FALSE(manager.queryInterface(IfTask::IID, &out));
    EXPECT_EQ(out, nullptr);
    // Without a queue nothing can run: refused rather than hanging.
    EXPECT_FALSE(manager.connect(QStringLiteral("p"), QString(), QString()));
    EXPECT_EQ(manager.state(), 0);
}
