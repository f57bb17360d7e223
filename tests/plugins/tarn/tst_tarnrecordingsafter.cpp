#include "plugins/tarn/tarnrecordingsafter.h"

#include <gtest/gtest.h>

namespace {

using Recordings = TarnRecordingsAfter::Recordings;

constexpr qint64 Last = 1700000000000LL; // the last frame received
constexpr quint32 Camera = 0x2;

// The map of the question after the last frame, up to `endMs`: `count`
// cells, those of `marked` holding `bits`.
TarnRecordingMap mapOf(qint64 endMs, int count, const QList<int> &marked, quint32 bits = Camera)
{
    QList<qint32> cells(count, 0);
    for (int i : marked)
        cells[i] = qint32(bits);
    const TarnMapRequest request = TarnMapRequest::after(Last, endMs);
    TarnRecordingMap map;
    map.rangeBegin = request.begin;
    map.rangeEnd = request.end;
    map.coveredBegin = request.begin;
    map.coveredEnd = request.end;
    map.flags = TarnRecordingMap::FlagValid;
    map.array1 = runLengthEncode(cells);
    return map;
}

// Every cell from `from` to `to` (exclusive).
QList<int> cellsFrom(int from, int to)
{
    QList<int> out;
    for (int i = from; i < to; ++i)
        out.append(i);
    return out;
}

} // namespace

// The span: twice the frame interval, at least 100 ms and at most 1 s; 1 s
// while the interval is unknown. The range ends the recordings when it ends
// within that span after the last frame.
TEST(TarnRecordingsAfterTest, TheLastFramesSpanAndTheRange)
{
    EXPECT_EQ(TarnRecordingsAfter::spanOf(0), 1000);
    EXPECT_EQ(TarnRecordingsAfter::spanOf(20), 100);
    EXPECT_EQ(TarnRecordingsAfter::spanOf(40), 100);
    EXPECT_EQ(TarnRecordingsAfter::spanOf(100), 200);
    EXPECT_EQ(TarnRecordingsAfter::spanOf(1000), 1000);

    const struct
    {
        const char *name;
        qint64 rangeEnd;
        bool ends;
    } cases[] = {
        {"no_recordings", 0, true},
        {"at_the_last_frame", Last, true},
        {"before_it", Last - 5000, true},
        {"one_frame_interval_after_it", Last + 40, true},
        {"at_the_span's_end", Last + 100, true},
        {"just_after_the_span", Last + 101, false},
        {"well_after_it", Last + 60000, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TarnRecordingsAfter::rangeEnds(Last, 100, c.rangeEnd), c.ends) << c.name;
}

// Recorders' shapes of a map of the time after the last frame (40 ms
// frames, a span of 100 ms): the last frame's span marked, fine or coarse
// cells; recordings that go on; another camera's; maps that cannot tell.
TEST(TarnRecordingsAfterTest, OnlyRecordingsThatBeginAfterTheSpanCount)
{
    auto partial = [](TarnRecordingMap map) {
        map.coveredEnd = map.rangeBegin + (map.rangeEnd - map.rangeBegin) / 2;
        return map;
    };
    auto invalid = [](TarnRecordingMap map) {
        map.flags = 0;
        return map;
    };
    const struct
    {
        const char *name;
        TarnRecordingMap map;
        Recordings expected;
    } cases[] = {
        // The range ends one frame interval after the last frame and the map
        // marks that interval: 1500 cells of 26 us, all but the last marked.
        {"span_marked_fine_cells", mapOf(Last + 41, 1500, cellsFrom(0, 1499)), Recordings::None},
        // A second of map, the span marked (cells of 0.67 ms).
        {"span_marked_second", mapOf(Last + 1000, 1500, cellsFrom(0, 60)), Recordings::None},
        // Frames every 40 ms go on (an instant each, from 40 ms on).
        {"frames_go_on", mapOf(Last + 1000, 1500, {58, 118, 178, 238}), Recordings::Some},
        // One frame more, within the span: no recording that begins after it.
        {"one_frame_more", mapOf(Last + 1000, 1500, {58}), Recordings::None},
        // Coarse cells (4 cells of 15 min): the cell at the last frame is
        // marked, the recorder's recordings end there.
        {"coarse_cell_at_the_last_frame", mapOf(Last + 3600000, 4, {0}), Recordings::None},
        // Coarse cells of a recorder that records on: later cells marked.
        {"coarse_cells_go_on", mapOf(Last + 3600000, 4, {0, 1, 2}), Recordings::Some},
        // Another camera records on.
        {"other_camera", mapOf(Last + 60000, 1500, cellsFrom(0, 1500), 0x4), Recordings::None},
        // A run of marked cells from the last frame on well past the span.
        {"span_marking_recorder_goes_on", mapOf(Last + 60000, 1500, cellsFrom(0, 1500)),
         Recordings::Some},
        // A map wholly within the span.
        {"within_the_span", mapOf(Last + 60, 1500, cellsFrom(0, 1500)), Recordings::None},
        // Maps that cannot tell, unless they show a recording after the span.
        {"invalid", invalid(mapOf(Last + 60000, 1500, {})), Recordings::Unknown},
        {"partial", partial(mapOf(Last + 60000, 1500, {})), Recordings::Unknown},
        {"partial_with_recordings", partial(mapOf(Last + 60000, 1500, {100})), Recordings::Some},
        // Cells past the covered part tell nothing.
        {"partial_marked_past_it", partial(mapOf(Last + 60000, 1500, {1000})), Recordings::Unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TarnRecordingsAfter::ofMap(c.map, Camera, Last, 100), c.expected) << c.name;
}
