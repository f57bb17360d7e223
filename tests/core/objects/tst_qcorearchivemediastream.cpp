#include "core/objects/qcorearchivemediastream.h"

#include "core/app/qcorefunction.h"
#include "core/app/qcoretaskscheduler.h"
#include "tests/core/fakeapp.h"
#include "tests/core/objects/fakemediastream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <thread>

using archivetest::FakeMediaStream;
using archivetest::RecordingObserver;

namespace {

class ArchiveMediaStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scheduler.start();
        ASSERT_TRUE(aggregate->setObserver(&observer));
    }
    void TearDown() override
    {
        aggregate.reset();
        scheduler.stop();
    }

    // Waits until every refresh queued so far has run on the scheduler.
    void flush()
    {
        QCoreFunction caller(&scheduler);
        ASSERT_TRUE(caller.call(this, &ArchiveMediaStream::noop));
    }
    bool noop() { return true; }

    // A source reporting a change from its own thread.
    void report(FakeMediaStream &member, qint64 next)
    {
        member.set(next);
        ASSERT_TRUE(member.report());
        flush();
    }

    QCoreTaskScheduler scheduler;
    kivtest::FakeApp app{{.taskScheduler = &scheduler}};
    RecordingObserver observer;
    std::unique_ptr<QCoreArchiveMediaStream> aggregate =
        std::make_unique<QCoreArchiveMediaStream>(&app);
};

TEST(ArchiveMediaStreamAlone, newAggregateIsEmpty)
{
    QCoreArchiveMediaStream aggregate(nullptr);
    EXPECT_EQ(aggregate.position(), -1);
    EXPECT_EQ(aggregate.nextFrameTime(), -1);
    EXPECT_EQ(aggregate.direction(), 0);
    EXPECT_EQ(aggregate.begin(), 0);
    EXPECT_EQ(aggregate.end(), 0);
    EXPECT_FALSE(aggregate.playNextFrame());
    EXPECT_FALSE(aggregate.hasObserver());
    // Without a scheduler a report cannot be handled.
    FakeMediaStream member(100);
    EXPECT_FALSE(aggregate.streamChanged(&member, 100));
}

TEST(ArchiveMediaStreamAlone, keepsOneObserver)
{
    QCoreArchiveMediaStream aggregate(nullptr);
    RecordingObserver first, second;
    EXPECT_TRUE(aggregate.setObserver(&first));
    EXPECT_FALSE(aggregate.setObserver(&second));
    EXPECT_FALSE(aggregate.removeObserver(&second));
    EXPECT_TRUE(aggregate.hasObserver());
    EXPECT_TRUE(aggregate.removeObserver(&first));
    EXPECT_FALSE(aggregate.hasObserver());
    EXPECT_FALSE(aggregate.removeObserver(&first));
    EXPECT_TRUE(aggregate.setObserver(&second));
}

TEST_F(ArchiveMediaStream, firstMemberSetsTheTimeAndTellsTheObserverOnce)
{
    FakeMediaStream member(5000, 4000);
    ASSERT_TRUE(aggregate->addMember(&member));
    EXPECT_EQ(aggregate->nextFrameTime(), 5000);
    EXPECT_EQ(observer.times(), std::vector<qint64>{5000});
    EXPECT_TRUE(member.hasObserver());
}

struct PickCase
{
    const char *name;
    std::vector<qint64> times; // next frame time of each member, in the order added
    int direction;
    qint64 expectedTime;
    int expectedPlayer; // index of the member that plays, -1 for none
};

void PrintTo(const PickCase &c, std::ostream *os)
{
    *os << c.name;
}

class ArchiveMediaStreamPick : public ArchiveMediaStream,
                               public ::testing::WithParamInterface<PickCase>
{};

TEST_P(ArchiveMediaStreamPick, picksTheMemberThatPlaysNext)
{
    const PickCase &c = GetParam();
    std::vector<std::unique_ptr<FakeMediaStream>> members;
    for (qint64 t : c.times) {
        members.push_back(std::make_unique<FakeMediaStream>(t));
        ASSERT_TRUE(aggregate->addMember(members.back().get()));
    }
    aggregate->setDirection(c.direction);
    EXPECT_EQ(aggregate->nextFrameTime(), c.expectedTime);
    EXPECT_EQ(aggregate->playNextFrame(), c.expectedPlayer >= 0);
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(members[i]->plays, int(i) == c.expectedPlayer ? 1 : 0) << "member " << i;
    if (c.expectedPlayer >= 0) {
        EXPECT_EQ(aggregate->position(), c.times[size_t(c.expectedPlayer)]);
    }
    for (auto &m : members)
        aggregate->removeMember(m.get());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveMediaStreamPick,
    ::testing::Values(PickCase{"forwardEarliest", {100, 200}, 0, 100, 0},
                      PickCase{"backwardLatest", {100, 200}, 1, 200, 1},
                      PickCase{"otherDirectionPlaysForward", {100, 200}, 7, 100, 0},
                      PickCase{"waitingMemberHoldsForward", {0, 200}, 0, 0, -1},
                      PickCase{"waitingMemberHoldsBackward", {200, 0}, 1, 0, -1},
                      PickCase{"allUnavailable", {-2, -2}, 0, -2, -1},
                      // A member whose data ended says so; -2 is nothing to play now.
                      PickCase{"noFrameAndUnavailable", {-1, -2}, 1, -1, -1},
                      PickCase{"endedMembersDoNotHoldBack", {-1, 300, -2}, 0, 300, 1},
                      PickCase{"tieForwardTakesLastAdded", {100, 100}, 0, 100, 1},
                      PickCase{"tieBackwardTakesFirstAdded", {50, 100, 100}, 1, 100, 1}),
    [](const ::testing::TestParamInfo<PickCase> &info) { return info.param.name; });

TEST_F(ArchiveMediaStream, playingHandsOverBetweenReadyTimesWithoutNotice)
{
    FakeMediaStream a(100), b(200);
    a.script = {300};
    ASSERT_TRUE(aggregate->addMember(&a));
    ASSERT_TRUE(aggregate->addMember(&b));
    EXPECT_EQ(aggregate->nextFrameTime(), 100);

    EXPECT_TRUE(aggregate->playNextFrame());
    EXPECT_EQ(a.plays, 1);
    EXPECT_EQ(aggregate->position(), 100);
    EXPECT_EQ(aggregate->nextFrameTime(), 200);

    EXPECT_TRUE(aggregate->playNextFrame());
    EXPECT_EQ(b.plays, 1);
    EXPECT_EQ(aggregate->position(), 200);
    EXPECT_EQ(aggregate->nextFrameTime(), 300);

    EXPECT_TRUE(aggregate->playNextFrame());
    EXPECT_EQ(a.plays, 2);
    // Both ran out: from a ready time to the end of the data is reported.
    EXPECT_EQ(aggregate->nextFrameTime(), -1);
    EXPECT_FALSE(aggregate->playNextFrame());
    EXPECT_EQ(observer.times(), (std::vector<qint64>{100, -1}));
}

TEST_F(ArchiveMediaStream, membersGoingUnavailableAreReportedOnce)
{
    FakeMediaStream a(-2), b(-2);
    ASSERT_TRUE(aggregate->addMember(&a));
    ASSERT_TRUE(aggregate->addMember(&b));
    EXPECT_EQ(aggregate->nextFrameTime(), -2);
    EXPECT_EQ(observer.times(), std::vector<qint64>{-2});

    report(a, 100);
    report(b, 200);
    EXPECT_EQ(aggregate->nextFrameTime(), 100);
    report(a, -2);
    EXPECT_EQ(aggregate->nextFrameTime(), 200);
    report(b, -2);
    EXPECT_EQ(aggregate->nextFrameTime(), -2);
    EXPECT_FALSE(aggregate->playNextFrame());
    EXPECT_EQ(observer.times(), (std::vector<qint64>{-2, 100, -2}));
    EXPECT_EQ(a.plays + b.plays, 0);
}

// A member whose recorder is away (-3) holds nobody back; once nothing else
// can play the aggregate reports it, so that its player waits, and what the
// member reports when it is back plays as before.
TEST_F(ArchiveMediaStream, memberWhoseSourceIsAwayIsReportedOnceNothingElsePlays)
{
    FakeMediaStream a(100), b(200), c(-2);
    a.setRange(50, 400);
    for (FakeMediaStream *m : {&a, &b, &c})
        ASSERT_TRUE(aggregate->addMember(m));
    report(a, IfMediaStream::SourceAway);
    EXPECT_EQ(aggregate->nextFrameTime(), 200);
    report(b, IfMediaStream::NoFrame);
    EXPECT_EQ(aggregate->nextFrameTime(), IfMediaStream::SourceAway);
    EXPECT_FALSE(aggregate->playNextFrame());
    EXPECT_EQ(aggregate->begin(), 0); // an away member's range does not count

    report(a, IfMediaStream::FrameAwaited);
    EXPECT_EQ(aggregate->nextFrameTime(), IfMediaStream::FrameAwaited);
    report(a, 300);
    EXPECT_TRUE(aggregate->playNextFrame());
    EXPECT_EQ(a.plays, 1);
    // Played out with nobody away: the data ended, nothing is left to wait for.
    EXPECT_EQ(aggregate->nextFrameTime(), IfMediaStream::NoFrame);
    EXPECT_EQ(observer.times(), (std::vector<qint64>{100, IfMediaStream::SourceAway,
                                                     IfMediaStream::FrameAwaited, 300,
                                                     IfMediaStream::NoFrame}));
}

// A member that sought by itself while nothing was ready (a source after its
// reconnect) and showed frames past the position takes the position along
// once it is ready: playing forward goes on from there. A member behind it
// changes nothing; playing backward the same holds the other way round.
TEST_F(ArchiveMediaStream, readyAgainAfterAWaitTakesAMemberPositionFurtherAlong)
{
    struct Case
    {
        const char *name;
        int direction;
        qint64 memberPosition;
        qint64 expectedPosition;
    };
    for (const Case &c : {Case{"later", IfMediaStream::Forward, 9000, 9000},
                          Case{"earlier", IfMediaStream::Forward, 4000, 5000},
                          Case{"backwardLater", IfMediaStream::Backward, 9000, 5000},
                          Case{"backwardEarlier", IfMediaStream::Backward, 4000, 4000}}) {
        SCOPED_TRACE(c.name);
        FakeMediaStream a(5000, 4900);
        ASSERT_TRUE(aggregate->addMember(&a));
        aggregate->setDirection(c.direction);
        ASSERT_TRUE(aggregate->playNextFrame());
        ASSERT_EQ(aggregate->position(), 5000);
        report(a, IfMediaStream::SourceAway);
        report(a, IfMediaStream::FrameAwaited);
        a.set(c.memberPosition + 100, c.memberPosition);
        ASSERT_TRUE(a.report());
        flush();
        EXPECT_EQ(aggregate->nextFrameTime(), c.memberPosition + 100);
        EXPECT_EQ(aggregate->position(), c.expectedPosition);
        ASSERT_TRUE(aggregate->removeMember(&a));
        aggregate->setDirection(IfMediaStream::Forward);
    }
}

// Two cameras whose recordings begin at different times: after a seek to the
// earlier one's recording the later one shows its first frame, far ahead. The
// position stays with the camera that plays from the seek time on, through
// its waits for more frames and the other's own seek; once that camera has
// ended its data, or its source is away or silent, it holds nothing back.
TEST_F(ArchiveMediaStream, thePositionNeverRunsAheadOfAMemberThatPlays)
{
    for (qint64 gone : {IfMediaStream::NoFrame, IfMediaStream::SourceAway,
                        IfMediaStream::SourceSilent, IfMediaStream::FrameOverdue}) {
        SCOPED_TRACE(gone);
        FakeMediaStream a(-1), b(-1);
        ASSERT_TRUE(aggregate->addMember(&a));
        ASSERT_TRUE(aggregate->addMember(&b));
        ASSERT_TRUE(aggregate->seek(5000));
        b.set(9100, 9000); // its first recorded frame shown
        ASSERT_TRUE(b.report());
        a.set(5100, 5000);
        a.script = {5200};
        ASSERT_TRUE(a.report());
        flush();
        EXPECT_EQ(aggregate->position(), 5000);

        ASSERT_TRUE(aggregate->playNextFrame());
        EXPECT_EQ(aggregate->position(), 5100);
        // a waits for more frames, b seeks again by itself meanwhile.
        report(a, IfMediaStream::FrameAwaited);
        report(b, IfMediaStream::FrameAwaited);
        b.set(9100, 9000);
        ASSERT_TRUE(b.report());
        a.set(5200, 5100);
        ASSERT_TRUE(a.report());
        flush();
        EXPECT_EQ(aggregate->nextFrameTime(), 5200);
        EXPECT_EQ(aggregate->position(), 5100);

        report(a, gone);
        report(b, IfMediaStream::FrameAwaited);
        b.set(9100, 9000);
        ASSERT_TRUE(b.report());
        flush();
        EXPECT_EQ(aggregate->nextFrameTime(), 9100);
        EXPECT_EQ(aggregate->position(), 9000);
        ASSERT_TRUE(aggregate->removeMember(&a));
        ASSERT_TRUE(aggregate->removeMember(&b));
    }
}

// A member whose recorder stopped answering drops out like one whose recorder
// is away; with nothing else to play the player waits for it, and an away
// member is named first.
TEST_F(ArchiveMediaStream, memberWhoseSourceIsSilentIsReportedOnceNothingElsePlays)
{
    FakeMediaStream a(100), b(200);
    for (FakeMediaStream *m : {&a, &b})
        ASSERT_TRUE(aggregate->addMember(m));
    report(a, IfMediaStream::SourceSilent);
    EXPECT_EQ(aggregate->nextFrameTime(), 200);
    report(b, IfMediaStream::NoFrame);
    EXPECT_EQ(aggregate->nextFrameTime(), IfMediaStream::SourceSilent);
    report(b, IfMediaStream::SourceAway);
    EXPECT_EQ(aggregate->nextFrameTime(), IfMediaStream::SourceAway);
    report(b, IfMediaStream::NotAvailable);
    EXPECT_EQ(aggregate->nextFrameTime(), IfMediaStream::SourceSilent);
    report(a, 300);
    EXPECT_EQ(aggregate->nextFrameTime(), 300);
}

// A member whose frame is overdue (its recorder answers, its frames do not
// come) holds nobody back either; with nothing else to play the player waits
// for data (0) rather than for a recorder, a recorder away or silent and a
// frame awaited come first, and an ended member does not end the data while
// it waits. Its recorded range still counts.
TEST_F(ArchiveMediaStream, memberWhoseFrameIsOverdueWaitsWithoutHoldingBackTheOthers)
{
    FakeMediaStream a(100), b(200);
    a.setRange(50, 400);
    for (FakeMediaStream *m : {&a, &b})
        ASSERT_TRUE(aggregate->addMember(m));
    report(a, IfMediaStream::FrameOverdue);
    EXPECT_EQ(aggregate->nextFrameTime(), 200);
    EXPECT_EQ(aggregate->begin(), 50);
    EXPECT_EQ(aggregate->end(), 400);
    report(b, IfMediaStream::NoFrame);
    EXPECT_EQ(aggregate->nextFrameTime(), IfMediaStream::FrameAwaited);
    EXPECT_FALSE(aggregate->playNextFrame());
    report(b, IfMediaStream::SourceSilent);
    EXPECT_EQ(aggregate->nextFrameTime(), IfMediaStream::SourceSilent);
    report(b, IfMediaStream::FrameAwaited);
    EXPECT_EQ(aggregate->nextFrameTime(), IfMediaStream::FrameAwaited);
    report(b, IfMediaStream::NotAvailable);
    EXPECT_EQ(aggregate->nextFrameTime(), IfMediaStream::FrameAwaited);
    report(a, 300);
    EXPECT_EQ(aggregate->nextFrameTime(), 300);
    EXPECT_TRUE(aggregate->playNextFrame());
    EXPECT_EQ(a.plays, 1);
}

TEST_F(ArchiveMediaStream, seekAsksEveryMemberEvenAfterARefusal)
{
    EXPECT_TRUE(aggregate->seek(700)); // no member: true

    FakeMediaStream a(100), b(200);
    a.acceptSeek = false;
    ASSERT_TRUE(aggregate->addMember(&a));
    ASSERT_TRUE(aggregate->addMember(&b));
    EXPECT_FALSE(aggregate->seek(1000));
    EXPECT_EQ(a.seeks, std::vector<qint64>{1000});
    EXPECT_EQ(b.seeks, std::vector<qint64>{1000});
    EXPECT_EQ(aggregate->position(), 1000);
    // Both wait for data after the seek.
    EXPECT_EQ(aggregate->nextFrameTime(), 0);
    EXPECT_FALSE(aggregate->playNextFrame());
}

struct SeekCase
{
    const char *name;
    qint64 positionA, positionB;
    qint64 expectedPosition;
};

void PrintTo(const SeekCase &c, std::ostream *os)
{
    *os << c.name;
}

class ArchiveMediaStreamSeek : public ArchiveMediaStream,
                               public ::testing::WithParamInterface<SeekCase>
{};

TEST_P(ArchiveMediaStreamSeek, firstReadyFrameAfterSeekSetsPosition)
{
    const SeekCase &c = GetParam();
    FakeMediaStream a(100, 50), b(200, 60);
    ASSERT_TRUE(aggregate->addMember(&a));
    ASSERT_TRUE(aggregate->addMember(&b));
    observer.reset();

    ASSERT_TRUE(aggregate->seek(1000));
    EXPECT_EQ(aggregate->nextFrameTime(), 0);
    EXPECT_EQ(observer.times(), std::vector<qint64>{0});

    a.set(1000, c.positionA);
    ASSERT_TRUE(a.report());
    flush();
    // b still waits: nothing plays, nothing is told.
    EXPECT_EQ(aggregate->nextFrameTime(), 0);
    EXPECT_EQ(aggregate->position(), 1000);
    EXPECT_EQ(observer.calls(), 1);

    b.set(1010, c.positionB);
    ASSERT_TRUE(b.report());
    flush();
    EXPECT_EQ(aggregate->nextFrameTime(), 1000);
    EXPECT_EQ(aggregate->position(), c.expectedPosition);
    EXPECT_EQ(observer.times(), (std::vector<qint64>{0, 1000}));

    // The seek is done: moving between ready times is no longer reported.
    report(b, 990);
    EXPECT_EQ(aggregate->nextFrameTime(), 990);
    EXPECT_EQ(aggregate->position(), c.expectedPosition);
    EXPECT_EQ(observer.calls(), 2);
    aggregate->removeMember(&a);
    aggregate->removeMember(&b);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveMediaStreamSeek,
    ::testing::Values(SeekCase{"earliestMemberPosition", 995, 990, 990},
                      SeekCase{"neverBelowZero", -1, -1, 0}),
    [](const ::testing::TestParamInfo<SeekCase> &info) { return info.param.name; });

TEST_F(ArchiveMediaStream, memberWithoutFrameEntersTheOrderOnceWhenItReports)
{
    FakeMediaStream a(100), b(500);
    a.nextAfterSeek = -1;
    b.nextAfterSeek = 1100;
    ASSERT_TRUE(aggregate->addMember(&a));
    ASSERT_TRUE(aggregate->addMember(&b));
    ASSERT_TRUE(aggregate->seek(1000));
    EXPECT_EQ(aggregate->nextFrameTime(), 1100);

    // Reported twice at the same time: still one entry.
    a.set(1050);
    ASSERT_TRUE(a.report());
    ASSERT_TRUE(a.report());
    flush();
    EXPECT_EQ(aggregate->nextFrameTime(), 1050);

    EXPECT_TRUE(aggregate->playNextFrame());
    EXPECT_EQ(a.plays, 1);
    EXPECT_EQ(aggregate->nextFrameTime(), 1100);
    EXPECT_TRUE(aggregate->playNextFrame());
    EXPECT_EQ(b.plays, 1);
    EXPECT_EQ(aggregate->nextFrameTime(), -1); // both played out
    EXPECT_EQ(a.plays, 1);
    aggregate->removeMember(&a);
    aggregate->removeMember(&b);
}

TEST_F(ArchiveMediaStream, reportAfterTieMakesTheReporterFirst)
{
    FakeMediaStream a(100), b(50);
    ASSERT_TRUE(aggregate->addMember(&a));
    ASSERT_TRUE(aggregate->addMember(&b));
    report(b, 100);
    EXPECT_TRUE(aggregate->playNextFrame());
    EXPECT_EQ(b.plays, 1);
    EXPECT_EQ(a.plays, 0);
    aggregate->removeMember(&a);
    aggregate->removeMember(&b);
}

TEST_F(ArchiveMediaStream, directionGoesToEveryMemberOnlyWhenItChanges)
{
    FakeMediaStream a(100), b(200);
    ASSERT_TRUE(aggregate->addMember(&a));
    ASSERT_TRUE(aggregate->addMember(&b));
    aggregate->setDirection(0);
    EXPECT_TRUE(a.directions.empty());
    aggregate->setDirection(1);
    aggregate->setDirection(1);
    EXPECT_EQ(aggregate->direction(), 1);
    EXPECT_EQ(a.directions, std::vector<int>{1});
    EXPECT_EQ(b.directions, std::vector<int>{1});
    EXPECT_EQ(aggregate->nextFrameTime(), 200);
    aggregate->removeMember(&a);
    aggregate->removeMember(&b);
}

TEST_F(ArchiveMediaStream, rangeSpansMembersThatCanStillPlay)
{
    FakeMediaStream a(150), b(-2), c(0), d(-1);
    a.setRange(100, 500);
    b.setRange(50, 900);  // unavailable: left out
    c.setRange(0, 700);   // no begin, but its end counts
    d.setRange(10, 2000); // no frame: left out
    for (FakeMediaStream *m : {&a, &b, &c, &d})
        ASSERT_TRUE(aggregate->addMember(m));
    EXPECT_EQ(aggregate->begin(), 100);
    EXPECT_EQ(aggregate->end(), 700);
    for (FakeMediaStream *m : {&a, &b, &c, &d})
        aggregate->removeMember(m);
    EXPECT_EQ(aggregate->begin(), 0);
    EXPECT_EQ(aggregate->end(), 0);
}

TEST_F(ArchiveMediaStream, addingAndRemovingMembersFailsCleanly)
{
    FakeMediaStream a(100), taken(50);
    RecordingObserver other;
    ASSERT_TRUE(taken.setObserver(&other));

    ASSERT_TRUE(aggregate->addMember(&a));
    EXPECT_FALSE(aggregate->addMember(&a));
    EXPECT_FALSE(aggregate->addMember(&taken));
    EXPECT_FALSE(aggregate->addMember(nullptr));
    EXPECT_EQ(taken.observer(), &other);
    EXPECT_EQ(aggregate->nextFrameTime(), 100);

    EXPECT_FALSE(aggregate->removeMember(&taken));
    EXPECT_TRUE(aggregate->removeMember(&a));
    EXPECT_FALSE(a.hasObserver());
    EXPECT_FALSE(aggregate->removeMember(&a));
    EXPECT_EQ(aggregate->nextFrameTime(), -2);
    EXPECT_FALSE(aggregate->playNextFrame());

    // A removed member's late report changes nothing.
    ASSERT_TRUE(aggregate->streamChanged(&a, 100));
    flush();
    EXPECT_EQ(aggregate->nextFrameTime(), -2);
}

TEST_F(ArchiveMediaStream, playerMayPlayFromInsideTheNotice)
{
    FakeMediaStream a(100);
    a.script = {200};
    std::vector<qint64> played;
    observer.onChange = [&](IfMediaStream *stream, qint64 time) {
        if (time > 0 && stream->playNextFrame())
            played.push_back(stream->position());
    };
    ASSERT_TRUE(aggregate->addMember(&a));
    // The notice (-1 to 100) plays 100; from 100 to 200 is not told, so it stops there.
    EXPECT_EQ(played, std::vector<qint64>{100});
    EXPECT_EQ(aggregate->nextFrameTime(), 200);
    observer.onChange = nullptr;
    aggregate->removeMember(&a);
}

// A source reports while holding its own lock; the player meanwhile drives
// the aggregate, which calls into that source. Neither may wait for the other.
TEST_F(ArchiveMediaStream, sourceReportingUnderItsLockDoesNotDeadlockThePlayer)
{
    FakeMediaStream a(100), b(200);
    ASSERT_TRUE(aggregate->addMember(&a));
    ASSERT_TRUE(aggregate->addMember(&b));

    std::atomic<bool> done{false};
    std::thread source([&] {
        for (qint64 t = 1; t <= 2000; ++t) {
            QMutexLocker locker(&a.lock);
            a.set(t % 3 == 0 ? 0 : t);
            a.report();
        }
        done = true;
    });
    for (int i = 0; !done.load() && i < 1000000; ++i) {
        aggregate->seek(i);
        aggregate->playNextFrame();
        aggregate->nextFrameTime();
    }
    source.join();
    flush();
    EXPECT_TRUE(aggregate->removeMember(&a));
    EXPECT_TRUE(aggregate->removeMember(&b));
}

TEST(ArchiveMediaStreamShutdown, queuedRefreshDoesNotOutliveTheAggregate)
{
    QCoreTaskScheduler scheduler; // not running yet: refreshes stay queued
    kivtest::FakeApp app({.taskScheduler = &scheduler});
    FakeMediaStream member(100);
    {
        QCoreArchiveMediaStream aggregate(&app);
        ASSERT_TRUE(aggregate.addMember(&member));
        ASSERT_TRUE(member.report());
        ASSERT_TRUE(member.report());
    }
    scheduler.start();
    struct Probe
    {
        bool ran() { return true; }
    } probe;
    QCoreFunction caller(&scheduler);
    EXPECT_TRUE(caller.call(&probe, &Probe::ran));
    scheduler.stop();
}

} // namespace
