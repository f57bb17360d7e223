#include "core/app/qcoretimeutils.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <limits>

namespace {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 r;
    if (!__builtin_add_overflow(a, b, &r))
        return r;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 saturatingMul(qint64 a, qint64 b)
{
    qint64 r;
    if (!__builtin_mul_overflow(a, b, &r))
        return r;
    return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min()
                              : std::numeric_limits<qint64>::max();
}

} // namespace

qint64 QCoreTimeUtils::toMSecs(const QDateTime &dateTime)
{
    return dateTime.toMSecsSinceEpoch();
}

QDateTime QCoreTimeUtils::fromMSecs(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

QString QCoreTimeUtils::dateText(qint64 msecs)
{
    return QLocale::system().toString(fromMSecs(msecs).date(), QLocale::ShortFormat);
}

QString QCoreTimeUtils::timeText(qint64 msecs)
{
    return QLocale::system().toString(fromMSecs(msecs).time(), QLocale::ShortFormat);
}

qint64 QCoreTimeUtils::utcToLocalMSecs(qint64 msecs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs);
    if (!local.isValid())
        return msecs;   // beyond what the calendar can represent: no offset known
    return saturatingAdd(msecs, qint64(local.offsetFromUtc()) * 1000);
}

qint64 QCoreTimeUtils::localToUtcMSecs(qint64 msecs)
{
    const QDateTime fields = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
    if (!fields.isValid())
        return msecs;
    // A reading inside a spring-forward gap has no instant; the toolkit then
    // applies the offset in force before the gap, which is what we want.
    return QDateTime(fields.date(), fields.time(), Qt::LocalTime).toMSecsSinceEpoch();
}

qint64 QCoreTimeUtils::localFileTimeToMSecs(qint64 ticks)
{
    // Integer division truncates toward zero, as the recorder's clients do.
    return localToUtcMSecs(ticks / FileTimeTicksPerMSec - FileTimeEpochOffsetMSecs);
}

qint64 QCoreTimeUtils::mSecsToLocalFileTime(qint64 msecs)
{
    return saturatingMul(saturatingAdd(utcToLocalMSecs(msecs), FileTimeEpochOffsetMSecs),
                         FileTimeTicksPerMSec);
}
