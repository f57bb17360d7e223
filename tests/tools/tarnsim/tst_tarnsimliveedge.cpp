// kivtest: shards 18, waits (a long run of whole-program cases at the live edge, paced by the simulated recorder)

#include "tests/tools/tarnsim/programfollowtest.h"

#include <iostream>

namespace {

using namespace programarchivetest;

struct LiveEdgeCase
{
    const char *name;
    bool keepsRequestOpen; // the recorder sends frames as it records them
};

void PrintTo(const LiveEdgeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgramArchiveLiveEdgeTest : public ProgramArchiveTest,
                                   public ::testing::WithParamInterface<LiveEdgeCase>
{ };

// Playing at the fastest speed from three seconds back into the present of
// cameras that record on: playback reaches the present and follows it,
// each picture once and in order, whether the recorder answers a frame
// request at its live edge with what it has or keeps it open and sends the
// pictures as it records them. The answer bound is ten minutes long (a
// freeze of a bound would outlast the test). The status line shows the
// position; no "No answer from the recorder", no reconnect.
TEST_P(ProgramArchiveLiveEdgeTest, PlayingIntoThePresentKeepsUp)
{
    recordings.setOpenRequestsAtLiveEdge(GetParam().keepsRequestOpen);
    showArchive();
    shortBounds(600000, 500);
    openBrowser();
    const int accepted = sim.acceptedCount();
    const qint64 from = QDateTime::currentMSecsSinceEpoch() - 3000;
    player->seek(from);
    click(button("playMaxButton"));
    // Three seconds past the time Play was pressed: recorded after playback
    // had reached the present.
    const qint64 later = QDateTime::currentMSecsSinceEpoch() + 3000;
    ASSERT_TRUE(kivtest::waitUntil([&] { return player->position() >= later; }, 20000))
        << "position " << player->position() - later << " ms from the goal, state "
        << player->state() << ", " << statusLine().toStdString();
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayMax);
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return statusLine() == QCoreTimeUtils::timeText(player->position());
    })) << statusLine().toStdString();
    const QList<qint64> times = log->times();
    ASSERT_FALSE(times.isEmpty());
    EXPECT_LE(times.first(), from);
    for (qsizetype i = 1; i < times.size(); ++i)
        ASSERT_EQ(times[i] - times[i - 1], PeriodMs) << "picture " << i;
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(loggedNoAnswer());
}

INSTANTIATE_TEST_SUITE_P(Recorders, ProgramArchiveLiveEdgeTest,
                         ::testing::Values(LiveEdgeCase {"AnswersWithWhatItHas", false},
                                           LiveEdgeCase {"KeepsRequestOpen", true}),
                         [](const ::testing::TestParamInfo<LiveEdgeCase> &info) {
                             return std::string(info.param.name);
                         });


// Playing at the fastest speed into the present of a camera that records on
// at one picture in 1 to 20 s: from the first picture of the present on,
// each new picture shows within about 2 s (recorder time) of being recorded
// (the position lags the recorder's clock by its interval and that, at
// most), whether the
// recorder answers a request at its live edge with what it has or keeps it
// open, whether its range counts the last picture's span or not, and whatever
// the recorder's clock says (minutes or hours off the viewer's). Every
// picture once and in order, at the default answer bound (in the recorder's
// time: its own check must not end a camera at the live edge); no "No answer
// from the recorder", no reconnect.
TEST_P(ProgramArchiveFollowTest, EachNewPictureShowsSoonAfterItIsRecorded)
{
    const FollowCase &c = GetParam();
    followAtDefaultBounds();
    const int accepted = sim.acceptedCount();
    const qint64 pressed = playFromTwoIntervalsBack(c.periodMs);
    ASSERT_TRUE(picturesShownAfter(pressed, 3, c.periodMs));
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayMax);
    ASSERT_TRUE(picturesOnePeriodApart(c.periodMs));
    expectShownWithin(pressed, freshWithinMs());
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(loggedNoAnswer());
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, ProgramArchiveFollowTest,
    ::testing::Values(FollowCase {"OnePictureIn2s", 2000, false, false},
                      FollowCase {"OnePictureIn2sSpan", 2000, false, true},
                      FollowCase {"OnePictureIn2sOpen", 2000, true, false},
                      FollowCase {"OnePictureIn2sOpenSpan", 2000, true, true},
                      FollowCase {"OnePictureIn5s", 5000, false, false},
                      FollowCase {"OnePictureIn5sSpan", 5000, false, true},
                      FollowCase {"OnePictureIn5sOpen", 5000, true, false},
                      FollowCase {"OnePictureIn5sOpenSpan", 5000, true, true},
                      FollowCase {"OnePictureIn10s", 10000, false, false},
                      FollowCase {"OnePictureIn10sSpan", 10000, false, true},
                      FollowCase {"OnePictureIn10sOpen", 10000, true, false},
                      FollowCase {"OnePictureIn10sOpenSpan", 10000, true, true},
                      FollowCase {"OnePictureIn20s", 20000, false, false},
                      FollowCase {"OnePictureIn20sSpan", 20000, false, true},
                      FollowCase {"OnePictureIn20sClocksApart", 20000, false, false, 9000},
                      FollowCase {"OnePictureIn20sViewer10sAhead", 20000, false, false, 10000},
                      // The recorder's clock minutes or hours off the viewer's
                      // (another zone, or never set): the next picture is
                      // asked for when it is due by the recorder's clock.
                      FollowCase {"OnePictureIn1sRecorder1hAhead", 1000, false, false, -Hour},
                      FollowCase {"OnePictureIn5sRecorder5minBehind", 5000, false, false, Minutes5},
                      FollowCase {"OnePictureIn10sSpanRecorder1hBehind", 10000, false, true, Hour},
                      FollowCase {"OnePictureIn20sRecorder1hBehind", 20000, false, false, Hour},
                      FollowCase {"OnePictureIn20sSpanRecorder5minAhead", 20000, false, true,
                                  -Minutes5}),
    [](const ::testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });

class ProgramArchiveClockStepTest : public ProgramArchiveFollowTest
{ };

// Playing into the present, the viewer's own wall clock is set forward or
// back by minutes or an hour (a user, an NTP step) once the first picture
// of the present has shown: the camera is followed on, each new picture
// shows within about 2 s (recorder time) of being recorded, and nothing
// ends. Only what the recorder shows and the viewer's steady clock time the
// live edge.
TEST_P(ProgramArchiveClockStepTest, SettingTheViewersClockEndsNothing)
{
    const FollowCase &c = GetParam();
    followAtDefaultBounds();
    const int accepted = sim.acceptedCount();
    const qint64 pressed = playFromTwoIntervalsBack(c.periodMs);
    ASSERT_TRUE(picturesShownAfter(pressed, 1, c.periodMs));
    const qint64 stepped = recorderNow();
    stepViewerClock(c.stepMs);
    ASSERT_TRUE(picturesShownAfter(stepped, 3, c.periodMs));
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayMax);
    EXPECT_FALSE(statusLines.contains(QStringLiteral("Nothing to play here")));
    ASSERT_TRUE(picturesOnePeriodApart(c.periodMs));
    expectShownWithin(stepped, freshWithinMs());
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(loggedNoAnswer());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ProgramArchiveClockStepTest,
    ::testing::Values(FollowCase {"OnePictureIn5s5minForward", 5000, false, false, 0, Minutes5},
                      FollowCase {"OnePictureIn20s1hForward", 20000, false, false, 0, Hour},
                      FollowCase {"OnePictureIn20sSpan5minForward", 20000, false, true, 0,
                                  Minutes5},
                      FollowCase {"OnePictureIn5s1hBack", 5000, false, false, 0, -Hour},
                      FollowCase {"OnePictureIn20sRecorder5minAhead1hBack", 20000, false, false,
                                  -Minutes5, -Hour},
                      FollowCase {"OnePictureIn1s5minForward", 1000, false, false, 0, Minutes5}),
    [](const ::testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });

class ProgramArchiveLateAnswerTest : public ProgramArchiveFollowTest
{ };

// A recorder that answers its range, seek and map questions seconds late,
// from the first seek on or from the middle of playback: a camera that
// records on is followed into the present, never ended, each new picture
// shown within the answer's delay and about 2 s (recorder time) of being
// recorded.
TEST_P(ProgramArchiveLateAnswerTest, ACameraIsFollowedWhenTheRecorderAnswersLate)
{
    const FollowCase &c = GetParam();
    const auto late = [&] {
        if (c.rangeOnly)
            recordings.setRangeDelay(int(c.answerDelayMs / Speed));
        else
            recordings.setAnswerDelay(int(c.answerDelayMs / Speed));
    };
    // Range answers late from the first on: the login's too.
    if (c.lateFromStart && c.rangeOnly)
        late();
    followAtDefaultBounds();
    const int accepted = sim.acceptedCount();
    if (c.lateFromStart && !c.rangeOnly)
        late();
    const qint64 pressed = recorderNow();
    player->seek(c.soughtAtThePresent ? pressed : pressed - 2 * c.periodMs);
    click(button("playMaxButton"));
    qint64 from = pressed;
    if (!c.lateFromStart) {
        ASSERT_TRUE(picturesShownAfter(pressed, 1, c.periodMs));
        from = recorderNow();
        late();
    }
    ASSERT_TRUE(picturesShownAfter(from, 3, c.periodMs + c.answerDelayMs));
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayMax);
    EXPECT_FALSE(statusLines.contains(QStringLiteral("Nothing to play here")));
    ASSERT_TRUE(picturesOnePeriodApart(c.periodMs));
    // Range answers alone late: a picture the frames bring before its range
    // shows may wait for the next ask's answer, up to an interval later.
    expectShownWithin(from, c.answerDelayMs + freshWithinMs() + (c.rangeOnly ? c.periodMs : 0));
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(loggedNoAnswer());
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, ProgramArchiveLateAnswerTest,
    ::testing::Values(
        FollowCase {"OnePictureIn20s1sLate", 20000, false, false, 0, 0, 1000, true},
        FollowCase {"OnePictureIn20s9sLateFromTheMiddle", 20000, false, false, 0, 0, 9000, false},
        FollowCase {"OnePictureIn20sSpan11sLate", 20000, false, true, 0, 0, 11000, true},
        FollowCase {"OnePictureIn10s5sLate", 10000, false, false, 0, 0, 5000, true},
        FollowCase {"OnePictureIn5s1sLate", 5000, false, false, 0, 0, 1000, true},
        FollowCase {"OnePictureIn5s9sLateFromTheMiddle", 5000, false, false, 0, 0, 9000, false},
        FollowCase {"OnePictureIn1s11sLate", 1000, false, false, 0, 0, 11000, true},
        FollowCase {"OnePictureIn10sRecorder1hBehind9sLate", 10000, false, false, Hour, 0, 9000,
                    true},
        // Only the range answers come late: the seeks and their frames come
        // at once, before the range that shows them.
        FollowCase {"OnePictureIn5sRanges1sLate", 5000, false, false, 0, 0, 1000, true, true},
        FollowCase {"OnePictureIn5sRanges5sLate", 5000, false, false, 0, 0, 5000, true, true},
        FollowCase {"OnePictureIn5sRanges9sLate", 5000, false, false, 0, 0, 9000, true, true},
        FollowCase {"OnePictureIn5sRanges11sLate", 5000, false, false, 0, 0, 11000, true, true},
        FollowCase {"OnePictureIn1sRanges9sLate", 1000, false, false, 0, 0, 9000, true, true},
        FollowCase {"OnePictureIn10sSpanRanges5sLateFromTheMiddle", 10000, false, true, 0, 0, 5000,
                    false, true},
        FollowCase {"OnePictureIn20sRanges11sLateFromTheMiddle", 20000, false, false, 0, 0, 11000,
                    false, true},
        FollowCase {"OnePictureIn20sSpanRanges5sLate", 20000, false, true, 0, 0, 5000, true,
                    true},
        // ... sought at the present: the frames there come before the range
        // that shows them.
        FollowCase {"OnePictureIn5sRanges1sLateAtThePresent", 5000, false, false, 0, 0, 1000, true,
                    true, 0, 0, false, false, true},
        FollowCase {"OnePictureIn5sRanges5sLateAtThePresent", 5000, false, false, 0, 0, 5000, true,
                    true, 0, 0, false, false, true},
        FollowCase {"OnePictureIn5sRanges9sLateAtThePresent", 5000, false, false, 0, 0, 9000, true,
                    true, 0, 0, false, false, true},
        FollowCase {"OnePictureIn5sRanges11sLateAtThePresent", 5000, false, false, 0, 0, 11000,
                    true, true, 0, 0, false, false, true},
        FollowCase {"OnePictureIn1sRanges11sLateAtThePresent", 1000, false, false, 0, 0, 11000,
                    true, true, 0, 0, false, false, true},
        FollowCase {"OnePictureIn10sRanges9sLateAtThePresent", 10000, false, false, 0, 0, 9000,
                    true, true, 0, 0, false, false, true},
        FollowCase {"OnePictureIn20sSpanRanges11sLateAtThePresent", 20000, false, true, 0, 0,
                    11000, true, true, 0, 0, false, false, true}),
    [](const ::testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });

// 25 pictures a second until the test drops the rate to the row's.
class ProgramArchiveRateDropTest : public ProgramArchiveFollowTest
{
protected:
    qint64 loopPeriodMs() const override { return 40; }
};

// A camera that records 25 pictures a second up to the present and then one
// picture in 5 s to 20 s, as one that records fast on motion and slowly
// otherwise: playing into the present at the fastest speed, each slow
// picture shows within its interval and about 2 s (recorder time) of being
// recorded; the fast pictures' interval is no word that the recordings
// ended, and nothing ends.
TEST_P(ProgramArchiveRateDropTest, ACameraThatSlowsAtThePresentIsFollowed)
{
    const FollowCase &c = GetParam();
    followAtDefaultBounds();
    const int scale = kivtest::timeScale();
    const int accepted = sim.acceptedCount();
    const qint64 pressed = recorderNow();
    player->seek(pressed - 2000);
    click(button("playMaxButton"));
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return !log->times().isEmpty() && log->times().last() > pressed; }, 20000));
    const qint64 dropped = recorderNow();
    recordings.setLoopSlowAfter(dropped, c.periodMs);
    ASSERT_TRUE(picturesShownAfter(dropped, 3, c.periodMs));
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayMax);
    EXPECT_FALSE(statusLines.contains(QStringLiteral("Nothing to play here")));
    const QList<qint64> times = log->times();
    for (qsizetype i = 1; i < times.size(); ++i)
        ASSERT_GT(times[i], times[i - 1]) << "picture " << i;
    expectShownWithin(dropped, c.periodMs + 2000 * scale);
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(loggedNoAnswer());
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, ProgramArchiveRateDropTest,
    ::testing::Values(FollowCase {"To5s", 5000, false, false},
                      FollowCase {"To10s", 10000, false, false},
                      FollowCase {"To10sOpen", 10000, true, false},
                      FollowCase {"To20s", 20000, false, false},
                      FollowCase {"To5sRecorder75sBehind", 5000, false, false, 75000},
                      FollowCase {"To5sRecorder1hBehind", 5000, false, false, Hour},
                      FollowCase {"To20sRecorder5minAhead", 20000, false, false, -Minutes5}),
    [](const ::testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });

class ProgramArchiveStopTest : public ProgramArchiveFollowTest
{ };

// Playing into the present of a camera whose recorder stops recording
// there: playback ends at the last picture on the recorder's word (its
// range, unchanged a frame interval on) within the live edge's quiet time (shortened here)
// and two intervals, whatever the clocks, well within the answer bound, and
// the recorder is asked its range about once per frame interval (at least a
// second and at most LiveEdgeMaxPollMs apart) meanwhile: a second apart only
// while the next picture may be there by what the asks have found (a second
// or two once they have found the recorder's phase), then twice as long each
// time up to that interval.
TEST_P(ProgramArchiveStopTest, EndsAtTheLastPictureAskingOncePerFrameInterval)
{
    const FollowCase &c = GetParam();
    showArchive();
    if (c.answerDelayMs > 0) {
        // The default bounds: the answers come late, and the bound's own
        // check ends nothing before the live edge can tell.
        recorderBounds();
        recordings.setAnswerDelay(int(c.answerDelayMs / Speed));
    } else {
        shortBounds(600000, 500);
    }
    fastLiveEdge();
    quietLiveEdge();
    openBrowser();
    const int accepted = sim.acceptedCount();
    const qint64 pressed = recorderNow();
    const qint64 from = pressed - 2 * c.periodMs;
    player->seek(from);
    click(button("playMaxButton"));
    ASSERT_TRUE(
        kivtest::waitUntil([&] { return !log->times().isEmpty() && log->times().last() > pressed; },
                           3 * c.periodMs / Speed + 10000));
    const qint64 stopped = stopRecording();
    const int ranges = sim.frameCount(TarnFrameType::RangeRequest, TarnSimRole::Second);
    const qint64 stoppedWall = QDateTime::currentMSecsSinceEpoch();
    const qint64 last = stopped - (stopped - begin) % c.periodMs;
    expectEndAtLastPicture(from, last, accepted, endWithinMs(c.periodMs));
    const qint64 waited = (QDateTime::currentMSecsSinceEpoch() - stoppedWall) * Speed;
    const int asked = sim.frameCount(TarnFrameType::RangeRequest, TarnSimRole::Second) - ranges;
    const qint64 poll
        = std::clamp<qint64>(c.periodMs, 1000, QTarnArchiveConnection2::LiveEdgeMaxPollMs);
    int backingOff = 0;
    for (qint64 wait = 1000; wait < poll; wait *= 2)
        ++backingOff;
    // Answers that come late: asked on a second apart while they are under way.
    EXPECT_LE(asked, waited / poll + 3 + 2 + backingOff + c.answerDelayMs / 1000)
        << waited << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, ProgramArchiveStopTest,
    ::testing::Values(
        FollowCase {"TwentyFivePicturesASecond", 40, false, false},
        FollowCase {"OnePictureIn2s", 2000, false, false},
        FollowCase {"OnePictureIn2sSpan", 2000, false, true},
        FollowCase {"OnePictureIn10sOpen", 10000, true, false},
        FollowCase {"OnePictureIn10sSpan", 10000, false, true},
        FollowCase {"OnePictureIn20sSpan", 20000, false, true},
        FollowCase {"OnePictureIn1sRecorder1hBehind", 1000, false, false, Hour},
        FollowCase {"OnePictureIn20sRecorder5minAhead", 20000, false, false, -Minutes5},
        FollowCase {"OnePictureIn20sSpanRecorder1hBehind", 20000, false, true, Hour},
        // The recorder answers its range, seek and map questions late.
        FollowCase {"OnePictureIn5s9sLate", 5000, false, false, 0, 0, 9000, true},
        FollowCase {"OnePictureIn20sSpan5sLate", 20000, false, true, 0, 0, 5000, true}),
    [](const ::testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });


// A recorder that stops answering while a camera plays at the present is
// said to be silent after the answer bound and the probe, as anywhere else
// in playback, and reconnected; once it answers again, playback goes on at
// the present by itself: each picture recorded from a bound after that on
// shows within about 2 s of being recorded.
TEST_P(ProgramArchiveSilenceTest, ARecorderSilentAtThePresentIsSaidSoAndFollowedOnceBack)
{
    const FollowCase &c = GetParam();
    followAtDefaultBounds();
    const int scale = kivtest::timeScale();
    const qint64 bounds = (QTarnLink::AnswerTimeoutMs + QTarnLink::ProbeTimeoutMs) * scale;
    // Camera 1's tile, in the same stream as camera 0's.
    QIfPtr<Log> secondLog {new Log};
    QIfPtr<kivtest::PictureLog> secondTile {new kivtest::PictureLog};
    IfVideoStream *second = c.twoCameras ? stream(1) : nullptr;
    const auto unwatch = qScopeGuard([&] {
        if (second) {
            second->unsubscribeCoded(2);
            second->codedFrameNotify()->remove(secondLog.get(), 0);
            second->unsubscribeDecoded(TileClient + 1);
            second->frameNotify()->remove(secondTile.get(), 0);
        }
    });
    if (c.twoCameras) {
        ASSERT_NE(second, nullptr);
        second->codedFrameNotify()->add(secondLog.get(), 0);
        ASSERT_TRUE(second->subscribeCoded(2, Width, Height));
        second->frameNotify()->add(secondTile.get(), 0);
        ASSERT_TRUE(second->subscribeDecoded(TileClient + 1, Width, Height));
    }
    reconnectsInRecorderTime();
    const int accepted = sim.acceptedCount();
    const qint64 pressed = playFromTwoIntervalsBack(c.periodMs, c.atX1);
    ASSERT_TRUE(picturesShownAfter(pressed, 1, c.periodMs));
    if (c.loseBurst > 0) {
        // Range answers lost in a row for 40 s first (the recorder
        // answering the rest), then the silence.
        recordings.loseRangeRequests(c.loseBurst);
        kivtest::pumpFor(int(40000 / Speed));
    }
    // Nothing said, no reconnect, while the recorder answers.
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(loggedNoAnswer());
    const qint64 paused = recorderNow();
    pauseRecorder();
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return statusLines.contains(QTarnLink::noAnswerText()); },
        int((bounds + 4000) / Speed / scale)))
        << statusLine().toStdString();
    // The log's line may come a moment after the status line's.
    EXPECT_TRUE(kivtest::waitUntil([&] { return loggedNoAnswer(); }));
    // Silent for longer than the login bound: the reconnects get no answer either.
    kivtest::pumpFor(int((bounds + 10000) / Speed));
    resumeRecorder();
    const qint64 resumed = recorderNow();
    // From a bound after the recorder answers again nothing is said of no
    // answer and nothing reconnects.
    kivtest::pumpFor(int(QTarnLink::AnswerTimeoutMs * scale / Speed));
    const qsizetype connects = playbackConnects();
    const qsizetype said = statusLines.count(QTarnLink::noAnswerText());
    // At normal speed the pictures recorded while the recorder was away play
    // at their own pace: the position stays behind the present by the pause.
    const qint64 behind = c.atX1 ? resumed - paused : 0;
    ASSERT_TRUE(picturesShownAfter(resumed, 3, c.periodMs, behind));
    EXPECT_EQ(player->state(),
              c.atX1 ? ArchivePlayerInterface::PlayX1 : ArchivePlayerInterface::PlayMax);
    EXPECT_FALSE(statusLines.contains(QStringLiteral("Nothing to play here")));
    EXPECT_NE(statusLine(), QTarnLink::noAnswerText());
    EXPECT_EQ(playbackConnects(), connects);
    EXPECT_EQ(statusLines.count(QTarnLink::noAnswerText()), said);
    // Each picture once, none skipped, across the silence and the reconnect.
    EXPECT_TRUE(picturesOnePeriodApart(c.periodMs));
    expectShownWithin(resumed + QTarnLink::AnswerTimeoutMs * scale, behind + freshWithinMs());
    if (c.atX1) {
        EXPECT_TRUE(picturesPacedAfter(pressed));
    }
    if (second) {
        EXPECT_FALSE(secondLog->times().isEmpty());
        EXPECT_TRUE(picturesOnePeriodApart(*secondLog, c.periodMs));
        EXPECT_TRUE(picturesDecodedWhole(*secondLog, *secondTile));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, ProgramArchiveSilenceTest,
    ::testing::Values(FollowCase {"OnePictureIn1s", 1000, false, false},
                      FollowCase {"OnePictureIn1sSpan", 1000, false, true},
                      FollowCase {"OnePictureIn5s", 5000, false, false},
                      FollowCase {"OnePictureIn5sSpan", 5000, false, true},
                      FollowCase {"OnePictureIn20s", 20000, false, false},
                      FollowCase {"OnePictureIn20sSpan", 20000, false, true},
                      // Twenty range answers lost in a row before the silence.
                      FollowCase {"OnePictureIn1sAfterTwentyLost", 1000, false, false, 0, 0, 0,
                                  false, false, 0, 20},
                      FollowCase {"OnePictureIn5sAfterTwentyLost", 5000, false, false, 0, 0, 0,
                                  false, false, 0, 20},
                      FollowCase {"OnePictureIn20sAfterTwentyLost", 20000, false, false, 0, 0, 0,
                                  false, false, 0, 20},
                      // Played at normal speed.
                      FollowCase {"OnePictureIn1sAtX1", 1000, false, false, 0, 0, 0, false,
                                  false, 0, 0, false, false, false, 0, false, true},
                      FollowCase {"OnePictureIn5sSpanAtX1", 5000, false, true, 0, 0, 0, false,
                                  false, 0, 0, false, false, false, 0, false, true},
                      FollowCase {"OnePictureIn20sAtX1", 20000, false, false, 0, 0, 0, false,
                                  false, 0, 0, false, false, false, 0, false, true},
                      // Two cameras in one stream.
                      FollowCase {"OnePictureIn1sSpanTwoCamerasAtX1", 1000, false, true, 0, 0, 0,
                                  false, false, 0, 0, false, false, false, 0, false, true, true},
                      FollowCase {"OnePictureIn20sSpanTwoCameras", 20000, false, true, 0, 0, 0,
                                  false, false, 0, 0, false, false, false, 0, false, false,
                                  true}),
    [](const ::testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });

class ProgramArchiveSeekToThePresentTest : public ProgramArchiveFollowTest
{ };

// Playing at the present, the player seeks to the last picture again (the
// player's present, a click at the bar's end) or a second camera joins the
// view (its stream seeks for both): each next picture still shows within
// about 2 s of being recorded, also where the last picture is a key picture
// and the seek's reading begins with the very picture the live edge watched.
TEST_P(ProgramArchiveSeekToThePresentTest, TheNextPicturesShowSoonAfterASeekToThePresent)
{
    const FollowCase &c = GetParam();
    followAtDefaultBounds();
    const int accepted = sim.acceptedCount();
    const qint64 pressed = playFromTwoIntervalsBack(c.periodMs);
    ASSERT_TRUE(picturesShownAfter(pressed, 1, c.periodMs));
    if (c.atAKeyPicture) {
        // The recordings' key pictures come every tenth picture: the seek's
        // reading then begins at the very picture the live edge watched.
        ASSERT_TRUE(kivtest::waitUntil(
            [&] {
                const QList<qint64> times = log->times();
                return (times.last() - begin) / c.periodMs % (Pictures / 2) == 0;
            },
            int(12 * c.periodMs / Speed + 10000)));
    }
    // Halfway to the next picture: the live edge has asked for it.
    kivtest::pumpFor(int(c.periodMs / 2 / Speed));
    const qint64 sought = recorderNow();
    QIfPtr<Log> second {new Log};
    IfVideoStream *other = stream(1);
    if (c.addsCamera) {
        ASSERT_NE(other, nullptr);
        other->codedFrameNotify()->add(second.get(), 0);
        ASSERT_TRUE(other->subscribeCoded(2, Width, Height));
    } else {
        // The last picture again, or the bar's end: the recorder's present.
        player->seek(c.soughtAtThePresent ? sought : log->times().last());
    }
    const bool shown = bool(picturesShownAfter(sought, 3, c.periodMs));
    if (c.addsCamera) {
        other->unsubscribeCoded(2);
        other->codedFrameNotify()->remove(second.get(), 0);
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayMax);
    EXPECT_FALSE(statusLines.contains(QStringLiteral("Nothing to play here")));
    // A camera added brings the lead-in of two channels first: a second more.
    expectShownWithin(sought, freshWithinMs() + (c.addsCamera ? 1000 : 0));
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(loggedNoAnswer());
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, ProgramArchiveSeekToThePresentTest,
    ::testing::Values(FollowCase {"OnePictureIn5s", 5000, false, false},
                      FollowCase {"OnePictureIn10sSpan", 10000, false, true},
                      FollowCase {"OnePictureIn20s", 20000, false, false},
                      FollowCase {"OnePictureIn5sCameraAdded", 5000, false, false, 0, 0, 0, false,
                                  false, 0, 0, false, true},
                      FollowCase {"OnePictureIn5sToTheBarsEnd", 5000, false, false, 0, 0, 0, false,
                                  false, 0, 0, false, false, true},
                      FollowCase {"OnePictureIn20sToTheBarsEnd", 20000, false, false, 0, 0, 0,
                                  false, false, 0, 0, false, false, true},
                      // The last picture is a key picture: the seek brings it first.
                      FollowCase {"OnePictureIn5sToAKeyPicture", 5000, false, false, 0, 0, 0,
                                  false, false, 0, 0, false, false, false, 0, true},
                      FollowCase {"OnePictureIn10sSpanToAKeyPicture", 10000, false, true, 0, 0, 0,
                                  false, false, 0, 0, false, false, false, 0, true}),
    [](const ::testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });

class ProgramArchiveLostRangeTest : public ProgramArchiveFollowTest
{
protected:
    // Range requests of the tile's playback connection among the frames the
    // recorder received from the `from`-th on: its sessions (numbered once
    // per simulator, across restarts) are those that told the recorder the
    // tile's picture size (at each login).
    int rangeAsksOfTheTile(qsizetype from) const
    {
        const QList<TarnSimFrame> frames = sim.frames();
        const QSet<int> tiles = tileSessions(frames);
        return int(std::count_if(frames.begin() + from, frames.end(), [&](const TarnSimFrame &f) {
            return f.type == TarnFrameType::RangeRequest && tiles.contains(f.session);
        }));
    }
    // The logins of the tile's playback connection (the program's log keeps
    // only its latest lines, and idle connections that lose every range
    // answer fill it).
    qsizetype tileLogins() const { return tileSessions(sim.frames()).size(); }
    static QSet<int> tileSessions(const QList<TarnSimFrame> &frames)
    {
        QSet<int> tiles;
        for (const TarnSimFrame &f : frames) {
            if (f.role == TarnSimRole::Second && f.type == TarnFrameType::ArchivePictureSize)
                tiles.insert(f.session);
        }
        return tiles;
    }
};

// A recorder that leaves a range question unanswered now and then (or
// twenty in a row) while it answers the rest: every recorded picture shows,
// none later than its interval, one answer bound and about 2 s, and once a
// burst is over, within about 2 s again within a minute; a camera that stops
// while the losses go on (or after a burst) is found ended within the quiet
// time (a minute), two intervals and one answer bound of its last picture.
TEST_P(ProgramArchiveLostRangeTest, LostRangeAnswersHoldNoLaterPicture)
{
    const FollowCase &c = GetParam();
    followAtDefaultBounds();
    // A camera that stops while answers are lost: at the default bound in
    // the recorder's time, not stretched for a busy machine, so that the
    // losses run it out (and the probe's range ask is the one whose answer
    // tells the end) as they do in the field.
    if (c.stops)
        onNetwork([&] {
            for (int j = 0; j < QTarnArchive::StreamCount; ++j) {
                QTarnArchiveConnection2 *playback = connection->archive()->playbackConnection(j);
                playback->setAnswerTimeout(QTarnLink::AnswerTimeoutMs / Speed);
                playback->setProbeTimeout(QTarnLink::ProbeTimeoutMs / Speed);
            }
        });
    const int scale = kivtest::timeScale();
    const int accepted = sim.acceptedCount();
    const qint64 pressed = recorderNow();
    const qint64 from = pressed - 2 * c.periodMs;
    player->seek(from);
    click(button("playMaxButton"));
    ASSERT_TRUE(picturesShownAfter(pressed, 1, c.periodMs));
    const qint64 losing = recorderNow();
    const int asked = recordings.rangeRequestsReceived();
    if (c.loseBurst > 0)
        recordings.loseRangeRequests(c.loseBurst);
    else
        recordings.setLoseRangeRequestsEvery(c.loseEvery);
    const qint64 bound = QTarnLink::AnswerTimeoutMs * scale;
    // Long enough for a few losses, whatever the rate.
    const qint64 lossesFor = std::max<qint64>(6 * c.periodMs, 60000);
    if (c.stops) {
        ASSERT_TRUE(picturesShownAfter(losing + lossesFor / 2, 1, c.periodMs + bound));
        const qint64 stopped = stopRecording();
        const qint64 last = stopped - (stopped - begin) % c.periodMs;
        // The losses go on: the end is still found within the quiet time,
        // two intervals and one answer bound of the last picture, and one
        // ask interval more: the ask whose answer would tell the end may be
        // one of those lost, and the next one tells it.
        const qsizetype connects = playbackConnects();
        const qint64 askInterval
            = std::clamp<qint64>(c.periodMs, 1000, QTarnArchiveConnection2::LiveEdgeMaxPollMs);
        expectEndedWithin(last, connects,
                          QTarnArchiveConnection2::LiveEdgeQuietMs + 2 * c.periodMs + bound
                              + askInterval);
        EXPECT_EQ(sim.acceptedCount(), accepted);
        EXPECT_FALSE(loggedNoAnswer());
        if (HasFailure())
            return;
        // Ended it stays, for ten minutes of the recorder's time while the
        // losses go on (the second half losing every range answer): the tile
        // keeps its last picture, nothing says no answer, nothing
        // reconnects, and nothing asks the range (the hourly refresh goes
        // with a seek). Nothing is awaited now: the minutes pass four
        // times as fast again, the reconnect's delays with them.
        const qsizetype shown = log->times().size();
        const qint64 speed = speedUp(4);
        // The 1 s and 5 s cameras' recorder then restarts and loses every
        // range answer, then again only some: the ended tile shows its last
        // picture again once it is back, and the login's range ask, lost,
        // asks nothing more.
        const bool restarts = c.periodMs <= 5000;
        if (restarts) {
            recordings.setLoseRangeRequestsEvery(1);
            const quint16 port = sim.port();
            const qsizetype texts = tile->textCount();
            const qsizetype frames = sim.frames().size();
            sim.stop();
            ASSERT_TRUE(sim.start(port));
            // The texts of the restart, then the last picture again.
            ASSERT_TRUE(kivtest::waitUntil([&] {
                return tile->textCount() > texts && tile->pictureAfterLastText();
            })) << "the tile shows no picture after the restart";
            // The login's range ask has come (the picture shows before it
            // is sent).
            ASSERT_TRUE(kivtest::waitUntil([&] { return rangeAsksOfTheTile(frames) == 1; }));
        }
        const qsizetype framesAtEnd = sim.frames().size();
        const qsizetype logins = tileLogins();
        kivtest::pumpFor(int(5 * 60000 / speed));
        recordings.setLoseRangeRequestsEvery(restarts ? c.loseEvery : 1);
        kivtest::pumpFor(int(5 * 60000 / speed));
        EXPECT_EQ(player->state(), ArchivePlayerInterface::EndOfStream);
        EXPECT_EQ(statusLine(), QStringLiteral("Nothing to play here"));
        EXPECT_EQ(log->times().size(), shown);
        EXPECT_TRUE(tile->pictureAfterLastText());
        EXPECT_EQ(tileLogins(), logins);
        if (!restarts) {
            EXPECT_EQ(playbackConnects(), connects);
        }
        // Of the camera's own playback connection: the idle ones (the other
        // stream indexes) ask the range at each login, bounded, whatever
        // becomes of it.
        EXPECT_TRUE(app->logMessages()
                        .filter(QStringLiteral("tarn archive connection 0 "))
                        .filter(QTarnLink::noAnswerText())
                        .isEmpty());
        EXPECT_EQ(rangeAsksOfTheTile(framesAtEnd), 0);
        return;
    }
    qint64 settled = losing;
    if (c.loseBurst > 0) {
        ASSERT_TRUE(kivtest::waitUntil(
            [&] { return recordings.rangeRequestsReceived() >= asked + c.loseBurst; },
            int((c.loseBurst * c.periodMs + 2 * bound) / Speed + 10000)));
        settled = recorderNow() + 60000;
    }
    const qint64 until = std::max(losing + lossesFor, settled);
    ASSERT_TRUE(picturesShownAfter(until, 2, c.periodMs + bound));
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayMax);
    EXPECT_FALSE(statusLines.contains(QStringLiteral("Nothing to play here")));
    ASSERT_TRUE(picturesOnePeriodApart(c.periodMs));
    expectShownWithin(losing, c.periodMs + bound + freshWithinMs());
    // The lag does not grow: the last pictures as soon as ever.
    if (c.loseBurst > 0)
        expectShownWithin(settled, c.periodMs + freshWithinMs());
    EXPECT_EQ(sim.acceptedCount(), accepted);
    EXPECT_FALSE(loggedNoAnswer());
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, ProgramArchiveLostRangeTest,
    ::testing::Values(FollowCase {"OnePictureIn1sOneIn20", 1000, false, false, 0, 0, 0, false,
                                  false, 20},
                      FollowCase {"OnePictureIn1sOneIn3", 1000, false, false, 0, 0, 0, false,
                                  false, 3},
                      FollowCase {"OnePictureIn5sOneIn6", 5000, false, false, 0, 0, 0, false,
                                  false, 6},
                      FollowCase {"OnePictureIn5sSpanOneIn3", 5000, false, true, 0, 0, 0, false,
                                  false, 3},
                      FollowCase {"OnePictureIn20sOneIn6", 20000, false, false, 0, 0, 0, false,
                                  false, 6},
                      FollowCase {"OnePictureIn20sTwentyInARow", 20000, false, false, 0, 0, 0,
                                  false, false, 0, 20},
                      FollowCase {"OnePictureIn1sTwentyInARow", 1000, false, false, 0, 0, 0, false,
                                  false, 0, 20},
                      // The camera stops while the recorder goes on losing range answers.
                      FollowCase {"OnePictureIn1sStopsLosingOneIn3", 1000, false, false, 0, 0, 0,
                                  false, false, 3, 0, true},
                      FollowCase {"OnePictureIn1sSpanStopsLosingOneIn6", 1000, false, true, 0, 0,
                                  0, false, false, 6, 0, true},
                      FollowCase {"OnePictureIn5sStopsLosingOneIn20", 5000, false, false, 0, 0, 0,
                                  false, false, 20, 0, true},
                      FollowCase {"OnePictureIn5sSpanStopsLosingOneIn3", 5000, false, true, 0, 0,
                                  0, false, false, 3, 0, true},
                      FollowCase {"OnePictureIn10sStopsLosingOneIn3", 10000, false, false, 0, 0, 0,
                                  false, false, 3, 0, true},
                      FollowCase {"OnePictureIn10sSpanStopsLosingOneIn6", 10000, false, true, 0, 0,
                                  0, false, false, 6, 0, true},
                      FollowCase {"OnePictureIn20sStopsLosingOneIn3", 20000, false, false, 0, 0, 0,
                                  false, false, 3, 0, true},
                      FollowCase {"OnePictureIn20sSpanStopsLosingOneIn3", 20000, false, true, 0, 0,
                                  0, false, false, 3, 0, true},
                      FollowCase {"OnePictureIn20sStopsLosingOneIn20", 20000, false, false, 0, 0,
                                  0, false, false, 20, 0, true},
                      FollowCase {"OnePictureIn20sStopsAfterTwentyInARow", 20000, false, false, 0,
                                  0, 0, false, false, 0, 20, true}),
    [](const ::testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });


class ProgramArchiveEndedSeekTest : public ProgramArchiveFollowTest
{ };

// A camera that stopped has ended at the present; its recorder restarts and
// the user clicks two minutes back into the recordings meanwhile: once the
// recorder is back the tile shows the clicked picture.
TEST_P(ProgramArchiveEndedSeekTest, AClickWhileTheRecorderRestartsIsReadOnceItIsBack)
{
    const FollowCase &c = GetParam();
    browserQuickToEnd();
    const int accepted = sim.acceptedCount();
    const qint64 pressed = playFromTwoIntervalsBack(c.periodMs);
    ASSERT_TRUE(picturesShownAfter(pressed, 1, c.periodMs));
    const qint64 stopped = stopRecording();
    const qint64 last = stopped - (stopped - begin) % c.periodMs;
    expectEndAtLastPicture(pressed - 2 * c.periodMs, last, accepted, endWithinMs(c.periodMs));
    if (HasFailure())
        return;
    speedUp(1); // the reconnect's delays in the recorder's time
    const qsizetype connects = playbackConnects();
    const quint16 port = sim.port();
    sim.stop();
    // Down: the reconnect has been tried (and found nobody) when the user
    // clicks.
    ASSERT_TRUE(kivtest::waitUntil([&] { return playbackConnects() > connects; }));
    const qint64 clicked = last - 120000;
    ASSERT_EQ((clicked - begin) % c.periodMs, 0);
    player->seek(clicked);
    ASSERT_TRUE(sim.start(port));
    EXPECT_TRUE(kivtest::waitUntil([&] { return tile->shown(clicked, 0); }, 30000))
        << "position " << player->position() - clicked << " ms from the click, "
        << statusLine().toStdString();
    EXPECT_TRUE(kivtest::waitUntil([&] { return tile->pictureAfterLastText(); }));
    EXPECT_GE(player->position(), clicked);
}

INSTANTIATE_TEST_SUITE_P(Recorders, ProgramArchiveEndedSeekTest,
                         ::testing::Values(FollowCase {"OnePictureIn1s", 1000, false, false},
                                           FollowCase {"OnePictureIn5sSpan", 5000, false, true}),
                         [](const ::testing::TestParamInfo<FollowCase> &info) {
                             return std::string(info.param.name);
                         });

class ProgramArchiveLongEndedTest : public ProgramArchiveFollowTest
{ };

// A camera whose recordings ended three minutes before the present, played
// into its end at the fastest speed: however slow its rate and whichever way
// its recorder counts spans, playback ends there on the recorder's range
// within the live edge's quiet time (shortened here) and two intervals after the last picture
// came, well within the (long) answer bound, also with the viewer's clock
// off the recorder's either way (a recorder's clock 3 minutes behind, whose
// camera records on, looks the same to the viewer).
TEST_P(ProgramArchiveLongEndedTest, EndsAtTheLastPictureWhateverItsRate)
{
    const FollowCase &c = GetParam();
    const qint64 ended = recorderNow() - 180000;
    recordingEndedAt(ended);
    browserQuickToEnd();
    const int accepted = sim.acceptedCount();
    const qint64 last = ended - (ended - begin) % c.periodMs;
    const qint64 from = last - 2 * c.periodMs;
    player->seek(from);
    click(button("playMaxButton"));
    expectEndAtLastPicture(from, last, accepted, endWithinMs(c.periodMs));
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, ProgramArchiveLongEndedTest,
    ::testing::Values(FollowCase {"OnePictureIn20s", 20000, false, false},
                      FollowCase {"OnePictureIn20sViewer10sAhead", 20000, false, false, 10000},
                      FollowCase {"OnePictureIn20sViewer10sBehind", 20000, false, false, -10000},
                      FollowCase {"OnePictureIn20sSpan", 20000, false, true},
                      FollowCase {"OnePictureIn20sSpanViewer5minAhead", 20000, false, true,
                                  Minutes5},
                      FollowCase {"OnePictureIn2sOpen", 2000, true, false}),
    [](const ::testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });

} // namespace
