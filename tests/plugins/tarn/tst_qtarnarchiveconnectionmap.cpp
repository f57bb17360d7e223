#include "plugins/tarn/qtarnarchiveconnectionmap.h"

#include "core/app/ifobjectmanager.h"
#include "core/app/qcoretimeutils.h"
#include "core/objects/ifarchivemap.h"
#include "plugins/tarn/qtarnarchiveconnection2.h"
#include "plugins/tarn/qtarnarchivestream.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "tests/plugins/tarn/tarnarchivetestfixture.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

using namespace tarnarchivetest;

namespace {

constexpr int Red = int(0xFFFF0000u);
constexpr int Yellow = int(0xFFFFFF00u);
constexpr int Green = int(0xFF00FF00u);
constexpr int Blue = int(0xFF0000FFu);

qint64 mapTicks(qint64 ms)
{
    return QCoreTimeUtils::mSecsToLocalFileTime(ms);
}

class ChangeCounter final : public QUnknownObject<IfCallback>
{
public:
    void invoke(int, IfUnknownInterface *, qint64) override { ++count; }
    std::atomic<int> count{0};
};

// The begin of the map's range at each of its change notifications.
class DrawnRanges final : public QUnknownObject<IfCallback>
{
public:
    explicit DrawnRanges(IfArchiveMap *map) : m_map(map) {}
    void invoke(int, IfUnknownInterface *, qint64) override
    {
        const qint64 begin = m_map->begin();
        QMutexLocker locker(&m_lock);
        m_begins.append(begin);
    }
    QList<qint64> begins() const
    {
        QMutexLocker locker(&m_lock);
        return m_begins;
    }

private:
    IfArchiveMap *const m_map; // held by the test
    mutable QMutex m_lock;
    QList<qint64> m_begins;
};

// Map bounds (the probes on the map socket) after which what is unanswered
// is sent again: 1, 3, 7, 15, 23, ...
int resendsWithin(int bounds)
{
    int resends = 0;
    for (int at = 1, interval = 1; at <= bounds; at += interval) {
        ++resends;
        interval = std::min(interval * 2, QTarnArchiveConnectionMap::MaxResendBounds);
    }
    return resends;
}

TarnRecordingMap mapReply(qint64 begin, qint64 end, const QList<qint32> &array1)
{
    TarnRecordingMap m;
    m.rangeBegin = m.coveredBegin = begin;
    m.rangeEnd = m.coveredEnd = end;
    m.flags = TarnRecordingMap::FlagValid;
    m.array1 = array1;
    return m;
}

class QTarnArchiveConnectionMapTest : public ArchiveFixture
{
protected:
    QIfPtr<IfArchiveMap> map(int channel) const
    {
        QIfPtr<IfArchiveMap> out;
        app->app()->objectManager()->queryObject(device->objectKey(QStringLiteral("map"), channel, 0),
                                                 IfArchiveMap::IID,
                                                 reinterpret_cast<void **>(out.put()));
        return out;
    }
    QList<int> cells(int channel) const
    {
        QList<int> out(1500, 0);
        map(channel)->resample(out.data(), int(out.size()));
        return out;
    }
    // Test map: camera 0 recorded in the first half, with an event cell 10;
    // camera 1 with an alarm at cell 10 and an event at cell 20.
    void setTestCells()
    {
        QList<qint32> c1(1500, 0), c2(1500, 0), c3(1500, 0);
        for (int i = 0; i < 750; ++i)
            c1[i] = 0x1;
        c2[10] = 0x3;
        c3[10] = 0x1;
        c3[20] = 0x2;
        recordings.setMapCells(c1, c2, c3);
    }
    // Map requests sent of the range that begins at `beginTicks`.
    qsizetype sendsOf(qint64 beginTicks) const
    {
        qsizetype sends = 0;
        for (const QByteArray &body : received(TarnFrameType::MapRequest, TarnSimRole::Media))
            sends += TarnMapRequest::fromBody(body.constData(), int(body.size())).begin
                == beginTicks;
        return sends;
    }
    // A stream's question's answers, as they come on the network thread.
    struct Answers
    {
        std::atomic<int> count{0};
        std::atomic<int> last{-1};
    };
    // Asks, as a playback stream whose last frame is at `lastMs` (span 1 s),
    // whether camera 0 recorded after it up to `endMs`; its request.
    TarnMapRequest ask(int asker, qint64 lastMs, qint64 endMs, Answers *answers)
    {
        onNetwork([&] {
            archive->mapConnection()->askRecordings(asker, 0x1, lastMs, endMs, 1000,
                                                    [answers](TarnRecordingMap::Recordings r) {
                                                        answers->last = int(r);
                                                        ++answers->count;
                                                    });
        });
        return TarnMapRequest::after(lastMs, endMs);
    }
    static int expectedColour(int channel, int cell)
    {
        if (cell == 10 && channel <= 1)
            return Red;
        if (channel == 1 && cell == 20)
            return Yellow;
        if (channel == 0 && cell < 750)
            return Green;
        return Blue;
    }
};

TEST_F(QTarnArchiveConnectionMapTest, MapOfTheShownRangeFillsTheCoreMaps)
{
    setTestCells();
    createArchive(0x3);
    const qint64 end = T0 + 1500 * 1000;
    reader()->setTimeRange(T0, end);
    // Every channel's map is written in turn: the last one closes the reply.
    ASSERT_TRUE(kivtest::waitUntil([&] { return map(31)->end() == end; }));

    for (int channel : {0, 1, 5}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(map(channel)->begin(), T0);
        const QList<int> got = cells(channel);
        for (int i = 0; i < 1500; ++i)
            ASSERT_EQ(got[i], expectedColour(channel, i)) << "cell " << i;
    }

    // A reply covering the first half of a range twice as long: its 1500
    // values are spread over the map's first 750 cells, every second one taken.
    recordings.setMapCoverage(0.5);
    const qint64 longer = T0 + 3000 * 1000;
    reader()->setTimeRange(T0, longer);
    ASSERT_TRUE(kivtest::waitUntil([&] { return map(31)->end() == longer; }));
    const QList<int> half = cells(0);
    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ(half[i], i < 750 ? expectedColour(0, 2 * i) : 0) << "cell " << i;
}

TEST_F(QTarnArchiveConnectionMapTest, RequestsFollowTheLoginAndTheRange)
{
    sim.setAnswerLogins(false);
    createArchive(0x1);
    reader()->setTimeRange(T0, T0 + 60000);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !received(TarnFrameType::Login, TarnSimRole::Media).isEmpty(); }));
    EXPECT_EQ(received(TarnFrameType::Login, TarnSimRole::Media).first(),
              Bytes().latin1("admin", 30).latin1("secret", 30).bytes() + '\xC0');

    // A range change during the login asks nothing; the login reply asks for the latest range.
    reader()->setTimeRange(T0, T0 + 120000);
    QThread::msleep(100);
    EXPECT_EQ(sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media), 0);
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::LoginReply, TarnLoginReply{}.toBody());
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media) == 1; }));
    QList<int> types;
    for (const TarnSimFrame &f : sim.frames()) {
        if (f.role == TarnSimRole::Media && f.type != TarnFrameType::Login)
            types.append(f.type);
    }
    EXPECT_EQ(types, (QList<int>{15, 1000, 16}));
    EXPECT_EQ(received(15, TarnSimRole::Media).first(), QByteArray(1, '\x01'));
    EXPECT_EQ(received(1000, TarnSimRole::Media).first(), Bytes().i32(1).i32(0).bytes());
    EXPECT_EQ(received(TarnFrameType::MapRequest, TarnSimRole::Media).first(),
              Bytes().i32(qint32(0x800005DC)).i64(mapTicks(T0)).i64(mapTicks(T0 + 120000)).bytes());

    // Logged in: each range change sends exactly one request.
    reader()->setTimeRange(T0 + 1000, T0 + 2000);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media) == 2; }));
    QThread::msleep(100);
    EXPECT_EQ(sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media), 2);
    EXPECT_EQ(received(TarnFrameType::MapRequest, TarnSimRole::Media).last(),
              Bytes().i32(qint32(0x800005DC)).i64(mapTicks(T0 + 1000)).i64(mapTicks(T0 + 2000)).bytes());

    // An empty range closes the socket for good.
    reader()->setTimeRange(0, 0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Media) == 0; }));
    onNetwork([&] { EXPECT_FALSE(archive->mapConnection()->hasSocket()); });
}

// A frame header outside the protocol's limits fails the map socket like any
// other failure: it is opened again after the delay and asks for the range.
TEST_F(QTarnArchiveConnectionMapTest, MalformedHeaderReconnects)
{
    createArchive(0x1);
    onNetwork([&] { archive->mapConnection()->setReconnectDelay(50); });
    reader()->setTimeRange(T0, T0 + 60000);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media) == 1; }));
    const int logins = sim.frameCount(TarnFrameType::Login, TarnSimRole::Media);
    sim.sendToRole(TarnSimRole::Media, IfMsgSocket::MaxFrameType + 1, QByteArray());
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return sim.frameCount(TarnFrameType::Login, TarnSimRole::Media) == logins + 1
            && sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media) == 2;
    }));
}

// A map request that a silent recorder does not answer in time (nor the
// range request that probes the silence) fails the socket like any other
// failure: it is opened again and asks again, and once the recorder answers
// the maps are filled.
TEST_F(QTarnArchiveConnectionMapTest, UnansweredRequestReconnectsAndAsksAgain)
{
    setTestCells();
    sim.setSilentAfterLogin(true);
    createArchive(0x1);
    onNetwork([&] {
        archive->mapConnection()->setReconnectDelay(50);
        archive->mapConnection()->setAnswerTimeout(300);
        archive->mapConnection()->setProbeTimeout(200);
    });
    const qint64 end = T0 + 1500 * 1000;
    reader()->setTimeRange(T0, end);
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return sim.frameCount(TarnFrameType::Login, TarnSimRole::Media) >= 3
            && sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media) >= 3;
    }));
    EXPECT_FALSE(app->logMessages().filter(QStringLiteral("No answer from the recorder")).isEmpty());

    // It answers again, and drops the connection whose map it never
    // answered (a connection that got its probe answered waits on for it).
    sim.setSilentAfterLogin(false);
    onNetwork([&] { archive->mapConnection()->setLoginTimeout(500); });
    bool filled = false;
    for (int attempt = 0; attempt < 5 && !filled; ++attempt) {
        sim.closeRole(TarnSimRole::Media);
        filled = kivtest::waitUntil([&] { return map(31)->end() == end; }, 2000);
    }
    EXPECT_TRUE(filled);
    EXPECT_EQ(cells(0)[0], Green);
}

// A recorder that takes long to make a map (months of it) but answers the
// probe meanwhile is waited for: the request is not cut, and the map it
// sends fills the maps.
TEST_F(QTarnArchiveConnectionMapTest, ASlowMapIsWaitedForWhileTheRecorderAnswers)
{
    const int scale = kivtest::timeScale();
    setTestCells();
    recordings.setMapDelay(2000 * scale);
    createArchive(0x1);
    onNetwork([&] {
        archive->mapConnection()->setAnswerTimeout(300 * scale);
        archive->mapConnection()->setProbeTimeout(200 * scale);
    });
    const qint64 end = T0 + 1500 * 1000;
    reader()->setTimeRange(T0, end);
    ASSERT_TRUE(kivtest::waitUntil([&] { return map(31)->end() == end; }, 10000));
    EXPECT_EQ(cells(0)[0], Green);
    // Probed more than once while it waited, on its one connection; asked
    // once more after the first bound (it might have been lost), then at a
    // growing interval (after 2, 4, ... more bounds), not after every bound,
    // and the later maps are not taken for new ones.
    const int probes = sim.frameCount(TarnFrameType::RangeRequest, TarnSimRole::Media);
    EXPECT_GE(probes, 2);
    EXPECT_EQ(sim.frameCount(TarnFrameType::Login, TarnSimRole::Media), 1);
    const int requests = sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media);
    EXPECT_GE(requests, 2);
    EXPECT_LE(requests, 1 + (probes + 1) / 2);
    EXPECT_TRUE(app->logMessages().filter(QStringLiteral("No answer from the recorder")).isEmpty());
}

// Map requests that the recorder lost while it answers the range request on
// the map socket (the request, then also its resend) are sent again on the
// same connection, after one bound and then at a growing interval, and the
// map fills the maps: the time bar never stays empty while the recorder
// answers. Once answered, nothing is awaited any more.
class QTarnArchiveConnectionMapLostTest : public QTarnArchiveConnectionMapTest,
                                          public ::testing::WithParamInterface<int>
{
};

TEST_P(QTarnArchiveConnectionMapLostTest, ALostMapRequestIsAskedAgain)
{
    const int scale = kivtest::timeScale();
    const int lost = GetParam();
    setTestCells();
    recordings.setLoseMapRequests(lost);
    createArchive(0x1);
    onNetwork([&] {
        archive->mapConnection()->setAnswerTimeout(300 * scale);
        // Answered every time: room for a loaded machine.
        archive->mapConnection()->setProbeTimeout(2000 * scale);
    });
    const qint64 end = T0 + 1500 * 1000;
    reader()->setTimeRange(T0, end);
    ASSERT_TRUE(kivtest::waitUntil([&] { return map(31)->end() == end; }, 10000));
    EXPECT_EQ(cells(0)[0], Green);
    EXPECT_EQ(sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media), lost + 1);
    EXPECT_EQ(sim.frameCount(TarnFrameType::Login, TarnSimRole::Media), 1);
    EXPECT_TRUE(app->logMessages().filter(QStringLiteral("No answer from the recorder")).isEmpty());
    QThread::msleep(1000 * scale);
    EXPECT_EQ(sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media), lost + 1);
}

INSTANTIATE_TEST_SUITE_P(Lost, QTarnArchiveConnectionMapLostTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 1 ? std::string("Once") : std::string("Twice");
                         });

// Whether the recorder's range stands or grows (it records on) while the
// playback stalls.
struct StallCase
{
    const char *name;
    bool growingRange;
};

class QTarnArchiveConnectionMapStallTest : public QTarnArchiveConnectionMapTest,
                                           public ::testing::WithParamInterface<StallCase>
{
};

// Two playback streams whose archive side holds their frames ask at every
// bound whether anything was recorded after their last frame, while the
// recorder answers no map: however many bounds the stall lasts, the map
// connection sends each stream's question once and then, with the maps' own
// request, only at the growing interval (after 1, 2, 4, then every 8
// bounds), one request per stream, a later range in place of the one before.
// An answer of a stream's range is used while that range is awaited; once
// the recorder answers maps, each stream's latest question is answered:
// nothing recorded after the last frame ends both there, and the time bar is
// filled.
TEST_P(QTarnArchiveConnectionMapStallTest, AStallKeepsOneMapRequestPerStream)
{
    const qint64 bound = 100 * kivtest::timeScale();
    constexpr qint64 Last = T0 + 400;
    for (int k = 0; k < 50; ++k)
        recordings.addPicture(0, T0 + 100 * k, k % 10 == 0);
    recordings.setHold(5, -1);
    recordings.setAnswerMaps(false);
    recordings.setMapCells(QList<qint32>(1500, 0), {}, {});
    createArchive(0x1);
    onNetwork([&] {
        // The recorder answers every probe: a bound of its own on that
        // answer that a loaded machine does not overrun (a reconnect would
        // start the questions over).
        archive->mapConnection()->setAnswerTimeout(bound);
        archive->mapConnection()->setProbeTimeout(10 * bound);
        for (int j = 0; j < 3; ++j) {
            playback(j)->setAnswerTimeout(bound);
            playback(j)->setProbeTimeout(10 * bound);
        }
    });
    const qint64 barEnd = T0 + 3600000;
    reader()->setTimeRange(T0 - 3600000, barEnd);
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return allPlaybackLoggedIn() && !stream(0)->isReseekPending()
            && !stream(1)->isReseekPending();
    }));
    watch(0, 0, nullptr);
    watch(0, 1, nullptr);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return stream(0)->channelMask() == 1 && stream(1)->channelMask() == 1; }));
    aggregate()->seek(T0);

    qint64 rangeEnd = T0 + 4900;
    ASSERT_TRUE(kivtest::waitUntil(
        [&] {
            if (GetParam().growingRange)
                recordings.setRange(T0, rangeEnd += 100);
            return sim.frameCount(TarnFrameType::RangeRequest, TarnSimRole::Media) >= 32;
        },
        60000));
    const int requests = sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media);
    const int probes = sim.frameCount(TarnFrameType::RangeRequest, TarnSimRole::Media);
    int stallProbes = 0;
    for (const TarnSimFrame &f : sim.frames(TarnFrameType::RangeRequest))
        stallProbes += f.role == TarnSimRole::Second;
    // The maps' own request, each stream's first question, and the three
    // requests sent again at each resend.
    EXPECT_LE(requests, 1 + 2 + 3 * resendsWithin(probes))
        << probes << " map bounds, " << stallProbes << " playback probes";
    // The questions are asked, and asked again.
    QList<TarnMapRequest> questions;
    for (const QByteArray &body : received(TarnFrameType::MapRequest, TarnSimRole::Media)) {
        const TarnMapRequest r = TarnMapRequest::fromBody(body.constData(), int(body.size()));
        if (r.begin != mapTicks(T0 - 3600000))
            questions.append(r);
    }
    ASSERT_GE(questions.size(), 4);
    EXPECT_EQ(questions.first().begin, TarnMapRequest::after(Last, T0 + 4900).begin);
    if (GetParam().growingRange)
        EXPECT_GT(questions.last().end, questions.first().end);
    else
        EXPECT_EQ(questions.last().end, questions.first().end);
    EXPECT_TRUE(stream(0)->isRecovering());
    EXPECT_TRUE(stream(1)->isRecovering());

    // The recorder answers every send of the first question's range, nothing
    // recorded there: while the range stands it is still awaited, each
    // stream takes one answer and ends, and the others are dropped; once
    // replaced, all are dropped. None is drawn into the bar, nor taken for
    // the bar's request.
    const TarnMapRequest first = questions.first();
    const auto sends
        = std::count_if(questions.begin(), questions.end(), [&](const TarnMapRequest &r) {
              return r.begin == first.begin && r.end == first.end;
          });
    TarnRecordingMap answer;
    answer.rangeBegin = answer.coveredBegin = first.begin;
    answer.rangeEnd = answer.coveredEnd = first.end;
    answer.flags = TarnRecordingMap::FlagValid;
    answer.array1 = {qint32(0x80000000u | 1500u), 0};
    for (qsizetype i = 0; i < sends; ++i)
        sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply, answer.toBody());
    if (GetParam().growingRange) {
        // Handled once the probes they went out before are answered.
        const int now = sim.frameCount(TarnFrameType::RangeRequest, TarnSimRole::Media);
        ASSERT_TRUE(kivtest::waitUntil([&] {
            return sim.frameCount(TarnFrameType::RangeRequest, TarnSimRole::Media) >= now + 3;
        }));
        EXPECT_TRUE(stream(0)->isRecovering());
        EXPECT_TRUE(stream(1)->isRecovering());
        EXPECT_NE(map(0)->end(), QCoreTimeUtils::localFileTimeToMSecs(first.end));
    } else {
        EXPECT_TRUE(kivtest::waitUntil(
            [&] { return !stream(0)->isRecovering() && !stream(1)->isRecovering(); }));
    }

    recordings.setAnswerMaps(true);
    EXPECT_TRUE(kivtest::waitUntil(
        [&] {
            return !stream(0)->isRecovering() && !stream(1)->isRecovering()
                && map(0)->end() == barEnd;
        },
        20000));
    EXPECT_EQ(stream(0)->lastReceived(), Last);
    EXPECT_EQ(stream(1)->lastReceived(), Last);
    EXPECT_EQ(map(0)->begin(), T0 - 3600000);
    unwatch(0, 0, nullptr);
    unwatch(0, 1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ranges, QTarnArchiveConnectionMapStallTest,
                         ::testing::Values(StallCase{"RangeStands", false},
                                           StallCase{"RangeGrows", true}),
                         [](const ::testing::TestParamInfo<StallCase> &info) {
                             return std::string(info.param.name);
                         });

// The time bar is scrolled 40 times (a wheel step each) while the recorder
// answers the probes but no map: its range is one asker, so each new range
// takes the place of the unanswered one, and what is sent stays the first
// request and one request at each resend (after 1, 2, 4, then every 8
// bounds), the range of the moment; a replaced range is never sent again.
// A late answer for a replaced range is not drawn; the latest range's is.
TEST_F(QTarnArchiveConnectionMapTest, AScrolledTimeBarKeepsOneMapRequest)
{
    const qint64 bound = 100 * kivtest::timeScale();
    recordings.setAnswerMaps(false);
    createArchive(0x1);
    onNetwork([&] {
        archive->mapConnection()->setAnswerTimeout(bound);
        archive->mapConnection()->setProbeTimeout(bound);
    });
    const QIfPtr<IfArchiveMap> drawn = map(0);
    const QIfPtr<DrawnRanges> draws(new DrawnRanges(drawn.get()));
    drawn->changeNotify()->add(draws.get(), 0);

    auto beginOf = [](int step) { return T0 + step * 60000; };
    auto endOf = [&](int step) { return beginOf(step) + 3600000; };
    auto probes = [&] { return sim.frameCount(TarnFrameType::RangeRequest, TarnSimRole::Media); };
    reader()->setTimeRange(beginOf(0), endOf(0));
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media) == 1; }));
    // Steps in bursts of four, a bound apart.
    constexpr int Steps = 40;
    for (int step = 1; step <= Steps; ++step) {
        reader()->setTimeRange(beginOf(step), endOf(step));
        if (step % 4 == 0) {
            const int before = probes();
            ASSERT_TRUE(kivtest::waitUntil([&] { return probes() > before; }));
        }
    }
    // The stall goes on past a few resends of the latest range.
    const int stallEnd = probes() + 16;
    ASSERT_TRUE(kivtest::waitUntil([&] { return probes() >= stallEnd; }, 30000));

    const QList<QByteArray> sent = received(TarnFrameType::MapRequest, TarnSimRole::Media);
    const int bounds = probes();
    EXPECT_LE(sent.size(), 1 + resendsWithin(bounds)) << bounds << " map bounds";
    QMap<qint64, int> sendsByBegin;
    for (const QByteArray &body : sent) {
        const TarnMapRequest r = TarnMapRequest::fromBody(body.constData(), int(body.size()));
        ++sendsByBegin[r.begin];
    }
    EXPECT_EQ(sent.first(), Bytes()
                                .i32(qint32(0x800005DC))
                                .i64(mapTicks(beginOf(0)))
                                .i64(mapTicks(endOf(0)))
                                .bytes());
    EXPECT_EQ(TarnMapRequest::fromBody(sent.last().constData(), int(sent.last().size())).begin,
              mapTicks(beginOf(Steps)));
    for (auto it = sendsByBegin.cbegin(); it != sendsByBegin.cend(); ++it) {
        if (it.key() != mapTicks(beginOf(Steps))) {
            EXPECT_EQ(it.value(), 1) << "range at " << it.key();
        }
    }

    // The first range's map comes late, then the latest range's.
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply,
                   mapReply(mapTicks(beginOf(0)), mapTicks(endOf(0)), {qint32(0x800005DCu), 0x1})
                       .toBody());
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply,
                   mapReply(mapTicks(beginOf(Steps)), mapTicks(endOf(Steps)), {qint32(0x800005DCu), 0x1})
                       .toBody());
    ASSERT_TRUE(kivtest::waitUntil([&] { return draws->begins().contains(beginOf(Steps)); }));
    EXPECT_EQ(draws->begins(), QList<qint64>{beginOf(Steps)});
    EXPECT_EQ(cells(0)[0], Green);
    drawn->changeNotify()->remove(draws.get(), 0);
}

// Late answers of ranges the time bar no longer shows, by how many ranges were
// replaced (each sent before the next took its place): the recorder makes its
// maps slowly and answers every request it got, the older ones before the
// current range's, the others after it. However many there are, none is
// drawn, none takes the place of the current range's request or of a
// stream's question: both are still awaited and sent again, and each answer
// of its own goes where it belongs, the question's to its asker, the current
// range's into the maps.
class QTarnArchiveConnectionMapLateTest : public QTarnArchiveConnectionMapTest,
                                          public ::testing::WithParamInterface<int>
{
};

TEST_P(QTarnArchiveConnectionMapLateTest, ALateAnswerOfAReplacedRangeIsNeverDrawn)
{
    const int replaced = GetParam();
    recordings.setAnswerMaps(false);
    createArchive(0x1);
    // Bounds of a millisecond send a replacing range soon (at the next
    // resend); the probe's answer has a bound of its own, short enough that a
    // map answered while a probe is out (the bound then runs on to the
    // probe's) holds up the next resend only briefly.
    onNetwork([&] {
        archive->mapConnection()->setAnswerTimeout(1);
        archive->mapConnection()->setProbeTimeout(500 * kivtest::timeScale());
    });
    const QIfPtr<IfArchiveMap> drawn = map(0);
    const QIfPtr<DrawnRanges> draws(new DrawnRanges(drawn.get()));
    drawn->changeNotify()->add(draws.get(), 0);

    auto beginOf = [](int step) { return T0 + step * 60000; };
    auto endOf = [&](int step) { return beginOf(step) + 3600000; };
    auto sent = [&] {
        QList<TarnMapRequest> out;
        for (const QByteArray &body : received(TarnFrameType::MapRequest, TarnSimRole::Media))
            out.append(TarnMapRequest::fromBody(body.constData(), int(body.size())));
        return out;
    };
    auto sendsOf = [&](qint64 begin) {
        const QList<TarnMapRequest> all = sent();
        return std::count_if(all.begin(), all.end(),
                             [&](const TarnMapRequest &r) { return r.begin == begin; });
    };
    auto answer = [&](qint64 begin, qint64 end, qint32 cellWord) {
        sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply,
                       mapReply(begin, end, {qint32(0x800005DCu), cellWord}).toBody());
    };
    reader()->setTimeRange(beginOf(0), endOf(0));
    ASSERT_TRUE(kivtest::waitUntil([&] { return sendsOf(mapTicks(beginOf(0))) > 0; }));

    // A stalled stream's question, asked while the bar's request is awaited.
    constexpr int Asker = 7;
    const TarnMapRequest question = TarnMapRequest::after(T0 + 1000, T0 + 50000);
    std::atomic<int> questionAnswers{0};
    std::atomic<int> questionAnswer{-1};
    onNetwork([&] {
        archive->mapConnection()->askRecordings(
            Asker, 0x1, T0 + 1000, T0 + 50000, 1000, [&](TarnRecordingMap::Recordings r) {
                questionAnswer = int(r);
                ++questionAnswers;
            });
    });
    ASSERT_TRUE(kivtest::waitUntil([&] { return sendsOf(question.begin) > 0; }));

    for (int step = 1; step <= replaced; ++step) {
        reader()->setTimeRange(beginOf(step), endOf(step));
        ASSERT_TRUE(kivtest::waitUntil([&] { return sendsOf(mapTicks(beginOf(step))) > 0; }))
            << "step " << step;
    }
    const qint64 current = mapTicks(beginOf(replaced));
    const qint64 currentEnd = mapTicks(endOf(replaced));
    // Every send of a replaced range, in the order sent.
    QList<TarnMapRequest> late;
    for (const TarnMapRequest &r : sent()) {
        if (r.begin != current && r.begin != question.begin)
            late.append(r);
    }
    ASSERT_GE(late.size(), replaced);

    // The older half comes first, then the question's answer: it goes to its
    // asker (nothing recorded after its last frame), none before it did.
    const qsizetype older = late.size() / 2;
    for (qsizetype i = 0; i < older; ++i)
        answer(late[i].begin, late[i].end, 0x1);
    answer(question.begin, question.end, 0);
    EXPECT_TRUE(kivtest::waitUntil([&] { return questionAnswers > 0; }))
        << "the question was lost";
    EXPECT_EQ(questionAnswers, 1);
    EXPECT_EQ(questionAnswer, int(TarnRecordingMap::Recordings::None));
    EXPECT_EQ(draws->begins().size(), 0) << "stale maps drawn";

    // The current range is still awaited: sent again at the next resend, and
    // its answer fills the maps.
    const qsizetype currentSends = sendsOf(current);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sendsOf(current) > currentSends; }))
        << "the current range is no longer asked";
    answer(current, currentEnd, 0x1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !draws->begins().isEmpty(); }));

    // The newer half comes after it; behind them a map of the current range
    // that shows an event proves they were read.
    for (qsizetype i = older; i < late.size(); ++i)
        answer(late[i].begin, late[i].end, 0x1);
    TarnRecordingMap proof = mapReply(current, currentEnd, {qint32(0x800005DCu), 0x1});
    proof.array3 = {qint32(0x800005DCu), 0x1};
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply, proof.toBody());
    // The map tells its observers after it let go of its cells: the cells
    // may show the proof before the draw is counted.
    ASSERT_TRUE(
        kivtest::waitUntil([&] { return cells(0)[0] == Yellow && draws->begins().size() >= 2; }));
    EXPECT_EQ(draws->begins(), (QList<qint64>{beginOf(replaced), beginOf(replaced)}));
    EXPECT_EQ(drawn->begin(), beginOf(replaced));
    EXPECT_EQ(drawn->end(), endOf(replaced));
    EXPECT_EQ(questionAnswers, 1);
    // All on one socket.
    EXPECT_EQ(sim.frameCount(TarnFrameType::Login, TarnSimRole::Media), 1);
    drawn->changeNotify()->remove(draws.get(), 0);
}

INSTANTIATE_TEST_SUITE_P(Replaced, QTarnArchiveConnectionMapLateTest, ::testing::Values(17, 40),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param);
                         });

// Recorders that do not name the range asked for in their map replies: one
// widens it to whole seconds, one clips its end to its recordings. Their
// replies come in the order of the requests, and each answers its own.
struct RangeFormCase
{
    const char *name;
    TarnSimArchive::MapRange form;
};

void PrintTo(const RangeFormCase &c, std::ostream *os)
{
    *os << c.name;
}

class QTarnArchiveConnectionMapRangeFormTest : public QTarnArchiveConnectionMapTest,
                                               public ::testing::WithParamInterface<RangeFormCase>
{
protected:
    static constexpr qint64 RecordedEnd = T0 + 1800000;

    void SetUp() override
    {
        QTarnArchiveConnectionMapTest::SetUp();
        setTestCells();
        recordings.setRange(T0 - 3600000, RecordedEnd);
        recordings.setMapRange(GetParam().form);
    }
    // The range the recorder names for a request of [beginMs, endMs].
    static std::pair<qint64, qint64> named(qint64 beginMs, qint64 endMs)
    {
        if (GetParam().form == TarnSimArchive::MapRange::WholeSeconds)
            return {beginMs / 1000 * 1000, (endMs + 999) / 1000 * 1000};
        return {beginMs, std::min(endMs, RecordedEnd)};
    }
};

// The time bar's map is drawn at once, with the range and cells that the
// recorder names, and it is not asked for again: while a stream's question
// goes unanswered and is sent again, the bar's request is not. The
// question's answer, which names another range than asked too, goes to its
// asker (nothing recorded after its last frame) and is not drawn.
TEST_P(QTarnArchiveConnectionMapRangeFormTest, ARoundedOrClippedMapIsUsed)
{
    const qint64 bound = 300 * kivtest::timeScale();
    createArchive(0x1);
    onNetwork([&] {
        archive->mapConnection()->setAnswerTimeout(bound);
        archive->mapConnection()->setProbeTimeout(bound);
    });
    const QIfPtr<IfArchiveMap> drawn = map(0);
    const QIfPtr<DrawnRanges> draws(new DrawnRanges(drawn.get()));
    drawn->changeNotify()->add(draws.get(), 0);

    const qint64 barBegin = T0 + 250, barEnd = barBegin + 3600000;
    reader()->setTimeRange(barBegin, barEnd);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !draws->begins().isEmpty(); }))
        << "the time bar was not drawn";
    EXPECT_EQ(sendsOf(mapTicks(barBegin)), 1);
    const auto [begin, end] = named(barBegin, barEnd);
    EXPECT_EQ(drawn->begin(), begin);
    EXPECT_EQ(drawn->end(), end);
    EXPECT_EQ(cells(0)[0], Green);

    // A stalled stream's question, of a range the recorder names otherwise
    // too (its begin within a second, its end after the recordings).
    recordings.setAnswerMaps(false);
    recordings.setMapCells(QList<qint32>(1500, 0), {}, {});
    constexpr int Asker = 7;
    constexpr qint64 Last = T0 + 1000;
    const TarnMapRequest question = TarnMapRequest::after(Last, T0 + 3600000);
    std::atomic<int> questionAnswers{0};
    std::atomic<int> questionAnswer{-1};
    onNetwork([&] {
        archive->mapConnection()->askRecordings(Asker, 0x1, Last, T0 + 3600000, 1000,
                                                [&](TarnRecordingMap::Recordings r) {
                                                    questionAnswer = int(r);
                                                    ++questionAnswers;
                                                });
    });
    ASSERT_TRUE(kivtest::waitUntil([&] { return sendsOf(question.begin) >= 2; }))
        << "the question was not asked again";
    EXPECT_EQ(sendsOf(mapTicks(barBegin)), 1) << "the time bar's map was asked for again";
    recordings.setAnswerMaps(true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return questionAnswers > 0; }, 10000))
        << "the question got no answer";
    EXPECT_EQ(questionAnswer, int(TarnRecordingMap::Recordings::None));
    EXPECT_EQ(questionAnswers, 1);
    EXPECT_EQ(draws->begins().size(), 1) << "a stream's map drawn into the time bar";
    EXPECT_EQ(drawn->begin(), begin);
    EXPECT_EQ(sendsOf(mapTicks(barBegin)), 1);
    drawn->changeNotify()->remove(draws.get(), 0);
}

// A recorder slow with maps answers a range the time bar no longer shows
// before the one it shows, naming neither as asked: the first answers the
// replaced request, by its place, and is not drawn; the second is.
TEST_P(QTarnArchiveConnectionMapRangeFormTest, AnAnswerInThePlaceOfAReplacedRangeIsNotDrawn)
{
    recordings.setAnswerMaps(false);
    createArchive(0x1);
    const QIfPtr<IfArchiveMap> drawn = map(0);
    const QIfPtr<DrawnRanges> draws(new DrawnRanges(drawn.get()));
    drawn->changeNotify()->add(draws.get(), 0);
    // The recorder's answer of [beginMs, beginMs + 1 h], named its way.
    auto answer = [&](qint64 beginMs) {
        const auto [begin, end] = named(beginMs, beginMs + 3600000);
        sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply,
                       mapReply(mapTicks(begin), mapTicks(end), {qint32(0x800005DCu), 0x1}).toBody());
    };

    const qint64 replacedBegin = T0 + 250, shownBegin = replacedBegin + 60000;
    reader()->setTimeRange(replacedBegin, replacedBegin + 3600000);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sendsOf(mapTicks(replacedBegin)) == 1; }));
    // Replaced while unanswered: sent once the recorder answers a map.
    reader()->setTimeRange(shownBegin, shownBegin + 3600000);
    onNetwork([] {}); // the range change is through
    answer(replacedBegin);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sendsOf(mapTicks(shownBegin)) == 1; }));
    answer(shownBegin);
    // Plain copies: a lambda captures no structured binding in clang 14.
    const auto [shownFrom, shownTo] = named(shownBegin, shownBegin + 3600000);
    const qint64 begin = shownFrom;
    const qint64 end = shownTo;
    // The draw is counted after the map took the range.
    ASSERT_TRUE(kivtest::waitUntil([&] { return draws->begins().contains(begin); }))
        << "the shown range was not drawn";
    EXPECT_EQ(draws->begins(), QList<qint64>{begin});
    EXPECT_EQ(drawn->end(), end);
    EXPECT_EQ(cells(0)[0], Green);
    EXPECT_EQ(sendsOf(mapTicks(replacedBegin)), 1);
    EXPECT_EQ(sendsOf(mapTicks(shownBegin)), 1);
    drawn->changeNotify()->remove(draws.get(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, QTarnArchiveConnectionMapRangeFormTest,
    ::testing::Values(RangeFormCase{"WholeSeconds", TarnSimArchive::MapRange::WholeSeconds},
                      RangeFormCase{"ClippedToRecordings",
                                    TarnSimArchive::MapRange::ClippedToRecordings}),
    [](const ::testing::TestParamInfo<RangeFormCase> &info) {
        return std::string(info.param.name);
    });

// A valid map without cells tells nothing of its range: what the time bar
// shows stays as it was, also after scrolling away and back with such maps
// as the answers (the map is not re-ranged to them, so nothing of it is
// cleared or coarsened), and the bar is not even told to redraw. Without
// arrays, and with an array of one zero control word.
TEST_F(QTarnArchiveConnectionMapTest, AMapWithoutCellsChangesNothing)
{
    setTestCells();
    createArchive(0x1);
    const qint64 end = T0 + 1500 * 1000;
    reader()->setTimeRange(T0, end);
    ASSERT_TRUE(kivtest::waitUntil([&] { return map(31)->end() == end; }));
    const QList<int> before = cells(0);
    ASSERT_EQ(before[0], Green);
    ASSERT_EQ(before[10], Red);
    ASSERT_EQ(before[1499], Blue);
    recordings.setAnswerMaps(false);
    const QIfPtr<IfArchiveMap> drawn = map(0);
    const QIfPtr<ChangeCounter> changes(new ChangeCounter);
    drawn->changeNotify()->add(changes.get(), 0);

    const qint64 laterBegin = T0 + 750 * 1000, laterEnd = end + 750 * 1000;
    int requests = sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media);
    for (const QList<qint32> &noCells : {QList<qint32>{}, QList<qint32>{0}}) {
        SCOPED_TRACE(noCells.size());
        reader()->setTimeRange(laterBegin, laterEnd);
        ASSERT_TRUE(kivtest::waitUntil([&] {
            return sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media) == requests + 1;
        }));
        sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply,
                       mapReply(mapTicks(laterBegin), mapTicks(laterEnd), noCells).toBody());
        reader()->setTimeRange(T0, end);
        ASSERT_TRUE(kivtest::waitUntil([&] {
            return sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media) == requests + 2;
        }));
        sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply,
                       mapReply(mapTicks(T0), mapTicks(end), noCells).toBody());
        requests += 2;
    }
    // Behind them, a map of the range's last cell proves they were read.
    TarnRecordingMap last = mapReply(mapTicks(T0), mapTicks(end), {1, 0});
    last.coveredBegin = mapTicks(end - 1000);
    last.array3 = {1, 0x1};
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply, last.toBody());
    ASSERT_TRUE(kivtest::waitUntil([&] { return cells(0)[1499] == Yellow; }));
    EXPECT_EQ(drawn->begin(), T0);
    EXPECT_EQ(drawn->end(), end);
    const QList<int> after = cells(0);
    for (int i = 0; i < 1499; ++i)
        ASSERT_EQ(after[i], before[i]) << "cell " << i;
    ASSERT_TRUE(kivtest::waitUntil([&] { return changes->count >= 1; }));
    EXPECT_EQ(changes->count, 1);
    drawn->changeNotify()->remove(changes.get(), 0);
}

// Nothing from the peer is acted on before its login reply: a map sent first
// leaves the maps alone; the same map after the login fills them.
TEST_F(QTarnArchiveConnectionMapTest, MapBeforeTheLoginIsIgnored)
{
    sim.setAnswerLogins(false);
    recordings.setAnswerMaps(false);
    createArchive(0x1);
    reader()->setTimeRange(T0, T0 + 60000);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return !received(TarnFrameType::Login, TarnSimRole::Media).isEmpty(); }));
    const QByteArray reply = mapReply(mapTicks(T0), mapTicks(T0 + 60000), {1, 0x1}).toBody();
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply, reply);
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::LoginReply, TarnLoginReply{}.toBody());
    // The login reply asks for the map, so the reply before it was handled.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::MapRequest, TarnSimRole::Media) == 1; }));
    EXPECT_NE(map(0)->end(), T0 + 60000);

    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply, reply);
    EXPECT_TRUE(kivtest::waitUntil([&] { return map(0)->end() == T0 + 60000; }));
    EXPECT_EQ(cells(0)[0], Green);
}

TEST_F(QTarnArchiveConnectionMapTest, UnusableRepliesLeaveTheMapsAlone)
{
    setTestCells();
    createArchive(0x1);
    const qint64 end = T0 + 1500 * 1000;
    reader()->setTimeRange(T0, end);
    ASSERT_TRUE(kivtest::waitUntil([&] { return map(31)->end() == end; }));
    recordings.setAnswerMaps(false);
    const QIfPtr<ChangeCounter> changes(new ChangeCounter);
    const QIfPtr<IfArchiveMap> watched = map(0);
    watched->changeNotify()->add(changes.get(), 0);

    // Replies of the shown range; the valid one marks an event in its last
    // cell.
    auto reply = [&](quint32 flags, const QList<qint32> &array1) {
        TarnRecordingMap m = mapReply(mapTicks(T0), mapTicks(end), array1);
        m.coveredBegin = mapTicks(end - 1000);
        m.flags = flags;
        m.array3 = {1, 0x1};
        return m.toBody();
    };
    const QByteArray valid = reply(0x80000000u, {1, 0x1});
    // Found by fuzzing: the whole file-time range with a 20,000-cell run, a
    // range the bar does not show (the map's arithmetic for it is the map's
    // own test).
    TarnRecordingMap whole;
    whole.rangeBegin = 0;
    whole.rangeEnd = std::numeric_limits<qint64>::max();
    whole.coveredBegin = whole.rangeBegin;
    whole.coveredEnd = whole.rangeEnd;
    whole.flags = 0x80000000u;
    whole.array1 = {qint32(0x80000000u | 20000u), 0x1};
    const QByteArray wholeRange = whole.toBody();
    const QByteArray unusable[] = {
        reply(0, {1, 0x1}), // bit 31 of the flags clear
        valid.chopped(1), // shorter than its payload length says
        valid.left(55), // shorter than the header
        // A run that would decode to two thousand million cells.
        reply(0x80000000u, {qint32(0xFFFFFFFFu), 0x1}),
        wholeRange,
    };
    for (const QByteArray &body : unusable)
        sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply, body);
    // A valid reply behind them proves they were read.
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply, valid);
    ASSERT_TRUE(kivtest::waitUntil([&] { return cells(0)[1499] == Yellow; }));
    EXPECT_EQ(watched->begin(), T0);
    EXPECT_EQ(watched->end(), end);
    const QList<int> after = cells(0);
    for (int i = 0; i < 1499; ++i)
        ASSERT_EQ(after[i], expectedColour(0, i)) << "cell " << i;
    // The notice follows the map's update on the network thread.
    ASSERT_TRUE(kivtest::waitUntil([&] { return changes->count >= 1; }));
    EXPECT_EQ(changes->count, 1);
    watched->changeNotify()->remove(changes.get(), 0);
}

// Which ranges a reply could be the answer of, for a request of an hour from
// a quarter of a second past a whole second: the range itself, its ends
// rounded to whole seconds, or clipped to the recordings with one end kept;
// nothing else, however the range lies.
TEST(QTarnArchiveConnectionMapReplyMatch, WhichRangesAReplyCouldBe)
{
    using Match = QTarnArchiveConnectionMap::ReplyMatch;
    constexpr qint64 Second = 10000000;
    constexpr qint64 Least = std::numeric_limits<qint64>::min();
    constexpr qint64 Greatest = std::numeric_limits<qint64>::max();
    const qint64 b = mapTicks(T0 + 250), e = mapTicks(T0 + 3600250);
    const qint64 bDown = mapTicks(T0), bUp = mapTicks(T0 + 1000);
    const qint64 eDown = mapTicks(T0 + 3600000), eUp = mapTicks(T0 + 3601000);
    const struct
    {
        const char *name;
        qint64 begin;
        qint64 end;
        Match expected;
    } cases[] = {
        {"as_asked", b, e, Match::Exact},
        {"widened_to_whole_seconds", bDown, eUp, Match::Rounded},
        {"narrowed_to_whole_seconds", bUp, eDown, Match::Rounded},
        {"both_rounded_down", bDown, eDown, Match::Rounded},
        {"begin_rounded_only", bDown, e, Match::Rounded},
        {"end_clipped", b, mapTicks(T0 + 1800000), Match::Clipped},
        {"end_clipped_begin_rounded", bDown, mapTicks(T0 + 1800000), Match::Clipped},
        {"begin_clipped", mapTicks(T0 + 600000), e, Match::Clipped},
        {"begin_clipped_end_rounded", mapTicks(T0 + 600000), eUp, Match::Clipped},
        {"clipped_to_its_begin", b, b, Match::Clipped},
        // A minute within it, neither end kept: a stream's range, or one
        // nobody asked for.
        {"a_minute_within", mapTicks(T0 + 60000), mapTicks(T0 + 120000), Match::None},
        {"a_minute_a_day_before", mapTicks(T0 - 86400000), mapTicks(T0 - 86340000), Match::None},
        {"an_hour_before", mapTicks(T0 - 3600000 + 250), mapTicks(T0 + 250), Match::None},
        {"wider_by_a_second", b, eUp + Second, Match::None},
        {"begins_a_second_early", bDown - Second, e, Match::None},
        {"half_an_hour_later", mapTicks(T0 + 1800250), mapTicks(T0 + 5400250), Match::None},
        {"backwards", e, b, Match::None},
        {"clipped_backwards", b, b - 1, Match::None},
        {"least_to_greatest", Least, Greatest, Match::None},
        {"file_time_zero_to_greatest", 0, Greatest, Match::None},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QTarnArchiveConnectionMap::replyMatch(c.begin, c.end, b, e), c.expected)
            << c.name;
    }
    // At the ends of the time form: defined (the sanitizer build checks it).
    EXPECT_EQ(QTarnArchiveConnectionMap::replyMatch(Least, Greatest, Least, Greatest), Match::Exact);
    const qint64 extremes[] = {Least, Least + 1, -Second, -1, 0, 1, b, Greatest - 1, Greatest};
    for (qint64 rb : extremes)
        for (qint64 re : extremes)
            for (qint64 ab : extremes)
                for (qint64 ae : extremes)
                    QTarnArchiveConnectionMap::replyMatch(rb, re, ab, ae);

    // Of the sends without a reply (the bar's hour, a stream's range from
    // its last frame within it to the bar's end, that range again), a reply
    // answers the one it matches best, the oldest of equal ones.
    struct Send
    {
        qint64 begin;
        qint64 end;
    };
    const qint64 qb = mapTicks(T0 + 1800001), qe = e;
    const QList<Send> sends{{b, e}, {qb, qe}, {qb, qe}};
    auto answered = [&](qint64 begin, qint64 end) {
        return QTarnArchiveConnectionMap::answeredSend(begin, end, sends);
    };
    EXPECT_EQ(answered(b, e), 0);
    // The bar's clipped, also the stream's clipped: the older.
    EXPECT_EQ(answered(bDown, mapTicks(T0 + 1800000)), 0);
    EXPECT_EQ(answered(qb, qe), 1);
    // The stream's, rounded: also the bar's clipped (its end kept).
    EXPECT_EQ(answered(mapTicks(T0 + 1800000), qe), 1);
    EXPECT_EQ(answered(mapTicks(T0 - 86400000), mapTicks(T0 - 86340000)), -1);
    EXPECT_EQ(answered(0, Greatest), -1);
    EXPECT_EQ(QTarnArchiveConnectionMap::answeredSend(b, e, QList<Send>{}), -1);
}

// A recorder that echoes the range asked sends replies of ranges nobody
// asked for: a minute a day before (within the time bar's day), the whole
// time form. While the bar's request and a stream's question are awaited,
// such replies answer neither: the bar is not re-ranged, the stream gets no
// word from them. The answers of their own ranges then go where they belong.
struct UnaskedCase
{
    const char *name;
    qint64 begin; // recorder time form
    qint64 end;
};

void PrintTo(const UnaskedCase &c, std::ostream *os)
{
    *os << c.name;
}

class QTarnArchiveConnectionMapUnaskedTest : public QTarnArchiveConnectionMapTest,
                                             public ::testing::WithParamInterface<UnaskedCase>
{
};

TEST_P(QTarnArchiveConnectionMapUnaskedTest, ARangeNobodyAskedForAnswersNothing)
{
    recordings.setAnswerMaps(false);
    createArchive(0x1);
    const QIfPtr<IfArchiveMap> drawn = map(0);
    const QIfPtr<DrawnRanges> draws(new DrawnRanges(drawn.get()));
    drawn->changeNotify()->add(draws.get(), 0);

    const qint64 barBegin = T0 - 23 * 3600000LL, barEnd = T0 + 3600000;
    reader()->setTimeRange(barBegin, barEnd);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sendsOf(mapTicks(barBegin)) == 1; }));
    Answers answers;
    const TarnMapRequest question = ask(7, T0 + 1000, T0 + 60000, &answers);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sendsOf(question.begin) == 1; }));

    // Twice: once in the place of each request.
    const QByteArray unasked
        = mapReply(GetParam().begin, GetParam().end, {qint32(0x800005DCu), 0x1}).toBody();
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply, unasked);
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply, unasked);
    // The question's own map shows recordings after the last frame's span.
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply,
                   mapReply(question.begin, question.end, {qint32(0x800005DCu), 0x1}).toBody());
    sim.sendToRole(TarnSimRole::Media, TarnFrameType::MapReply,
                   mapReply(mapTicks(barBegin), mapTicks(barEnd), {qint32(0x800005DCu), 0x1}).toBody());
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return answers.count > 0 && draws->begins().contains(barBegin); }));
    EXPECT_EQ(answers.last, int(TarnRecordingMap::Recordings::Some));
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(draws->begins(), QList<qint64>{barBegin});
    EXPECT_EQ(drawn->begin(), barBegin);
    EXPECT_EQ(drawn->end(), barEnd);
    EXPECT_EQ(cells(0)[0], Green);
    drawn->changeNotify()->remove(draws.get(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, QTarnArchiveConnectionMapUnaskedTest,
    ::testing::Values(UnaskedCase{"AMinuteADayBefore", mapTicks(T0 - 86400000), mapTicks(T0 - 86340000)},
                      UnaskedCase{"FromFileTimeZeroToTheGreatest", 0,
                                  std::numeric_limits<qint64>::max()}),
    [](const ::testing::TestParamInfo<UnaskedCase> &info) {
        return std::string(info.param.name);
    });

// A recorder that rounds the ranges to whole seconds and loses requests:
// each reply answers only the request whose range it rounds. Camera 0
// recorded a picture a second from T0 + 2 s to T0 + 20 s.
class QTarnArchiveConnectionMapRoundingTest : public QTarnArchiveConnectionMapTest
{
protected:
    void SetUp() override
    {
        QTarnArchiveConnectionMapTest::SetUp();
        for (qint64 t = T0 + 2000; t <= T0 + 20000; t += 1000)
            recordings.addPicture(0, t, true);
        recordings.setMapRange(TarnSimArchive::MapRange::WholeSeconds);
        createArchive(0x1);
        const qint64 bound = 300 * kivtest::timeScale();
        onNetwork([&] {
            archive->mapConnection()->setAnswerTimeout(bound);
            archive->mapConnection()->setProbeTimeout(bound);
        });
        drawn = map(0);
        draws = new DrawnRanges(drawn.get());
        drawn->changeNotify()->add(draws.get(), 0);
        // A bar of 20 minutes around the recordings, drawn from whole seconds.
        reader()->setTimeRange(T0 - 600000 + 250, T0 + 600000 + 250);
        ASSERT_TRUE(kivtest::waitUntil([&] { return draws->begins().contains(T0 - 600000); }));
    }
    void TearDown() override
    {
        if (drawn)
            drawn->changeNotify()->remove(draws.get(), 0);
        QTarnArchiveConnectionMapTest::TearDown();
    }
    // Lets what the network thread has under way finish.
    void settle() { onNetwork([] {}); }

    QIfPtr<IfArchiveMap> drawn;
    QIfPtr<DrawnRanges> draws;
};

// A stream's request is lost, and the time bar moves to an hour long before:
// its map is drawn and says nothing to the stream, whose request is sent
// again and answered from its own map (recordings after its last frame).
// Then one stream's request is lost while another's is answered: the answer
// is the other's alone.
TEST_F(QTarnArchiveConnectionMapRoundingTest, AStreamIsAnsweredOnlyFromItsOwnMap)
{
    recordings.setLoseMapRequests(1);
    Answers first;
    const TarnMapRequest lost = ask(7, T0 + 1500, T0 + 60000, &first);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sendsOf(lost.begin) == 1; }));
    reader()->setTimeRange(T0 - 7200000 + 250, T0 - 3600000 + 250);
    ASSERT_TRUE(kivtest::waitUntil([&] { return draws->begins().contains(T0 - 7200000); }))
        << "the time bar's map of an hour before was not drawn";
    settle();
    EXPECT_EQ(first.count, 0) << "answered from the time bar's map";
    ASSERT_TRUE(kivtest::waitUntil([&] { return first.count > 0; }, 10000));
    EXPECT_EQ(first.last, int(TarnRecordingMap::Recordings::Some));
    EXPECT_GE(sendsOf(lost.begin), 2);

    // Stream 7 asks again (its request lost), stream 8 after the recordings.
    recordings.setLoseMapRequests(1);
    Answers again, other;
    const TarnMapRequest lostAgain = ask(7, T0 + 2500, T0 + 60000, &again);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sendsOf(lostAgain.begin) == 1; }));
    ask(8, T0 + 30000, T0 + 60000, &other);
    ASSERT_TRUE(kivtest::waitUntil([&] { return other.count > 0; }))
        << "the answer of the stream's own range went elsewhere";
    EXPECT_EQ(other.last, int(TarnRecordingMap::Recordings::None));
    settle();
    EXPECT_EQ(again.count, 0) << "answered from another stream's map";
    ASSERT_TRUE(kivtest::waitUntil([&] { return again.count > 0; }, 10000));
    EXPECT_EQ(again.last, int(TarnRecordingMap::Recordings::Some));
    EXPECT_EQ(other.count, 1);
    EXPECT_EQ(draws->begins(), (QList<qint64>{T0 - 600000, T0 - 7200000}));
}

// The time bar's request is lost, and a stream asks: the stream's map goes
// to the stream and is not drawn; the bar's request is sent again and its
// own map drawn.
TEST_F(QTarnArchiveConnectionMapRoundingTest, TheBarIsNeverDrawnWithAStreamsRange)
{
    recordings.setLoseMapRequests(1);
    const qint64 barBegin = T0 - 300000 + 250, barEnd = T0 + 900000 + 250;
    reader()->setTimeRange(barBegin, barEnd);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sendsOf(mapTicks(barBegin)) == 1; }));
    Answers answers;
    ask(7, T0 + 1500, T0 + 60000, &answers);
    ASSERT_TRUE(kivtest::waitUntil([&] { return answers.count > 0; }));
    settle();
    EXPECT_EQ(answers.last, int(TarnRecordingMap::Recordings::Some));
    EXPECT_EQ(draws->begins(), QList<qint64>{T0 - 600000}) << "a stream's map drawn";
    ASSERT_TRUE(kivtest::waitUntil([&] { return draws->begins().size() >= 2; }, 10000))
        << "the time bar's range was not drawn";
    EXPECT_EQ(draws->begins(), (QList<qint64>{T0 - 600000, T0 - 300000}));
    EXPECT_EQ(drawn->end(), T0 + 901000);
    EXPECT_GE(sendsOf(mapTicks(barBegin)), 2);
    EXPECT_EQ(answers.count, 1);
}

TEST(QTarnArchiveConnectionMapColours, ArrayTwoThenThreeThenOne)
{
    // Words per cell of arrays 1, 2 and 3; array 3 is one cell short.
    const QList<qint32> a1{0x1, 0x1, 0x0, 0x1, 0x2};
    const QList<qint32> a2{0x1, 0x0, 0x0, 0x0, 0x2};
    const QList<qint32> a3{0x1, 0x1, 0x0, 0x0};
    EXPECT_EQ(QTarnArchiveConnectionMap::cellColours(0, a1, a2, a3),
              (QList<int>{Red, Yellow, Blue, Green, Blue}));
    EXPECT_EQ(QTarnArchiveConnectionMap::cellColours(1, a1, a2, a3),
              (QList<int>{Blue, Blue, Blue, Blue, Red}));
    EXPECT_TRUE(QTarnArchiveConnectionMap::cellColours(32, a1, a2, a3).isEmpty());

    // Decoded length bounds: a run, a literal stretch cut by the end, a zero word.
    EXPECT_EQ(QTarnArchiveConnectionMap::decodedLength({qint32(0x800005DCu), 7}), 1500);
    EXPECT_EQ(QTarnArchiveConnectionMap::decodedLength({0, 3, 1, 2, 3, 5, 9}), 4);
    EXPECT_GT(QTarnArchiveConnectionMap::decodedLength({qint32(0xFFFFFFFFu)}),
              QTarnArchiveConnectionMap::MaxDecodedCells);
}

} // namespace
