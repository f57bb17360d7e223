#include "plugins/tarn/qtarnrecordingsquery.h"

#include "core/app/qcoretimeutils.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "tests/plugins/tarn/tarnarchivetestfixture.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

using namespace tarnarchivetest;

namespace {

using Recordings = TarnRecordingMap::Recordings;

qint64 queryTicks(qint64 ms)
{
    return QCoreTimeUtils::mSecsToLocalFileTime(ms);
}

// How the recorder names the range of a map reply.
struct FormCase
{
    const char *name;
    TarnSimArchive::MapRange form;
};

void PrintTo(const FormCase &c, std::ostream *os)
{
    *os << c.name;
}

// The export's question on a camera that recorded 20 pictures, one a second
// from T0 (its recordings end a second after the last), asked of recorders
// that echo the range, round it to whole seconds or clip it to the
// recordings.
class QTarnRecordingsQueryTest : public ArchiveFixture,
                                 public ::testing::WithParamInterface<FormCase>
{
protected:
    static constexpr qint64 LastMs = T0 + 19000;
    static constexpr qint64 RecordedEndMs = T0 + 20000;
    static constexpr qint64 SpanMs = 1500;

    void SetUp() override
    {
        ArchiveFixture::SetUp();
        for (qint64 t = T0; t <= LastMs; t += 1000)
            recordings.addPicture(0, t, true);
        recordings.setRange(T0, RecordedEndMs);
        recordings.setMapRange(GetParam().form);
        createArchive(0x1);
        const qint64 bound = 1000 * kivtest::timeScale();
        onNetwork([&] {
            query = std::make_unique<QTarnRecordingsQuery>(archive, [this](Recordings r) {
                answer = int(r);
                ++answers;
            });
            query->setAnswerTimeout(bound);
            query->setProbeTimeout(bound);
        });
    }
    void TearDown() override
    {
        onNetwork([&] { query.reset(); });
        ArchiveFixture::TearDown();
    }
    void ask(qint64 afterMs)
    {
        onNetwork([&] { query->ask(0, afterMs, T0 + 60000, SpanMs); });
    }
    int mapRequests() const
    {
        return sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media);
    }
    // The reply to a question after `afterMs`, named as the recorder names
    // it; every cell holding `bits`.
    static QByteArray reply(qint64 afterMs, qint32 bits)
    {
        const TarnMapRequest asked = TarnMapRequest::after(afterMs, T0 + 60000);
        constexpr qint64 Second = 10000000;
        TarnRecordingMap map;
        map.rangeBegin = asked.begin;
        map.rangeEnd = asked.end;
        if (GetParam().form == TarnSimArchive::MapRange::WholeSeconds) {
            map.rangeBegin = asked.begin / Second * Second;
            map.rangeEnd = (asked.end + Second - 1) / Second * Second;
        } else if (GetParam().form == TarnSimArchive::MapRange::ClippedToRecordings) {
            map.rangeEnd = std::min(asked.end, queryTicks(RecordedEndMs));
        }
        map.coveredBegin = map.rangeBegin;
        map.coveredEnd = map.rangeEnd;
        map.flags = TarnRecordingMap::FlagValid;
        map.array1 = {qint32(0x800005DCu), bits};
        return map.toBody();
    }

    std::unique_ptr<QTarnRecordingsQuery> query; // made and deleted on the network thread
    std::atomic<int> answers{0};
    std::atomic<int> answer{-1};
};

// The recorder's map, however it names the range, answers at once: nothing
// after the last picture, and recordings after an earlier one. One request
// each, no probe.
TEST_P(QTarnRecordingsQueryTest, TheRecordersMapAnswersAtOnce)
{
    ask(LastMs);
    ASSERT_TRUE(kivtest::waitUntil([&] { return answers > 0; }, 10000));
    EXPECT_EQ(answer, int(Recordings::None));
    EXPECT_EQ(mapRequests(), 1);

    ask(T0 + 5000);
    ASSERT_TRUE(kivtest::waitUntil([&] { return answers > 1; }, 10000));
    EXPECT_EQ(answer, int(Recordings::Some));
    EXPECT_EQ(mapRequests(), 2);
    EXPECT_EQ(sim.frameCount(TarnFrameType::RangeRequest, TarnSimRole::Media), 0);
    EXPECT_EQ(answers, 2);
}

// Only the reply to the question under way answers it: not a late one of
// the question it replaced (recordings on), nor one of a range nobody asked
// for (a minute a day before, the whole time form).
TEST_P(QTarnRecordingsQueryTest, OnlyTheCurrentQuestionsReplyAnswersIt)
{
    recordings.setAnswerMaps(false);
    ask(T0 + 5000);
    ASSERT_TRUE(kivtest::waitUntil([&] { return mapRequests() == 1; }));
    ask(LastMs);
    ASSERT_TRUE(kivtest::waitUntil([&] { return mapRequests() == 2; }));

    TarnRecordingMap unasked;
    unasked.rangeBegin = unasked.coveredBegin = queryTicks(T0 - 86400000);
    unasked.rangeEnd = unasked.coveredEnd = queryTicks(T0 - 86340000);
    unasked.flags = TarnRecordingMap::FlagValid;
    unasked.array1 = {qint32(0x800005DCu), 0x1};
    TarnRecordingMap whole = unasked;
    whole.rangeBegin = whole.coveredBegin = 0;
    whole.rangeEnd = whole.coveredEnd = std::numeric_limits<qint64>::max();
    for (const QByteArray &body : {unasked.toBody(), whole.toBody(), reply(T0 + 5000, 0x1),
                                   reply(LastMs, 0)})
        sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply, body);
    ASSERT_TRUE(kivtest::waitUntil([&] { return answers > 0; }, 10000));
    EXPECT_EQ(answer, int(Recordings::None));
    onNetwork([] {});
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(mapRequests(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, QTarnRecordingsQueryTest,
    ::testing::Values(FormCase{"AsAsked", TarnSimArchive::MapRange::AsAsked},
                      FormCase{"WholeSeconds", TarnSimArchive::MapRange::WholeSeconds},
                      FormCase{"ClippedToRecordings",
                               TarnSimArchive::MapRange::ClippedToRecordings}),
    [](const ::testing::TestParamInfo<FormCase> &info) { return std::string(info.param.name); });

} // namespace
