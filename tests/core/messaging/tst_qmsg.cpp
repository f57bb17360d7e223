/*
 * Checks the behaviour that messages and commands share: result state, notifications, context,
 * peer address, handler, interface lookup and reference counts. A command keeps its first non-zero
 * result and tells the observers on its notifier, on the thread that made the change; a message
 * ignores such calls. The local helper classes record what they are called with, and ownership is
 * checked by comparing reference counts before and after an item takes or drops an object.
 */
#include "core/messaging/qcmdservermessages.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/messaging/qioallocator.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Counts notifications and remembers what the last one carried.
class MsgCountingCallback : public QUnknownObject<IfCallback>
{
public:
    // `destroyed`, if given, is set when the callback is deleted, so the flag must outlive the
    // callback.
    explicit MsgCountingCallback(bool *destroyed = nullptr) : m_destroyed(destroyed) { }
    ~MsgCountingCallback() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    // Stores the arguments before running `onInvoke`, so the hook sees them already updated.
    void invoke(int, IfUnknownInterface *object, qint64 value) override
    {
        ++count;
        lastObject = object;
        lastValue = value;
        if (onInvoke)
            onInvoke();
    }

    // Atomic because several threads may notify at once. The other members are plain and are read
    // only after the notifying threads have been joined.
    std::atomic<int> count {0};
    // Starts as a pointer that no notification carries, as -1 does for the value below, so a null
    // or 0 found later must have been delivered.
    IfUnknownInterface *lastObject = reinterpret_cast<IfUnknownInterface *>(1);
    qint64 lastValue = -1;
    std::function<void()> onInvoke;

private:
    bool *m_destroyed;
};

// A bare reference-counted object whose only use here is to have its references counted.
class Token : public QUnknownObject<IfUnknownObject>
{ };

// Records the arguments and answers true without touching `*out`. The item is kept as a plain
// pointer with no reference, good only for comparing.
class EchoHandler : public QUnknownObject<IfMsgHandler>
{
public:
    bool handle(int a, int b, IfMsgBase *item, IfMsgBase **out) override
    {
        lastA = a;
        lastB = b;
        lastItem = item;
        lastOut = out;
        return true;
    }
    int lastA = 0, lastB = 0;
    IfMsgBase *lastItem = nullptr;
    IfMsgBase **lastOut = nullptr;
};

// The caller's pointer holds the only reference, which is the baseline for the counts checked in
// these tests.
template<class T> QIfPtr<T> makeMessage()
{
    return QIfPtr<T>(new T);
}

} // namespace

TEST(QCmdBase, NewCommandIsPending)
{
    auto cmd = makeMessage<QSetOutput>();
    EXPECT_EQ(cmd->refCount(), 1);
    EXPECT_EQ(cmd->resultCode(), 0);
    EXPECT_TRUE(cmd->isPending());
    EXPECT_FALSE(cmd->isFinished());
    EXPECT_FALSE(cmd->isSucceeded());
    EXPECT_TRUE(cmd->isCommand());
    EXPECT_EQ(cmd->context(), nullptr);
    EXPECT_TRUE(cmd->peerAddress().isEmpty());
}

// The first non-zero code wins: later steps neither change it nor notify. Code 0 is the pending
// state, so `fail(0)` notifies but leaves the command open for a real result.
TEST(QCmdBase, ResultChangesOnlyOnceAwayFromZero)
{
    using Step = std::function<void(IfCmd *)>;
    const Step cancel = [](IfCmd *c) { c->cancel(); };
    const Step ok = [](IfCmd *c) { c->complete(true); };
    const Step failed = [](IfCmd *c) { c->complete(false); };
    // Captures `code` by value because the returned step runs after this call has ended.
    auto fail = [](int code) { return Step([code](IfCmd *c) { c->fail(code); }); };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        int code;
        int notifications;
    };
    // The codes follow from the steps: `complete(true)` stores 1, `complete(false)` 2 and `cancel`
    // 3, while `fail` stores its argument as given. With "fail 0 then complete" both steps notify,
    // hence 2.
    const Case cases[] = {
        {"cancel then complete", {cancel, ok}, 3, 1},
        {"complete false", {failed}, 2, 1},
        {"complete then cancel", {ok, cancel, failed}, 1, 1},
        {"fail 6 then fail 8", {fail(6), fail(8)}, 6, 1},
        {"fail 0 stays pending but notifies", {fail(0)}, 0, 1},
        {"fail 0 then complete", {fail(0), ok}, 1, 2},
        {"any code is stored", {fail(-7)}, -7, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto cmd = makeMessage<QSetOutput>();
        QIfPtr<MsgCountingCallback> cb(new MsgCountingCallback);
        cmd->notifier()->add(cb, 5);
        for (const Step &step : c.steps)
            step(cmd);
        EXPECT_EQ(cmd->resultCode(), c.code);
        EXPECT_EQ(cb->count, c.notifications);
        EXPECT_EQ(cmd->isFinished(), c.code != 0);
        EXPECT_EQ(cmd->isSucceeded(), c.code == 1);
        // The notification carries no details, so an observer has to ask the command for its
        // result.
        EXPECT_EQ(cb->lastObject, nullptr);
        EXPECT_EQ(cb->lastValue, 0);
    }
}

TEST(QCmdBase, ObserverSeesNewStateOnTheChangingThread)
{
    auto cmd = makeMessage<QSnapshotGet>();
    QIfPtr<MsgCountingCallback> cb(new MsgCountingCallback);
    int seenCode = -1;
    QThread *seenThread = nullptr;
    // Captures `cmd` by reference. A copy would make the command and its callback hold each other,
    // and neither would be freed.
    cb->onInvoke = [&] {
        seenCode = cmd->resultCode();
        seenThread = QThread::currentThread();
    };
    cmd->notifier()->add(cb, 0);
    std::thread worker([&] { cmd->fail(QCmdResult::Timeout); });
    worker.join();
    // Seeing 6 inside the callback shows that the result is stored before observers are told.
    EXPECT_EQ(seenCode, 6);
    // Only the pointers are compared, since the worker thread has ended by now.
    EXPECT_NE(seenThread, QThread::currentThread());
}

// Four threads try to finish one command with codes 1, 6, 7 and 8. Any of them may win, so the
// test checks only that there was one notification and that the command is finished.
TEST(QCmdBase, RacingResultChangesNotifyExactlyOnce)
{
    for (int round = 0; round < 20; ++round) {
        auto cmd = makeMessage<QPtzCmd>();
        QIfPtr<MsgCountingCallback> cb(new MsgCountingCallback);
        cmd->notifier()->add(cb, 0);
        std::atomic<bool> go {false};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i) {
            // `i` is captured by value, as the loop changes it while the thread runs.
            threads.emplace_back([&, i] {
                // Spins until all threads have been created, so that their calls overlap as much
                // as possible.
                while (!go) { }
                if (i == 0)
                    cmd->complete(true);
                else
                    cmd->fail(5 + i);
            });
        }
        go = true;
        for (auto &t : threads)
            t.join();
        EXPECT_EQ(cb->count, 1);
        EXPECT_TRUE(cmd->isFinished());
    }
}

TEST(QCmdBase, DestructionReleasesObservers)
{
    bool destroyed = false;
    {
        auto cmd = makeMessage<QSetOutput>();
        // The callback is handed over without a local pointer, so the notifier holds its only
        // reference and the command's end must delete it.
        cmd->notifier()->add(new MsgCountingCallback(&destroyed), 0);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

// A message accepts the calls that would finish a command but stays pending.
TEST(QMsgBase, MessageHasNoState)
{
    auto msg = makeMessage<QPtzMoveMsg>();
    EXPECT_FALSE(msg->isCommand());
    msg->cancel();
    msg->fail(4);
    msg->complete(false);
    EXPECT_TRUE(msg->isPending());
    EXPECT_STREQ(msg->typeName(), "PtzMoveMsg");
    EXPECT_EQ(msg->interfaceId(), IfPtzMoveMsg::IID);
}

TEST(QMsgBase, ContextIsSetOnce)
{
    QIfPtr<Token> x(new Token), y(new Token);
    {
        auto msg = makeMessage<QPtzZoomMsg>();
        // Null is accepted and does not use up the single chance to set a context, as the next
        // successful call shows.
        EXPECT_TRUE(msg->setContext(nullptr)) << "null leaves the item without a context";
        EXPECT_EQ(msg->context(), nullptr);
        EXPECT_TRUE(msg->setContext(x));
        EXPECT_EQ(x->refCount(), 2);
        // A refused object gains no reference: `y` stays at 1.
        EXPECT_FALSE(msg->setContext(y));
        EXPECT_EQ(msg->context(), x.get());
        EXPECT_EQ(y->refCount(), 1);

        auto cmd = makeMessage<QSetOutput>();
        EXPECT_TRUE(cmd->setContext(y));
        EXPECT_FALSE(cmd->setContext(x));
        EXPECT_EQ(y->refCount(), 2);
    }
    EXPECT_EQ(x->refCount(), 1) << "destruction releases the context";
    EXPECT_EQ(y->refCount(), 1);
}

// An empty address is accepted without fixing anything; the first non-empty one stays and later
// ones are refused.
TEST(QMsgBase, PeerAddressIsSetOnceNonEmpty)
{
    auto msg = makeMessage<QNetLoginMsg>();
    EXPECT_TRUE(msg->setPeerAddress(QString()));
    EXPECT_TRUE(msg->peerAddress().isEmpty());
    EXPECT_TRUE(msg->setPeerAddress(QStringLiteral("10.0.0.1:9000")));
    EXPECT_FALSE(msg->setPeerAddress(QStringLiteral("10.0.0.2:9000")));
    EXPECT_EQ(msg->peerAddress(), QStringLiteral("10.0.0.1:9000"));

    auto cmd = makeMessage<QNetBlockUser>();
    EXPECT_TRUE(cmd->setPeerAddress(QStringLiteral("a")));
    EXPECT_FALSE(cmd->setPeerAddress(QStringLiteral("b")));
    EXPECT_EQ(cmd->peerAddress(), QStringLiteral("a"));
}

TEST(QMsg, ProcessWithoutHandlerHandsTheItemBack)
{
    auto msg = makeMessage<QPtzIrisMsg>();
    auto other = makeMessage<QSetOutput>();
    // With no handler and nowhere to put the item, the call fails.
    EXPECT_FALSE(msg->process(1, 2, other, nullptr));

    IfMsgBase *out = nullptr;
    EXPECT_TRUE(msg->process(1, 2, other, &out));
    EXPECT_EQ(out, other.get());
    // The item comes back with a reference of its own, which the caller must release.
    EXPECT_EQ(other->refCount(), 2);
    out->release();

    // A stale non-null value, so that the null found below must have been written by the call. The
    // assignment takes no reference, so there is none to release.
    out = other;
    EXPECT_TRUE(msg->process(0, 0, nullptr, &out));
    EXPECT_EQ(out, nullptr);
}

TEST(QMsg, ProcessPassesArgumentsToTheHandler)
{
    QIfPtr<EchoHandler> handler(new EchoHandler);
    {
        auto msg = makeMessage<QPtzFocusMsg>();
        msg->setHandler(handler);
        msg->setHandler(handler);
        // One reference is the test's and one the message's; a second one for the repeated call
        // would give 3.
        EXPECT_EQ(handler->refCount(), 2) << "setting the held handler again changes nothing";
        IfMsgBase *out = nullptr;
        EXPECT_TRUE(msg->process(3, 4, msg, &out));
        EXPECT_EQ(handler->lastA, 3);
        EXPECT_EQ(handler->lastB, 4);
        EXPECT_EQ(handler->lastItem, msg.get());
        EXPECT_EQ(handler->lastOut, &out);

        // Null drops the handler together with its reference. It is set again below so that
        // destruction has one to release.
        msg->setHandler(nullptr);
        EXPECT_EQ(handler->refCount(), 1);
        msg->setHandler(handler);
    }
    EXPECT_EQ(handler->refCount(), 1) << "destruction releases the handler";
}

TEST(QMsgBase, QueryInterfaceAnswersTheChain)
{
    auto msg = makeMessage<QPtzMoveMsg>();
    auto cmd = makeMessage<QNetGetCmdServerInfo>();
    struct Case
    {
        IfMsgBase *item;
        GUID iid;
        bool answered;
    };
    // Messages and commands share the chain up to `IfMsgBase` and then part: neither answers for
    // the other's interfaces, nor for a sibling type such as `IfPtzZoomMsg`.
    const Case cases[] = {
        {msg, IfPtzMoveMsg::IID, true},
        {msg, IfMsg::IID, true},
        {msg, IfMsgBase::IID, true},
        {msg, IfUnknownObject::IID, true},
        {msg, IfUnknownInterface::IID, false},
        {msg, IfCmd::IID, false},
        {msg, IfCmdBase::IID, false},
        {msg, IfPtzZoomMsg::IID, false},
        {cmd, IfNetGetCmdServerInfo::IID, true},
        {cmd, IfCmd::IID, true},
        {cmd, IfCmdBase::IID, true},
        {cmd, IfMsgBase::IID, true},
        {cmd, IfUnknownObject::IID, true},
        {cmd, IfUnknownInterface::IID, false},
        {cmd, IfMsg::IID, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.iid.toString().toStdString());
        const int before = c.item->refCount();
        // A marker value, so that the null expected after a refusal is known to have been written.
        void *out = reinterpret_cast<void *>(1);
        EXPECT_EQ(c.item->queryInterface(c.iid, &out), c.answered);
        if (c.answered) {
            // The answer is compared with the item's own address, so all interfaces in the chain
            // must share one address.
            EXPECT_EQ(out, static_cast<void *>(c.item));
            EXPECT_EQ(c.item->refCount(), before + 1);
            // A successful query adds a reference; releasing it keeps the count level for the next
            // case.
            c.item->release();
        } else {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(c.item->refCount(), before);
        }
    }
    // The message supports this interface, so the refusal is due to the null output pointer alone.
    EXPECT_FALSE(msg->queryInterface(IfMsg::IID, nullptr));
}

TEST(QIoAllocator, CreatesItemsWithOneReference)
{
    QIoAllocator<QNetGetBlockedUsers> allocator;
    IfMsgBase *item = nullptr;
    ASSERT_TRUE(allocator.create(&item));
    EXPECT_EQ(item->refCount(), 1);
    EXPECT_EQ(item->interfaceId(), IfNetGetBlockedUsers::IID);
    EXPECT_STREQ(item->typeName(), "NetGetBlockedUsers");
    // The new item belongs to the caller, and releasing its single reference brings the count to
    // 0.
    EXPECT_EQ(item->release(), 0);

    EXPECT_FALSE(allocator.create(nullptr));

    void *out = nullptr;
    EXPECT_TRUE(allocator.queryInterface(IfIoAllocator::IID, &out));
    EXPECT_EQ(out, static_cast<IfIoAllocator *>(&allocator));
    // The reverse of messages and commands: the allocator answers for `IfUnknownInterface` and
    // refuses `IfUnknownObject`.
    EXPECT_TRUE(allocator.queryInterface(IfUnknownInterface::IID, &out));
    EXPECT_FALSE(allocator.queryInterface(IfUnknownObject::IID, &out));
    EXPECT_EQ(out, nullptr);
}
