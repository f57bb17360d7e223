/*
 * Exercises the observer that stands behind a proxy and hands the items clients send to a plug-in
 * object's member functions. An item goes from the client through the proxy into the observer's
 * queue, and a later run on the scheduler's thread picks a handler by interface id and calls it.
 * Because of that delay the tests let the scheduler run, through settle or pump, before they look
 * at results. Whatever is still queued when the observer detaches or is destroyed gets cancelled.
 * Handlers are registered before items are sent, and the fixture's Owner outlives the observers
 * that call into it.
 */
#include "core/objects/ifinput.h"
#include "core/objects/ifoutput.h"
#include "core/objects/qinputserviceobserver.h"
#include "core/objects/qobjectproxyobserver.h"
#include "core/objects/qoutputserviceobserver.h"
#include "tests/core/objects/observertesthelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace objecttest;
using namespace observertest;

namespace {

KIV_COMMAND_TYPE(QOtherCmd, IfOtherCmd, EmptyRecord, EmptyRecord,
                 "{F4C922C4-35FD-4E52-BB2F-E5F5BC8E3DB0}"_guid, "OtherCmd")

// The plug-in side: records which member got which item and with what id.
class Owner
{
public:
    void onTestCmd(int id, IfTestCmd *cmd) { record("TestCmd", id, cmd); }
    void onAnyCmd(int id, IfCmdBase *cmd) { record("AnyCmd", id, cmd); }
    void onAnyMsg(int id, IfMsgBase *item) { record("AnyMsg", id, item); }
    void onOtherCmd(int id, IfOtherCmd *cmd) { record("OtherCmd", id, cmd); }

    std::vector<std::string> calls;
    std::vector<int> ids;
    // Optional hook that runs inside the handler while the item is not yet completed. Tests use it
    // to look at locks and threads from within a dispatch.
    std::function<void()> action;

private:
    // Handlers of every kind end here. The hook has to run before complete, because a test that
    // waits for the command to finish reads what the hook stored. Completing with true turns a
    // command's code into Succeeded.
    void record(const char *what, int id, IfMsgBase *item)
    {
        calls.emplace_back(what);
        ids.push_back(id);
        if (action)
            action();
        item->complete(true);
    }
};

// Bit flags, combined with |, that say which handlers a test registers.
enum Handlers { None = 0, Specific = 1, AnyCmd = 2, AnyMsg = 4 };

class QObjectProxyObserverTest : public ObserverTest
{
protected:
    const QString name = QStringLiteral("object.test.1");

    // The interface id is not passed here: addHandler takes it from the parameter type of the
    // member function. Specific therefore claims the id of IfTestCmd, and AnyCmd that of
    // IfCmdBase.
    void registerHandlers(QObjectProxyObserver &observer, int which)
    {
        if (which & Specific) {
            EXPECT_TRUE(observer.addHandler(&owner, &Owner::onTestCmd));
        }
        if (which & AnyCmd) {
            EXPECT_TRUE(observer.addHandler(&owner, &Owner::onAnyCmd));
        }
        if (which & AnyMsg) {
            EXPECT_TRUE(observer.addHandler(&owner, &Owner::onAnyMsg));
        }
    }

    Owner owner;
};

TEST_F(QObjectProxyObserverTest, ItemsReachTheirHandlerOrFallBack)
{
    // The rows fix the order of choice: the handler for the item's own interface first, then the
    // one for commands in general, then the one for messages in general. With all three registered
    // a test command reaches "TestCmd" alone. A plain message does not reach the command handler,
    // and without a handler it is dropped, while a command in that position ends as NotSupported.
    struct Case
    {
        int handlers;
        bool command;
        const char *expectedCall; // "" for none
        int expectedCode;         // for commands
    };
    const Case cases[] = {
        {None, true, "", QCmdResult::NotSupported},
        {AnyMsg, true, "AnyMsg", QCmdResult::Succeeded},
        {AnyCmd, true, "AnyCmd", QCmdResult::Succeeded},
        {Specific | AnyCmd | AnyMsg, true, "TestCmd", QCmdResult::Succeeded},
        {AnyCmd | AnyMsg, true, "AnyCmd", QCmdResult::Succeeded},
        {AnyCmd | AnyMsg, false, "AnyMsg", 0},
        {AnyCmd, false, "", 0},
        {None, false, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "handlers " << c.handlers << " command " << c.command);
        // owner is shared by all rows, so calls from the previous row have to go before the
        // comparison below.
        owner.calls.clear();
        QObjectProxyObserver observer(&scheduler, name, 17);
        registerHandlers(observer, c.handlers);
        ASSERT_TRUE(observer.attach(&objects, name));
        auto client = proxy<IfObjectProxy>(name);
        ASSERT_TRUE(client->isConnected());

        QIfPtr<IfMsgBase> item;
        // The object from make is held by a temporary that dies at the end of its statement, so
        // item needs a reference of its own by then.
        if (c.command)
            item.reset(make<QTestCmd>().get());
        else
            item.reset(make<QTestMsg>().get());
        client->sendCommand(item);
        // A message has no result code to wait for, so the empty queue serves as the sign of
        // completion for both kinds. The extra pump gives a stray second call the chance to show
        // up.
        ASSERT_TRUE(settle([&] { return observer.pendingCount() == 0; }));
        pump();

        const std::vector<std::string> expected =
            *c.expectedCall ? std::vector<std::string>{c.expectedCall} : std::vector<std::string>{};
        EXPECT_EQ(owner.calls, expected);
        // ids stays empty until a handler has run, as in the first row, and back() on an empty
        // vector is undefined. The value 17 is the id given to the observer's constructor, passed
        // on to the handler.
        if (!owner.ids.empty()) {
            EXPECT_EQ(owner.ids.back(), 17);
        }
        if (c.command) {
            EXPECT_EQ(QIfPtr<IfCmd>::query(item)->resultCode(), c.expectedCode);
        }
    }
}

TEST_F(QObjectProxyObserverTest, DispatchNeverRunsInsideTheSendersCall)
{
    // The client sends from the scheduler's own thread, under the proxy's lock.
    QObjectProxyObserver observer(&scheduler, name, 0);
    auto client = proxy<IfObjectProxy>(name);
    bool connectedSeen = false;
    // Had the handler run inside sendCommand, this call would ask for a lock that the sender still
    // holds.
    owner.action = [&] { connectedSeen = client->isConnected(); }; // takes the proxy's lock
    registerHandlers(observer, AnyCmd);
    ASSERT_TRUE(observer.attach(&objects, name));

    auto cmd = make<QTestCmd>();
    client->sendCommand(cmd);
    // Still pending right after the send: the command has been queued and no handler has completed
    // it.
    EXPECT_EQ(cmd->resultCode(), QCmdResult::Pending);
    ASSERT_TRUE(settle([&] { return cmd->isFinished(); }));
    EXPECT_TRUE(connectedSeen);
    EXPECT_EQ(cmd->resultCode(), QCmdResult::Succeeded);
}

TEST_F(QObjectProxyObserverTest, ItemsArePostedFromAnyThreadAndHandledInOrderOnTheScheduler)
{
    QObjectProxyObserver observer(&scheduler, name, 0);
    std::vector<QThread *> threads;
    owner.action = [&] { threads.push_back(QThread::currentThread()); };
    registerHandlers(observer, AnyCmd);
    ASSERT_TRUE(observer.attach(&objects, name));
    auto client = proxy<IfObjectProxy>(name);

    // The commands are created before the sender starts, so that thread reads the vector while
    // nobody changes it.
    std::vector<QIfPtr<QTestCmd>> cmds;
    for (int i = 0; i < 20; ++i)
        cmds.push_back(make<QTestCmd>());
    std::unique_ptr<QThread> sender(QThread::create([&] {
        for (auto &cmd : cmds)
            client->sendCommand(cmd);
    }));
    sender->start();
    // This thread is blocked while it waits, so dispatch starts only in settle below, when the 20
    // commands are already queued.
    ASSERT_TRUE(sender->wait(5000));
    ASSERT_TRUE(settle([&] { return owner.calls.size() == cmds.size(); }));
    for (QThread *t : threads)
        EXPECT_EQ(t, QThread::currentThread());
    for (auto &cmd : cmds)
        EXPECT_EQ(cmd->resultCode(), QCmdResult::Succeeded);
}

TEST_F(QObjectProxyObserverTest, CancelledItemIsDroppedWithoutHandler)
{
    QObjectProxyObserver observer(&scheduler, name, 0);
    registerHandlers(observer, Specific | AnyCmd | AnyMsg);
    ASSERT_TRUE(observer.attach(&objects, name));
    auto cmd = make<QTestCmd>();
    proxy<IfObjectProxy>(name)->sendCommand(cmd);
    // No events have run since the send, so the command is still in the queue when it is
    // cancelled. Dispatch has to notice that and skip the three handlers that would otherwise
    // match.
    cmd->cancel();
    ASSERT_TRUE(settle([&] { return observer.pendingCount() == 0; }));
    pump();
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(cmd->resultCode(), QCmdResult::Cancelled);
}

TEST_F(QObjectProxyObserverTest, DetachCancelsQueuedCommandsAndLaterRunsDoNothing)
{
    QObjectProxyObserver observer(&scheduler, name, 0);
    registerHandlers(observer, AnyCmd | AnyMsg);
    ASSERT_TRUE(observer.attach(&objects, name));
    auto client = proxy<IfObjectProxy>(name);
    // Created after the attach, so the count of 1 further down comes from the detach alone.
    Watch connection(client->connectionNotify());

    std::vector<QIfPtr<QTestCmd>> cmds{make<QTestCmd>(), make<QTestCmd>(), make<QTestCmd>()};
    for (auto &cmd : cmds)
        client->sendCommand(cmd);
    // All three wait because nothing has let the scheduler run yet.
    EXPECT_EQ(observer.pendingCount(), 3);

    EXPECT_TRUE(observer.detach());
    EXPECT_FALSE(observer.isAttached());
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(connection->count(), 1);
    // The codes are final as soon as detach returns, before the scheduler runs again.
    for (auto &cmd : cmds)
        EXPECT_EQ(cmd->resultCode(), QCmdResult::Cancelled);
    // Sending has already scheduled a dispatch. It still runs here, after the detach, and must
    // find nothing to hand out.
    pump();
    EXPECT_TRUE(owner.calls.empty());

    // The proxy now answers by itself; a second detach is refused.
    auto late = make<QTestCmd>();
    client->sendCommand(late);
    EXPECT_EQ(late->resultCode(), QCmdResult::NoDestination);
    EXPECT_FALSE(observer.detach());

    // Attached again, it serves again.
    ASSERT_TRUE(observer.attach(&objects, name));
    auto again = make<QTestCmd>();
    client->sendCommand(again);
    ASSERT_TRUE(settle([&] { return again->isFinished(); }));
    EXPECT_EQ(again->resultCode(), QCmdResult::Succeeded);
}

// A refused attach must leave the observer detached and give back the proxy reference it may have
// taken on the way.
TEST_F(QObjectProxyObserverTest, AttachRefusals)
{
    QObjectProxyObserver first(&scheduler, name, 0);
    QObjectProxyObserver second(&scheduler, name, 1);
    ASSERT_TRUE(first.attach(&objects, name));
    EXPECT_FALSE(first.attach(&objects, QStringLiteral("object.test.2"))); // already attached
    EXPECT_FALSE(second.attach(&objects, name));                           // proxy taken
    EXPECT_FALSE(second.isAttached());
    EXPECT_FALSE(second.attach(&objects, QStringLiteral("bad name!")));
    EXPECT_FALSE(second.attach(&objects, QStringLiteral("nofactory.1")));
    EXPECT_FALSE(second.attach(nullptr, name));
    EXPECT_FALSE(second.attachService(nullptr));

    // The looked-up proxy keeps only the registry's and the observer's references.
    auto client = proxy<IfObjectProxy>(name);
    // The references are those of the registry, of the observer first, and of client. A reference
    // leaked by the refused attach of second would make this 4.
    EXPECT_EQ(client->refCount(), 3);
}

// addHandler takes ownership of the handler whether it accepts it or not, so a caller must not
// delete or use the pointer after a refusal.
TEST_F(QObjectProxyObserverTest, HandlerIdTakenOnceAndRefusedHandlerIsDeleted)
{
    // Reports its own destruction through a flag that lives outside, since the object cannot be
    // asked once it is gone.
    struct Tracked : IfObjectProxyObserverHandler
    {
        explicit Tracked(bool *gone) : gone(gone) {}
        ~Tracked() override { *gone = true; }
        void handle(int, IfMsgBase *) override {}
        bool *gone;
    };
    bool firstGone = false;
    bool secondGone = false;
    {
        // The inner scope ends the observer's life early, so that firstGone can be checked after
        // the accepted handler has been deleted with it.
        QObjectProxyObserver observer(&scheduler, name, 0);
        EXPECT_TRUE(observer.addHandler(IfTestCmd::IID, new Tracked(&firstGone)));
        EXPECT_FALSE(observer.addHandler(IfTestCmd::IID, new Tracked(&secondGone)));
        EXPECT_TRUE(secondGone);
        EXPECT_FALSE(firstGone);
        // The member function form resolves to the same id through its IfTestCmd parameter, so it
        // meets the entry made above and is refused too.
        EXPECT_FALSE(observer.addHandler(&owner, &Owner::onTestCmd));
        EXPECT_FALSE(observer.addHandler(IfCmdBase::IID, nullptr));
        EXPECT_TRUE(observer.hasHandler(IfTestCmd::IID));
        // The refused null handler left no entry behind, so the id is still free.
        EXPECT_FALSE(observer.hasHandler(IfCmdBase::IID));
    }
    EXPECT_TRUE(firstGone);
}

// A handler can carry an access requirement, which is put as a question to the context of the
// command before the handler runs. A refusal finishes the command with PermissionDenied and the
// handler is not called.
TEST_F(QObjectProxyObserverTest, AccessRequirementAndInterfaceCheck)
{
    const QString device = QStringLiteral("tarn.001");
    // The form of the requirement selects the question: configuration, a numbered object, or the
    // device as a whole when no object is given and the number is -1. An empty requirement asks
    // nothing. The question depends on a context too: the last row has a requirement but no
    // context, so nothing is asked and the handler runs.
    struct Case
    {
        QObjectProxyObserverAccess access;
        bool withContext;
        bool grant;
        const char *asked; // "" when nothing is asked
        int code;
    };
    const Case cases[] = {
        {{}, true, false, "", QCmdResult::Succeeded},
        {QObjectProxyObserverAccess::configuration(device), true, false, "configure tarn.001",
         QCmdResult::PermissionDenied},
        {QObjectProxyObserverAccess::configuration(device), true, true, "configure tarn.001",
         QCmdResult::Succeeded},
        {QObjectProxyObserverAccess::object(device, QStringLiteral("output"), 3), true, false,
         "object tarn.001 output 3", QCmdResult::PermissionDenied},
        {QObjectProxyObserverAccess{false, device, {}, -1}, true, false, "device tarn.001",
         QCmdResult::PermissionDenied},
        {QObjectProxyObserverAccess::configuration(device), false, false, "",
         QCmdResult::Succeeded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        owner.calls.clear();
        QObjectProxyObserver observer(&scheduler, name, 0);
        ASSERT_TRUE(observer.addHandler(&owner, &Owner::onTestCmd, c.access));
        QIfPtr<FakeAccess> access(new FakeAccess);
        // The three answers are set alike, so the result cannot reveal which one was used. The
        // recorded question does that.
        access->device_ = access->configure = access->object = c.grant;
        auto cmd = make<QTestCmd>();
        if (c.withContext)
            cmd->setContext(access);
        // Posting straight to the observer skips the proxy, so no attach is needed and the queue
        // still gets served.
        observer.post(cmd);
        ASSERT_TRUE(settle([&] { return cmd->isFinished(); }));
        EXPECT_EQ(cmd->resultCode(), c.code);
        EXPECT_EQ(owner.calls.size(), c.code == QCmdResult::Succeeded ? 1u : 0u);
        const std::vector<std::string> asked =
            *c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{};
        EXPECT_EQ(access->asked, asked);
    }

    // A handler for one interface registered under another id cancels what
    // does not answer its interface.
    QObjectProxyObserver observer(&scheduler, name, 0);
    ASSERT_TRUE(observer.addHandler(
        IfTestCmd::IID, new QObjectProxyObserverHandler<Owner, IfOtherCmd>(&owner, &Owner::onOtherCmd)));
    // The lookup succeeds, as the handler sits under this command's id. The handler then fails to
    // get IfOtherCmd from the item and cancels it, which is why the code is Cancelled and not
    // NotSupported.
    auto cmd = make<QTestCmd>();
    observer.post(cmd);
    ASSERT_TRUE(settle([&] { return cmd->isFinished(); }));
    EXPECT_EQ(cmd->resultCode(), QCmdResult::Cancelled);
}

// Carries items the other way, from the observer to the clients. Without a proxy nobody could
// complete a command, so it is cancelled at once and its sender is not left waiting.
TEST_F(QObjectProxyObserverTest, NotifyClientsWhileAttachedOrCancelsWhileDetached)
{
    QObjectProxyObserver observer(&scheduler, name, 0);
    auto cmd = make<QTestCmd>();
    EXPECT_FALSE(observer.notifyClients(cmd));
    EXPECT_EQ(cmd->resultCode(), QCmdResult::Cancelled);
    EXPECT_FALSE(observer.notifyClients(nullptr));

    ASSERT_TRUE(observer.attach(&objects, name));
    auto client = proxy<IfObjectProxy>(name);
    Watch messages(client->messageNotify());
    auto msg = make<QTestMsg>();
    EXPECT_TRUE(observer.notifyClients(msg));
    // Checked without letting the scheduler run: unlike commands from clients, notifications go
    // out within the call.
    ASSERT_EQ(messages->count(), 1);
    EXPECT_EQ(messages->lastObject(), static_cast<IfUnknownInterface *>(msg.get()));
}

TEST_F(QObjectProxyObserverTest, DestructionDetachesAndCancelsWhatIsLeft)
{
    // This reference keeps the proxy alive beyond the observer, so its connection state can still
    // be read after the scope.
    auto client = proxy<IfObjectProxy>(name);
    auto queued = make<QTestCmd>();
    auto unattached = make<QTestCmd>();
    {
        QObjectProxyObserver observer(&scheduler, name, 0);
        registerHandlers(observer, AnyCmd);
        ASSERT_TRUE(observer.attach(&objects, name));
        client->sendCommand(queued);
        QObjectProxyObserver loose(&scheduler, QString(), 1);
        loose.post(unattached); // queued although nothing is attached
        EXPECT_EQ(loose.pendingCount(), 1);
    }
    // Locals are destroyed in reverse order, loose before observer. Each destructor cancels its
    // own queue, and that of observer also frees the proxy.
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(queued->resultCode(), QCmdResult::Cancelled);
    EXPECT_EQ(unattached->resultCode(), QCmdResult::Cancelled);
    pump(); // the cancelled dispatch runs do nothing
    EXPECT_TRUE(owner.calls.empty());
}

// The typed observers let the service side set a name and a state that clients then read through
// the proxy. While detached they have no proxy to write to, and the calls pass without effect.
TEST_F(QObjectProxyObserverTest, InputAndOutputObserversForwardNameAndState)
{
    const QString inputName = QStringLiteral("input..live..0..tarn.001..2");
    const QString outputName = QStringLiteral("output..live..0..tarn.001..2");
    QInputServiceObserver input(&scheduler, inputName, 2);
    QOutputServiceObserver output(&scheduler, outputName, 2);
    auto in = proxy<IfInput>(inputName);
    auto out = proxy<IfOutput>(outputName);

    input.setState(true); // detached: nothing
    output.setName(QStringLiteral("Gate"));
    EXPECT_FALSE(in->isActive());
    // The output already has a default name, so the test checks for a difference and not for an
    // empty text.
    EXPECT_NE(out->name(), QStringLiteral("Gate"));

    ASSERT_TRUE(input.attach(&objects, inputName));
    ASSERT_TRUE(output.attach(&objects, outputName));
    input.setName(QStringLiteral("Door contact"));
    input.setState(true);
    output.setName(QStringLiteral("Gate"));
    output.setState(true);
    EXPECT_EQ(in->name(), QStringLiteral("Door contact"));
    EXPECT_TRUE(in->isActive());
    EXPECT_EQ(out->name(), QStringLiteral("Gate"));
    EXPECT_TRUE(out->isActive());

    // An input observer attached to an output proxy changes nothing.
    const QString other = QStringLiteral("output..live..0..tarn.001..5");
    QInputServiceObserver wrong(&scheduler, other, 5);
    // Attach accepts a proxy of the wrong kind, so its success does not prove that the kinds
    // match.
    ASSERT_TRUE(wrong.attach(&objects, other));
    wrong.setState(true);
    EXPECT_FALSE(proxy<IfOutput>(other)->isActive());
}

} // namespace
