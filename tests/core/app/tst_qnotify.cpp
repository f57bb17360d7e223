/*
 * Exercises reference-counted callbacks, the interface queries they answer, and a notifier that
 * keeps a list of callback and cookie pairs and invokes them in list order. Recorder writes its id
 * to a shared log, so the order of a pass can be compared as a plain list of numbers, and its
 * action hook lets a test change the list from inside a callback. Two rules run through the
 * notifier tests: removal can leave a hole that a later add fills, and removal from another thread
 * waits for a running pass.
 */
#include "core/app/qnotify.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Counted callback that records its invocations and may run an action inside invoke.
class Recorder : public QUnknownObject<IfCallback>
{
public:
    Recorder(std::vector<int> *log, int id) : m_log(log), m_id(id) {}
    ~Recorder() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    void invoke(int cookie, IfUnknownInterface *, qint64 value) override
    {
        lastCookie = cookie;
        lastValue = value;
        if (m_log)
            m_log->push_back(m_id);
        // Runs last because the action may remove this callback from the notifier; nothing of the
        // object is touched after it returns.
        if (action)
            action();
    }

    std::function<void()> action;
    int lastCookie = -1;
    qint64 lastValue = -1;
    bool *m_destroyed = nullptr;

private:
    std::vector<int> *m_log;
    int m_id;
};

// Uncounted service face for query tests.
class IfService : public IfUnknownInterface
{
public:
    static constexpr GUID IID = "{11111111-2222-3333-4444-555555555555}"_guid;
    using Base = IfUnknownInterface;
};
class NotifyService : public QUnknownInterface<IfService>
{};

TEST(IfUnknown, queryInterfaceFollowsTheCountingRules)
{
    QIfPtr<Recorder> rec(new Recorder(nullptr, 0));
    EXPECT_EQ(rec->refCount(), 1);

    EXPECT_FALSE(rec->queryInterface(IfCallback::IID, nullptr));
    void *out = reinterpret_cast<void *>(1);
    EXPECT_FALSE(rec->queryInterface(IfNotify::IID, &out));
    EXPECT_EQ(out, nullptr);
    // Counted objects answer IfUnknownObject but not IfUnknownInterface.
    EXPECT_FALSE(rec->queryInterface(IfUnknownInterface::IID, &out));

    ASSERT_TRUE(rec->queryInterface(IfUnknownObject::IID, &out));
    EXPECT_EQ(rec->refCount(), 2);
    static_cast<IfUnknownObject *>(out)->release();

    auto cb = QIfPtr<IfCallback>::query(rec.get());
    ASSERT_TRUE(cb);
    EXPECT_EQ(rec->refCount(), 2);

    NotifyService service;
    EXPECT_EQ(queryUncounted<IfService>(&service), &service);
    ASSERT_TRUE(service.queryInterface(IfUnknownInterface::IID, &out));
    EXPECT_FALSE(service.queryInterface(IfUnknownObject::IID, &out));

    QNotify notifier;
    ASSERT_TRUE(notifier.queryInterface(IfNotify::IID, &out));
    EXPECT_EQ(out, static_cast<IfNotify *>(&notifier));
}

TEST(IfUnknown, lastReleaseDestroysAndCopyToAddsAReference)
{
    bool destroyed = false;
    auto *raw = new Recorder(nullptr, 0);
    raw->m_destroyed = &destroyed;
    EXPECT_EQ(raw->refCount(), 0);
    // This reference outlives the scope below, so the count can still be read afterwards and the
    // last release() is the test's own.
    raw->addRef();
    {
        QIfPtr<Recorder> a(raw);
        QIfPtr<Recorder> b = a;
        EXPECT_EQ(raw->refCount(), 3);
        b = raw; // same pointer: nothing changes
        EXPECT_EQ(raw->refCount(), 3);
        Recorder *copy = nullptr;
        EXPECT_FALSE(a.copyTo(nullptr));
        ASSERT_TRUE(a.copyTo(&copy));
        EXPECT_EQ(raw->refCount(), 4);
        copy->release();
    }
    EXPECT_EQ(raw->refCount(), 1);
    EXPECT_EQ(raw->release(), 0);
    EXPECT_TRUE(destroyed);
}

TEST(QNotify, invokesEntriesInOrderIncludingDuplicates)
{
    std::vector<int> log;
    QIfPtr<Recorder> a(new Recorder(&log, 1)), b(new Recorder(&log, 2));
    QNotify n;
    n.add(a, 7);
    n.add(b, 8);
    n.add(a, 7);
    n.notify(nullptr, 42);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(a->lastCookie, 7);
    EXPECT_EQ(b->lastValue, 42);

    // Only the first entry that matches both callback and cookie goes, so the later duplicate
    // stays and the order becomes 2, 1.
    EXPECT_TRUE(n.remove(a, 7));
    EXPECT_FALSE(n.remove(a, 9));
    log.clear();
    n.notify();
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
}

TEST(QNotify, growsByDoublingAndReusesHoles)
{
    std::vector<int> log;
    std::vector<QIfPtr<Recorder>> recs;
    for (int i = 0; i < 7; ++i)
        recs.emplace_back(new Recorder(&log, i));
    QNotify n;
    for (int i = 0; i < 3; ++i)
        n.add(recs[i], i);
    EXPECT_EQ(n.capacity(), 3);
    n.add(recs[3], 3);
    // The fourth add does not fit 3 slots and doubles them to 6; the seventh doubles again to 12.
    EXPECT_EQ(n.capacity(), 6);
    for (int i = 4; i < 7; ++i)
        n.add(recs[i], i);
    EXPECT_EQ(n.capacity(), 12);

    n.clear();
    EXPECT_EQ(n.count(), 0);
    EXPECT_EQ(n.capacity(), 12);
    EXPECT_EQ(recs[0]->refCount(), 1);

    // A hole in the middle is filled by the next add, which is then invoked second.
    QNotify m;
    m.add(recs[0], 0);
    m.add(recs[1], 1);
    m.add(recs[2], 2);
    m.remove(recs[1], 1);
    // count() includes the hole, so it is still 3 with two callbacks left.
    EXPECT_EQ(m.count(), 3);
    m.add(recs[5], 5);
    log.clear();
    m.notify();
    EXPECT_EQ(log, (std::vector<int>{0, 5, 2}));

    // Removing the last entry also drops the holes before it.
    m.remove(recs[5], 5);
    m.remove(recs[2], 2);
    EXPECT_EQ(m.count(), 1);
}

TEST(QNotify, callbacksMayChangeTheListDuringAPass)
{
    std::vector<int> log;
    QNotify n;
    QIfPtr<Recorder> self(new Recorder(&log, 1)), after(new Recorder(&log, 2)),
        added(new Recorder(&log, 3));
    bool selfDestroyed = false;
    self->m_destroyed = &selfDestroyed;
    Recorder *selfRaw = self.get();
    // Uses the raw pointer, since self is already cleared when the pass runs.
    self->action = [&] { n.remove(selfRaw, 0); };
    bool addedOnce = false;
    after->action = [&] {
        if (!std::exchange(addedOnce, true))
            n.add(added, 0);
    };
    n.add(after, 0);
    n.add(self, 0);
    self.clear(); // the notifier holds the only reference: removal inside invoke must be safe
    // The list is after, self. The first appends added at index 2, self then leaves a hole at
    // index 1, and the pass goes on to index 2, which gives 2, 1, 3.
    n.notify();
    // The entry appended during the pass runs in the same pass.
    EXPECT_EQ(log, (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(selfDestroyed);
    log.clear();
    n.notify();
    EXPECT_EQ(log, (std::vector<int>{2, 3}));

    // A hole filled at an index the pass has already left is not invoked in that pass.
    QNotify m;
    QIfPtr<Recorder> first(new Recorder(&log, 4)), second(new Recorder(&log, 5));
    Recorder *firstRaw = first.get();
    bool refilled = false;
    second->action = [&] {
        if (!std::exchange(refilled, true)) {
            // This empties index 0 and the add fills that hole, but the pass is already at index
            // 1.
            m.remove(firstRaw, 0);
            m.add(added, 0);
        }
    };
    m.add(first, 0);
    m.add(second, 0);
    log.clear();
    m.notify();
    EXPECT_EQ(log, (std::vector<int>{4, 5}));
}

TEST(QNotify, removeFromAnotherThreadWaitsForThePass)
{
    QNotify n;
    std::atomic<bool> inside{false}, release{false}, removed{false};
    QIfPtr<Recorder> slow(new Recorder(nullptr, 1));
    slow->action = [&] {
        inside = true;
        while (!release)
            QThread::msleep(1);
    };
    n.add(slow, 0);
    std::unique_ptr<QThread> t(QThread::create([&] { n.notify(); }));
    t->start();
    // The removal must start only when the pass is inside the callback, otherwise it could finish
    // before the pass begins.
    while (!inside)
        QThread::msleep(1);
    std::unique_ptr<QThread> r(QThread::create([&] {
        n.remove(slow, 0);
        removed = true;
    }));
    r->start();
    // Gives the second thread time to reach remove() and block there; a remove() that did not wait
    // would normally have set the flag by then.
    QThread::msleep(30);
    EXPECT_FALSE(removed);
    // Must come before the waits: the callback spins until this flag is set, and remove() waits
    // for the callback.
    release = true;
    t->wait();
    r->wait();
    EXPECT_TRUE(removed);
}

} // namespace
