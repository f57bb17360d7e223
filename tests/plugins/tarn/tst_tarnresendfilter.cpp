#include "plugins/tarn/tarnresendfilter.h"

#include "plugins/tarn/tarnrecoveryschedule.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <algorithm>

namespace {

// A frame as a reading sends it: its reading, its time and what it is.
struct Sent
{
    qint32 reading;
    qint64 time;
    char what; // 'k' a key picture, other letters pictures or text events
    int number = 0; // tells pictures of one letter apart (0: the letter alone)
};

TarnResendFilter::Fingerprint print(char what, int number = 0)
{
    QByteArray bytes(8, what);
    if (number != 0)
        bytes += QByteArray::number(number);
    return TarnResendFilter::fingerprint(what == 't' ? 1 : 0, bytes.constData(), bytes.size());
}

QByteArray named(const Sent &f)
{
    return QByteArray::number(f.time) + ':' + f.what
        + (f.number != 0 ? QByteArray::number(f.number) : QByteArray());
}

// What `filter` takes of `frames`, as "time:what" in arrival order.
QList<QByteArray> takes(TarnResendFilter &filter, const QList<Sent> &frames)
{
    QList<QByteArray> out;
    for (const Sent &f : frames) {
        if (filter.take(f.time, print(f.what, f.number), f.reading))
            out.append(named(f));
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

// A recorder clock that stands still: `count` pictures at 200 (after the key
// picture at 0), reading 1 holding after `held` of them. Whatever order the
// recovery (reading 2) sends them again in, and whether the held reading is
// answered late first, each is taken once, however many there are.
TEST(TarnResendFilterTest, EachFrameOfAClockStandingStillIsTakenOnce)
{
    enum Order { InOrder, Reversed, LateFirst };
    const struct
    {
        const char *name;
        int count;
        int held;
        Order order;
        bool identical; // every picture the same
    } cases[] = {
        {"few", 5, 3, InOrder, false},
        {"many_in_order", 300, 280, InOrder, false},
        {"many_reversed", 300, 280, Reversed, false},
        {"many_late_from_its_own_reading", 300, 280, LateFirst, false},
        {"many_identical", 300, 280, InOrder, true},
        {"all_received_before_the_hold", 300, 300, Reversed, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto at200 = [&](qint32 reading, int from, int to) {
            QList<Sent> out;
            for (int i = from; i < to; ++i)
                out.append({reading, 200, 'p', c.identical ? 0 : i + 1});
            return out;
        };
        TarnResendFilter filter;
        filter.reset(1);
        const QList<Sent> before = QList<Sent> {{1, 0, 'k'}} + at200(1, 0, c.held);
        ASSERT_EQ(takes(filter, before).size(), before.size());
        filter.resend(2);

        QList<Sent> after;
        QList<QByteArray> taken;
        if (c.order == LateFirst) {
            after = at200(1, c.held, c.count) + QList<Sent> {{1, 300, 'q'}};
            for (const Sent &f : after)
                taken.append(named(f));
        }
        QList<Sent> again = at200(2, 0, c.count);
        if (c.order == Reversed)
            std::reverse(again.begin(), again.end());
        after += QList<Sent> {{2, 0, 'k'}} + again + QList<Sent> {{2, 300, 'q'}, {2, 400, 'r'}};
        if (c.order != LateFirst) {
            // Those not received: of identical ones, the copies past the
            // count received.
            for (qsizetype i = 0; i < again.size(); ++i) {
                if ((c.identical ? i : again[i].number - 1) >= c.held)
                    taken.append(named(again[i]));
            }
            taken.append("300:q");
        }
        taken.append("400:r");
        EXPECT_EQ(takes(filter, after), taken);
        EXPECT_FALSE(filter.isResending());
    }
}

// Past its bound the filter keeps no more fingerprints of the last time: it
// drops what it cannot tell new rather than take a frame again, tells the
// frames it counted apart as before, and takes every frame past that time.
// A reading that does not resend takes every frame as always.
TEST(TarnResendFilterTest, PastItsBoundDropsWhatItCannotTellNew)
{
    constexpr int Counted = int(TarnResendFilter::MaxDistinct);
    auto at200 = [](qint32 reading, int from, int to) {
        QList<Sent> out;
        for (int i = from; i < to; ++i)
            out.append({reading, 200, 'p', i + 1});
        return out;
    };
    TarnResendFilter filter;
    filter.reset(1);
    // 20 more than the bound, and one picture twice.
    const QList<Sent> before
        = QList<Sent> {{1, 0, 'k'}} + at200(1, 0, Counted + 20) + at200(1, 0, 1);
    ASSERT_EQ(takes(filter, before).size(), before.size());
    EXPECT_EQ(filter.distinctAtLast(), Counted);

    // The held reading answered late from where it held, and the recovery
    // sending all of them again and 10 more not received: only the counted
    // picture's third copy is new before 300.
    filter.resend(2);
    const QList<Sent> after = at200(1, Counted + 20, Counted + 30) + QList<Sent> {{2, 0, 'k'}}
        + at200(2, 0, Counted + 30) + at200(2, 0, 1) + at200(2, 0, 1) + QList<Sent> {{2, 300, 'q'}};
    EXPECT_EQ(takes(filter, after), (QList<QByteArray> {"200:p1", "300:q"}));
    EXPECT_EQ(filter.distinctAtLast(), 1);

    // A seek of the viewer's own forgets it all.
    filter.reset(3);
    EXPECT_EQ(filter.distinctAtLast(), 0);
    EXPECT_EQ(takes(filter, at200(3, 0, 2)), (QList<QByteArray> {"200:p1", "200:p2"}));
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
