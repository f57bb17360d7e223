#include "plugins/tarn/tarnrecordingsafter.h"

#include "core/app/qcoretimeutils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using AfterRecordings = TarnRecordingsAfter::Recordings;

constexpr qint64 Last = 1700000000000LL; // the last frame received
constexpr quint32 AfterCamera = 0x2;

// A valid map of that header (recorder times) and cells.
TarnRecordingMap mapWith(qint64 begin, qint64 end, qint64 coveredBegin, qint64 coveredEnd,
                         const QList<qint32> &cells)
{
    TarnRecordingMap map;
    map.rangeBegin = begin;
    map.rangeEnd = end;
    map.coveredBegin = coveredBegin;
    map.coveredEnd = coveredEnd;
    map.flags = TarnRecordingMap::FlagValid;
    map.array1 = runLengthEncode(cells);
    return map;
}

// The map of the question after the last frame, up to `endMs`: `count`
// cells, those of `marked` holding `bits`.
TarnRecordingMap mapOf(qint64 endMs, int count, const QList<int> &marked, quint32 bits = AfterCamera)
{
    QList<qint32> cells(count, 0);
    for (int i : marked)
        cells[i] = qint32(bits);
    const TarnMapRequest request = TarnMapRequest::after(Last, endMs);
    return mapWith(request.begin, request.end, request.begin, request.end, cells);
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

// The span: one and a half frame intervals (whole milliseconds, 30 pictures
// a second included) and at most 30 s (one picture in 20 s); 1 s while the
// interval is unknown. The range ends the
// recordings when it ends within that span after the last frame.
TEST(TarnRecordingsAfterTest, TheLastFramesSpanAndTheRange)
{
    const struct
    {
        qint64 intervalMs;
        qint64 spanMs;
    } spans[] = {
        {0, 1000},      {-5, 1000},     {1, 1},         {20, 30},       {33, 49},
        {40, 60},       {50, 75},       {100, 150},     {1000, 1500},   {2000, 3000},   {5000, 7500},
        {10000, 15000}, {20000, 30000}, {30000, 30000}, {std::numeric_limits<qint64>::max(), 30000},
    };
    for (const auto &c : spans)
        EXPECT_EQ(TarnRecordingsAfter::spanOf(c.intervalMs), c.spanMs) << c.intervalMs;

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
    // A last frame at the greatest time: its span stays there.
    EXPECT_TRUE(TarnRecordingsAfter::rangeEnds(std::numeric_limits<qint64>::max(), 20000,
                                               std::numeric_limits<qint64>::max()));
}

// A channel's frame interval: the middle one of its last three intervals
// between pictures, so that a pause in the recordings passes for no slow
// rate, while two slow intervals in a row (a rate that drops) are the rate;
// a slow rate is seen after two pictures.
TEST(TarnRecordingsAfterTest, TheFrameIntervalOfAChannel)
{
    const struct
    {
        const char *name;
        QList<qint64> times;
        qint64 interval;
    } cases[] = {
        {"none", {}, 0},
        {"one_picture", {Last}, 0},
        {"one_in_10_s", {Last, Last + 10000}, 10000},
        {"jitter", {Last, Last + 5010, Last + 9990, Last + 15000}, 5010},
        // A clip after a pause of 8 s: its first picture is no slow rate.
        {"clip_after_a_pause", {Last, Last + 40, Last + 80, Last + 8080}, 40},
        // The next clip: the pause is one interval among three.
        {"next_clip", {Last, Last + 40, Last + 8040, Last + 8080}, 40},
        // The rate drops: 25 pictures a second, then two at one a second.
        {"rate_drops", {Last, Last + 40, Last + 80, Last + 1080, Last + 2080}, 1000},
        {"slow_after_fast", {Last, Last + 40, Last + 5040, Last + 10040, Last + 15040}, 5000},
        // Times at or before the last add nothing.
        {"same_and_earlier", {Last, Last + 2000, Last + 2000, Last + 1000}, 2000},
        {"extreme_times",
         {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()},
         std::numeric_limits<qint64>::max()},
    };
    for (const auto &c : cases) {
        TarnFrameInterval interval;
        for (qint64 time : c.times)
            interval.add(time);
        EXPECT_EQ(interval.interval(), c.interval) << c.name;
    }
    // A new reading keeps the interval; its first picture begins none.
    TarnFrameInterval interval;
    interval.add(Last);
    interval.add(Last + 2000);
    interval.restart();
    interval.add(Last - 3600000);
    EXPECT_EQ(interval.interval(), 2000);
    interval.add(Last - 3600000 + 1000);
    EXPECT_EQ(interval.interval(), 1000);
}

// At every rate from 30 pictures a second down to one picture in 20 s: a
// range or map that counts the last picture's own interval (with some
// jitter) ends the recordings, and one more picture recorded, its interval
// counted too (a camera that records on at the present), reads on.
TEST(TarnRecordingsAfterTest, TheLastPicturesIntervalEndsAndOneMorePictureGoesOn)
{
    for (qint64 interval : {33, 40, 50, 500, 1000, 2000, 5000, 10000, 20000}) {
        const qint64 span = TarnRecordingsAfter::spanOf(interval);
        const struct
        {
            const char *name;
            qint64 rangeEnd;
            bool ends;
        } ranges[] = {
            {"at_the_last_picture", Last, true},
            {"its_interval", Last + interval, true},
            {"its_interval_and_jitter", Last + interval + interval / 4, true},
            {"one_more_picture", Last + 2 * interval, false},
            {"two_more_pictures", Last + 3 * interval, false},
        };
        for (const auto &c : ranges) {
            EXPECT_EQ(TarnRecordingsAfter::rangeEnds(Last, span, c.rangeEnd), c.ends)
                << interval << " ms: " << c.name;
        }
        // A map of three intervals in 3000 cells.
        const struct
        {
            const char *name;
            TarnRecordingMap map;
            AfterRecordings expected;
        } maps[] = {
            {"its_interval_marked", mapOf(Last + 3 * interval, 3000, cellsFrom(0, 1000)),
             AfterRecordings::None},
            {"one_more_picture_marked", mapOf(Last + 3 * interval, 3000, cellsFrom(0, 2000)),
             AfterRecordings::Some},
            {"coarse_cell_at_the_last_picture", mapOf(Last + 3600000, 4, {0}), AfterRecordings::None},
        };
        for (const auto &c : maps) {
            EXPECT_EQ(TarnRecordingsAfter::ofMap(c.map, AfterCamera, Last, span), c.expected)
                << interval << " ms: " << c.name;
        }
    }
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
    // A map of 1500 cells of [beginMs, endMs], those of `marked` holding the camera.
    auto before = [](qint64 beginMs, qint64 endMs, const QList<int> &marked) {
        QList<qint32> cells(1500, 0);
        for (int i : marked)
            cells[i] = qint32(AfterCamera);
        const qint64 begin = QCoreTimeUtils::mSecsToLocalFileTime(beginMs);
        const qint64 end = QCoreTimeUtils::mSecsToLocalFileTime(endMs);
        return mapWith(begin, end, begin, end, cells);
    };
    const struct
    {
        const char *name;
        TarnRecordingMap map;
        AfterRecordings expected;
    } cases[] = {
        // The range ends one frame interval after the last frame and the map
        // marks that interval: 1500 cells of 26 us, all but the last marked.
        {"span_marked_fine_cells", mapOf(Last + 41, 1500, cellsFrom(0, 1499)), AfterRecordings::None},
        // A second of map, the span marked (cells of 0.67 ms).
        {"span_marked_second", mapOf(Last + 1000, 1500, cellsFrom(0, 60)), AfterRecordings::None},
        // Frames every 40 ms go on (an instant each, from 40 ms on).
        {"frames_go_on", mapOf(Last + 1000, 1500, {58, 118, 178, 238}), AfterRecordings::Some},
        // One frame more, within the span: no recording that begins after it.
        {"one_frame_more", mapOf(Last + 1000, 1500, {58}), AfterRecordings::None},
        // Coarse cells (4 cells of 15 min): the cell at the last frame is
        // marked, the recorder's recordings end there.
        {"coarse_cell_at_the_last_frame", mapOf(Last + 3600000, 4, {0}), AfterRecordings::None},
        // Coarse cells of a recorder that records on: later cells marked.
        {"coarse_cells_go_on", mapOf(Last + 3600000, 4, {0, 1, 2}), AfterRecordings::Some},
        // Another camera records on.
        {"other_camera", mapOf(Last + 60000, 1500, cellsFrom(0, 1500), 0x4), AfterRecordings::None},
        // A run of marked cells from the last frame on well past the span.
        {"span_marking_recorder_goes_on", mapOf(Last + 60000, 1500, cellsFrom(0, 1500)),
         AfterRecordings::Some},
        // A map wholly within the span.
        {"within_the_span", mapOf(Last + 60, 1500, cellsFrom(0, 1500)), AfterRecordings::None},
        // Maps that cannot tell, unless they show a recording after the span.
        {"invalid", invalid(mapOf(Last + 60000, 1500, {})), AfterRecordings::Unknown},
        {"partial", partial(mapOf(Last + 60000, 1500, {})), AfterRecordings::Unknown},
        {"partial_with_recordings", partial(mapOf(Last + 60000, 1500, {100})), AfterRecordings::Some},
        // Cells past the covered part tell nothing.
        {"partial_marked_past_it", partial(mapOf(Last + 60000, 1500, {1000})), AfterRecordings::Unknown},
        // A valid map without cells shows nothing: that is no word.
        {"without_cells", mapOf(Last + 60000, 0, {}), AfterRecordings::Unknown},
        {"without_cells_within_the_span", mapOf(Last + 60, 0, {}), AfterRecordings::Unknown},
        // A map that ends at or before the last frame (of another range: a
        // time bar's hour long before, nothing marked) says nothing of what
        // follows it; one that ends just after it lies within the span.
        {"an_hour_before", before(Last - 3600000, Last - 1800000, {}), AfterRecordings::Unknown},
        {"an_hour_before_marked", before(Last - 3600000, Last - 1800000, cellsFrom(0, 1500)),
         AfterRecordings::Unknown},
        {"up_to_the_last_frame", before(Last - 60000, Last, {}), AfterRecordings::Unknown},
        {"up_to_just_after_it", before(Last - 60000, Last + 1, {}), AfterRecordings::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TarnRecordingsAfter::ofMap(c.map, AfterCamera, Last, 100), c.expected) << c.name;
}

// Within the span of the middle interval but past the span of the least one
// (a camera whose rate dropped, or single pictures after pauses): the
// recorder's marks of the last frame's own span run on unbroken from it,
// while a recording after a gap is more recordings. Pictures 8 s apart after
// 25 a second: span 12 s, steady span 60 ms.
TEST(TarnRecordingsAfterTest, ARecordingAfterAGapPastTheSteadySpanCounts)
{
    const qint64 span = TarnRecordingsAfter::spanOf(8000);
    const qint64 steady = TarnRecordingsAfter::spanOf(40);
    const struct
    {
        const char *name;
        TarnRecordingMap map;
        qint64 steadySpan;
        AfterRecordings expected;
    } cases[] = {
        // A clip 5 s on, in a map of 6 s (cells of 4 ms).
        {"clip_after_a_gap", mapOf(Last + 6000, 1500, cellsFrom(1250, 1500)), steady,
         AfterRecordings::Some},
        {"clip_without_a_steady_span", mapOf(Last + 6000, 1500, cellsFrom(1250, 1500)), -1,
         AfterRecordings::None},
        // The recorder marks the last picture's 8 s.
        {"span_marked", mapOf(Last + 8001, 1500, cellsFrom(0, 1499)), steady, AfterRecordings::None},
        {"span_marked_and_a_clip_after_it",
         mapOf(Last + 11000, 1500, cellsFrom(0, 1091) + cellsFrom(1300, 1400)), steady,
         AfterRecordings::Some},
        // A mark within the steady span after a gap: the last frame's own.
        {"mark_within_the_steady_span", mapOf(Last + 6000, 1500, {10}), steady,
         AfterRecordings::None},
        {"nothing_marked", mapOf(Last + 6000, 1500, {}), steady, AfterRecordings::None},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TarnRecordingsAfter::ofMap(c.map, AfterCamera, Last, span, c.steadySpan), c.expected)
            << c.name;
    }
}

// Headers at the ends of what a map's times can hold (the recorder's word):
// the rule's arithmetic stays defined (the sanitizer build checks it) and
// reads them as maps of those ranges.
TEST(TarnRecordingsAfterTest, ExtremeMapHeaders)
{
    constexpr qint64 Least = std::numeric_limits<qint64>::min();
    constexpr qint64 Greatest = std::numeric_limits<qint64>::max();
    const TarnMapRequest after = TarnMapRequest::after(Last, Last + 60000);
    auto header = [](qint64 begin, qint64 end, qint64 coveredBegin, qint64 coveredEnd,
                     int count, quint32 bits) {
        return mapWith(begin, end, coveredBegin, coveredEnd, QList<qint32>(count, qint32(bits)));
    };
    const struct
    {
        const char *name;
        TarnRecordingMap map;
        AfterRecordings expected;
    } cases[] = {
        // The upper cells begin after the span.
        {"least_to_greatest_marked", header(Least, Greatest, Least, Greatest, 1500, AfterCamera),
         AfterRecordings::Some},
        {"least_to_greatest_clear", header(Least, Greatest, Least, Greatest, 1500, 0),
         AfterRecordings::None},
        {"least_to_greatest_one_cell", header(Least, Greatest, Least, Greatest, 1, AfterCamera),
         AfterRecordings::None},
        {"least_to_greatest_covered_to_the_span",
         header(Least, Greatest, Least, after.begin, 1500, 0), AfterRecordings::Unknown},
        {"after_to_greatest_marked", header(after.begin, Greatest, after.begin, Greatest, 1500, AfterCamera),
         AfterRecordings::Some},
        // Runs backwards, or lies wholly after the span: tells nothing.
        {"greatest_to_least", header(Greatest, Least, Greatest, Least, 1500, AfterCamera),
         AfterRecordings::Unknown},
        {"greatest_to_greatest", header(Greatest, Greatest, Greatest, Greatest, 1500, AfterCamera),
         AfterRecordings::Unknown},
        {"covered_backwards", header(after.begin, after.end, Greatest, Least, 1500, 0),
         AfterRecordings::Unknown},
        // Ends before the last frame: says nothing of what follows it.
        {"least_to_least", header(Least, Least, Least, Least, 1500, AfterCamera), AfterRecordings::Unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TarnRecordingsAfter::ofMap(c.map, AfterCamera, Last, 100), c.expected) << c.name;

    // Every header of these times, cells and last frames: defined.
    const qint64 times[] = {Least, Least + 1, -1, 0, 1, after.begin, after.end, Greatest - 1,
                            Greatest};
    const qint64 lasts[] = {Last, Least, Greatest};
    for (qint64 begin : times)
        for (qint64 end : times)
            for (qint64 coveredBegin : times)
                for (qint64 coveredEnd : times)
                    for (int count : {0, 4, 1500})
                        for (qint64 last : lasts)
                            TarnRecordingsAfter::ofMap(
                                header(begin, end, coveredBegin, coveredEnd, count, AfterCamera),
                                AfterCamera, last, TarnRecordingsAfter::MaxSpanMs);
}
