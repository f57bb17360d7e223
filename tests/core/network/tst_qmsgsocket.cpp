#include "core/network/qmsgsocket.h"

#include "tests/core/network/networktesthelpers.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

#include <boost/asio/ip/tcp.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>

using namespace nettest;
using kivtest::waitUntil;

namespace {

class MsgSocketTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        net.run([this] {
            if (socket)
                socket->close();
            socket.clear();
        });
    }

    void makeSocket(int id = 7)
    {
        net.run([&] {
            ASSERT_TRUE(
                net.manager->socketFactory()->createMsgSocket(id, &rec, socket.put(), false));
        });
        ASSERT_TRUE(socket);
    }

    // A socket connected to `peer`.
    void connectSocket()
    {
        ASSERT_TRUE(peer.listen());
        makeSocket();
        net.run([&] { socket->connectToHost(" 127.0.0.1 ", peer.port()); });
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(waitUntil([&] { return rec.lastState() == QMsgSocketState::Connected; }));
    }

    int socketState()
    {
        int state = -1;
        net.run([&] { state = socket->state(); });
        return state;
    }

    NetworkFixture net;
    MsgRecorder rec;
    kivtest::LoopbackPeer peer;
    QIfPtr<IfMsgSocket> socket;
};

TEST_F(MsgSocketTest, ExchangesFramesWithLittleEndianHeaders)
{
    connectSocket();
    EXPECT_EQ(rec.states(), (QList<int> {QMsgSocketState::Connecting, QMsgSocketState::Connected}));

    QString address;
    int port = 0;
    net.run([&] {
        address = socket->peerAddress();
        port = socket->peerPort();
    });
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(port, peer.port());

    ASSERT_TRUE(peer.send(frame(0x00012345, "hello") + frame(100000, {}) + frame(5, "x")));
    ASSERT_TRUE(waitUntil([&] { return rec.frames().size() == 3; }));
    const QList<ReceivedFrame> frames = rec.frames();
    EXPECT_EQ(frames[0].socketId, 7);
    EXPECT_EQ(frames[0].type, 0x00012345);
    EXPECT_EQ(frames[0].data, "hello");
    // An empty body arrives with a null pointer and length 0.
    EXPECT_EQ(frames[1].type, 100000);
    EXPECT_TRUE(frames[1].nullData);
    EXPECT_EQ(frames[2].data, "x");

    bool sent = false;
    net.run([&] { sent = socket->send(0x0A0B0C0D, "abc", 3); });
    EXPECT_TRUE(sent);
    EXPECT_EQ(peer.receive(11), QByteArray::fromHex("0d0c0b0a03000000") + "abc");
}

// A header outside the limits ends the connection as a failure (state 4,
// the stream closed, the reason as error text), so its owner reconnects; the
// limits themselves are accepted (the socket then waits for the body, and the
// peer's close is an error with the system's text).
TEST_F(MsgSocketTest, HeaderLimits)
{
    struct Case
    {
        qint32 type;
        qint32 length;
        bool accepted;
    };
    const Case cases[] = {
        {100001, 0, false},
        {-1, 0, false},
        {0, -1, false},
        {0, 104857601, false},
        {100000, 104857600, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.length);
        MsgRecorder recorder;
        kivtest::LoopbackPeer raw;
        ASSERT_TRUE(raw.listen());
        QIfPtr<IfMsgSocket> s;
        net.run([&] {
            net.manager->socketFactory()->createMsgSocket(1, &recorder, s.put(), false);
            s->connectToHost("127.0.0.1", raw.port());
        });
        ASSERT_TRUE(raw.accept());
        ASSERT_TRUE(waitUntil([&] { return recorder.lastState() == QMsgSocketState::Connected; }));
        ASSERT_TRUE(raw.send(int32Bytes(c.type) + int32Bytes(c.length)));
        if (!c.accepted)
            EXPECT_TRUE(raw.waitForClose());
        else
            raw.close();
        EXPECT_TRUE(waitUntil([&] { return recorder.lastState() == QMsgSocketState::Error; }));
        QString error;
        net.run([&] {
            error = s->errorText();
            s->close();
            s.clear();
        });
        EXPECT_EQ(error.startsWith(QStringLiteral("Invalid frame header")), !c.accepted)
            << error.toStdString();
        EXPECT_TRUE(recorder.frames().isEmpty());
    }
}

// The declared length costs nothing before the body arrives: the buffer grows
// with the bytes received, and a large body still arrives whole.
TEST_F(MsgSocketTest, BodyBufferGrowsWithTheBytesThatArrive)
{
    connectSocket();
    const auto capacity = [&] {
        qint64 bytes = -1;
        net.run([&] { bytes = static_cast<QMsgSocket *>(socket.get())->receiveBufferCapacity(); });
        return bytes;
    };
    QByteArray big(3 * 1024 * 1024 + 17, 'b');
    for (qsizetype i = 0; i < big.size(); i += 4099)
        big[i] = char(i / 4099);
    ASSERT_TRUE(peer.send(frame(9, big)));
    ASSERT_TRUE(waitUntil([&] { return rec.frames().size() == 1; }));
    EXPECT_TRUE(rec.frames()[0].data == big);
    // Released after the frame: more than is kept between frames.
    EXPECT_LE(capacity(), QMsgSocket::ReceiveKeepCapacity);

    // Another socket: 100 MiB declared, a few bytes sent. Once the header is
    // read the buffer holds what arrived and one chunk more, at most twice.
    MsgRecorder recorder;
    kivtest::LoopbackPeer raw;
    ASSERT_TRUE(raw.listen());
    QIfPtr<IfMsgSocket> s;
    net.run([&] {
        net.manager->socketFactory()->createMsgSocket(1, &recorder, s.put(), false);
        s->connectToHost("127.0.0.1", raw.port());
    });
    ASSERT_TRUE(raw.accept());
    ASSERT_TRUE(waitUntil([&] { return recorder.lastState() == QMsgSocketState::Connected; }));
    ASSERT_TRUE(raw.send(int32Bytes(1) + int32Bytes(IfMsgSocket::MaxFrameLength)
                         + QByteArray(1000, 'x')));
    qint64 held = 0;
    const auto readHeld = [&] {
        net.run([&] { held = static_cast<QMsgSocket *>(s.get())->receiveBufferCapacity(); });
        return held > 0;
    };
    ASSERT_TRUE(waitUntil(readHeld));
    EXPECT_LE(held, 2 * qint64(QMsgSocket::ReceiveChunkSize));
    net.run([&] {
        EXPECT_EQ(s->state(), QMsgSocketState::Connected);
        s->close();
        s.clear();
    });
}

TEST_F(MsgSocketTest, PeerCloseIsAnErrorWithTheSystemText)
{
    connectSocket();
    peer.close();
    ASSERT_TRUE(waitUntil([&] { return rec.lastState() == QMsgSocketState::Error; }));
    QString error;
    net.run([&] { error = socket->errorText(); });
    EXPECT_EQ(error, "End of file");

    // close in state 4 keeps state 4 and gives no notice.
    const int notices = int(rec.states().size());
    net.run([&] { socket->close(); });
    EXPECT_EQ(socketState(), QMsgSocketState::Error);
    EXPECT_EQ(rec.states().size(), notices);
}

TEST_F(MsgSocketTest, CloseReportsStateThreeOnceAndNothingAfter)
{
    connectSocket();
    net.run([&] { socket->close(); });
    EXPECT_EQ(rec.states().last(), QMsgSocketState::Closed);
    EXPECT_TRUE(peer.waitForClose());
    peer.close();
    net.run([&] { socket->close(); });
    QThread::msleep(50);
    EXPECT_EQ(rec.states(),
              (QList<int> {QMsgSocketState::Connecting, QMsgSocketState::Connected,
                           QMsgSocketState::Closed}));
}

TEST_F(MsgSocketTest, DisconnectShutsDownGracefully)
{
    connectSocket();
    net.run([&] { socket->disconnect(); });
    EXPECT_EQ(rec.lastState(), QMsgSocketState::Closed);
    EXPECT_TRUE(peer.waitForClose());
}

TEST_F(MsgSocketTest, ConnectionRefusedIsAnError)
{
    const RefusingPort closed;
    ASSERT_NE(closed.port(), 0);

    makeSocket();
    net.run([&] { socket->connectToHost("127.0.0.1", closed.port()); });
    ASSERT_TRUE(waitUntil([&] { return rec.lastState() == QMsgSocketState::Error; }));
    QString error;
    net.run([&] { error = socket->errorText(); });
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(rec.states(), (QList<int> {QMsgSocketState::Connecting, QMsgSocketState::Error}));
}

TEST_F(MsgSocketTest, UnresolvableHostIsAnError)
{
    makeSocket();
    net.run([&] { socket->connectToHost("no-such-host.invalid", 1); });
    ASSERT_TRUE(waitUntil([&] { return rec.lastState() == QMsgSocketState::Error; }, 15000));
}

// The attempt goes on unobserved; the connection it makes is not kept open.
TEST_F(MsgSocketTest, DisconnectWhileConnectingOnlyDropsTheObserver)
{
    ASSERT_TRUE(peer.listen());
    makeSocket();
    net.run([&] {
        socket->connectToHost("127.0.0.1", peer.port());
        socket->disconnect();
    });
    if (peer.accept(300)) {
        EXPECT_TRUE(peer.waitForClose());
    }
    QThread::msleep(50);
    EXPECT_EQ(rec.states(), QList<int> {QMsgSocketState::Connecting});
}

TEST_F(MsgSocketTest, HighAndEmptyNoticesFireOnceEach)
{
    connectSocket();
    const QByteArray chunk(512 * 1024, 'z');
    bool allQueued = true;
    int emptyBeforeDrain = -1;
    net.run([&] {
        socket->setCongestionObserver(&rec);
        // Within one task no write completes: the buffer only fills.
        for (int i = 0; i < 5; ++i)
            allQueued = socket->send(1, chunk.constData(), int(chunk.size())) && allQueued;
        emptyBeforeDrain = rec.emptyNotices();
    });
    EXPECT_TRUE(allQueued);
    EXPECT_EQ(rec.highNotices(), 1);
    EXPECT_EQ(emptyBeforeDrain, 0);

    const qsizetype total = 5 * (chunk.size() + 8);
    EXPECT_EQ(peer.receive(total, 10000).size(), total);
    ASSERT_TRUE(waitUntil([&] { return rec.emptyNotices() == 1; }));

    // Below the high-water mark nothing more is reported.
    net.run([&] { socket->send(2, "ab", 2); });
    EXPECT_EQ(peer.receive(10).size(), 10);
    QThread::msleep(50);
    EXPECT_EQ(rec.highNotices(), 1);
    EXPECT_EQ(rec.emptyNotices(), 1);
}

TEST_F(MsgSocketTest, FrameThatDoesNotFitEndsTheConnectionAsAFailure)
{
    connectSocket();
    const QByteArray chunk(512 * 1024, 'z');
    QList<bool> results;
    net.run([&] {
        // Eight frames of 512 KiB + 8 exceed the 4 MiB buffer by 64 bytes.
        for (int i = 0; i < 8; ++i)
            results.append(socket->send(1, chunk.constData(), int(chunk.size())));
    });
    EXPECT_EQ(results, (QList<bool> {true, true, true, true, true, true, true, false}));
    EXPECT_EQ(socketState(), QMsgSocketState::Error);
    EXPECT_EQ(rec.lastState(), QMsgSocketState::Error);
    QString error;
    net.run([&] { error = socket->errorText(); });
    EXPECT_EQ(error, QStringLiteral("Send buffer full"));
    EXPECT_TRUE(peer.waitForClose());
    bool again = true;
    net.run([&] { again = socket->send(1, "a", 1); });
    EXPECT_FALSE(again);
}

// Frames of varied sizes, queued while earlier ones are still being written,
// wrap around the ring and still arrive whole and in order.
TEST_F(MsgSocketTest, FramesArriveWholeAcrossTheRingEnd)
{
    connectSocket();
    QRandomGenerator random(42);
    QByteArray expected;
    QByteArray received;
    for (int round = 0; round < 6; ++round) {
        QList<QByteArray> bodies;
        for (int i = 0; i < 20; ++i) {
            const int type = round * 20 + i;
            bodies.append(QByteArray(random.bounded(1, 120000), char('a' + type % 26)));
            expected += frame(type, bodies.last());
        }
        net.run([&] {
            for (int i = 0; i < bodies.size(); ++i)
                socket->send(round * 20 + i, bodies[i].constData(), int(bodies[i].size()));
        });
        // Drain part of it, so that the ring empties at its front while more
        // is queued behind.
        received += peer.receive(300000, 10000);
    }
    received += peer.receive(expected.size() - received.size(), 20000);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_EQ(socketState(), QMsgSocketState::Connected);
}

TEST_F(MsgSocketTest, DisabledReadingStillDeliversTheFrameInFlight)
{
    connectSocket();
    // A header read is in flight from the start.
    net.run([&] { socket->setReadingEnabled(false); });
    ASSERT_TRUE(peer.send(frame(1, "first") + frame(2, "second")));
    ASSERT_TRUE(waitUntil([&] { return rec.frames().size() == 1; }));
    QThread::msleep(100);
    EXPECT_EQ(rec.frames().size(), 1);

    net.run([&] { socket->setReadingEnabled(true); });
    ASSERT_TRUE(waitUntil([&] { return rec.frames().size() == 2; }));
    EXPECT_EQ(rec.frames()[1].data, "second");
}

// An observer may toggle reading from inside onMessage without starting a
// second reader.
TEST_F(MsgSocketTest, ToggleReadingInsideTheObserver)
{
    connectSocket();
    rec.onFrame = [&](const ReceivedFrame &) {
        socket->setReadingEnabled(false);
        socket->setReadingEnabled(true);
    };
    QByteArray burst;
    for (int i = 0; i < 50; ++i)
        burst += frame(i, i % 3 ? QByteArray(i * 10, 'q') : QByteArray());
    ASSERT_TRUE(peer.send(burst));
    ASSERT_TRUE(waitUntil([&] { return rec.frames().size() == 50; }));
    const QList<ReceivedFrame> frames = rec.frames();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(frames[i].type, i);
    EXPECT_EQ(socketState(), QMsgSocketState::Connected);
}

TEST_F(MsgSocketTest, ObserverMayReleaseTheLastReferenceInsideACall)
{
    connectSocket();
    rec.onFrame = [&](const ReceivedFrame &) {
        socket->close();
        socket.clear();
    };
    ASSERT_TRUE(peer.send(frame(1, "bye")));
    EXPECT_TRUE(peer.waitForClose());
    EXPECT_TRUE(waitUntil([&] { return rec.lastState() == QMsgSocketState::Closed; }));
}

TEST_F(MsgSocketTest, ConnectionKeepsALargerSystemReceiveBuffer)
{
    // A fixed buffer would also stop the system from growing it with the
    // traffic; on a local link its window is below one segment, and every
    // burst then waits for the peer's probe.
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket plain(io, boost::asio::ip::tcp::v4());
    boost::asio::socket_base::receive_buffer_size systemDefault;
    plain.get_option(systemDefault);
    ASSERT_GE(systemDefault.value(), QMsgSocket::ConnectReceiveBufferSize);

    connectSocket();
    int size = 0;
    net.run([&] { size = static_cast<QMsgSocket *>(socket.get())->systemReceiveBufferSize(); });
    EXPECT_EQ(size, systemDefault.value());
}

#ifdef TCP_QUICKACK
// The descriptor of this process's connection whose peer is at `port`.
int descriptorConnectedTo(quint16 port)
{
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in address {};
        socklen_t size = sizeof address;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0
            && address.sin_family == AF_INET && ntohs(address.sin_port) == port)
            return fd;
    }
    return -1;
}

int quickAck(int fd)
{
    int value = -1;
    socklen_t size = sizeof value;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &value, &size) == 0 ? value : -1;
}

// A sender that keeps Nagle's algorithm on holds the tail of each burst until
// its data is acknowledged. The system drops quick acknowledgement by itself
// (after this end answers soon after receiving); it is dropped by hand here
// before each frame, and every kind of read must have set it again by the
// time the frame is delivered.
TEST_F(MsgSocketTest, EveryReadAcknowledgesPromptly)
{
    connectSocket();
    const int fd = descriptorConnectedTo(peer.port());
    ASSERT_GE(fd, 0);
    std::atomic<int> atDelivery {-1};
    rec.onFrame = [&](const ReceivedFrame &) { atDelivery = quickAck(fd); };

    const struct
    {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"header only", {}},
        {"header and body", "picture"},
        {"body in several reads", QByteArray(3 * QMsgSocket::ReceiveChunkSize + 5, 'p')},
    };
    int delivered = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int off = 0;
        ASSERT_EQ(::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &off, sizeof off), 0);
        ASSERT_EQ(quickAck(fd), 0);
        atDelivery = -1;
        ASSERT_TRUE(peer.send(frame(14, c.body)));
        ASSERT_TRUE(waitUntil([&] { return atDelivery != -1; }));
        EXPECT_EQ(atDelivery, 1);
        EXPECT_EQ(rec.frames().size(), ++delivered);
    }
}
#endif

TEST_F(MsgSocketTest, BufferSizeFailureIsAnError)
{
    makeSocket();
    // No stream yet: the option cannot be set.
    net.run([&] { socket->setSendBufferSize(8192); });
    EXPECT_EQ(socketState(), QMsgSocketState::Error);
}

} // namespace
