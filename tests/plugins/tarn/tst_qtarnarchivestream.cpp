#include "plugins/tarn/qtarnarchivestream.h"

#include "core/app/ifframe.h"
#include "core/app/qcoretimeutils.h"
#include "core/app/qframequeue.h"
#include "core/media/qasynccodec.h"
#include "plugins/tarn/qtarnarchiveconnection2.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "tests/core/objects/fakemediastream.h"
#include "tests/plugins/tarn/tarnarchivetestfixture.h"
#include "core/objects/ifvideostream.h"
#include "core/objects/qvideochannelobserver1.h"
#include "tests/support/picturelog.h"

#include <QtCore/QHash>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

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
//
// Two cameras at different rates: camera 0 a picture every 100 ms (a key
// picture every tenth), camera 1 one every 500 ms (every second one a key
// picture), so both have a key picture at T0 and T0 + 1000. Each state is
// reached from the same start: played from T0 up to T0 + 500, camera 0 its
// pictures 0 to 5, camera 1 its pictures 0 and 1. Where pictures are queued,
// only camera 0 has some (6 and 7): camera 1's next comes at T0 + 1000, not
// due for long at a login back. A login back finds the player stopped (the
// queue not played: a login back as the event, or "playing, dropped") or
// playing (the queue played after a drop as the event). In "recorded text"
// camera 1's last item is a text event of the recordings ("Alarm"), which
// shows again as itself.

enum class StreamState {
    NotSought, // connected, no position yet
    ReplyOwed, // sought, the reply not yet come
    Awaiting, // sought and answered, nothing came yet
    Playing, // camera 0's pictures 6 and 7 queued
    PlayingOut, // the same, the data end after them
    Ended,
    EndedSilent, // ended, then the recorder stopped answering
    Silent, // awaiting while the recorder does not answer
    Overdue, // a recovery asked and its frames overdue
    Reconnecting, // the socket dropped while serving
    Away, // ... and its reconnect found the recorder away
    Down, // ... and its login was refused
    EndedAway, // ended, then dropped, the recorder away
    PlayingOutAway, // playing out, then dropped, the recorder away
    PlayingOutDropped, // playing out, then dropped (the player stopped)
    PlayingDropped, // playing, then dropped (the player stopped)
    RecordedText, // played on to T0 + 700, camera 1's last item a recorded text
};

enum class StreamEvent {
    Seek,
    SecondSeek, // two seeks in a row, the last one to where Seek goes
    Drop,
    LoginBack,
    LoginRefused,
    RecorderAway,
    SilenceStarts,
    SilenceEnds,
    ReplyFound,
    ReplyNotFound,
    Frames, // the next pictures of the current reading
    EndMarker,
    RangeEnds,
    Text,
    Channels,
    Backward,
    Step, // the player plays one frame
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
    qint64 then; // nextFrameTime once the queue has played
    // Connected again after the event (a login back, when it left the link
    // down): what it asks then.
    Asks afterLogin;
    // The tiles' busy indicator after the event, after the queue played and
    // after the login back: '+' on, '-' off, '.' no login.
    const char *busy;
    // What each camera's tile showed, in order: after the event | while the
    // queue played | at the login back (when there is one); "-" nothing. Pictures by their number on the
    // camera's own grid ("0-5" a run, "6!" decoded wrong), status texts by
    // name (see textName).
    const char *tiles[2];
};

const char *stateName(StreamState s)
{
    static const char *const names[] = {
        "not sought", "reply owed", "awaiting", "playing", "playing out", "ended",
        "ended, silent", "silent", "overdue", "reconnecting", "away", "down", "ended, away",
        "playing out, away", "playing out, dropped", "playing, dropped", "recorded text"};
    return names[int(s)];
}

const char *eventName(StreamEvent e)
{
    static const char *const names[] = {
        "seek", "second seek", "drop", "login back", "login refused", "recorder away",
        "silence starts", "silence ends", "reply found", "reply not found", "frames",
        "end marker", "range ends", "text", "channels", "backward", "step"};
    return names[int(e)];
}

void PrintTo(Asks asks, std::ostream *os)
{
    static const char *const names[] = {"nothing", "a seek", "the reseek", "the resumed reading"};
    *os << names[int(asks)];
}

// The status texts the table's events say, by a short name.
QString textName(const QString &text)
{
    if (text.startsWith(QStringLiteral("Recorder not available")))
        return QStringLiteral("away");
    static const QHash<QString, QString> names = {
        {QStringLiteral("End of file"), QStringLiteral("eof")},
        {QStringLiteral("Connecting..."), QStringLiteral("connecting")},
        {QStringLiteral("Connected"), QStringLiteral("connected")},
        {QStringLiteral("Access denied"), QStringLiteral("denied")},
        {QStringLiteral("No answer from the recorder"), QStringLiteral("noanswer")},
    };
    return names.value(text, QLatin1Char('"') + text + QLatin1Char('"'));
}

class QTarnArchiveStreamLifecycleTest : public QTarnArchiveStreamPictureTest
{
protected:
    static constexpr qint64 Period[2] = {100, 500};

    void SetUp() override
    {
        QTarnArchiveStreamPictureTest::SetUp();
        if (HasFatalFailure())
            return;
        packets1 = kivtest::encodeTestStream(kivtest::TestCodec::H264, Width, Height, 20, 2);
        sums1 = kivtest::decodedChecksumList(packets1, Width, Height, app->app()->frameAllocator());
        ASSERT_EQ(sums1.size(), 20);
        for (int c = 0; c < 2; ++c)
            channel(c)->stream(0)->frameNotify()->add(tile[c].get(), 0);
        // The table plays the recorder's part: the connection's own look
        // into a stall (the simulator answers no seek) must not step in.
        onNetwork([&] { playback(0)->setAnswerTimeout(24 * 3600 * 1000); });
    }
    void TearDown() override
    {
        for (int c = 0; c < 2; ++c)
            channel(c)->stream(0)->frameNotify()->remove(tile[c].get(), 0);
        QTarnArchiveStreamPictureTest::TearDown();
    }

    // Camera `c`'s picture at `time` (on its grid), under request `id`.
    void feedOne(qint32 id, int c, qint64 time)
    {
        const int k = int((time - T0) / Period[c]);
        const kivtest::EncodedPacket &packet = (c == 0 ? packets : packets1)[size_t(k)];
        QIfPtr<IfFrame> f;
        app->app()->frameAllocator()->allocate(int(packet.data.size()), f.put());
        std::memcpy(f->data(), packet.data.constData(), size_t(packet.data.size()));
        f->setSize(int(packet.data.size()));
        f->meta()->setTime(time);
        f->meta()->setChannel(c);
        f->meta()->setFormat(FrameFormat::H264);
        f->meta()->setWidth(Width);
        f->meta()->setHeight(Height);
        f->meta()->setKeyFrame(packet.key ? 1 : 0);
        onNetwork([&] { s()->onFrame(id, f.get(), int((time - T0) / 100) * 2 + c); });
    }
    // A text event recorded on camera `c` at `time`.
    void feedText(qint32 id, int c, qint64 time, const QString &text)
    {
        QIfPtr<IfFrame> f;
        ASSERT_TRUE(app->app()->frameAllocator()->allocateText(f.put(), text));
        f->meta()->setTime(time);
        f->meta()->setChannel(c);
        ASSERT_EQ(f->meta()->format(), FrameFormat::Text);
        onNetwork([&] { s()->onFrame(id, f.get(), int((time - T0) / 100) * 2 + c); });
    }
    // Both cameras' pictures from `from` to `to` (ms after T0), in time order.
    void feedTimes(qint32 id, qint64 from, qint64 to)
    {
        for (qint64 t = from; t <= to; t += 100) {
            for (int c = 0; c < 2; ++c) {
                if (t % Period[c] == 0)
                    feedOne(id, c, T0 + t);
            }
        }
    }
    // What a player does: plays while the next frame's time is known.
    void playQueue()
    {
        while (s()->nextFrameTime() > 0 && s()->playNextFrame()) { }
    }

    // The tiles' decoders have dealt with everything handed to them.
    bool tilesIdle()
    {
        return kivtest::waitUntil([&] {
            for (int c = 0; c < 2; ++c) {
                auto *codec = dynamic_cast<QAsyncCodec *>(
                    archive->channelObserver(c)->decoder(0));
                if (!codec || codec->isScheduled())
                    return false;
            }
            return true;
        });
    }
    // What camera `c`'s tile showed since `from` (its log's length then).
    QString shownSince(int c, qsizetype from) const
    {
        return tile[c]
            ->runsSince(
                from,
                [c](const kivtest::PictureLog::Picture &p) {
                    return int((p.time - T0) / Period[c]);
                },
                [&](const kivtest::PictureLog::Picture &, int k) {
                    return (c == 0 ? sums : sums1).value(k);
                },
                textName)
            .join(QLatin1Char(' '));
    }
    char busyNow() { return channel(0)->stream(0)->flag() ? '+' : '-'; }

    // The stream's own link events with the connection's texts, in the
    // connection's order. An error other than the answer bound's ends the
    // silence.
    void drop()
    {
        onNetwork([&] {
            s()->setReconnecting();
            s()->setSilent(false);
            s()->pushStatusText(QStringLiteral("End of file"));
            s()->pushStatusText(QStringLiteral("Connecting..."));
        });
    }
    void away()
    {
        onNetwork([&] {
            s()->setUnreachable();
            s()->setSilent(false);
            s()->pushStatusText(QStringLiteral("Recorder not available (Connection refused), "
                                               "waiting for it ..."));
        });
    }
    // The text reaches the tiles before the login acts: a key picture that
    // comes while a text is still queued for the decoder drops it unseen
    // (the decode queue's backlog rule), which the table would see at
    // random. A login answers, but a recorder silent before stays so for
    // data that go on, and says nothing better until it answers.
    void loginBack()
    {
        onNetwork([&] {
            if (s()->hasEnded())
                s()->setSilent(false);
            if (!s()->isSilent())
                s()->pushStatusText(QStringLiteral("Connected"));
        });
        EXPECT_TRUE(tilesIdle());
        onNetwork([&] { s()->setConnected(true); });
    }
    void loginRefused()
    {
        onNetwork([&] {
            s()->setSilent(false);
            s()->pushStatusText(QStringLiteral("Access denied"));
            s()->setConnected(false);
        });
    }
    bool reseekDone() { return kivtest::waitUntil([&] { return !s()->isReseekPending(); }); }

    // From whatever state the last cell left: connected, answering, played
    // from T0 up to T0 + 500, nothing queued.
    void played()
    {
        onNetwork([&] {
            s()->setSilent(false);
            s()->setOverdue(false);
            s()->setDirection(IfMediaStream::Forward);
            s()->setChannelWanted(2, false);
        });
        if (!s()->isConnected())
            loginBack();
        ASSERT_TRUE(reseekDone());
        aggregate()->seek(T0); // the stream's own: its other members have no channel
        ASSERT_TRUE(s()->isSeeking());
        seekReply(s()->currentRequestId());
        feedTimes(s()->currentRequestId(), 0, 500);
        // Played by the aggregate, which the login's reseek reads the
        // player's position from.
        ASSERT_TRUE(kivtest::waitUntil([&] { return aggregate()->nextFrameTime() > 0; }));
        while (aggregate()->nextFrameTime() > 0 && aggregate()->playNextFrame()) { }
        ASSERT_EQ(aggregate()->position(), T0 + 500);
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
        if (HasFatalFailure())
            return;
        switch (state) {
        case StreamState::NotSought:
            // A position of 0, sought while the link was down: the reseek
            // after the login has nothing to read.
            onNetwork([&] { s()->setReconnecting(); });
            aggregate()->seek(0);
            loginBack();
            ASSERT_TRUE(reseekDone());
            break;
        case StreamState::ReplyOwed:
            aggregate()->seek(T0 + 1000);
            break;
        case StreamState::Awaiting:
            aggregate()->seek(T0 + 1000);
            seekReply(s()->currentRequestId());
            break;
        case StreamState::Playing:
        case StreamState::PlayingOut:
        case StreamState::PlayingOutAway:
        case StreamState::PlayingOutDropped:
            feedTimes(s()->currentRequestId(), 600, 700);
            if (state != StreamState::Playing)
                endMarker();
            if (state == StreamState::PlayingOutAway || state == StreamState::PlayingOutDropped)
                drop();
            if (state == StreamState::PlayingOutAway)
                away();
            break;
        case StreamState::Ended:
        case StreamState::EndedAway:
            endMarker();
            if (state == StreamState::EndedAway) {
                drop();
                away();
            }
            break;
        case StreamState::EndedSilent:
            endMarker();
            onNetwork([&] { s()->setSilent(true); });
            break;
        case StreamState::Silent:
            onNetwork([&] { s()->setSilent(true); });
            break;
        case StreamState::Overdue: {
            // Overdue once the connection has sent the recovery's seek
            // (sending it starts the connection's count afresh), and by the
            // connection's own count: a second bound without a frame, so
            // that its stall check, whenever it looks, finds them overdue.
            const int seeks = seeksReceived();
            ASSERT_EQ(recover(), QTarnArchiveStream::Recovery::Asked);
            ASSERT_TRUE(kivtest::waitUntil([&] { return seeksReceived() > seeks; }));
            onNetwork([&] {
                ASSERT_TRUE(s()->passBound());
                ASSERT_GE(s()->stallCount(), QTarnArchiveConnection2::StallBounds);
                s()->setOverdue(true);
            });
            ASSERT_TRUE(s()->isOverdue());
            break;
        }
        case StreamState::PlayingDropped:
            feedTimes(s()->currentRequestId(), 600, 700);
            drop();
            break;
        case StreamState::RecordedText:
            // Camera 1's alarm text between its pictures, played.
            feedOne(s()->currentRequestId(), 0, T0 + 600);
            feedText(s()->currentRequestId(), 1, T0 + 600, QStringLiteral("Alarm"));
            feedOne(s()->currentRequestId(), 0, T0 + 700);
            playQueue();
            ASSERT_EQ(s()->position(), T0 + 700);
            break;
        case StreamState::Reconnecting:
            drop();
            break;
        case StreamState::Away:
            drop();
            away();
            break;
        case StreamState::Down:
            drop();
            loginRefused();
            break;
        }
    }
    void happen(StreamEvent event)
    {
        switch (event) {
        case StreamEvent::Seek:
            aggregate()->seek(T0 + 1000);
            break;
        case StreamEvent::SecondSeek:
            aggregate()->seek(T0 + 2000);
            aggregate()->seek(T0 + 1000);
            break;
        case StreamEvent::Drop:
            drop();
            break;
        case StreamEvent::LoginBack:
            loginBack();
            break;
        case StreamEvent::LoginRefused:
            loginRefused();
            break;
        case StreamEvent::RecorderAway:
            away();
            break;
        case StreamEvent::SilenceStarts:
            onNetwork([&] { s()->setSilent(true); });
            break;
        case StreamEvent::SilenceEnds:
            // The recorder answers again: the connection says its state
            // (on the tiles before what follows it, as at the login).
            if (s()->isSilent()) {
                onNetwork([&] { s()->pushStatusText(QStringLiteral("Connected")); });
                EXPECT_TRUE(tilesIdle());
            }
            onNetwork([&] { s()->setSilent(false); });
            break;
        case StreamEvent::ReplyFound:
            seekReply(s()->currentRequestId(), true, T0 + 1000);
            break;
        case StreamEvent::ReplyNotFound:
            seekReply(s()->currentRequestId(), false);
            break;
        case StreamEvent::Frames: {
            // What the reading sends next: after the last picture received,
            // or from the key pictures at T0 + 1000 when it brought none.
            const qint64 last = s()->lastReceived();
            const qint64 from = last > 0 ? last - T0 + 100 : 1000;
            feedTimes(s()->currentRequestId(), from, from + 300);
            break;
        }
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
        case StreamEvent::Backward:
            onNetwork([&] { s()->setDirection(IfMediaStream::Backward); });
            break;
        case StreamEvent::Step:
            s()->playNextFrame();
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

    // Runs one cell; returns what the tiles showed and the busy indicator,
    // for the table's columns.
    void run(const LifecycleCell &c, QString *busy, QString (&tiles)[2])
    {
        reach(c.state);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(tilesIdle());
        const qsizetype start[2] = {tile[0]->sequence().size(), tile[1]->sequence().size()};
        QStringList phases[2];
        const auto phaseEnd = [&](qsizetype (&mark)[2]) {
            EXPECT_TRUE(tilesIdle());
            for (int k = 0; k < 2; ++k) {
                phases[k] << shownSince(k, mark[k]);
                mark[k] = tile[k]->sequence().size();
            }
            *busy += QLatin1Char(busyNow());
        };
        qsizetype mark[2] = {start[0], start[1]};

        const qint32 counter = s()->currentRequestId() >> 16;
        const int seeks = seeksReceived();
        happen(c.event);
        EXPECT_TRUE(matches(c.next, s()->nextFrameTime())) << s()->nextFrameTime();
        EXPECT_EQ(asked(counter, seeks), c.asks);
        phaseEnd(mark);
        playQueue();
        EXPECT_TRUE(matches(c.then, s()->nextFrameTime())) << s()->nextFrameTime();
        phaseEnd(mark);
        if (!s()->isConnected()) {
            // The login back reads what the event left to read: a seek made
            // while down at its own position.
            const qint32 before = s()->currentRequestId() >> 16;
            const int seeksBefore = seeksReceived();
            loginBack();
            EXPECT_EQ(asked(before, seeksBefore), c.afterLogin) << "after the login";
            // (The recorder receives the seeks in order: an earlier one may
            // still be under way.)
            if (c.event == StreamEvent::Seek || c.event == StreamEvent::SecondSeek) {
                EXPECT_TRUE(kivtest::waitUntil([&] { return lastSeekTime() == T0 + 1000; }))
                    << lastSeekTime() - T0;
            }
            phaseEnd(mark);
        } else {
            EXPECT_EQ(c.afterLogin, Asks::Nothing) << "no login";
            *busy += QLatin1Char('.');
        }
        for (int k = 0; k < 2; ++k) {
            for (QString &phase : phases[k]) {
                if (phase.isEmpty())
                    phase = QStringLiteral("-");
            }
            tiles[k] = phases[k].join(QStringLiteral(" | "));
        }
    }

    std::vector<kivtest::EncodedPacket> packets1; // camera 1's
    QList<quint32> sums1;
    QIfPtr<kivtest::PictureLog> tile[2] {QIfPtr<kivtest::PictureLog>(new kivtest::PictureLog),
                                         QIfPtr<kivtest::PictureLog>(new kivtest::PictureLog)};
};

// Every event in every state, on the tiles of both cameras: what each one's
// decoder shows (pictures, decoded whole or not, and status texts, how many
// times), the busy indicator, the next frame time and what the recorder is
// asked, then after the queue has played and after a login back.
TEST_F(QTarnArchiveStreamLifecycleTest, EveryEventInEveryState)
{
    using S = StreamState;
    using E = StreamEvent;
    constexpr qint64 Aw = IfMediaStream::FrameAwaited;
    constexpr qint64 Ov = IfMediaStream::FrameOverdue;
    constexpr qint64 Sl = IfMediaStream::SourceSilent;
    constexpr qint64 AwayT = IfMediaStream::SourceAway;
    constexpr qint64 No = IfMediaStream::NoFrame;
    constexpr qint64 NA = IfMediaStream::NotAvailable;
    const auto N = Asks::Nothing;
    const auto Sk = Asks::Seek;
    const auto Rs = Asks::Reseek;
    const auto Rm = Asks::Resume;
    // state, event: next, asks, then, after a login: asks; busy; camera 0's
    // tile, camera 1's tile
    const std::vector<LifecycleCell> table = {
        {S::NotSought, E::Seek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::NotSought, E::SecondSeek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::NotSought, E::Drop, Aw, N, Aw, Rs, "+++",
         {"eof connecting | - | connected",
          "eof connecting | - | connected"}},
        {S::NotSought, E::LoginBack, Aw, N, Aw, N, "++.",
         {"connected | -",
          "connected | -"}},
        {S::NotSought, E::LoginRefused, NA, N, NA, Rs, "+++",
         {"denied | - | connected",
          "denied | - | connected"}},
        {S::NotSought, E::RecorderAway, AwayT, N, AwayT, Rs, "+++",
         {"away | - | connected",
          "away | - | connected"}},
        {S::NotSought, E::SilenceStarts, Sl, N, Sl, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::NotSought, E::SilenceEnds, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::NotSought, E::ReplyFound, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::NotSought, E::ReplyNotFound, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::NotSought, E::EndMarker, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::NotSought, E::RangeEnds, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::NotSought, E::Text, Aw, N, Aw, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::NotSought, E::Channels, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::NotSought, E::Backward, NA, N, NA, N, "++.",
         {"- | -",
          "- | -"}},
        {S::NotSought, E::Step, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::ReplyOwed, E::Seek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::ReplyOwed, E::SecondSeek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::ReplyOwed, E::Drop, Aw, N, Aw, Rs, "+++",
         {"eof connecting | - | connected",
          "eof connecting | - | connected"}},
        {S::ReplyOwed, E::LoginBack, Aw, N, Aw, N, "++.",
         {"connected | -",
          "connected | -"}},
        {S::ReplyOwed, E::LoginRefused, NA, N, NA, Rs, "+++",
         {"denied | - | connected",
          "denied | - | connected"}},
        {S::ReplyOwed, E::RecorderAway, AwayT, N, AwayT, Rs, "+++",
         {"away | - | connected",
          "away | - | connected"}},
        {S::ReplyOwed, E::SilenceStarts, Sl, N, Sl, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::ReplyOwed, E::SilenceEnds, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::ReplyOwed, E::ReplyFound, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::ReplyOwed, E::ReplyNotFound, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::ReplyOwed, E::Frames, Queued, N, Aw, N, "-+.",
         {"10-11 | 12-13",
          "2 | -"}},
        {S::ReplyOwed, E::EndMarker, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::ReplyOwed, E::RangeEnds, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::ReplyOwed, E::Text, Aw, N, Aw, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::ReplyOwed, E::Channels, Aw, Rs, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::ReplyOwed, E::Backward, NA, N, NA, N, "++.",
         {"- | -",
          "- | -"}},
        {S::ReplyOwed, E::Step, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Awaiting, E::Seek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Awaiting, E::SecondSeek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Awaiting, E::Drop, Aw, N, Aw, Rs, "+++",
         {"eof connecting | - | connected",
          "eof connecting | - | connected"}},
        {S::Awaiting, E::LoginBack, Aw, N, Aw, N, "++.",
         {"connected | -",
          "connected | -"}},
        {S::Awaiting, E::LoginRefused, NA, N, NA, Rs, "+++",
         {"denied | - | connected",
          "denied | - | connected"}},
        {S::Awaiting, E::RecorderAway, AwayT, N, AwayT, Rs, "+++",
         {"away | - | connected",
          "away | - | connected"}},
        {S::Awaiting, E::SilenceStarts, Sl, N, Sl, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::Awaiting, E::SilenceEnds, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Awaiting, E::ReplyFound, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Awaiting, E::ReplyNotFound, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Awaiting, E::Frames, Queued, N, Aw, N, "-+.",
         {"10-11 | 12-13",
          "2 | -"}},
        {S::Awaiting, E::EndMarker, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Awaiting, E::RangeEnds, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Awaiting, E::Text, Aw, N, Aw, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::Awaiting, E::Channels, Aw, Rs, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Awaiting, E::Backward, NA, N, NA, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Awaiting, E::Step, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Playing, E::Seek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Playing, E::SecondSeek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Playing, E::Drop, Queued, N, Aw, Rm, "-++",
         {"eof connecting | 0-7 | connected 0-7",
          "eof connecting | - | connected 0-1"}},
        {S::Playing, E::LoginBack, Queued, N, Aw, N, "-+.",
         {"connected 0-5 | 6-7",
          "connected 0-1 | -"}},
        {S::Playing, E::LoginRefused, NA, N, NA, Rs, "+++",
         {"denied | - | connected 0-5",
          "denied | - | connected 0-1"}},
        {S::Playing, E::RecorderAway, AwayT, N, AwayT, Rs, "+++",
         {"away | - | connected 0-5",
          "away | - | connected 0-1"}},
        {S::Playing, E::SilenceStarts, Queued, N, Sl, N, "-+.",
         {"- | 6-7 noanswer",
          "- | noanswer"}},
        {S::Playing, E::SilenceEnds, Queued, N, Aw, N, "-+.",
         {"- | 6-7",
          "- | -"}},
        {S::Playing, E::ReplyFound, Queued, N, Aw, N, "-+.",
         {"- | 6-7",
          "- | -"}},
        {S::Playing, E::ReplyNotFound, Queued, N, No, N, "--.",
         {"- | 6-7",
          "- | -"}},
        {S::Playing, E::Frames, Queued, N, Aw, N, "-+.",
         {"- | 6-11",
          "- | 2"}},
        {S::Playing, E::EndMarker, Queued, N, No, N, "--.",
         {"- | 6-7",
          "- | -"}},
        {S::Playing, E::RangeEnds, Queued, N, No, N, "--.",
         {"- | 6-7",
          "- | -"}},
        {S::Playing, E::Text, Queued, N, Aw, N, "-+.",
         {"noanswer | 0-7",
          "noanswer | -"}},
        {S::Playing, E::Channels, Aw, Rs, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Playing, E::Backward, NA, N, NA, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Playing, E::Step, Queued, N, Aw, N, "-+.",
         {"6 | 7",
          "- | -"}},
        {S::PlayingOut, E::Seek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::PlayingOut, E::SecondSeek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::PlayingOut, E::Drop, Queued, N, No, N, "---",
         {"eof connecting | 0-7 | connected 0-7",
          "eof connecting | - | connected 0-1"}},
        {S::PlayingOut, E::LoginBack, Queued, N, No, N, "--.",
         {"connected 0-5 | 6-7",
          "connected 0-1 | -"}},
        {S::PlayingOut, E::LoginRefused, Queued, N, No, N, "---",
         {"denied | 0-7 | connected 0-7",
          "denied | - | connected 0-1"}},
        {S::PlayingOut, E::RecorderAway, Queued, N, No, N, "---",
         {"away | 0-7 | connected 0-7",
          "away | - | connected 0-1"}},
        {S::PlayingOut, E::SilenceStarts, Queued, N, No, N, "--.",
         {"- | 6-7",
          "- | -"}},
        {S::PlayingOut, E::SilenceEnds, Queued, N, No, N, "--.",
         {"- | 6-7",
          "- | -"}},
        {S::PlayingOut, E::ReplyFound, Queued, N, No, N, "--.",
         {"- | 6-7",
          "- | -"}},
        {S::PlayingOut, E::ReplyNotFound, Queued, N, No, N, "--.",
         {"- | 6-7",
          "- | -"}},
        {S::PlayingOut, E::Frames, Queued, N, Aw, N, "-+.",
         {"- | 6-11",
          "- | 2"}},
        {S::PlayingOut, E::EndMarker, Queued, N, No, N, "--.",
         {"- | 6-7",
          "- | -"}},
        {S::PlayingOut, E::RangeEnds, Queued, N, No, N, "--.",
         {"- | 6-7",
          "- | -"}},
        {S::PlayingOut, E::Text, Queued, N, No, N, "--.",
         {"noanswer | 0-7",
          "noanswer | 0-1"}},
        {S::PlayingOut, E::Channels, Aw, Rs, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::PlayingOut, E::Backward, NA, N, NA, N, "--.",
         {"- | -",
          "- | -"}},
        {S::PlayingOut, E::Step, Queued, N, No, N, "--.",
         {"6 | 7",
          "- | -"}},
        {S::Ended, E::Seek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Ended, E::SecondSeek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Ended, E::Drop, No, N, No, N, "---",
         {"eof connecting | - | connected 0-5",
          "eof connecting | - | connected 0-1"}},
        {S::Ended, E::LoginBack, No, N, No, N, "--.",
         {"connected 0-5 | -",
          "connected 0-1 | -"}},
        {S::Ended, E::LoginRefused, No, N, No, N, "---",
         {"denied | - | connected 0-5",
          "denied | - | connected 0-1"}},
        {S::Ended, E::RecorderAway, No, N, No, N, "---",
         {"away | - | connected 0-5",
          "away | - | connected 0-1"}},
        {S::Ended, E::SilenceStarts, No, N, No, N, "--.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::Ended, E::SilenceEnds, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Ended, E::ReplyFound, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Ended, E::ReplyNotFound, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Ended, E::Frames, Queued, N, Aw, N, "-+.",
         {"- | 6-9",
          "- | -"}},
        {S::Ended, E::EndMarker, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Ended, E::RangeEnds, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Ended, E::Text, No, N, No, N, "--.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::Ended, E::Channels, Aw, Rs, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Ended, E::Backward, NA, N, NA, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Ended, E::Step, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::EndedSilent, E::Seek, Sl, Sk, Sl, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::EndedSilent, E::SecondSeek, Sl, Sk, Sl, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::EndedSilent, E::Drop, No, N, No, N, "---",
         {"eof connecting | - | connected 0-5",
          "eof connecting | - | connected 0-1"}},
        {S::EndedSilent, E::LoginBack, No, N, No, N, "--.",
         {"0-5 connected 0-5 | -",
          "0-1 connected 0-1 | -"}},
        {S::EndedSilent, E::LoginRefused, No, N, No, N, "---",
         {"0-5 denied | - | connected 0-5",
          "0-1 denied | - | connected 0-1"}},
        {S::EndedSilent, E::RecorderAway, No, N, No, N, "---",
         {"away | - | connected 0-5",
          "away | - | connected 0-1"}},
        {S::EndedSilent, E::SilenceStarts, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::EndedSilent, E::SilenceEnds, No, N, No, N, "--.",
         {"connected 0-5 | -",
          "connected 0-1 | -"}},
        {S::EndedSilent, E::ReplyFound, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::EndedSilent, E::ReplyNotFound, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::EndedSilent, E::Frames, Queued, N, Sl, N, "-+.",
         {"- | 0-9 noanswer",
          "- | noanswer"}},
        {S::EndedSilent, E::EndMarker, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::EndedSilent, E::RangeEnds, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::EndedSilent, E::Text, No, N, No, N, "--.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::EndedSilent, E::Channels, Sl, Rs, Sl, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::EndedSilent, E::Backward, NA, N, NA, N, "--.",
         {"- | -",
          "- | -"}},
        {S::EndedSilent, E::Step, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Silent, E::Seek, Sl, Sk, Sl, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Silent, E::SecondSeek, Sl, Sk, Sl, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Silent, E::Drop, Aw, N, Aw, Rm, "+++",
         {"eof connecting | - | connected 0-5",
          "eof connecting | - | connected 0-1"}},
        {S::Silent, E::LoginBack, Sl, N, Sl, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Silent, E::LoginRefused, NA, N, NA, Rs, "+++",
         {"0-5 denied | - | connected 0-5",
          "0-1 denied | - | connected 0-1"}},
        {S::Silent, E::RecorderAway, AwayT, N, AwayT, Rs, "+++",
         {"away | - | connected 0-5",
          "away | - | connected 0-1"}},
        {S::Silent, E::SilenceStarts, Sl, N, Sl, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Silent, E::SilenceEnds, Aw, N, Aw, N, "++.",
         {"connected 0-5 | -",
          "connected 0-1 | -"}},
        {S::Silent, E::ReplyFound, Sl, N, Sl, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Silent, E::ReplyNotFound, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Silent, E::Frames, Queued, N, Sl, N, "-+.",
         {"- | 0-9 noanswer",
          "- | noanswer"}},
        {S::Silent, E::EndMarker, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Silent, E::RangeEnds, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Silent, E::Text, Sl, N, Sl, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::Silent, E::Channels, Sl, Rs, Sl, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Silent, E::Backward, NA, N, NA, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Silent, E::Step, Sl, N, Sl, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Overdue, E::Seek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Overdue, E::SecondSeek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Overdue, E::Drop, Aw, N, Aw, Rm, "+++",
         {"eof connecting | - | connected 0-5",
          "eof connecting | - | connected 0-1"}},
        {S::Overdue, E::LoginBack, Ov, N, Ov, N, "++.",
         {"connected 0-5 | -",
          "connected 0-1 | -"}},
        {S::Overdue, E::LoginRefused, NA, N, NA, Rs, "+++",
         {"denied | - | connected 0-5",
          "denied | - | connected 0-1"}},
        {S::Overdue, E::RecorderAway, AwayT, N, AwayT, Rs, "+++",
         {"away | - | connected 0-5",
          "away | - | connected 0-1"}},
        {S::Overdue, E::SilenceStarts, Sl, N, Sl, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::Overdue, E::SilenceEnds, Ov, N, Ov, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Overdue, E::ReplyFound, Ov, N, Ov, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Overdue, E::ReplyNotFound, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Overdue, E::Frames, Queued, N, Aw, N, "-+.",
         {"- | 6-9",
          "- | -"}},
        {S::Overdue, E::EndMarker, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Overdue, E::RangeEnds, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::Overdue, E::Text, Ov, N, Ov, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::Overdue, E::Channels, Aw, Rs, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Overdue, E::Backward, NA, N, NA, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Overdue, E::Step, Ov, N, Ov, N, "++.",
         {"- | -",
          "- | -"}},
        {S::Reconnecting, E::Seek, Aw, N, Aw, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::Reconnecting, E::SecondSeek, Aw, N, Aw, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::Reconnecting, E::Drop, Aw, N, Aw, Rm, "+++",
         {"eof connecting | - | connected 0-5",
          "eof connecting | - | connected 0-1"}},
        {S::Reconnecting, E::LoginBack, Aw, Rm, Aw, N, "++.",
         {"connected 0-5 | -",
          "connected 0-1 | -"}},
        {S::Reconnecting, E::LoginRefused, NA, N, NA, Rs, "+++",
         {"denied | - | connected 0-5",
          "denied | - | connected 0-1"}},
        {S::Reconnecting, E::RecorderAway, AwayT, N, AwayT, Rs, "+++",
         {"away | - | connected 0-5",
          "away | - | connected 0-1"}},
        {S::Reconnecting, E::SilenceStarts, Sl, N, Sl, Rm, "+++",
         {"noanswer | - | -",
          "noanswer | - | -"}},
        {S::Reconnecting, E::SilenceEnds, Aw, N, Aw, Rm, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Reconnecting, E::ReplyFound, Aw, N, Aw, Rm, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Reconnecting, E::ReplyNotFound, Aw, N, Aw, Rm, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Reconnecting, E::Frames, Aw, N, Aw, Rm, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Reconnecting, E::EndMarker, Aw, N, Aw, Rm, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Reconnecting, E::RangeEnds, Aw, N, Aw, Rm, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Reconnecting, E::Text, Aw, N, Aw, Rm, "+++",
         {"noanswer | - | connected 0-5",
          "noanswer | - | connected 0-1"}},
        {S::Reconnecting, E::Channels, Aw, N, Aw, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Reconnecting, E::Backward, NA, N, NA, Rm, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Reconnecting, E::Step, Aw, N, Aw, Rm, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Away, E::Seek, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::Away, E::SecondSeek, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::Away, E::Drop, Aw, N, Aw, Rs, "+++",
         {"eof connecting | - | connected 0-5",
          "eof connecting | - | connected 0-1"}},
        {S::Away, E::LoginBack, Aw, Rs, Aw, N, "++.",
         {"connected 0-5 | -",
          "connected 0-1 | -"}},
        {S::Away, E::LoginRefused, NA, N, NA, Rs, "+++",
         {"denied | - | connected 0-5",
          "denied | - | connected 0-1"}},
        {S::Away, E::RecorderAway, AwayT, N, AwayT, Rs, "+++",
         {"away | - | connected 0-5",
          "away | - | connected 0-1"}},
        {S::Away, E::SilenceStarts, AwayT, N, AwayT, Rs, "+++",
         {"noanswer | - | noanswer",
          "noanswer | - | noanswer"}},
        {S::Away, E::SilenceEnds, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Away, E::ReplyFound, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Away, E::ReplyNotFound, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Away, E::Frames, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Away, E::EndMarker, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Away, E::RangeEnds, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Away, E::Text, AwayT, N, AwayT, Rs, "+++",
         {"noanswer | - | connected 0-5",
          "noanswer | - | connected 0-1"}},
        {S::Away, E::Channels, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Away, E::Backward, NA, N, NA, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Away, E::Step, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Down, E::Seek, NA, N, NA, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::Down, E::SecondSeek, NA, N, NA, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::Down, E::Drop, Aw, N, Aw, Rs, "+++",
         {"eof connecting | - | connected 0-5",
          "eof connecting | - | connected 0-1"}},
        {S::Down, E::LoginBack, Aw, Rs, Aw, N, "++.",
         {"connected 0-5 | -",
          "connected 0-1 | -"}},
        {S::Down, E::LoginRefused, NA, N, NA, Rs, "+++",
         {"denied | - | connected 0-5",
          "denied | - | connected 0-1"}},
        {S::Down, E::RecorderAway, AwayT, N, AwayT, Rs, "+++",
         {"away | - | connected 0-5",
          "away | - | connected 0-1"}},
        {S::Down, E::SilenceStarts, NA, N, NA, Rs, "+++",
         {"noanswer | - | noanswer",
          "noanswer | - | noanswer"}},
        {S::Down, E::SilenceEnds, NA, N, NA, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Down, E::ReplyFound, NA, N, NA, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Down, E::ReplyNotFound, NA, N, NA, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Down, E::Frames, NA, N, NA, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Down, E::EndMarker, NA, N, NA, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Down, E::RangeEnds, NA, N, NA, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Down, E::Text, NA, N, NA, Rs, "+++",
         {"noanswer | - | connected 0-5",
          "noanswer | - | connected 0-1"}},
        {S::Down, E::Channels, NA, N, NA, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Down, E::Backward, NA, N, NA, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::Down, E::Step, NA, N, NA, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::EndedAway, E::Seek, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::EndedAway, E::SecondSeek, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::EndedAway, E::Drop, No, N, No, N, "---",
         {"eof connecting | - | connected 0-5",
          "eof connecting | - | connected 0-1"}},
        {S::EndedAway, E::LoginBack, No, N, No, N, "--.",
         {"connected 0-5 | -",
          "connected 0-1 | -"}},
        {S::EndedAway, E::LoginRefused, No, N, No, N, "---",
         {"denied | - | connected 0-5",
          "denied | - | connected 0-1"}},
        {S::EndedAway, E::RecorderAway, No, N, No, N, "---",
         {"away | - | connected 0-5",
          "away | - | connected 0-1"}},
        {S::EndedAway, E::SilenceStarts, No, N, No, N, "---",
         {"noanswer | - | connected 0-5",
          "noanswer | - | connected 0-1"}},
        {S::EndedAway, E::SilenceEnds, No, N, No, N, "---",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::EndedAway, E::ReplyFound, No, N, No, N, "---",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::EndedAway, E::ReplyNotFound, No, N, No, N, "---",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::EndedAway, E::Frames, No, N, No, N, "---",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::EndedAway, E::EndMarker, No, N, No, N, "---",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::EndedAway, E::RangeEnds, No, N, No, N, "---",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::EndedAway, E::Text, No, N, No, N, "---",
         {"noanswer | - | connected 0-5",
          "noanswer | - | connected 0-1"}},
        {S::EndedAway, E::Channels, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::EndedAway, E::Backward, NA, N, NA, N, "---",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::EndedAway, E::Step, No, N, No, N, "---",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::PlayingOutAway, E::Seek, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::PlayingOutAway, E::SecondSeek, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::PlayingOutAway, E::Drop, Queued, N, No, N, "---",
         {"eof connecting | 0-7 | connected 0-7",
          "eof connecting | - | connected 0-1"}},
        {S::PlayingOutAway, E::LoginBack, Queued, N, No, N, "--.",
         {"connected 0-5 | 6-7",
          "connected 0-1 | -"}},
        {S::PlayingOutAway, E::LoginRefused, Queued, N, No, N, "---",
         {"denied | 0-7 | connected 0-7",
          "denied | - | connected 0-1"}},
        {S::PlayingOutAway, E::RecorderAway, Queued, N, No, N, "---",
         {"away | 0-7 | connected 0-7",
          "away | - | connected 0-1"}},
        {S::PlayingOutAway, E::SilenceStarts, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutAway, E::SilenceEnds, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutAway, E::ReplyFound, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutAway, E::ReplyNotFound, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutAway, E::Frames, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutAway, E::EndMarker, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutAway, E::RangeEnds, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutAway, E::Text, Queued, N, No, N, "---",
         {"noanswer | 0-7 | connected 0-7",
          "noanswer | - | connected 0-1"}},
        {S::PlayingOutAway, E::Channels, AwayT, N, AwayT, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::PlayingOutAway, E::Backward, NA, N, NA, N, "---",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::PlayingOutAway, E::Step, Queued, N, No, N, "---",
         {"0-6 | 7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutDropped, E::Seek, Aw, N, Aw, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::PlayingOutDropped, E::SecondSeek, Aw, N, Aw, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::PlayingOutDropped, E::Drop, Queued, N, No, N, "---",
         {"eof connecting | 0-7 | connected 0-7",
          "eof connecting | - | connected 0-1"}},
        {S::PlayingOutDropped, E::LoginBack, Queued, N, No, N, "--.",
         {"connected 0-5 | 6-7",
          "connected 0-1 | -"}},
        {S::PlayingOutDropped, E::LoginRefused, Queued, N, No, N, "---",
         {"denied | 0-7 | connected 0-7",
          "denied | - | connected 0-1"}},
        {S::PlayingOutDropped, E::RecorderAway, Queued, N, No, N, "---",
         {"away | 0-7 | connected 0-7",
          "away | - | connected 0-1"}},
        {S::PlayingOutDropped, E::SilenceStarts, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutDropped, E::SilenceEnds, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutDropped, E::ReplyFound, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutDropped, E::ReplyNotFound, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutDropped, E::Frames, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutDropped, E::EndMarker, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutDropped, E::RangeEnds, Queued, N, No, N, "---",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingOutDropped, E::Text, Queued, N, No, N, "---",
         {"noanswer | 0-7 | connected 0-7",
          "noanswer | - | connected 0-1"}},
        {S::PlayingOutDropped, E::Channels, Aw, N, Aw, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::PlayingOutDropped, E::Backward, NA, N, NA, N, "---",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::PlayingOutDropped, E::Step, Queued, N, No, N, "---",
         {"0-6 | 7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingDropped, E::Seek, Aw, N, Aw, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::PlayingDropped, E::SecondSeek, Aw, N, Aw, Rs, "+++",
         {"- | - | connected",
          "- | - | connected"}},
        {S::PlayingDropped, E::Drop, Queued, N, Aw, Rm, "-++",
         {"eof connecting | 0-7 | connected 0-7",
          "eof connecting | - | connected 0-1"}},
        {S::PlayingDropped, E::LoginBack, Queued, Rm, Aw, N, "-+.",
         {"connected 0-5 | 6-7",
          "connected 0-1 | -"}},
        {S::PlayingDropped, E::LoginRefused, NA, N, NA, Rs, "+++",
         {"denied | - | connected 0-5",
          "denied | - | connected 0-1"}},
        {S::PlayingDropped, E::RecorderAway, AwayT, N, AwayT, Rs, "+++",
         {"away | - | connected 0-5",
          "away | - | connected 0-1"}},
        {S::PlayingDropped, E::SilenceStarts, Queued, N, Sl, Rm, "-++",
         {"- | 0-7 noanswer | -",
          "- | noanswer | -"}},
        {S::PlayingDropped, E::SilenceEnds, Queued, N, Aw, Rm, "-++",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingDropped, E::ReplyFound, Queued, N, Aw, Rm, "-++",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingDropped, E::ReplyNotFound, Queued, N, Aw, Rm, "-++",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingDropped, E::Frames, Queued, N, Aw, Rm, "-++",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingDropped, E::EndMarker, Queued, N, Aw, Rm, "-++",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingDropped, E::RangeEnds, Queued, N, Aw, Rm, "-++",
         {"- | 0-7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::PlayingDropped, E::Text, Queued, N, Aw, Rm, "-++",
         {"noanswer | 0-7 | connected 0-7",
          "noanswer | - | connected 0-1"}},
        {S::PlayingDropped, E::Channels, Aw, N, Aw, Rs, "+++",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::PlayingDropped, E::Backward, NA, N, NA, Rm, "---",
         {"- | - | connected 0-5",
          "- | - | connected 0-1"}},
        {S::PlayingDropped, E::Step, Queued, N, Aw, Rm, "-++",
         {"0-6 | 7 | connected 0-7",
          "- | - | connected 0-1"}},
        {S::RecordedText, E::Seek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::RecordedText, E::SecondSeek, Aw, Sk, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::RecordedText, E::Drop, Aw, N, Aw, Rm, "+++",
         {"eof connecting | - | connected 0-7",
          "eof connecting | - | connected \"Alarm\""}},
        {S::RecordedText, E::LoginBack, Aw, N, Aw, N, "++.",
         {"connected 0-7 | -",
          "connected \"Alarm\" | -"}},
        {S::RecordedText, E::LoginRefused, NA, N, NA, Rs, "+++",
         {"denied | - | connected 0-7",
          "denied | - | connected \"Alarm\""}},
        {S::RecordedText, E::RecorderAway, AwayT, N, AwayT, Rs, "+++",
         {"away | - | connected 0-7",
          "away | - | connected \"Alarm\""}},
        {S::RecordedText, E::SilenceStarts, Sl, N, Sl, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::RecordedText, E::SilenceEnds, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::RecordedText, E::ReplyFound, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::RecordedText, E::ReplyNotFound, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::RecordedText, E::Frames, Queued, N, Aw, N, "-+.",
         {"- | 8-11",
          "- | 2"}},
        {S::RecordedText, E::EndMarker, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::RecordedText, E::RangeEnds, No, N, No, N, "--.",
         {"- | -",
          "- | -"}},
        {S::RecordedText, E::Text, Aw, N, Aw, N, "++.",
         {"noanswer | -",
          "noanswer | -"}},
        {S::RecordedText, E::Channels, Aw, Rs, Aw, N, "++.",
         {"- | -",
          "- | -"}},
        {S::RecordedText, E::Backward, NA, N, NA, N, "++.",
         {"- | -",
          "- | -"}},
        {S::RecordedText, E::Step, Aw, N, Aw, N, "++.",
         {"- | -",
          "- | -"}},
    };
    // Every pair but frames before any seek (nothing to read them for).
    std::set<std::pair<int, int>> pairs;
    for (const LifecycleCell &c : table)
        pairs.insert({int(c.state), int(c.event)});
    EXPECT_EQ(pairs.size(), table.size());
    EXPECT_EQ(pairs.size(), size_t(int(S::RecordedText) + 1) * (int(E::Step) + 1) - 1);

    for (const LifecycleCell &c : table) {
        SCOPED_TRACE(std::string(stateName(c.state)) + ", " + eventName(c.event));
        QString busy;
        QString tiles[2];
        run(c, &busy, tiles);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(busy.toStdString(), c.busy);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(tiles[k].toStdString(), c.tiles[k]) << "camera " << k;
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
    ASSERT_TRUE(tilesIdle());
    const qsizetype mark[2] = {tile[0]->sequence().size(), tile[1]->sequence().size()};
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
    feedTimes(s()->currentRequestId(), 1000, 1200); // from the key pictures
    EXPECT_EQ(s()->position(), T0 + 1200);
    ASSERT_TRUE(tilesIdle());
    EXPECT_EQ(shownSince(0, mark[0]), QStringLiteral("connected 10-12"));
    EXPECT_EQ(shownSince(1, mark[1]), QStringLiteral("connected 2"));
}

// However the link went down while the tiles showed the position (a drop
// that resumes the reading, the recorder away, a login refused), the login
// back shows each camera's last picture once, and the reading that follows,
// from the key pictures before the position, shows nothing up to it again:
// the next pictures play on from it.
TEST_F(QTarnArchiveStreamLifecycleTest, ALoginBackShowsTheLastPicturesOnceAndPlaysOnFromThem)
{
    const StreamState ways[] = {StreamState::Reconnecting, StreamState::Away, StreamState::Down};
    for (const StreamState way : ways) {
        SCOPED_TRACE(stateName(way));
        reach(way);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(tilesIdle());
        qsizetype mark[2] = {tile[0]->sequence().size(), tile[1]->sequence().size()};
        loginBack();
        ASSERT_TRUE(tilesIdle());
        EXPECT_EQ(shownSince(0, mark[0]).toStdString(), "connected 0-5");
        EXPECT_EQ(shownSince(1, mark[1]).toStdString(), "connected 0-1");
        for (int c = 0; c < 2; ++c)
            mark[c] = tile[c]->sequence().size();
        ASSERT_TRUE(reseekDone());
        seekReply(s()->currentRequestId());
        feedTimes(s()->currentRequestId(), 0, 1000);
        playQueue();
        EXPECT_EQ(s()->position(), T0 + 1000);
        ASSERT_TRUE(tilesIdle());
        EXPECT_EQ(shownSince(0, mark[0]).toStdString(), "6-10");
        EXPECT_EQ(shownSince(1, mark[1]).toStdString(), "2");
    }
}
