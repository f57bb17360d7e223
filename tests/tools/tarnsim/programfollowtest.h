#pragma once

// The whole program at the live edge for the simulated recorder's tests: a
// recorder whose clock runs faster than the wall clock, and one stopped for
// a while (as by SIGSTOP). Used from the test thread, as ProgramArchiveTest.

#include "tests/tools/tarnsim/programarchivetest.h"

#include "client/archive/qkivarchiveplayer.h"

#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>

namespace programarchivetest {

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

inline void PrintTo(const FollowCase &c, std::ostream *os)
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
        m_pace->start = start;
        recordings.setClock([stopped = m_stopped, pace = m_pace] {
            const qint64 at = stopped->load();
            return at > 0 ? at : pace->at(QDateTime::currentMSecsSinceEpoch());
        });
        begin = recordings.serveRecentLoop(sim, Cameras, Cameras, programPictures(), H264Format,
                                           Width, Height, int(loopPeriodMs()), Hours);
        if (GetParam().countsSpan)
            recordings.setFrameSpan(int(loopPeriodMs()));
        recordings.setOpenRequestsAtLiveEdge(GetParam().keepsRequestOpen);
    }

    // The rate the recorder records at from the start.
    virtual qint64 loopPeriodMs() const { return GetParam().periodMs; }
    // The recorder's time at a wall-clock time.
    qint64 recorderTime(qint64 wall) const { return m_pace->at(wall); }
    qint64 recorderNow() const { return recorderTime(QDateTime::currentMSecsSinceEpoch()); }
    // From now on the recorder's clock runs `times` as fast again, and the
    // playback connections' bounds and delays, which run on the wall clock,
    // are shortened alike (to their defaults in the recorder's time): a
    // long stretch in which nothing may happen passes for the program's
    // clocks and bounds as it would, in less wall time. Returns the new
    // speed.
    qint64 speedUp(int times)
    {
        const qint64 speed = m_pace->speedUp(QDateTime::currentMSecsSinceEpoch(), times);
        onNetwork([&] {
            for (int j = 0; j < QTarnArchive::StreamCount; ++j) {
                QTarnArchiveConnection2 *playback = connection->archive()->playbackConnection(j);
                playback->setAnswerTimeout(QTarnLink::AnswerTimeoutMs / speed);
                playback->setProbeTimeout(QTarnLink::ProbeTimeoutMs / speed);
                playback->setReconnectDelay(QTarnLink::ReconnectDelayMs / speed);
                playback->setLoginTimeout(QTarnLink::LoginTimeoutMs / speed);
                playback->setLiveEdgeDelay(QTarnArchiveConnection2::LiveEdgeDelayMs / speed);
            }
        });
        return speed;
    }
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
    // The archive browser with answer bounds that end nothing first and a
    // live edge as fast as the recorder's clock, which tells a camera that
    // stopped within QuickQuietMs and two frame intervals.
    void browserQuickToEnd()
    {
        showArchive();
        shortBounds(600000, 500);
        fastLiveEdge();
        quietLiveEdge();
        openBrowser();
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
    // The recorder's clock: Speed times as fast as the wall clock from the
    // start, and faster from a later wall-clock time on (speedUp). Shared:
    // the simulator and the playback connections read it.
    struct Pace
    {
        qint64 at(qint64 wall) const
        {
            std::lock_guard locker(lock);
            return wall < fromWall ? start + (wall - start) * Speed
                                   : fromRecorder + (wall - fromWall) * speed;
        }
        qint64 speedUp(qint64 wall, int times)
        {
            const qint64 now = at(wall);
            std::lock_guard locker(lock);
            fromWall = wall;
            fromRecorder = now;
            speed *= times;
            return speed;
        }
        mutable std::mutex lock;
        qint64 start = 0;
        qint64 fromWall = std::numeric_limits<qint64>::max();
        qint64 fromRecorder = 0;
        qint64 speed = Speed;
    };
    std::shared_ptr<Pace> m_pace = std::make_shared<Pace>();
    std::shared_ptr<std::atomic<qint64>> m_step = std::make_shared<std::atomic<qint64>>(0);
    qint64 m_quietMs = QTarnArchiveConnection2::LiveEdgeQuietMs;
    // Shared: the simulator reads it until the fixture stops it.
    std::shared_ptr<std::atomic<qint64>> m_stopped = std::make_shared<std::atomic<qint64>>(0);
};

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

} // namespace programarchivetest
