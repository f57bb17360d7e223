#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Conversions between the system's time (milliseconds since 1970-01-01 UTC),
// QDateTime, locale texts and the recorder's time form (100 ns ticks since
// 1601-01-01 counted on the local wall clock).
// Stateless; safe from any thread. Arithmetic saturates at the qint64 limits
// instead of overflowing.
class QCoreTimeUtils
{
public:
    // Milliseconds between 1601-01-01 and 1970-01-01.
    static constexpr qint64 FileTimeEpochOffsetMSecs = 11644473600000LL;
    static constexpr qint64 FileTimeTicksPerMSec = 10000;

    QCoreTimeUtils() = delete;

    static qint64 toMSecs(const QDateTime &dateTime);
    // Local time of the instant.
    static QDateTime fromMSecs(qint64 msecs);
    // Local date / time of the instant in the system locale's short form.
    static QString dateText(qint64 msecs);
    static QString timeText(qint64 msecs);

    // The local wall-clock reading of the instant, expressed as if it were UTC
    // (the instant plus the local offset that applies at it).
    static qint64 utcToLocalMSecs(qint64 msecs);
    // Inverse: the UTC fields of the value read as local time.
    static qint64 localToUtcMSecs(qint64 msecs);

    static qint64 localFileTimeToMSecs(qint64 ticks);
    static qint64 mSecsToLocalFileTime(qint64 msecs);
};
