/*
 * Drives a QNetworkCmdDispatcher over loopback connections and checks what reaches the remote end,
 * how each command finishes and what the queues log. The fixture builds the application and the
 * dispatcher and connects the plug-ins; a test then enqueues items from its own thread and polls
 * with waitUntil while the network thread works. The remote end is mostly FakeCmdServer, created
 * through the same network manager and sharing its records under a mutex, or a LoopbackPeer on
 * which the test reads and writes raw frames by hand. Server connections must be closed on the
 * network thread before the manager exits.
 */
#include "core/network/qnetworkcmddispatcher.h"

#include "core/app/qcoreutils.h"
#include "core/messaging/qcmdservermessages.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/network/ifnetworkserver.h"
#include "core/network/qnetworkcmddispatcherplugin.h"
#include "tests/core/network/networktesthelpers.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>

using namespace nettest;
using kivtest::waitUntil;

namespace {

// A command server of this system standing in for the remote end: answers
// login messages (accepted when the password is "secret") and keeps the
// commands and messages it receives.
class FakeCmdServer : public IfNetworkServerObserver, public IfCmdSocketObserver
{
public:
    struct Received
    {
        // The socket id passed to the callback. QueuesWorkInParallelAndInOrder counts the distinct
        // values to show that no two items shared a connection.
        int connection;
        QString objectName;
        // Held through the common base so that commands and messages fit one list. The entry keeps
        // the object for later use: command() hands out a bare pointer that relies on it.
        QIfPtr<IfMsgBase> item;
    };

    // Files the socket under its own id, the number that later callbacks pass as socketId.
    // onMessage() finds the socket to answer on this way, and closeAll() the ones to close.
    void onAccepted(int, IfUnknownObject *socket) override
    {
        auto cmdSocket = QIfPtr<IfCmdSocket>::query(socket);
        QMutexLocker locker(&m_lock);
        m_sockets.insert(cmdSocket->id(), cmdSocket);
    }
    void onStateChanged(int, int) override { }

    void onCommand(int socketId, const QString &objectName, IfCmd *cmd) override
    {
        QMutexLocker locker(&m_lock);
        m_received.append({socketId, objectName, QIfPtr<IfMsgBase>(cmd)});
    }
    void onFrame(int, int, const char *, int) override { }
    // A login is answered and noted in m_logins but never enters m_received, so the counts the
    // tests wait for leave logins out: a login followed by one command gives a size of 1.
    void onMessage(int socketId, const QString &objectName, IfMsg *msg) override
    {
        if (auto login = QIfPtr<IfNetLoginMsg>::query(msg)) {
            const auto *data = static_cast<QNetLoginData *>(login->data());
            QIfPtr<QNetLoginStatusMsg> status(new QNetLoginStatusMsg);
            // Only the password decides: "admin/secret" is accepted and "admin/wrong" refused,
            // whatever the user name is.
            static_cast<QNetLoginStatus *>(status->data())->status = data->password == "secret";
            QMutexLocker locker(&m_lock);
            m_logins.append(data->login + u'/' + data->password);
            // value() yields a null pointer for an id not in the hash, so a login arriving after
            // closeAll() has emptied it is noted but gets no answer.
            if (auto socket = m_sockets.value(socketId))
                socket->sendMessage(QString(), status);
            return;
        }
        QMutexLocker locker(&m_lock);
        m_received.append({socketId, objectName, QIfPtr<IfMsgBase>(msg)});
    }

    // Returns a copy, so the caller can walk the list without the lock while further items arrive.
    QList<Received> received()
    {
        QMutexLocker locker(&m_lock);
        return m_received;
    }
    // Object names in order of arrival. Takes no lock itself, because received() does and a QMutex
    // must not be locked twice by one thread.
    QStringList objects()
    {
        QStringList out;
        for (const Received &r : received())
            out.append(r.objectName);
        return out;
    }
    QStringList logins()
    {
        QMutexLocker locker(&m_lock);
        return m_logins;
    }
    // The first item with this name, borrowed from m_received. Null when nothing of that name has
    // arrived or when the item is a message and not a command, so the tests wait for the expected
    // count before they dereference the result.
    IfCmd *command(const QString &objectName)
    {
        for (const Received &r : received()) {
            if (r.objectName == objectName)
                return QIfPtr<IfCmd>::query(r.item).get();
        }
        return nullptr;
    }
    // Both callers go through net->run(), so the sockets are closed on the network thread.
    // Emptying the hash makes a second call do nothing.
    void closeAll()
    {
        QMutexLocker locker(&m_lock);
        for (const auto &socket : std::as_const(m_sockets))
            socket->close();
        m_sockets.clear();
    }

private:
    // Guards the three containers below: the server callbacks fill them while the test thread
    // polls them.
    QMutex m_lock;
    QHash<int, QIfPtr<IfCmdSocket>> m_sockets;
    QList<Received> m_received;
    QStringList m_logins;
};

class DispatcherTest : public ::testing::Test
{
protected:
    // Derived fixtures override this to pass other arguments, which must be in place before
    // setUpWith() makes the dispatcher.
    void SetUp() override { setUpWith({}); }

    void setUpWith(const QStringList &arguments)
    {
        net = std::make_unique<NetworkFixture>(arguments);
        // As the core application does: made at "> Network start", plug-in
        // added while the thread runs, plug-ins connected at "> load".
        dispatcher = std::make_unique<QNetworkCmdDispatcher>(&net->app);
        net->manager->connectPlugins();
    }

    // The order matters: the server is stopped while the network thread can still run the call,
    // then the thread ends, then the dispatcher goes, and last the fixture owning the application
    // it was built on. ItemsLeftAtTheEndAreCancelled has done the first three steps by itself;
    // then the server is null, and resetting the empty dispatcher does nothing.
    void TearDown() override
    {
        if (server)
            stopServer();
        net->manager->exit();
        dispatcher.reset();
        net.reset();
    }

    // Closes the server's connections and stops it, on the network thread.
    void stopServer()
    {
        net->run([&] {
            serverSide.closeAll();
            server->stop();
            // Dropping the pointer here gives the server up on the network thread and tells
            // TearDown() that nothing is left to stop.
            server.clear();
        });
    }

    // Listens on port 0, which lets the system choose a free port, and reads the real one back
    // afterwards. The result comes from a local the lambda writes, so it relies on run() returning
    // only when the lambda has finished.
    quint16 startServer()
    {
        quint16 port = 0;
        net->run([&] {
            // serverSide is passed twice because it observes both the server and the command
            // sockets.
            net->manager->serverFactory()->createCmdServer(1, &serverSide, &serverSide,
                                                           server.put(), false);
            server->listenOn("127.0.0.1", 0);
            port = server->port();
        });
        return port;
    }

    // Enqueues a SetOutput that switches on and returns it, so that the test can watch
    // isFinished() and resultCode(). Without further arguments there is no login and the timeout
    // is 5000 ms.
    QIfPtr<QSetOutput> enqueueOutput(const QString &object, const QString &host, int port,
                                     const QString &user = {}, const QString &password = {},
                                     int mode = QNetworkCmdLogin::Message, qint64 timeout = 5000)
    {
        QIfPtr<QSetOutput> cmd(new QSetOutput);
        static_cast<QSetOutputRequest *>(cmd->request())->on = true;
        dispatcher->enqueue(object, cmd, host, port, user, password, timeout, mode, 0);
        return cmd;
    }

    QStringList queueLog() { return net->app.recordingLog().lines().filter("|Queue "); }

    // The queue's last two lines are the sending of `object` and the text the
    // system gave for the end of its connection: not empty, not the queue's
    // own "Closed".
    static ::testing::AssertionResult endsWithSystemText(const QStringList &lines,
                                                         const QString &prefix, const char *object)
    {
        const auto failure = [&] {
            return ::testing::AssertionFailure() << lines.join(QLatin1Char('\n')).toStdString();
        };
        const QString queue = prefix + QStringLiteral("Queue 0:");
        // The size is tested first because at(size - 2) is out of range on a shorter list. That
        // happens in normal use, as the check is polled before the lines are there.
        if (lines.size() < 2
            || lines.at(lines.size() - 2)
                != queue + QStringLiteral("Sending command `SetOutput` to `%1` ...").arg(QLatin1String(object))
            || !lines.last().startsWith(queue))
            return failure();
        // What follows "Queue 0:" in the last line. "End of file" passes; "Closed", blanks or
        // another "Sending" line do not.
        const QString text = lines.last().mid(queue.size());
        if (text.trimmed().isEmpty() || text == QStringLiteral("Closed") || text.startsWith(QStringLiteral("Sending")))
            return failure();
        return ::testing::AssertionSuccess();
    }

    // Members are destroyed in reverse order, so even without TearDown() the server would go
    // before the observer it was given and the dispatcher before its application.
    std::unique_ptr<NetworkFixture> net;
    std::unique_ptr<QNetworkCmdDispatcher> dispatcher;
    FakeCmdServer serverSide;
    QIfPtr<IfNetworkServer> server;
};

class ThreeQueuesTest : public DispatcherTest
{
protected:
    void SetUp() override { setUpWith({"-networkCmdQueues", "3"}); }
};

// Seven items over three queues: 0, 3 and 6 are expected on queue 0, each sent only when the one
// before it has finished, while the other queues go on independently.
TEST_F(ThreeQueuesTest, QueuesWorkInParallelAndInOrder)
{
    const quint16 port = startServer();
    QList<QIfPtr<QSetOutput>> cmds;
    for (int k = 0; k < 7; ++k)
        cmds.append(enqueueOutput(QStringLiteral("output.%1").arg(k), "127.0.0.1", port));

    // One item of each queue at a time: 0, 1 and 2 at once on their own connections.
    ASSERT_TRUE(waitUntil([&] { return serverSide.received().size() == 3; }));
    QStringList first = serverSide.objects();
    // The three connections race, so their order of arrival is not fixed and only the set can be
    // compared.
    first.sort();
    EXPECT_EQ(first, (QStringList {"output.0", "output.1", "output.2"}));
    // Nothing signals that an item was held back, so a fourth one gets 100 ms to show up wrongly.
    QThread::msleep(100);
    EXPECT_EQ(serverSide.received().size(), 3);

    // Finishing one item of queue 0 lets its next item (3) go.
    serverSide.command("output.0")->complete(true);
    ASSERT_TRUE(waitUntil([&] { return serverSide.received().size() == 4; }));
    EXPECT_EQ(serverSide.objects().last(), "output.3");
    // Needs no wait of its own: item 3 can only have been sent after item 0 had finished.
    EXPECT_EQ(cmds[0]->resultCode(), QCmdResult::Succeeded);

    for (const char *object : {"output.3", "output.1", "output.2"})
        serverSide.command(object)->complete(true);
    ASSERT_TRUE(waitUntil([&] { return serverSide.received().size() == 7; }));
    // Only the order within queue 0 is certain; items 4 and 5 may arrive before or after 6.
    EXPECT_GT(serverSide.objects().indexOf("output.6"), serverSide.objects().indexOf("output.3"));
    for (const char *object : {"output.4", "output.5", "output.6"})
        serverSide.command(object)->complete(true);
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(cmds.begin(), cmds.end(), [](auto &c) { return c->isFinished(); });
    }));
    for (const auto &cmd : cmds)
        EXPECT_EQ(cmd->resultCode(), QCmdResult::Succeeded);

    // Every item had a connection of its own.
    QSet<int> connections;
    // The set folds equal ids, so a size of 7 for seven items means that none was reused.
    for (const auto &r : serverSide.received())
        connections.insert(r.connection);
    EXPECT_EQ(connections.size(), 7);
}

// Takes three commands through three endings: completed by the server, cut off by the server, and
// reset by a peer that never read the whole command.
TEST_F(DispatcherTest, CommandWithoutLoginIsSentAtOnceAndLogged)
{
    const quint16 port = startServer();
    auto cmd = enqueueOutput("output.1", "127.0.0.1", port);
    ASSERT_TRUE(waitUntil([&] { return serverSide.received().size() == 1; }));
    EXPECT_TRUE(serverSide.logins().isEmpty());
    EXPECT_EQ(serverSide.received().first().item->peerAddress(), "127.0.0.1");
    serverSide.command("output.1")->complete(true);
    ASSERT_TRUE(waitUntil([&] { return cmd->isFinished(); }));
    EXPECT_EQ(cmd->resultCode(), QCmdResult::Succeeded);

    // Log lines carry the command type and the address, so the port in the prefix separates this
    // server's lines from those of the peer used further down.
    const QString prefix = QStringLiteral("SetOutput|127.0.0.1:%1|").arg(port);
    // The finish closes the socket itself: no "Closed" line for it.
    EXPECT_EQ(queueLog(),
              (QStringList {prefix + "Queue 0:Connecting ...",
                            prefix + "Queue 0:Sending command `SetOutput` to `output.1` ..."}));

    // A connection the server ends is logged with the system's text, whatever
    // that is ("End of file" for an orderly close, "Connection reset by peer"
    // when the close finds data unread, ...): one line after the sending,
    // neither the dispatcher's own "Closed" nor empty.
    const int answerMs = 5000 * kivtest::timeScale(); // longer than the test waits
    auto second = enqueueOutput("output.2", "127.0.0.1", port, {}, {}, QNetworkCmdLogin::Message,
                                answerMs);
    ASSERT_TRUE(waitUntil([&] { return serverSide.received().size() == 2; }));
    net->run([&] { serverSide.closeAll(); });
    ASSERT_TRUE(waitUntil([&] { return second->isFinished(); }));
    EXPECT_EQ(second->resultCode(), QCmdResult::SocketError);
    // The socket fails the command as it closes; the queue logs the close
    // when it hears of it, which may be a moment later.
    EXPECT_TRUE(waitUntil([&] { return bool(endsWithSystemText(queueLog(), prefix, "output.2")); }));
    // Asked again outside the wait because the bool there loses the message; this one prints the
    // log lines when it fails.
    EXPECT_TRUE(endsWithSystemText(queueLog(), prefix, "output.2"));

    // A peer that closes with the command unread resets the connection: the
    // system says so in other words.
    kivtest::LoopbackPeer peer;
    ASSERT_TRUE(peer.listen());
    auto third = enqueueOutput("output.3", "127.0.0.1", peer.port(), {}, {},
                               QNetworkCmdLogin::Message, answerMs);
    ASSERT_TRUE(peer.accept(answerMs));
    // Reading one byte proves that the command is on its way. If the peer closed earlier, the
    // command could fail before it was sent and would then end as Cancelled instead of
    // SocketError.
    ASSERT_EQ(peer.receive(1, answerMs).size(), 1); // the rest stays unread
    peer.close();
    ASSERT_TRUE(waitUntil([&] { return third->isFinished(); }));
    EXPECT_EQ(third->resultCode(), QCmdResult::SocketError);
    const QString peerPrefix = QStringLiteral("SetOutput|127.0.0.1:%1|").arg(peer.port());
    EXPECT_TRUE(waitUntil([&] { return bool(endsWithSystemText(queueLog(), peerPrefix, "output.3")); }));
    EXPECT_TRUE(endsWithSystemText(queueLog(), peerPrefix, "output.3"));
}

// An accepted login lets the command follow on the connection; a refused one finishes it with
// PermissionDenied without sending it, so the server still holds one item at the end.
TEST_F(DispatcherTest, LoginByMessage)
{
    const quint16 port = startServer();
    auto accepted = enqueueOutput("output.1", "127.0.0.1", port, "admin", "secret");
    ASSERT_TRUE(waitUntil([&] { return serverSide.received().size() == 1; }));
    serverSide.command("output.1")->complete(true);
    ASSERT_TRUE(waitUntil([&] { return accepted->isFinished(); }));
    EXPECT_EQ(accepted->resultCode(), QCmdResult::Succeeded);

    auto refused = enqueueOutput("output.2", "127.0.0.1", port, "admin", "wrong");
    ASSERT_TRUE(waitUntil([&] { return refused->isFinished(); }));
    EXPECT_EQ(refused->resultCode(), QCmdResult::PermissionDenied);
    EXPECT_EQ(serverSide.logins(), (QStringList {"admin/secret", "admin/wrong"}));
    EXPECT_EQ(serverSide.received().size(), 1);
    EXPECT_TRUE(queueLog().contains(
        QStringLiteral("SetOutput|127.0.0.1:%1|Queue 0:Wrong login!").arg(port)));
}

// Plays the server by hand. A frame is a header of two 32-bit integers, the type and the body
// size, followed by the body: the login is type 20 with 60 bytes, and its answer is type 21.
TEST_F(DispatcherTest, RawLogin)
{
    struct Case
    {
        QByteArray reply;
        int expected;
    };
    // Builds a 32-byte answer with the result at offset 28. The filler is not zero, so reading the
    // result from a wrong place would not give the 0 that means accepted.
    auto reply = [](qint32 result) { return QByteArray(28, 'r') + int32Bytes(result); };
    const Case cases[] = {
        {reply(0), QCmdResult::Succeeded},
        {reply(3), QCmdResult::PermissionDenied},
        {QByteArray(10, 0), QCmdResult::PermissionDenied}, // too short to hold a result
    };
    for (const Case &c : cases) {
        kivtest::LoopbackPeer peer;
        ASSERT_TRUE(peer.listen());
        // Longer than the 30-byte field, so that the cut shows: 29 characters stay and one byte is
        // left for the terminator.
        const QString user(35, u'u');
        auto cmd = enqueueOutput("output.1", "127.0.0.1", peer.port(), user, "pw",
                                 QNetworkCmdLogin::Raw);
        ASSERT_TRUE(peer.accept());
        const QByteArray login = peer.receive(8 + 60);
        ASSERT_EQ(readInt32(login, 0), 20);
        ASSERT_EQ(readInt32(login, 4), 60);
        // Cut to 29 characters, zero-terminated; the password at offset 30.
        EXPECT_EQ(login.mid(8, 30), QByteArray(29, 'u') + QByteArray(1, 0));
        // The user fills bytes 8 to 37 of the frame, so the password starts at 38; its two
        // characters are padded with 28 zero bytes.
        EXPECT_EQ(login.mid(38, 30), QByteArray("pw") + QByteArray(28, 0));

        ASSERT_TRUE(peer.send(frame(21, c.reply)));
        // Only an accepted login is followed by the command. Its completion repeats the first 16
        // bytes of the request body and adds the result, here 1, which the command reports as
        // Succeeded.
        if (c.expected == QCmdResult::Succeeded) {
            const QByteArray header = peer.receive(8);
            ASSERT_EQ(readInt32(header, 0), QCmdSocketFrame::Request);
            const QByteArray body = peer.receive(readInt32(header, 4));
            ASSERT_TRUE(
                peer.send(frame(QCmdSocketFrame::Completion, body.left(16) + int32Bytes(1))));
        }
        ASSERT_TRUE(waitUntil([&] { return cmd->isFinished(); }));
        EXPECT_EQ(cmd->resultCode(), c.expected);
        // Holds for all three cases: the connection is not kept after the item, whether the login
        // was accepted or not.
        EXPECT_TRUE(peer.waitForClose());
    }
}

// A host of the form "@relay@target@number" makes the dispatcher connect to the relay and put the
// other two parts into the login record. The 792 bytes are the target name at 0, the number at
// 256, two zero bytes at 260, the user at 262, the password at 518 and 18 zero bytes from 774.
TEST_F(DispatcherTest, RelayLoginGoesToTheRelayHost)
{
    kivtest::LoopbackPeer peer;
    ASSERT_TRUE(peer.listen());
    const QString user(130, u'x');
    auto cmd = enqueueOutput("output.1", "@127.0.0.1@target@42", peer.port(), user, "pass");
    ASSERT_TRUE(peer.accept());
    const QByteArray login = peer.receive(8 + 792);
    ASSERT_EQ(readInt32(login, 0), 0);
    ASSERT_EQ(readInt32(login, 4), 792);
    const QByteArray record = login.mid(8);
    char name[QCoreUtils::NameFieldSize];
    std::memcpy(name, record.constData(), sizeof name);
    EXPECT_EQ(QCoreUtils::fromUtf16Field(name), "target");
    EXPECT_EQ(readInt32(record, 256), 42);
    EXPECT_EQ(record.mid(260, 2), QByteArray(2, 0));
    char field[QCoreUtils::NameFieldSize];
    std::memcpy(field, record.constData() + 262, sizeof field);
    EXPECT_EQ(QCoreUtils::fromUtf16Field(field), QString(127, u'x')); // cut to 127 units
    std::memcpy(field, record.constData() + 518, sizeof field);
    EXPECT_EQ(QCoreUtils::fromUtf16Field(field), "pass");
    EXPECT_EQ(record.mid(774), QByteArray(18, 0));
    // Compares the bytes on the wire with the static builder, which ties the two together for the
    // whole record, the padding after each name included.
    EXPECT_EQ(record,
              QNetworkCmdDispatcherPlugin::relayLoginRecord("@127.0.0.1@target@42", user, "pass"));

    // The relay answers like a raw login.
    ASSERT_TRUE(peer.send(frame(21, QByteArray(32, 0))));
    // The arrival of a request header shows that the command was sent. The close has to come after
    // it for SocketError to be the expected result.
    const QByteArray header = peer.receive(8);
    EXPECT_EQ(readInt32(header, 0), QCmdSocketFrame::Request);
    peer.close();
    ASSERT_TRUE(waitUntil([&] { return cmd->isFinished(); }));
    EXPECT_EQ(cmd->resultCode(), QCmdResult::SocketError); // ended after it was sent
    EXPECT_FALSE(queueLog().join('\n').contains("Sending login"));
}

// Whatever goes wrong before the command is sent, a refused connection or an unknown login mode,
// ends it as Cancelled; SocketError is for commands already under way.
TEST_F(DispatcherTest, FailuresBeforeSendingCancel)
{
    const RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    auto refused = enqueueOutput("output.1", "127.0.0.1", closed.port());
    ASSERT_TRUE(waitUntil([&] { return refused->isFinished(); }));
    EXPECT_EQ(refused->resultCode(), QCmdResult::Cancelled);

    const quint16 port = startServer();
    auto badMode = enqueueOutput("output.2", "127.0.0.1", port, "admin", "secret", 7);
    ASSERT_TRUE(waitUntil([&] { return badMode->isFinished(); }));
    EXPECT_EQ(badMode->resultCode(), QCmdResult::Cancelled);
    EXPECT_TRUE(serverSide.logins().isEmpty());

    // A message with a bad mode cannot be cancelled; the queue still goes on.
    QIfPtr<QPtzMoveMsg> msg(new QPtzMoveMsg);
    // The message has no result to look at, so the proof is indirect: there is one queue, and
    // output.3 can only arrive once this item has given up its place.
    dispatcher->enqueue("video.1", msg, "127.0.0.1", port, {}, {}, 5000, 9, 0);
    auto next = enqueueOutput("output.3", "127.0.0.1", port);
    ASSERT_TRUE(waitUntil([&] { return serverSide.received().size() == 1; }));
    EXPECT_EQ(serverSide.objects(), QStringList {"output.3"});
    serverSide.command("output.3")->complete(true);
    ASSERT_TRUE(waitUntil([&] { return next->isFinished(); }));
}

// The test never answers video.1, yet output.9 follows on the same queue: the acknowledgement of
// the message is enough to end its turn.
TEST_F(DispatcherTest, AcknowledgedMessageFinishesTheSlot)
{
    const quint16 port = startServer();
    QIfPtr<QPtzMoveMsg> msg(new QPtzMoveMsg);
    static_cast<QPtzMove *>(msg->data())->panSpeed = 4;
    // The server acknowledges its login message too: that must not end the slot.
    dispatcher->enqueue("video.1", msg, "127.0.0.1", port, "admin", "secret", 5000, 0, 0);
    auto after = enqueueOutput("output.9", "127.0.0.1", port);
    ASSERT_TRUE(waitUntil([&] { return serverSide.received().size() == 2; }));
    EXPECT_EQ(serverSide.objects(), (QStringList {"video.1", "output.9"}));
    // The list stores the base type, so the message face has to be queried back before the speed
    // can be compared with the 4 that was sent.
    auto move = QIfPtr<IfMsg>::query(serverSide.received().first().item);
    EXPECT_EQ(static_cast<QPtzMove *>(move->data())->panSpeed, 4);
    EXPECT_TRUE(queueLog().contains(
        QStringLiteral("PtzMoveMsg|127.0.0.1:%1|Queue 0:Sending message ...").arg(port)));
    serverSide.command("output.9")->complete(true);
    ASSERT_TRUE(waitUntil([&] { return after->isFinished(); }));
}

// With one queue, output.1 is under way and output.2 still waits behind it. The checks come after
// the dispatcher is gone, which works because the test holds its own pointers to both commands.
TEST_F(DispatcherTest, ItemsLeftAtTheEndAreCancelled)
{
    const quint16 port = startServer();
    auto inFlight = enqueueOutput("output.1", "127.0.0.1", port);
    auto queued = enqueueOutput("output.2", "127.0.0.1", port);
    ASSERT_TRUE(waitUntil([&] { return serverSide.received().size() == 1; }));
    stopServer();
    // Stop everything without a disconnect first, as at "> Network exit".
    net->manager->exit();
    dispatcher.reset();
    EXPECT_TRUE(inFlight->isFinished());
    EXPECT_EQ(queued->resultCode(), QCmdResult::Cancelled);
}

class NoQueuesTest : public DispatcherTest
{
protected:
    void SetUp() override { setUpWith({"-networkCmdQueues", "0"}); }
};

// A count of 0 would leave no queue to take an item. Besides the reported count, a command is run
// to its end to show that the one queue works.
TEST_F(NoQueuesTest, AQueueCountBelowOneMeansOne)
{
    EXPECT_EQ(dispatcher->queueCount(), 1);
    const quint16 port = startServer();
    auto cmd = enqueueOutput("output.1", "127.0.0.1", port);
    ASSERT_TRUE(waitUntil([&] { return serverSide.received().size() == 1; }));
    serverSide.command("output.1")->complete(true);
    ASSERT_TRUE(waitUntil([&] { return cmd->isFinished(); }));
}

} // namespace
