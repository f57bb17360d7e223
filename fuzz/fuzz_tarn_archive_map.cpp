// Fuzz target: the receive path of the recorder plug-in's archive map
// connection (QTarnArchiveConnectionMap) inside its archive owner: whatever a
// recorder sends on the map socket before and after its answer to the login,
// map replies above all (run-length coded arrays whose counts and runs are
// the recorder's word). The owner is made with the archive reader showing a
// range, so the map connection opens its socket first and takes the client's
// end of a socket pair; the playback connections get no socket. The maps of
// cameras 0 and 1 are real core maps.
//
// The input's first byte: with bit 4 the recorder keeps its stream open while
// a minute passes on the scheduler's clock (a map request that gets no answer
// is probed with the range request, and the socket fails when that goes
// unanswered too); with bit 5 the second byte splits the rest: that many
// bytes arrive first, then the answer bound passes, then the others (an
// answer to the probe, a late map). The rest arrives from the recorder's end
// of the pair; what the connection sends is read and dropped, and the run
// stops when its first frame is not the login.
//
// Once the map socket is logged in, a playback stream asks whether anything
// is recorded after its last frame (askRecordings), and asks again whenever
// it is answered: a map reply of the question's range reaches the end rule
// (TarnRecordingsAfter::ofMap) with whatever covered part and cells it
// names. With bit 6 of the first byte the next 16 bytes are the question's
// last frame and end (milliseconds, little-endian), so that the range asked,
// and with it the range of the map that answers, may be any.

#include "fuzz/fuzzpairsocket.h"
#include "fuzz/fuzzseeds.h"

#include "core/app/qcoretimeutils.h"
#include "core/objects/qcorearchive.h"
#include "core/objects/qcorearchivemap.h"
#include "core/objects/qdeviceinfo.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarnarchive.h"
#include "plugins/tarn/qtarnarchiveconnectionmap.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "tests/core/fakeapp.h"
#include "tests/core/fakeobjectmanager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

using kivfuzz::frame;

constexpr quint8 KeepOpen = 0x10;
constexpr quint8 Pause = 0x20;
constexpr quint8 Question = 0x40;
// The range the reader shows (milliseconds since 1970): one day.
constexpr qint64 RangeBegin = 1700000000000LL;
constexpr qint64 RangeEnd = RangeBegin + 86400000LL;
// The playback stream's question: its last frame an hour in, with the span
// of a camera that records one picture in 10 s, up to the range's end.
constexpr qint64 LastFrame = RangeBegin + 3600000LL;
constexpr qint64 LastSpan = 20000;

class Run : public kivfuzz::PairRun
{
public:
    Run(qint64 lastFrame, qint64 end) : m_lastFrame(lastFrame), m_end(end)
    {
        m_app.services.objectManager = &m_objects;
        m_app.services.taskScheduler = &scheduler;
        m_archive = std::make_unique<QCoreArchive>(&m_app, 1);
        m_app.services.archive = m_archive.get();
        m_device = QIfPtr<QDeviceInfo>(new QDeviceInfo(nullptr, QStringLiteral("tarn.001")));
        for (int channel = 0; channel < 2; ++channel)
            m_objects.registerObject(m_device->objectKey(QStringLiteral("map"), channel, 0),
                                     new QCoreArchiveMap(&m_app));
        m_archive->reader(0)->setTimeRange(RangeBegin, RangeEnd);
        m_owner = std::make_unique<QTarnArchive>(&m_app, &scheduler, factory.get(),
                                                 kivfuzz::recorder(), m_device.get(), 0x3, 0);
        afterPump = [this] { ask(); };
    }
    ~Run()
    {
        afterPump = nullptr;
        m_owner.reset();
        m_objects.objects.clear();
    }

private:
    // A question outstanding while the map socket is logged in.
    void ask()
    {
        QTarnArchiveConnectionMap *map = m_owner ? m_owner->mapConnection() : nullptr;
        if (m_asking || !map || !map->isLoggedIn())
            return;
        m_asking = true;
        map->askRecordings(0, 0x3, m_lastFrame, m_end, LastSpan,
                           [this](TarnRecordingMap::Recordings) { m_asking = false; });
    }

    const qint64 m_lastFrame;
    const qint64 m_end;
    bool m_asking = false;
    kivtest::FakeApp m_app;
    kivtest::FakeObjectManager m_objects;
    std::unique_ptr<QCoreArchive> m_archive;
    QIfPtr<QDeviceInfo> m_device;
    std::unique_ptr<QTarnArchive> m_owner;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    qint64 lastFrame = LastFrame;
    qint64 end = RangeEnd;
    std::vector<uint8_t> input(data, data + size);
    if (data[0] & Question) {
        if (size < 17)
            return 0;
        // Short of the greatest time: the request asks from 1 ms after it.
        lastFrame = std::min(qFromLittleEndian<qint64>(data + 1),
                             std::numeric_limits<qint64>::max() - 1);
        end = qFromLittleEndian<qint64>(data + 9);
        input.erase(input.begin() + 1, input.begin() + 17);
    }
    Run run(lastFrame, end);
    run.run(input.data(), input.size(), input[0] & KeepOpen, input[0] & Pause);
    return 0;
}

// Conversations of the map socket: a map before the login, the login and a
// map, a map whose runs would decode to far more cells than asked for, a
// truncated map, a request left unanswered, a late map after the probe's
// answer, and maps that answer the stream's question (asked once the login
// is answered: the bound passes after it), of its range and of ranges from
// the least time to the greatest.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    TarnLoginReply accepted;
    accepted.archiveCameraMask = 0x3;
    const QByteArray login = frame(TarnFrameType::LoginReply, accepted.toBody());

    auto ticks = [](qint64 ms) { return QCoreTimeUtils::mSecsToLocalFileTime(ms); };
    QList<qint32> cells(1500, 0);
    for (int i = 0; i < 750; ++i)
        cells[i] = 0x1;
    cells[10] = 0x3;
    TarnRecordingMap map;
    map.rangeBegin = map.coveredBegin = ticks(RangeBegin);
    map.rangeEnd = map.coveredEnd = ticks(RangeEnd);
    map.flags = TarnRecordingMap::FlagValid;
    map.array1 = runLengthEncode(cells);
    map.array2 = runLengthEncode(QList<qint32>(1500, 0));
    map.array3 = {};
    const QByteArray good = frame(TarnFrameType::MapReply, map.toBody());
    TarnRecordingMap huge = map;
    huge.array1 = {qint32(0xFFFFFFFFu), 0x1, qint32(0x80000010u)};
    const QByteArray flood = frame(TarnFrameType::MapReply, huge.toBody());
    const QByteArray range = frame(TarnFrameType::RangeReply, QByteArray(20, '\0'));

    // The question's range, and a map of it: every cell marked, covered as given.
    auto askedBy = [](qint64 lastFrame, qint64 end) {
        QByteArray bytes(17, '\0');
        bytes[0] = char(Question | Pause);
        qToLittleEndian<qint64>(lastFrame, bytes.data() + 1);
        qToLittleEndian<qint64>(end, bytes.data() + 9);
        return bytes;
    };
    auto answer = [&](qint64 lastFrame, qint64 end, qint64 coveredBegin, qint64 coveredEnd) {
        const TarnMapRequest asked = TarnMapRequest::after(lastFrame, end);
        TarnRecordingMap m = map;
        m.rangeBegin = asked.begin;
        m.rangeEnd = asked.end;
        m.coveredBegin = coveredBegin;
        m.coveredEnd = coveredEnd;
        m.array1 = runLengthEncode(QList<qint32>(1500, 0x1));
        return frame(TarnFrameType::MapReply, m.toBody());
    };
    constexpr qint64 Least = std::numeric_limits<qint64>::min();
    constexpr qint64 Greatest = std::numeric_limits<qint64>::max();
    // The login arrives first; the answer bound passes before the rest.
    const QByteArray loginFirst = char(login.size()) + login;
    const TarnMapRequest ordinary = TarnMapRequest::after(LastFrame, RangeEnd);

    const QByteArray plain(1, '\0');

    return {
        {QStringLiteral("map-before-and-after-login"), plain + good + login + good},
        {QStringLiteral("map-runs-too-long"), plain + login + flood + good},
        {QStringLiteral("map-truncated"), plain + login + good.left(good.size() - 7)},
        {QStringLiteral("map-unanswered"), QByteArray(1, char(KeepOpen)) + login},
        {QStringLiteral("map-late-after-probe"),
         QByteArray(1, char(Pause)) + char(login.size()) + login + range + good},
        {QStringLiteral("question-answered"),
         QByteArray(1, char(Pause)) + loginFirst + good
             + answer(LastFrame, RangeEnd, ordinary.begin, ordinary.end)},
        {QStringLiteral("question-least-to-greatest"),
         askedBy(Least, Greatest) + loginFirst + good
             + answer(Least, Greatest, Least, Greatest)},
        {QStringLiteral("question-covered-backwards"),
         askedBy(Least, Greatest) + loginFirst + good
             + answer(Least, Greatest, Greatest, Least)},
        {QStringLiteral("question-greatest-to-least"),
         askedBy(Greatest - 1, Least) + loginFirst + good
             + answer(Greatest - 1, Least, Least, Greatest)},
    };
}
