/*
 * Runs a network server over loopback: listening, accepting, failing, stopping and carrying
 * commands. Calls on servers and sockets go through net.run(), while the test body polls with
 * waitUntil() until the recorders hold what it expects. ServerRecorder collects accepted sockets
 * and state changes, and MsgRecorder or CmdRecorder collects the traffic. The references in
 * ServerRecorder keep accepted sockets open, so they have to be closed and dropped before the
 * fixture goes.
 */
#include "core/network/qnetworkserver.h"

#include "core/messaging/qgeneralmessages.h"
#include "core/network/ifnetworkmanager.h"
#include "tests/core/network/networktesthelpers.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

using namespace nettest;
using kivtest::waitUntil;

namespace {

class ServerRecorder : public IfNetworkServerObserver
{
public:
    void onAccepted(int serverId, IfUnknownObject *socket) override
    {
        QMutexLocker locker(&lock);
        serverIds.append(serverId);
        // With keep off no reference is taken here, so the socket's life ends with whoever else
        // holds it.
        if (keep)
            sockets.append(QIfPtr<IfUnknownObject>(socket));
    }
    void onStateChanged(int, int state) override
    {
        QMutexLocker locker(&lock);
        states.append(state);
    }
    // Ids and sockets are appended under one lock, so with keep on, a count of n means sockets[n -
    // 1] exists. Counting ids also works with keep off.
    int acceptedCount()
    {
        QMutexLocker locker(&lock);
        return int(serverIds.size());
    }

    QMutex lock;
    bool keep = true;
    QList<int> serverIds;
    QList<QIfPtr<IfUnknownObject>> sockets;
    QList<int> states;
};

class NetworkServerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The server stops first, so that the socket list does not grow while it is walked. It may
        // be null if a test failed before creating it.
        net.run([this] {
            if (server)
                server->stop();
            server.clear();
            // Message and command sockets share this list; the query for the interface a socket
            // lacks gives null, so one loop closes both kinds.
            for (const auto &s : observer.sockets) {
                if (auto msg = QIfPtr<IfMsgSocket>::query(s))
                    msg->close();
                if (auto c = QIfPtr<IfCmdSocket>::query(s))
                    c->close();
            }
            observer.sockets.clear();
        });
    }

    // Starts message server 4 on a port picked by the system and returns that port. A failing
    // ASSERT leaves just the lambda, not the test, so the result is then 0 and callers have to
    // check it.
    quint16 listenMsgServer()
    {
        quint16 port = 0;
        net.run([&] {
            ASSERT_TRUE(net.manager->serverFactory()->createMsgServer(4, &observer, &sockets,
                                                                      server.put(), false));
            EXPECT_TRUE(server->listenOn("127.0.0.1", 0));
            port = server->port();
        });
        return port;
    }

    NetworkFixture net;
    ServerRecorder observer;
    MsgRecorder sockets;
    // Declared last and so destroyed first: the server was given plain pointers to the two
    // recorders above.
    QIfPtr<IfNetworkServer> server;
};

TEST_F(NetworkServerTest, AcceptedConnectionsBecomeNumberedMessageSockets)
{
    const quint16 port = listenMsgServer();
    ASSERT_NE(port, 0);
    EXPECT_EQ(observer.states, QList<int> {QNetworkServerState::Listening});

    kivtest::LoopbackPeer first, second;
    ASSERT_TRUE(first.connectTo(port));
    // Waiting here before the second peer connects fixes the numbering: first becomes socket 1,
    // second socket 2.
    ASSERT_TRUE(waitUntil([&] { return observer.acceptedCount() == 1; }));
    ASSERT_TRUE(second.connectTo(port));
    ASSERT_TRUE(waitUntil([&] { return observer.acceptedCount() == 2; }));
    EXPECT_EQ(observer.serverIds, (QList<int> {4, 4}));

    ASSERT_TRUE(first.send(frame(1, "one")));
    ASSERT_TRUE(second.send(frame(2, "two")));
    ASSERT_TRUE(waitUntil([&] { return sockets.frames().size() == 2; }));
    // Packs socket id and frame type into one number: type 1 on socket 1 gives 11, type 2 on
    // socket 2 gives 22. Swapped sockets would give 12 and 21. Sorting is needed because arrival
    // order between two connections is not fixed.
    QList<int> ids;
    for (const ReceivedFrame &f : sockets.frames())
        ids.append(f.socketId * 10 + f.type);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int> {11, 22}));
    // Started before they were handed over.
    EXPECT_EQ(sockets.states(),
              (QList<int> {QMsgSocketState::Connected, QMsgSocketState::Connected}));

    // The accepted socket sends too.
    net.run([&] { QIfPtr<IfMsgSocket>::query(observer.sockets[0])->send(3, "back", 4); });
    // 12 bytes are the whole frame: 4 of payload and 8 of framing.
    EXPECT_EQ(first.receive(12), frame(3, "back"));
}

TEST_F(NetworkServerTest, SocketNotKeptByTheObserverIsClosed)
{
    // Set before listening, so that the first accept already sees it.
    observer.keep = false;
    const quint16 port = listenMsgServer();
    kivtest::LoopbackPeer peer;
    ASSERT_TRUE(peer.connectTo(port));
    EXPECT_TRUE(peer.waitForClose());
}

TEST_F(NetworkServerTest, PortInUseFails)
{
    const quint16 port = listenMsgServer();
    ServerRecorder otherObserver;
    QIfPtr<IfNetworkServer> other;
    // These start at values the checks below reject, so a lambda that did nothing could not pass.
    bool ok = true;
    int state = -1;
    QByteArray error;
    net.run([&] {
        net.manager->serverFactory()->createMsgServer(5, &otherObserver, nullptr, other.put(),
                                                      false);
        ok = other->listen(port);
        state = other->state();
        error = other->errorText();
        // Released inside net.run(), after the results are copied out, so that no reference is
        // left for the test body to drop.
        other.clear();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(state, QNetworkServerState::Error);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(otherObserver.states, QList<int> {QNetworkServerState::Error});
}

TEST_F(NetworkServerTest, BadAddressFailsAndSecureIsRefused)
{
    bool ok = true;
    bool secure = true;
    net.run([&] {
        ASSERT_TRUE(net.manager->serverFactory()->createCmdServer(1, &observer, nullptr,
                                                                  server.put(), false));
        ok = server->listenOn("not an address", 0);
        IfNetworkServer *none = nullptr;
        // Becomes true if the call reports success or hands out an object; a proper refusal must
        // do neither.
        secure = net.manager->serverFactory()->createMsgServer(2, &observer, nullptr, &none, true)
            || none != nullptr;
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(secure);
    // One entry, from the bad address: the refused secure server shares this observer and reports
    // no state.
    EXPECT_EQ(observer.states, QList<int> {QNetworkServerState::Error});
}

TEST_F(NetworkServerTest, StopEndsListeningAndReportsNothingMore)
{
    const quint16 port = listenMsgServer();
    int state = -1;
    net.run([&] { server->stop(); });
    // Leaves time for the aborted accept to finish; without the pause a late error could arrive
    // after the checks.
    QThread::msleep(50);
    net.run([&] { state = server->state(); });
    // The aborted accept does not turn the stop into an error.
    EXPECT_EQ(state, QNetworkServerState::Stopped);
    EXPECT_EQ(observer.states,
              (QList<int> {QNetworkServerState::Listening, QNetworkServerState::Stopped}));
    kivtest::LoopbackPeer peer;
    EXPECT_FALSE(peer.connectTo(port, 500));

    // It can listen again.
    bool ok = false;
    net.run([&] { ok = server->listenOn("127.0.0.1", 0); });
    EXPECT_TRUE(ok);
}

// Commands between two command sockets of this system: one made by the
// socket factory, one accepted by a command server.
TEST_F(NetworkServerTest, CommandServerServesCommandsBothWays)
{
    CmdRecorder serverSide;
    CmdRecorder clientSide;
    // The cast holds because this test sends nothing but QSetOutput commands.
    serverSide.commandHandler = [](IfCmd *received) {
        if (static_cast<QSetOutputRequest *>(received->request())->on)
            received->complete(true);
        // otherwise left pending: the client cancels it
    };
    quint16 port = 0;
    QIfPtr<IfCmdSocket> client;
    net.run([&] {
        ASSERT_TRUE(net.manager->serverFactory()->createCmdServer(6, &observer, &serverSide,
                                                                  server.put(), false));
        ASSERT_TRUE(server->listen(0));
        port = server->port();
        ASSERT_TRUE(
            net.manager->socketFactory()->createCmdSocket(1, &clientSide, client.put(), false));
        client->connectToHost("localhost", port);
    });
    // The accepted socket has to be in the list before sockets[0] is used further down.
    ASSERT_TRUE(waitUntil([&] { return observer.acceptedCount() == 1; }));

    QIfPtr<QSetOutput> on(new QSetOutput);
    static_cast<QSetOutputRequest *>(on->request())->on = true;
    QIfPtr<QSetOutput> off(new QSetOutput);
    net.run([&] {
        client->sendCommand("output.1", on);
        client->sendCommand("output.2", off);
    });
    // Both conditions matter: "on" may finish before the second command arrives, and commands()[1]
    // is read below.
    ASSERT_TRUE(waitUntil([&] { return on->isFinished() && serverSide.commands().size() == 2; }));
    EXPECT_EQ(on->resultCode(), QCmdResult::Succeeded);
    EXPECT_EQ(serverSide.commandObjects(), (QStringList {"output.1", "output.2"}));

    // Cancelling on the client ends the server's copy with the same code.
    off->cancel();
    ASSERT_TRUE(waitUntil([&] { return serverSide.commands()[1]->isFinished(); }));
    EXPECT_EQ(serverSide.commands()[1]->resultCode(), QCmdResult::Cancelled);

    // The server side sends a command the other way.
    QIfPtr<QSetOutput> back(new QSetOutput);
    // Installed before the command is sent, so that it is there when the command arrives. The
    // failure code then travels back to the sender's object.
    clientSide.commandHandler = [](IfCmd *received) { received->fail(QCmdResult::NotSupported); };
    net.run(
        [&] { QIfPtr<IfCmdSocket>::query(observer.sockets[0])->sendCommand("output.3", back); });
    ASSERT_TRUE(waitUntil([&] { return back->isFinished(); }));
    EXPECT_EQ(back->resultCode(), QCmdResult::NotSupported);

    // Both ends are closed here because the two CmdRecorders are locals, gone by the time TearDown
    // runs.
    net.run([&] {
        client->close();
        client.clear();
        QIfPtr<IfCmdSocket>::query(observer.sockets[0])->close();
        observer.sockets.clear();
    });
}

} // namespace
