/*
 * Tests the command socket against a loopback peer that reads and writes raw frames, so the wire
 * format is checked byte by byte from outside. The fixture wraps a plain message socket in a
 * command socket, and socket calls go through net.run to the network thread while the test thread
 * plays the peer. What the socket sends is read back with readFrame; what it reports to its
 * observer is collected in the recorder. Requests travel both ways and are matched to their
 * completions by a 16-byte id. Results arrive asynchronously, so tests wait for a condition before
 * they check it, and use a period of silence to show that nothing was sent.
 */
#include "core/network/qcmdsocket.h"

#include "core/messaging/qcmdservermessages.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/network/qnetworkscheduler.h"
#include "tests/core/network/networktesthelpers.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

using namespace nettest;
using kivtest::waitUntil;

namespace {

// Differs from the name in a frame, whose prefix counts bytes: "pw" is written here as 2 and then
// four bytes.
QByteArray utf16Text(const QString &text) // a record text: unit count, then units
{
    QByteArray out = int32Bytes(qint32(text.size()));
    // The first four bytes of utf16Name are its own length prefix, which the unit count above
    // replaces.
    out += utf16Name(text).mid(4);
    return out;
}

// The binary response record of NetGetCmdClientInfo.
QByteArray clientInfoRecord(qint32 port, const QString &address, bool enabled, const QString &login,
                            const QString &password, qint32 authType)
{
    // The order is the wire order: port, address, one byte for the flag, login, password,
    // authentication type. The same helper builds what the peer sends and what it expects, so both
    // directions are held to one layout.
    return int32Bytes(port) + utf16Text(address) + QByteArray(1, enabled ? 1 : 0) + utf16Text(login)
        + utf16Text(password) + int32Bytes(authType);
}

struct Frame
{
    // Stays -1 when no complete header was read, so a missing frame fails the type check of the
    // caller.
    qint32 type = -1;
    QByteArray body;
};

class CmdSocketTest : public ::testing::Test
{
protected:
    // The socket reports to rec and runs on net's thread, so it is closed and released there while
    // both still exist. A test that failed before connecting has no socket, hence the null check.
    void TearDown() override
    {
        net.run([this] {
            if (cmd)
                cmd->close();
            cmd.clear();
        });
    }

    // A command socket (id 3) connected to `peer`, with short time-outs when asked.
    void connectSocket(int timeoutMs = 0, qint64 scanMs = 0)
    {
        ASSERT_TRUE(peer.listen());
        net.run([&] {
            QIfPtr<IfMsgSocket> msg;
            // The inner socket gets no observer here; rec is handed to the command socket around
            // it.
            net.manager->socketFactory()->createMsgSocket(3, nullptr, msg.put(), false);
            // Built directly instead of through the factory because the scan interval is set on
            // the concrete class.
            auto *raw = new QCmdSocket(&net.app.io(), msg, net.manager->scheduler(), &rec);
            cmd = raw;
            // Zero keeps the socket's own value. Both times are set before connecting, so they
            // hold from the first command on.
            if (timeoutMs)
                raw->setCommandTimeout(timeoutMs);
            if (scanMs)
                raw->setScanInterval(scanMs);
            raw->connectToHost("127.0.0.1", peer.port());
        });
        ASSERT_TRUE(peer.accept());
        // The peer's accept proves only its own end; commands may be sent once the socket itself
        // has reported the connection.
        ASSERT_TRUE(waitUntil([&] { return rec.lastState() == QMsgSocketState::Connected; }));
    }

    // Reads the eight-byte header, type and then body length, and after it exactly that many
    // bytes. Whatever follows stays in the stream for the next call, so frames must be read in the
    // order they were sent.
    Frame readFrame(int timeoutMs = 5000)
    {
        const QByteArray header = peer.receive(8, timeoutMs);
        if (header.size() != 8)
            return {};
        Frame f {readInt32(header, 0), {}};
        const qint32 length = readInt32(header, 4);
        f.body = peer.receive(length, timeoutMs);
        return f;
    }

    // Sends `command` to "object.Server" and reads its 1502; answers the request id.
    QByteArray sendAndReadRequest(IfCmd *command)
    {
        net.run([&] { cmd->sendCommand("object.Server", command); });
        const Frame request = readFrame();
        EXPECT_EQ(request.type, QCmdSocketFrame::Request);
        // A request body is id (16 bytes), command type (16 bytes), object name, request record.
        // Tests need the id to build the matching completion.
        return request.body.left(16);
    }

    // Counts on the network thread, where the socket changes its pending commands, and hands the
    // number back once that task has run.
    int pendingCount()
    {
        int count = -1;
        net.run([&] { count = static_cast<QCmdSocket *>(cmd.get())->pendingCount(); });
        return count;
    }

    NetworkFixture net;
    CmdRecorder rec;
    kivtest::LoopbackPeer peer;
    QIfPtr<IfCmdSocket> cmd;
};

TEST_F(CmdSocketTest, RequestFrameAndItsCompletion)
{
    connectSocket();
    QIfPtr<QNetGetCmdClientInfo> command(new QNetGetCmdClientInfo);
    net.run([&] { cmd->sendCommand("object.Server", command); });

    const Frame request = readFrame();
    ASSERT_EQ(request.type, QCmdSocketFrame::Request);
    const QByteArray id = request.body.left(16);
    // The version digit is the high half of byte 6 only in this order; with little-endian fields
    // it would be in byte 7.
    EXPECT_EQ(quint8(id[6]) >> 4, 4); // a random UUID in RFC 4122 byte order
    EXPECT_EQ(request.body.mid(16, 16), IfNetGetCmdClientInfo::IID.toBytes());
    // Comparing the whole remainder also proves that nothing follows the name.
    EXPECT_EQ(request.body.mid(32), utf16Name("object.Server")); // empty request record
    EXPECT_EQ(pendingCount(), 1);

    const QByteArray response = clientInfoRecord(8080, "10.0.0.1", true, "adm", "pw", 2);
    // A completion carries the id, a four-byte code and, after success, the response record.
    ASSERT_TRUE(peer.send(
        frame(QCmdSocketFrame::Completion, id + int32Bytes(QCmdResult::Succeeded) + response)));
    ASSERT_TRUE(waitUntil([&] { return command->isFinished(); }));
    EXPECT_EQ(command->resultCode(), QCmdResult::Succeeded);
    const auto *res = static_cast<QNetGetClientInfoRes *>(command->response());
    EXPECT_EQ(res->info.port, 8080);
    EXPECT_EQ(res->info.address, "10.0.0.1");
    EXPECT_TRUE(res->info.enabled);
    EXPECT_EQ(res->info.login, "adm");
    EXPECT_EQ(res->info.password, "pw");
    EXPECT_EQ(res->info.authType, 2);
    EXPECT_EQ(pendingCount(), 0);
}

TEST_F(CmdSocketTest, CompletionCodesFromThePeer)
{
    connectSocket();
    struct Case
    {
        QByteArray rest;
        int expected;
    };
    // A code that is neither pending nor success is passed on unchanged, even one without a name
    // such as 1234. The second case reports success, but its single byte cannot hold even the port
    // that starts the record.
    const Case cases[] = {
        {int32Bytes(0), QCmdResult::Failed}, // still pending: an error
        {int32Bytes(1) + QByteArray(1, 1), QCmdResult::Failed}, // response does not read
        {int32Bytes(9), QCmdResult::NotSupported},
        {int32Bytes(1234), 1234},
    };
    for (const Case &c : cases) {
        QIfPtr<QNetGetCmdClientInfo> command(new QNetGetCmdClientInfo);
        const QByteArray id = sendAndReadRequest(command);
        ASSERT_TRUE(peer.send(frame(QCmdSocketFrame::Completion, id + c.rest)));
        ASSERT_TRUE(waitUntil([&] { return command->isFinished(); }));
        EXPECT_EQ(command->resultCode(), c.expected);
    }
    // None of them is answered back.
    EXPECT_TRUE(peer.receiveAll(100).isEmpty());
}

TEST_F(CmdSocketTest, RefusedRequestsAreAnsweredAtOnce)
{
    connectSocket();
    struct Case
    {
        GUID type;
        QByteArray record;
        int code;
    };
    // Each case fails at a different step: an unknown type, a known type that is no command, and a
    // known command whose record lacks its one byte.
    const Case cases[] = {
        {"{11111111-2222-3333-4444-555555555555}"_guid, {}, QCmdResult::UnrecognizedCommand},
        {IfPtzMoveMsg::IID, QByteArray(8, 0), QCmdResult::UnrecognizedCommand}, // a message type
        {IfSetOutput::IID, {}, QCmdResult::Failed}, // the request record does not read
    };
    for (const Case &c : cases) {
        const QByteArray id = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        ASSERT_TRUE(peer.send(frame(QCmdSocketFrame::Request,
                                    id + c.type.toBytes() + utf16Name("output.1") + c.record)));
        const Frame answer = readFrame();
        EXPECT_EQ(answer.type, QCmdSocketFrame::Completion);
        // The whole body is 20 bytes, the peer's id unchanged and the code, with no record behind
        // it.
        EXPECT_EQ(answer.body, id + int32Bytes(c.code));
    }
    // Refusal happens before the observer is told, and leaves no entry to time out later.
    EXPECT_TRUE(rec.commands().isEmpty());
    EXPECT_EQ(pendingCount(), 0);
}

TEST_F(CmdSocketTest, ReceivedCommandResultGoesBackToThePeer)
{
    connectSocket();
    // The handler fills the response and finishes the command while it is being delivered, so this
    // covers an answer given without delay. It must be set before the request goes out.
    rec.commandHandler = [](IfCmd *received) {
        auto *res = static_cast<QNetGetClientInfoRes *>(received->response());
        res->info = QNetClientInfo {21, "host", false, "u", "p", 7};
        received->complete(true);
    };
    const QByteArray id = QByteArray(16, '\x5a');
    ASSERT_TRUE(
        peer.send(frame(QCmdSocketFrame::Request,
                        id + IfNetGetCmdClientInfo::IID.toBytes() + utf16Name("object.Server"))));
    const Frame answer = readFrame();
    EXPECT_EQ(answer.type, QCmdSocketFrame::Completion);
    // Success is sent as 1 and is followed by the response record, in contrast to the failure
    // below.
    EXPECT_EQ(answer.body, id + int32Bytes(1) + clientInfoRecord(21, "host", false, "u", "p", 7));
    ASSERT_EQ(rec.commands().size(), 1);
    EXPECT_EQ(rec.commandObjects().first(), "object.Server");
    EXPECT_EQ(rec.commands().first()->peerAddress(), "127.0.0.1");

    // Failed later on another thread: only the code goes back.
    rec.commandHandler = nullptr;
    const QByteArray id2 = QByteArray(16, '\x6b');
    ASSERT_TRUE(peer.send(
        frame(QCmdSocketFrame::Request,
              id2 + IfSetOutput::IID.toBytes() + utf16Name("output.2") + QByteArray(1, 1))));
    // With no handler the command stays unfinished after delivery, which leaves it to this thread
    // to fail it.
    ASSERT_TRUE(waitUntil([&] { return rec.commands().size() == 2; }));
    EXPECT_TRUE(static_cast<QSetOutputRequest *>(rec.commands()[1]->request())->on);
    rec.commands()[1]->fail(QCmdResult::PermissionDenied);
    EXPECT_EQ(readFrame().body, id2 + int32Bytes(QCmdResult::PermissionDenied));
    EXPECT_EQ(pendingCount(), 0);
}

TEST_F(CmdSocketTest, CancellingASentCommandTellsThePeer)
{
    connectSocket();
    QIfPtr<QSetOutput> command(new QSetOutput);
    const QByteArray id = sendAndReadRequest(command);
    command->cancel(); // on this thread; the completion is sent from the network thread
    const Frame answer = readFrame();
    EXPECT_EQ(answer.type, QCmdSocketFrame::Completion);
    EXPECT_EQ(answer.body, id + int32Bytes(QCmdResult::Cancelled));

    // A late completion for that id is ignored.
    ASSERT_TRUE(peer.send(frame(QCmdSocketFrame::Completion, id + int32Bytes(1))));
    // An ignored frame gives no sign to wait for, so a short pause lets it arrive before the
    // result is checked again.
    QThread::msleep(50);
    EXPECT_EQ(command->resultCode(), QCmdResult::Cancelled);
    EXPECT_EQ(pendingCount(), 0);
}

TEST_F(CmdSocketTest, PeerCancelEndsTheReceivedCommand)
{
    connectSocket();
    const QByteArray id = QByteArray(16, '\x01');
    ASSERT_TRUE(peer.send(
        frame(QCmdSocketFrame::Request,
              id + IfSetOutput::IID.toBytes() + utf16Name("output.1") + QByteArray(1, 0))));
    ASSERT_TRUE(waitUntil([&] { return rec.commands().size() == 1; }));
    // A completion also works against the direction of the request: the peer withdraws its own
    // command by sending code 3 for its id.
    ASSERT_TRUE(peer.send(frame(QCmdSocketFrame::Completion, id + int32Bytes(3))));
    ASSERT_TRUE(waitUntil([&] { return rec.commands().first()->isFinished(); }));
    EXPECT_EQ(rec.commands().first()->resultCode(), QCmdResult::Cancelled);
    // The peer's own result is not echoed.
    EXPECT_TRUE(peer.receiveAll(100).isEmpty());
}

TEST_F(CmdSocketTest, TimeOutScanFailsBothDirectionsWithSix)
{
    // Commands expire after 50 ms, but this is noticed only by the scan that runs every 20 ms.
    connectSocket(50, 20);
    QIfPtr<QSetOutput> command(new QSetOutput);
    const QByteArray sentId = sendAndReadRequest(command);
    const QByteArray receivedId = QByteArray(16, '\x02');
    ASSERT_TRUE(peer.send(
        frame(QCmdSocketFrame::Request,
              receivedId + IfSetOutput::IID.toBytes() + utf16Name("") + QByteArray(1, 1))));

    // The order of the two completions is not part of the contract, so both lists are sorted
    // before they are compared.
    QList<QByteArray> answers {readFrame().body, readFrame().body};
    std::sort(answers.begin(), answers.end());
    QList<QByteArray> expected {sentId + int32Bytes(6), receivedId + int32Bytes(6)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(answers, expected);
    // Checked without waiting: the result must already be set when its completion reaches the
    // peer.
    EXPECT_EQ(command->resultCode(), QCmdResult::Timeout);
    ASSERT_EQ(rec.commands().size(), 1);
    EXPECT_EQ(rec.commands().first()->resultCode(), QCmdResult::Timeout);
}

// A completion too short for its code stops the propagation of that command
// but leaves it pending: the scan fails it silently, the close removes it.
TEST_F(CmdSocketTest, ShortCompletionLeavesTheCommandPending)
{
    connectSocket(50, 20);
    QIfPtr<QSetOutput> command(new QSetOutput);
    const QByteArray id = sendAndReadRequest(command);
    // Three bytes follow the id where the code needs four.
    ASSERT_TRUE(peer.send(frame(QCmdSocketFrame::Completion, id + QByteArray(3, 0))));
    // The short frame does not finish the command, so this wait ends only when the scan times it
    // out.
    ASSERT_TRUE(waitUntil([&] { return command->isFinished(); }));
    EXPECT_EQ(command->resultCode(), QCmdResult::Timeout);
    // An ordinary time-out sends a completion with code 6, as the test above shows; here the peer
    // must hear nothing over several scan intervals.
    EXPECT_TRUE(peer.receiveAll(150).isEmpty());
    // The command is finished yet still counted, so a finished command is not necessarily a
    // removed one.
    EXPECT_EQ(pendingCount(), 1);
    net.run([&] { cmd->close(); });
    EXPECT_EQ(pendingCount(), 0);
}

TEST_F(CmdSocketTest, ClosingFailsEveryPendingCommandWithEight)
{
    connectSocket();
    QIfPtr<QSetOutput> sent(new QSetOutput);
    sendAndReadRequest(sent);
    ASSERT_TRUE(peer.send(frame(QCmdSocketFrame::Request,
                                QByteArray(16, '\x03') + IfSetOutput::IID.toBytes() + utf16Name("o")
                                    + QByteArray(1, 1))));
    // Makes sure that one command in each direction is pending before the close.
    ASSERT_TRUE(waitUntil([&] { return rec.commands().size() == 1; }));

    net.run([&] { cmd->close(); });
    // No wait is needed: close fails the pending commands before it returns.
    EXPECT_EQ(sent->resultCode(), QCmdResult::SocketError);
    EXPECT_EQ(rec.commands().first()->resultCode(), QCmdResult::SocketError);
    // Nothing is sent for them, and the observer heard the close before close returned.
    EXPECT_TRUE(peer.receiveAll(200).isEmpty());
    EXPECT_EQ(rec.lastState(), QMsgSocketState::Closed);

    // A command sent after the end fails at once instead of waiting for ever.
    QIfPtr<QSetOutput> late(new QSetOutput);
    net.run([&] { cmd->sendCommand("output.1", late); });
    EXPECT_EQ(late->resultCode(), QCmdResult::SocketError);
    EXPECT_EQ(pendingCount(), 0);
}

TEST_F(CmdSocketTest, PeerDisconnectFailsPendingCommands)
{
    connectSocket();
    QIfPtr<QSetOutput> sent(new QSetOutput);
    sendAndReadRequest(sent);
    peer.close();
    // The peer's close is noticed asynchronously, unlike a local close, and ends in the Error
    // state, not in Closed.
    ASSERT_TRUE(waitUntil([&] { return sent->isFinished(); }));
    EXPECT_EQ(sent->resultCode(), QCmdResult::SocketError);
    // The socket fails its commands before it tells the observer.
    EXPECT_TRUE(waitUntil([&] { return rec.lastState() == QMsgSocketState::Error; }));
}

TEST_F(CmdSocketTest, ReceivedMessagesAreAcknowledged)
{
    connectSocket();
    const QByteArray ptz = int32Bytes(5) + int32Bytes(-3);
    ASSERT_TRUE(peer.send(frame(QCmdSocketFrame::Message,
                                IfPtzMoveMsg::IID.toBytes() + utf16Name("video.cam") + ptz)));
    EXPECT_EQ(readFrame().type, QCmdSocketFrame::Acknowledge);
    // Checked right after the acknowledgement without waiting, so the observer must have been told
    // before the acknowledgement was sent.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messageObjects().first(), "video.cam");
    const auto *move = static_cast<QPtzMove *>(rec.messages().first()->data());
    EXPECT_EQ(move->panSpeed, 5);
    EXPECT_EQ(move->tiltSpeed, -3);
    EXPECT_EQ(rec.messages().first()->peerAddress(), "127.0.0.1");

    // An odd name length: two units, the record after five bytes.
    QByteArray oddName = int32Bytes(5) + QByteArray("a\0b\0c", 5);
    ASSERT_TRUE(
        peer.send(frame(QCmdSocketFrame::Message, IfPtzMoveMsg::IID.toBytes() + oddName + ptz)));
    EXPECT_EQ(readFrame().type, QCmdSocketFrame::Acknowledge);
    ASSERT_EQ(rec.messages().size(), 2);
    // The fifth byte, "c", is half a unit and is dropped from the name, but it still counts
    // towards the start of the record: 5 / 2 gives two units.
    EXPECT_EQ(rec.messageObjects()[1], "ab");

    // Without an observer it is still acknowledged.
    net.run([&] { cmd->setObserver(nullptr, 3); });
    ASSERT_TRUE(peer.send(
        frame(QCmdSocketFrame::Message, IfPtzMoveMsg::IID.toBytes() + utf16Name("") + ptz)));
    const Frame ack = readFrame();
    EXPECT_EQ(ack.type, QCmdSocketFrame::Acknowledge);
    EXPECT_TRUE(ack.body.isEmpty());
}

TEST_F(CmdSocketTest, BadMessagesAreIgnoredWithoutAcknowledgement)
{
    connectSocket();
    // Each body breaks off or goes wrong one step further along: type, name length, name, type
    // lookup, record. The declared 40 bytes, for example, are followed by only 4.
    const QByteArray bad[] = {
        QByteArray(10, 0), // shorter than a GUID
        IfPtzMoveMsg::IID.toBytes() + QByteArray(2, 0), // no name length
        IfPtzMoveMsg::IID.toBytes() + int32Bytes(-2), // negative name length
        IfPtzMoveMsg::IID.toBytes() + int32Bytes(40)
            + QByteArray(4, 0), // name longer than the frame
        "{11111111-2222-3333-4444-555555555555}"_guid.toBytes() + utf16Name(""),
        IfPtzMoveMsg::IID.toBytes() + utf16Name("") + QByteArray(3, 0), // record does not read
        IfSetOutput::IID.toBytes() + utf16Name("") + QByteArray(1, 0), // a command type
    };
    for (const QByteArray &body : bad)
        ASSERT_TRUE(peer.send(frame(QCmdSocketFrame::Message, body)));
    // One quiet period covers all the bodies, since any acknowledgement among them would show up
    // here.
    EXPECT_TRUE(peer.receiveAll(200).isEmpty());
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(net.manager->isRunning(), true);
}

TEST_F(CmdSocketTest, MessagesAndRawFramesGoOut)
{
    connectSocket();
    QIfPtr<QPtzMoveMsg> msg(new QPtzMoveMsg);
    static_cast<QPtzMove *>(msg->data())->panSpeed = 7;
    static_cast<QPtzMove *>(msg->data())->tiltSpeed = 8;
    // Both are sent in one task, and reading them back in turn checks that they leave in the order
    // of the calls.
    net.run([&] {
        cmd->sendMessage("video.1", msg);
        cmd->sendFrame(20, "raw", 3);
    });
    const Frame sent = readFrame();
    EXPECT_EQ(sent.type, QCmdSocketFrame::Message);
    EXPECT_EQ(sent.body,
              IfPtzMoveMsg::IID.toBytes() + utf16Name("video.1") + int32Bytes(7) + int32Bytes(8));
    const Frame raw = readFrame();
    EXPECT_EQ(raw.type, 20);
    EXPECT_EQ(raw.body, "raw");

    // Every other frame type, the acknowledgement included, reaches onFrame.
    ASSERT_TRUE(peer.send(frame(QCmdSocketFrame::Acknowledge, {}) + frame(21, "reply")));
    // The two frames were sent as one block, so the socket has to split them by their headers.
    ASSERT_TRUE(waitUntil([&] { return rec.frames().size() == 2; }));
    EXPECT_EQ(rec.frames()[0].type, QCmdSocketFrame::Acknowledge);
    EXPECT_EQ(rec.frames()[0].socketId, 3);
    EXPECT_EQ(rec.frames()[1].data, "reply");
}

TEST_F(CmdSocketTest, TimeoutValuesAndFinishedCommands)
{
    connectSocket();
    QList<int> timeouts;
    net.run([&] {
        EXPECT_EQ(cmd->commandTimeout(), 300000);
        // Values below 1 are raised to 1, so 0 and -5 both read back as 1 while 1000 is kept.
        for (int value : {0, -5, 1, 1000}) {
            cmd->setCommandTimeout(value);
            timeouts.append(cmd->commandTimeout());
        }
    });
    EXPECT_EQ(timeouts, (QList<int> {1, 1, 1, 1000}));

    QIfPtr<QSetOutput> finished(new QSetOutput);
    finished->complete(true);
    // A command that already has its result and a null command are both dropped: no frame goes out
    // and nothing is left pending.
    net.run([&] {
        cmd->sendCommand("output.1", finished);
        cmd->sendCommand("output.1", nullptr);
    });
    EXPECT_TRUE(peer.receiveAll(100).isEmpty());
    EXPECT_EQ(pendingCount(), 0);
}

TEST_F(CmdSocketTest, FactoryMakesAWorkingCommandSocket)
{
    ASSERT_TRUE(peer.listen());
    QIfPtr<IfCmdSocket> made;
    bool secureRefused = false;
    net.run([&] {
        // A non-null start value that is never dereferenced; it shows that a refused call
        // overwrites the pointer with null.
        IfCmdSocket *secure = reinterpret_cast<IfCmdSocket *>(1);
        secureRefused = !net.manager->socketFactory()->createCmdSocket(9, &rec, &secure, true)
            && secure == nullptr;
        ASSERT_TRUE(net.manager->socketFactory()->createCmdSocket(9, &rec, made.put(), false));
        EXPECT_EQ(made->id(), 9);
        EXPECT_EQ(made->state(), QMsgSocketState::Idle);
        made->connectToHost("127.0.0.1", peer.port());
    });
    EXPECT_TRUE(secureRefused);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitUntil([&] { return rec.lastState() == QMsgSocketState::Connected; }));
    ASSERT_TRUE(peer.send(frame(77, "x")));
    ASSERT_TRUE(waitUntil([&] { return rec.frames().size() == 1; }));
    EXPECT_EQ(rec.frames()[0].socketId, 9);
    // TearDown looks after cmd only, so this socket has to be closed and released on the network
    // thread here.
    net.run([&] {
        made->close();
        made.clear();
    });
}

} // namespace
