/*
 * Checks conversions between UTC milliseconds since 1970, local milliseconds and local file times,
 * along with helpers that give QDateTime values and display texts. The results depend on the
 * process-wide TZ setting, so each test first creates a guard that sets a zone and restores the
 * former one at the end. Expected instants are built from UTC fields, which keeps them independent
 * of that zone.
 */
#include "core/app/qcoretimeutils.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace {

// Sets TZ for the lifetime of the guard and restores the previous zone.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
    {
        // The old value is copied into a string because the pointer from getenv may not survive
        // the setenv that follows.
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which is not the same as an empty TZ; the destructor then
    // removes the variable instead of setting it.
    std::optional<std::string> m_old;
};

constexpr qint64 HourMs = 3600000;

// Also serves to write a local clock reading as a number, by treating its fields as if they were
// UTC.
qint64 utcMs(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

TEST(QCoreTimeUtilsTest, FileTimeOfEpochInFixedZone)
{
    // A POSIX zone string gives the hours to add to local time to reach UTC, so -1 means one hour
    // east.
    ScopedTimeZone zone("CET-1");   // UTC+1, no daylight saving
    // File times count 100 ns ticks from 1601: 11644473600000 ms lie between 1601 and 1970, and
    // one millisecond has 10000 ticks. The epoch reads 01:00 locally, hence the extra 3600000.
    EXPECT_EQ(QCoreTimeUtils::mSecsToLocalFileTime(0), (3600000LL + 11644473600000LL) * 10000LL);
    EXPECT_EQ(QCoreTimeUtils::localFileTimeToMSecs((3600000LL + 11644473600000LL) * 10000LL), 0);
    EXPECT_EQ(QCoreTimeUtils::utcToLocalMSecs(0), HourMs);
    EXPECT_EQ(QCoreTimeUtils::localToUtcMSecs(HourMs), 0);
}

TEST(QCoreTimeUtilsTest, OffsetFollowsDaylightSavingOfTheInstant)
{
    ScopedTimeZone zone("Europe/Warsaw");
    // The offset must be the one in force at the instant itself. At 00:59:59.999 UTC the local
    // clock reads 01:59:59.999, and one millisecond later it reads 03:00.
    const struct
    {
        qint64 instant;
        qint64 offset;
    } cases[] = {
        {utcMs(2023, 1, 15, 12, 0), HourMs},
        {utcMs(2023, 7, 15, 12, 0), 2 * HourMs},
        {utcMs(2023, 3, 26, 0, 59, 59, 999), HourMs},   // just before the spring change
        {utcMs(2023, 3, 26, 1, 0), 2 * HourMs},         // just after it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.instant);
        EXPECT_EQ(QCoreTimeUtils::utcToLocalMSecs(c.instant), c.instant + c.offset);
        EXPECT_EQ(QCoreTimeUtils::localToUtcMSecs(c.instant + c.offset), c.instant);
    }
}

TEST(QCoreTimeUtilsTest, FileTimeRoundTripsOutsideTransitions)
{
    ScopedTimeZone zone("Europe/Warsaw");
    // These instants avoid the hours that a clock change skips or repeats, where one local reading
    // cannot always lead back to one instant. The 1601 value lies just after the zero of the tick
    // scale.
    for (qint64 t : {qint64(0), qint64(-1), qint64(1), utcMs(1601, 1, 2, 0, 0), utcMs(1969, 12, 31, 23, 59, 59, 999),
                     utcMs(2023, 7, 15, 12, 34, 56, 789), utcMs(2023, 12, 31, 23, 0, 0, 1),
                     utcMs(2100, 2, 28, 10, 0)}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(QCoreTimeUtils::localFileTimeToMSecs(QCoreTimeUtils::mSecsToLocalFileTime(t)), t);
    }
}

TEST(QCoreTimeUtilsTest, FileTimeDivisionTruncatesTowardZero)
{
    ScopedTimeZone zone("UTC");
    const qint64 epochTicks = 11644473600000LL * 10000LL;
    // The extra 19999 ticks are 1.9999 ms, and the fraction is dropped.
    EXPECT_EQ(QCoreTimeUtils::localFileTimeToMSecs(epochTicks + 19999), 1);
    // The tick count is still positive here, so truncation lowers it to the whole millisecond
    // below: 1.9999 ms before the epoch becomes -2, not -1.
    EXPECT_EQ(QCoreTimeUtils::localFileTimeToMSecs(epochTicks - 19999), -2);
    // Before 1601 the ticks are negative: truncation, not flooring.
    EXPECT_EQ(QCoreTimeUtils::localFileTimeToMSecs(-19999), -1 - 11644473600000LL);
}

TEST(QCoreTimeUtilsTest, ExtremeValuesSaturateInsteadOfOverflowing)
{
    ScopedTimeZone zone("CET-1");
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    EXPECT_EQ(QCoreTimeUtils::mSecsToLocalFileTime(max), max);
    EXPECT_EQ(QCoreTimeUtils::mSecsToLocalFileTime(min), min);
    // This value times 10000 would still fit; it is the shift to 1601, added before the
    // multiplication, that pushes it past the limit.
    EXPECT_EQ(QCoreTimeUtils::mSecsToLocalFileTime(max / 10000), max);
    // Extreme ticks still give some value without undefined behaviour.
    (void)QCoreTimeUtils::localFileTimeToMSecs(max);
    (void)QCoreTimeUtils::localFileTimeToMSecs(min);
    (void)QCoreTimeUtils::utcToLocalMSecs(max);
    (void)QCoreTimeUtils::localToUtcMSecs(min);
}

TEST(QCoreTimeUtilsTest, ReadingInsideSpringGapStaysNearIt)
{
    ScopedTimeZone zone("Europe/Warsaw");
    // 02:30 on 2023-03-26 does not exist in Warsaw.
    const qint64 utc = QCoreTimeUtils::localToUtcMSecs(utcMs(2023, 3, 26, 2, 30));
    // Both offsets around the gap are acceptable: 02:30 taken at two hours gives 00:30 UTC, and at
    // one hour gives 01:30 UTC.
    EXPECT_GE(utc, utcMs(2023, 3, 26, 0, 30));
    EXPECT_LE(utc, utcMs(2023, 3, 26, 1, 30));
}

TEST(QCoreTimeUtilsTest, QDateTimeConversionsUseLocalTime)
{
    ScopedTimeZone zone("CET-1");
    // 23:30 UTC is 00:30 on the next day at UTC+1, so a conversion that forgot the zone would get
    // the date wrong as well as the time.
    const qint64 instant = utcMs(1970, 1, 1, 23, 30);
    const QDateTime local = QCoreTimeUtils::fromMSecs(instant);
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local.date(), QDate(1970, 1, 2));
    EXPECT_EQ(local.time(), QTime(0, 30));
    EXPECT_EQ(QCoreTimeUtils::toMSecs(local), instant);
    // The same date and time marked as UTC name a moment one hour later, so toMSecs must respect
    // the time spec of its argument.
    EXPECT_EQ(QCoreTimeUtils::toMSecs(QDateTime(QDate(1970, 1, 2), QTime(0, 30), QTimeZone::utc())),
              instant + HourMs);

    // The texts show the local date and time, in the system locale's short form.
    EXPECT_EQ(QCoreTimeUtils::dateText(instant),
              QLocale::system().toString(QDate(1970, 1, 2), QLocale::ShortFormat));
    EXPECT_EQ(QCoreTimeUtils::timeText(instant),
              QLocale::system().toString(QTime(0, 30), QLocale::ShortFormat));
}

} // namespace
