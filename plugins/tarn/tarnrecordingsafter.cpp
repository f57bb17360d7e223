#include "plugins/tarn/tarnrecordingsafter.h"

#include "core/app/qcoretimeutils.h"
#include "plugins/tarn/tarnprotocol.h"

#include <algorithm>

qint64 TarnRecordingsAfter::spanOf(qint64 intervalMs)
{
    if (intervalMs <= 0)
        return MaxSpanMs;
    return std::clamp(intervalMs * SpanIntervals, MinSpanMs, MaxSpanMs);
}

bool TarnRecordingsAfter::rangeEnds(qint64 lastMs, qint64 spanMs, qint64 rangeEndMs)
{
    return rangeEndMs <= 0 || rangeEndMs <= lastMs + spanMs;
}

TarnRecordingsAfter::Recordings TarnRecordingsAfter::ofMap(const TarnRecordingMap &map,
                                                           quint32 channelMask, qint64 lastMs,
                                                           qint64 spanMs)
{
    if (!(map.flags & TarnRecordingMap::FlagValid))
        return Recordings::Unknown;
    // The cells split the map's range evenly; cell i begins at
    // begin + floor(length * i / cells). Only cells that begin after the
    // span count: the first of them is `first`.
    const qint64 spanEnd = QCoreTimeUtils::mSecsToLocalFileTime(lastMs + spanMs);
    if (map.rangeEnd <= spanEnd)
        return Recordings::None; // the whole map lies within the span
    QList<qint32> cells1;
    QList<qint32> cells2;
    QList<qint32> cells3;
    runLengthDecode(map.array1, cells1);
    runLengthDecode(map.array2, cells2);
    runLengthDecode(map.array3, cells3);
    const qint64 cells = std::max({cells1.size(), cells2.size(), cells3.size()});
    const qint64 length = map.rangeEnd - map.rangeBegin;
    // The least i whose cell begins at or after `time` (128 bits: a map of
    // years in millions of cells).
    auto firstAtOrAfter = [&](qint64 time) -> qint64 {
        if (time <= map.rangeBegin)
            return 0;
        if (length <= 0)
            return cells;
        const __int128 from = __int128(time - map.rangeBegin) * cells;
        return qint64(std::min<__int128>(cells, (from + length - 1) / length));
    };
    // Cells that begin after the span, and before the covered part ends
    // (cells past it tell nothing).
    const qint64 first = firstAtOrAfter(spanEnd + 1);
    const qint64 limit = firstAtOrAfter(map.coveredEnd);
    auto marks = [&](const QList<qint32> &decoded) {
        for (qint64 i = first; i < std::min<qint64>(limit, decoded.size()); ++i) {
            if (quint32(decoded[i]) & channelMask)
                return true;
        }
        return false;
    };
    if (marks(cells1) || marks(cells2) || marks(cells3))
        return Recordings::Some;
    // Cells of part of the time after the span say nothing about the rest.
    if (map.coveredBegin > std::max(map.rangeBegin, spanEnd) || map.coveredEnd < map.rangeEnd)
        return Recordings::Unknown;
    return Recordings::None;
}
