#include "plugins/tarn/tarnresendfilter.h"

#include "plugins/tarn/tarnrecoveryschedule.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>

namespace {

// A frame as a reading sends it: its reading, its time and what it is.
struct Sent
{
    qint32 reading;
    qint64 time;
    char what; // 'k' a key picture, other letters pictures or text events
};

TarnResendFilter::Fingerprint print(char what)
{
    const QByteArray bytes(8, what);
    return TarnResendFilter::fingerprint(what == 't' ? 1 : 0, bytes.constData(), bytes.size());
}

// What `filter` takes of `frames`, as "time:what" in arrival order.
QList<QByteArray> takes(TarnResendFilter &filter, const QList<Sent> &frames)
{
    QList<QByteArray> out;
    for (const Sent &f : frames) {
        if (filter.take(f.time, print(f.what), f.reading))
            out.append(QByteArray::number(f.time) + ':' + f.what);
    }
    return out;
}

} // namespace

// Reading 1 brought, up to a hold, the key picture at 0, pictures at 100
// and, at 200, `a` (and for some cases `b` too); reading 2 is a recovery's
// seek. Whatever order a reading sends the frames of 200 again in and
// whichever reading brings them, each frame is taken once.
TEST(TarnResendFilterTest, EachFrameOfTheLastTimeIsTakenOnce)
{
    const struct
    {
        const char *name;
        QList<Sent> before; // reading 1, up to the hold
        QList<Sent> after; // once the recovery (reading 2) was asked
        QList<QByteArray> taken; // of `after`
    } cases[] = {
        {"resent_in_another_order",
         {{1, 0, 'k'}, {1, 100, 'p'}, {1, 200, 'a'}},
         {{2, 0, 'k'}, {2, 100, 'p'}, {2, 200, 't'}, {2, 200, 'a'}, {2, 300, 'q'}},
         {"200:t", "300:q"}},
        // The superseded request answered late from where its own reading
        // held; the recovery's copy follows.
        {"late_from_its_own_reading",
         {{1, 0, 'k'}, {1, 100, 'p'}, {1, 200, 'a'}},
         {{1, 200, 't'}, {1, 300, 'q'}, {2, 0, 'k'}, {2, 200, 't'}, {2, 200, 'a'},
          {2, 300, 'q'}, {2, 400, 'r'}},
         {"200:t", "300:q", "400:r"}},
        // The recovery's copy first, the late answer after it.
        {"late_after_the_recovery",
         {{1, 0, 'k'}, {1, 100, 'p'}, {1, 200, 'a'}},
         {{2, 0, 'k'}, {2, 200, 'a'}, {2, 200, 't'}, {1, 200, 't'}, {2, 300, 'q'}},
         {"200:t", "300:q"}},
        // Answered late from where the recovery's seek put the reading: the
        // key picture is the last frame received.
        {"late_from_the_seek_at_the_key",
         {{1, 0, 'k'}, {1, 100, 'p'}, {1, 200, 'k'}},
         {{1, 200, 'k'}, {1, 200, 't'}, {2, 300, 'q'}},
         {"200:t", "300:q"}},
        // Two identical frames of one time count twice.
        {"two_identical_frames",
         {{1, 0, 'k'}, {1, 200, 'a'}},
         {{2, 0, 'k'}, {2, 200, 'a'}, {2, 200, 'a'}, {2, 300, 'q'}},
         {"200:a", "300:q"}},
        // Past the last frame received the resending is over: a recorder
        // clock that steps back plays on.
        {"clock_back_after_the_resend",
         {{1, 0, 'k'}, {1, 200, 'a'}},
         {{2, 0, 'k'}, {2, 200, 'a'}, {2, 300, 'q'}, {2, 150, 'r'}, {2, 300, 's'}},
         {"300:q", "150:r", "300:s"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TarnResendFilter filter;
        filter.reset(1);
        ASSERT_EQ(takes(filter, c.before).size(), c.before.size());
        filter.resend(2);
        EXPECT_TRUE(filter.isResending());
        EXPECT_EQ(takes(filter, c.after), c.taken);
        EXPECT_FALSE(filter.isResending());
    }

    // A seek of the viewer's own starts afresh.
    TarnResendFilter filter;
    filter.reset(1);
    takes(filter, {{1, 0, 'k'}, {1, 200, 'a'}});
    filter.reset(2);
    EXPECT_FALSE(filter.hasReceived());
    EXPECT_EQ(takes(filter, {{2, 0, 'k'}, {2, 200, 'a'}}), (QList<QByteArray> {"0:k", "200:a"}));
}

// A recovery is asked at the first bound of a stall and, while it brings
// nothing, again after 2, 4, 8, then every 16 bounds; a new frame ends the
// stall.
TEST(TarnRecoveryScheduleTest, AsksAgainAtAGrowingInterval)
{
    TarnRecoverySchedule schedule;
    QList<int> asked;
    for (int bound = 1; bound <= 80; ++bound) {
        // Told ahead, as a bound that asks nothing needs it.
        const bool due = schedule.dueAtNextBound();
        const bool asks = schedule.onBound();
        ASSERT_EQ(due, asks) << "bound " << bound;
        if (asks) {
            schedule.asked();
            asked.append(bound);
        }
    }
    EXPECT_EQ(asked, (QList<int> {1, 3, 7, 15, 31, 47, 63, 79}));
    EXPECT_EQ(schedule.bounds(), 80);
    schedule.reset();
    EXPECT_FALSE(schedule.isAsked());
    EXPECT_TRUE(schedule.onBound());
}
