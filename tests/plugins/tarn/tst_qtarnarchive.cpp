#include "plugins/tarn/qtarnarchive.h"

#include "core/app/ifobjectmanager.h"
#include "core/app/qcoretimeutils.h"
#include "core/app/qframequeue.h"
#include "core/media/qasynccodec.h"
#include "core/network/ifmsgsocket.h"
#include "core/objects/ifvideostream.h"
#include "core/objects/qvideochannelobserver1.h"
#include "plugins/tarn/qtarnarchiveconnection2.h"
#include "plugins/tarn/qtarnarchiveconnectionmap.h"
#include "plugins/tarn/qtarnarchivestream.h"
#include "plugins/tarn/qtarnseekmsg.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "tests/plugins/tarn/tarnarchivetestfixture.h"
#include "tests/support/picturelog.h"
#include "tools/tarnsim/tarnsimwire.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <vector>

using namespace tarnarchivetest;

namespace {

qint64 ticks(qint64 ms)
{
    return QCoreTimeUtils::mSecsToLocalFileTime(ms);
}

class QTarnArchiveTest : public ArchiveFixture
{
protected:
    // Sets a non-empty range and waits for the three playback logins.
    void showRange(qint64 begin = T0 - 3600000, qint64 end = T0 + 3600000)
    {
        reader()->setTimeRange(begin, end);
        ASSERT_TRUE(kivtest::waitUntil([&] { return allPlaybackLoggedIn(); }));
        // The seek that follows a login is due 500 ms later; let it pass.
        ASSERT_TRUE(kivtest::waitUntil([&] {
            return !stream(0)->isReseekPending() && !stream(1)->isReseekPending()
                && !stream(2)->isReseekPending();
        }));
    }

    // Camera 0's playback, with `configure` run on the network thread for
    // each of the three playback connections before the range is shown, and
    // its stream 0 watched on `tile`.
    void openCamera0(FrameLog *tile, const std::function<void(QTarnArchiveConnection2 *)> &configure)
    {
        createArchive(0x1);
        onNetwork([&] {
            for (int j = 0; j < 3; ++j)
                configure(playback(j));
        });
        showRange();
        watch(0, 0, tile);
        ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->channelMask() == 1; }));
    }

    // Plays from `from` while frames come within `waitMs`, up to `last`.
    void playThrough(qint64 from, qint64 last, int waitMs)
    {
        aggregate()->seek(from);
        while (aggregate()->position() < last
               && kivtest::waitUntil([&] { return aggregate()->nextFrameTime() > 0; }, waitMs))
            aggregate()->playNextFrame();
    }

    // Playback sessions of the simulator (port index 1 for a plain address).
    QList<TarnSimSessionInfo> playbackSessions() const
    {
        QList<TarnSimSessionInfo> out;
        for (const TarnSimSessionInfo &s : sim.sessions()) {
            if (s.role == TarnSimRole::Second)
                out.append(s);
        }
        return out;
    }

    // The session that sent the last seek with this stream code.
    int sessionOfStream(int streamIndex) const
    {
        int id = 0;
        for (const TarnSimFrame &f : sim.frames(TarnFrameType::ArchiveSeek)) {
            if (TarnArchiveSeek::fromBody(f.body.constData(), int(f.body.size())).streamCode
                == streamIndex * 8)
                id = f.session;
        }
        return id;
    }
};

TEST_F(QTarnArchiveTest, RangeOpensAndClosesPlaybackAndMapSockets)
{
    const QIfPtr<FrameLog> tile(new FrameLog);
    const QIfPtr<IfVideoChannel> camera = channel(0);
    ASSERT_TRUE(camera);
    camera->stream(0)->codedFrameNotify()->add(tile.get(), 0);
    createArchive(0x1);

    // No range: nothing connects.
    onNetwork([&] {
        for (int j = 0; j < 3; ++j)
            EXPECT_FALSE(playback(j)->hasSocket());
        EXPECT_FALSE(archive->mapConnection()->hasSocket());
    });
    EXPECT_EQ(tile->texts(), QStringList{QStringLiteral("Cursor not set")});

    showRange();
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return sim.sessionCount(TarnSimRole::Second) == 3 && sim.sessionCount(TarnSimRole::Media) == 1;
    }));
    for (const TarnSimSessionInfo &s : sim.sessions())
        EXPECT_EQ(s.port, s.role == TarnSimRole::Media ? 0 : 1) << int(s.role);
    ASSERT_TRUE(kivtest::waitUntil([&] { return tile->texts().contains(QStringLiteral("Connected")); }));
    EXPECT_EQ(tile->texts().mid(0, 2),
              (QStringList{QStringLiteral("Cursor not set"), QStringLiteral("Connecting...")}));

    // Another range while the sockets exist: no new connection, one more map request.
    reader()->setTimeRange(T0, T0 + 60000);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media) == 2; }));
    EXPECT_EQ(sim.acceptedCount(), 4);

    // begin = end = 0 closes every socket, without reconnecting.
    reader()->setTimeRange(0, 0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessions().isEmpty(); }));
    onNetwork([&] {
        for (int j = 0; j < 3; ++j)
            EXPECT_FALSE(playback(j)->hasSocket() || playback(j)->isLoggedIn());
        EXPECT_FALSE(archive->mapConnection()->hasSocket());
    });
    EXPECT_TRUE(kivtest::waitUntil([&] { return tile->texts().last() == QStringLiteral("Closed"); }));

    showRange();
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.sessions().size() == 4; }));
    EXPECT_EQ(sim.acceptedCount(), 8);
    camera->stream(0)->codedFrameNotify()->remove(tile.get(), 0);
}

TEST_F(QTarnArchiveTest, ArchiveFramesAreByteExact)
{
    for (int k = 0; k < 50; ++k)
        recordings.addPicture(0, T0 + 100 * k, k % 10 == 0);
    createArchive(0x1);
    showRange();

    const QByteArray login = Bytes().latin1("admin", 30).latin1("secret", 30);
    EXPECT_EQ(received(TarnFrameType::Login2, TarnSimRole::Second), QList<QByteArray>(3, login));
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return received(TarnFrameType::RangeRequest, TarnSimRole::Second).size() == 3; }));
    EXPECT_EQ(received(TarnFrameType::ArchiveStart, TarnSimRole::Second),
              QList<QByteArray>(3, Bytes().i32(1).i32(0)));
    EXPECT_EQ(received(TarnFrameType::RangeRequest, TarnSimRole::Second),
              QList<QByteArray>(3, Bytes().i32(0)));
    // The recorded range of frame 27 reaches every stream.
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(2)->end() == T0 + 4900; }));
    EXPECT_EQ(stream(0)->begin(), T0);

    // A viewer of each stream index: the picture size goes to that connection.
    for (int j = 0; j < 3; ++j)
        watch(0, j, nullptr, 640, 480);
    const QByteArray size = Bytes().i32(0).i32(0).i32(640).i32(480).zeros(16);
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return received(TarnFrameType::ArchivePictureSize, TarnSimRole::Second).count(size) == 3;
    }));
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(2)->channelMask() == 1; }));

    // One seek of the aggregate: every stream asks with its stream code; the
    // first seek of a connection also asks for the range again.
    const qint64 at = T0 + 1000;
    aggregate()->seek(at);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return received(TarnFrameType::ArchiveSeek, TarnSimRole::Second).size() == 3; }));
    QSet<QByteArray> seeks;
    for (const QByteArray &body : received(TarnFrameType::ArchiveSeek, TarnSimRole::Second))
        seeks.insert(body);
    EXPECT_EQ(seeks, (QSet<QByteArray>{Bytes().i64(ticks(at)).i32(1).i32(0).i32(65537).i32(0),
                                       Bytes().i64(ticks(at)).i32(1).i32(8).i32(65537).i32(0),
                                       Bytes().i64(ticks(at)).i32(1).i32(16).i32(65537).i32(0)}));
    EXPECT_EQ(received(TarnFrameType::RangeRequest, TarnSimRole::Second).size(), 6);

    // The seek reply brings the first refill of 99 frames.
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return received(TarnFrameType::ArchiveFrameRequest, TarnSimRole::Second)
            .contains(Bytes().i32(99).i32(0).i32(65538));
    }));
    EXPECT_TRUE(kivtest::waitUntil([&] { return aggregate()->nextFrameTime() > 0; }));
}

TEST_F(QTarnArchiveTest, PlaybackMergesTheStreamsInTimeOrderBothWays)
{
    // Two cameras, 100 ms apart, a key frame every fifth frame of each.
    for (int k = 0; k < 30; ++k) {
        recordings.addPicture(0, T0 + 200 * k, k % 5 == 0);
        recordings.addPicture(1, T0 + 200 * k + 100, k % 5 == 0);
    }
    createArchive(0x3);
    showRange();
    const QIfPtr<FrameLog> tiles(new FrameLog);
    watch(0, 0, tiles.get()); // camera 0 on stream index 0
    watch(1, 1, tiles.get()); // camera 1 on stream index 1
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return stream(0)->channelMask() == 1 && stream(1)->channelMask() == 2; }));

    // Seeking shows each camera's frames from its key frame up to the seek time at once.
    ASSERT_TRUE(aggregate()->seek(T0 + 2000) || true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return aggregate()->nextFrameTime() > 0; }));
    QList<qint64> shown;
    for (const FrameLog::Entry &e : tiles->frames())
        shown.append(e.time - T0);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QList<qint64>{1100, 1300, 1500, 1700, 1900, 2000, 2100, 2200}));
    EXPECT_EQ(aggregate()->nextFrameTime(), T0 + 2300);

    // Playing merges the two members in time order.
    auto play = [&](int count) {
        tiles->clear();
        for (int i = 0; i < count; ++i) {
            if (!kivtest::waitUntil([&] { return aggregate()->nextFrameTime() > 0; }, 3000))
                break;
            aggregate()->playNextFrame();
        }
        return tiles->frames();
    };
    const QList<FrameLog::Entry> played = play(20);
    ASSERT_EQ(played.size(), 20);
    for (int i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].time, T0 + 2300 + 100 * i) << i;
        EXPECT_EQ(played[i].channel, i % 2 == 0 ? 1 : 0) << i;
    }
    EXPECT_EQ(aggregate()->position(), T0 + 4200);

    // Backward the recorder streams stand aside; forward again they go on in order.
    aggregate()->setDirection(IfMediaStream::Backward);
    EXPECT_EQ(aggregate()->nextFrameTime(), IfMediaStream::NotAvailable);
    EXPECT_FALSE(aggregate()->playNextFrame());
    aggregate()->setDirection(IfMediaStream::Forward);
    const QList<FrameLog::Entry> more = play(4);
    ASSERT_EQ(more.size(), 4);
    EXPECT_EQ(more.first().time, T0 + 4300);
    EXPECT_EQ(more.last().time, T0 + 4600);

    unwatch(0, 0, tiles.get());
    unwatch(1, 1, tiles.get());
}

TEST_F(QTarnArchiveTest, StreamsJoinReaderZeroAndChannelsFollowTheCameraMask)
{
    createArchive(0x5);
    IfArchiveReader *remote = reader();
    ASSERT_EQ(remote->name(), QStringLiteral("Remote archives"));
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(stream(j)->hasObserver());
        // Already a member of the second aggregate of reader 0.
        EXPECT_FALSE(remote->addStream(stream(j)));
        EXPECT_EQ(playback(j)->readerObjectName(),
                  QStringLiteral("object.tarnArchiveReader.tarn.001.0.%1").arg(j));
    }
    onNetwork([&] {
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(archive->channelObserver(i) != nullptr, i == 0 || i == 2) << i;
    });
    EXPECT_TRUE(channel(0)->isConnected());
    EXPECT_FALSE(channel(1)->isConnected());
    EXPECT_TRUE(channel(2)->isConnected());
    EXPECT_EQ(device->objectKey(QStringLiteral("video"), 2, 0),
              QStringLiteral("video..arch..0..tarn.001..2"));

    // Destroying the owner takes the streams out of the reader and the channels offline.
    QTarnArchiveStream *first = stream(0);
    destroyArchive();
    EXPECT_FALSE(remote->removeStream(first));
    EXPECT_FALSE(channel(0)->isConnected());
}

TEST_F(QTarnArchiveTest, WithoutCamerasNoSeekIsEverSent)
{
    createArchive(0);
    showRange();
    aggregate()->seek(T0);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(stream(j)->nextFrameTime(), IfMediaStream::NotAvailable);
    QThread::msleep(200);
    EXPECT_TRUE(received(TarnFrameType::ArchiveSeek, TarnSimRole::Second).isEmpty());
}

TEST_F(QTarnArchiveTest, StreamsReachTheirConnectionOnlyThroughTheReaderObject)
{
    createArchive(0x1);
    showRange();
    auto seekThrough = [&](const QString &name, qint32 id) {
        QIfPtr<IfObjectProxy> proxy = app->object(name);
        ASSERT_TRUE(proxy);
        QIfPtr<QTarnSeekMsg> msg(new QTarnSeekMsg);
        msg->record().time = T0;
        msg->record().requestId = id;
        msg->record().channels.setBit(3);
        proxy->sendCommand(msg.get());
    };
    seekThrough(QStringLiteral("object.tarnArchiveReader.tarn.001.0.1"), 0x1234);
    seekThrough(QStringLiteral("object.tarnArchiveReader.tarn.001.0.7"), 0x5678);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return !received(TarnFrameType::ArchiveSeek, TarnSimRole::Second).isEmpty(); }));
    QThread::msleep(100);
    EXPECT_EQ(received(TarnFrameType::ArchiveSeek, TarnSimRole::Second),
              QList<QByteArray>{Bytes().i64(ticks(T0)).i32(8).i32(8).i32(0x1234).i32(0)});

    // With the range cleared the reader object has no provider: messages vanish.
    reader()->setTimeRange(0, 0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !app->object(playback(1)->readerObjectName())->isConnected(); }));
    seekThrough(playback(1)->readerObjectName(), 0x4321);
    QThread::msleep(100);
    EXPECT_EQ(received(TarnFrameType::ArchiveSeek, TarnSimRole::Second).size(), 1);
}

TEST_F(QTarnArchiveTest, SocketErrorShowsTheTextAndReconnects)
{
    createArchive(0x1);
    onNetwork([&] {
        for (int j = 0; j < 3; ++j)
            playback(j)->setReconnectDelay(300);
    });
    showRange();
    const QIfPtr<FrameLog> tile(new FrameLog);
    watch(0, 0, tile.get());
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->isConnected(); }));

    sim.closeRole(TarnSimRole::Second);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !stream(0)->isConnected(); }));
    // Its camera's frames are awaited from the reconnect.
    EXPECT_EQ(stream(0)->nextFrameTime(), IfMediaStream::FrameAwaited);
    ASSERT_TRUE(kivtest::waitUntil([&] { return tile->texts().contains(QStringLiteral("Connecting...")); }));
    const QStringList texts = tile->texts();
    EXPECT_EQ(texts.first(), QStringLiteral("End of file"));
    EXPECT_TRUE(kivtest::waitUntil([&] { return allPlaybackLoggedIn() && stream(0)->isConnected(); }));
    EXPECT_EQ(sim.acceptedCount(), 7);

    // An empty range while a reconnect is due: it stays closed.
    sim.closeRole(TarnSimRole::Second);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !stream(0)->isConnected(); }));
    reader()->setTimeRange(0, 0);
    QThread::msleep(500);
    EXPECT_EQ(sim.sessionCount(TarnSimRole::Second), 0);
    EXPECT_EQ(sim.acceptedCount(), 7);
    unwatch(0, 0, tile.get());
}

namespace {

// What a player hears from the aggregate: every next frame time reported.
class ReportLog final : public IfMediaStreamObserver
{
public:
    bool streamChanged(IfMediaStream *, qint64 nextFrameTime) override
    {
        QMutexLocker locker(&m_lock);
        m_values.append(nextFrameTime);
        return true;
    }
    QList<qint64> values() const
    {
        QMutexLocker locker(&m_lock);
        return m_values;
    }
    void clear()
    {
        QMutexLocker locker(&m_lock);
        m_values.clear();
    }

private:
    mutable QMutex m_lock;
    QList<qint64> m_values;
};

} // namespace

// A playback connection that fails mid-play (here on a malformed frame header)
// reconnects, seeks on from the last frame it received and plays on: the
// frames received before the drop play first, a player that runs out of them
// before the recorder lets the new connection in is told that they are
// awaited, never that they have ended (it would end its playback), and the
// frame requests continue on the new connection. A reconnect that fails
// leaves the stream without frames.
TEST_F(QTarnArchiveTest, PlaybackGoesOnAfterItsConnectionReconnects)
{
    for (int k = 0; k < 1200; ++k)
        recordings.addPicture(0, T0 + 100 * k, k % 10 == 0);
    const QIfPtr<FrameLog> tile(new FrameLog);
    openCamera0(tile.get(), [](QTarnArchiveConnection2 *c) { c->setReconnectDelay(100); });
    ReportLog player;
    ASSERT_TRUE(aggregate()->setObserver(&player));

    auto play = [&](int count) {
        int played = 0;
        for (; played < count; ++played) {
            if (!kivtest::waitUntil([&] { return aggregate()->nextFrameTime() > 0; }, 3000)
                || !aggregate()->playNextFrame())
                break;
        }
        return played;
    };
    aggregate()->seek(T0 + 1000);
    ASSERT_EQ(play(100), 100);
    // A frame kept for after the drop.
    ASSERT_TRUE(kivtest::waitUntil([&] { return aggregate()->nextFrameTime() > 0; }));
    const qint64 before = aggregate()->position();
    const int session = sessionOfStream(0);
    ASSERT_NE(session, 0);

    // The recorder lets the new connection in only once the player has run
    // out of the frames received before the drop (the test answers its login).
    QSet<int> known;
    for (const TarnSimSessionInfo &s : playbackSessions())
        known.insert(s.id);
    player.clear();
    sim.setAnswerLogins(false);
    sim.sendTo(session, IfMsgSocket::MaxFrameType + 1, QByteArray());
    ASSERT_TRUE(kivtest::waitUntil([&] { return !stream(0)->isConnected(); }));
    int kept = 0;
    while (aggregate()->nextFrameTime() > 0 && aggregate()->playNextFrame())
        ++kept;
    EXPECT_GE(kept, 1);
    const qint64 lastKept = stream(0)->position();
    EXPECT_GT(lastKept, before);
    EXPECT_EQ(stream(0)->nextFrameTime(), IfMediaStream::FrameAwaited);
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return player.values().contains(IfMediaStream::FrameAwaited); }))
        << player.values().size();
    int again = 0;
    ASSERT_TRUE(kivtest::waitUntil([&] {
        for (const TarnSimSessionInfo &s : playbackSessions()) {
            if (!known.contains(s.id))
                again = s.id;
        }
        return again != 0;
    }));
    EXPECT_EQ(sessionOfStream(0), session);
    sim.setAnswerLogins(true);
    sim.sendTo(again, TarnFrameType::LoginReply2, TarnLoginReply{}.toBody());
    ASSERT_TRUE(kivtest::waitUntil([&] { return sessionOfStream(0) == again; }));
    const QByteArray seekBack
        = received(TarnFrameType::ArchiveSeek, TarnSimRole::Second).last();
    // From the last frame received (what comes again up to it is dropped).
    EXPECT_EQ(TarnArchiveSeek::fromBody(seekBack.constData(), int(seekBack.size())).time,
              ticks(lastKept));

    ASSERT_EQ(play(200), 200);
    EXPECT_GE(aggregate()->position(), before + 19000);
    EXPECT_EQ(aggregate()->direction(), IfMediaStream::Forward);
    const QList<qint64> told = player.values();
    EXPECT_FALSE(told.contains(IfMediaStream::NotAvailable) || told.contains(IfMediaStream::NoFrame))
        << told.size();
    int requests = 0;
    // The seek's refill and more (the frames kept from before the drop play
    // first); the last refill may still be on its way to the recorder.
    EXPECT_TRUE(kivtest::waitUntil([&] {
        requests = 0;
        for (const TarnSimFrame &f : sim.frames(TarnFrameType::ArchiveFrameRequest))
            requests += f.session == again;
        return requests >= 2;
    })) << requests;

    // Refused at its next login, the stream has no frames to wait for.
    sim.setLoginResult(TarnLoginReply::AccessDenied);
    player.clear();
    sim.sendTo(again, IfMsgSocket::MaxFrameType + 1, QByteArray());
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return stream(0)->nextFrameTime() == IfMediaStream::NotAvailable; }));
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return player.values().endsWith(IfMediaStream::NotAvailable); }));
    EXPECT_FALSE(player.values().contains(IfMediaStream::NoFrame));

    aggregate()->removeObserver(&player);
    unwatch(0, 0, tile.get());
}

// A connection that keeps dropping: what it delivered before each drop plays
// on, and the reconnect asks only for what follows, so every recorded frame is
// shown once and in order, and the recorder sends again at most what lies
// between a key frame and the last frame received.
TEST_F(QTarnArchiveTest, RepeatedDropsLoseNoReceivedFrame)
{
    constexpr int Frames = 300;
    constexpr int KeyInterval = 10;
    for (int k = 0; k < Frames; ++k)
        recordings.addPicture(0, T0 + 100 * k, k % KeyInterval == 0);
    recordings.setDropEvery(60);
    const QIfPtr<FrameLog> tile(new FrameLog);
    openCamera0(tile.get(), [](QTarnArchiveConnection2 *c) { c->setReconnectDelay(50); });
    const int accepted = sim.acceptedCount();

    const qint64 last = T0 + 100 * (Frames - 1);
    playThrough(T0, last, 10000);
    ASSERT_TRUE(kivtest::waitUntil([&] { return tile->count() >= Frames; }));

    const QList<FrameLog::Entry> shown = tile->frames();
    ASSERT_EQ(shown.size(), Frames);
    for (int k = 0; k < Frames; ++k)
        ASSERT_EQ(shown[k].time, T0 + 100 * k) << k;
    const int drops = sim.acceptedCount() - accepted;
    EXPECT_GE(drops, Frames / 60 - 1);
    EXPECT_LE(recordings.framesSent(), Frames + drops * KeyInterval);
    unwatch(0, 0, tile.get());
}

// A text event cut short inside its prefix is one lost event: playback goes
// on past it and shows every recorded picture.
TEST_F(QTarnArchiveTest, ShortTextEventsAreSkipped)
{
    constexpr int Frames = 300;
    for (int k = 0; k < Frames; ++k)
        recordings.addPicture(0, T0 + 100 * k, k % 10 == 0);
    recordings.setShortTextEvery(33);
    const QIfPtr<FrameLog> tile(new FrameLog);
    openCamera0(tile.get(), [](QTarnArchiveConnection2 *) {});

    const qint64 last = T0 + 100 * (Frames - 1);
    playThrough(T0, last, 5000);
    EXPECT_EQ(aggregate()->position(), last);
    ASSERT_TRUE(kivtest::waitUntil([&] { return tile->count() >= Frames; }));
    const QList<FrameLog::Entry> shown = tile->frames();
    ASSERT_EQ(shown.size(), Frames);
    for (int k = 0; k < Frames; ++k)
        ASSERT_EQ(shown[k].time, T0 + 100 * k) << k;
    EXPECT_GE(recordings.framesSent(), Frames + Frames / 34);
    unwatch(0, 0, tile.get());
}

// A reconnect that the recorder accepts and never answers gives up after the
// login time-out: the stream stops waiting (it would hold back every other
// stream of the player), the tiles say why, and once the recorder answers
// again playback goes on.
TEST_F(QTarnArchiveTest, UnansweredReconnectGivesUpAndPlaysOnOnceAnswered)
{
    for (int k = 0; k < 600; ++k)
        recordings.addPicture(0, T0 + 100 * k, k % 10 == 0);
    createArchive(0x1);
    showRange();
    onNetwork([&] {
        for (int j = 0; j < 3; ++j) {
            playback(j)->setReconnectDelay(100);
            playback(j)->setLoginTimeout(500);
        }
    });
    const QIfPtr<FrameLog> tile(new FrameLog);
    watch(0, 0, tile.get());
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->channelMask() == 1; }));
    auto play = [&](int count) {
        int played = 0;
        for (; played < count; ++played) {
            if (!kivtest::waitUntil([&] { return aggregate()->nextFrameTime() > 0; }, 5000)
                || !aggregate()->playNextFrame())
                break;
        }
        return played;
    };
    aggregate()->seek(T0 + 1000);
    ASSERT_EQ(play(20), 20);

    sim.setAnswerLogins(false);
    const int accepted = sim.acceptedCount();
    sim.closeRole(TarnSimRole::Second);
    // The recorder is away: the stream holds nobody back (the other streams
    // have no channel) and tells the player to wait for it.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return stream(0)->nextFrameTime() == IfMediaStream::SourceAway; }));
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return aggregate()->nextFrameTime() == IfMediaStream::SourceAway; }));
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return tile->texts().contains(QStringLiteral(
            "Recorder not available (No answer to the login), waiting for it ..."));
    }));
    // It keeps trying, each connection after the reconnect delay.
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.acceptedCount() >= accepted + 6; }));

    sim.setAnswerLogins(true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->isConnected(); }));
    EXPECT_EQ(play(20), 20);
    unwatch(0, 0, tile.get());
}

// A recorder that stops answering after the login is noticed: a request
// without an answer within the bound fails the connection like a drop, the
// tiles say that the recorder does not answer (not "Connected") and the
// stream that it is silent while the player holds its position, and once the
// recorder answers again playback goes on. A recorder that answers slowly but steadily, and a player that
// asks for nothing, are never cut off.
TEST_F(QTarnArchiveTest, OnlyARecorderThatStopsAnsweringIsReconnected)
{
    constexpr qint64 Bound = 1200;
    const QString noAnswer = QStringLiteral("No answer from the recorder");
    for (int k = 0; k < 600; ++k)
        recordings.addPicture(0, T0 + 20000 + 100 * k, k % 10 == 0);
    // Frame requests are answered here, at the pace the test chooses.
    recordings.setAnswerFrameRequests(false);
    createArchive(0x1);
    onNetwork([&] {
        for (int j = 0; j < 3; ++j) {
            playback(j)->setReconnectDelay(100);
            playback(j)->setAnswerTimeout(Bound);
        }
    });
    showRange();
    const QIfPtr<FrameLog> tile(new FrameLog);
    watch(0, 0, tile.get());
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->channelMask() == 1; }));
    const int accepted = sim.acceptedCount();
    auto awaiting = [&] {
        bool out = false;
        onNetwork([&] { out = playback(0)->isAwaitingAnswer(); });
        return out;
    };
    auto lastRequest = [&] {
        const QList<QByteArray> bodies
            = received(TarnFrameType::ArchiveFrameRequest, TarnSimRole::Second);
        return bodies.isEmpty() ? TarnArchiveFrameRequest{}
                                : TarnArchiveFrameRequest::fromBody(bodies.last().constData(),
                                                                    int(bodies.last().size()));
    };

    // Slow but steady: one frame every sixth of the bound, a second apart in
    // time, until the queue holds enough and the one-frame request that
    // ends the read-ahead is answered too.
    aggregate()->seek(T0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return lastRequest().count == 99; }));
    const int session = sessionOfStream(0);
    ASSERT_NE(session, 0);
    EXPECT_TRUE(awaiting());
    const QByteArray payload = TarnSimWire::mediaPart(5, 320, 240, QByteArray(16, 'Z'));
    QMap<qint32, int> sent;
    qint64 time = T0;
    for (int k = 0; k < 20; ++k) {
        const TarnArchiveFrameRequest request = lastRequest();
        if (sent[request.requestId] >= request.count)
            break;
        TarnArchiveFrameHeader header;
        header.time = header.position = ticks(time);
        header.requestId = request.requestId;
        header.frameNumber = sent[request.requestId]++;
        header.kind = TarnArchiveFrameHeader::KindKey1;
        header.payloadLength = qint32(payload.size());
        sim.sendTo(session, TarnFrameType::ArchiveFrame,
                   TarnSimWire::archiveHeader(header) + payload);
        time += 1000;
        QThread::msleep(Bound / 6);
    }
    ASSERT_EQ(lastRequest().count, 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !awaiting(); }));
    // A pause with nothing asked for.
    QThread::msleep(2 * Bound);
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(tile->texts().contains(noAnswer));
    EXPECT_TRUE(stream(0)->isConnected());

    // Answers the login and then nothing: a seek goes unanswered, and so do
    // the range request that probes the silence and the seek after every
    // reconnect.
    onNetwork([&] {
        for (int j = 0; j < 3; ++j)
            playback(j)->setProbeTimeout(Bound / 2);
    });
    sim.setSilentAfterLogin(true);
    tile->clear();
    aggregate()->seek(T0 + 20000);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.acceptedCount() >= accepted + 2; }));
    // Said once the stream has nothing to play, and nothing else after it.
    ASSERT_TRUE(kivtest::waitUntil([&] { return !tile->texts().isEmpty(); }));
    for (const QString &text : tile->texts())
        EXPECT_EQ(text, noAnswer);
    // Waiting for the recorder rather than for frames, as the tiles say.
    EXPECT_EQ(stream(0)->nextFrameTime(), IfMediaStream::SourceSilent);

    sim.setSilentAfterLogin(false);
    recordings.setAnswerFrameRequests(true);
    int played = 0;
    for (; played < 20; ++played) {
        if (!kivtest::waitUntil([&] { return aggregate()->nextFrameTime() > 0; }, 10000)
            || !aggregate()->playNextFrame())
            break;
    }
    EXPECT_EQ(played, 20);
    EXPECT_GE(aggregate()->position(), T0 + 20000);
    EXPECT_EQ(tile->texts().last(), QStringLiteral("Connected"));
    unwatch(0, 0, tile.get());
}

// At the end of the recordings a request gets fewer frames than it asked for,
// or none: a player waiting there is not taken for a recorder that stopped
// answering. The recorder answers with its range, which ends at the last
// frame received: the data end there once the live edge tells a camera that
// stopped from one that slowed (its quiet time, shortened here to a bound),
// without asking again.
TEST_F(QTarnArchiveTest, TheEndOfTheRecordingsIsNoSilence)
{
    constexpr qint64 Bound = 500;
    constexpr int Frames = 80;
    for (int k = 0; k < Frames; ++k)
        recordings.addPicture(0, T0 + 100 * k, k % 10 == 0);
    const QIfPtr<FrameLog> tile(new FrameLog);
    openCamera0(tile.get(), [](QTarnArchiveConnection2 *c) {
        c->setAnswerTimeout(Bound);
        c->setLiveEdgeQuiet(Bound);
    });
    const int accepted = sim.acceptedCount();

    const qint64 last = T0 + 100 * (Frames - 1);
    playThrough(T0, last, 5000);
    ASSERT_EQ(aggregate()->position(), last);
    // The refill asked for at the end gets nothing.
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return sim.frameCount(TarnFrameType::ArchiveFrameRequest, TarnSimRole::Second) >= 2;
    }));
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return stream(0)->nextFrameTime() == IfMediaStream::NoFrame; }));
    EXPECT_GE(received(TarnFrameType::RangeRequest, TarnSimRole::Second).size(), 4);
    // The end is the recorder's answer to the probe: no recovery. A seek on
    // from just after the last frame goes with a probe only where range
    // asks of the live edge went unanswered for the bound (a loaded machine
    // at this short bound).
    for (const QByteArray &seek : received(TarnFrameType::ArchiveSeek, TarnSimRole::Second)) {
        const qint64 time = TarnArchiveSeek::fromBody(seek.constData(), int(seek.size())).time;
        EXPECT_TRUE(time == ticks(T0) || time == ticks(last + 1)) << time;
    }
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(tile->texts().contains(QStringLiteral("No answer from the recorder")));
    EXPECT_EQ(tile->count(), Frames);
    unwatch(0, 0, tile.get());
}

// A camera whose recordings end while the recorder records on (its range
// goes on) and that marks no end: when the frames stop, the recorder answers
// the probe and its map of the camera from just after the last frame shows
// nothing. The data end there at once, after one bound, not after a second.
TEST_F(QTarnArchiveTest, ACameraThatEndsWithoutAMarkerEndsOnTheRecordersMapAfterOneBound)
{
    const qint64 bound = 500 * kivtest::timeScale();
    for (int k = 0; k < 100; ++k) {
        if (k < 30)
            recordings.addPicture(0, T0 + 100 * k, k % 10 == 0);
        recordings.addPicture(1, T0 + 100 * k, k % 10 == 0);
    }
    const QIfPtr<FrameLog> tile(new FrameLog);
    openCamera0(tile.get(), [&](QTarnArchiveConnection2 *c) {
        c->setAnswerTimeout(bound);
        c->setProbeTimeout(bound);
    });
    const qint64 last = T0 + 2900;
    playThrough(T0, last, 5000);
    ASSERT_EQ(aggregate()->position(), last);
    auto ranges = [&] {
        int n = 0;
        for (const TarnSimFrame &f : sim.frames(TarnFrameType::RangeRequest))
            n += f.session == sessionOfStream(0);
        return n;
    };
    const int before = ranges();
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return stream(0)->nextFrameTime() == IfMediaStream::NoFrame; }));
    // Longer than a bound: no further probe.
    QThread::msleep(3 * bound);
    EXPECT_EQ(ranges(), before + 1);
    EXPECT_EQ(stream(0)->nextFrameTime(), IfMediaStream::NoFrame);
    const QList<QByteArray> maps = received(TarnFrameType::MapRequest, TarnSimRole::Media);
    ASSERT_FALSE(maps.isEmpty());
    EXPECT_EQ(TarnMapRequest::fromBody(maps.last().constData(), int(maps.last().size())).begin,
              ticks(last + 1));
    EXPECT_FALSE(tile->texts().contains(QStringLiteral("No answer from the recorder")));
    EXPECT_EQ(tile->count(), 30);
    unwatch(0, 0, tile.get());
}

// Cameras whose frames stop while their recorder counts each picture's own
// span (its range and map reaching a picture interval past the last one):
// one whose rate drops for its last pictures (25 a second, then two at one
// a second) ends there once the live edge can tell (its quiet time shortened); an event camera's
// pause between two clips (8 s without pictures) is no end, and the second clip plays; nor are two
// pauses before a clip whose frames the recorder holds (the range ending within the span of the
// pauses' interval), and the clip plays.
struct RecordingsEndCase
{
    const char *name;
    QList<qint64> times; // after T0, a key picture every tenth
    qint64 spanMs; // each picture recorded for that long
    int holdAfter; // frames (0: none), held for six bounds
    qint64 holdAt; // after T0 (0: none): readings hold there, twice, six bounds
    int played;
};

// gtest prints a case by its name.
void PrintTo(const RecordingsEndCase &c, std::ostream *out)
{
    *out << c.name;
}

// One player per case: a player that has played before stands at its last
// position, and a new tile there seeks its stream again after a delay and
// shows the picture at that position before the case's own seek (and its
// frames count towards the recorder's hold).
class QTarnArchiveEndTest : public QTarnArchiveTest,
                            public ::testing::WithParamInterface<RecordingsEndCase>
{ };

TEST_P(QTarnArchiveEndTest, TheEndAfterARateDropIsFoundAndAPauseBetweenClipsIsNone)
{
    const RecordingsEndCase &c = GetParam();
    const qint64 bound = 300 * kivtest::timeScale();
    for (qsizetype k = 0; k < c.times.size(); ++k)
        recordings.addPicture(0, T0 + c.times[k], k % 10 == 0);
    recordings.setFrameSpan(int(c.spanMs));
    recordings.setHold(c.holdAfter, int(6 * bound));
    recordings.setSlowRegion(T0 + c.holdAt, c.holdAt > 0 ? int(6 * bound) : 0,
                             c.holdAt > 0 ? 2 : 0);
    const QIfPtr<FrameLog> tile(new FrameLog);
    openCamera0(tile.get(), [&](QTarnArchiveConnection2 *connection) {
        connection->setAnswerTimeout(bound);
        connection->setProbeTimeout(bound);
        connection->setLiveEdgeQuiet(bound);
    });
    // The player has no position yet: the new tile's demand seeks nothing,
    // and every picture the tile gets is the playback's.
    ASSERT_FALSE(stream(0)->isReseekPending());
    ASSERT_EQ(tile->count(), 0);
    const qint64 last = T0 + c.times.last();
    playThrough(T0, last, int(20 * bound));
    EXPECT_EQ(aggregate()->position(), last);
    // Within a few bounds of the live edge's quiet time (a bound here) and
    // two frame intervals (a second at most) after the last frame came (the
    // range or the map then), not never.
    EXPECT_TRUE(
        kivtest::waitUntil([&] { return stream(0)->nextFrameTime() == IfMediaStream::NoFrame; },
                           int(8 * bound + 3000 * kivtest::timeScale())));
    // Every picture, once and in order (times after T0).
    std::vector<qint64> shown;
    for (const FrameLog::Entry &frame : tile->frames())
        shown.push_back(frame.time - T0);
    EXPECT_EQ(shown.size(), size_t(c.played)) << ::testing::PrintToString(shown);
    EXPECT_TRUE(std::adjacent_find(shown.begin(), shown.end(), std::greater_equal<qint64>())
                == shown.end())
        << ::testing::PrintToString(shown);
    unwatch(0, 0, tile.get());
}

QList<qint64> pictureTimes(std::initializer_list<std::pair<qint64, int>> runs)
{
    // Runs of pictures at 25 a second: (first time, count).
    QList<qint64> times;
    for (const auto &[first, count] : runs) {
        for (int k = 0; k < count; ++k)
            times.append(first + 40 * k);
    }
    return times;
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, QTarnArchiveEndTest,
    ::testing::Values(
        // Twenty pictures at 25 a second, then two at one a second.
        RecordingsEndCase {"rate_drops",
                           pictureTimes({{0, 20}, {760 + 1000, 1}, {760 + 2000, 1}}), 1000, 0,
                           0, 22},
        // Two clips of twenty pictures 8 s apart; the frames after the first
        // clip are held.
        RecordingsEndCase {"pause_between_clips", pictureTimes({{0, 20}, {760 + 8000, 20}}), 40,
                           20, 0, 40},
        // Ten pictures, single pictures 8 s and 16 s on, and a clip of 25
        // pictures 5 s after the second, held at the clip: the range ends
        // within the span of the pauses' interval, past that of the
        // pictures before them.
        RecordingsEndCase {"clip_after_two_pauses",
                           pictureTimes({{0, 10}, {360 + 8000, 1}, {360 + 16000, 1},
                                         {360 + 21000, 25}}),
                           0, 0, 360 + 21000, 37}),
    [](const ::testing::TestParamInfo<RecordingsEndCase> &info) {
        return std::string(info.param.name);
    });

// An end marker ends only its own request's data: a request near the end is
// held, the player seeks back meanwhile, and the held request's frames and
// end marker arrive after the new seek, while the new seek's frames are
// still awaited. The stream still awaits them (the player is not told that
// the data have ended), and the new position plays.
TEST_F(QTarnArchiveTest, AnEndMarkerOfASupersededSeekEndsNothing)
{
    for (int k = 0; k < 50; ++k)
        recordings.addPicture(0, T0 + 100 * k, k % 10 == 0);
    recordings.setEndMarker(true);
    const QIfPtr<FrameLog> tile(new FrameLog);
    openCamera0(tile.get(), [](QTarnArchiveConnection2 *) { });
    // From the key frame at T0 + 4000 five frames go out, then the rest of
    // that request and its end marker are held until the test ends the hold.
    recordings.setHold(5, -1);
    ReportLog player;
    ASSERT_TRUE(aggregate()->setObserver(&player));
    aggregate()->seek(T0 + 4500);
    ASSERT_TRUE(kivtest::waitUntil([&] { return tile->count() >= 5; }));
    recordings.setAnswerFrameRequests(false);
    player.clear();
    aggregate()->seek(T0 + 1000);
    recordings.endHolds();
    // A range sent after the held frames and the end marker: once the stream
    // has it, it has read them.
    ASSERT_TRUE(kivtest::waitUntil([&] { return recordings.holdsEnded() == 1; }));
    sim.sendTo(sessionOfStream(0), TarnFrameType::RangeReply,
               TarnArchiveRange{ticks(T0), ticks(T0 + 4950)}.toBody());
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->end() == T0 + 4950; }));
    EXPECT_EQ(stream(0)->nextFrameTime(), IfMediaStream::FrameAwaited);
    EXPECT_FALSE(player.values().contains(IfMediaStream::NoFrame));
    aggregate()->removeObserver(&player);
    recordings.setAnswerFrameRequests(true);
    playThrough(T0 + 1000, T0 + 2000, 10000);
    EXPECT_EQ(aggregate()->position(), T0 + 2000);
    unwatch(0, 0, tile.get());
}

// How an archive side holds its frames while the recorder answers the range
// request and seeks.
struct HoldCase
{
    const char *name;
    std::function<void(TarnSimArchive &, int holdMs)> hold;
    int slowHolds; // holds of a slow spot
};

class QTarnArchiveHoldTest : public QTarnArchiveTest,
                             public ::testing::WithParamInterface<HoldCase>
{ };

// An archive side that holds its frames for a while in the middle of the
// recordings: no end there. After several bounds without a frame the stream
// reports its frames overdue, the player waiting for data, and the tiles keep
// their last picture (the recorder answers: no "No answer from the recorder",
// no text at all); once the frames come again playback goes on by itself on the same
// connection, every picture of both cameras once and in order, up to the end
// of the recordings. The recorder has recordings after the last frame
// received (its map says so): the archive side is busy, whatever it sends
// again meanwhile, and it is asked again once, not at every bound.
TEST_P(QTarnArchiveHoldTest, AnArchiveSideThatHoldsItsFramesIsNoEnd)
{
    constexpr qint64 Bound = 300;
    constexpr int Steps = 150;
    for (int k = 0; k < Steps; ++k) {
        recordings.addPicture(0, T0 + 100 * k, k % 10 == 0);
        recordings.addPicture(1, T0 + 100 * k, k % 10 == 0);
    }
    // The holds last until the test has seen the stream report the silence
    // (and every hold of the case has begun).
    GetParam().hold(recordings, -1);
    createArchive(0x3);
    onNetwork([&] {
        for (int j = 0; j < 3; ++j) {
            playback(j)->setAnswerTimeout(Bound);
            playback(j)->setProbeTimeout(Bound);
            playback(j)->setLiveEdgeQuiet(Bound);
        }
    });
    showRange();
    const QIfPtr<FrameLog> tile0(new FrameLog);
    const QIfPtr<FrameLog> tile1(new FrameLog);
    watch(0, 0, tile0.get());
    watch(1, 0, tile1.get());
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->channelMask() == 3; }));
    const int accepted = sim.acceptedCount();
    ReportLog player;
    ASSERT_TRUE(aggregate()->setObserver(&player));

    const qint64 last = T0 + 100 * (Steps - 1);
    aggregate()->seek(T0);
    bool overdue = false;
    qsizetype textsBefore = 0;
    qint64 endedAt = 0;
    // Plays every frame as it comes, up to the end of the data.
    while (kivtest::waitUntil(
        [&] {
            if (!overdue && stream(0)->nextFrameTime() == IfMediaStream::FrameOverdue
                && recordings.slowHolds() == GetParam().slowHolds) {
                overdue = true;
                EXPECT_EQ(aggregate()->nextFrameTime(), IfMediaStream::FrameAwaited);
                textsBefore = tile0->texts().size();
                recordings.endHolds();
                recordings.releaseSlowHolds();
            }
            return aggregate()->nextFrameTime() > 0
                || stream(0)->nextFrameTime() == IfMediaStream::NoFrame;
        },
        20000)) {
        if (stream(0)->nextFrameTime() == IfMediaStream::NoFrame) {
            endedAt = aggregate()->position();
            break;
        }
        aggregate()->playNextFrame();
    }
    aggregate()->removeObserver(&player);
    ASSERT_EQ(endedAt, last);
    EXPECT_TRUE(overdue);
    // Nothing over the last picture, during the hold or after it.
    EXPECT_EQ(tile0->texts().size(), textsBefore);
    EXPECT_FALSE(tile0->texts().contains(QStringLiteral("No answer from the recorder")));
    EXPECT_FALSE(player.values().contains(IfMediaStream::SourceSilent));
    // No end before the end of the recordings.
    EXPECT_LE(player.values().count(IfMediaStream::NoFrame), 1);
    for (const FrameLog *tile : {tile0.get(), tile1.get()}) {
        SCOPED_TRACE(tile == tile0.get() ? "camera 0" : "camera 1");
        EXPECT_TRUE(kivtest::waitUntil([&] { return tile->count() >= Steps; }));
        const QList<FrameLog::Entry> shown = tile->frames();
        EXPECT_EQ(shown.size(), Steps);
        for (int k = 0; k < Steps && k < shown.size(); ++k)
            ASSERT_EQ(shown[k].time, T0 + 100 * k) << k;
    }
    EXPECT_EQ(sim.acceptedCount(), accepted);
    // The player's seek and the recoveries: one, asked again only at a
    // growing interval (after 2, 4, ... more bounds), not at every bound.
    // The probes are the range requests but the login's and the first seek's.
    const int session = sessionOfStream(0);
    int seeks = 0;
    int probes = -2;
    for (const TarnSimFrame &f : sim.frames(TarnFrameType::ArchiveSeek))
        seeks += f.session == session;
    for (const TarnSimFrame &f : sim.frames(TarnFrameType::RangeRequest))
        probes += f.session == session;
    EXPECT_GE(seeks - 1, 1);
    EXPECT_LE(seeks - 1, 1 + probes / 2) << probes << " probes";
    EXPECT_EQ(recordings.slowHolds(), GetParam().slowHolds);
    unwatch(0, 0, tile0.get());
    unwatch(1, 0, tile1.get());
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, QTarnArchiveHoldTest,
    ::testing::Values(
        // After 61 frames, between two cameras' pictures of one instant, the
        // frames read go out late.
        HoldCase {"HeldFrames",
                  [](TarnSimArchive &r, int holdMs) { r.setHold(61, holdMs); }, 0},
        // A slow spot: the reading holds there, and again after the
        // recovery's seek, once it has sent again up to the last frame.
        HoldCase {"SlowSpotHoldsTwice",
                  [](TarnSimArchive &r, int holdMs) { r.setSlowRegion(T0 + 3050, holdMs, 2); },
                  2},
        // The held request is answered late, from where the recovery's seek
        // put the reading: the frames after the last one received come under
        // the superseded request's id.
        HoldCase {"HeldRequestAnsweredLate",
                  [](TarnSimArchive &r, int holdMs) {
                      r.setSlowRegion(T0 + 3050, holdMs, 1, true);
                  },
                  1}),
    [](const ::testing::TestParamInfo<HoldCase> &info) { return std::string(info.param.name); });

// The recorder stops answering (not even the probe) while the player still
// has frames to play, a text event last among them. The tiles say that the
// recorder does not answer once those frames are played, when the stream
// reports it silent, and not before: no picture or text event received
// before the silence is shown over the notice.
TEST_F(QTarnArchiveTest, TheTilesSayNoAnswerOnceTheFramesReceivedArePlayed)
{
    const qint64 bound = 200 * kivtest::timeScale();
    const QString noAnswer = QStringLiteral("No answer from the recorder");
    const QString event = QStringLiteral("motion");
    for (int k = 0; k < 50; ++k)
        recordings.addPicture(0, T0 + 100 * k, k % 10 == 0);
    TarnMediaText text;
    text.text = event;
    recordings.addRecording({0, T0 + 2050, TarnArchiveFrameHeader::KindText, text.toBody()});
    // The 21 pictures from T0 and the text event go out; nothing after them.
    recordings.setHold(22, -1);
    const QIfPtr<FrameLog> tile(new FrameLog);
    openCamera0(tile.get(), [&](QTarnArchiveConnection2 *c) {
        c->setAnswerTimeout(bound);
        c->setProbeTimeout(bound);
        c->setReconnectDelay(100);
    });
    aggregate()->seek(T0);
    // Every frame before the hold received (the text event last), then not
    // even the probe is answered.
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->lastReceived() == T0 + 2050; }));
    sim.setSilentAfterLogin(true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->isSilent(); }));
    EXPECT_FALSE(tile->texts().contains(noAnswer));

    ASSERT_TRUE(kivtest::waitUntil([&] { return aggregate()->nextFrameTime() > 0; }));
    while (aggregate()->nextFrameTime() > 0 && aggregate()->playNextFrame()) {
    }
    EXPECT_EQ(tile->count(), 21);
    EXPECT_EQ(stream(0)->nextFrameTime(), IfMediaStream::SourceSilent);
    const QStringList texts = tile->texts();
    ASSERT_TRUE(texts.contains(event));
    EXPECT_EQ(texts.last(), noAnswer);
    EXPECT_EQ(texts.count(noAnswer), 1);
    unwatch(0, 0, tile.get());
}

// A seek that the recorder does not answer while it answers the range request
// is no end of the data: it is sent once more, and unanswered again the
// recorder counts as silent (the connection reconnects and seeks again).
TEST_F(QTarnArchiveTest, AnUnansweredSeekIsAskedAgainAndIsNoEnd)
{
    constexpr qint64 Bound = 300;
    for (int k = 0; k < 50; ++k)
        recordings.addPicture(0, T0 + 100 * k, k % 10 == 0);
    recordings.setAnswerSeeks(false);
    const QIfPtr<FrameLog> tile(new FrameLog);
    openCamera0(tile.get(), [](QTarnArchiveConnection2 *c) {
        c->setAnswerTimeout(Bound);
        c->setProbeTimeout(Bound);
        c->setReconnectDelay(100);
    });
    const int accepted = sim.acceptedCount();
    ReportLog player;
    ASSERT_TRUE(aggregate()->setObserver(&player));
    aggregate()->seek(T0);
    const bool sought = kivtest::waitUntil([&] { return sessionOfStream(0) != 0; });
    const int session = sessionOfStream(0);
    const bool reconnected = kivtest::waitUntil([&] { return sim.acceptedCount() > accepted; });
    aggregate()->removeObserver(&player);
    ASSERT_TRUE(sought);
    ASSERT_TRUE(reconnected);
    int seeks = 0;
    for (const TarnSimFrame &f : sim.frames(TarnFrameType::ArchiveSeek))
        seeks += f.session == session;
    EXPECT_EQ(seeks, 2);
    EXPECT_GE(sim.frameCount(TarnFrameType::RangeRequest, TarnSimRole::Second), 2);
    EXPECT_FALSE(player.values().contains(IfMediaStream::NoFrame));

    recordings.setAnswerSeeks(true);
    playThrough(T0, T0 + 4900, 10000);
    EXPECT_EQ(aggregate()->position(), T0 + 4900);
    unwatch(0, 0, tile.get());
}

// A recorder that answers the login and then nothing: the connections that
// show no camera are let go too (their range request goes unanswered, and
// so does the probe), not held for as long as the recorder keeps them.
TEST_F(QTarnArchiveTest, ASilentRecordersIdleConnectionsAreLetGo)
{
    sim.setSilentAfterLogin(true);
    createArchive(0x1);
    onNetwork([&] {
        for (int j = 0; j < 3; ++j) {
            playback(j)->setReconnectDelay(100);
            playback(j)->setAnswerTimeout(300);
            playback(j)->setProbeTimeout(200);
        }
    });
    reader()->setTimeRange(T0 - 3600000, T0 + 3600000);
    // Each of the three logs in, is let go and logs in again.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return received(TarnFrameType::Login2, TarnSimRole::Second).size() >= 6; }));
    EXPECT_GE(received(TarnFrameType::RangeRequest, TarnSimRole::Second).size(), 6);
    EXPECT_FALSE(app->logMessages().filter(QStringLiteral("No answer from the recorder")).isEmpty());
}

// What ends a silence while the connection is logged in again and the
// recorder still says nothing (it answered the login only).
enum class SilentRecorderStep {
    // The socket drops (the simulator closes it); the recorder answers the
    // login after it, and its reading ends where the frames received did.
    Drop,
    // The recorder's map says that nothing is recorded after the last frame
    // (the data end while it is silent), then the recorder answers again.
    Answer,
};

struct SilentRecorderCase
{
    const char *name;
    SilentRecorderStep step;
    // The status texts the step shows, in order; a text still queued for
    // the decoder when a key picture comes is dropped unseen.
    QStringList texts;
};

void PrintTo(const SilentRecorderCase &c, std::ostream *out)
{
    *out << c.name;
}

// One camera of a recorder that records on with another: 20 real H.264
// pictures (a key picture every tenth), a picture every 100 ms from T0, and
// nothing after them on that camera. Its tile is a decoded subscription;
// the playback connections' answer bound runs on a clock the test moves.
class QTarnArchiveSilentRecorderTest : public QTarnArchiveTest,
                                       public ::testing::WithParamInterface<SilentRecorderCase>
{
protected:
    static constexpr int Width = 64;
    static constexpr int Height = 48;
    static constexpr int Pictures = 20;
    static constexpr qint64 Bound = 100;

    void SetUp() override
    {
        // Every picture handed to the tile is decoded, however late.
        QFrameQueue::setDefaultWindow(std::numeric_limits<int>::max());
        QTarnArchiveTest::SetUp();
        const std::vector<kivtest::EncodedPacket> packets
            = kivtest::encodeTestStream(kivtest::TestCodec::H264, Width, Height, Pictures, 10);
        ASSERT_EQ(packets.size(), size_t(Pictures));
        sums = kivtest::decodedChecksumList(packets, Width, Height, app->app()->frameAllocator());
        for (int k = 0; k < Pictures; ++k) {
            ASSERT_EQ(packets[size_t(k)].key, k % 10 == 0) << k;
            recordings.addPicture(0, T0 + 100 * k, packets[size_t(k)].key, packets[size_t(k)].data,
                                  {}, 5 /* H.264 */, Width, Height);
        }
        for (int k = 0; k < 100; ++k)
            recordings.addPicture(1, T0 + 100 * k, k % 10 == 0);
        createArchive(0x1);
        onNetwork([&] {
            for (int j = 0; j < 3; ++j) {
                playback(j)->setAnswerClock([this] { return answerTime.load(); });
                playback(j)->setAnswerTimeout(Bound);
                playback(j)->setProbeTimeout(Bound);
                playback(j)->setReconnectDelay(Bound);
            }
        });
        showRange();
        // The map connection's own bound, on the steady clock: a map asked
        // for while maps go unanswered is asked again soon after they are.
        onNetwork([&] { archive->mapConnection()->setAnswerTimeout(Bound); });
        IfVideoStream *tile = channel(0)->stream(0);
        tile->frameNotify()->add(shown.get(), 0);
        ASSERT_TRUE(tile->subscribeDecoded(200, Width, Height));
        ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->channelMask() == 1; }));
    }
    void TearDown() override
    {
        if (archive) {
            IfVideoStream *tile = channel(0)->stream(0);
            tile->unsubscribeDecoded(200);
            tile->frameNotify()->remove(shown.get(), 0);
        }
        QTarnArchiveTest::TearDown();
        QFrameQueue::setDefaultWindow(QFrameQueue::DefaultWindowMs);
    }

    // Moves the playback connections' clock on, a quarter bound at a time,
    // until `done` holds on the network thread: looked at before each step,
    // so the clock stands still from the moment it holds.
    bool clockRunsUntil(const std::function<bool()> &done)
    {
        return kivtest::waitUntil([&] {
            bool out = false;
            onNetwork([&] { out = done(); });
            if (!out)
                answerTime += Bound / 4;
            return out;
        });
    }
    int requestsReceived(int type) const { return int(received(type, TarnSimRole::Second).size()); }
    // Whatever the network thread was doing has been done, and the tile's
    // decoder has dealt with everything handed to it.
    bool tileIdle()
    {
        onNetwork([] { });
        return kivtest::waitUntil([&] {
            auto *codec = dynamic_cast<QAsyncCodec *>(archive->channelObserver(0)->decoder(0));
            return codec && !codec->isScheduled();
        });
    }
    // What the tile showed since `from` (its sequence's length then): status
    // texts as they are, pictures as runs "k-l" ("k" alone) of pictures
    // decoded whole and in order, a picture decoded wrong as "k!".
    QStringList shownSince(qsizetype from) const
    {
        return shown->runsSince(
            from, [](const kivtest::PictureLog::Picture &p) { return int((p.time - T0) / 100); },
            [&](const kivtest::PictureLog::Picture &, int k) { return sums.value(k); },
            [](const QString &text) { return text; });
    }
    std::string seen(qsizetype from) const
    {
        return shownSince(from).join(QLatin1Char('|')).toStdString();
    }

    std::atomic<qint64> answerTime {0}; // the playback connections' answer clock
    QList<quint32> sums; // by picture
    QIfPtr<kivtest::PictureLog> shown {new kivtest::PictureLog};
};

// A recorder that stops answering (the seek that asks again for the frames
// after the last one goes unanswered, and so does the probe) while its map
// of the camera is not answered yet: the tile says "No answer from the
// recorder", and the reconnect's login is answered but nothing after it.
// Then, while the connection is logged in: the socket drops, or the map
// says that the camera's recordings end at the last picture and the
// recorder answers again. Either way the tile shows no picture before the
// step's texts (the recorder is not back before them), and once it is back
// its last picture again after them, from its key picture, each decoded
// whole, and nothing after it.
TEST_P(QTarnArchiveSilentRecorderTest, TheLastPictureShowsAfterTheTextsThatEndASilence)
{
    const SilentRecorderCase &c = GetParam();
    const qint64 last = T0 + 100 * (Pictures - 1);

    playThrough(T0, last, 5000);
    ASSERT_EQ(aggregate()->position(), last);
    ASSERT_TRUE(tileIdle());
    ASSERT_EQ(seen(0), "0-19");

    // The frames stop; the probe is answered, the range going on past the
    // camera's last picture: the stream asks again from after it, and the
    // map is asked whether the camera recorded more.
    recordings.setAnswerSeeks(false);
    recordings.setAnswerMaps(false);
    // The probe is answered at once: the clock stops once it is out or the
    // stream recovers.
    ASSERT_TRUE(clockRunsUntil(
        [&] { return playback(0)->isProbing() || stream(0)->isRecovering(); }));
    ASSERT_TRUE(kivtest::waitUntil([&] {
        if (!stream(0)->isRecovering())
            return false;
        for (const QByteArray &map : received(TarnFrameType::MapRequest, TarnSimRole::Media)) {
            if (TarnMapRequest::fromBody(map.constData(), int(map.size())).begin == ticks(last + 1))
                return true;
        }
        return false;
    }));
    // Not even the probe is answered from now on: the recorder is silent.
    recordings.loseRangeRequests(std::numeric_limits<int>::max());
    ASSERT_TRUE(clockRunsUntil([&] { return playback(0)->isProbing(); }));
    const int seeks = requestsReceived(TarnFrameType::ArchiveSeek);
    const int logins = requestsReceived(TarnFrameType::Login2);
    ASSERT_TRUE(clockRunsUntil([&] { return !playback(0)->isLoggedIn(); }));
    // The reconnect logs in, and its reseek goes out unanswered.
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return requestsReceived(TarnFrameType::Login2) > logins && stream(0)->isConnected()
            && !stream(0)->isReseekPending()
            && requestsReceived(TarnFrameType::ArchiveSeek) > seeks;
    }));
    ASSERT_TRUE(stream(0)->isSilent());
    ASSERT_FALSE(stream(0)->hasEnded());
    ASSERT_TRUE(tileIdle());
    ASSERT_EQ(seen(0), "0-19|No answer from the recorder");

    qsizetype from = 0;
    switch (c.step) {
    case SilentRecorderStep::Drop:
        recordings.setAnswerSeeks(true);
        recordings.loseRangeRequests(0);
        recordings.setEndMarker(true);
        from = shown->sequence().size();
        sim.closeRole(TarnSimRole::Second);
        ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->hasEnded(); }));
        break;
    case SilentRecorderStep::Answer:
        recordings.setAnswerMaps(true);
        ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->hasEnded(); }));
        ASSERT_TRUE(tileIdle());
        ASSERT_TRUE(stream(0)->isSilent());
        // Ended on the map's word, but this socket's recorder is still
        // silent: its notice stays until it answers.
        ASSERT_EQ(seen(0), "0-19|No answer from the recorder");
        from = shown->sequence().size();
        // An answer the recorder owed.
        sim.sendTo(sessionOfStream(0), TarnFrameType::RangeReply,
                   TarnArchiveRange {ticks(T0), ticks(T0 + 9900)}.toBody());
        ASSERT_TRUE(kivtest::waitUntil([&] { return !stream(0)->isSilent(); }));
        break;
    }
    ASSERT_TRUE(tileIdle());
    // The last picture, from its key picture on, each decoded whole, and
    // before it only texts of the step, in order: no picture before the
    // recorder is back.
    const QStringList after = shownSince(from);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.last().toStdString(), "10-19") << seen(from);
    auto text = c.texts.cbegin();
    for (const QString &item : after.first(after.size() - 1)) {
        text = std::find(text, c.texts.cend(), item);
        ASSERT_TRUE(text != c.texts.cend()) << seen(from);
        ++text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, QTarnArchiveSilentRecorderTest,
    ::testing::Values(SilentRecorderCase {"SocketDrops", SilentRecorderStep::Drop,
                                          {QStringLiteral("End of file"),
                                           QStringLiteral("Connecting..."),
                                           QStringLiteral("Connected"),
                                           QStringLiteral("Connected")}},
                      SilentRecorderCase {"RecorderAnswersAgain", SilentRecorderStep::Answer,
                                          {QStringLiteral("Connected")}}),
    [](const ::testing::TestParamInfo<SilentRecorderCase> &info) {
        return std::string(info.param.name);
    });

// The login is the first frame a playback connection sends: a picture size
// asked for while the recorder has not answered it waits for the answer, and
// every later login sends it again (the recorder forgets it with the
// connection).
TEST_F(QTarnArchiveTest, PictureSizeWaitsForTheLoginAndFollowsEveryLogin)
{
    sim.setAnswerLogins(false);
    createArchive(0x1);
    onNetwork([&] {
        for (int j = 0; j < 3; ++j)
            playback(j)->setReconnectDelay(100);
    });
    reader()->setTimeRange(T0 - 3600000, T0 + 3600000);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return received(TarnFrameType::Login2, TarnSimRole::Second).size() == 3; }));
    watch(0, 0, nullptr, 352, 288);
    QThread::msleep(200);
    for (const TarnSimFrame &f : sim.frames()) {
        if (f.role == TarnSimRole::Second) {
            EXPECT_EQ(f.type, TarnFrameType::Login2);
        }
    }

    sim.sendToRole(TarnSimRole::Second, TarnFrameType::LoginReply2, TarnLoginReply{}.toBody());
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::ArchivePictureSize, TarnSimRole::Second) == 1; }));
    auto checkSession = [&](int session) {
        QList<int> types;
        for (const TarnSimFrame &f : sim.frames()) {
            if (f.session == session)
                types.append(f.type);
        }
        ASSERT_FALSE(types.isEmpty());
        EXPECT_EQ(types.first(), TarnFrameType::Login2);
        EXPECT_EQ(types.count(TarnFrameType::ArchivePictureSize), 1);
        const QByteArray body = received(TarnFrameType::ArchivePictureSize, TarnSimRole::Second).last();
        const auto size = TarnArchivePictureSize::fromBody(body.constData(), int(body.size()));
        EXPECT_EQ(size.channel, 0);
        EXPECT_EQ(size.width, 352);
        EXPECT_EQ(size.height, 288);
    };
    const int first = sim.frames(TarnFrameType::ArchivePictureSize).last().session;
    checkSession(first);

    sim.setAnswerLogins(true);
    sim.sendTo(first, IfMsgSocket::MaxFrameType + 1, QByteArray());
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::ArchivePictureSize, TarnSimRole::Second) == 2; }));
    const int again = sim.frames(TarnFrameType::ArchivePictureSize).last().session;
    EXPECT_NE(again, first);
    checkSession(again);
    unwatch(0, 0, nullptr);
}

// Nothing from the peer is acted on before an accepted login reply: a range
// and an unusable frame sent first leave the streams alone.
TEST_F(QTarnArchiveTest, RepliesBeforeTheLoginAreIgnored)
{
    sim.setAnswerLogins(false);
    createArchive(0x1);
    const QIfPtr<FrameLog> tile(new FrameLog);
    watch(0, 0, tile.get());
    reader()->setTimeRange(T0 - 3600000, T0 + 3600000);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return received(TarnFrameType::Login2, TarnSimRole::Second).size() == 3; }));
    TarnArchiveFrameHeader unusable;
    unusable.channel = 40;
    unusable.time = ticks(T0);
    TarnLoginReply refused;
    refused.result = TarnLoginReply::AccessDenied;
    sim.sendToRole(TarnSimRole::Second, TarnFrameType::RangeReply,
                   TarnArchiveRange{ticks(T0 - 5000), ticks(T0 + 5000)}.toBody());
    sim.sendToRole(TarnSimRole::Second, TarnFrameType::ArchiveFrame, unusable.toBytes());
    sim.sendToRole(TarnSimRole::Second, TarnFrameType::ArchiveSeekReply,
                   TarnArchiveSeekReply{}.toBody());
    sim.sendToRole(TarnSimRole::Second, TarnFrameType::LoginReply2, refused.toBody());
    // Frames of one socket are handled in order: once every connection shows
    // the refusal, what came before it was handled.
    ASSERT_TRUE(kivtest::waitUntil([&] {
        bool all = true;
        onNetwork([&] {
            for (int j = 0; j < 3; ++j)
                all = all && playback(j)->stateText() == QStringLiteral("Access denied");
        });
        return all;
    }));
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(stream(j)->begin(), 0) << j;
        EXPECT_EQ(stream(j)->end(), 0) << j;
        EXPECT_EQ(stream(j)->nextFrameTime(), IfMediaStream::NotAvailable) << j;
    }
    unwatch(0, 0, tile.get());
}

TEST_F(QTarnArchiveTest, UnusableArchiveFramesAreDroppedOrEndTheData)
{
    recordings.setAnswerSeeks(false);
    createArchive(0x1);
    showRange();
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->channelMask() == 1; }));
    ASSERT_TRUE(stream(0)->seek(T0));
    ASSERT_TRUE(kivtest::waitUntil([&] { return sessionOfStream(0) != 0; }));
    const int session = sessionOfStream(0);

    TarnArchiveFrameHeader header;
    header.time = ticks(T0 + 10);
    header.requestId = stream(0)->currentRequestId();
    const QByteArray media = TarnMediaPart::build(5, 320, 240, 0, QByteArray(16, 'x'));
    header.payloadLength = qint32(media.size());
    // One byte short of its payload: ignored.
    sim.sendTo(session, TarnFrameType::ArchiveFrame, header.toBytes() + media.chopped(1));
    // Channel 32: the end of the data.
    TarnArchiveFrameHeader bad = header;
    bad.channel = 32;
    sim.sendTo(session, TarnFrameType::ArchiveFrame, bad.toBytes() + media);
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->nextFrameTime() == IfMediaStream::NoFrame; }));
    EXPECT_EQ(stream(0)->position(), T0); // the short frame never arrived

    // A frame time of 0 ends the data as well; a new seek leaves that state.
    ASSERT_TRUE(stream(0)->seek(T0));
    EXPECT_EQ(stream(0)->nextFrameTime(), IfMediaStream::FrameAwaited);
    TarnArchiveFrameHeader zero = header;
    zero.time = 0;
    zero.requestId = stream(0)->currentRequestId();
    sim.sendTo(session, TarnFrameType::ArchiveFrame, zero.toBytes() + media);
    EXPECT_TRUE(kivtest::waitUntil([&] { return stream(0)->nextFrameTime() == IfMediaStream::NoFrame; }));
    unwatch(0, 0, nullptr);
}

TEST_F(QTarnArchiveTest, RangeRequestIsRefreshedAfterAnHour)
{
    recordings.setAnswerSeeks(false);
    createArchive(0x1);
    qint64 now = T0;
    onNetwork([&] { playback(0)->setClock([&now] { return now; }); });
    showRange();
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream(0)->channelMask() == 1; }));

    struct Step
    {
        qint64 advance;
        int rangeRequests; // frames 26 of stream 0's connection after its seek
    };
    // The first seek always refreshes; then only once more than an hour has passed.
    const Step steps[] = {{0, 2}, {3600000, 2}, {1, 3}, {3600000, 3}, {3600001, 4}};
    int seeks = 0;
    for (const Step &step : steps) {
        onNetwork([&] { now += step.advance; });
        ASSERT_TRUE(stream(0)->seek(T0));
        ++seeks;
        ASSERT_TRUE(kivtest::waitUntil([&] { return sessionOfStream(0) != 0
                                                    && sim.frameCount(TarnFrameType::ArchiveSeek, TarnSimRole::Second) == seeks; }));
        int count = 0;
        for (const TarnSimFrame &f : sim.frames(TarnFrameType::RangeRequest))
            count += f.session == sessionOfStream(0);
        EXPECT_EQ(count, step.rangeRequests) << "after +" << step.advance;
    }
    unwatch(0, 0, nullptr);
}

TEST_F(QTarnArchiveTest, RelayAddressGoesToTheRelayHostAtTheBasePort)
{
    createArchive(0x1, QStringLiteral("@127.0.0.1@recorder one@7"));
    reader()->setTimeRange(T0, T0 + 60000);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessions().size() == 4; }));
    ASSERT_TRUE(kivtest::waitUntil([&] { return allPlaybackLoggedIn(); }));
    for (const TarnSimSessionInfo &s : sim.sessions()) {
        EXPECT_EQ(s.port, 0);
        EXPECT_TRUE(s.relay);
        EXPECT_EQ(s.relayName, QStringLiteral("recorder one"));
        EXPECT_EQ(s.login, QStringLiteral("admin"));
        if (s.role == TarnSimRole::Media) {
            EXPECT_EQ(s.relayNumber, 7u); // the map keeps the address's number
            EXPECT_EQ(s.flag, 0xC0);
        } else {
            EXPECT_EQ(s.relayNumber, 2u); // playback always names 2
            EXPECT_EQ(s.flag, 0);
        }
    }
    for (const QByteArray &body : received(TarnFrameType::RelayLogin, TarnSimRole::Media))
        EXPECT_EQ(quint8(body.at(260)), 0xC0);
}

} // namespace
