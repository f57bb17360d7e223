#include "plugins/tarn/tarnrecordingsafter.h"

#include "core/app/qcoretimeutils.h"

#include <algorithm>

namespace {

// The cells a run-length coded array holds (a literal cut short counts the
// words there are).
qint64 cellCount(const QList<qint32> &coded)
{
    qint64 cells = 0;
    qsizetype i = 0;
    while (i < coded.size()) {
        const quint32 word = quint32(coded[i++]);
        if (word & 0x80000000u) {
            if (i < coded.size())
                cells += word & 0x7FFFFFFFu;
            ++i;
        } else {
            const qsizetype end = std::min<qsizetype>(coded.size(), i + qsizetype(word));
            cells += end - i;
            i = end;
        }
    }
    return cells;
}

// Whether a cell from number `first` up to `limit` (exclusive) holds one of
// the channels.
bool marksFrom(const QList<qint32> &coded, quint32 channelMask, qint64 first, qint64 limit)
{
    qint64 cell = 0;
    qsizetype i = 0;
    while (i < coded.size()) {
        const quint32 word = quint32(coded[i++]);
        if (word & 0x80000000u) {
            const qint64 run = word & 0x7FFFFFFFu;
            if (i < coded.size() && run > 0 && cell + run > first && cell < limit
                && (quint32(coded[i]) & channelMask))
                return true;
            cell += run;
            ++i;
        } else {
            const qsizetype end = std::min<qsizetype>(coded.size(), i + qsizetype(word));
            for (; i < end; ++i, ++cell) {
                if (cell >= first && cell < limit && (quint32(coded[i]) & channelMask))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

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
    const qint64 cells = std::max({cellCount(map.array1), cellCount(map.array2),
                                   cellCount(map.array3)});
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
    if (marksFrom(map.array1, channelMask, first, limit)
        || marksFrom(map.array2, channelMask, first, limit)
        || marksFrom(map.array3, channelMask, first, limit))
        return Recordings::Some;
    // Cells of part of the time after the span say nothing about the rest.
    if (map.coveredBegin > std::max(map.rangeBegin, spanEnd) || map.coveredEnd < map.rangeEnd)
        return Recordings::Unknown;
    return Recordings::None;
}
