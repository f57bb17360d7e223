/*
 * Exercises a recording map that projects runs of values onto 1500 cells spread over a time range.
 * An update names the whole range, then the part its values cover, then the values; resample reads
 * the cells back at whatever count is asked for. The tests cover merging, changes of range,
 * arithmetic limits and the moments when listeners are told. Time comes from a clock function
 * given to the map, so pauses are made by changing a number instead of sleeping.
 */
#include "core/objects/qcorearchivemap.h"

#include "tests/core/objects/fakemediastream.h"

#include "core/app/qcoretimeutils.h"

#include <gtest/gtest.h>

#include <limits>

#include <numeric>
#include <vector>

using archivetest::CountingCallback;

namespace {

class ArchiveMap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads now at each call, so a test moves the map's clock just by assigning to
        // the member.
        map = new QCoreArchiveMap(nullptr, QStringLiteral("map..tarn.001"), [this] { return now; });
        map->changeNotify()->add(counter, 0);
    }

    std::vector<int> cells(int count = QCoreArchiveMap::kCells)
    {
        // The filler -7 is used by no test as a value, so a cell that resample failed to write
        // stands out.
        std::vector<int> out(size_t(count), -7);
        map->resample(out.data(), count);
        return out;
    }

    qint64 now = 1'700'000'000'000;
    QIfPtr<QCoreArchiveMap> map;
    QIfPtr<CountingCallback> counter{new CountingCallback};
};

TEST_F(ArchiveMap, newMapIsEmpty)
{
    EXPECT_EQ(map->begin(), 0);
    EXPECT_EQ(map->end(), 0);
    EXPECT_EQ(cells(), std::vector<int>(1500, 0));
    EXPECT_EQ(cells(10), std::vector<int>(10, 0));
    std::vector<int> untouched{5};
    map->resample(untouched.data(), 0);
    EXPECT_EQ(untouched[0], 5);
}

TEST_F(ArchiveMap, answersBothInterfacesButNotTheUncountedRoot)
{
    EXPECT_TRUE(QIfPtr<IfArchiveMap>::query(map.get()));
    EXPECT_TRUE(QIfPtr<IfArchiveMapEx>::query(map.get()));
    void *out = nullptr;
    EXPECT_FALSE(map->queryInterface(IfUnknownInterface::IID, &out));
}

TEST_F(ArchiveMap, mergesSubRangesSlotBySlot)
{
    std::vector<int> all(1500);
    std::iota(all.begin(), all.end(), 1);
    map->update(0, 1500, 0, 1500, all.data(), 1500);
    EXPECT_EQ(cells(), all);

    const int three[] = {10, 20, 30};
    // The range gives 1 ms per cell and each of the three values covers 250 ms. Cell 499 falls in
    // slot 499 * 3 / 750 = 1 and takes 20, while cell 500 falls in slot 2 and takes 30.
    map->update(0, 1500, 0, 750, three, 3);
    const auto c = cells();
    EXPECT_EQ(c[0], 10);
    EXPECT_EQ(c[249], 10);
    EXPECT_EQ(c[250], 20);
    EXPECT_EQ(c[499], 20);
    EXPECT_EQ(c[500], 30);
    EXPECT_EQ(c[749], 30);
    EXPECT_EQ(c[750], 751); // start time 750 gives slot 3: keeps its value

    // Resampling [0, 1500] to 3 cells picks cells 0, 500 and 1000.
    EXPECT_EQ(cells(3), (std::vector<int>{10, 30, 1001}));
}

TEST_F(ArchiveMap, reRangingReprojectsTheOldContent)
{
    std::vector<int> all(1500);
    std::iota(all.begin(), all.end(), 1);
    map->update(0, 1500, 0, 1500, all.data(), 1500);
    // With no values the call only changes the range. Each cell now spans 2 ms, so cell 749 stands
    // for time 1498 and takes old cell 1498; cell 750 stands for 1500, past the old content, and
    // becomes 0.
    map->update(0, 3000, 0, 0, nullptr, 0);
    EXPECT_EQ(map->end(), 3000);
    const auto c = cells();
    for (int j = 0; j < 750; ++j)
        ASSERT_EQ(c[size_t(j)], all[size_t(2 * j)]) << j;
    for (int j = 750; j < 1500; ++j)
        ASSERT_EQ(c[size_t(j)], 0) << j;
}

TEST_F(ArchiveMap, emptyRangeWritesAtMostCellZero)
{
    const int v[] = {9, 9};
    // Two values are offered, but a range of zero length has no width to spread them over, so a
    // single 9 is expected.
    map->update(100, 100, 100, 200, v, 2);
    const auto c = cells();
    EXPECT_EQ(c[0], 9);
    EXPECT_EQ(std::count(c.begin(), c.end(), 9), 1);
}

TEST_F(ArchiveMap, notifiesAtTheRangeEndOrAfterAPause)
{
    const int v[] = {1};
    map->update(0, 10000, 0, 100, v, 1); // first update: last time was 0
    EXPECT_EQ(counter->calls, 1);
    now += 500;
    map->update(0, 10000, 100, 200, v, 1);
    EXPECT_EQ(counter->calls, 1);
    now += 2500;
    // The pause is measured from the previous update, not from the last notice. That is why 2500
    // ms of silence is reported here, while the run below stays quiet although it lasts 5000 ms in
    // total.
    map->update(0, 10000, 200, 300, v, 1);
    EXPECT_EQ(counter->calls, 2);

    // A steady run of updates 1000 ms apart is reported only by its first.
    for (int i = 0; i < 5; ++i) {
        now += 1000;
        map->update(0, 10000, 300, 400, v, 1);
    }
    EXPECT_EQ(counter->calls, 2);

    // One millisecond rules out a pause, so the notice can only come from the part ending at
    // 10000, the end of the range.
    now += 1;
    map->update(0, 10000, 9000, 10000, v, 1); // reaches the end of the range
    EXPECT_EQ(counter->calls, 3);

    now -= 60000; // the clock went back: no pause-based notice
    map->update(0, 10000, 0, 100, v, 1);
    EXPECT_EQ(counter->calls, 3);
}

// Replies whose times would overflow 64-bit products are dropped whole: the
// map keeps its range and cells (checked under UBSan).
TEST_F(ArchiveMap, dropsUpdatesWhoseArithmeticDoesNotFit)
{
    // The cells hold 4 and the rejected run holds 7, so even a partly applied update would be
    // noticed.
    std::vector<int> all(1500, 4);
    map->update(0, 1500, 0, 1500, all.data(), 1500);

    // The fuzzer's reply: the whole file-time range with a 20,000-cell run.
    const qint64 first = QCoreTimeUtils::localFileTimeToMSecs(0);
    // File times count 100 ns ticks, so the largest is about 9.2e14 ms. Multiplied by 20,000
    // values that is about 1.8e19, beyond the signed 64-bit limit of about 9.2e18.
    const qint64 last = QCoreTimeUtils::localFileTimeToMSecs(std::numeric_limits<qint64>::max());
    const std::vector<int> run(20000, 7);
    struct Case
    {
        qint64 rangeBegin, rangeEnd, subBegin, subEnd;
    };
    const qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    const Case cases[] = {
        {first, last, first, last},
        {lo, hi, 0, 1},
        {0, 1500, lo, hi},
        {0, 1500, hi - 10, hi},
        {1500, 0, 0, 1500},
        {0, 1500, 1500, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rangeBegin << " " << c.rangeEnd << " "
                                        << c.subBegin << " " << c.subEnd);
        map->update(c.rangeBegin, c.rangeEnd, c.subBegin, c.subEnd, run.data(), int(run.size()));
        EXPECT_EQ(map->begin(), 0);
        EXPECT_EQ(map->end(), 1500);
        EXPECT_EQ(cells(), all);
    }

    // A large range that fits is taken, and a huge resample count works.
    map->update(first, first + 1'000'000'000'000, first, first + 1'000'000'000'000, run.data(),
                int(run.size()));
    // Here the product is 1e12 * 20,000 = 2e16, which fits, so both the range and the values are
    // taken.
    EXPECT_EQ(map->begin(), first);
    EXPECT_EQ(cells(), std::vector<int>(1500, 7));
    EXPECT_EQ(cells(100000), std::vector<int>(100000, 7));
}

} // namespace
