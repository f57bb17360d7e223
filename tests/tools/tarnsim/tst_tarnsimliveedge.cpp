// kivtest: shards 20, waits (a long run of whole-program cases at the live edge, paced by the simulated recorder)

#include "tests/tools/tarnsim/programarchivetest.h"

#include "client/archive/qkivarchiveplayer.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QThread>

#include <iostream>
#include <random>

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
    bool rangeOnly = false; // only the range answers come late; seeks and frames at once
    int loseEvery = 0; // every n-th range request of playback gets no answer
    int loseBurst = 0; // that many range requests in a row get no answer
    bool stops = false; // the camera stops recording once the losses are under way
    bool addsCamera = false; // the seek to the present is a camera added to the view
    bool soughtAtThePresent = false; // played from the present, not two intervals back
    unsigned seed = 0; // of a random schedule of conditions
    bool atAKeyPicture = false; // sought to the last picture when it is a key picture
    bool atX1 = false; // played at normal speed (the recorder's), not the fastest
    bool twoCameras = false; // camera 1 watched too, in the same stream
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
    // been shown: about that many frame intervals `intervalMs`, `laterMs`
    // (a position behind the present) and 10 s.
    ::testing::AssertionResult picturesShownAfter(qint64 after, int count, qint64 intervalMs,
                                                  qint64 laterMs = 0)
    {
        auto shown = [&] {
            const QList<qint64> times = log->times();
            return std::count_if(times.begin(), times.end(), [&](qint64 t) { return t > after; });
        };
        if (kivtest::waitUntil([&] { return shown() >= count; },
                               int(((count + 2) * intervalMs + laterMs) / Speed + 10000)))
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
        const auto [times, arrivals] = log->timesAndArrivals();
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
    // Every picture shown so far came one `periodMs` after the one before
    // (on camera 0, or in `shown`).
    ::testing::AssertionResult picturesOnePeriodApart(qint64 periodMs) const
    {
        return picturesOnePeriodApart(*log, periodMs);
    }
    static ::testing::AssertionResult picturesOnePeriodApart(const Log &shown, qint64 periodMs)
    {
        const QList<qint64> times = shown.times();
        for (qsizetype i = 1; i < times.size(); ++i) {
            if (times[i] - times[i - 1] != periodMs)
                return ::testing::AssertionFailure()
                    << "picture " << i << " " << times[i] - times[i - 1]
                    << " ms after the one before";
        }
        return ::testing::AssertionSuccess();
    }
    // At normal speed, each picture later than `after` stayed on the tile
    // before the next one came: handed out no sooner after the one before it
    // than a quarter of their recorded spacing, of QKivArchivePlayer::MinShownMs
    // at most (a quarter: room for a late timer). A picture replaced at once
    // is dropped by the tile's queue unseen.
    ::testing::AssertionResult picturesPacedAfter(qint64 after) const
    {
        const auto [times, arrivals] = log->timesAndArrivals();
        for (qsizetype i = 1; i < times.size(); ++i) {
            if (times[i - 1] <= after)
                continue;
            const qint64 least
                = std::min(times[i] - times[i - 1], QKivArchivePlayer::MinShownMs) / 4;
            if ((arrivals[i] - arrivals[i - 1]) * Speed < least)
                return ::testing::AssertionFailure()
                    << "picture " << i << " came " << (arrivals[i] - arrivals[i - 1]) * Speed
                    << " ms (recorder time) after the one before, " << times[i] - times[i - 1]
                    << " ms after it in the recordings";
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

    // Plays at the fastest speed (at normal speed: `atX1`) from two intervals
    // before the recorder's present; returns the recorder's time Play was
    // pressed at. Normal speed is the recorder's: the player's pacing runs
    // on its clock.
    qint64 playFromTwoIntervalsBack(qint64 periodMs, bool atX1 = false)
    {
        if (atX1) {
            auto *paced = dynamic_cast<QKivArchivePlayer *>(player);
            EXPECT_NE(paced, nullptr);
            if (paced)
                paced->setClock([this] { return recorderNow(); }, int(Speed));
        }
        const qint64 pressed = recorderNow();
        player->seek(pressed - 2 * periodMs);
        click(button(atX1 ? "playX1Button" : "playMaxButton"));
        return pressed;
    }

    // Connects of stream 0's playback connection so far (the recorder's own
    // connection has a life of its own).
    qsizetype playbackConnects() const
    {
        return app->logMessages()
            .filter(QStringLiteral("tarn archive connection 0 "))
            .filter(QStringLiteral("Connecting..."))
            .size();
    }
    // Playback ends at the last picture `last` (recorder time) on the
    // recorder's word within `allowedMs` of that picture's time: the end is
    // read off the recorder's clock when the player ends, not bounded by how
    // long the test waits for it. The log and the position end there,
    // "Nothing to play here", the playback connection has not reconnected
    // since `connects` and nothing was said of no answer until the end.
    void expectEndedWithin(qint64 last, qsizetype connects, qint64 allowedMs)
    {
        const qsizetype said = statusLines.count(QTarnLink::noAnswerText());
        qint64 endedAt = 0;
        qsizetype saidAtEnd = 0;
        ASSERT_TRUE(kivtest::waitUntil(
            [&] {
                if (player->state() != ArchivePlayerInterface::EndOfStream)
                    return false;
                endedAt = recorderNow();
                saidAtEnd = statusLines.count(QTarnLink::noAnswerText());
                return true;
            },
            int(allowedMs / Speed + 30000)))
            << "not ended, position " << player->position() - last
            << " ms from the last picture, " << statusLine().toStdString();
        // Seen within a few milliseconds of the player's end (its state is
        // polled): a second of the recorder's time covers that.
        EXPECT_LE(endedAt - last, allowedMs + 1000)
            << "ended " << endedAt - last << " ms after its last picture";
        std::cout << "ended " << endedAt - last << " ms after the last picture (allowed "
                  << allowedMs << ")" << std::endl;
        EXPECT_EQ(saidAtEnd, said);
        expectEndedAt(last);
        EXPECT_EQ(playbackConnects(), connects);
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

// The recorder's process stopped (as by SIGSTOP) for a while: it answers
// nothing and its sockets take what the viewer sends; once resumed it answers
// all of it.
class ProgramArchiveSilenceTest : public ProgramArchiveFollowTest
{
protected:
    void TearDown() override
    {
        resumeRecorder();
        ProgramArchiveFollowTest::TearDown();
    }
    void pauseRecorder()
    {
        m_paused->store(true);
        sim.post([paused = m_paused] {
            while (paused->load())
                QThread::msleep(2);
        });
    }
    void resumeRecorder() { m_paused->store(false); }
    // The playback connections' reconnect delay and login bound, in the
    // recorder's time (with room for a loaded machine).
    void reconnectsInRecorderTime()
    {
        const int scale = kivtest::timeScale();
        onNetwork([&] {
            for (int j = 0; j < QTarnArchive::StreamCount; ++j) {
                QTarnArchiveConnection2 *playback = connection->archive()->playbackConnection(j);
                playback->setReconnectDelay(QTarnLink::ReconnectDelayMs / Speed);
                playback->setLoginTimeout(QTarnLink::LoginTimeoutMs * scale / Speed);
            }
        });
    }

private:
    std::shared_ptr<std::atomic<bool>> m_paused = std::make_shared<std::atomic<bool>>(false);
};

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
    EXPECT_TRUE(loggedNoAnswer());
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
{ };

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
        // with a seek).
        const int askedAtEnd = recordings.rangeRequestsReceived();
        const qsizetype shown = log->times().size();
        kivtest::pumpFor(int(5 * 60000 / Speed));
        recordings.setLoseRangeRequestsEvery(1);
        kivtest::pumpFor(int(5 * 60000 / Speed));
        EXPECT_EQ(player->state(), ArchivePlayerInterface::EndOfStream);
        EXPECT_EQ(statusLine(), QStringLiteral("Nothing to play here"));
        EXPECT_EQ(log->times().size(), shown);
        EXPECT_TRUE(log->pictureAfterLastText(shown - 1)) << log->lastText().toStdString();
        EXPECT_EQ(playbackConnects(), connects);
        EXPECT_FALSE(loggedNoAnswer());
        EXPECT_EQ(recordings.rangeRequestsReceived(), askedAtEnd);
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

// A random schedule of what recorders do at the live edge, drawn from a
// seed: answers late (all kinds or the range alone, by a delay that varies),
// range answers lost now and then, twenty in a row, or sent twice, a
// recorder that stops answering for a while, seeks to the present and away,
// the viewer's clock stepped, the camera's rate dropping or rising, two of
// these at once (range answers lost or late during a silence or seeks), and
// at last a camera that stops, alone or while range answers are lost or late.
class ProgramArchiveScheduleTest : public ProgramArchiveSilenceTest
{
protected:
    // The camera's first rate, drawn from the seed.
    qint64 loopPeriodMs() const override
    {
        static constexpr qint64 Periods[] = {1000, 2000, 5000};
        return Periods[GetParam().seed % 3];
    }
};

// After each condition: the camera recording on was never ended; each
// picture showed within its bound (its interval and about 2 s, more the
// answer's delay while answers were late, more an answer bound while range
// answers were lost; none while the recorder was silent, until one bound
// after it answered again); none showed twice (but where the test sought)
// and none was skipped; a silence longer than the answer bound and the probe
// was said, and while the recorder answered nothing was said and nothing
// reconnected. At the end, the camera that stopped ended at its last picture
// within the quiet time, two intervals and a bound of recorder time (more
// twice the delay of range answers that come late meanwhile).
// Seeds 1 to 3; KIV_SCHEDULE_SEEDS=N runs seeds 1 to N (by hand: the test's
// output names each seed's conditions, a failure names its seed).
TEST_P(ProgramArchiveScheduleTest, TheLiveEdgeHoldsThroughARandomSchedule)
{
    const unsigned seed = GetParam().seed;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const auto between = [&](qint64 low, qint64 high) {
        return std::uniform_int_distribution<qint64>(low, high)(random);
    };
    const int scale = kivtest::timeScale();
    const qint64 bound = QTarnLink::AnswerTimeoutMs * scale;
    const qint64 silentAfter = (QTarnLink::AnswerTimeoutMs + QTarnLink::ProbeTimeoutMs) * scale;
    static constexpr int LoseEvery[] = {3, 6, 20};
    // The default quiet time: a camera whose rate drops to one in 20 s at
    // the present is told from one that stopped by it.
    followAtDefaultBounds();
    reconnectsInRecorderTime();
    const qint64 firstPeriod = loopPeriodMs();
    qint64 period = firstPeriod;
    qint64 changedAt = 0; // recorder time of the last picture at the first rate
    int seeks = 0; // seeks of the test's own: each shows some pictures again
    const qint64 pressed = playFromTwoIntervalsBack(period);
    ASSERT_TRUE(picturesShownAfter(pressed, 1, period));

    // What each picture is allowed, by when it was recorded: from `from` on,
    // `allowedMs` (negative: unchecked).
    struct Rule
    {
        qint64 from;
        qint64 allowedMs;
    };
    std::vector<Rule> rules {{pressed, period + freshWithinMs()}};
    const auto allowedAt = [&](qint64 time) {
        // A checked rule holds from an interval and a bit before its start (a
        // picture recorded then is asked for under it) to a bound and an
        // interval after its end, while the change takes effect; an
        // unchecked one exactly over its time.
        qint64 allowed = 0;
        for (size_t i = 0; i < rules.size(); ++i) {
            const qint64 end = i + 1 < rules.size() ? rules[i + 1].from : LLONG_MAX;
            // A picture recorded before a silence began may come only
            // after it: the silence leads by what the rule before allowed.
            const bool unchecked = rules[i].allowedMs < 0;
            const qint64 lead = unchecked && i > 0 ? std::max(rules[i - 1].allowedMs, period)
                                                   : period + freshWithinMs();
            const qint64 until = end == LLONG_MAX || unchecked ? end : end + bound + period;
            if (time >= rules[i].from - lead && time < until) {
                if (unchecked)
                    return qint64(-1);
                allowed = std::max(allowed, rules[i].allowedMs);
            }
        }
        return allowed;
    };
    const auto checkPictures = [&](const char *after) {
        EXPECT_NE(player->state(), ArchivePlayerInterface::EndOfStream) << "after " << after;
        EXPECT_FALSE(statusLines.contains(QStringLiteral("Nothing to play here")))
            << "after " << after;
        const auto [times, arrivals] = log->timesAndArrivals();
        // When each picture first showed: a seek away shows some again.
        std::map<qint64, qint64> first;
        for (qsizetype i = 0; i < times.size() && i < arrivals.size(); ++i)
            first.emplace(times[i], arrivals[i]);
        for (const auto &[time, arrival] : first) {
            if (time <= pressed)
                continue;
            const qint64 allowed = allowedAt(time);
            if (allowed >= 0) {
                EXPECT_LE(recorderTime(arrival) - time, allowed)
                    << "picture at " << time << " after " << after;
            }
        }
        // None twice: in the order shown each picture is later than the one
        // before, but once where the test sought.
        int again = 0;
        for (qsizetype i = 1; i < times.size(); ++i) {
            if (times[i] <= times[i - 1])
                ++again;
        }
        EXPECT_LE(again, seeks) << "pictures shown again after " << after;
        // None skipped: the pictures shown, in time order, one interval apart.
        QList<qint64> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        for (qsizetype i = 1; i < sorted.size(); ++i) {
            if (sorted[i - 1] < pressed - 2 * firstPeriod)
                continue;
            const qint64 gap = sorted[i] - sorted[i - 1];
            const bool before = changedAt == 0 || sorted[i] <= changedAt;
            if (before) {
                EXPECT_EQ(gap, firstPeriod) << "picture at " << sorted[i] << " after " << after;
            } else if (sorted[i - 1] >= changedAt) {
                EXPECT_EQ(gap, period) << "picture at " << sorted[i] << " after " << after;
            }
        }
    };
    // The last picture shown: seeks to the present go to it and seeks away
    // back from it (the player may lag the recorder's present, and a seek
    // past it would skip pictures).
    const auto shownLast = [&] {
        const QList<qint64> times = log->times();
        return times.isEmpty() ? recorderNow() : times.last();
    };
    // Runs the recorder for `ms` of its time.
    const auto runFor = [&](qint64 ms) { kivtest::pumpFor(int(ms / Speed)); };
    // A silence of the recorder, said so; the rule from a bound after it
    // answers again allows `allowedMs`.
    const auto silence = [&](qint64 ms, qint64 allowedMs) {
        const qsizetype said = statusLines.count(QTarnLink::noAnswerText());
        pauseRecorder();
        runFor(ms);
        EXPECT_GT(statusLines.count(QTarnLink::noAnswerText()), said) << "silence not said";
        resumeRecorder();
        rules.push_back({recorderNow() + bound, allowedMs});
    };
    // Range answers lost (every `every`-th) or late by `delay` (the other 0),
    // or neither (both 0).
    const auto rangeTrouble = [&](int every, qint64 delay) {
        recordings.setLoseRangeRequestsEvery(every);
        recordings.setRangeDelay(int(delay / Speed));
    };

    const int phases = 7;
    for (int phase = 0; phase < phases && !HasFailure(); ++phase) {
        const int kind = int(between(0, 12));
        const qint64 start = recorderNow();
        const qint64 lasts = between(30000, 60000);
        qsizetype connectsBefore = playbackConnects();
        qsizetype saidBefore = statusLines.count(QTarnLink::noAnswerText());
        // From a bound after the recorder answers again, nothing is said of
        // no answer and nothing reconnects.
        const auto answersAgain = [&] {
            runFor(bound);
            connectsBefore = playbackConnects();
            saidBefore = statusLines.count(QTarnLink::noAnswerText());
        };
        std::cout << "seed " << seed << " phase " << phase << ": ";
        const char *name = "";
        switch (kind) {
        case 0: { // answers late, all kinds, by a delay that varies
            name = "answers late";
            std::cout << name;
            rules.push_back({start, -1});
            qint64 worst = 0;
            for (qint64 done = 0; done < lasts; done += 10000) {
                const qint64 delay = between(1, 11) * 1000;
                worst = std::max(worst, delay);
                std::cout << " " << delay;
                recordings.setAnswerDelay(int(delay / Speed));
                rules.back().allowedMs = period + worst + freshWithinMs();
                runFor(10000);
            }
            recordings.setAnswerDelay(0);
            break;
        }
        case 1: { // range answers alone late
            name = "range answers late";
            const qint64 delay = between(1, 11) * 1000;
            std::cout << name << " " << delay;
            rules.push_back({start, period + delay + freshWithinMs()});
            rangeTrouble(0, delay);
            runFor(lasts);
            rangeTrouble(0, 0);
            break;
        }
        case 2: { // range answers lost now and then
            name = "range answers lost";
            const int every = LoseEvery[between(0, 2)];
            std::cout << name << " 1 in " << every;
            rules.push_back({start, period + bound + freshWithinMs()});
            rangeTrouble(every, 0);
            runFor(std::max<qint64>(lasts, 60000));
            rangeTrouble(0, 0);
            break;
        }
        case 3: { // range answers sent twice
            name = "range answers twice";
            std::cout << name;
            rules.push_back({start, period + freshWithinMs()});
            recordings.setRangeRepliesTwice(true);
            runFor(lasts);
            recordings.setRangeRepliesTwice(false);
            break;
        }
        case 4: { // the recorder stops answering
            name = "silence";
            const qint64 ms = silentAfter + between(5000, 20000);
            std::cout << name << " " << ms;
            rules.push_back({start, -1});
            silence(ms, period + freshWithinMs());
            answersAgain();
            runFor(lasts);
            break;
        }
        case 5: // a seek to the present
            name = "seek to the present";
            std::cout << name;
            rules.push_back({start, period + freshWithinMs()});
            player->seek(shownLast());
            ++seeks;
            runFor(lasts);
            break;
        case 6: // a seek away, back into the recordings, played into the present again
            name = "seek away";
            std::cout << name;
            rules.push_back({start, period + freshWithinMs() + 5000});
            player->seek(shownLast() - between(2, 6) * period);
            ++seeks;
            runFor(lasts);
            break;
        case 7: { // the viewer's clock set
            name = "viewer's clock set";
            static constexpr qint64 Steps[] = {Minutes5, -Minutes5, Hour, -Hour};
            const qint64 step = Steps[between(0, 3)];
            std::cout << name << " " << step;
            rules.push_back({start, period + freshWithinMs()});
            stepViewerClock(step);
            runFor(lasts);
            break;
        }
        case 8: // the rate drops or rises (once)
            if (changedAt == 0) {
                static constexpr qint64 Rates[] = {200, 500, 1000, 5000, 10000, 20000};
                qint64 next = period;
                while (next == period)
                    next = Rates[between(0, 5)];
                name = next > period ? "rate drop" : "rate rise";
                std::cout << name << " " << next;
                recordings.setLoopSlowAfter(start, int(next));
                changedAt = start - (start - begin) % period;
                period = next;
                rules.push_back({start, period + freshWithinMs()});
                runFor(std::max(lasts, 3 * period));
                break;
            }
            [[fallthrough]];
        case 9: // a burst of range answers lost
            name = "twenty range answers lost";
            std::cout << name;
            rules.push_back({start, period + bound + freshWithinMs()});
            recordings.loseRangeRequests(20);
            runFor(std::max<qint64>(lasts, 60000));
            break;
        case 10: { // a silence while range answers are lost or late
            const bool lose = between(0, 1) == 1;
            const int every = lose ? LoseEvery[between(0, 2)] : 0;
            const qint64 delay = lose ? 0 : between(1, 11) * 1000;
            name = lose ? "silence while range answers are lost"
                        : "silence while range answers are late";
            const qint64 ms = silentAfter + between(5000, 20000);
            std::cout << name << " " << (lose ? every : delay) << ", " << ms;
            rules.push_back({start, -1});
            rangeTrouble(every, delay);
            runFor(between(5000, 20000));
            // Said before the silence: nothing while the recorder answers.
            EXPECT_EQ(playbackConnects(), connectsBefore) << "reconnected before " << name;
            EXPECT_EQ(statusLines.count(QTarnLink::noAnswerText()), saidBefore)
                << "no answer said before " << name;
            silence(ms, period + (lose ? bound : delay) + freshWithinMs());
            answersAgain();
            runFor(lasts);
            rangeTrouble(0, 0);
            break;
        }
        case 11: { // seeks away and to the present while range answers are lost or late
            const bool lose = between(0, 1) == 1;
            const int every = lose ? LoseEvery[between(0, 2)] : 0;
            const qint64 delay = lose ? 0 : between(1, 11) * 1000;
            name = lose ? "seeks while range answers are lost" : "seeks while range answers are late";
            std::cout << name << " " << (lose ? every : delay);
            rules.push_back({start, period + (lose ? bound : delay) + freshWithinMs() + 5000});
            rangeTrouble(every, delay);
            runFor(between(5000, 15000));
            player->seek(shownLast() - between(2, 6) * period);
            ++seeks;
            runFor(lasts / 2);
            player->seek(shownLast());
            ++seeks;
            runFor(lasts / 2);
            rangeTrouble(0, 0);
            break;
        }
        default:
            name = "nothing";
            std::cout << name;
            rules.push_back({start, period + freshWithinMs()});
            runFor(lasts);
            break;
        }
        std::cout << std::endl;
        // Room for the last pictures of the condition to come.
        runFor(bound + period);
        checkPictures(name);
        EXPECT_EQ(playbackConnects(), connectsBefore) << "reconnected during " << name;
        EXPECT_EQ(statusLines.count(QTarnLink::noAnswerText()), saidBefore)
            << "no answer said during " << name;
    }
    if (HasFailure())
        return;
    // At last the camera stops, alone or while range answers are lost or late.
    const int trouble = int(between(0, 2));
    const int every = trouble == 1 ? LoseEvery[between(0, 2)] : 0;
    const qint64 delay = trouble == 2 ? between(1, 11) * 1000 : 0;
    std::cout << "seed " << seed << " stops";
    if (every > 0)
        std::cout << " while range answers are lost 1 in " << every;
    if (delay > 0)
        std::cout << " while range answers are late " << delay;
    std::cout << std::endl;
    rangeTrouble(every, delay);
    const qsizetype connects = playbackConnects();
    const qint64 stopped = stopRecording();
    const qint64 last = changedAt == 0 ? stopped - (stopped - begin) % period
                                       : stopped - (stopped - changedAt) % period;
    expectEndedWithin(last, connects,
                      QTarnArchiveConnection2::LiveEdgeQuietMs + 2 * period + bound + 2 * delay);
}

std::vector<FollowCase> scheduleSeeds()
{
    std::vector<FollowCase> cases;
    const int asked = qEnvironmentVariableIntValue("KIV_SCHEDULE_SEEDS");
    const int n = asked > 0 ? asked : 3;
    for (unsigned seed = 1; seed <= unsigned(n); ++seed) {
        FollowCase c {"Seed", 1000, false, false};
        c.seed = seed;
        cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ProgramArchiveScheduleTest, ::testing::ValuesIn(scheduleSeeds()),
                         [](const ::testing::TestParamInfo<FollowCase> &info) {
                             return std::string(info.param.name) + std::to_string(info.param.seed);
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
