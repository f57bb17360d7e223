// kivtest: shards 4 (a long run of whole-program cases at the live edge)

#include "tests/tools/tarnsim/programarchivetest.h"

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

struct FollowCase
{
    const char *name;
    int periodMs; // one picture in that long
    bool keepsRequestOpen; // the recorder sends frames as it records them
    bool countsSpan; // its range ends a picture interval after the last picture
    qint64 viewerAheadMs = 0; // the viewer's clock ahead of the recorder's
    qint64 stepMs = 0; // the viewer's clock is set forward (back) by this while playing
    qint64 answerDelayMs = 0; // range, seek and map answers come this late
    bool lateFromStart = false; // ... from the first seek on, else from the middle of playback
};

constexpr qint64 Minutes5 = 5 * 60000;
constexpr qint64 Hour = 3600000;

void PrintTo(const FollowCase &c, std::ostream *os)
{
    *os << c.name;
}

// A recorder whose clock runs Speed times as fast as the wall clock, so that
// slow cameras record a few pictures within the test; the live edge's waits
// are shortened alike.
class ProgramArchiveFollowTest : public ProgramArchiveTest,
                                 public ::testing::WithParamInterface<FollowCase>
{
protected:
    static constexpr qint64 Speed = 8;

    void serveArchive() override
    {
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        recordings.setClock([start, stopped = m_stopped] {
            const qint64 at = stopped->load();
            return at > 0 ? at : start + (QDateTime::currentMSecsSinceEpoch() - start) * Speed;
        });
        begin = recordings.serveRecentLoop(sim, Cameras, Cameras, programPictures(), H264Format,
                                           Width, Height, int(loopPeriodMs()), Hours);
        if (GetParam().countsSpan)
            recordings.setFrameSpan(int(loopPeriodMs()));
        recordings.setOpenRequestsAtLiveEdge(GetParam().keepsRequestOpen);
        m_start = start;
    }

    // The rate the recorder records at from the start.
    virtual qint64 loopPeriodMs() const { return GetParam().periodMs; }
    // The recorder's time at a wall-clock time.
    qint64 recorderTime(qint64 wall) const { return m_start + (wall - m_start) * Speed; }
    qint64 recorderNow() const { return recorderTime(QDateTime::currentMSecsSinceEpoch()); }
    // The playback connections' default answer and probe bounds, in the
    // recorder's time (with room for a loaded machine).
    void recorderBounds()
    {
        shortBounds(QTarnLink::AnswerTimeoutMs / Speed, QTarnLink::ProbeTimeoutMs / Speed);
    }
    // The wait for an end at the last picture: the live edge's quiet time
    // and two frame intervals (recorder time), and room for a loaded machine.
    int endWithinMs(qint64 periodMs) const
    {
        return int((m_quietMs + 2 * periodMs) / Speed + 20000);
    }
    // The live edge's quiet time shortened to QuickQuietMs (recorder time):
    // a camera that stops is told from one that slowed within a few
    // seconds and two of its frame intervals.
    static constexpr qint64 QuickQuietMs = 10000;
    void quietLiveEdge()
    {
        m_quietMs = QuickQuietMs;
        onNetwork([&] {
            for (int j = 0; j < QTarnArchive::StreamCount; ++j)
                connection->archive()->playbackConnection(j)->setLiveEdgeQuiet(QuickQuietMs);
        });
    }
    // The recorder records nothing more from now on; returns its time.
    qint64 stopRecording()
    {
        const qint64 now = recorderNow();
        m_stopped->store(now);
        return now;
    }
    // The recorder recorded nothing after `at` (its time, before now).
    void recordingEndedAt(qint64 at) { m_stopped->store(at); }
    // Waits until `count` pictures later than `after` (recorder time) have
    // been shown: about that many frame intervals `intervalMs` and 10 s.
    ::testing::AssertionResult picturesShownAfter(qint64 after, int count, qint64 intervalMs)
    {
        auto shown = [&] {
            const QList<qint64> times = log->times();
            return std::count_if(times.begin(), times.end(), [&](qint64 t) { return t > after; });
        };
        if (kivtest::waitUntil([&] { return shown() >= count; },
                               int((count + 2) * intervalMs / Speed + 10000)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << shown() << " pictures after it, position " << player->position() - recorderNow()
            << " ms from the present, state " << player->state() << ", "
            << statusLine().toStdString();
    }
    // Each picture later than `after` was shown within `allowedMs` (recorder
    // time) of being recorded.
    void expectShownWithin(qint64 after, qint64 allowedMs)
    {
        const QList<qint64> times = log->times();
        const QList<qint64> arrivals = log->arrivals();
        ASSERT_EQ(times.size(), arrivals.size());
        for (qsizetype i = 0; i < times.size(); ++i) {
            if (times[i] > after) {
                EXPECT_LE(recorderTime(arrivals[i]) - times[i], allowedMs) << "picture " << i;
            }
        }
    }
    // The archive browser over the playback connections at their default
    // bounds and with the live edge as fast as the recorder's clock.
    void followAtDefaultBounds()
    {
        showArchive();
        recorderBounds();
        fastLiveEdge();
        openBrowser();
    }
    // Every picture shown so far came one `periodMs` after the one before.
    ::testing::AssertionResult picturesOnePeriodApart(qint64 periodMs) const
    {
        const QList<qint64> times = log->times();
        for (qsizetype i = 1; i < times.size(); ++i) {
            if (times[i] - times[i - 1] != periodMs)
                return ::testing::AssertionFailure()
                    << "picture " << i << " " << times[i] - times[i - 1]
                    << " ms after the one before";
        }
        return ::testing::AssertionSuccess();
    }
    // How soon after it is recorded a new picture at the present shows
    // (recorder time): about 2 s, with room for a loaded machine.
    static qint64 freshWithinMs() { return 2000 * kivtest::timeScale(); }
    // The live edge's waits shortened as the recorder's clock runs fast, and
    // the viewer's clock that recorder's.
    void fastLiveEdge()
    {
        onNetwork([&] {
            for (int j = 0; j < QTarnArchive::StreamCount; ++j) {
                QTarnArchiveConnection2 *playback = connection->archive()->playbackConnection(j);
                playback->setLiveEdgeDelay(QTarnArchiveConnection2::LiveEdgeDelayMs / Speed);
                playback->setClock([this, ahead = GetParam().viewerAheadMs, step = m_step] {
                    return recorderNow() + ahead + step->load();
                });
            }
        });
    }

    // The viewer's wall clock is set forward (back) by `ms`, as by a user or
    // an NTP step.
    void stepViewerClock(qint64 ms) { m_step->fetch_add(ms); }

private:
    std::shared_ptr<std::atomic<qint64>> m_step = std::make_shared<std::atomic<qint64>>(0);
    qint64 m_start = 0;
    qint64 m_quietMs = QTarnArchiveConnection2::LiveEdgeQuietMs;
    // Shared: the simulator reads it until the fixture stops it.
    std::shared_ptr<std::atomic<qint64>> m_stopped = std::make_shared<std::atomic<qint64>>(0);
};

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
    const qint64 pressed = recorderNow();
    player->seek(pressed - 2 * c.periodMs);
    click(button("playMaxButton"));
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
    const qint64 pressed = recorderNow();
    player->seek(pressed - 2 * c.periodMs);
    click(button("playMaxButton"));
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
    followAtDefaultBounds();
    const int accepted = sim.acceptedCount();
    if (c.lateFromStart)
        recordings.setAnswerDelay(int(c.answerDelayMs / Speed));
    const qint64 pressed = recorderNow();
    player->seek(pressed - 2 * c.periodMs);
    click(button("playMaxButton"));
    qint64 from = pressed;
    if (!c.lateFromStart) {
        ASSERT_TRUE(picturesShownAfter(pressed, 1, c.periodMs));
        from = recorderNow();
        recordings.setAnswerDelay(int(c.answerDelayMs / Speed));
    }
    ASSERT_TRUE(picturesShownAfter(from, 3, c.periodMs + c.answerDelayMs));
    EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayMax);
    EXPECT_FALSE(statusLines.contains(QStringLiteral("Nothing to play here")));
    ASSERT_TRUE(picturesOnePeriodApart(c.periodMs));
    expectShownWithin(from, c.answerDelayMs + freshWithinMs());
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
                    true}),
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
    showArchive();
    shortBounds(600000, 500);
    fastLiveEdge();
    quietLiveEdge();
    openBrowser();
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
