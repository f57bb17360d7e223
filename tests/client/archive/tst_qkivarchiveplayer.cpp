#include "client/archive/qkivarchiveplayer.h"

#include "tests/client/app/fakekiv.h"
#include "tests/client/archive/archivefakes.h"
#include "tests/core/fakeapp.h"
#include "tests/core/objects/fakemediastream.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using archivetest::FakeArchive;
using archivetest::FakeConnection;
using archivetest::FakeMediaStream;
using archivetest::FakeReader;
using archivetest::InlineScheduler;

namespace {

// A player on an inline archive queue and a manual clock; notices are emitted
// at once (no GUI scheduler). The stream starts positioned at 1 000 000 with
// its next frame ready at 1 000 040.
class KivArchivePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archive.readers = {&reader};
        core.services.archive = &archive;
        kiv.setCore(&core);
        kiv.setConnection(&connection);
        makePlayer();
    }

    void makePlayer()
    {
        player = std::make_unique<QKivArchivePlayer>(&kiv, &scheduler, 0);
        player->setClock([this] { return scheduler.now; });
    }

    // Frames 40 ms apart after the first ready one.
    void scriptFrames(qint64 first, int count, qint64 step = 40)
    {
        for (int i = 0; i < count; ++i)
            stream.script.push_back(first + i * step);
    }

    std::vector<qint64> delays() const
    {
        std::vector<qint64> result;
        for (const auto &t : scheduler.timed)
            result.push_back(t.delay);
        return result;
    }

    // Runs timed deliveries one by one, recording each new delay.
    std::vector<qint64> runTimed(int count, qint64 lateByMs = 0)
    {
        std::vector<qint64> result;
        for (int i = 0; i < count && !scheduler.timed.empty(); ++i) {
            scheduler.runNextTimed(lateByMs);
            lateByMs = 0;
            if (!scheduler.timed.empty())
                result.push_back(scheduler.timed.back().delay);
        }
        return result;
    }

    // Runs the timed tasks until `frames` more frames have played (or no task
    // is left) and answers the clock at each play. No wait is longer than a
    // step of the pacing.
    std::vector<qint64> playTimes(int frames)
    {
        std::vector<qint64> times;
        while (int(times.size()) < frames && !scheduler.timed.empty()) {
            EXPECT_LE(scheduler.timed.back().delay, QKivArchivePlayer::MaxPacedWaitMs);
            const int plays = stream.plays;
            scheduler.runNextTimed();
            if (stream.plays > plays)
                times.push_back(scheduler.now);
        }
        return times;
    }

    FakeMediaStream stream {1000040, 1000000};
    FakeReader reader {&stream, QStringLiteral("Remote archives")};
    FakeArchive archive;
    kivtest::FakeApp core;
    FakeConnection connection;
    InlineScheduler scheduler;
    FakeKiv kiv;
    std::unique_ptr<QKivArchivePlayer> player;
};

TEST_F(KivArchivePlayerTest, StartsStoppedAndObservesTheReadersSecondStream)
{
    EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
    EXPECT_EQ(player->position(), 0);
    EXPECT_FALSE(player->isSyncing());
    EXPECT_EQ(player->index(), 0);
    EXPECT_EQ(player->name(), "Remote archives");
    EXPECT_EQ(stream.observer(), player.get());
    player.reset();
    EXPECT_EQ(stream.observer(), nullptr);
}

TEST_F(KivArchivePlayerTest, CommandsSetStateDirectionAndDeliverTheFirstFrameAtOnce)
{
    struct Case
    {
        bool (QKivArchivePlayer::*command)();
        int state;
        int direction;
    };
    const Case cases[] = {
        {&QKivArchivePlayer::playX1, 0, 0},   {&QKivArchivePlayer::playX2, 1, 0},
        {&QKivArchivePlayer::playMax, 2, 0},  {&QKivArchivePlayer::playBack, 3, 1},
        {&QKivArchivePlayer::stepForw, 6, 0}, {&QKivArchivePlayer::stepBack, 6, 1},
    };
    for (const Case &c : cases) {
        stream.set(1000040, 1000000);
        stream.plays = 0;
        EXPECT_TRUE((player.get()->*c.command)());
        EXPECT_EQ(player->state(), c.state);
        EXPECT_EQ(stream.direction(), c.direction);
        EXPECT_EQ(stream.plays, 1);
        EXPECT_EQ(player->position(), 1000040);
        player->stop();
        scheduler.posted.clear();
        scheduler.timed.clear();
    }
}

TEST_F(KivArchivePlayerTest, PlayX2PacesFramesAtHalfTheirRecordedSpacing)
{
    scriptFrames(1000080, 5);
    player->playX2();
    EXPECT_EQ(delays(), std::vector<qint64> {20}); // 40 ms of stream from the first frame
    EXPECT_EQ(runTimed(3), (std::vector<qint64> {20, 20, 20}));
}

TEST_F(KivArchivePlayerTest, PlayBackMapsFallingStreamTimesToRisingDueTimes)
{
    stream.set(9999960, 10000000);
    stream.script = {9999920, 9999880, 9999840};
    player->playBack();
    EXPECT_EQ(delays(), std::vector<qint64> {40});
    EXPECT_EQ(runTimed(2), (std::vector<qint64> {40, 40}));
    EXPECT_EQ(stream.plays, 3);
    EXPECT_EQ(player->position(), 9999880);
}

// Pictures recorded far apart play at their recorded spacing (half of it at
// x2): the first at once, each later one when it is due, waited for in steps
// that deliver nothing.
TEST_F(KivArchivePlayerTest, FramesFarApartPlayAtTheirRecordedSpacing)
{
    struct Case
    {
        qint64 interval;
        bool (QKivArchivePlayer::*command)();
        qint64 spacing; // wall time between two pictures
    };
    const Case cases[] = {
        {10000, &QKivArchivePlayer::playX1, 10000},
        {10000, &QKivArchivePlayer::playX2, 5000},
        {1600, &QKivArchivePlayer::playX1, 1600}, // just over one step
        {1000, &QKivArchivePlayer::playX1, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interval);
        // The position is the picture before, shown after a seek or a stop.
        stream.set(1000000 + c.interval, 1000000);
        scriptFrames(1000000 + 2 * c.interval, 4, c.interval);
        std::vector<qint64> times {scheduler.now};
        (player.get()->*c.command)();
        EXPECT_EQ(stream.plays, 1);
        for (const qint64 t : playTimes(4))
            times.push_back(t);
        ASSERT_EQ(times.size(), 5u);
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_EQ(times[i] - times[i - 1], c.spacing) << i;
        EXPECT_EQ(player->position(), 1000000 + 5 * c.interval);
        player->stop();
        stream.plays = 0;
        scheduler.timed.clear();
    }
}

// A command while a picture 10 s ahead is awaited acts at once, and the
// steps of the wait before it delivered nothing.
TEST_F(KivArchivePlayerTest, ACommandDuringALongWaitActsAtOnce)
{
    enum Command { Stop, PlayX2, Seek };
    for (const Command command : {Stop, PlayX2, Seek}) {
        SCOPED_TRACE(command);
        stream.set(1010000, 1000000);
        stream.script = {1020000, 1030000};
        stream.plays = 0;
        stream.seeks.clear();
        player->playX1();
        ASSERT_EQ(stream.plays, 1);
        const qint64 start = scheduler.now;
        for (int step = 0; step < 3; ++step)
            ASSERT_TRUE(scheduler.runNextTimed());
        EXPECT_EQ(scheduler.now - start, 3 * QKivArchivePlayer::MaxPacedWaitMs);
        EXPECT_EQ(stream.plays, 1); // the picture is due at 10 s
        EXPECT_EQ(player->position(), 1010000);

        const qint64 now = scheduler.now;
        switch (command) {
        case Stop:
            player->stop();
            EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
            break;
        case PlayX2:
            player->playX2(); // the awaited picture at once
            EXPECT_EQ(stream.plays, 2);
            EXPECT_EQ(player->position(), 1020000);
            break;
        case Seek:
            player->seek(2000000);
            EXPECT_EQ(stream.seeks, std::vector<qint64> {2000000});
            EXPECT_EQ(player->position(), 2000000);
            break;
        }
        EXPECT_EQ(scheduler.now, now);
        if (command == PlayX2) {
            // The next one paced at x2 from there.
            EXPECT_EQ(playTimes(1), std::vector<qint64> {now + (1030000 - 1020000) / 2});
        } else {
            // The wait under way was cancelled.
            const int plays = stream.plays;
            while (scheduler.runNextTimed()) { }
            EXPECT_EQ(stream.plays, plays);
        }
        player->stop();
        scheduler.timed.clear();
    }
}

// A 5 s gap in recordings 40 ms apart: the frames after it come 40 ms apart
// again. Already queued, the first of them comes at its recorded time; when
// the stream had to wait for it, at once when it comes.
TEST_F(KivArchivePlayerTest, FramesAfterAGapInTheRecordingKeepTheirSpacing)
{
    for (const bool awaited : {false, true}) {
        SCOPED_TRACE(awaited);
        stream.set(1000040, 1000000);
        stream.plays = 0;
        scriptFrames(1000080, 2); // 1 000 080, 1 000 120
        if (!awaited)
            scriptFrames(1005120, 6); // after the gap
        player->playX1();
        std::vector<qint64> times = playTimes(8);
        ASSERT_GE(times.size(), 2u);
        const qint64 beforeGap = times[1]; // 1 000 120 played
        qint64 cameAt = 0;
        if (awaited) {
            // The stream waits; the rest comes 2 s later.
            ASSERT_EQ(times.size(), 2u);
            stream.set(IfMediaStream::FrameAwaited);
            stream.report();
            scheduler.now += 2000;
            cameAt = scheduler.now;
            stream.set(1005120, 1000120);
            scriptFrames(1005160, 5);
            stream.report();
            times.push_back(scheduler.now);
            for (const qint64 t : playTimes(5))
                times.push_back(t);
        }
        ASSERT_EQ(times.size(), 8u);
        EXPECT_EQ(times[2], awaited ? cameAt : beforeGap + 5000);
        std::vector<qint64> afterGap;
        for (std::size_t i = 2; i < times.size(); ++i)
            afterGap.push_back(times[i] - times[2]);
        EXPECT_EQ(afterGap, (std::vector<qint64> {0, 40, 80, 120, 160, 200}));
        EXPECT_EQ(player->position(), 1005320);
        player->stop();
        scheduler.timed.clear();
    }
}

TEST_F(KivArchivePlayerTest, ALateFrameIsDeliveredAtOnceAndLaterFramesCatchUpWithTheAnchor)
{
    scriptFrames(1000080, 5);
    player->playX1();
    // The delivery due at +80 runs 100 ms late.
    EXPECT_EQ(runTimed(3, 100), (std::vector<qint64> {0, 0, 20}));
}

TEST_F(KivArchivePlayerTest, PlayMaxDeliversBackToBackWithoutTimersOrNesting)
{
    scriptFrames(1000080, 20);
    player->playMax();
    EXPECT_EQ(stream.plays, 1);
    EXPECT_TRUE(scheduler.timed.empty());
    EXPECT_EQ(scheduler.posted.size(), 1u); // the next frame waits its turn
    scheduler.runPosted();
    EXPECT_EQ(stream.plays, 21);
    EXPECT_EQ(player->position(), 1000080 + 19 * 40);
}

TEST_F(KivArchivePlayerTest, StepDeliversExactlyOneFrameAndStops)
{
    scriptFrames(1000080, 3);
    std::vector<int> statesSeen;
    QObject::connect(player.get(), &QKivArchivePlayer::stateChanged,
                     [&] { statesSeen.push_back(player->state()); });
    EXPECT_TRUE(player->stepForw());
    EXPECT_EQ(stream.plays, 1);
    EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
    EXPECT_TRUE(scheduler.timed.empty());
    EXPECT_TRUE(scheduler.posted.empty());
    ASSERT_FALSE(statesSeen.empty());
    EXPECT_EQ(statesSeen.back(), ArchivePlayerInterface::Stopped);
}

TEST_F(KivArchivePlayerTest, SeekWhileStoppedMovesThePositionAndTellsButDeliversNothing)
{
    std::vector<qint64> seeking;
    int states = 0;
    QObject::connect(player.get(), &QKivArchivePlayer::seeking,
                     [&](qint64 time) { seeking.push_back(time); });
    QObject::connect(player.get(), &QKivArchivePlayer::stateChanged, [&] { ++states; });
    EXPECT_TRUE(player->seek(2000000));
    EXPECT_EQ(player->position(), 2000000);
    EXPECT_EQ(seeking, std::vector<qint64> {2000000});
    EXPECT_EQ(states, 1);
    EXPECT_EQ(stream.seeks, std::vector<qint64> {2000000});
    EXPECT_EQ(stream.plays, 0);
    EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
}

TEST_F(KivArchivePlayerTest, SeekWhilePlayingResumesWhenTheStreamHasSynchronised)
{
    scriptFrames(1000080, 2);
    player->playX1();
    int syncing = 0;
    QObject::connect(player.get(), &QKivArchivePlayer::syncingChanged, [&] { ++syncing; });

    player->seek(3000000); // the stream now awaits data (next 0)
    stream.report();
    EXPECT_TRUE(player->isSyncing());
    const int plays = stream.plays;
    while (scheduler.runNextTimed()) { // the old pacing was cancelled
    }
    EXPECT_EQ(stream.plays, plays);

    // The stream has brought the picture at 3 000 000: the next one keeps
    // its recorded spacing to it.
    stream.set(3000040, 3000000);
    stream.script = {3000080};
    stream.report();
    EXPECT_FALSE(player->isSyncing());
    EXPECT_EQ(syncing, 2);
    EXPECT_EQ(stream.plays, plays);
    EXPECT_EQ(delays(), std::vector<qint64> {40});
    EXPECT_EQ(playTimes(1).size(), 1u);
    EXPECT_EQ(player->position(), 3000040);
    EXPECT_EQ(delays(), std::vector<qint64> {40}); // anchored afresh at 3 000 040
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
}

TEST_F(KivArchivePlayerTest, SyncingPausesDeliveryUntilTheStreamReportsAgain)
{
    scriptFrames(1000080, 3);
    player->playX1();
    stream.set(0);
    stream.report();
    ASSERT_TRUE(player->isSyncing());
    const int plays = stream.plays;
    while (scheduler.runNextTimed()) { }
    EXPECT_EQ(stream.plays, plays);
}

// The end of the data (-1), or a stream that cannot play backward (-2 while
// playing backward), ends playback; a stopped player stays stopped. Forward,
// -2 is nothing to show for now (no camera on screen): playback pauses in its
// state and goes on by itself once a frame is ready.
TEST_F(KivArchivePlayerTest, EndOfStreamEndsPlaybackButLeavesAStoppedPlayerStopped)
{
    struct Case
    {
        const char *name;
        bool (QKivArchivePlayer::*command)();
        qint64 value;
        int state; // after the value
    };
    const Case cases[] = {
        {"no frame", &QKivArchivePlayer::playX1, IfMediaStream::NoFrame,
         ArchivePlayerInterface::EndOfStream},
        {"backward, not available", &QKivArchivePlayer::playBack, IfMediaStream::NotAvailable,
         ArchivePlayerInterface::EndOfStream},
        {"forward, nothing to show", &QKivArchivePlayer::playX1, IfMediaStream::NotAvailable,
         ArchivePlayerInterface::PlayX1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        stream.set(1000040, 1000000);
        stream.script = {1000080, 1000120};
        (player.get()->*c.command)();
        ASSERT_FALSE(scheduler.timed.empty());
        stream.set(c.value);
        stream.report();
        EXPECT_EQ(player->state(), c.state);
        EXPECT_FALSE(player->isSyncing());
        // The pending delivery was cancelled.
        const int plays = stream.plays;
        while (scheduler.runNextTimed()) { }
        EXPECT_EQ(stream.plays, plays);
        if (c.state != ArchivePlayerInterface::EndOfStream) {
            // The cameras are back and have sought again: playback goes on,
            // the next picture its spacing after the one they brought.
            stream.set(0);
            stream.report();
            stream.set(1000120, 1000080);
            stream.script = {1000160};
            stream.report();
            EXPECT_EQ(playTimes(1).size(), 1u);
            EXPECT_EQ(stream.plays, plays + 1);
            EXPECT_EQ(player->position(), 1000120);
            EXPECT_EQ(player->state(), c.state);
        }
        player->stop();
        scheduler.timed.clear();
    }

    stream.set(IfMediaStream::NoFrame);
    stream.report();
    EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
}

// A seek at the end of the stream leaves it: the player stands stopped at the
// new position and delivers nothing.
TEST_F(KivArchivePlayerTest, ASeekAtTheEndLeavesItStoppedAtTheNewPosition)
{
    player->playX1();
    stream.set(IfMediaStream::NoFrame);
    stream.report();
    ASSERT_EQ(player->state(), ArchivePlayerInterface::EndOfStream);
    const int plays = stream.plays;
    player->seek(900000);
    EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
    EXPECT_EQ(player->position(), 900000);
    stream.set(900040, 900000);
    stream.report();
    EXPECT_EQ(stream.plays, plays);
    EXPECT_EQ(player->position(), 900000);
}

// A stopped player that hears "nothing there" while its seek is still
// awaited, then is told to play: the first frame that comes ready starts
// delivery, although nothing was being awaited any more.
TEST_F(KivArchivePlayerTest, AFrameReadyAfterAPassingEndStartsPlayback)
{
    for (qint64 passing : {IfMediaStream::NoFrame, IfMediaStream::NotAvailable}) {
        player->stop();
        player->seek(1000000);
        stream.report(); // waits for data after the seek
        ASSERT_TRUE(player->isSyncing());
        stream.set(passing);
        stream.report();
        ASSERT_EQ(player->state(), ArchivePlayerInterface::Stopped);
        player->playX1();
        const int plays = stream.plays;
        stream.set(1000040, 1000000);
        stream.script = {1000080};
        stream.report();
        // Its recorded spacing after the picture the seek brought.
        EXPECT_EQ(playTimes(1).size(), 1u);
        EXPECT_EQ(stream.plays, plays + 1) << passing;
        EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1) << passing;
    }
}

// Backward from a stream that already reads its end (it plays in that
// direction already, so no report comes): playback ends at once, each time.
TEST_F(KivArchivePlayerTest, BackwardFromAStreamThatAlreadyReadsItsEndEndsAtOnce)
{
    for (bool (QKivArchivePlayer::*command)() :
         {&QKivArchivePlayer::playBack, &QKivArchivePlayer::stepBack}) {
        for (const qint64 end : {IfMediaStream::NotAvailable, IfMediaStream::NoFrame}) {
            SCOPED_TRACE(end);
            stream.set(end, 1000000);
            for (int press = 0; press < 2; ++press) {
                (player.get()->*command)();
                EXPECT_EQ(player->state(), ArchivePlayerInterface::EndOfStream) << press;
                EXPECT_TRUE(scheduler.timed.empty());
                player->stop();
            }
            EXPECT_EQ(stream.plays, 0);
        }
    }
}

TEST_F(KivArchivePlayerTest, ANewCommandLeavesTheEndOfStream)
{
    player->playX1();
    stream.set(-1);
    stream.report();
    ASSERT_EQ(player->state(), ArchivePlayerInterface::EndOfStream);
    stream.set(999960, 1000000);
    player->playBack();
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayBack);
}

// Forward play from a stream that has ended (the end of what was recorded)
// seeks again from the position, also after a stop, so that a recorder that
// records on is asked for what it has by then; backwards, or from a stream
// with frames, nothing is sought.
TEST_F(KivArchivePlayerTest, PlayForwardAfterTheEndSeeksAgainFromThePosition)
{
    struct Case
    {
        const char *name;
        qint64 end;
        bool stopFirst;
        bool (QKivArchivePlayer::*command)();
        bool seeks;
    };
    const Case cases[] = {
        {"no frame, X1", IfMediaStream::NoFrame, false, &QKivArchivePlayer::playX1, true},
        // Forward, nothing to show: playback only paused, but Play asks again.
        {"not available, Max", IfMediaStream::NotAvailable, false, &QKivArchivePlayer::playMax,
         true},
        {"stopped after the end, X2", IfMediaStream::NoFrame, true, &QKivArchivePlayer::playX2,
         true},
        {"step", IfMediaStream::NoFrame, false, &QKivArchivePlayer::stepForw, true},
        {"backwards", IfMediaStream::NoFrame, false, &QKivArchivePlayer::playBack, false},
    };
    for (const Case &c : cases) {
        stream.set(1000040, 1000000);
        stream.script = {};
        player->playX1();
        stream.set(c.end, 1000040);
        stream.report();
        ASSERT_EQ(player->state(),
                  c.end == IfMediaStream::NoFrame ? ArchivePlayerInterface::EndOfStream
                                                  : ArchivePlayerInterface::PlayX1)
            << c.name;
        if (c.stopFirst)
            player->stop();
        stream.seeks.clear();
        (player.get()->*c.command)();
        EXPECT_EQ(stream.seeks, c.seeks ? std::vector<qint64> {1000040} : std::vector<qint64> {})
            << c.name;
        EXPECT_EQ(player->position(), 1000040) << c.name;
        if (c.seeks) {
            // Waiting for the seek's frames, then playing on.
            stream.set(0, 1000040);
            stream.report();
            EXPECT_TRUE(player->isSyncing()) << c.name;
            stream.set(1000080, 1000040);
            stream.script = {1000120};
            const int plays = stream.plays;
            stream.report();
            if (c.command != &QKivArchivePlayer::stepForw && c.command != &QKivArchivePlayer::playMax)
                playTimes(1);
            EXPECT_EQ(stream.plays, plays + 1) << c.name;
            EXPECT_NE(player->state(), ArchivePlayerInterface::EndOfStream) << c.name;
        }
        player->stop();
    }
}

// Nothing sought or played yet: play starts where the map range stands (at
// the first recorded time when that is later; backwards at its end). Without
// a map range nothing is sought.
TEST_F(KivArchivePlayerTest, PlayWithoutAPositionSeeksWhereTheMapRangeStands)
{
    constexpr qint64 T = 1700000000000LL;
    constexpr qint64 H = 3600000;
    struct Case
    {
        const char *name;
        qint64 position;
        std::pair<qint64, qint64> map, recorded;
        bool (QKivArchivePlayer::*command)();
        qint64 seek; // 0: none
    };
    const Case cases[] = {
        {"no map range", -1, {0, 0}, {T, T + H}, &QKivArchivePlayer::playX1, 0},
        {"recording unknown", -1, {T, T + H}, {0, 0}, &QKivArchivePlayer::playX1, T},
        {"recording from before", 0, {T, T + H}, {T - H, T + 2 * H}, &QKivArchivePlayer::playX2,
         T},
        {"recording from inside", -1, {T, T + H}, {T + 60000, T + 2 * H},
         &QKivArchivePlayer::playMax, T + 60000},
        {"step", -1, {T, T + H}, {T + 60000, T + 2 * H}, &QKivArchivePlayer::stepForw,
         T + 60000},
        {"backwards", -1, {T, T + H}, {T - H, T + 600000}, &QKivArchivePlayer::playBack,
         T + 600000},
        {"backwards, recording unknown", -1, {T, T + H}, {0, 0}, &QKivArchivePlayer::playBack,
         T + H},
    };
    for (const Case &c : cases) {
        reader.setTimeRange(c.map.first, c.map.second);
        stream.setRange(c.recorded.first, c.recorded.second);
        stream.set(1000040, c.position);
        stream.seeks.clear();
        stream.plays = 0;
        (player.get()->*c.command)();
        EXPECT_EQ(stream.plays, 0) << c.name; // the seek's frames are awaited
        EXPECT_EQ(stream.seeks, c.seek ? std::vector<qint64> {c.seek} : std::vector<qint64> {})
            << c.name;
        EXPECT_EQ(player->position(), c.seek) << c.name;
        player->stop();
    }

    // From the seek on it plays as after any seek.
    reader.setTimeRange(T, T + H);
    stream.set(0, -1);
    player->playX1();
    stream.report(); // awaiting the seek's frames
    stream.set(T + 40, T);
    stream.script = {T + 80};
    stream.report();
    playTimes(1);
    EXPECT_EQ(stream.plays, 1);
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
    // With a position, play goes on from there.
    player->stop();
    stream.seeks.clear();
    player->playX1();
    EXPECT_TRUE(stream.seeks.empty());
}

// While the recorder is away (-3) or silent (-4) playback keeps its state and
// delivers nothing; once the stream is back it plays on by itself, unless a
// person stopped it meanwhile.
TEST_F(KivArchivePlayerTest, PlaybackGoesOnWhenTheRecorderIsBack)
{
    int syncingNotices = 0;
    QObject::connect(player.get(), &QKivArchivePlayer::syncingChanged, [&] { ++syncingNotices; });
    for (const auto &[waiting, stopMeanwhile] :
         {std::pair {IfMediaStream::SourceAway, false}, std::pair {IfMediaStream::SourceAway, true},
          std::pair {IfMediaStream::SourceSilent, false}}) {
        SCOPED_TRACE(waiting);
        stream.set(1000040, 1000000);
        stream.script = {1000080};
        player->playX2();
        ASSERT_EQ(stream.plays, 1);
        stream.set(waiting);
        syncingNotices = 0;
        stream.report();
        EXPECT_TRUE(player->isSourceAway());
        EXPECT_EQ(player->isSourceSilent(), waiting == IfMediaStream::SourceSilent);
        EXPECT_EQ(syncingNotices, 1);
        // Away after silent, or the other way round: the views hear of it.
        const qint64 other = waiting == IfMediaStream::SourceAway ? IfMediaStream::SourceSilent
                                                                  : IfMediaStream::SourceAway;
        stream.set(other);
        stream.report();
        EXPECT_EQ(player->isSourceSilent(), other == IfMediaStream::SourceSilent);
        EXPECT_EQ(syncingNotices, 2);
        EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX2) << stopMeanwhile;
        while (scheduler.runNextTimed()) { }
        EXPECT_EQ(stream.plays, 1); // the pending delivery was cancelled
        if (stopMeanwhile)
            player->stop();

        stream.set(IfMediaStream::FrameAwaited);
        stream.report();
        EXPECT_FALSE(player->isSourceAway());
        EXPECT_FALSE(player->isSourceSilent());
        EXPECT_TRUE(player->isSyncing());
        stream.set(1000080, 1000040);
        stream.script = {1000120};
        stream.report();
        EXPECT_EQ(player->state(), stopMeanwhile ? ArchivePlayerInterface::Stopped
                                                 : ArchivePlayerInterface::PlayX2);
        while (scheduler.runNextTimed()) { }
        EXPECT_EQ(stream.plays, stopMeanwhile ? 1 : 3) << stopMeanwhile;
        EXPECT_EQ(player->position(), stopMeanwhile ? 1000040 : 1000120) << stopMeanwhile;
        player->stop();
        stream.plays = 0;
    }
}

// A recorder back after a pause sends the pictures it recorded meanwhile one
// by one, the stream running dry between them: each comes after the picture
// before it has been shown for its recorded spacing, at most MinShownMs, so
// that none replaces the one before it at once and a tile behind the present
// catches up.
TEST_F(KivArchivePlayerTest, PicturesThatComeOneByOneAfterAWaitAreEachShown)
{
    for (const qint64 spacing : {40, 5000}) {
        SCOPED_TRACE(spacing);
        stream.set(1000000 + spacing, 1000000);
        stream.script = {};
        stream.plays = 0;
        player->playX1();
        ASSERT_EQ(stream.plays, 1);
        stream.set(IfMediaStream::SourceAway);
        stream.report();
        scheduler.now += 60000;
        const qint64 back = scheduler.now;
        std::vector<qint64> shownAt;
        for (int k = 2; k <= 4; ++k) {
            stream.set(IfMediaStream::FrameAwaited);
            stream.report();
            stream.set(1000000 + k * spacing, 1000000 + (k - 1) * spacing);
            stream.report();
            while (stream.plays < k && scheduler.runNextTimed()) { }
            ASSERT_EQ(stream.plays, k);
            shownAt.push_back(scheduler.now);
        }
        EXPECT_EQ(shownAt[0], back); // the first at once
        const qint64 hold = std::min<qint64>(spacing, QKivArchivePlayer::MinShownMs);
        EXPECT_EQ(shownAt[1] - shownAt[0], hold);
        EXPECT_EQ(shownAt[2] - shownAt[1], hold);
        player->stop();
        scheduler.timed.clear();
    }

    // The stream brought a picture itself meanwhile (its sources sought
    // again after a reconnect and stand further on): the next one is paced
    // from that one.
    stream.set(1000040, 1000000);
    stream.plays = 0;
    player->playX1();
    stream.set(IfMediaStream::SourceAway);
    stream.report();
    scheduler.now += 60000;
    const qint64 back = scheduler.now;
    stream.set(1005080, 1005040);
    stream.report();
    EXPECT_EQ(stream.plays, 1);
    EXPECT_EQ(playTimes(1), std::vector<qint64> {back + 40});
}

TEST_F(KivArchivePlayerTest, AnyConnectionChangeStopsPlayback)
{
    scriptFrames(1000080, 3);
    for (bool connected : {true, false}) {
        player->playX1();
        emit connection.connectionStateChanged(connected);
        EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped) << connected;
        const int plays = stream.plays;
        while (scheduler.runNextTimed()) { }
        EXPECT_EQ(stream.plays, plays);
    }
}

TEST_F(KivArchivePlayerTest, MapRangeIsAcceptedOnlyWhenForwardAndShorterThan90Days)
{
    const qint64 t = 1700000000000LL;
    struct Case
    {
        qint64 from, to;
        bool accepted;
    };
    const Case cases[] = {
        {t, t, false},
        {t, t - 1, false},
        {t, t + 7776000000LL, false},
        {t, t + 7775999999LL, true},
        {t, t + 1, true},
    };
    for (const Case &c : cases) {
        reader.setTimeRange(0, 0);
        reader.rangeCalls = 0;
        std::vector<std::pair<qint64, qint64>> told;
        const QMetaObject::Connection connection
            = QObject::connect(player.get(), &QKivArchivePlayer::mapRangeChanged,
                               [&](qint64 from, qint64 to) { told.emplace_back(from, to); });
        player->setMapRange(c.from, c.to);
        QObject::disconnect(connection);
        EXPECT_EQ(reader.rangeCalls, c.accepted ? 1 : 0) << c.to - c.from;
        if (c.accepted) {
            EXPECT_EQ(player->mapBegin(), c.from);
            EXPECT_EQ(player->mapEnd(), c.to);
            EXPECT_EQ(told, (std::vector<std::pair<qint64, qint64>> {{c.from, c.to}}));
        } else {
            EXPECT_TRUE(told.empty());
        }
    }
}

TEST_F(KivArchivePlayerTest, EventMarkersAreFilteredByObjectAndRemovedByKey)
{
    int told = 0;
    QObject::connect(player.get(), &QKivArchivePlayer::eventListChanged, [&] { ++told; });
    const QString cam = QStringLiteral("video..arch..0..tarn.001..2");
    player->addEvents({{1, 10, 20, Qt::red, "a", QString()},
                       {2, 30, 40, Qt::green, "b", cam},
                       {1, 50, 60, Qt::blue, "c", cam}});
    EXPECT_EQ(told, 1);
    EXPECT_EQ(player->events(QString()).size(), 1);
    ASSERT_EQ(player->events(cam).size(), 2);
    EXPECT_EQ(player->events(cam).at(0).text, "b");
    EXPECT_TRUE(player->events("video..arch..0..tarn.001..3").isEmpty());

    player->removeEvents(1);
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(player->events(QString()).isEmpty());
    EXPECT_EQ(player->events(cam).size(), 1);

    player->removeEvents(42); // no such key: still told
    EXPECT_EQ(told, 3);
}

TEST_F(KivArchivePlayerTest, MinAndMaxTimeComeFromTheStream)
{
    stream.setRange(111, 999);
    EXPECT_EQ(player->minTime(), 111);
    EXPECT_EQ(player->maxTime(), 999);
}

} // namespace
