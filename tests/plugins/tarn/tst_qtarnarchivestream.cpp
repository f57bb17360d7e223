#include "plugins/tarn/qtarnarchivestream.h"

#include "core/app/ifframe.h"
#include "core/app/qcoretimeutils.h"
#include "core/app/qframequeue.h"
#include "plugins/tarn/qtarnarchiveconnection2.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "tests/core/objects/fakemediastream.h"
#include "tests/plugins/tarn/tarnarchivetestfixture.h"
#include "core/objects/ifvideostream.h"
#include "tests/support/picturelog.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QThread>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace tarnarchivetest;

namespace {

// The recorder answers no seek and has no recordings: the test plays the
// recorder's part by calling the stream as its connection does, and reads
// what the stream asks for from the frames the simulator received.
class QTarnArchiveStreamTest : public ArchiveFixture
{
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        recordings.setAnswerSeeks(false);
    }

    void connect(quint32 cameraMask = 0x1)
    {
        createArchive(cameraMask);
        reader()->setTimeRange(T0 - 60000, T0 + 60000);
        ASSERT_TRUE(kivtest::waitUntil([&] { return s()->isConnected(); }));
        ASSERT_TRUE(kivtest::waitUntil([&] { return !s()->isReseekPending(); }));
    }

    QTarnArchiveStream *s() const { return stream(0); }

    // A frame whose 16 bytes are all `fill` (what it is).
    QIfPtr<IfFrame> frame(qint64 time, int channel = 0, char fill = 0, bool key = false)
    {
        QIfPtr<IfFrame> f;
        app->app()->frameAllocator()->allocate(16, f.put());
        std::memset(f->data(), fill, 16);
        f->meta()->setTime(time);
        f->meta()->setChannel(channel);
        f->meta()->setKeyFrame(key ? 1 : 0);
        return f;
    }

    void feed(qint32 id, qint64 time, int number, int channel = 0, char fill = 0, bool key = false)
    {
        const QIfPtr<IfFrame> f = frame(time, channel, fill, key);
        onNetwork([&] { s()->onFrame(id, f.get(), number); });
    }
    // A key picture.
    void feedKey(qint32 id, qint64 time, int number) { feed(id, time, number, 0, 0, true); }
    void seekReply(qint32 id, bool found = true, qint64 foundTime = 0)
    {
        onNetwork([&] { s()->onSeekReply(id, found, foundTime); });
    }
    QTarnArchiveStream::Recovery recover()
    {
        auto out = QTarnArchiveStream::Recovery::None;
        onNetwork([&] { out = s()->recover(); });
        return out;
    }
    // The time of the last seek the simulator received.
    qint64 lastSeekTime() const
    {
        const QList<QByteArray> seeks = received(TarnFrameType::ArchiveSeek, TarnSimRole::Second);
        return seeks.isEmpty() ? 0
                               : QCoreTimeUtils::localFileTimeToMSecs(
                                     TarnArchiveSeek::fromBody(seeks.last().constData(),
                                                               int(seeks.last().size()))
                                         .time);
    }

    // Frame requests (1003) the simulator received, as (count, id).
    QList<QPair<qint32, qint32>> requests() const
    {
        QList<QPair<qint32, qint32>> out;
        for (const QByteArray &body : received(TarnFrameType::ArchiveFrameRequest, TarnSimRole::Second)) {
            const auto r = TarnArchiveFrameRequest::fromBody(body.constData(), int(body.size()));
            out.append({r.count, r.requestId});
        }
        return out;
    }
    bool hasRequest(qint32 count, qint32 id) const { return requests().contains(qMakePair(count, id)); }

    // A seek answered, its first frame shown and one frame queued at T0 + 100
    // whose number makes the stream refill: the stream then waits for the
    // answer to its third request with 99 frames outstanding.
    void prime()
    {
        ASSERT_TRUE(s()->seek(T0));
        const qint32 seek = s()->currentRequestId();
        seekReply(seek);
        const qint32 refill = s()->currentRequestId();
        ASSERT_EQ(refill, seek + 1);
        feed(refill, T0 + 1, 0); // up to the seek time: shown at once
        feed(refill, T0 + 100, 60); // queued; 38 outstanding: refill
        ASSERT_EQ(s()->queuedFrames(), 1);
        ASSERT_EQ(s()->currentRequestId(), seek + 2);
        ASSERT_EQ(s()->outstanding(), 99);
    }
};

TEST_F(QTarnArchiveStreamTest, SeekWithoutConnectionOrChannelSendsNoSeek)
{
    createArchive(0x1);
    // Not connected: the position moves, nothing is sent.
    EXPECT_FALSE(s()->seek(T0));
    EXPECT_EQ(s()->position(), T0);
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::NotAvailable);

    reader()->setTimeRange(T0 - 60000, T0 + 60000);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->isConnected(); }));
    ASSERT_TRUE(kivtest::waitUntil([&] { return !s()->isReseekPending(); }));
    // No channel wanted: no seek, and no one-frame request before a larger one.
    EXPECT_FALSE(s()->seek(T0 + 5));
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::NotAvailable);
    EXPECT_EQ(s()->lastRequested(), 0);

    // After a 99-frame request, losing the last channel stops it with one frame.
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    ASSERT_TRUE(s()->seek(T0));
    seekReply(s()->currentRequestId());
    EXPECT_EQ(s()->lastRequested(), 99);
    unwatch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 0; }));
    EXPECT_FALSE(s()->seek(T0));
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::NotAvailable);
    EXPECT_EQ(s()->lastRequested(), 1);
    EXPECT_TRUE(kivtest::waitUntil([&] { return hasRequest(1, 0x10003); }));
    QThread::msleep(100);
    EXPECT_EQ(sim.frameCount(TarnFrameType::ArchiveSeek, TarnSimRole::Second), 1);
}

TEST_F(QTarnArchiveStreamTest, RequestIdsCarryTheSeekCounter)
{
    connect();
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));

    ASSERT_TRUE(s()->seek(T0));
    EXPECT_EQ(s()->currentRequestId(), 65537);
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::FrameAwaited);
    seekReply(0x20001); // another seek's reply: ignored
    EXPECT_EQ(s()->currentRequestId(), 65537);
    seekReply(65537);
    EXPECT_EQ(s()->currentRequestId(), 65538);
    EXPECT_EQ(s()->outstanding(), 99);

    // Frame 0 of the 99 leaves 98; it is shown at once while seeking.
    feed(65538, T0 + 1, 0);
    EXPECT_EQ(s()->outstanding(), 98);
    EXPECT_EQ(s()->position(), T0 + 1);
    EXPECT_EQ(s()->queuedFrames(), 0);
    // Past the seek time the queue fills; fewer than 49 outstanding refills.
    feed(65538, T0 + 40, 50);
    EXPECT_EQ(s()->queuedFrames(), 1);
    EXPECT_EQ(s()->nextFrameTime(), T0 + 40);
    EXPECT_EQ(s()->currentRequestId(), 65539);
    EXPECT_TRUE(kivtest::waitUntil([&] { return hasRequest(99, 65538) && hasRequest(99, 65539); }));

    // The second seek: counter 2, request number 1. A frame of the first seek
    // is dropped even though its low 16 bits match.
    ASSERT_TRUE(s()->seek(T0 + 500));
    EXPECT_EQ(s()->currentRequestId(), 0x20001);
    feed(0x10001, T0 + 600, 0);
    EXPECT_EQ(s()->queuedFrames(), 0);
    EXPECT_EQ(s()->position(), T0 + 500);
    EXPECT_EQ(s()->outstanding(), 99);
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return received(TarnFrameType::ArchiveSeek, TarnSimRole::Second).size() == 2;
    }));
}

// A reconnect keeps what was received: the queue plays on while the
// connection is away, and the seek after the next login continues from the
// last frame received; what the recorder sends again up to there is dropped
// by its channel (another channel's frame of the same time is new).
TEST_F(QTarnArchiveStreamTest, ReconnectResumesAfterTheLastFrameReceived)
{
    connect(0x3);
    watch(0, 0, nullptr);
    watch(1, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 3; }));
    prime();
    feed(s()->currentRequestId(), T0 + 200, 61);
    ASSERT_EQ(s()->queuedFrames(), 2);

    onNetwork([&] { s()->setReconnecting(); });
    EXPECT_EQ(s()->queuedFrames(), 2);
    EXPECT_EQ(s()->nextFrameTime(), T0 + 100);
    EXPECT_TRUE(s()->playNextFrame());
    EXPECT_EQ(s()->position(), T0 + 100);
    onNetwork([&] { s()->setConnected(true); });
    EXPECT_EQ(s()->queuedFrames(), 1);
    EXPECT_EQ(s()->nextFrameTime(), T0 + 200);

    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::ArchiveSeek, TarnSimRole::Second) == 2; }));
    const QByteArray body = received(TarnFrameType::ArchiveSeek, TarnSimRole::Second).last();
    const TarnArchiveSeek resumed = TarnArchiveSeek::fromBody(body.constData(), int(body.size()));
    EXPECT_EQ(resumed.time, QCoreTimeUtils::mSecsToLocalFileTime(T0 + 200));
    EXPECT_EQ(resumed.channelMask, 3u);
    EXPECT_EQ(resumed.requestId, 0x20001);
    seekReply(resumed.requestId);
    const qint32 refill = s()->currentRequestId();
    EXPECT_EQ(refill, 0x20002);
    feed(refill, T0 + 100, 0); // from the key frame before: had it
    feed(refill, T0 + 200, 1); // had it
    feed(refill, T0 + 200, 2, 1); // new: channel 1
    feed(refill, T0 + 300, 3);
    EXPECT_EQ(s()->queuedFrames(), 3);
    EXPECT_EQ(s()->position(), T0 + 100); // nothing shown out of turn
    EXPECT_EQ(s()->nextFrameTime(), T0 + 200);

    // A seek of the player starts afresh: nothing is dropped any more.
    ASSERT_TRUE(s()->seek(T0));
    EXPECT_FALSE(s()->isResuming());
}

// After a resumed reconnect only what the recorder sends again is dropped:
// on each channel the frames before the last one received and as many of
// that millisecond as had arrived. From the first frame past it on, frames of
// the same millisecond or an earlier time (a recorder clock stepping back)
// play as they do without a reconnect.
TEST_F(QTarnArchiveStreamTest, ResumedSeekDropsOnlyWhatIsSentAgain)
{
    connect();
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    prime();
    const qint64 mark = T0 + 200;
    feed(s()->currentRequestId(), mark, 61);
    ASSERT_EQ(s()->queuedFrames(), 2);

    onNetwork([&] {
        s()->setReconnecting();
        s()->setConnected(true);
    });
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::ArchiveSeek, TarnSimRole::Second) == 2; }));
    const QByteArray body = received(TarnFrameType::ArchiveSeek, TarnSimRole::Second).last();
    seekReply(TarnArchiveSeek::fromBody(body.constData(), int(body.size())).requestId);
    const qint32 id = s()->currentRequestId();
    int number = 0;
    feed(id, T0 + 100, number++); // had it
    feed(id, mark, number++); // had it
    EXPECT_EQ(s()->queuedFrames(), 2);
    feed(id, mark, number++); // a second frame of that millisecond: new
    EXPECT_EQ(s()->queuedFrames(), 3);
    EXPECT_TRUE(s()->isResuming());
    for (int k = 1; k <= 20; ++k)
        feed(id, mark + 100 * k, number++);
    EXPECT_FALSE(s()->isResuming());
    EXPECT_EQ(s()->queuedFrames(), 23);

    const qint64 last = mark + 2000;
    feed(id, last, number++); // the same millisecond as the last frame
    feed(id, last - 560, number++); // the recorder's clock steps back
    feed(id, mark - 50, number++); // even before the mark
    EXPECT_EQ(s()->queuedFrames(), 26);
}

TEST_F(QTarnArchiveStreamTest, ReadAheadFollowsTheQueueSpan)
{
    connect();
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));

    struct Row
    {
        const char *name;
        QList<qint64> more; // queued after the frame at T0 + 100, as offsets from it
        int lastRequested; // afterwards
        bool newRequest;
    };
    const Row rows[] = {
        // Short below one second: a refill once fewer than 49 are outstanding.
        {"999 ms", {999}, 99, true},
        {"1000 ms", {1000}, 99, false},
        // Long above four seconds with five frames: one frame replaces the rest.
        {"five over 4000 ms", {1000, 2000, 3000, 4001}, 1, true},
        {"five at 4000 ms", {1000, 2000, 3000, 4000}, 99, false},
        {"four over 4000 ms", {1000, 2000, 5000}, 99, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        prime();
        const qint32 id = s()->currentRequestId();
        for (int i = 0; i < row.more.size(); ++i) {
            // Numbers near the end of the 99 make the refill condition true
            // for the short rows; small numbers keep it false for the long ones.
            const int number = row.lastRequested == 99 && row.more.size() == 1 ? 60 : i;
            feed(id, T0 + 100 + row.more[i], number);
        }
        EXPECT_EQ(s()->lastRequested(), row.lastRequested);
        EXPECT_EQ(s()->currentRequestId() != id, row.newRequest);
    }
}

TEST_F(QTarnArchiveStreamTest, PlayingTakesFromTheQueueAndDirectionHidesIt)
{
    connect();
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    prime();
    const qint32 id = s()->currentRequestId();
    feed(id, T0 + 2000, 0);
    EXPECT_EQ(s()->nextFrameTime(), T0 + 100);

    s()->setDirection(IfMediaStream::Backward);
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::NotAvailable);
    s()->setDirection(IfMediaStream::Forward);
    EXPECT_EQ(s()->nextFrameTime(), T0 + 100);

    EXPECT_TRUE(s()->playNextFrame());
    EXPECT_EQ(s()->position(), T0 + 100);
    EXPECT_EQ(s()->nextFrameTime(), T0 + 2000);
    EXPECT_TRUE(s()->playNextFrame());
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::FrameAwaited);
    EXPECT_FALSE(s()->playNextFrame());
    // No refill while 98 frames of the running request are still expected.
    EXPECT_EQ(s()->currentRequestId(), id);
}

TEST_F(QTarnArchiveStreamTest, ChannelChangesRestartOnlyOncePlaying)
{
    connect(0x3);
    // Position 0: only the mask changes.
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    EXPECT_FALSE(s()->isReseekPending());

    // Playing: the change clears the queue, waits and seeks again to the
    // aggregate's position, now with both channels.
    ASSERT_TRUE(aggregate()->seek(T0) || true);
    seekReply(s()->currentRequestId());
    feed(s()->currentRequestId(), T0 + 1, 0);
    feed(s()->currentRequestId(), T0 + 100, 1);
    ASSERT_EQ(s()->queuedFrames(), 1);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::ArchiveSeek, TarnSimRole::Second) == 1; }));

    watch(1, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 3; }));
    EXPECT_EQ(s()->queuedFrames(), 0);
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::FrameAwaited);
    EXPECT_TRUE(s()->isReseekPending());
    // More changes within the delay make no second reseek.
    unwatch(1, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    watch(1, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 3; }));

    ASSERT_TRUE(kivtest::waitUntil([&] { return !s()->isReseekPending(); }));
    // The reseek reaches the recorder through the network thread; a second
    // one would have followed it by now.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::ArchiveSeek, TarnSimRole::Second) >= 2; }));
    QThread::msleep(100);
    const qint64 position = aggregate()->position();
    ASSERT_GT(position, 0);
    const QList<QByteArray> bodies = received(TarnFrameType::ArchiveSeek, TarnSimRole::Second);
    ASSERT_EQ(bodies.size(), 2);
    const TarnArchiveSeek again = TarnArchiveSeek::fromBody(bodies.last().constData(), 24);
    EXPECT_EQ(again.channelMask, 3u);
    EXPECT_EQ(again.time, QCoreTimeUtils::mSecsToLocalFileTime(position));
}

} // namespace

namespace {

TEST_F(QTarnArchiveStreamTest, RepliesStillMatchAfter32768Seeks)
{
    connect();
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    // Closed by the range, the stream stays connected; its messages then go nowhere.
    reader()->setTimeRange(0, 0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !app->object(playback(0)->readerObjectName())->isConnected(); }));
    ASSERT_TRUE(s()->isConnected());

    for (int i = 0; i < 32768; ++i)
        s()->seek(T0);
    ASSERT_TRUE(s()->seek(T0));
    const qint32 id = s()->currentRequestId();
    EXPECT_EQ(quint32(id), (32769u << 16) | 1u);
    seekReply(id);
    EXPECT_EQ(s()->lastRequested(), 99);
    EXPECT_EQ(s()->currentRequestId(), id + 1);
    feed(id + 1, T0 + 1, 0);
    EXPECT_EQ(s()->position(), T0 + 1);
}

} // namespace

// Frames that stop coming while the recorder is there: the stream asks again
// from just after the last frame received, keeping its queue and position,
// and drops what the recorder sends again; one recovery at a time. A stall
// is never an end: the data end only where the recorder says so (nothing
// recorded after the last frame, a reply that found nothing, an end marker of
// the current seek). Frames of a request that a recovery superseded that
// continue a channel are used, once.
TEST_F(QTarnArchiveStreamTest, RecoveryAsksFromJustAfterTheLastFrameAndEndsWhereTheRecorderSays)
{
    using Recovery = QTarnArchiveStream::Recovery;
    connect();
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    prime();
    const qint32 held = s()->currentRequestId();

    // Sent again up to the last frame received, and nothing after it: the
    // recovery is waited for, not asked again, and nothing ends.
    ASSERT_EQ(recover(), Recovery::Asked);
    EXPECT_EQ(s()->stallCount(), 1);
    const qint32 again = s()->currentRequestId();
    EXPECT_EQ(again & 0xFFFF, 1); // a seek of its own
    EXPECT_TRUE(kivtest::waitUntil([&] { return lastSeekTime() == T0 + 101; }));
    EXPECT_EQ(s()->queuedFrames(), 1);
    EXPECT_EQ(s()->nextFrameTime(), T0 + 100);
    seekReply(again);
    EXPECT_EQ(s()->currentRequestId(), again + 1);
    feed(again + 1, T0 + 1, 0);
    feed(again + 1, T0 + 100, 1);
    EXPECT_EQ(s()->queuedFrames(), 1);
    const qsizetype seeks = received(TarnFrameType::ArchiveSeek, TarnSimRole::Second).size();
    ASSERT_EQ(recover(), Recovery::Waiting);
    EXPECT_EQ(s()->stallCount(), 2);
    EXPECT_TRUE(s()->isRecovering());
    // The request the recovery superseded is answered late: what continues
    // the channel plays, and the recovery's copy of it is dropped.
    feed(held, T0 + 200, 61);
    EXPECT_EQ(s()->queuedFrames(), 2);
    EXPECT_EQ(s()->stallCount(), 0);
    feed(held, T0 + 100, 62); // had come: dropped
    feed(again + 1, T0 + 200, 2);
    feed(again + 1, T0 + 300, 3);
    EXPECT_EQ(s()->queuedFrames(), 3);
    // Its end marker is not the current seek's.
    onNetwork([&] { s()->endOfData(held); });
    EXPECT_EQ(s()->nextFrameTime(), T0 + 100);
    EXPECT_EQ(received(TarnFrameType::ArchiveSeek, TarnSimRole::Second).size(), seeks);

    // A recovery that brings nothing (the recorder may have lost it) is asked
    // again after two more bounds, then after four.
    ASSERT_EQ(recover(), Recovery::Asked);
    const qint32 unanswered = s()->currentRequestId();
    for (int bound = 2; bound <= 6; ++bound) {
        ASSERT_EQ(recover(), bound == 3 ? Recovery::Asked : Recovery::Waiting) << bound;
    }
    ASSERT_EQ(recover(), Recovery::Asked); // the seventh
    ASSERT_GT(quint32(s()->currentRequestId()) >> 16, quint32(unanswered) >> 16);
    const qint32 answered = s()->currentRequestId();
    seekReply(answered);
    feed(answered + 1, T0 + 300, 0); // again: dropped
    EXPECT_TRUE(s()->isRecovering());

    // Nothing recorded after the last frame: the data end once the queue
    // has played, and what the recovery still sends is dropped.
    const qint32 last = s()->currentRequestId();
    onNetwork([&] { EXPECT_FALSE(s()->endRecorded(T0 + 200)); }); // not the last frame
    bool ended = false;
    onNetwork([&] { ended = s()->endRecorded(T0 + 300); });
    ASSERT_TRUE(ended);
    EXPECT_EQ(s()->stallCount(), 0);
    feed(last, T0 + 400, 0);
    EXPECT_EQ(s()->queuedFrames(), 3);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(s()->playNextFrame());
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::NoFrame);

    // Nothing found after the last frame: the data end once the queue has played.
    ASSERT_TRUE(s()->seek(T0 + 1000));
    qint32 id = s()->currentRequestId();
    seekReply(id);
    feed(id + 1, T0 + 1001, 0); // the first past the seek time: shown at once
    feed(id + 1, T0 + 1100, 1);
    ASSERT_EQ(recover(), Recovery::Asked);
    id = s()->currentRequestId();
    EXPECT_TRUE(kivtest::waitUntil([&] { return lastSeekTime() == T0 + 1101; }));
    seekReply(id, false);
    EXPECT_EQ(s()->nextFrameTime(), T0 + 1100);
    ASSERT_TRUE(s()->playNextFrame());
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::NoFrame);

    // A seek of the stream's own supersedes a recovery: its late reply and
    // the frames of every earlier request are dropped.
    ASSERT_TRUE(s()->seek(T0 + 2000));
    id = s()->currentRequestId();
    seekReply(id);
    feed(id + 1, T0 + 2000, 0);
    ASSERT_EQ(recover(), Recovery::Asked);
    const qint32 recovery = s()->currentRequestId();
    ASSERT_TRUE(s()->seek(T0 + 3000));
    EXPECT_EQ(s()->stallCount(), 0);
    seekReply(recovery, false);
    feed(id + 1, T0 + 3500, 1);
    feed(recovery + 1, T0 + 3500, 0);
    onNetwork([&] { s()->endOfData(recovery); });
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::FrameAwaited);
    EXPECT_EQ(s()->queuedFrames(), 0);
    unwatch(0, 0, nullptr);
}

// Frames overdue while the recorder answers: once the frames received are
// played the stream reports -5 (no text for the tiles, which keep the last
// picture), a silence of the recorder comes first, and a new frame or a seek
// of the stream's own ends the wait; without a recovery under way nothing is
// overdue.
TEST_F(QTarnArchiveStreamTest, OverdueFramesAreWaitedForWithoutATextAfterThoseReceived)
{
    connect();
    const QIfPtr<FrameLog> tile(new FrameLog);
    watch(0, 0, tile.get());
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    prime();
    const auto overdue = [&](bool on) { onNetwork([&] { s()->setOverdue(on); }); };
    const auto silent = [&](bool on) { onNetwork([&] { s()->setSilent(on); }); };
    tile->clear();

    overdue(true); // no recovery under way: nothing is overdue
    EXPECT_FALSE(s()->isOverdue());
    ASSERT_EQ(recover(), QTarnArchiveStream::Recovery::Asked);
    // Its seek has passed the connection (which counts no stall yet).
    ASSERT_TRUE(kivtest::waitUntil([&] { return lastSeekTime() == T0 + 101; }));
    overdue(true);
    EXPECT_TRUE(s()->isOverdue());
    EXPECT_EQ(s()->nextFrameTime(), T0 + 100); // what was received plays first
    ASSERT_TRUE(s()->playNextFrame());
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::FrameOverdue);
    silent(true);
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::SourceSilent);
    silent(false);
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::FrameOverdue);
    EXPECT_TRUE(kivtest::waitUntil([&] { return tile->count() == 1; }));
    // Only the silence was told.
    EXPECT_EQ(tile->texts(), QStringList {QStringLiteral("No answer from the recorder")});

    // The recovery's reading brings a new frame: the wait is over.
    const qint32 again = s()->currentRequestId();
    seekReply(again);
    feed(again + 1, T0 + 200, 0);
    EXPECT_FALSE(s()->isOverdue());
    EXPECT_EQ(s()->nextFrameTime(), T0 + 200);

    // Overdue again; a seek of the stream's own waits for its frames afresh.
    ASSERT_EQ(recover(), QTarnArchiveStream::Recovery::Asked);
    ASSERT_TRUE(kivtest::waitUntil([&] { return lastSeekTime() == T0 + 201; }));
    overdue(true);
    ASSERT_TRUE(s()->playNextFrame());
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::FrameOverdue);
    ASSERT_TRUE(s()->seek(T0 + 1000));
    EXPECT_FALSE(s()->isOverdue());
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::FrameAwaited);
    unwatch(0, 0, tile.get());
}

// Every seek the stream makes on its own asks for its frames once the reply
// has found recordings, whatever position the reply names (here the key
// picture 48 s before the time asked for, as from a recorder with one key
// picture in 50 s) and whatever the stream has received: a recovery after
// the frames received, a recovery of a seek whose frames went with a change
// of channels (asked before the seek that follows that change).
TEST_F(QTarnArchiveStreamTest, EveryKindOfSeekAsksForItsFramesOnceItsReplyFoundRecordings)
{
    connect(0x3);
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    const struct
    {
        const char *name;
        std::function<bool()> seek; // on the network thread; true when it sent one
    } rows[] = {
        {"a recovery after the frames received",
         [&] { return s()->recover() == QTarnArchiveStream::Recovery::Asked; }},
        {"a recovery of a seek whose frames went with a change of channels",
         [&] {
             s()->setChannelWanted(1, true); // its own seek follows later
             return s()->recover() == QTarnArchiveStream::Recovery::Asked;
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        prime();
        qint32 id = 0;
        qint32 after = 0;
        // In one go on the network thread: nothing else runs in between.
        onNetwork([&] {
            ASSERT_TRUE(row.seek());
            id = s()->currentRequestId();
            s()->onSeekReply(id, true, T0 - 48000);
            after = s()->currentRequestId();
        });
        EXPECT_EQ(id & 0xFFFF, 1);
        EXPECT_EQ(after, id + 1);
        EXPECT_EQ(s()->lastRequested(), QTarnArchiveStream::RefillFrames);
        EXPECT_TRUE(kivtest::waitUntil([&] { return hasRequest(99, id + 1); }));
        ASSERT_TRUE(kivtest::waitUntil([&] { return !s()->isReseekPending(); }));
    }
    unwatch(0, 0, nullptr);
}

// Going on at the live edge (the range has shown a new picture) asks for the
// frames behind the seek at once, and its reply, found, asks nothing more:
// a recorder that answers late costs the new picture one answer's time.
TEST_F(QTarnArchiveStreamTest, GoingOnAtTheLiveEdgeAsksForItsFramesWithTheSeek)
{
    connect(0x3);
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    prime();
    qint32 id = 0;
    qint32 after = 0;
    onNetwork([&] {
        ASSERT_TRUE(s()->seekOn());
        id = s()->currentRequestId();
        s()->onSeekReply(id, true, T0 - 48000);
        after = s()->currentRequestId();
    });
    EXPECT_EQ(id & 0xFFFF, 2);
    EXPECT_EQ(after, id);
    EXPECT_TRUE(kivtest::waitUntil([&] { return hasRequest(99, id); }));
    const auto sent = requests();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [&](const auto &r) { return r.second >> 16 == id >> 16; }),
              1);
    unwatch(0, 0, nullptr);
}

// The frames of one millisecond are told apart by what they are, not by how
// many came or in which order: the request a recovery superseded brings,
// late, a second frame of the last millisecond received, and the recovery
// reads that millisecond again in another order. Each frame plays once.
TEST_F(QTarnArchiveStreamTest, FramesOfTheLastMillisecondAreToldApartByWhatTheyAre)
{
    connect();
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    prime();
    const qint32 held = s()->currentRequestId();
    feed(held, T0 + 200, 61, 0, 'a');
    ASSERT_EQ(s()->queuedFrames(), 2);

    ASSERT_EQ(recover(), QTarnArchiveStream::Recovery::Asked);
    const qint32 again = s()->currentRequestId();
    seekReply(again);
    feed(held, T0 + 200, 62, 0, 'b'); // late, from where its reading stood: new
    EXPECT_EQ(s()->queuedFrames(), 3);
    feed(again + 1, T0 + 100, 0); // from the key frame before: had it
    feed(again + 1, T0 + 200, 1, 0, 'b'); // had it
    feed(again + 1, T0 + 200, 2, 0, 'a'); // had it
    EXPECT_EQ(s()->queuedFrames(), 3);
    EXPECT_TRUE(s()->isResuming());
    feed(again + 1, T0 + 300, 3);
    EXPECT_EQ(s()->queuedFrames(), 4);
    EXPECT_FALSE(s()->isResuming());
    unwatch(0, 0, nullptr);
}

// A seek of the player while a request is held: the recorder answers that
// request late, after the seek's reply, which names the time of the new
// reading's first picture (the key picture before the time asked for) or the
// time asked for. A recorder with one reading per connection answers it from
// the new position (that key picture first), and those frames play, up to
// the seek time at once; what the request after the reply sends again of
// them is dropped. A recorder that answers it from where its own reading
// stood sends the old position's frames, and they are dropped, also a key
// picture before the position asked for that the old reading comes to, as
// are frames before the reply and a late copy of the first frame once the
// new position's frames have come.
TEST_F(QTarnArchiveStreamTest, EarlierRequestsPlayOnlyFromTheReadingTheSeekStarted)
{
    connect();
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    const qint64 to = T0 + 5050;
    const qint64 key = T0 + 5000; // the key picture before
    for (const qint64 named : {key, to}) {
        SCOPED_TRACE(named == key ? "the reply names the first picture"
                                  : "the reply names the time asked for");
        // From the new reading.
        prime();
        qint32 held = s()->currentRequestId();
        ASSERT_TRUE(s()->seek(to));
        qint32 id = s()->currentRequestId();
        feedKey(held, key, 61); // before the reply: the old reading's
        EXPECT_EQ(s()->position(), to);
        seekReply(id, true, named);
        const qint32 refill = s()->currentRequestId();
        feedKey(held, key, 62);
        EXPECT_EQ(s()->position(), key);
        feed(held, key + 100, 63); // the first past the seek time: shown at once
        EXPECT_EQ(s()->position(), key + 100);
        feed(held, key + 200, 64);
        EXPECT_EQ(s()->queuedFrames(), 1);
        feedKey(refill, key, 0); // again: dropped
        feed(refill, key + 100, 1);
        feed(refill, key + 200, 2);
        feed(refill, key + 300, 3);
        EXPECT_EQ(s()->queuedFrames(), 2);
        EXPECT_EQ(s()->nextFrameTime(), key + 200);

        // From the held request's own reading: the old position, which comes
        // to a key picture before the position asked for.
        prime();
        held = s()->currentRequestId();
        ASSERT_TRUE(s()->seek(to));
        id = s()->currentRequestId();
        seekReply(id, true, named);
        feed(held, T0 + 200, 61);
        feedKey(held, T0 + 300, 62);
        feed(held, T0 + 400, 63);
        EXPECT_EQ(s()->position(), to);
        feedKey(s()->currentRequestId(), key, 0);
        EXPECT_EQ(s()->position(), key);
        feedKey(held, key, 64); // a copy, late
        feed(held, key + 100, 65);
        EXPECT_EQ(s()->position(), key);
        EXPECT_EQ(s()->queuedFrames(), 0);
    }
    unwatch(0, 0, nullptr);
}

// Data that ended on the recorder's word stay ended while the connection
// drops, logs in again or finds the recorder away: no frame, no seek after
// the login; the player's next seek reads again.
TEST_F(QTarnArchiveStreamTest, DataThatEndedStayEndedAcrossReconnects)
{
    connect();
    watch(0, 0, nullptr);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 1; }));
    prime();
    EXPECT_TRUE(s()->playNextFrame());
    bool ended = false;
    onNetwork([&] { ended = s()->endRecorded(T0 + 100); });
    ASSERT_TRUE(ended);
    ASSERT_EQ(s()->nextFrameTime(), IfMediaStream::NoFrame);
    // Any seek after the end, a resumed one too, would count on the seek
    // counter the request ids carry.
    const qint32 id = s()->currentRequestId();
    for (const bool away : {false, true}) {
        SCOPED_TRACE(away ? "away" : "dropped");
        onNetwork([&] {
            s()->setReconnecting();
            if (away)
                s()->setUnreachable();
        });
        EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::NoFrame);
        onNetwork([&] { s()->setConnected(true); });
        EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::NoFrame);
        kivtest::pumpFor(int(2 * QTarnArchiveStream::ReseekDelayMs));
        EXPECT_FALSE(s()->isReseekPending());
        EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::NoFrame);
    }
    EXPECT_EQ(s()->currentRequestId(), id);
    ASSERT_TRUE(s()->seek(T0));
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::FrameAwaited);
}

// Two cameras of one stream index shown as tiles (decoded subscriptions),
// fed real H.264 pictures (a key picture every tenth) as the recorder sends
// them: for the tests of what the tiles' decoders see after a status text.
class QTarnArchiveStreamPictureTest : public QTarnArchiveStreamTest
{
protected:
    static constexpr int Width = 64;
    static constexpr int Height = 48;

    void SetUp() override
    {
        // Every picture handed to a tile is decoded, however late.
        QFrameQueue::setDefaultWindow(std::numeric_limits<int>::max());
        QTarnArchiveStreamTest::SetUp();
        packets = kivtest::encodeTestStream(kivtest::TestCodec::H264, Width, Height, 20, 10);
        ASSERT_EQ(packets.size(), 20u);
        ASSERT_TRUE(packets[0].key);
        ASSERT_FALSE(packets[1].key);
        sums = kivtest::decodedChecksumList(packets, Width, Height, app->app()->frameAllocator());
        ASSERT_EQ(sums.size(), 20);
        connect(0x3);
        for (int c = 0; c < 2; ++c) {
            IfVideoStream *tile = channel(c)->stream(0);
            tile->frameNotify()->add(tiles.get(), 0);
            ASSERT_TRUE(tile->subscribeDecoded(200, Width, Height));
        }
        ASSERT_TRUE(kivtest::waitUntil([&] { return s()->channelMask() == 3; }));
    }
    void TearDown() override
    {
        for (int c = 0; c < 2; ++c) {
            IfVideoStream *tile = channel(c)->stream(0);
            tile->unsubscribeDecoded(200);
            tile->frameNotify()->remove(tiles.get(), 0);
        }
        QTarnArchiveStreamTest::TearDown();
        QFrameQueue::setDefaultWindow(QFrameQueue::DefaultWindowMs);
    }

    // Picture k on both cameras, at T0 + 100 k, under request `id`.
    void feedPicture(qint32 id, int k)
    {
        for (int c = 0; c < 2; ++c) {
            const kivtest::EncodedPacket &packet = packets[size_t(k)];
            QIfPtr<IfFrame> f;
            app->app()->frameAllocator()->allocate(int(packet.data.size()), f.put());
            std::memcpy(f->data(), packet.data.constData(), size_t(packet.data.size()));
            f->setSize(int(packet.data.size()));
            f->meta()->setTime(T0 + 100 * k);
            f->meta()->setChannel(c);
            f->meta()->setFormat(FrameFormat::H264);
            f->meta()->setWidth(Width);
            f->meta()->setHeight(Height);
            f->meta()->setKeyFrame(packet.key ? 1 : 0);
            onNetwork([&] { s()->onFrame(id, f.get(), k * 2 + c); });
        }
    }
    void playAll()
    {
        while (s()->playNextFrame()) { }
    }
    // Pictures `from` to `to` showed on both tiles, each decoded whole.
    ::testing::AssertionResult shownWhole(int from, int to) const
    {
        kivtest::waitUntil([&] { return tiles->shown(T0 + 100 * to, 0) && tiles->shown(T0 + 100 * to, 1); });
        for (int k = from; k <= to; ++k) {
            for (int c = 0; c < 2; ++c) {
                if (!tiles->shown(T0 + 100 * k, c))
                    return ::testing::AssertionFailure() << "picture " << k << " on camera " << c
                                                         << " not shown";
            }
        }
        for (const kivtest::PictureLog::Picture &p : tiles->pictures()) {
            const int k = int((p.time - T0) / 100);
            if (p.checksum != sums.value(k))
                return ::testing::AssertionFailure() << "picture " << k << " on camera "
                                                     << p.channel << " decoded wrong";
        }
        return ::testing::AssertionSuccess();
    }
    // The recorder stayed away past the login bound and logs in again; the
    // seek back to `position` is answered. Returns its request id (0 when
    // the reseek did not settle).
    qint32 backAfterAnAbsence(qint64 position)
    {
        onNetwork([&] {
            s()->setReconnecting();
            s()->setUnreachable();
            s()->pushStatusText(QStringLiteral("Recorder not available (No answer to the login), "
                                               "waiting for it ..."));
            s()->setConnected(true);
            s()->pushStatusText(QStringLiteral("Connected"));
        });
        if (!kivtest::waitUntil([&] { return !s()->isReseekPending(); }) || !s()->seek(position))
            return 0;
        seekReply(s()->currentRequestId());
        return s()->currentRequestId();
    }
    // Played from T0 up to picture 5.
    void playFirstPictures()
    {
        ASSERT_TRUE(s()->seek(T0));
        seekReply(s()->currentRequestId());
        const qint32 id = s()->currentRequestId();
        for (int k = 0; k <= 5; ++k)
            feedPicture(id, k);
        playAll();
        ASSERT_TRUE(shownWhole(0, 5));
    }

    std::vector<kivtest::EncodedPacket> packets;
    QList<quint32> sums; // by picture
    QIfPtr<kivtest::PictureLog> tiles {new kivtest::PictureLog};
};

// A socket drop: the connection's texts ("End of file", "Connecting...")
// reach the tiles while the frames received play on, and "Connected" before
// the resumed reading's frames. Each picture after a text decodes whole: the
// decoder is handed the pictures since the last key picture again first.
TEST_F(QTarnArchiveStreamPictureTest, PicturesAfterTheTextsOfADropDecodeWhole)
{
    playFirstPictures();
    const qint32 id = s()->currentRequestId();
    feedPicture(id, 6);
    feedPicture(id, 7);
    onNetwork([&] {
        s()->setReconnecting();
        s()->pushStatusText(QStringLiteral("End of file"));
        s()->pushStatusText(QStringLiteral("Connecting..."));
    });
    playAll();
    EXPECT_TRUE(shownWhole(6, 7));

    onNetwork([&] {
        s()->setConnected(true);
        s()->pushStatusText(QStringLiteral("Connected"));
    });
    ASSERT_TRUE(kivtest::waitUntil([&] { return s()->isResuming() && !s()->isReseekPending(); }));
    seekReply(s()->currentRequestId());
    const qint32 resumed = s()->currentRequestId();
    for (int k = 0; k <= 9; ++k) // from the key picture: up to 7 sent again
        feedPicture(resumed, k);
    playAll();
    EXPECT_TRUE(shownWhole(8, 9));
}

// A recorder that stayed away past the login bound: the seek back to the
// position shows nothing up to it again, and the next picture, after the
// texts, decodes whole on both tiles.
TEST_F(QTarnArchiveStreamPictureTest, ThePictureAfterTheSeekBackFromAnAbsenceDecodesWhole)
{
    playFirstPictures();
    const qint64 position = s()->position();
    const qint32 id = backAfterAnAbsence(position);
    ASSERT_NE(id, 0);
    for (int k = 0; k <= 7; ++k) // the reading begins at the key picture
        feedPicture(id, k);
    playAll();
    EXPECT_TRUE(shownWhole(6, 7));
    EXPECT_EQ(s()->position(), T0 + 700);
}

// The seek back after an absence ends with the picture of the position,
// shown before it: the next pictures (recorded since, brought by a later
// request such as the live edge's seek on) are played from the queue, the
// position moving to them, not handed to the tiles as the seek's own
// picture while the player waits on.
TEST_F(QTarnArchiveStreamPictureTest, PicturesAfterTheSeekBackFromAnAbsenceArePlayed)
{
    playFirstPictures();
    const qint64 position = s()->position();
    const qint32 id = backAfterAnAbsence(position);
    ASSERT_NE(id, 0);
    for (int k = 0; k <= 5; ++k) // shown before the absence
        feedPicture(id, k);
    EXPECT_EQ(s()->queuedFrames(), 0);
    feedPicture(id, 6);
    EXPECT_EQ(s()->queuedFrames(), 2);
    EXPECT_EQ(s()->nextFrameTime(), T0 + 600);
    ASSERT_TRUE(s()->playNextFrame());
    EXPECT_EQ(s()->position(), T0 + 600);
    playAll();
    EXPECT_TRUE(shownWhole(6, 6));
}

// The recorder goes away while camera 1's picture of the position's
// millisecond is still queued (camera 0's has played): after the seek back
// each camera skips only what it showed, and camera 1's picture shows.
TEST_F(QTarnArchiveStreamPictureTest, APictureOfThePositionNotShownOnAnotherCameraShowsAfterAnAbsence)
{
    playFirstPictures();
    feedPicture(s()->currentRequestId(), 6);
    ASSERT_TRUE(s()->playNextFrame()); // camera 0's picture 6 only
    const qint64 position = s()->position();
    ASSERT_EQ(position, T0 + 600);
    const qint32 id = backAfterAnAbsence(position);
    ASSERT_NE(id, 0);
    for (int k = 0; k <= 8; ++k)
        feedPicture(id, k);
    playAll();
    EXPECT_TRUE(shownWhole(6, 8));
}

// A key picture followed by more predicted pictures than the stream keeps
// for a text: up to MaxKeyLeadPictures the pictures after a text still
// decode whole; past it the lead is let go (nothing kept grows with a long
// key interval), a picture after the next text is refused, and the next key
// picture shows again.
TEST_F(QTarnArchiveStreamPictureTest, AKeyLeadIsKeptUpToItsCapAndLetGoPastIt)
{
    constexpr int Cap = QTarnArchiveStream::MaxKeyLeadPictures;
    packets = kivtest::encodeTestStream(kivtest::TestCodec::H264, Width, Height, Cap + 3, Cap + 2);
    ASSERT_EQ(packets.size(), size_t(Cap + 3));
    for (int k = 0; k < Cap + 3; ++k)
        ASSERT_EQ(packets[size_t(k)].key, k == 0 || k == Cap + 2) << "picture " << k;
    sums = kivtest::decodedChecksumList(packets, Width, Height, app->app()->frameAllocator());
    const auto text = [&] {
        onNetwork([&] { s()->pushStatusText(QStringLiteral("Connected")); });
    };
    ASSERT_TRUE(s()->seek(T0));
    seekReply(s()->currentRequestId());
    const auto feed = [&](int k) {
        feedPicture(s()->currentRequestId(), k);
        playAll();
    };
    for (int k = 0; k < Cap; ++k)
        feed(k);
    // The key picture and Cap - 1 after it kept: handed again after a text.
    text();
    feed(Cap);
    EXPECT_TRUE(shownWhole(0, Cap));
    // Past the cap: nothing to hand again.
    text();
    feed(Cap + 1);
    feed(Cap + 2);
    EXPECT_TRUE(shownWhole(Cap + 2, Cap + 2));
    for (int c = 0; c < 2; ++c)
        EXPECT_FALSE(tiles->shown(T0 + 100 * (Cap + 1), c)) << "camera " << c;
}

// ---- the stream's lifecycle as a table: each state against each event ----

enum class StreamState {
    NotSought, // connected, no position yet
    Awaiting, // sought, nothing came yet
    Playing, // pictures queued
    PlayingOut, // pictures queued, the data end after them
    Ended,
    Silent, // awaiting while the recorder does not answer
    Reconnecting, // the socket dropped while serving
    Away, // ... and its reconnect found the recorder away
    EndedAway, // ended, then dropped, the recorder away
    PlayingOutAway, // playing out, then dropped, the recorder away
};

enum class StreamEvent {
    Seek,
    Drop,
    LoginBack,
    RecorderAway,
    EndMarker,
    RangeEnds,
    Text,
    Channels,
};

// What the stream asks of the recorder after an event (or after the login
// back that follows it): nothing, a seek at once, the reseek of the
// player's position or the resumed reading after the last frame received.
enum class Asks { Nothing, Seek, Reseek, Resume };

// A frame time: the queue's first picture.
constexpr qint64 Queued = 1;

struct LifecycleCell
{
    StreamState state;
    StreamEvent event;
    qint64 next; // nextFrameTime right after the event (Queued: a frame time)
    Asks asks;
    int plays; // frames the queue then plays (both cameras)
    qint64 then; // nextFrameTime once they have played
    // Connected again after the event (a login back, when it left the link
    // down): what it asks then, and whether the tiles show the last picture
    // again (the key lead handed to their decoders after the texts).
    Asks afterLogin = Asks::Nothing;
    bool shownAgain = false;
};

const char *stateName(StreamState s)
{
    static const char *const names[] = {"not sought", "awaiting", "playing", "playing out",
                                        "ended", "silent", "reconnecting", "away",
                                        "ended, away", "playing out, away"};
    return names[int(s)];
}

const char *eventName(StreamEvent e)
{
    static const char *const names[] = {"seek", "drop", "login back", "recorder away",
                                        "end marker", "range ends", "text", "channels"};
    return names[int(e)];
}

void PrintTo(Asks asks, std::ostream *os)
{
    static const char *const names[] = {"nothing", "a seek", "the reseek", "the resumed reading"};
    *os << names[int(asks)];
}

class QTarnArchiveStreamLifecycleTest : public QTarnArchiveStreamPictureTest
{
protected:

    // The stream's own link event with the connection's texts, in the
    // connection's order.
    void drop()
    {
        onNetwork([&] {
            s()->setReconnecting();
            s()->pushStatusText(QStringLiteral("End of file"));
            s()->pushStatusText(QStringLiteral("Connecting..."));
        });
    }
    void away()
    {
        onNetwork([&] {
            s()->setUnreachable();
            s()->pushStatusText(QStringLiteral("Recorder not available (Connection refused), "
                                               "waiting for it ..."));
        });
    }
    void loginBack()
    {
        onNetwork([&] {
            s()->pushStatusText(QStringLiteral("Connected"));
            s()->setConnected(true);
        });
    }
    bool reseekDone() { return kivtest::waitUntil([&] { return !s()->isReseekPending(); }); }

    // From whatever state the last cell left: connected, answering, played
    // from T0 up to picture 5 on both cameras, nothing queued.
    void played()
    {
        onNetwork([&] {
            s()->setSilent(false);
            s()->setChannelWanted(2, false);
        });
        if (!s()->isConnected())
            loginBack();
        ASSERT_TRUE(reseekDone());
        aggregate()->seek(T0); // the stream's own: its other members have no channel
        ASSERT_TRUE(s()->isSeeking());
        seekReply(s()->currentRequestId());
        const qint32 id = s()->currentRequestId();
        for (int k = 0; k <= 5; ++k)
            feedPicture(id, k);
        playAll();
        ASSERT_EQ(s()->position(), T0 + 500);
        ASSERT_EQ(s()->nextFrameTime(), IfMediaStream::FrameAwaited);
    }
    void endMarker()
    {
        onNetwork([&] { s()->endOfData(s()->currentRequestId()); });
    }
    void reach(StreamState state)
    {
        played();
        switch (state) {
        case StreamState::NotSought:
            // A position of 0, sought while the link was down: the reseek
            // after the login has nothing to read.
            onNetwork([&] { s()->setReconnecting(); });
            aggregate()->seek(0);
            loginBack();
            ASSERT_TRUE(reseekDone());
            break;
        case StreamState::Awaiting:
            aggregate()->seek(T0 + 1000);
            seekReply(s()->currentRequestId());
            break;
        case StreamState::Playing:
        case StreamState::PlayingOut:
        case StreamState::PlayingOutAway:
            feedPicture(s()->currentRequestId(), 6);
            feedPicture(s()->currentRequestId(), 7);
            if (state != StreamState::Playing)
                endMarker();
            if (state == StreamState::PlayingOutAway) {
                drop();
                away();
            }
            break;
        case StreamState::Ended:
        case StreamState::EndedAway:
            endMarker();
            if (state == StreamState::EndedAway) {
                drop();
                away();
            }
            break;
        case StreamState::Silent:
            onNetwork([&] { s()->setSilent(true); });
            break;
        case StreamState::Reconnecting:
            drop();
            break;
        case StreamState::Away:
            drop();
            away();
            break;
        }
    }
    void happen(StreamEvent event)
    {
        switch (event) {
        case StreamEvent::Seek:
            aggregate()->seek(T0 + 1000);
            break;
        case StreamEvent::Drop:
            drop();
            break;
        case StreamEvent::LoginBack:
            loginBack();
            break;
        case StreamEvent::RecorderAway:
            away();
            break;
        case StreamEvent::EndMarker:
            endMarker();
            break;
        case StreamEvent::RangeEnds:
            onNetwork([&] { s()->endRecorded(s()->lastReceived()); });
            break;
        case StreamEvent::Text:
            onNetwork([&] { s()->pushStatusText(QStringLiteral("No answer from the recorder")); });
            break;
        case StreamEvent::Channels:
            onNetwork([&] { s()->setChannelWanted(2, true); });
            break;
        }
    }
    // What was asked since `seekCounter` (the request id's upper half) and
    // `seeksSent` (seeks the recorder received), the reseek settled.
    Asks asked(qint32 seekCounter, int seeksSent)
    {
        const bool pending = s()->isReseekPending();
        const bool resuming = s()->isResuming();
        if (pending) {
            EXPECT_TRUE(reseekDone());
            return resuming ? Asks::Resume : Asks::Reseek;
        }
        // A seek of the stream's own (an end on the range's word counts on
        // the seek counter too, and asks nothing).
        if ((s()->currentRequestId() >> 16) != seekCounter && s()->isSeeking()) {
            EXPECT_TRUE(kivtest::waitUntil([&] { return seeksReceived() > seeksSent; }));
            return Asks::Seek;
        }
        return Asks::Nothing;
    }
    int seeksReceived() const
    {
        return sim.frameCount(TarnFrameType::ArchiveSeek, TarnSimRole::Second);
    }
    static bool matches(qint64 expected, qint64 actual)
    {
        return expected == Queued ? actual > 0 : actual == expected;
    }
};

TEST_F(QTarnArchiveStreamLifecycleTest, EveryEventInEveryState)
{
    using S = StreamState;
    using E = StreamEvent;
    constexpr qint64 Awaited = IfMediaStream::FrameAwaited;
    constexpr qint64 Silent = IfMediaStream::SourceSilent;
    constexpr qint64 AwayT = IfMediaStream::SourceAway;
    constexpr qint64 No = IfMediaStream::NoFrame;
    const auto N = Asks::Nothing;
    const auto Sk = Asks::Seek;
    const auto Rs = Asks::Reseek;
    const auto Rm = Asks::Resume;
    // state, event: next, asks, plays, then; after a login: asks, last picture shown again
    const std::vector<LifecycleCell> table = {
        {S::NotSought, E::Seek, Awaited, Sk, 0, Awaited},
        {S::NotSought, E::Drop, Awaited, N, 0, Awaited, Rs},
        {S::NotSought, E::LoginBack, Awaited, N, 0, Awaited},
        {S::NotSought, E::RecorderAway, AwayT, N, 0, AwayT, Rs},
        {S::NotSought, E::RangeEnds, Awaited, N, 0, Awaited},
        {S::NotSought, E::Text, Awaited, N, 0, Awaited},
        {S::NotSought, E::Channels, Awaited, N, 0, Awaited},

        {S::Awaiting, E::Seek, Awaited, Sk, 0, Awaited},
        {S::Awaiting, E::Drop, Awaited, N, 0, Awaited, Rs},
        {S::Awaiting, E::LoginBack, Awaited, N, 0, Awaited},
        {S::Awaiting, E::RecorderAway, AwayT, N, 0, AwayT, Rs},
        {S::Awaiting, E::EndMarker, No, N, 0, No},
        {S::Awaiting, E::RangeEnds, Awaited, N, 0, Awaited},
        {S::Awaiting, E::Text, Awaited, N, 0, Awaited},
        {S::Awaiting, E::Channels, Awaited, Rs, 0, Awaited},

        {S::Playing, E::Seek, Awaited, Sk, 0, Awaited},
        {S::Playing, E::Drop, Queued, N, 4, Awaited, Rm},
        {S::Playing, E::LoginBack, Queued, N, 4, Awaited},
        {S::Playing, E::RecorderAway, AwayT, N, 0, AwayT, Rs},
        {S::Playing, E::EndMarker, Queued, N, 4, No},
        {S::Playing, E::RangeEnds, Queued, N, 4, No},
        {S::Playing, E::Text, Queued, N, 4, Awaited},
        {S::Playing, E::Channels, Awaited, Rs, 0, Awaited},

        {S::PlayingOut, E::Seek, Awaited, Sk, 0, Awaited},
        {S::PlayingOut, E::Drop, Queued, N, 4, No, N},
        {S::PlayingOut, E::LoginBack, Queued, N, 4, No},
        {S::PlayingOut, E::RecorderAway, Queued, N, 4, No, N},
        {S::PlayingOut, E::EndMarker, Queued, N, 4, No},
        {S::PlayingOut, E::RangeEnds, Queued, N, 4, No},
        {S::PlayingOut, E::Text, Queued, N, 4, No},
        {S::PlayingOut, E::Channels, Awaited, Rs, 0, Awaited},

        {S::Ended, E::Seek, Awaited, Sk, 0, Awaited},
        {S::Ended, E::Drop, No, N, 0, No, N, true},
        {S::Ended, E::LoginBack, No, N, 0, No},
        {S::Ended, E::RecorderAway, No, N, 0, No, N, true},
        {S::Ended, E::EndMarker, No, N, 0, No},
        {S::Ended, E::RangeEnds, No, N, 0, No},
        {S::Ended, E::Text, No, N, 0, No},
        {S::Ended, E::Channels, Awaited, Rs, 0, Awaited},

        {S::Silent, E::Seek, Silent, Sk, 0, Silent},
        {S::Silent, E::Drop, Silent, N, 0, Silent, Rm},
        {S::Silent, E::LoginBack, Silent, N, 0, Silent},
        {S::Silent, E::RecorderAway, AwayT, N, 0, AwayT, Rs},
        {S::Silent, E::EndMarker, No, N, 0, No},
        {S::Silent, E::RangeEnds, No, N, 0, No},
        {S::Silent, E::Text, Silent, N, 0, Silent},
        {S::Silent, E::Channels, Silent, Rs, 0, Silent},

        // Down: a seek is read at the login; the recorder's word cannot come.
        {S::Reconnecting, E::Seek, Awaited, N, 0, Awaited, Rs},
        {S::Reconnecting, E::Drop, Awaited, N, 0, Awaited, Rm},
        {S::Reconnecting, E::LoginBack, Awaited, Rm, 0, Awaited},
        {S::Reconnecting, E::RecorderAway, AwayT, N, 0, AwayT, Rs},
        {S::Reconnecting, E::EndMarker, Awaited, N, 0, Awaited, Rm},
        {S::Reconnecting, E::RangeEnds, Awaited, N, 0, Awaited, Rm},
        {S::Reconnecting, E::Text, Awaited, N, 0, Awaited, Rm},
        {S::Reconnecting, E::Channels, Awaited, N, 0, Awaited, Rs},

        {S::Away, E::Seek, AwayT, N, 0, AwayT, Rs},
        {S::Away, E::LoginBack, Awaited, Rs, 0, Awaited},
        {S::Away, E::RecorderAway, AwayT, N, 0, AwayT, Rs},
        {S::Away, E::EndMarker, AwayT, N, 0, AwayT, Rs},
        {S::Away, E::RangeEnds, AwayT, N, 0, AwayT, Rs},
        {S::Away, E::Text, AwayT, N, 0, AwayT, Rs},
        {S::Away, E::Channels, AwayT, N, 0, AwayT, Rs},

        {S::EndedAway, E::Seek, AwayT, N, 0, AwayT, Rs},
        {S::EndedAway, E::LoginBack, No, N, 0, No, N, true},
        {S::EndedAway, E::RecorderAway, No, N, 0, No, N, true},
        {S::EndedAway, E::EndMarker, No, N, 0, No, N, true},
        {S::EndedAway, E::RangeEnds, No, N, 0, No, N, true},
        {S::EndedAway, E::Text, No, N, 0, No, N, true},
        {S::EndedAway, E::Channels, AwayT, N, 0, AwayT, Rs},

        {S::PlayingOutAway, E::Seek, AwayT, N, 0, AwayT, Rs},
        {S::PlayingOutAway, E::LoginBack, Queued, N, 4, No},
        {S::PlayingOutAway, E::RecorderAway, Queued, N, 4, No, N},
        {S::PlayingOutAway, E::EndMarker, Queued, N, 4, No, N},
        {S::PlayingOutAway, E::RangeEnds, Queued, N, 4, No, N},
        {S::PlayingOutAway, E::Text, Queued, N, 4, No, N},
        {S::PlayingOutAway, E::Channels, AwayT, N, 0, AwayT, Rs},
    };
    for (const LifecycleCell &c : table) {
        SCOPED_TRACE(std::string(stateName(c.state)) + ", " + eventName(c.event));
        reach(c.state);
        if (HasFatalFailure())
            return;
        const qint32 counter = s()->currentRequestId() >> 16;
        const int seeks = seeksReceived();
        happen(c.event);
        EXPECT_TRUE(matches(c.next, s()->nextFrameTime())) << s()->nextFrameTime();
        EXPECT_EQ(asked(counter, seeks), c.asks);
        int plays = 0;
        while (s()->playNextFrame())
            ++plays;
        EXPECT_EQ(plays, c.plays);
        EXPECT_TRUE(matches(c.then, s()->nextFrameTime())) << s()->nextFrameTime();
        if (!s()->isConnected()) {
            // The login back reads what the event left to read: a seek made
            // while down at its own position.
            const qint32 before = s()->currentRequestId() >> 16;
            const int seeksBefore = seeksReceived();
            loginBack();
            EXPECT_EQ(asked(before, seeksBefore), c.afterLogin) << "after the login";
            // (The recorder receives the seeks in order: an earlier one may
            // still be under way.)
            if (c.event == StreamEvent::Seek) {
                EXPECT_TRUE(kivtest::waitUntil([&] { return lastSeekTime() == T0 + 1000; }))
                    << lastSeekTime() - T0;
            }
        }
        if (c.shownAgain) {
            // Handed to the tiles' decoders after the login's text (what the
            // tile then shows is the program tests' to watch).
            EXPECT_FALSE(s()->textSinceLastPicture(0) || s()->textSinceLastPicture(1))
                << "the last pictures not shown again";
        }
    }
}

// A camera of another recorder in the same player plays on while this
// camera, ended, waits for its recorder, away: the click back into the
// recordings made meanwhile is read once the recorder is back, where the
// player has got to by then, and the tiles show it.
TEST_F(QTarnArchiveStreamLifecycleTest, ASeekWhileDownIsReadBesideAnotherRecordersCamera)
{
    archivetest::FakeMediaStream other;
    other.nextAfterSeek = T0 + 1000;
    other.script = {T0 + 1100, T0 + 1200, T0 + 1300};
    ASSERT_TRUE(reader()->addStream(&other));
    const auto leave = qScopeGuard([&] { reader()->removeStream(&other); });
    reach(StreamState::EndedAway);
    aggregate()->seek(T0 + 1000);
    EXPECT_EQ(s()->nextFrameTime(), IfMediaStream::SourceAway);
    ASSERT_EQ(aggregate()->nextFrameTime(), T0 + 1000);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(aggregate()->playNextFrame());
    ASSERT_EQ(aggregate()->position(), T0 + 1200);

    loginBack();
    ASSERT_TRUE(reseekDone());
    EXPECT_TRUE(kivtest::waitUntil([&] { return lastSeekTime() == T0 + 1200; }))
        << lastSeekTime() - T0;
    seekReply(s()->currentRequestId());
    for (int k = 10; k <= 12; ++k) // from the key picture
        feedPicture(s()->currentRequestId(), k);
    EXPECT_EQ(s()->position(), T0 + 1200);
    EXPECT_TRUE(shownWhole(12, 12));
}
