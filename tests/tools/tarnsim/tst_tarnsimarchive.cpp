// kivtest: shards 3, waits (a long run of whole-program cases, paced by the simulated recorder)

#include "tests/tools/tarnsim/programarchivetest.h"

#include <optional>

namespace {

using namespace programarchivetest;

// ---- the recording map ----

// A cell of the map holds a camera's bit when one of the loop's pictures up to
// the clock's time falls into it.
TEST(TarnSimArchiveLoopTest, MapMarksTheCellsThatHoldRecordedPictures)
{
    constexpr qint64 Begin = 1700000000000LL;
    TarnSimArchive archive;
    archive.setLoop(0x5, {{QByteArray("key"), true}, {QByteArray("delta"), false}}, H264Format,
                    Width, Height, Begin, PeriodMs);
    archive.setClock([] { return Begin + 7 * PeriodMs + 99; });

    // 2 ms cells: pictures 0 to 7 at cells 750, 800, ... 1100.
    QList<qint32> expected(1500, 0);
    for (int k = 0; k <= 7; ++k)
        expected[750 + 50 * k] = 0x5;
    EXPECT_EQ(archive.mapCells(1, Begin - 1500, Begin + 1500), expected);
    EXPECT_EQ(archive.mapCells(2, Begin - 1500, Begin + 1500), QList<qint32>(1500, 0));
    // Cells of 1 s: all eight pictures in the first one.
    expected.fill(0);
    expected[0] = 0x5;
    EXPECT_EQ(archive.mapCells(1, Begin, Begin + 1500000), expected);
    // Before the recording, and cells between two pictures (0.05 ms each).
    EXPECT_EQ(archive.mapCells(1, Begin - 3000, Begin - 1), QList<qint32>(1500, 0));
    expected.fill(0);
    expected[0] = 0x5;
    EXPECT_EQ(archive.mapCells(1, Begin + 100, Begin + 175), expected);
}

// A camera whose recordings begin later or end earlier than the others' has
// its bit only in the cells of its own recordings, as a recorder maps them;
// a map of any range after its end holds none of it.
TEST(TarnSimArchiveLoopTest, MapShowsEachCameraOnlyWhereItRecorded)
{
    constexpr qint64 Begin = 1700000000000LL;
    TarnSimArchive archive;
    archive.setLoop(0x7, {{QByteArray("key"), true}, {QByteArray("delta"), false}}, H264Format,
                    Width, Height, Begin, PeriodMs);
    archive.setClock([] { return Begin + 9 * PeriodMs; });
    archive.setLoopChannelBegin(1, Begin + 3 * PeriodMs);
    archive.setLoopChannelEnd(2, Begin + 5 * PeriodMs + 50);

    // 2 ms cells: pictures 0 to 9 at cells 0, 50, ... 450.
    QList<qint32> expected(1500, 0);
    for (int k = 0; k <= 9; ++k)
        expected[50 * k] = 0x1 | (k >= 3 ? 0x2 : 0) | (k <= 5 ? 0x4 : 0);
    EXPECT_EQ(archive.mapCells(1, Begin, Begin + 3000), expected);
    // From just after camera 2's last picture on: none of it, the others on.
    const QList<qint32> after = archive.mapCells(1, Begin + 5 * PeriodMs + 1, Begin + 3600000);
    EXPECT_FALSE(std::any_of(after.begin(), after.end(), [](qint32 c) { return c & 0x4; }));
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](qint32 c) { return c & 0x3; }));
}

// A camera at a rate of its own has its bit only in the cells of its own
// pictures, every third of the loop's times here.
TEST(TarnSimArchiveLoopTest, MapShowsACameraAtItsOwnRate)
{
    constexpr qint64 Begin = 1700000000000LL;
    TarnSimArchive archive;
    archive.setLoopChannelPeriod(1, 3 * PeriodMs);
    archive.setLoop(0x3, {{QByteArray("key"), true}, {QByteArray("delta"), false}}, H264Format,
                    Width, Height, Begin, PeriodMs);
    archive.setClock([] { return Begin + 9 * PeriodMs; });

    // 2 ms cells: pictures 0 to 9 of camera 0 at cells 0, 50, ... 450.
    QList<qint32> expected(1500, 0);
    for (int k = 0; k <= 9; ++k)
        expected[50 * k] = 0x1 | (k % 3 == 0 ? 0x2 : 0);
    EXPECT_EQ(archive.mapCells(1, Begin, Begin + 3000), expected);
}

// ---- playback ----

struct PlayCase
{
    const char *name;
    bool (ArchivePlayerInterface::*command)();
    int state; // the player's state while it plays
};

class ProgramArchivePlayTest : public ProgramArchiveTest,
                               public ::testing::WithParamInterface<PlayCase>
{ };

// From a seek half an hour back the player plays the recording on: the
// pictures it shows get later and later, past the seek time, and its
// position follows them.
TEST_P(ProgramArchivePlayTest, PlaysOnFromTheSeekTime)
{
    const PlayCase &c = GetParam();
    showArchive();
    const qint64 seekTime = this->seekTime();
    player->seek(seekTime);
    (player->*c.command)();
    EXPECT_EQ(player->state(), c.state);
    // At least two seconds of recording past the seek time.
    ASSERT_TRUE(kivtest::waitUntil([&] { return player->position() >= seekTime + 2000; }, 20000))
        << "position " << player->position() << ", state " << player->state();
    const QList<qint64> times = log->times();
    ASSERT_GE(times.size(), 20);
    EXPECT_LE(times.first(), seekTime); // from the key picture before the seek time on
    for (qsizetype i = 1; i < times.size(); ++i)
        ASSERT_EQ(times[i] - times[i - 1], PeriodMs) << "picture " << i;
    EXPECT_EQ(player->state(), c.state);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, ProgramArchivePlayTest,
    ::testing::Values(
        PlayCase {"X1", &ArchivePlayerInterface::playX1, ArchivePlayerInterface::PlayX1},
        PlayCase {"X2", &ArchivePlayerInterface::playX2, ArchivePlayerInterface::PlayX2},
        PlayCase {"Max", &ArchivePlayerInterface::playMax, ArchivePlayerInterface::PlayMax}),
    [](const ::testing::TestParamInfo<PlayCase> &info) { return std::string(info.param.name); });

// Frame by frame: each step shows the next picture and stops.
TEST_F(ProgramArchiveTest, StepsForwardPictureByPicture)
{
    showArchive();
    player->seek(seekTime());
    // The seek shows the pictures up to the first one past the seek time.
    player->stepForw();
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return player->state() == ArchivePlayerInterface::Stopped
            && player->position() > seekTime();
    }));
    const qint64 first = player->position();
    for (int step = 1; step <= 3; ++step) {
        player->stepForw();
        ASSERT_TRUE(kivtest::waitUntil([&] {
            return player->state() == ArchivePlayerInterface::Stopped
                && player->position() == first + step * PeriodMs;
        })) << "step "
            << step << ": position " << player->position() - first;
    }
}

// Two cameras whose recordings begin four seconds apart, played through two
// playback connections: a seek to where only the first one has recordings
// shows the second one's first picture, but the position stays with the
// first camera (the player paces from it, so the first camera's pictures
// up to the second one's begin keep their pace rather than being played at
// once), and playback goes on from there through both, each picture once
// and in order.
TEST_F(ProgramArchiveTest, CamerasWhoseRecordingsBeginAtDifferentTimesPlayFromTheEarlierOne)
{
    recordings.setLoop(0, {}, H264Format, Width, Height, 0, PeriodMs); // stored pictures instead
    const qint64 t0 = (QDateTime::currentMSecsSinceEpoch() - 600000) / 1000 * 1000;
    const qint64 later = t0 + 4000;
    const QList<TarnSimArchive::Picture> pictures = programPictures();
    for (int camera : {0, 1}) {
        for (qint64 t = camera == 0 ? t0 : later, i = 0; t < t0 + 10000; t += PeriodMs, ++i) {
            const TarnSimArchive::Picture &picture = pictures[i % pictures.size()];
            recordings.addPicture(camera, t, picture.key, picture.coded, {}, H264Format, Width,
                                  Height);
        }
    }
    watchCamera();
    QIfPtr<Log> second {new Log};
    IfVideoStream *other = stream(1, 1);
    ASSERT_NE(other, nullptr);
    other->codedFrameNotify()->add(second.get(), 0);
    ASSERT_TRUE(other->subscribeCoded(2, Width, Height));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    player->setMapRange(now - 23 * 3600000LL, now + 3600000);
    ASSERT_TRUE(kivtest::waitUntil([&] {
        bool ready = true;
        onNetwork([&] {
            for (int j : {0, 1}) {
                QTarnArchive *owner = connection->archive();
                QTarnArchiveStream *s = owner ? owner->playbackConnection(j)->stream() : nullptr;
                ready = ready && s && s->isConnected() && s->channelMask() == (1u << j)
                    && !s->isReseekPending();
            }
        });
        return ready;
    }));

    const qint64 sought = t0 + 450;
    player->seek(sought);
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return second->times().contains(later) && player->position() > sought;
    })) << "position "
        << player->position() - sought;
    EXPECT_LT(player->position(), later) << player->position() - sought;
    EXPECT_EQ(player->position(), log->times().last());

    player->playX1();
    ASSERT_TRUE(kivtest::waitUntil([&] { return second->times().contains(later + 1000); }, 20000))
        << "position " << player->position() - sought << ", state " << player->state();
    for (const QList<qint64> &times : {log->times(), second->times()}) {
        ASSERT_FALSE(times.isEmpty());
        for (qsizetype i = 1; i < times.size(); ++i)
            ASSERT_EQ(times[i] - times[i - 1], PeriodMs) << "picture " << i;
    }
    EXPECT_LE(log->times().first(), sought);
    EXPECT_EQ(second->times().first(), later);
    other->unsubscribeCoded(2);
    other->codedFrameNotify()->remove(second.get(), 0);
}

// ---- a recorder that goes away ----

// What the user does while the recorder is away.
enum class Meanwhile { Nothing, Seeks, SwitchesCamera };

struct AwayCase
{
    const char *name;
    // Takes the recorder away from a playing player, and brings it back.
    void (*leave)(TarnSim &sim, quint16 port);
    bool (*comeBack)(TarnSim &sim, quint16 port);
    Meanwhile meanwhile = Meanwhile::Nothing;
};

// The recorder stops answering logins and drops the playback connections,
// and answers them again.
void awayByLogins(TarnSim &sim, quint16)
{
    sim.setAnswerLogins(false);
    sim.closeRole(TarnSimRole::Second);
}
bool backByLogins(TarnSim &sim, quint16)
{
    sim.setAnswerLogins(true);
    return true;
}
// It restarts: nothing listens for a while, then it takes connections again
// on the same ports.
void awayByRestart(TarnSim &sim, quint16)
{
    sim.stop();
}
bool backByRestart(TarnSim &sim, quint16 port)
{
    return sim.start(port);
}

class ProgramArchiveAwayTest : public ProgramArchiveTest,
                               public ::testing::WithParamInterface<AwayCase>
{ };

// Playing in the archive browser when the recorder goes away: playback waits
// for it with Play still lit and the status line saying why, and goes on from
// where it was once the recorder is back, without anyone pressing Play.
TEST_P(ProgramArchiveAwayTest, PlaybackGoesOnOnceTheRecorderIsBack)
{
    const AwayCase &c = GetParam();
    ASSERT_TRUE(playingWithQuickReconnects());

    const quint16 port = sim.port();
    c.leave(sim, port);
    // The frames already here play out; the reconnect then fails.
    ASSERT_TRUE(kivtest::waitUntil([&] { return player->isSourceAway(); }, 20000));
    const qint64 left = player->position();
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return statusLine() == QStringLiteral("Recorder not available, waiting for it ...");
    })) << statusLine().toStdString();
    EXPECT_TRUE(playX1Lit());

    // The tile of the other camera, when the user switches to it.
    QIfPtr<Log> otherLog {new Log};
    QIfPtr<kivtest::PictureLog> otherTile {new kivtest::PictureLog};
    IfVideoStream *other = stream(1);
    ASSERT_NE(other, nullptr);
    qint64 from = left;
    if (c.meanwhile == Meanwhile::Seeks) {
        from = left - 30000;
        player->seek(from);
    } else if (c.meanwhile == Meanwhile::SwitchesCamera) {
        other->codedFrameNotify()->add(otherLog.get(), 0);
        other->frameNotify()->add(otherTile.get(), 0);
        ASSERT_TRUE(other->subscribeCoded(2, Width, Height));
        ASSERT_TRUE(other->subscribeDecoded(12, Width, Height));
        ASSERT_TRUE(stream(0)->unsubscribeCoded(1));
        ASSERT_TRUE(stream(0)->unsubscribeDecoded(TileClient));
    }

    ASSERT_TRUE(c.comeBack(sim, port));
    ASSERT_TRUE(kivtest::waitUntil([&] { return player->position() >= from + 2000; }, 30000))
        << "position " << player->position() - from << " ms on, state " << player->state()
        << ", away " << player->isSourceAway();
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
    EXPECT_FALSE(player->isSourceAway());
    EXPECT_TRUE(playX1Lit());
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return statusLine() == QCoreTimeUtils::timeText(player->position()); }))
        << statusLine().toStdString();
    // Camera 0's tile plays on from where it was, or from the user's seek;
    // the other camera's from the key picture before the position.
    QList<qint64> seeks {seekTime()};
    if (c.meanwhile == Meanwhile::Seeks)
        seeks.append(from);
    EXPECT_TRUE(picturesOnePeriodApart(*log, seeks));
    if (c.meanwhile == Meanwhile::SwitchesCamera) {
        EXPECT_FALSE(otherLog->times().isEmpty());
        EXPECT_TRUE(picturesOnePeriodApart(*otherLog, {left}));
        EXPECT_TRUE(picturesDecodedWhole(*otherLog, *otherTile));
        other->unsubscribeCoded(2);
        other->unsubscribeDecoded(12);
        other->codedFrameNotify()->remove(otherLog.get(), 0);
        other->frameNotify()->remove(otherTile.get(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, ProgramArchiveAwayTest,
    ::testing::Values(
        // It stops answering logins and drops the playback connections.
        AwayCase {"StopsAnsweringLogins", awayByLogins, backByLogins},
        // It restarts: nothing listens for a while, then it takes connections
        // again on the same ports.
        AwayCase {"Restarts", awayByRestart, backByRestart},
        // The user seeks, or switches the tile to another camera, meanwhile.
        AwayCase {"RestartsWhileTheUserSeeks", awayByRestart, backByRestart, Meanwhile::Seeks},
        AwayCase {"StopsAnsweringLoginsWhileTheUserSwitchesCamera", awayByLogins, backByLogins,
                  Meanwhile::SwitchesCamera}),
    [](const ::testing::TestParamInfo<AwayCase> &info) { return std::string(info.param.name); });

// The playback socket dropped while playing (the recorder answers the
// reconnect at once): playback goes on by itself, and the tile is handed
// every picture once and in order, through the frames read ahead before the
// drop and on through the resumed reading's, each decoded whole (checked as
// the test ends). The frames read ahead last several seconds: the player's
// clock runs fast, so that the tile gets to the resumed reading's soon.
TEST_F(ProgramArchiveTest, APlaybackSocketDroppedWhilePlayingLosesNoPictureOnTheTile)
{
    fastPlayer(4);
    ASSERT_TRUE(playingWithQuickReconnects());
    // Stream 0's reading: its number (each seek and each resume after a
    // reconnect starts the next), whether it has gone past the frames
    // received before the reconnect (what comes again is dropped until
    // then), and the latest frame received.
    struct Reading
    {
        quint32 number = 0;
        bool resumed = false;
        qint64 last = 0;
    };
    const auto reading = [&] {
        Reading r;
        onNetwork([&] {
            QTarnArchiveStream *s = connection->archive()->playbackConnection(0)->stream();
            r.number = quint32(s->currentRequestId()) >> 16;
            r.resumed = s->isConnected() && !s->isResuming();
            r.last = s->lastReceived();
        });
        return r;
    };
    for (int drop = 0; drop < 3; ++drop) {
        const qint64 left = player->position();
        const quint32 before = reading().number;
        const int accepted = sim.acceptedCount();
        sim.closeRole(TarnSimRole::Second);
        ASSERT_TRUE(kivtest::waitUntil([&] { return sim.acceptedCount() > accepted; }));
        Reading resumed;
        ASSERT_TRUE(kivtest::waitUntil(
            [&] {
                resumed = reading();
                return resumed.number != before && resumed.resumed;
            },
            20000))
            << "position " << player->position() - left << " ms on, state " << player->state();
        // Played on through the resumed reading's first pictures and its
        // first key picture.
        ASSERT_TRUE(
            kivtest::waitUntil([&] { return player->position() >= resumed.last + 1500; }, 30000))
            << "position " << player->position() - resumed.last
            << " ms from the resumed reading, state " << player->state();
    }
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
    EXPECT_TRUE(picturesOnePeriodApart(*log, {seekTime()}));
}

// ---- the end of a camera's recordings, a slow link ----

struct EndCase
{
    const char *name;
    bool endMarker; // the recorder marks the end of the recordings
};

class ProgramArchiveEndTest : public ProgramArchiveTest,
                              public ::testing::WithParamInterface<EndCase>
{ };

// Camera 0's recordings end three seconds after the seek time while the
// recorder records on: playback shows camera 0 up to its last picture and
// ends there, whether or not the recorder marks the end (without the marker
// the recorder, asked again from just after the last picture, sends the
// pictures from the key picture before it up to it and nothing more). A
// recorder that sends nothing more is not taken for one that stopped
// answering: no reconnect, no "No answer from the recorder".
TEST_P(ProgramArchiveEndTest, ACameraWhoseRecordingsEndEarlyPlaysToItsEnd)
{
    const qint64 cameraEnd = seekTime() + 3000;
    recordings.setLoopChannelEnd(0, cameraEnd);
    recordings.setEndMarker(GetParam().endMarker);
    showArchive();
    shortBounds(1000, 500);
    openBrowser();
    const int accepted = sim.acceptedCount();
    player->seek(seekTime());
    click(button("playX1Button"));
    expectEndAtLastPicture(seekTime(), cameraEnd - (cameraEnd - begin) % PeriodMs, accepted);
}

INSTANTIATE_TEST_SUITE_P(Recorders, ProgramArchiveEndTest,
                         ::testing::Values(EndCase {"WithoutEndMarker", false},
                                           EndCase {"WithEndMarker", true}),
                         [](const ::testing::TestParamInfo<EndCase> &info) {
                             return std::string(info.param.name);
                         });

// Playing up to the end of what the recorder has recorded so far (its
// recording held at one instant, then going on): playback ends there with
// the state, the status line and the tiles agreeing (no busy indicator), and
// Play asks the recorder again from the position: it ends again while
// nothing more is recorded, and plays on once more is.
TEST_F(ProgramArchiveTest, PlaybackThatReachesTheEndOfTheRecordingsEndsAndPlayGoesOnLater)
{
    // Shared: the simulator reads it until the fixture stops it.
    const auto recordedUpTo
        = std::make_shared<std::atomic<qint64>>(QDateTime::currentMSecsSinceEpoch());
    recordings.setClock([recordedUpTo] { return recordedUpTo->load(); });
    const qint64 last = *recordedUpTo - (*recordedUpTo - begin) % PeriodMs;
    showArchive();
    shortBounds(1000, 500);
    quickLiveEdge();
    openBrowser();
    const int accepted = sim.acceptedCount();
    player->seek(last - 1000);
    click(button("playMaxButton"));

    auto endsAt = [&](qint64 end) -> ::testing::AssertionResult {
        if (!kivtest::waitUntil(
                [&] { return player->state() == ArchivePlayerInterface::EndOfStream; },
                quickEndWithinMs(PeriodMs)))
            return ::testing::AssertionFailure()
                << "position " << player->position() - end << " ms from the end, state "
                << player->state() << ", " << statusLine().toStdString();
        // The last picture reaches the log and the player's position on
        // threads of their own, as the state may change first.
        kivtest::waitUntil([&] {
            return !log->times().isEmpty() && log->times().last() == end
                && player->position() == end;
        });
        if (player->position() != end || log->times().last() != end)
            return ::testing::AssertionFailure()
                << "ended " << player->position() - end << " ms from the end, last picture "
                << log->times().last() - end;
        const QString nothing = QStringLiteral("Nothing to play here");
        if (!kivtest::waitUntil([&] { return statusLine() == nothing; }))
            return ::testing::AssertionFailure() << "status line " << statusLine().toStdString();
        // Longer than the browser's position poll: the text stays.
        kivtest::pumpFor(3 * QArchMapBarWidget::PositionPollMs);
        if (statusLine() != nothing)
            return ::testing::AssertionFailure() << "status line " << statusLine().toStdString();
        if (!kivtest::waitUntil([&] { return !stream(0)->flag(); }))
            return ::testing::AssertionFailure() << "the tile's busy indicator runs on";
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(endsAt(last));

    // Nothing more recorded: it ends again.
    click(button("playX2Button"));
    ASSERT_TRUE(endsAt(last));

    // Three seconds more: Play goes on from the position through them.
    *recordedUpTo += 3000;
    const qsizetype shown = log->times().size();
    click(button("playMaxButton"));
    ASSERT_TRUE(endsAt(last + 3000));
    const QList<qint64> times = log->times().mid(shown);
    ASSERT_FALSE(times.isEmpty());
    EXPECT_LE(times.first(), last); // from the key picture before the position on
    for (qsizetype i = 1; i < times.size(); ++i)
        ASSERT_EQ(times[i] - times[i - 1], PeriodMs) << "picture " << i;
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(loggedNoAnswer());
}

} // namespace

namespace programarchivetest {

// Plays both cameras (camera 1's recordings beginning three seconds after
// the seek time) through a hold of the archive side set up by the test, as
// described at the tests below; `slowHolds` holds of a slow spot.
void ProgramArchiveTest::playThroughAHold(qint64 cameraBegin, int slowHolds)
{
    showArchive();
    const QIfPtr<Log> log1(new Log);
    IfVideoStream *camera1 = stream(1);
    ASSERT_NE(camera1, nullptr);
    camera1->codedFrameNotify()->add(log1.get(), 0);
    ASSERT_TRUE(camera1->subscribeCoded(2, Width, Height));
    ASSERT_TRUE(readsCameras(3u));
    shortBounds(300, 150);
    openBrowser();
    const int accepted = sim.acceptedCount();
    player->seek(seekTime());
    click(button("playX1Button"));

    // The recorder answers: its frames are overdue, no more. The status line
    // says "Waiting for data ..." only after a while, which the bounds may
    // not leave (see ProgramArchiveSlowRecorderTest for a longer hold).
    bool overdue = false;
    ASSERT_TRUE(kivtest::waitUntil(
        [&] {
            onNetwork([&] {
                overdue = connection->archive()->playbackConnection(0)->stream()->isOverdue();
            });
            return overdue;
        },
        30000))
        << "position " << player->position() - seekTime() << " ms on, state " << player->state()
        << ", " << statusLine().toStdString();
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
    const qint64 held = player->position();
    // The recorder's reading goes on once every hold has begun.
    ASSERT_TRUE(kivtest::waitUntil([&] { return recordings.slowHolds() == slowHolds; }))
        << recordings.slowHolds();
    recordings.releaseSlowHolds();
    // Playback goes on by itself: two seconds past where it stood when the
    // frames were seen overdue, and through camera 1's first second, whose
    // pictures are read below. Where it stood then depends on the bounds,
    // which scale with the tests' time: two seconds past it may come before
    // camera 1's recordings begin.
    const qint64 until = std::max(held + 2000, cameraBegin + 1000);
    ASSERT_TRUE(kivtest::waitUntil([&] { return player->position() >= until; }, 30000))
        << "position " << player->position() - held << " ms on, state " << player->state()
        << ", " << statusLine().toStdString();
    // Each picture reaches its tile's log as it is delivered, camera 1's
    // after camera 0's of the same time: waited for, not raced.
    const auto shownUntil = [&](const Log &l) {
        const QList<qint64> times = l.times();
        return !times.isEmpty() && times.last() >= until;
    };
    ASSERT_TRUE(kivtest::waitUntil([&] { return shownUntil(*log) && shownUntil(*log1); }))
        << log->times().size() << " and " << log1->times().size() << " pictures";
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return statusLine() == QCoreTimeUtils::timeText(player->position()); }))
        << statusLine().toStdString();
    EXPECT_EQ(log->textCount(QTarnLink::noAnswerText()), 0);
    EXPECT_FALSE(statusLines.contains(QTarnLink::noAnswerText()));

    const QList<qint64> times0 = log->times();
    const QList<qint64> times1 = log1->times();
    camera1->unsubscribeCoded(2);
    camera1->codedFrameNotify()->remove(log1.get(), 0);
    ASSERT_FALSE(times0.isEmpty());
    ASSERT_FALSE(times1.isEmpty());
    EXPECT_EQ(times1.first(), cameraBegin);
    for (const QList<qint64> &times : {times0, times1}) {
        int run = 1; // pictures at times[i - 1] so far
        for (qsizetype i = 1; i < times.size(); ++i) {
            const bool stands = times[i - 1] == stillMs && run < still;
            ASSERT_EQ(times[i] - times[i - 1], stands ? 0 : PeriodMs) << "picture " << i;
            run = stands ? run + 1 : 1;
        }
    }
    EXPECT_GT(times0.last(), held);
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_EQ(recordings.slowHolds(), slowHolds);
}

} // namespace programarchivetest

namespace {

using namespace programarchivetest;

// The recorder's archive side holds at a slow spot a second after the seek
// time, twice (it holds longer than the bound, sends again up to the last
// frame received after the recovery's seek, then holds there again), while
// the recorder answers the range request and seeks (camera 1's recordings
// begin a few seconds after the seek time): playback does not end there.
// The second hold outlasts what playback has read ahead: after a few bounds
// without a frame the frames are overdue, and as the recorder answers
// neither the tile nor the status line says "No answer from the recorder";
// once the frames come again playback goes on by itself on the same
// connection, every picture of both cameras once and in order.
TEST_F(ProgramArchiveTest, AHeldArchiveSideIsNoEndAndPlaybackGoesOnAfterIt)
{
    const qint64 cameraBegin = seekTime() - PeriodMs / 2 + 3000;
    recordings.setLoopChannelBegin(1, cameraBegin);
    // Bounds of 300 and 150 ms; the holds outlast the second of pictures
    // read ahead of them and several bounds: they last until the test has
    // seen the frames overdue.
    recordings.setSlowRegion(seekTime() + 1000, -1, 2);
    playThroughAHold(cameraBegin, 2);
}

// The recorder holds the frame request under way at a slow spot a second
// after the seek time and, once the hold is over, answers it late from
// where the recovery's seek has put its reading: the pictures after the last
// one received come only under the superseded request's id. None is lost:
// every picture of both cameras plays once and in order.
TEST_F(ProgramArchiveTest, AHeldRequestAnsweredLateLosesNoPicture)
{
    const qint64 cameraBegin = seekTime() - PeriodMs / 2 + 3000;
    recordings.setLoopChannelBegin(1, cameraBegin);
    recordings.setSlowRegion(seekTime() + 1000, -1, 1, true);
    playThroughAHold(cameraBegin, 1);
}

class ProgramArchiveSharedMillisecondTest : public ProgramArchiveTest,
                                            public ::testing::WithParamInterface<bool>
{ };

// A text event shares its millisecond with a picture of camera 0 a second
// after the seek time (before it or after it), and the recorder holds its
// reading between the two; the held request is answered late from where its
// own reading held, while the recovery's seek reads again from the key
// picture before. Every picture of both cameras plays once and in order,
// and the text event once.
TEST_P(ProgramArchiveSharedMillisecondTest, EveryFrameOfAHeldMillisecondPlaysOnce)
{
    const qint64 cameraBegin = seekTime() - PeriodMs / 2 + 3000;
    const qint64 shared = seekTime() - PeriodMs / 2 + 1000;
    const QString event = QStringLiteral("motion");
    recordings.setLoopChannelBegin(1, cameraBegin);
    recordings.setLoopCompanion(shared, event, GetParam());
    recordings.setSlowRegion(shared, -1, 1, true);
    recordings.setSlowRegionWithin(1);
    recordings.setLateFromHeldReading(true);
    playThroughAHold(cameraBegin, 1);
    EXPECT_TRUE(log->times().contains(shared));
    EXPECT_EQ(log->textCount(event), 1);
}

INSTANTIATE_TEST_SUITE_P(TextEvent, ProgramArchiveSharedMillisecondTest,
                         ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "First" : "AfterThePicture");
                         });

struct SeekDuringHoldCase
{
    const char *name;
    bool fromHeldReading; // the recorder answers the held request from where it held
    qint64 offsetMs; // of the seek during the hold, from seekTime()
    bool stalled; // short bounds: the seek comes after recoveries, the frames overdue
    bool replyNamesTimeAsked = false; // else the time of the seek's first picture
};

void PrintTo(const SeekDuringHoldCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgramArchiveSeekDuringHoldTest : public ProgramArchiveTest,
                                         public ::testing::WithParamInterface<SeekDuringHoldCase>
{ };

// The recorder holds its reading a second after the seek time, with the
// frame request under way, and the viewer seeks elsewhere during the hold.
// Once the hold is over the recorder answers the held request late: from its
// one reading, which the seek has put on the new position (the new
// position's first pictures then come only under the held request's id), or
// from where that request's own reading held. Either way the pictures shown
// after the seek are the new position's from its key picture on, none
// skipped and none of the old position; also when the hold has outlasted
// the bounds and the recoveries' requests are held too, and whether the
// seek's reply names the time of its first picture or the time asked for.
TEST_P(ProgramArchiveSeekDuringHoldTest, ShowsTheRecordingsFromTheSeekPosition)
{
    const SeekDuringHoldCase &c = GetParam();
    recordings.setSlowRegion(seekTime() + 1000, -1, 1, true);
    recordings.setLateFromHeldReading(c.fromHeldReading);
    recordings.setSeekReplyNamesTimeAsked(c.replyNamesTimeAsked);
    showArchive();
    if (c.stalled)
        shortBounds(300, 150);
    openBrowser();
    player->seek(seekTime());
    click(button("playX1Button"));
    // Every picture before the hold shown: nothing of the old position is
    // left to play.
    const qint64 lastBeforeHold = seekTime() - PeriodMs / 2 + 1000;
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return !log->times().isEmpty() && log->times().last() == lastBeforeHold; }, 20000))
        << "position " << player->position() - seekTime() << " ms on";
    if (c.stalled) {
        ASSERT_TRUE(waitUntilOverdue()) << statusLine().toStdString();
    }
    ASSERT_EQ(recordings.slowHolds(), 1);
    const qsizetype shown = log->times().size();

    const qint64 to = seekTime() + c.offsetMs;
    player->seek(to);
    // The seek is answered and the stream's request after it waits behind
    // the held one.
    ASSERT_TRUE(kivtest::waitUntil([&] {
        qint32 id = 0;
        onNetwork([&] { id = connection->archive()->playbackConnection(0)->stream()->currentRequestId(); });
        if ((id & 0xFFFF) < 2)
            return false;
        for (const TarnSimFrame &f : sim.frames(TarnFrameType::ArchiveFrameRequest)) {
            if (TarnArchiveFrameRequest::fromBody(f.body.constData(), int(f.body.size())).requestId
                == id)
                return true;
        }
        return false;
    }));
    recordings.releaseSlowHolds();

    ASSERT_TRUE(kivtest::waitUntil([&] { return player->position() >= to + 2000; }, 30000))
        << "position " << player->position() - to << " ms from the seek position, state "
        << player->state() << ", " << statusLine().toStdString();
    const QList<qint64> times = log->times().mid(shown);
    ASSERT_FALSE(times.isEmpty());
    // The key picture at or before the seek position (one every second).
    const qint64 key = begin + (to - begin) / 1000 * 1000;
    EXPECT_EQ(times.first(), key) << "the first picture shown lies " << times.first() - to
                                  << " ms from the seek position";
    for (qsizetype i = 1; i < times.size(); ++i)
        ASSERT_EQ(times[i] - times[i - 1], PeriodMs) << "picture " << i;
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
}

INSTANTIATE_TEST_SUITE_P(
    LateAnswers, ProgramArchiveSeekDuringHoldTest,
    ::testing::Values(
        SeekDuringHoldCase {"FromTheNewReadingBack", false, -600000, false},
        SeekDuringHoldCase {"FromTheNewReadingOn", false, 600000, false},
        SeekDuringHoldCase {"FromTheNewReadingAfterRecoveries", false, -600000, true},
        SeekDuringHoldCase {"FromTheHeldReadingBack", true, -600000, false},
        SeekDuringHoldCase {"FromTheHeldReadingAfterRecoveries", true, -600000, true},
        // The held reading passes the new position's key picture.
        SeekDuringHoldCase {"FromTheHeldReadingThroughTheNewPosition", true, 2500, false},
        // The seek's reply names the time asked for, between two pictures.
        SeekDuringHoldCase {"FromTheNewReadingBackReplyNamesTimeAsked", false, -600000, false,
                            true},
        SeekDuringHoldCase {"FromTheNewReadingOnReplyNamesTimeAsked", false, 600000, false, true},
        SeekDuringHoldCase {"FromTheNewReadingAfterRecoveriesReplyNamesTimeAsked", false, -600000,
                            true, true},
        SeekDuringHoldCase {"FromTheHeldReadingBackReplyNamesTimeAsked", true, -600000, false,
                            true},
        SeekDuringHoldCase {"FromTheHeldReadingAfterRecoveriesReplyNamesTimeAsked", true, -600000,
                            true, true},
        // The held reading passes key pictures at or before the position
        // asked for, an earlier one than the new position's too: the old
        // reading's, dropped.
        SeekDuringHoldCase {"FromTheHeldReadingThroughTheNewPositionReplyNamesTimeAsked", true,
                            2500, false, true},
        SeekDuringHoldCase {"FromTheHeldReadingThroughAnEarlierKeyPictureReplyNamesTimeAsked", true,
                            3500, false, true}),
    [](const ::testing::TestParamInfo<SeekDuringHoldCase> &info) {
        return std::string(info.param.name);
    });

// How the recorder answers the request it held once the hold is over.
struct HeldRequestCase
{
    const char *name;
    bool answered;
    bool fromItsOwnReading; // else from where the recovery's seek put the reading
};

void PrintTo(const HeldRequestCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgramArchiveStandstillTest : public ProgramArchiveTest,
                                     public ::testing::WithParamInterface<HeldRequestCase>
{ };

// The recorder's clock stands still for 301 pictures of camera 0 a second
// after the seek time (more than the frames of one millisecond a filter
// would tell apart by a list), and the recorder holds its reading after 280
// of them; the held request is answered late or not at all, while the
// recovery's seek reads again from the key picture before. Every picture of
// both cameras plays once and in order.
TEST_P(ProgramArchiveStandstillTest, EveryPictureOfAClockStandingStillPlaysOnce)
{
    const qint64 cameraBegin = seekTime() - PeriodMs / 2 + 3000;
    stillMs = seekTime() - PeriodMs / 2 + 1000;
    // One more than a multiple of the sequence: the pictures after it
    // follow on.
    still = 15 * Pictures + 1;
    recordings.setLoopChannelBegin(1, cameraBegin);
    recordings.setLoopStandstill(stillMs, still);
    // A request not answered: the recovery's reading holds there once more,
    // so that the recorder is silent for a few bounds.
    const int holds = GetParam().answered ? 1 : 2;
    recordings.setSlowRegion(stillMs, 3000 * kivtest::timeScale(), holds, GetParam().answered);
    recordings.setSlowRegionWithin(280);
    recordings.setLateFromHeldReading(GetParam().fromItsOwnReading);
    playThroughAHold(cameraBegin, holds);
    EXPECT_EQ(log->times().count(stillMs), still);
}

INSTANTIATE_TEST_SUITE_P(HeldRequest, ProgramArchiveStandstillTest,
                         ::testing::Values(HeldRequestCase {"LateFromItsOwnReading", true, true},
                                           HeldRequestCase {"LateFromTheSeek", true, false},
                                           HeldRequestCase {"NotAnswered", false, false}),
                         [](const ::testing::TestParamInfo<HeldRequestCase> &info) {
                             return std::string(info.param.name);
                         });

// An end marker ends only its own request's data: the player seeks near the
// end of the recordings, the recorder holds the rest of that request and its
// end marker, and the user seeks back and plays meanwhile. The held frames
// and the marker come while the new position's frames are still awaited:
// playback does not end ("Nothing to play here" is not shown), and it plays
// from the new position once its frames come.
TEST_F(ProgramArchiveTest, ALateEndMarkerOfAnEarlierSeekIsNoEnd)
{
    // Shared: the simulator reads it until the fixture stops it. The
    // recording stands still, so that its end is known.
    const auto recordedUpTo
        = std::make_shared<std::atomic<qint64>>(QDateTime::currentMSecsSinceEpoch());
    recordings.setClock([recordedUpTo] { return recordedUpTo->load(); });
    const qint64 last = *recordedUpTo - (*recordedUpTo - begin) % PeriodMs;
    recordings.setEndMarker(true);
    showArchive();
    shortBounds(1000, 500);
    openBrowser();
    // Five frames of the seek go out, then the rest and the marker are held
    // until the test ends the hold. Half a second after a key picture (one
    // every second from the loop's begin), so that the five are up to the
    // seek time and shown at once.
    recordings.setHold(5, -1);
    player->seek(begin + (last - 1000 - begin) / 1000 * 1000 + 500);
    ASSERT_TRUE(kivtest::waitUntil([&] { return log->times().size() >= 5; }));
    recordings.setAnswerFrameRequests(false);
    player->seek(seekTime());
    click(button("playX1Button"));
    recordings.endHolds();
    // A range sent after the held frames and the marker: once the stream has
    // it, it has read them.
    ASSERT_TRUE(kivtest::waitUntil([&] { return recordings.holdsEnded() == 1; }));
    const qint64 rangeEnd = last + 50;
    sim.sendTo(sim.frames(TarnFrameType::ArchiveSeek).last().session, TarnFrameType::RangeReply,
               TarnArchiveRange{QCoreTimeUtils::mSecsToLocalFileTime(begin),
                                QCoreTimeUtils::mSecsToLocalFileTime(rangeEnd)}
                   .toBody());
    qint64 next = 0;
    ASSERT_TRUE(kivtest::waitUntil([&] {
        qint64 end = 0;
        onNetwork([&] {
            QTarnArchiveStream *s = connection->archive()->playbackConnection(0)->stream();
            end = s->end();
            next = s->nextFrameTime();
        });
        return end == rangeEnd;
    }));
    EXPECT_NE(next, IfMediaStream::NoFrame);
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
    EXPECT_NE(statusLine(), QStringLiteral("Nothing to play here"));
    recordings.setAnswerFrameRequests(true);
    EXPECT_TRUE(
        kivtest::waitUntil([&] { return player->position() >= seekTime() + 1000; }, 30000))
        << "position " << player->position() - seekTime() << " ms on, state " << player->state()
        << ", " << statusLine().toStdString();
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
}

// A large key picture over a thin link: its bytes trickle in for five answer
// bounds, never pausing for long. It plays, and playback goes on after it
// on the same connection.
TEST_F(ProgramArchiveTest, ALargePictureTrickledOverAThinLinkPlays)
{
    constexpr qint64 Bound = 800;
    // The key picture one second after the one the seek starts from.
    const qint64 slow = seekTime() - PeriodMs / 2 + 1000;
    recordings.setSlowFrame(slow, 512 * 1024, 20, int(Bound * kivtest::timeScale() / 4));
    showArchive();
    shortBounds(Bound, Bound / 2);
    const int accepted = sim.acceptedCount();
    player->seek(seekTime());
    player->playMax();
    ASSERT_TRUE(kivtest::waitUntil([&] { return log->times().contains(slow + PeriodMs); }, 60000))
        << "position " << player->position() - seekTime() << " ms on, state " << player->state();
    EXPECT_TRUE(log->times().contains(slow));
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(loggedNoAnswer());
}

struct RestartCase
{
    const char *name;
    bool stopMeanwhile; // a person presses Stop while the recorder is away
};

void PrintTo(const RestartCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgramArchiveRestartTest : public ProgramArchiveTest,
                                  public ::testing::WithParamInterface<RestartCase>
{ };

// The recorder restarts with its recordings beginning after the position (it
// kept only the last minute): the tile shows the first recorded picture, the
// position is there, and playback (going on by itself, or Play after a Stop)
// plays on from there at the recorded pace, not one picture per paced wait
// across the half hour between.
TEST_P(ProgramArchiveRestartTest, PlaysAtItsPaceWhenTheRecordingNowBeginsLater)
{
    const RestartCase &c = GetParam();
    ASSERT_TRUE(playingWithQuickReconnects());

    const quint16 port = sim.port();
    sim.stop();
    ASSERT_TRUE(kivtest::waitUntil([&] { return player->isSourceAway(); }, 20000));
    if (c.stopMeanwhile) {
        click(button("stopButton"));
        EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
    }
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return statusLine() == QStringLiteral("Recorder not available, waiting for it ...");
    })) << statusLine().toStdString();

    const qint64 later = QDateTime::currentMSecsSinceEpoch() - 60000;
    recordings.setLoop(Cameras, programPictures(), H264Format, Width, Height, later, PeriodMs);
    ASSERT_TRUE(sim.start(port));
    ASSERT_TRUE(kivtest::waitUntil([&] { return log->times().contains(later); }, 20000));
    if (c.stopMeanwhile) {
        EXPECT_TRUE(kivtest::waitUntil([&] { return player->position() == later; }))
            << player->position() - later;
        EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
        EXPECT_FALSE(player->isSourceAway());
        EXPECT_TRUE(kivtest::waitUntil(
            [&] { return statusLine() == QCoreTimeUtils::timeText(later); }))
            << statusLine().toStdString();
        EXPECT_TRUE(log->pictureAfterLastText(log->times().indexOf(later)))
            << log->lastText().toStdString();
        click(button("playX1Button"));
    }
    // Twenty pictures: two seconds at their pace, half a minute had each
    // one waited for the time between the position and the recording.
    ASSERT_TRUE(kivtest::waitUntil([&] { return player->position() >= later + 2000; }, 10000))
        << "position " << player->position() - later << " ms into the recording, state "
        << player->state() << ", " << statusLine().toStdString();
    const QList<qint64> all = log->times();
    const QList<qint64> times = all.mid(all.indexOf(later));
    ASSERT_GE(times.size(), 21);
    for (qsizetype i = 1; i < times.size(); ++i)
        ASSERT_EQ(times[i] - times[i - 1], PeriodMs) << "picture " << i;
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
}

INSTANTIATE_TEST_SUITE_P(Restarts, ProgramArchiveRestartTest,
                         ::testing::Values(RestartCase {"Playing", false},
                                           RestartCase {"StoppedMeanwhile", true}),
                         [](const ::testing::TestParamInfo<RestartCase> &info) {
                             return std::string(info.param.name);
                         });

// ---- cameras at rates of their own ----

// Camera 0 records one picture a second, camera 1 one in ten seconds (its
// own run through the sequence, a key picture every ten of its pictures),
// up to the present, where the recordings end and the recorder marks the
// end (or, with recordingGoesOn, where they go on being recorded). Camera
// 0's last picture is its 7120th (the loop's last time), a predicted one;
// camera 1's is its 712th, nine seconds before, the one after its key
// picture: the last nine seconds hold camera 0's pictures only. Camera 0's
// key pictures fall on camera 1's pictures, every tenth of camera 0's.
constexpr int FasterCameraMs = 1000;
constexpr int SlowerCameraMs = 10000;
constexpr qint64 FasterCameraLastStep = 7119;

class ProgramArchiveTwoRates : public ProgramArchiveTest
{
protected:
    void serveArchive() override
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        fasterLast = now - 500;
        begin = fasterLast - FasterCameraLastStep * FasterCameraMs;
        slowerLast = fasterLast - 9 * FasterCameraMs;
        slowerKey = slowerLast - SlowerCameraMs;
        recordings.setLoopChannelPeriod(1, SlowerCameraMs);
        recordings.setLoop(Cameras, programPictures(), H264Format, Width, Height, begin,
                           FasterCameraMs);
        if (!recordingGoesOn) {
            recordings.setClock([now] { return now; });
            recordings.setEndMarker(true);
        }
        sim.addExtension(&recordings);
        sim.setCameraMasks(Cameras, Cameras);
    }

    void TearDown() override
    {
        if (slowerWatched) {
            stream(1)->unsubscribeCoded(2);
            stream(1)->codedFrameNotify()->remove(slowerLog.get(), 0);
            stream(1)->unsubscribeDecoded(TileClient + 1);
            stream(1)->frameNotify()->remove(slowerTile.get(), 0);
        }
        ProgramArchiveTest::TearDown();
    }

    // The playback connection of stream index 0 serves its stream again.
    bool playbackLoggedIn()
    {
        bool connected = false;
        onNetwork([&] {
            connected = connection->archive()->playbackConnection(0)->stream()->isConnected();
        });
        return connected;
    }

    // Camera 1's tile beside camera 0's, in the same stream.
    void watchSlowerCamera()
    {
        IfVideoStream *s = stream(1);
        ASSERT_NE(s, nullptr);
        s->codedFrameNotify()->add(slowerLog.get(), 0);
        ASSERT_TRUE(s->subscribeCoded(2, Width, Height));
        s->frameNotify()->add(slowerTile.get(), 0);
        ASSERT_TRUE(s->subscribeDecoded(TileClient + 1, Width, Height));
        slowerWatched = true;
        ASSERT_TRUE(readsCameras(Cameras));
    }

    // The tile shows the last picture handed out to it (`log`, read again
    // as pictures go on coming), decoded, and no text over it.
    static ::testing::AssertionResult showsLastPicture(const Log &log,
                                                       const kivtest::PictureLog &tile)
    {
        const auto apart = [&]() -> std::optional<qint64> {
            const QList<qint64> times = log.times();
            const QList<kivtest::PictureLog::Picture> pictures = tile.pictures();
            if (times.isEmpty() || pictures.isEmpty())
                return std::nullopt;
            return pictures.last().time - times.last();
        };
        // Decoding runs on the CPU pool.
        if (kivtest::waitUntil([&] { return tile.pictureAfterLastText() && apart() == 0; }))
            return ::testing::AssertionSuccess();
        if (!tile.pictureAfterLastText())
            return ::testing::AssertionFailure()
                << "the tile shows a text (\"" << log.lastText().toStdString()
                << "\"), not its last picture";
        if (!apart())
            return ::testing::AssertionFailure() << "no picture handed out or shown";
        return ::testing::AssertionFailure()
            << "the tile shows the picture " << *apart() << " ms from its last";
    }

    // The recordings go on at the recorder's clock (the wall clock), with
    // no end marker (set before SetUp).
    bool recordingGoesOn = false;
    qint64 fasterLast = 0;
    qint64 slowerLast = 0;
    qint64 slowerKey = 0;
    QIfPtr<Log> slowerLog {new Log};
    QIfPtr<kivtest::PictureLog> slowerTile {new kivtest::PictureLog};
    bool slowerWatched = false;
};

class ProgramArchiveTwoRatesTest : public ProgramArchiveTwoRates,
                                   public ::testing::WithParamInterface<RestartCase>
{ };

// Both cameras in one stream, sought to camera 1's last picture: the seek
// brings it and camera 0's picture after it at once, and the rest of camera
// 0's pictures, and the end, come queued. Playing on at normal speed the
// recorder restarts, and the playback connection logs in again while
// camera 0's last pictures are still queued (also with the player stopped
// meanwhile): each tile, restarted by the reconnect's texts, shows its last
// picture again, camera 1's without a picture of its own to come; playback
// then plays camera 0's to its end. Each camera's pictures are its own
// recordings' at its own pace, decoded whole.
TEST_P(ProgramArchiveTwoRatesTest, EachTileShowsItsLastPictureAfterARestartAtTheEnd)
{
    const RestartCase &c = GetParam();
    showArchive();
    watchSlowerCamera();
    quickReconnects();
    openBrowser();
    player->seek(slowerLast);
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return tile->shown(slowerLast + FasterCameraMs) && slowerTile->shown(slowerLast);
    })) << "position " << player->position() - slowerLast << " ms from the seek";
    click(button("playX1Button"));

    const quint16 port = sim.port();
    const qsizetype fasterTexts = tile->textCount();
    const qsizetype slowerTexts = slowerTile->textCount();
    sim.stop();
    if (c.stopMeanwhile)
        click(button("stopButton"));
    // Both tiles told that the recorder is gone.
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return tile->textCount() > fasterTexts && slowerTile->textCount() > slowerTexts
            && !slowerTile->pictureAfterLastText();
    }));
    ASSERT_TRUE(sim.start(port));
    ASSERT_TRUE(kivtest::waitUntil([&] { return playbackLoggedIn(); }));
    // Camera 0's last picture is still to come: the login came while it was
    // queued.
    ASSERT_LT(player->position(), fasterLast);
    EXPECT_TRUE(showsLastPicture(*slowerLog, *slowerTile));
    EXPECT_EQ(slowerLog->times().last(), slowerLast);
    EXPECT_TRUE(showsLastPicture(*log, *tile));

    // The rest at the fastest speed (unless it has played out meanwhile:
    // Play would then read again).
    if (player->state() != ArchivePlayerInterface::EndOfStream)
        click(button("playMaxButton"));
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return player->state() == ArchivePlayerInterface::EndOfStream; }))
        << "position " << player->position() - fasterLast << " ms from the end, state "
        << player->state();
    EXPECT_TRUE(showsLastPicture(*log, *tile));
    EXPECT_EQ(log->times().last(), fasterLast);
    EXPECT_TRUE(showsLastPicture(*slowerLog, *slowerTile));
    EXPECT_TRUE(picturesOnePeriodApart(*log, {slowerKey}, FasterCameraMs));
    EXPECT_TRUE(picturesOnePeriodApart(*slowerLog, {slowerKey}, SlowerCameraMs));
    EXPECT_TRUE(picturesDecodedWhole(*slowerLog, *slowerTile));
}

INSTANTIATE_TEST_SUITE_P(Restarts, ProgramArchiveTwoRatesTest,
                         ::testing::Values(RestartCase {"Playing", false},
                                           RestartCase {"StoppedMeanwhile", true}),
                         [](const ::testing::TestParamInfo<RestartCase> &info) {
                             return std::string(info.param.name);
                         });

// ---- cameras at rates of their own, recording on, across a restart ----

// Where the player stands when the recorder restarts.
enum class Standing { Paused, PlayingX1 };
// How the playback connection finds the recorder again.
enum class Comeback {
    Dropped, // back before the reconnect's first try: the login resumes the reading
    Away, // back only after a reconnect failed: the login seeks back to the position
};

struct RecordingOnCase
{
    const char *name;
    Standing standing;
    Comeback comeback;
};

void PrintTo(const RecordingOnCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgramArchiveRecordingOnTest : public ProgramArchiveTwoRates,
                                      public ::testing::WithParamInterface<RecordingOnCase>
{
public:
    ProgramArchiveRecordingOnTest() { recordingGoesOn = true; }

protected:
    // Since its last status text the tile has shown its camera's pictures
    // (one every `periodMs`) from a key picture on, each one period after
    // the one before, through `through`: its decoder, restarted by the
    // text, was handed the pictures from the key picture on again, and
    // after them none was lost or shown twice, and nothing covered them.
    ::testing::AssertionResult showsOnSinceText(const kivtest::PictureLog &tile, qint64 periodMs,
                                                qint64 through) const
    {
        QList<kivtest::PictureLog::Picture> since;
        const auto read = [&] {
            since.clear();
            for (const kivtest::PictureLog::Shown &shown : tile.sequence()) {
                if (shown.isText)
                    since.clear();
                else
                    since.append(shown.picture);
            }
            return !since.isEmpty() && since.last().time >= through;
        };
        // Decoding runs on the CPU pool.
        if (!kivtest::waitUntil(read)) {
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            if (since.isEmpty())
                return failure << "the tile shows no picture since its last text";
            return failure << "since its last text the tile shows pictures up to "
                           << since.last().time - begin << " ms into the recordings, not to "
                           << through - begin << " ms";
        }
        const std::vector<kivtest::EncodedPacket> &packets = programPackets();
        const qint64 first = since.first().time - begin;
        if (first % periodMs != 0
            || !packets[size_t(first / periodMs % qint64(packets.size()))].key)
            return ::testing::AssertionFailure()
                << "the tile's first picture since its last text (" << first
                << " ms into the recordings) is no key picture";
        for (qsizetype i = 1; i < since.size(); ++i) {
            if (since[i].time != since[i - 1].time + periodMs)
                return ::testing::AssertionFailure()
                    << "since its last text the tile shows the picture " << since[i].time - begin
                    << " ms into the recordings after the one at " << since[i - 1].time - begin
                    << " ms";
        }
        return ::testing::AssertionSuccess();
    }
};

// Both cameras in one stream, half an hour back in recordings that go on
// being recorded, paused at a picture or playing at normal speed when the
// recorder restarts. Once the playback connection has logged in again
// (resuming its reading after a dropped socket, or seeking back to the
// position after a reconnect that found the recorder away), each tile,
// restarted by the reconnect's texts, shows its picture again: paused, the
// one it showed; playing, its last, camera 1's although its next picture is
// seconds away. Playing on (Play; the fastest speed when playing), each
// camera's pictures follow on from there at its own pace, each once and
// decoded whole, camera 1's tile keeping its picture until its next one.
TEST_P(ProgramArchiveRecordingOnTest, EachTileShowsItsPictureAgainAfterTheLogin)
{
    const RecordingOnCase &c = GetParam();
    const bool paused = c.standing == Standing::Paused;
    showArchive();
    watchSlowerCamera();
    quickReconnects();
    if (c.comeback == Comeback::Dropped) {
        // The recorder is started again long before the first try (given
        // more time on a busy machine).
        onNetwork([&] {
            connection->archive()->playbackConnection(0)->setReconnectDelay(
                1000 * kivtest::timeScale());
        });
    }
    openBrowser();
    // A key picture of both cameras half an hour back; camera 1's picture
    // after it is a predicted one, as are camera 0's shown below.
    const qint64 key = begin + 500 * SlowerCameraMs;
    const qint64 slowerShown = key + SlowerCameraMs;
    const qint64 slowerNext = slowerShown + SlowerCameraMs;
    // The seek brings each camera's pictures up to the first one past the
    // position. Paused, camera 1's next picture is a second after camera
    // 0's. Playing, from just after camera 1's picture, its next one is
    // eight seconds of playback past the restart, far behind the login.
    const qint64 position = paused ? slowerNext - 1500 : slowerShown + 500;
    const qint64 fasterShown = paused ? position + 500 : slowerShown + 2 * FasterCameraMs;
    player->seek(position);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return tile->shown(position + 500) && slowerTile->shown(slowerShown); }))
        << "position " << player->position() - position << " ms from the seek";
    if (!paused) {
        click(button("playX1Button"));
        ASSERT_TRUE(kivtest::waitUntil([&] { return tile->shown(fasterShown); }))
            << "position " << player->position() - position << " ms from the seek";
    }

    const quint16 port = sim.port();
    const qsizetype fasterTexts = tile->textCount();
    const qsizetype slowerTexts = slowerTile->textCount();
    sim.stop();
    const QString away = QStringLiteral("Recorder not available");
    if (c.comeback == Comeback::Away) {
        // The tiles say so once a reconnect has failed.
        ASSERT_TRUE(kivtest::waitUntil([&] { return slowerLog->lastText().startsWith(away); }))
            << slowerLog->lastText().toStdString();
    }
    ASSERT_TRUE(sim.start(port));
    // Both tiles told that the recorder was gone, and the login back.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return tile->textCount() > fasterTexts && slowerTile->textCount() > slowerTexts; }));
    ASSERT_TRUE(kivtest::waitUntil([&] { return playbackLoggedIn(); }));
    if (c.comeback == Comeback::Dropped) {
        EXPECT_FALSE(slowerLog->texts().join(u'\n').contains(away))
            << "the reconnect found the recorder away";
    }
    // Shown again, not brought by a picture of its own: camera 1's next one
    // is not due.
    EXPECT_TRUE(showsLastPicture(*slowerLog, *slowerTile));
    EXPECT_EQ(slowerLog->times().last() - begin, slowerShown - begin)
        << "camera 1's tile shows a picture again only with its next one";
    EXPECT_TRUE(showsLastPicture(*log, *tile));
    if (paused) {
        EXPECT_EQ(log->times().last() - begin, fasterShown - begin);
        EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
    } else {
        EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
    }

    click(button(paused ? "playX1Button" : "playMaxButton"));
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return slowerTile->shown(slowerNext) && tile->shown(slowerNext + FasterCameraMs);
    })) << "position " << player->position() - slowerNext << " ms from camera 1's next picture";
    click(button("stopButton"));
    EXPECT_TRUE(showsOnSinceText(*slowerTile, SlowerCameraMs, slowerNext));
    EXPECT_TRUE(showsOnSinceText(*tile, FasterCameraMs, slowerNext + FasterCameraMs));
    EXPECT_TRUE(picturesOnePeriodApart(*log, {key}, FasterCameraMs));
    EXPECT_TRUE(picturesOnePeriodApart(*slowerLog, {key}, SlowerCameraMs));
    EXPECT_TRUE(picturesDecodedWhole(*slowerLog, *slowerTile));
}

INSTANTIATE_TEST_SUITE_P(
    Restarts, ProgramArchiveRecordingOnTest,
    ::testing::Values(RecordingOnCase {"PausedDropped", Standing::Paused, Comeback::Dropped},
                      RecordingOnCase {"PausedAway", Standing::Paused, Comeback::Away},
                      RecordingOnCase {"PlayingDropped", Standing::PlayingX1, Comeback::Dropped},
                      RecordingOnCase {"PlayingAway", Standing::PlayingX1, Comeback::Away}),
    [](const ::testing::TestParamInfo<RecordingOnCase> &info) {
        return std::string(info.param.name);
    });

// ---- what the tile and the status line say ----

enum class Story { StoppedWhileWaiting, Silent, RefusedAfterSilence, OtherCameraWhileAway };

struct StoryCase
{
    const char *name;
    Story story;
};

void PrintTo(const StoryCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgramArchiveStoryTest : public ProgramArchiveTest,
                                public ::testing::WithParamInterface<StoryCase>
{
protected:
    // Cameras at thirty pictures a second: what a stream has read ahead
    // (QTarnArchiveStream::RefillFrames pictures) plays out in about three
    // seconds rather than ten, and the waits the stories tell of begin once
    // it has.
    static constexpr int StoryPeriodMs = 33;
    void serveArchive() override
    {
        begin = recordings.serveRecentLoop(sim, Cameras, Cameras, programPictures(), H264Format,
                                           Width, Height, StoryPeriodMs, Hours);
    }

    void setAnswerTimeout(qint64 ms)
    {
        onNetwork([&] {
            for (int j = 0; j < QTarnArchive::StreamCount; ++j)
                connection->archive()->playbackConnection(j)->setAnswerTimeout(ms);
        });
    }
    QTarnArchiveStream *playbackStream() const
    {
        return connection->archive()->playbackConnection(0)->stream();
    }
};

// The tile and the status line tell one story while playback waits: a
// stopped player waits for nothing, a recorder that stops answering is named
// as such in both places (and playback goes on once it answers), a refused
// login after that says so on the tile, and a camera chosen while the
// recorder is away waits for the recorder like the one before.
TEST_P(ProgramArchiveStoryTest, TileAndStatusLineAgree)
{
    const StoryCase &c = GetParam();
    const QString noAnswer = QStringLiteral("No answer from the recorder");
    const QString away = QStringLiteral("Recorder not available, waiting for it ...");
    ASSERT_TRUE(playingWithQuickReconnects());

    switch (c.story) {
    case Story::StoppedWhileWaiting:
        // Long enough for the wait to outlast the test.
        setAnswerTimeout(600000);
        recordings.setAnswerFrameRequests(false);
        ASSERT_TRUE(kivtest::waitUntil(
            [&] { return statusLine() == QStringLiteral("Waiting for data ..."); }, 20000))
            << statusLine().toStdString();
        click(button("stopButton"));
        EXPECT_TRUE(kivtest::waitUntil(
            [&] { return statusLine() == QCoreTimeUtils::timeText(player->position()); }))
            << statusLine().toStdString();
        EXPECT_TRUE(player->isSyncing());
        break;
    case Story::Silent:
    case Story::RefusedAfterSilence: {
        // Silent: not even the probe of the recorded range is answered.
        shortBounds(1000, 500);
        sim.setSilentAfterLogin(true);
        ASSERT_TRUE(kivtest::waitUntil([&] { return log->lastText() == noAnswer; }, 20000))
            << log->lastText().toStdString();
        EXPECT_TRUE(kivtest::waitUntil([&] { return statusLine() == noAnswer; }))
            << statusLine().toStdString();
        EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
        if (c.story == Story::RefusedAfterSilence) {
            sim.setLoginResult(TarnLoginReply::AccessDenied);
            const QString refused = TarnProtocol::loginResultText(TarnLoginReply::AccessDenied);
            EXPECT_TRUE(kivtest::waitUntil([&] { return log->lastText() == refused; }))
                << log->lastText().toStdString();
            EXPECT_TRUE(kivtest::waitUntil([&] { return statusLine() != noAnswer; }));
            break;
        }
        const qint64 left = player->position();
        sim.setSilentAfterLogin(false);
        EXPECT_TRUE(kivtest::waitUntil([&] { return player->position() >= left + 1000; }, 20000))
            << "position " << player->position() - left << " ms on";
        EXPECT_TRUE(kivtest::waitUntil(
            [&] { return statusLine() == QCoreTimeUtils::timeText(player->position()); }))
            << statusLine().toStdString();
        EXPECT_NE(log->lastText(), noAnswer);
        break;
    }
    case Story::OtherCameraWhileAway: {
        // Reconnects at the usual pace: the stream is away between two tries.
        onNetwork([&] {
            for (int j = 0; j < QTarnArchive::StreamCount; ++j)
                connection->archive()->playbackConnection(j)->setReconnectDelay(3000);
        });
        sim.stop();
        ASSERT_TRUE(kivtest::waitUntil([&] { return player->isSourceAway(); }, 20000));
        IfVideoStream *other = stream(1);
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(other->subscribeCoded(2, Width, Height));
        ASSERT_TRUE(stream(0)->unsubscribeCoded(1));
        ASSERT_TRUE(stream(0)->unsubscribeDecoded(TileClient));
        qint64 next = 0;
        ASSERT_TRUE(kivtest::waitUntil([&] {
            quint32 mask = 0;
            onNetwork([&] {
                mask = playbackStream()->channelMask();
                next = playbackStream()->nextFrameTime();
            });
            return mask == 2u;
        }));
        EXPECT_EQ(next, IfMediaStream::SourceAway);
        EXPECT_TRUE(player->isSourceAway());
        EXPECT_TRUE(kivtest::waitUntil([&] { return statusLine() == away; }))
            << statusLine().toStdString();
        other->unsubscribeCoded(2);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stories, ProgramArchiveStoryTest,
    ::testing::Values(StoryCase {"StoppedWhileWaiting", Story::StoppedWhileWaiting},
                      StoryCase {"Silent", Story::Silent},
                      StoryCase {"RefusedAfterSilence", Story::RefusedAfterSilence},
                      StoryCase {"OtherCameraWhileAway", Story::OtherCameraWhileAway}),
    [](const ::testing::TestParamInfo<StoryCase> &info) { return std::string(info.param.name); });

// ---- a freshly opened archive browser ----

// Play before anyone picked a time: the browser plays from where it stands
// (the first recording in the day it shows), not "Waiting for data ...".
TEST_F(ProgramArchiveTest, PlayInAFreshBrowserPlaysFromWhereItStands)
{
    watchCamera();
    openBrowser();
    waitForPlayback();
    ASSERT_EQ(player->position(), 0);
    click(button("playX1Button"));
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return player->position() >= begin + 2000; }, 20000))
        << "position " << player->position() << ", state " << player->state() << ", "
        << statusLine().toStdString();
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayX1);
    EXPECT_TRUE(playX1Lit());
    const QList<qint64> times = log->times();
    ASSERT_FALSE(times.isEmpty());
    EXPECT_EQ(times.first(), begin); // the recording's first picture
}

// ---- the last picture's span, the live edge ----

struct SpanCase
{
    const char *name;
    int periodMs; // one picture in that long
    bool othersRecordOn; // camera 0's recordings end while camera 1 records on
};

void PrintTo(const SpanCase &c, std::ostream *os)
{
    *os << c.name;
}

// The program's archive recorded at the case's rate, each picture counted
// with its own span (the range ending a picture interval after the last
// picture, the map marking that interval), no end marker.
class ProgramArchiveSpanTest : public ProgramArchiveTest,
                               public ::testing::WithParamInterface<SpanCase>
{
protected:
    void serveArchive() override
    {
        begin = recordings.serveRecentLoop(sim, Cameras, Cameras, programPictures(), H264Format,
                                           Width, Height, GetParam().periodMs, Hours);
        recordings.setFrameSpan(GetParam().periodMs);
    }
};

// Playback that reaches the end of the recordings (all of them, or camera
// 0's while camera 1 records on), at 30 and 10 pictures a second and at one
// picture in 2, 5 and 10 s, ends at the last picture on the recorder's word
// after a bound, without "No answer from the recorder" and without a
// reconnect.
TEST_P(ProgramArchiveSpanTest, PlaybackEndsWhereTheRecorderCountsTheLastPicturesSpan)
{
    const SpanCase &c = GetParam();
    // At least three pictures before the end.
    const qint64 lead = std::max<qint64>(1000, 3 * c.periodMs);
    // Shared: the simulator reads it until the fixture stops it.
    const auto recordedUpTo
        = std::make_shared<std::atomic<qint64>>(QDateTime::currentMSecsSinceEpoch());
    qint64 from = 0;
    qint64 end = 0;
    if (c.othersRecordOn) {
        from = seekTime();
        end = seekTime() + lead;
        recordings.setLoopChannelEnd(0, end);
    } else {
        recordings.setClock([recordedUpTo] { return recordedUpTo->load(); });
        end = *recordedUpTo;
        from = end - lead;
    }
    const qint64 last = end - (end - begin) % c.periodMs;
    showArchive();
    shortBounds(1000, 500);
    quickLiveEdge();
    openBrowser();
    const int accepted = sim.acceptedCount();
    player->seek(from);
    click(button("playMaxButton"));
    expectEndAtLastPicture(from, last, accepted, quickEndWithinMs(c.periodMs));
}

INSTANTIATE_TEST_SUITE_P(Recorders, ProgramArchiveSpanTest,
                         ::testing::Values(SpanCase {"AllRecordingsEnd", PeriodMs, false},
                                           SpanCase {"OthersRecordOn", PeriodMs, true},
                                           SpanCase {"ThirtyASecond", 33, false},
                                           SpanCase {"OnePictureIn2s", 2000, false},
                                           SpanCase {"OnePictureIn5s", 5000, false},
                                           SpanCase {"OnePictureIn10s", 10000, false},
                                           SpanCase {"OnePictureIn10sOthersRecordOn", 10000,
                                                     true}),
                         [](const ::testing::TestParamInfo<SpanCase> &info) {
                             return std::string(info.param.name);
                         });

class ProgramArchiveSlowRecorderTest : public ProgramArchiveSpanTest
{ };

// A slow recorder at the case's rate: its archive side holds the frames
// after the fifteenth it sends for 24 bounds, while it answers the range
// request and seeks and its recordings go on for half an hour. Playback is
// recovered, never ended: it waits for data with the last picture shown
// (never "No answer from the recorder": the recorder answers) and goes on by
// itself after the hold, each picture once and in order, on the same
// connection. Meanwhile the range and the map are asked at the recovery's
// growing interval (after 1, 3, 7 and 15 bounds), not at every bound.
TEST_P(ProgramArchiveSlowRecorderTest, IsRecoveredNotEnded)
{
    const int period = GetParam().periodMs;
    constexpr int HoldBounds = 24;
    showArchive();
    shortBounds(300, 150);
    openBrowser();
    const int accepted = sim.acceptedCount();
    const int ranges = sim.frameCount(TarnFrameType::RangeRequest, TarnSimRole::Second);
    const int maps = sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media);
    recordings.setHold(15, HoldBounds * 300 * kivtest::timeScale());
    player->seek(seekTime());
    click(button("playMaxButton"));

    ASSERT_TRUE(waitUntilOverdue(30000)) << "position " << player->position() - seekTime()
                                         << " ms on, state " << player->state() << ", "
                                         << statusLine().toStdString();
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return statusLine() == QStringLiteral("Waiting for data ..."); }))
        << statusLine().toStdString();
    const qint64 held = player->position();
    ASSERT_TRUE(kivtest::waitUntil([&] { return player->position() >= held + 3 * period; }, 60000))
        << "position " << player->position() - held << " ms on, state " << player->state()
        << ", " << statusLine().toStdString();
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayMax);
    const int rangesAsked
        = sim.frameCount(TarnFrameType::RangeRequest, TarnSimRole::Second) - ranges;
    const int mapsAsked = sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media) - maps;
    EXPECT_LE(rangesAsked, 5) << mapsAsked << " maps";
    EXPECT_LE(mapsAsked, 5) << rangesAsked << " ranges";
    EXPECT_GE(mapsAsked, 1) << rangesAsked << " ranges";
    const QList<qint64> times = log->times();
    ASSERT_FALSE(times.isEmpty());
    EXPECT_GT(times.last(), held);
    for (qsizetype i = 1; i < times.size(); ++i)
        ASSERT_EQ(times[i] - times[i - 1], period) << "picture " << i;
    EXPECT_EQ(log->textCount(QTarnLink::noAnswerText()), 0);
    EXPECT_EQ(sim.acceptedCount(), accepted);
    recordings.setHold(0, 0);
}

INSTANTIATE_TEST_SUITE_P(Recorders, ProgramArchiveSlowRecorderTest,
                         ::testing::Values(SpanCase {"ThirtyASecond", 33, false},
                                           SpanCase {"OnePictureIn2s", 2000, false},
                                           SpanCase {"OnePictureIn5s", 5000, false},
                                           SpanCase {"OnePictureIn10s", 10000, false}),
                         [](const ::testing::TestParamInfo<SpanCase> &info) {
                             return std::string(info.param.name);
                         });

// ---- a camera slower than its last picture's span tells ----

// One picture in 20 s, a camera that the export below reads to its end.
constexpr int SlowPeriodMs = 20000;
// One picture in 40 s: slower than the slowest rate whose end the last
// picture's span tells (TarnRecordingsAfter::MaxSpanMs). Its recorder counts
// the last picture's whole span (the range ending 40 s after it, the map
// marking that time) and records no more: whether the recordings go on
// cannot be told, while the recorder answers every question.
constexpr int UntoldPeriodMs = 40000;

class ProgramArchiveSlowCameraTest : public ProgramArchiveTest
{
protected:
    void serveArchive() override
    {
        begin = recordings.serveRecentLoop(sim, Cameras, Cameras, programPictures(), H264Format,
                                           Width, Height, UntoldPeriodMs, Hours);
        recordings.setFrameSpan(UntoldPeriodMs);
        // Picture 180 is the last one.
        last = begin + Hours * 3600000;
        recordings.setClock([end = last + UntoldPeriodMs / 2] { return end; });
    }
    qint64 last = 0;
};

// Played at the fastest speed up to the last picture and on: the player
// waits there, the tile keeping the last picture (no text over it, none
// saying "No answer from the recorder") and the status line saying "Waiting
// for data ...", also bounds after the recorder would have been named; Stop
// ends the wait, and the status line shows the position.
TEST_F(ProgramArchiveSlowCameraTest, PlaybackPastTheLastPictureWaitsWithItShown)
{
    const QString waiting = QStringLiteral("Waiting for data ...");
    showArchive();
    shortBounds(1000, 500);
    openBrowser();
    const int accepted = sim.acceptedCount();
    player->seek(last - 2 * UntoldPeriodMs - 1000);
    click(button("playMaxButton"));
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return !log->times().isEmpty() && log->times().last() == last; }, 20000))
        << "position " << player->position() - last << " ms from the last picture";
    ASSERT_TRUE(waitUntilOverdue());
    EXPECT_TRUE(kivtest::waitUntil([&] { return statusLine() == waiting; }))
        << statusLine().toStdString();
    // A recovery's bound later it still waits, and says so.
    int bounds = 0;
    ASSERT_TRUE(kivtest::waitUntil(
        [&] {
            onNetwork([&] {
                bounds = connection->archive()->playbackConnection(0)->stream()->stallCount();
            });
            return bounds > QTarnArchiveConnection2::StallBounds;
        },
        30000));
    kivtest::pumpFor(3 * QArchMapBarWidget::PositionPollMs);
    EXPECT_EQ(statusLine().toStdString(), waiting.toStdString());
    EXPECT_EQ(log->textCount(QTarnLink::noAnswerText()), 0);
    EXPECT_TRUE(log->pictureAfterLastText(log->times().indexOf(last)))
        << log->lastText().toStdString();
    EXPECT_TRUE(stream(0)->flag()); // the tile's busy indicator
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayMax);
    EXPECT_EQ(player->position(), last);

    click(button("stopButton"));
    EXPECT_TRUE(
        kivtest::waitUntil([&] { return statusLine() == QCoreTimeUtils::timeText(last); }))
        << statusLine().toStdString();
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(loggedNoAnswer());
}


struct ExportCase
{
    const char *name;
    qint64 fromMs; // after the recording's begin
    qint64 lengthMs;
    int packets; // from the key picture at or before the start to the last picture before the end
    int keys;
};

// The program's archive with the export's side of the recorder in front of
// it: the recordings end at `now` (the recorder's clock stands still unless
// an export makes it record on).
class ProgramExportTest : public ProgramArchiveTest
{
protected:
    void serveArchive() override
    {
        now = QDateTime::currentMSecsSinceEpoch();
        begin = now - Hours * 3600000;
        recordings.setLoop(Cameras, programPictures(), H264Format, Width, Height, begin, PeriodMs);
        exporter.recordOn(0, [this] { return now; });
        sim.addExtension(&exporter);
        sim.setCameraMasks(Cameras, Cameras);
    }

    // Exports camera 1 from `fromMs` to `toMs` into out/`base`.avi; the
    // export's finish text, empty when none came.
    QString exportRange(qint64 fromMs, qint64 toMs, const QString &base)
    {
        const QString object = info->itemKey(QStringLiteral("object.tarnAviExport.0"));
        QIfPtr<IfObjectProxy> proxy = app->object(object);
        if (!proxy || !kivtest::waitUntil([&] { return proxy->isConnected(); }))
            return {};
        const qsizetype before = log->finished().size();
        proxy->messageNotify()->add(log.get(), 0);
        auto command = app->create<IfTarnExportAviStart>();
        auto *request = static_cast<QTarnExportAviStartRequest *>(command->request());
        request->camera = 1;
        request->path = filePath(QStringLiteral("out"));
        request->baseName = base;
        request->fps = Fps;
        request->startTime = fromMs;
        request->endTime = toMs;
        const bool started = app->execute(object, command.get()) == 1;
        const bool finished = started && kivtest::waitUntil([&] {
            return log->finished().size() > before;
        }, 20000);
        proxy->messageNotify()->remove(log.get(), 0);
        return finished ? log->finished().last() : QString();
    }

    // Short answer and probe bounds on the export and its map query, scaled
    // with the tests' time: an export that gives up waits GiveUpBounds of
    // them.
    void shortExportBounds()
    {
        const int scale = kivtest::timeScale();
        onNetwork([&] {
            QTarnAviExportConnection *exportConnection
                = connection->archive()->exportConnection();
            exportConnection->setAnswerTimeout(500 * scale);
            exportConnection->setProbeTimeout(250 * scale);
            exportConnection->recordingsQuery()->setAnswerTimeout(500 * scale);
            exportConnection->recordingsQuery()->setProbeTimeout(250 * scale);
        });
    }

    TarnSimExport exporter {&sim, &recordings};
    qint64 now = 0;
};

class ProgramArchiveExportTest : public ProgramExportTest,
                                 public ::testing::WithParamInterface<ExportCase>
{ };

// An export never waits for the future: the range the dialog proposes ends
// in the future, and the recorder records on while the export runs (a
// picture for every frame the export asks for). The export ends where the
// recordings ended when it started, and says so; a range wholly after them
// has nothing, at once.
TEST_F(ProgramExportTest, AnExportNeverWaitsForTheFuture)
{
    exporter.recordOn(PeriodMs, [this] { return now; });
    const QString nowText
        = QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const struct
    {
        const char *name;
        qint64 fromMs; // after now
        qint64 toMs;
        QString text;
        int packets; // -1: no file
    } cases[] = {
        // From the key picture ten seconds ago to the last one, at now.
        {"into_the_future", -10000, 600000,
         QStringLiteral("Export success. The recordings end at %1.").arg(nowText), 101},
        {"up_to_now", -2000, 0, QStringLiteral("Export success"), 20},
        {"wholly_in_the_future", 60000, 120000,
         QStringLiteral("Nothing was recorded between the start and the end."), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QString::fromLatin1(c.name);
        EXPECT_EQ(exportRange(now + c.fromMs, now + c.toMs, base).toStdString(),
                  c.text.toStdString());
        const QString file = filePath(QStringLiteral("out/") + base + QStringLiteral(".avi"));
        if (c.packets < 0) {
            EXPECT_FALSE(QFile::exists(file));
            continue;
        }
        EXPECT_EQ(kivtest::readAvi(file).packets, c.packets);
    }
    EXPECT_GT(exporter.recordedOnMs(), 0);
}

TEST_P(ProgramArchiveExportTest, ExportsTheRangeIntoAnAviFile)
{
    const ExportCase &c = GetParam();
    EXPECT_EQ(exportRange(begin + c.fromMs, begin + c.fromMs + c.lengthMs, QStringLiteral("export")),
              QStringLiteral("Export success"));
    const kivtest::AviContents avi = kivtest::readAvi(filePath(QStringLiteral("out/export.avi")));
    ASSERT_TRUE(avi.ok);
    EXPECT_EQ(avi.packets, c.packets);
    EXPECT_EQ(avi.keyPackets, c.keys);
}

// Pictures every 100 ms from the recording's begin, a key picture every tenth.
INSTANTIATE_TEST_SUITE_P(Ranges, ProgramArchiveExportTest,
                         ::testing::Values(
                             // Pictures 36000 (a key) to 36022.
                             ExportCase {"OneHourIn", 3600000 + 250, 2000, 23, 3},
                             // From the first picture on: pictures 0 to 9 (10
                             // lies at the end).
                             ExportCase {"FromBeforeTheBegin", -5000, 6000, 10, 1},
                             // From the key picture 36010 to 36020.
                             ExportCase {"FromTheMiddleOfASecond", 3600000 + 1550, 500, 11, 2}),
                         [](const ::testing::TestParamInfo<ExportCase> &info) {
                             return std::string(info.param.name);
                         });

// A recorder that counts the last picture's own span (its range ending a
// picture interval after the last picture, its map marking that interval),
// no end marker. An export from four seconds before the end of the
// recordings to two seconds after it finishes after the first bound with
// where the recordings end and every picture up to the last; one of camera 1,
// whose recordings ended ten seconds before while camera 0 records on, ends
// there complete (the map, not the range, tells).
TEST_F(ProgramExportTest, AnExportPastTheEndFinishesWhenTheRecorderCountsTheLastPicturesSpan)
{
    recordings.setFrameSpan(PeriodMs);
    shortExportBounds();
    const qint64 last = now - (now - begin) % PeriodMs;
    const QString lastText
        = QDateTime::fromMSecsSinceEpoch(last).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_EQ(exportRange(last - 4000, last + 2000, QStringLiteral("past_the_end")).toStdString(),
              QStringLiteral("Export success. The recordings end at %1.").arg(lastText).toStdString());
    // From the key picture at or before the start to the last picture.
    const kivtest::AviContents avi = kivtest::readAvi(filePath(QStringLiteral("out/past_the_end.avi")));
    EXPECT_GE(avi.packets, 41);
    EXPECT_LE(avi.packets, 50);

    recordings.setLoopChannelEnd(1, last - 10000);
    EXPECT_EQ(exportRange(last - 14000, last - 8000, QStringLiteral("camera_ended")).toStdString(),
              "Export success");
    const kivtest::AviContents ended = kivtest::readAvi(filePath(QStringLiteral("out/camera_ended.avi")));
    EXPECT_GE(ended.packets, 41);
    EXPECT_LE(ended.packets, 50);
}

// The export's side of a camera slower than the last frame's span allows
// for: one picture in 40 s up to now (picture 180, a key picture, is the last
// one), the last picture's whole span counted.
class ProgramSlowCameraExportTest : public ProgramExportTest
{
protected:
    static constexpr int SlowerPeriodMs = 40000;

    void serveArchive() override
    {
        now = QDateTime::currentMSecsSinceEpoch();
        begin = now - Hours * 3600000;
        recordings.setLoop(Cameras, programPictures(), H264Format, Width, Height, begin,
                           SlowerPeriodMs);
        recordings.setFrameSpan(SlowerPeriodMs);
        exporter.recordOn(0, [this] { return now; });
        sim.addExtension(&exporter);
        sim.setCameraMasks(Cameras, Cameras);
    }
};

// Exported from a minute before the last picture, or with the last picture
// alone in the range, to a minute after it: the recorder answers every probe
// and its range and map show time recorded after the last picture's span
// (its own span as the recorder counts it), and no picture comes. The export
// gives up saying that the recorder did not say whether the camera's
// recordings go on (never "No answer from the recorder", nor that the camera
// has more), its file incomplete and ending at the last picture, every
// picture from the key picture at or before the start on in it.
TEST_F(ProgramSlowCameraExportTest, AnExportPastTheEndSaysThatItCannotTellWhetherTheRecordingsGoOn)
{
    shortExportBounds();
    const qint64 last = now;
    const QString text
        = QStringLiteral("The recorder did not say whether the camera's recordings go on: the "
                         "export is incomplete. The file ends at %1.")
              .arg(QDateTime::fromMSecsSinceEpoch(last).toString(
                  QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    const struct
    {
        const char *name;
        qint64 beforeMs; // the start, before the last picture
        int packets;
    } cases[] = {
        // Pictures 179 and 180 in the range, from the key picture 170 on.
        {"a_minute_before", 60000, 11},
        // The key picture 180 alone.
        {"the_last_picture_alone", 10000, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QString::fromLatin1(c.name);
        EXPECT_EQ(exportRange(last - c.beforeMs, last + 60000, base).toStdString(),
                  text.toStdString());
        EXPECT_EQ(kivtest::readAvi(filePath(QStringLiteral("out/") + base + QStringLiteral(".avi")))
                      .packets,
                  c.packets);
    }
}

} // namespace
