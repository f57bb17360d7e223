/*
 * Tests the registry of named objects: which names it takes, how a lookup under an unknown dotted
 * name goes up through the parent names to a factory, and how managed objects are led through
 * init, start, stop and exit. Factory makes Thing objects and counts its calls, and Managed writes
 * each call it gets to a journal whose order the tests compare. References are counted by hand in
 * places: a successful queryObject hands one over, which the caller must release or adopt.
 */
#include "core/app/ifapp.h"
#include "core/app/qcoreobjectmanager.h"
#include "core/app/qifptr.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class IfThing : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{4D1F5B7A-2C3E-4F60-9A8B-7C6D5E4F3A21}"_guid;
    virtual QString name() = 0;
};

class IfOther : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    // Thing does not answer to this interface, which makes it the one to ask for when a lookup
    // should find the object but still fail.
    static constexpr GUID IID = "{4D1F5B7A-2C3E-4F60-9A8B-7C6D5E4F3A22}"_guid;
};

class Thing : public QUnknownObject<IfThing>
{
public:
    explicit Thing(QString name, bool *destroyed = nullptr)
        : m_name(std::move(name)), m_destroyed(destroyed)
    {}
    ~Thing() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }
    QString name() override { return m_name; }

private:
    QString m_name;
    // May be null. Otherwise the flag must outlive the object, because the destructor writes to
    // it.
    bool *m_destroyed;
};

class Factory : public QUnknownObject<IfObjectFactory>
{
public:
    explicit Factory(bool succeed = true) : m_succeed(succeed) {}
    bool create(const QString &name, IfUnknownObject **out) override
    {
        // Counted before the result is decided, so failed attempts are included.
        ++calls;
        // Runs on the thread that asked for the object, before it exists, so a test can hold
        // several callers at this point.
        if (beforeCreate)
            beforeCreate();
        if (!m_succeed)
            return false;
        QIfPtr<IfUnknownObject> thing(new Thing(name));
        // thing gives up its reference on return, so the caller needs the one that copyTo hands
        // out.
        return thing.copyTo(out);
    }
    // Atomic because the racing lookups enter create from two threads at once.
    std::atomic<int> calls{0};
    std::function<void()> beforeCreate;

private:
    bool m_succeed;
};

// Records its calls in a shared journal; may use the registry from inside them.
class Managed : public QUnknownObject<IfManagedObject>
{
public:
    Managed(QStringList *journal, QString tag) : m_journal(journal), m_tag(std::move(tag)) {}
    void init(IfObjectManager *objects, const QString &name) override
    {
        m_objects = objects;
        m_journal->append(QStringLiteral("init:%1:%2").arg(m_tag, name));
        useRegistry();
    }
    void start() override
    {
        m_journal->append(QStringLiteral("start:") + m_tag);
        useRegistry();
    }
    void stop() override { m_journal->append(QStringLiteral("stop:") + m_tag); }
    void exit() override { m_journal->append(QStringLiteral("exit:") + m_tag); }

private:
    // Calls back into the registry from inside init and start. If the registry held a lock that
    // cannot be taken twice while it makes those calls, this would hang. The release() gives back
    // the reference that a successful lookup hands over.
    void useRegistry()
    {
        void *out = nullptr;
        m_objects->hasObject(m_tag);
        if (m_objects->queryObject(m_tag, IfUnknownObject::IID, &out))
            static_cast<IfUnknownObject *>(out)->release();
    }

    QStringList *m_journal;
    QString m_tag;
    // A plain pointer that holds no reference; set by init, so start may rely on it.
    IfObjectManager *m_objects = nullptr;
};

// Looks a name up and returns what the object calls itself. An empty string may mean not found or
// an object with an empty name; ok tells the two apart.
QString thingName(QCoreObjectManager &registry, const QString &name, bool *ok = nullptr)
{
    void *out = nullptr;
    const bool found = registry.queryObject(name, IfThing::IID, &out);
    if (ok)
        *ok = found;
    if (!found)
        return {};
    // adopt() takes over the reference from queryObject without adding another, and the pointer
    // drops it on return.
    auto thing = QIfPtr<IfThing>::adopt(static_cast<IfThing *>(out));
    return thing->name();
}

// Picks the tags out of the journal lines with the given prefix and keeps their order: both
// "init:m2:m2" and "stop:m2" give "m2".
QStringList filtered(const QStringList &journal, const QString &prefix)
{
    QStringList out;
    for (const QString &line : journal) {
        if (line.startsWith(prefix))
            out.append(line.section(QLatin1Char(':'), 1, 1));
    }
    return out;
}

} // namespace

TEST(QCoreObjectManagerTest, RegistrationRulesForNames)
{
    QCoreObjectManager registry;
    QIfPtr<IfThing> first(new Thing(QStringLiteral("first")));
    QIfPtr<IfThing> second(new Thing(QStringLiteral("second")));

    EXPECT_TRUE(registry.registerObject(QStringLiteral("video.1"), first));
    EXPECT_FALSE(registry.registerObject(QStringLiteral("video.1"), second));
    EXPECT_EQ(thingName(registry, QStringLiteral("video.1")), QStringLiteral("first"));
    EXPECT_EQ(second->refCount(), 1); // the refused object was not kept

    struct Case
    {
        const char *name;
        bool accepted;
    };
    // Letters, digits, underscore and dot pass, and so do an empty name and an empty section
    // between dots. The last entry is a single letter outside ASCII, written as UTF-8, and is
    // refused.
    const Case cases[] = {
        {"A_9.x", true},      {"a.b..c", true},    {"", true},         {"has space", false},
        {"with/slash", false}, {"minus-sign", false}, {"colon:x", false}, {"\xc5\xbc", false},
    };
    for (const Case &c : cases) {
        QIfPtr<IfThing> thing(new Thing(QString::fromUtf8(c.name)));
        EXPECT_EQ(registry.registerObject(QString::fromUtf8(c.name), thing), c.accepted) << c.name;
        EXPECT_EQ(registry.hasObject(QString::fromUtf8(c.name)), c.accepted) << c.name;
    }
    EXPECT_FALSE(registry.registerObject(QStringLiteral("null"), nullptr));
    // "video.1" and the three accepted names of the table, the empty one among them.
    EXPECT_EQ(registry.objectNames().size(), 4);
}

TEST(QCoreObjectManagerTest, ParentNamesKeepEmptySections)
{
    // Only the part after the last dot is cut off, so going up from "a.b..c" gives "a.b.", "a.b",
    // "a" and finally the empty name.
    EXPECT_EQ(QCoreObjectManager::parentName(QStringLiteral("a.b..c")), QStringLiteral("a.b."));
    EXPECT_EQ(QCoreObjectManager::parentName(QStringLiteral("a.b.")), QStringLiteral("a.b"));
    EXPECT_EQ(QCoreObjectManager::parentName(QStringLiteral("video")), QString());
}

TEST(QCoreObjectManagerTest, FactoryCreatesOnFirstLookupAndRegisters)
{
    QCoreObjectManager registry;
    auto *factory = new Factory;
    QIfPtr<IfObjectFactory> holdFactory(factory);
    ASSERT_TRUE(registry.registerObject(QStringLiteral("video"), factory));

    // Has two empty sections and several levels without an object, so the lookup must climb all
    // the way to "video" to find a factory.
    const QString name = QStringLiteral("video.live..tarn_001..1");
    // hasObject only looks; it never makes a factory create the object.
    EXPECT_FALSE(registry.hasObject(name));

    void *a = nullptr;
    ASSERT_TRUE(registry.queryObject(name, IfThing::IID, &a));
    auto thingA = QIfPtr<IfThing>::adopt(static_cast<IfThing *>(a));
    EXPECT_EQ(thingA->name(), name); // made for the full name
    EXPECT_TRUE(registry.hasObject(name));
    EXPECT_EQ(thingA->refCount(), 2); // the registry and us

    void *b = nullptr;
    ASSERT_TRUE(registry.queryObject(name, IfThing::IID, &b));
    auto thingB = QIfPtr<IfThing>::adopt(static_cast<IfThing *>(b));
    EXPECT_EQ(thingA.get(), thingB.get());
    EXPECT_EQ(factory->calls, 1);

    // Asking the new object for an interface it lacks fails without a new creation.
    void *other = reinterpret_cast<void *>(1);
    EXPECT_FALSE(registry.queryObject(name, IfOther::IID, &other));
    // Here the object was found but lacks the interface, and the output is set to null. For a name
    // that leads to nothing it is left as it was.
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(factory->calls, 1);
}

TEST(QCoreObjectManagerTest, LookupFailures)
{
    QCoreObjectManager registry;
    QIfPtr<IfObjectFactory> factory(new Factory);
    registry.registerObject(QStringLiteral("video"), factory);

    void *out = reinterpret_cast<void *>(1);
    EXPECT_FALSE(registry.queryObject(QStringLiteral("foo.bar"), IfThing::IID, &out));
    EXPECT_EQ(out, reinterpret_cast<void *>(1)); // untouched

    // The factory itself is registered under "video" but is no IfThing.
    out = nullptr;
    EXPECT_FALSE(registry.queryObject(QStringLiteral("video"), IfThing::IID, &out));
    // A dot at the end makes a different name, not another spelling of "video".
    EXPECT_FALSE(registry.hasObject(QStringLiteral("video.")));
}

TEST(QCoreObjectManagerTest, NonFactoryAndFailingAncestorsArePassedOver)
{
    QCoreObjectManager registry;
    auto *top = new Factory;
    auto *failing = new Factory(false);
    QIfPtr<IfObjectFactory> holdTop(top), holdFailing(failing);
    QIfPtr<IfThing> plain(new Thing(QStringLiteral("plain")));
    registry.registerObject(QStringLiteral("a"), top);
    registry.registerObject(QStringLiteral("a.b"), plain);
    registry.registerObject(QStringLiteral("a.b.c"), failing);

    bool ok = false;
    // The lookup goes up one parent at a time: the factory at "a.b.c" is asked and fails, "a.b" is
    // no factory, and "a" creates the object. It gets the full name that was asked for, not one
    // relative to "a".
    EXPECT_EQ(thingName(registry, QStringLiteral("a.b.c.d"), &ok), QStringLiteral("a.b.c.d"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(failing->calls, 1);
    EXPECT_EQ(top->calls, 1);
    EXPECT_TRUE(registry.hasObject(QStringLiteral("a.b.c.d")));
}

TEST(QCoreObjectManagerTest, ManagedObjectsFollowStartAndStop)
{
    // Declared before the registry, so it is still there while the registry lets go of the objects
    // that point to it.
    QStringList journal;
    QCoreObjectManager registry;
    const QStringList tags = {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"),
                              QStringLiteral("m4")};
    for (const QString &tag : tags) {
        QIfPtr<IfManagedObject> m(new Managed(&journal, tag));
        registry.registerObject(tag, m);
    }
    QIfPtr<IfThing> plain(new Thing(QStringLiteral("plain")));
    registry.registerObject(QStringLiteral("plain"), plain);
    // Before initObjects, registering a managed object calls nothing on it.
    EXPECT_TRUE(journal.isEmpty());

    registry.initObjects();
    registry.startObjects();
    const QStringList initOrder = filtered(journal, QStringLiteral("init:"));
    const QStringList startOrder = filtered(journal, QStringLiteral("start:"));
    ASSERT_EQ(initOrder.size(), 4);
    // No particular order is demanded of the init pass, only that the start pass repeats it.
    EXPECT_EQ(startOrder, initOrder);
    EXPECT_TRUE(journal.contains(QStringLiteral("init:m2:m2"))); // init gets the registered name

    // A late-comer joins at once, init then start.
    journal.clear();
    QIfPtr<IfManagedObject> late(new Managed(&journal, QStringLiteral("late")));
    registry.registerObject(QStringLiteral("late"), late);
    EXPECT_EQ(journal, (QStringList{QStringLiteral("init:late:late"), QStringLiteral("start:late")}));

    // exit while started stops first; both passes run in reverse order.
    journal.clear();
    registry.exitObjects();
    const QStringList stopOrder = filtered(journal, QStringLiteral("stop:"));
    const QStringList exitOrder = filtered(journal, QStringLiteral("exit:"));
    ASSERT_EQ(stopOrder.size(), 5);
    EXPECT_EQ(exitOrder, stopOrder);
    // The first exit comes after the last stop, so every object has stopped before one of them is
    // told to exit.
    EXPECT_TRUE(journal.indexOf(QStringLiteral("exit:") + exitOrder.first())
                > journal.indexOf(QStringLiteral("stop:") + stopOrder.last()));
    // The late object was not part of the first init pass, so it is taken out before the reversed
    // stop order is compared with that pass.
    QStringList withoutLate = stopOrder;
    withoutLate.removeAll(QStringLiteral("late"));
    std::reverse(withoutLate.begin(), withoutLate.end());
    EXPECT_EQ(withoutLate, initOrder);
    EXPECT_FALSE(registry.isStarted());
    EXPECT_FALSE(registry.isInitialised());

    journal.clear();
    QIfPtr<IfManagedObject> after(new Managed(&journal, QStringLiteral("after")));
    registry.registerObject(QStringLiteral("after"), after);
    // After exitObjects the registry is back in its first state, and a new object is only
    // registered.
    EXPECT_TRUE(journal.isEmpty());
}

TEST(QCoreObjectManagerTest, OwnCountNeverDestroysTheRegistry)
{
    auto registry = std::make_unique<QCoreObjectManager>();
    void *out = nullptr;
    ASSERT_TRUE(registry->queryInterface(IfObjectManager::IID, &out));
    EXPECT_EQ(out, static_cast<IfObjectManager *>(registry.get()));
    // The count starts at 0 and goes to 1 with the first successful query. The second makes it 2,
    // so the two releases bring it back to 0 while the unique_ptr still owns the registry.
    EXPECT_EQ(registry->refCount(), 1);
    ASSERT_TRUE(registry->queryInterface(IfUnknownObject::IID, &out));
    registry->release();
    EXPECT_EQ(registry->release(), 0);
    EXPECT_EQ(registry->refCount(), 0);
    EXPECT_FALSE(registry->queryInterface(IfUnknownInterface::IID, &out));
    EXPECT_EQ(out, nullptr);
    // Still usable: the owner deletes it.
    EXPECT_TRUE(registry->objectNames().isEmpty());
}

TEST(QCoreObjectManagerTest, DestructionReleasesObjects)
{
    bool destroyed = false;
    {
        QCoreObjectManager registry;
        // A new object starts without references, so the registry's is the only one and the object
        // dies with the registry.
        registry.registerObject(QStringLiteral("x"), new Thing(QStringLiteral("x"), &destroyed));
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

TEST(QCoreObjectManagerTest, RacingLookupsShareOneObject)
{
    QCoreObjectManager registry;
    auto *factory = new Factory;
    QIfPtr<IfObjectFactory> hold(factory);
    registry.registerObject(QStringLiteral("video"), factory);

    // Both callers are inside create before either registers.
    std::mutex m;
    std::condition_variable cv;
    int inside = 0;
    factory->beforeCreate = [&] {
        std::unique_lock lock(m);
        ++inside;
        cv.notify_all();
        // The first thread waits here and gives up the lock, so that the second can enter and wake
        // it. The limit of five seconds lets the test fail on the call count instead of hanging if
        // only one thread ever arrives.
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return inside >= 2; });
    };

    // Each thread writes only its own slot, and both are read after the joins, so no lock is
    // needed.
    IfThing *results[2] = {nullptr, nullptr};
    auto lookup = [&](int i) {
        void *out = nullptr;
        if (registry.queryObject(QStringLiteral("video.7"), IfThing::IID, &out))
            results[i] = static_cast<IfThing *>(out);
    };
    std::thread t1(lookup, 0), t2(lookup, 1);
    t1.join();
    t2.join();

    // Both threads had an object made, but only one can be registered under the name; the next
    // checks show that both callers were given that same one.
    EXPECT_EQ(factory->calls, 2);
    ASSERT_NE(results[0], nullptr);
    EXPECT_EQ(results[0], results[1]);
    // Each lookup handed over its own reference, so the shared object is released twice.
    for (IfThing *r : results) {
        if (r)
            r->release();
    }
}
