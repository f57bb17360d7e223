// kivtest: shards 3, waits (a random schedule of what recorders do at the live edge, one seed per entry, paced by the simulated recorder)

#include "tests/tools/tarnsim/programfollowtest.h"

#include <QtCore/QScopeGuard>

#include <iostream>
#include <random>

namespace {

using namespace programarchivetest;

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

} // namespace
