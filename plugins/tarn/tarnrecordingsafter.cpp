#include "plugins/tarn/tarnrecordingsafter.h"

#include "core/app/qcoretimeutils.h"
#include "plugins/tarn/tarnprotocol.h"

#include <algorithm>
#include <limits>

namespace {

// The end of the last frame's span; times near the ends of the range of
// qint64 stay there rather than wrap.
qint64 spanEndOf(qint64 lastMs, qint64 spanMs)
{
    qint64 end = 0;
    if (!__builtin_add_overflow(lastMs, spanMs, &end))
        return end;
    return spanMs > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace

void TarnFrameInterval::add(qint64 time)
{
    if (m_hasLast && time <= m_last)
        return;
    if (m_hasLast) {
        // Unsigned: any two times of a hostile recorder.
        const quint64 interval = quint64(time) - quint64(m_last);
        m_intervals[size_t(m_next)] = qint64(std::min<quint64>(
            interval, quint64(std::numeric_limits<qint64>::max())));
        m_next = (m_next + 1) % Intervals;
        m_count = std::min(m_count + 1, Intervals);
    }
    m_last = time;
    m_hasLast = true;
}

qint64 TarnFrameInterval::interval() const
{
    if (m_count < Intervals)
        return least();
    // The middle one of three.
    std::array<qint64, Intervals> sorted = m_intervals;
    std::sort(sorted.begin(), sorted.end());
    return sorted[Intervals / 2];
}

qint64 TarnFrameInterval::least() const
{
    return m_count == 0 ? 0 : *std::min_element(m_intervals.begin(), m_intervals.begin() + m_count);
}

qint64 TarnRecordingsAfter::spanOf(qint64 intervalMs)
{
    if (intervalMs <= 0)
        return UnknownSpanMs;
    return std::max(MinSpanMs, std::min(intervalMs, MaxIntervalMs) * SpanHalfIntervals / 2);
}

bool TarnRecordingsAfter::rangeEnds(qint64 lastMs, qint64 spanMs, qint64 rangeEndMs)
{
    return rangeEndMs <= 0 || rangeEndMs <= spanEndOf(lastMs, spanMs);
}

TarnRecordingsAfter::Recordings TarnRecordingsAfter::ofMap(const TarnRecordingMap &map,
                                                           quint32 channelMask, qint64 lastMs,
                                                           qint64 spanMs, qint64 steadySpanMs)
{
    if (!(map.flags & TarnRecordingMap::FlagValid))
        return Recordings::Unknown;
    QList<qint32> cells1;
    QList<qint32> cells2;
    QList<qint32> cells3;
    runLengthDecode(map.array1, cells1);
    runLengthDecode(map.array2, cells2);
    runLengthDecode(map.array3, cells3);
    const qint64 cells = std::max({cells1.size(), cells2.size(), cells3.size()});
    // A map without cells shows nothing, which says nothing; nor does one
    // whose range runs backwards.
    if (cells == 0 || map.rangeEnd < map.rangeBegin)
        return Recordings::Unknown;
    // Nor does a map that ends at or before the last frame about the time
    // after it.
    const qint64 lastTime = QCoreTimeUtils::mSecsToLocalFileTime(lastMs);
    if (map.rangeEnd <= lastTime)
        return Recordings::Unknown;
    // The cells split the map's range evenly; cell i begins at
    // begin + floor(length * i / cells). Only cells that begin after the
    // span count: the first of them is `first`.
    const qint64 spanEnd = QCoreTimeUtils::mSecsToLocalFileTime(spanEndOf(lastMs, spanMs));
    // 128 bits: a range may run from the least time to the greatest, and a
    // map of years may have millions of cells.
    const __int128 length = __int128(map.rangeEnd) - map.rangeBegin;
    // The least i whose cell begins at or after `time`.
    auto firstAtOrAfter = [&](qint64 time) -> qint64 {
        if (time <= map.rangeBegin)
            return 0;
        if (length <= 0)
            return cells;
        const __int128 from = (__int128(time) - map.rangeBegin) * cells;
        return qint64(std::min<__int128>(cells, (from + length - 1) / length));
    };
    auto marked = [&](qint64 i) {
        for (const QList<qint32> *decoded : {&cells1, &cells2, &cells3}) {
            if (i < decoded->size() && (quint32(decoded->at(i)) & channelMask))
                return true;
        }
        return false;
    };
    // Cells that begin after the span, and before the covered part ends
    // (cells past it tell nothing).
    const qint64 first = firstAtOrAfter(spanEnd == std::numeric_limits<qint64>::max() ? spanEnd
                                                                                      : spanEnd + 1);
    const qint64 limit = firstAtOrAfter(map.coveredEnd);
    // Within the span, past the steady one: a recording after a gap.
    if (steadySpanMs >= 0 && steadySpanMs < spanMs) {
        const qint64 steadyEnd
            = QCoreTimeUtils::mSecsToLocalFileTime(spanEndOf(lastMs, steadySpanMs));
        const qint64 steadyFirst = firstAtOrAfter(
            steadyEnd == std::numeric_limits<qint64>::max() ? steadyEnd : steadyEnd + 1);
        bool gap = false;
        for (qint64 i = firstAtOrAfter(lastTime == std::numeric_limits<qint64>::max()
                                           ? lastTime
                                           : lastTime + 1);
             i < std::min(first, limit); ++i) {
            if (!marked(i))
                gap = true;
            else if (gap && i >= steadyFirst)
                return Recordings::Some;
        }
    }
    if (map.rangeEnd <= spanEnd)
        return Recordings::None; // the whole map lies within the span
    for (qint64 i = first; i < std::min(limit, cells); ++i) {
        if (marked(i))
            return Recordings::Some;
    }
    // Cells of part of the time after the span say nothing about the rest
    // (nor does a map that begins after it about the time in between).
    if (std::max(map.coveredBegin, map.rangeBegin) > spanEnd + 1 || map.coveredEnd < map.rangeEnd)
        return Recordings::Unknown;
    return Recordings::None;
}
