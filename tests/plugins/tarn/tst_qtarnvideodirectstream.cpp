/*
 * Runs the live video streams of one channel against a simulated recorder and checks both what
 * reaches the viewers and what the recorder was sent. A test calls create(), then watch() to
 * subscribe a viewer, which makes the stream open its media connection. It then picks that
 * connection's session id out of the simulator and reads the frames recorded for it. Stream state
 * belongs to the network thread and is read through onNetwork(), while frames and sessions arrive
 * asynchronously, so tests wait for a condition before they compare.
 */
#include "plugins/tarn/qtarnvideodirectstream.h"

#include "tests/plugins/tarn/tarnmediatestfixture.h"

#include "core/app/ifnotify.h"
#include "core/objects/ifvideostream.h"
#include "tools/tarnsim/tarnsimwire.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

using namespace tarnmediatest;

namespace {

// Channel 1 appears as 2 in the channel mask (1 << 1) but as 1 in the 41 and frame-rate bodies, so
// swapping the two forms would show.
constexpr int DirectChannel = 1;

// The feed is already running when a test body starts, but no stream has a viewer until watch() is
// called. create() must come first, because watch() looks the channel up through it.
class DirectStreamTest : public MediaFixture
{
protected:
    // The close delay is in seconds. One second is short enough to wait out in a test; the derived
    // fixture overrides it where the delay must not run out.
    QStringList options() const override
    {
        return {QStringLiteral("-streamCloseDelay"), QStringLiteral("1")};
    }

    void SetUp() override
    {
        MediaFixture::SetUp();
        QList<TarnSimDirect::Picture> pictures;
        for (const kivtest::EncodedPacket &packet : testPictures(10, 5))
            pictures.append({packet.data, packet.key});
        // The trailing arguments are the picture format, 5, which viewers read back as
        // lastFormat(), and the size, 64 by 48.
        feed.setPictures(DirectChannel, pictures, 5, 64, 48);
        feed.start(20);
    }

    void TearDown() override
    {
        // The channel is still null if the test never watched anything. The observer is removed
        // only where the unsubscribe succeeds, so a test may end with both streams, one or neither
        // still watched.
        if (channel) {
            for (int index = 0; index < 2; ++index) {
                if (channel->stream(index)->unsubscribeCoded(index + 10))
                    channel->stream(index)->codedFrameNotify()->remove(frames[index].get(), 0);
            }
        }
        // The test's reference to the channel is dropped before the base class tears down what the
        // channel belongs to.
        channel.clear();
        MediaFixture::TearDown();
    }

    // Needs create() to have run. The channel is looked up on the first call and reused by later
    // ones. A failed assertion here leaves only this helper, so the calling test runs on.
    void watch(int streamIndex)
    {
        if (!channel)
            channel = video(DirectChannel);
        ASSERT_TRUE(channel);
        // The observer is registered before the subscription, so that the first pictures and state
        // texts cannot arrive unobserved. The subscriber id is the stream index plus 10, and
        // unsubscribing must pass the same one.
        channel->stream(streamIndex)->codedFrameNotify()->add(frames[streamIndex].get(), 0);
        ASSERT_TRUE(channel->stream(streamIndex)->subscribeCoded(streamIndex + 10, 320, 240));
    }

    // Undoes watch() in reverse order, and asserts that the stream really had this subscriber.
    void unwatch(int streamIndex)
    {
        ASSERT_TRUE(channel->stream(streamIndex)->unsubscribeCoded(streamIndex + 10));
        channel->stream(streamIndex)->codedFrameNotify()->remove(frames[streamIndex].get(), 0);
    }

    // The media session streaming the channel that did (or did not) send 41.
    int session(bool streamIndex1) const
    {
        // The comparison reads as "has sent 41" when streamIndex1 is true and as "has not" when it
        // is false. With no matching session the result is -1, which is why callers wait for a
        // value of at least 0.
        for (const TarnSimSessionInfo &info : feed.streamingSessions(DirectChannel)) {
            if (received(TarnFrameType::AfterLogin41, info.id).isEmpty() != streamIndex1)
                return info.id;
        }
        return -1;
    }

    QString status(int streamIndex)
    {
        QString text;
        // The lambda writes to a local that is returned right afterwards, so this relies on
        // onNetwork() having finished the call when it returns.
        onNetwork([&] { text = connection->directStream(DirectChannel, streamIndex)->statusText(); });
        return text;
    }

    bool hasSocket(int streamIndex)
    {
        bool has = false;
        // Asks the client's side. The simulator may notice a closed connection a little later, so
        // tests wait for its session count separately.
        onNetwork([&] { has = connection->directStream(DirectChannel, streamIndex)->hasSocket(); });
        return has;
    }

    QIfPtr<IfVideoChannel> channel;
    QIfPtr<Recorder> frames[2] = {QIfPtr<Recorder>(new Recorder), QIfPtr<Recorder>(new Recorder)};
};

// Expected bodies are compared whole, so a missing or additional value fails a test as much as a
// wrong one.
QByteArray directInts(std::initializer_list<qint32> values)
{
    return TarnProtocol::intBody(values);
}

} // namespace

// Follows two streams of one channel from no viewer to two connections, then changes both frame
// rates at once to see that each value lands on its own connection.
TEST_F(DirectStreamTest, EachStreamHasAConnectionOfItsOwnWhileViewed)
{
    create();
    EXPECT_TRUE(feed.streamingSessions(DirectChannel).isEmpty());

    watch(0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return frames[0]->frames() >= 3; }));
    EXPECT_EQ(frames[0]->lastFormat(), 5);
    // Stream 0 is the only one viewed so far, so the session without a 41 is its own. The id is
    // kept to tell the two apart later.
    const int first = session(false);
    ASSERT_GE(first, 0);
    const QList<QByteArray> logins = received(TarnFrameType::Login, first);
    ASSERT_EQ(logins.size(), 1);
    // The body is 61 bytes long, so index 60 is its last byte. The name is compared with an
    // explicit length of 5 to include the zero that ends it.
    EXPECT_EQ(logins[0].size(), 61);
    EXPECT_EQ(quint8(logins[0][60]), 0xC0);
    EXPECT_EQ(logins[0].left(5), QByteArray("oper\0", 5));
    EXPECT_EQ(received(TarnFrameType::SendingSwitch, first), QList<QByteArray> {directInts({1})});
    EXPECT_EQ(received(TarnFrameType::ChannelMask, first),
              QList<QByteArray> {directInts({1 << DirectChannel})});
    EXPECT_EQ(status(0), QStringLiteral("Connected"));

    // Stream index 1 gets a second connection, which also sends 41.
    watch(1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return frames[1]->frames() >= 3; }));
    const int second = session(true);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(received(TarnFrameType::AfterLogin41, second),
              QList<QByteArray> {directInts({DirectChannel, 1, 0, 0})});
    EXPECT_EQ(feed.streamingSessions(DirectChannel).size(), 2);
    // Stream index 2 travels on socket 0, not on a media connection of its own.
    EXPECT_EQ(sim.sessionCount(TarnSimRole::Media), 2);

    // Each connection got the configured rate (step 0) after its login; later
    // frame-rate steps of the camera reach each stream's connection.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return received(TarnFrameType::FrameRate, second).size() == 1; }));
    EXPECT_EQ(received(TarnFrameType::FrameRate, first),
              QList<QByteArray> {directInts({DirectChannel, 25, 0, 0})});
    auto set = app->create<IfTarnSetCameraInfo>();
    ASSERT_TRUE(set);
    // The cast is unchecked and holds because this request comes from the IfTarnSetCameraInfo
    // command created just above.
    auto *request = static_cast<QTarnSetCameraInfoRequest *>(set->request());
    // The first rate belongs to stream index 0 and the second to index 1. Step 2 becomes 6
    // pictures a second, and step 9, outside the known steps, becomes 0.
    request->info.frameRate1 = 2;
    request->info.frameRate2 = 9;
    EXPECT_EQ(app->execute(videoKey(DirectChannel), set.get()), 1);
    // The count includes the rate sent after login, so two frames mean that the change has arrived
    // and last() is the new value.
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return received(TarnFrameType::FrameRate, first).size() == 2
            && received(TarnFrameType::FrameRate, second).size() == 2;
    }));
    EXPECT_EQ(received(TarnFrameType::FrameRate, first).last(), directInts({DirectChannel, 6, 0, 0}));
    EXPECT_EQ(received(TarnFrameType::FrameRate, second).last(), directInts({DirectChannel, 0, 0, 0}));
}

// Covers both ends of the close delay: a viewer returning in time keeps the connection, and one
// returning too late gets a new one.
TEST_F(DirectStreamTest, ClosesTheDelayAfterTheLastViewerUnlessOneComesBack)
{
    create();
    watch(0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return frames[0]->frames() >= 1; }));
    const int accepted = sim.acceptedCount();
    const int id = session(false);

    // Back within the delay: the same connection, sending switched off and on.
    unwatch(0);
    // Waiting for the off switch to arrive before watching again makes the sequence on, off, on
    // certain.
    ASSERT_TRUE(
        kivtest::waitUntil([&] { return received(TarnFrameType::SendingSwitch, id).size() == 2; }));
    watch(0);
    ASSERT_TRUE(
        kivtest::waitUntil([&] { return received(TarnFrameType::SendingSwitch, id).size() == 3; }));
    EXPECT_EQ(received(TarnFrameType::SendingSwitch, id),
              (QList<QByteArray> {directInts({1}), directInts({0}), directInts({1})}));
    // Counting starts after the switch is back on. At least three further pictures must arrive, so
    // one still in transit from before is not enough.
    const int before = frames[0]->frames();
    ASSERT_TRUE(kivtest::waitUntil([&] { return frames[0]->frames() > before + 2; }));
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_EQ(received(TarnFrameType::Login, id).size(), 1);

    // Gone for good: the socket stays for the delay (1 s), then closes.
    unwatch(0);
    QElapsedTimer timer;
    // The timer starts after unwatch() has returned, slightly later than the delay itself, so the
    // lower bound is 900 ms and not the full 1000.
    timer.start();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !hasSocket(0); }, 5000));
    EXPECT_GE(timer.elapsed(), 900);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Media) == 0; }));
    EXPECT_EQ(status(0), QStringLiteral("Closed"));

    // The next viewer connects anew.
    watch(0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return session(false) >= 0; }));
    EXPECT_EQ(sim.acceptedCount(), accepted + 1);
}

TEST_F(DirectStreamTest, ReconnectsWhenTheRecorderDroppedTheStream)
{
    create();
    watch(0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return session(false) >= 0; }));
    const int accepted = sim.acceptedCount();
    sim.closeRole(TarnSimRole::Media);
    // The client must have noticed the loss before open() is called below; until then it would
    // still hold its old socket.
    ASSERT_TRUE(kivtest::waitUntil([&] { return status(0) == QStringLiteral("End of file"); }));

    // The connection's next refresh (here: a new viewer) opens a new socket.
    onNetwork([&] { connection->directStream(DirectChannel, 0)->open(); });
    ASSERT_TRUE(kivtest::waitUntil([&] { return session(false) >= 0; }));
    EXPECT_EQ(sim.acceptedCount(), accepted + 1);
}

// A malformed header fails the stream's socket: while viewed, it is opened
// again after the reconnect delay and pictures flow again.
TEST_F(DirectStreamTest, MalformedHeaderReconnectsWhileViewed)
{
    create();
    // A delay of 100 ms lets the reconnect happen well within the wait.
    onNetwork([&] { connection->setReconnectDelay(100); });
    watch(0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return session(false) >= 0; }));
    const int first = session(false);
    const int accepted = sim.acceptedCount();
    // The first type number above the accepted maximum makes the header malformed even though the
    // body is empty.
    sim.sendTo(first, IfMsgSocket::MaxFrameType + 1, QByteArray());
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.acceptedCount() == accepted + 1; }));
    ASSERT_TRUE(kivtest::waitUntil([&] {
        // The old session may still be listed for a moment, so the id must be valid and also
        // differ from the first.
        const int now = session(false);
        return now >= 0 && now != first;
    }));
    const int before = frames[0]->frames();
    EXPECT_TRUE(kivtest::waitUntil([&] { return frames[0]->frames() > before + 2; }));
    EXPECT_EQ(status(0), QStringLiteral("Connected"));
}

// Nothing from the peer is acted on before an accepted login reply: a
// picture sent before it (or before a refused one) reaches no viewer; once
// the login is accepted, pictures flow.
TEST_F(DirectStreamTest, PicturesBeforeTheLoginAreIgnored)
{
    create();
    // The simulator stays silent on logins so that the test can place its own replies between the
    // pictures.
    sim.setAnswerLogins(false);
    const int logins = sim.frameCount(TarnFrameType::Login, TarnSimRole::Media);
    watch(0);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::Login, TarnSimRole::Media) == logins + 1; }));
    const kivtest::EncodedPacket picture = testPictures(1, 1).first();
    // This picture frame is put together by hand: a live header carrying the payload length, then
    // the media part. It is well formed, so its absence at the viewer can only come from the login
    // state.
    const QByteArray payload = TarnSimWire::mediaPart(5, 64, 48, picture.data);
    TarnFrameHeader header;
    header.time = 1;
    header.channel = DirectChannel;
    header.flags = TarnFrameHeader::FlagKey1;
    header.payloadLength = int(payload.size());
    const QByteArray early = TarnSimWire::liveHeader(header) + payload;
    const auto refused = [](qint32 result) {
        TarnLoginReply reply;
        reply.result = result;
        return reply.toBody();
    };
    // The order matters: a picture before any reply, a refusal, a picture after the refusal, then
    // a second refusal whose text marks the end of the sequence.
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MediaFrame, early);
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::LoginReply,
                   refused(TarnLoginReply::AccessDenied));
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MediaFrame, early);
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::LoginReply,
                   refused(TarnLoginReply::MaxConnections));
    // Frames of one socket are handled in order, and the state texts reach
    // the viewers the way pictures do: once the last reply's text is seen,
    // both pictures would have been too.
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return frames[0]->statusTexts().contains(QStringLiteral("Maximum connection count"));
    }));
    EXPECT_EQ(frames[0]->frames(), 0);
    // A default-constructed reply means accepted. It goes to the same connection, which must
    // therefore have survived both refusals.
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::LoginReply, TarnLoginReply{}.toBody());
    EXPECT_TRUE(kivtest::waitUntil([&] { return frames[0]->frames() > 2; }));
}

namespace {

// The socket outlives its last viewer for a minute.
class DirectStreamLongCloseTest : public DirectStreamTest
{
protected:
    // With 60 seconds the delayed close cannot end the connection while the test is still checking
    // it.
    QStringList options() const override
    {
        return {QStringLiteral("-streamCloseDelay"), QStringLiteral("60")};
    }
};

} // namespace

// The login is the first frame of a stream's connection: a viewer who leaves
// before the recorder answered it switches the sending off only after the
// answer, and then the switch stays off.
TEST_F(DirectStreamLongCloseTest, SendingSwitchWaitsForTheLogin)
{
    create();
    // The login stays unanswered on purpose, so its timeout is raised to a minute to keep it from
    // ending the connection first.
    onNetwork([&] { connection->directStream(DirectChannel, 0)->setLoginTimeout(60000); });
    sim.setAnswerLogins(false);
    const int logins = sim.frameCount(TarnFrameType::Login, TarnSimRole::Media);
    watch(0);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::Login, TarnSimRole::Media) == logins + 1; }));
    // The wait above saw the media login arrive, so the newest login frame names the session under
    // test.
    const int id = sim.frames(TarnFrameType::Login).last().session;
    unwatch(0);
    bool pending = false;
    onNetwork([&] { pending = connection->directStream(DirectChannel, 0)->isClosePending(); });
    ASSERT_TRUE(pending);
    // Nothing signals that a frame was not sent, so a premature one is given 100 ms to show up
    // before the count.
    QThread::msleep(100);
    int others = 0;
    for (const TarnSimFrame &f : sim.frames())
        others += f.session == id && f.type != TarnFrameType::Login;
    EXPECT_EQ(others, 0);

    sim.sendTo(id, TarnFrameType::LoginReply, TarnLoginReply{}.toBody());
    // Both switches arrive once the login is answered, on before off, so the connection ends up
    // not sending.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return received(TarnFrameType::SendingSwitch, id).size() == 2; }));
    EXPECT_EQ(received(TarnFrameType::SendingSwitch, id), (QList<QByteArray>{directInts({1}), directInts({0})}));
}

// Frame rates configured while the stream has no socket are kept and sent
// once its login succeeds.
TEST_F(DirectStreamTest, FrameRateSetBeforeTheSocketIsSentAfterLogin)
{
    create();
    auto set = app->create<IfTarnSetCameraInfo>();
    ASSERT_TRUE(set);
    auto *request = static_cast<QTarnSetCameraInfoRequest *>(set->request());
    // Step 1 stands for 12 pictures a second, which differs from the 25 of step 0, so the default
    // cannot pass for the configured rate.
    request->info.frameRate1 = 1;
    EXPECT_EQ(app->execute(videoKey(DirectChannel), set.get()), 1);
    EXPECT_FALSE(hasSocket(0));

    watch(0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return session(false) >= 0; }));
    const int id = session(false);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return !received(TarnFrameType::FrameRate, id).isEmpty(); }));
    // The list must hold exactly one entry: the kept rate replaces the default and does not follow
    // it.
    EXPECT_EQ(received(TarnFrameType::FrameRate, id), QList<QByteArray> {directInts({DirectChannel, 12, 0, 0})});
}

// The address splits at the @ signs into host, relay name and relay number, and the session must
// report the last two as "DVR-7" and 5.
TEST_F(DirectStreamTest, RelayAddressLogsInWithTheRelayRecordAtTheBasePort)
{
    create(QStringLiteral("@127.0.0.1@DVR-7@5"));
    watch(1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return session(true) >= 0; }));
    // The wait above guarantees at least one media session, so the checks in the loop do run.
    // Sessions of other roles are passed over.
    for (const TarnSimSessionInfo &info : sim.sessions()) {
        if (info.role != TarnSimRole::Media)
            continue;
        EXPECT_EQ(info.port, 0);
        EXPECT_TRUE(info.relay);
        EXPECT_EQ(info.relayName, QStringLiteral("DVR-7"));
        EXPECT_EQ(info.relayNumber, 5u);
        EXPECT_EQ(info.flag, 0xC0);
    }
}

// Steps 0 to 3 map to 25, 12, 6 and 3. Values beyond either end, here 9 and -1, give 0 instead of
// reading outside the table.
TEST(QTarnVideoDirectStream, FrameRateSteps)
{
    const int expected[] = {25, 12, 6, 3, 0, 0};
    const int steps[] = {0, 1, 2, 3, 9, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(QTarnVideoDirectStream::framesPerSecond(steps[i]), expected[i]) << steps[i];
}
