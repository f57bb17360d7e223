#include "plugins/tarn/qtarnaviexportconnection.h"

#include "tests/plugins/tarn/tarnmediatestfixture.h"

#include "core/app/ifnotify.h"
#include "messages/qtarnmessages.h"
#include "plugins/tarn/qtarnarchive.h"

#include "core/app/qcoretimeutils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>

using namespace tarnmediatest;

namespace {

constexpr int Camera = 1;
constexpr qint64 T0 = 1700000000000LL;

class AviExportTest : public MediaFixture
{
protected:
    void SetUp() override
    {
        MediaFixture::SetUp();
        create();
        object = proxy(exportName());
        ASSERT_TRUE(object);
        ASSERT_TRUE(kivtest::waitUntil([&] { return object->isConnected(); }));
        object->messageNotify()->add(messages.get(), 0);
    }

    void TearDown() override
    {
        if (object)
            object->messageNotify()->remove(messages.get(), 0);
        object.clear();
        MediaFixture::TearDown();
    }

    QString exportName() const { return itemKey(QStringLiteral("object.tarnAviExport.0")); }

    // Recordings of the camera: a picture every `stepMs` from T0 on.
    void record(int count, qint64 stepMs, int gop)
    {
        const QList<kivtest::EncodedPacket> pictures = testPictures(count, gop);
        ASSERT_EQ(pictures.size(), count);
        for (int i = 0; i < count; ++i)
            recordings.addPicture(Camera, T0 + i * stepMs, pictures[i].key, pictures[i].data, {}, 5,
                                  64, 48);
    }

    int start(qint64 fromMs, qint64 toMs, const QString &baseName = QStringLiteral("export"),
              int camera = Camera, int fps = 25)
    {
        auto command = app->create<IfTarnExportAviStart>();
        if (!command)
            return -1;
        auto *request = static_cast<QTarnExportAviStartRequest *>(command->request());
        request->camera = camera;
        request->path = filePath(QStringLiteral("out"));
        request->baseName = baseName;
        request->fps = fps;
        request->startTime = fromMs;
        request->endTime = toMs;
        return app->execute(exportName(), command.get());
    }

    int progress()
    {
        auto command = app->create<IfTarnExportAviProgress>();
        EXPECT_EQ(app->execute(exportName(), command.get()), 1);
        return static_cast<QTarnExportAviProgressResponse *>(command->response())->progress;
    }

    void cancel()
    {
        auto message = app->create<IfTarnExportAviCancel>();
        object->sendCommand(message.get());
    }

    bool finished(int count = 1)
    {
        return kivtest::waitUntil([&] { return messages->finishedTexts().size() >= count; });
    }

    bool exporting()
    {
        bool running = false;
        onNetwork([&] { running = connection->archive()->exportConnection()->isExporting(); });
        return running;
    }

    void setAnswerTimeout(qint64 ms)
    {
        onNetwork([&] {
            connection->archive()->exportConnection()->setAnswerTimeout(ms);
            connection->archive()->exportConnection()->setProbeTimeout(ms);
        });
    }

    QString aviFile(const QString &baseName = QStringLiteral("export")) const
    {
        return filePath(QStringLiteral("out/") + baseName + QStringLiteral(".avi"));
    }

    QIfPtr<IfObjectProxy> object;
    QIfPtr<Recorder> messages {new Recorder};
};

} // namespace

TEST_F(AviExportTest, ExportsTheRangeIntoAnAviFile)
{
    record(30, 200, 5);
    // From the key frame at T0 + 1000 ms up to and including the first frame
    // past the end (T0 + 3200 ms): pictures 5 to 16.
    ASSERT_EQ(start(T0 + 1000, T0 + 3000), 1);
    ASSERT_TRUE(finished());
    EXPECT_EQ(messages->finishedTexts(), QStringList {QStringLiteral("Export success")});
    EXPECT_FALSE(exporting());
    EXPECT_EQ(progress(), 0);

    const AviContents avi = readAvi(aviFile());
    ASSERT_TRUE(avi.ok);
    EXPECT_EQ(avi.packets, 12);
    EXPECT_EQ(avi.keyPackets, 3);
    EXPECT_TRUE(avi.h264);
    EXPECT_EQ(avi.width, 64);
    EXPECT_EQ(avi.height, 48);

    // The seek, then one request per frame; ids count on across exports.
    QList<qint32> ids;
    for (qint32 id = 0; id <= 12; ++id)
        ids.append(id);
    EXPECT_EQ(exporter.requestIds(), ids);
    ASSERT_EQ(exporter.exportSessions().size(), 1);
    const int session = exporter.exportSessions().first();
    const QList<QByteArray> logins = received(TarnFrameType::Login2, session);
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].size(), 60);
    EXPECT_EQ(received(TarnFrameType::ArchiveStart, session),
              QList<QByteArray> {TarnProtocol::intBody({1, 0})});
    const QList<QByteArray> seeks = received(TarnFrameType::ArchiveSeek, session);
    ASSERT_EQ(seeks.size(), 1);
    const TarnArchiveSeek seek = TarnArchiveSeek::fromBody(seeks[0].constData(), 24);
    EXPECT_EQ(seek.channelMask, 1u << Camera);
    EXPECT_EQ(seek.streamCode, 0);

    ASSERT_EQ(start(T0, T0 + 500, QStringLiteral("second")), 1);
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(exporter.requestIds().mid(13, 2), (QList<qint32> {13, 14}));
    EXPECT_EQ(readAvi(aviFile(QStringLiteral("second"))).packets, 4);
}

// A clip plays at the speed it was recorded: each picture stands in the slots
// of the file's rate up to the next picture's time (empty chunks), and a
// recording with more pictures a second than the rate loses none.
TEST_F(AviExportTest, ClipsPlayAtTheRecordedSpeed)
{
    const struct
    {
        const char *name;
        qint64 stepMs; // between two recorded pictures
        int fps; // of the file
        qint64 rangeMs;
        int frames; // from T0 to the first picture past the range's end
    } cases[] = {
        {"ten_a_second_at_25", 100, 25, 20000, 202},
        {"ten_a_second_at_30", 100, 30, 20000, 202},
        {"fifty_a_second_at_25", 20, 25, 2000, 102},
    };
    constexpr int Recorded = 220;
    const QList<kivtest::EncodedPacket> pictures = testPictures(Recorded, 10);
    ASSERT_EQ(pictures.size(), Recorded);
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recordings.clearRecordings();
        for (int i = 0; i < Recorded; ++i)
            recordings.addPicture(Camera, T0 + i * c.stepMs, pictures[i].key, pictures[i].data,
                                  {}, 5, 64, 48);
        const QString base = QString::fromLatin1(c.name);
        ASSERT_EQ(start(T0, T0 + c.rangeMs, base, Camera, c.fps), 1);
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("Export success"));

        const AviContents avi = readAvi(aviFile(base));
        ASSERT_TRUE(avi.ok);
        EXPECT_DOUBLE_EQ(avi.rate, c.fps);
        // Every coded picture, in order, each in the slot of its time or,
        // when that is taken, in the next free one.
        ASSERT_EQ(avi.frames.size(), c.frames);
        QList<qint64> expected;
        for (int i = 0; i < c.frames; ++i) {
            EXPECT_EQ(avi.frames[i], pictures[i].data) << i;
            const qint64 due = qRound64(double(i * c.stepMs) * c.fps / 1000.0);
            expected.append(expected.isEmpty() ? due : std::max(due, expected.last() + 1));
        }
        EXPECT_EQ(avi.frameSlots, expected);
        EXPECT_EQ(avi.chunks, expected.last() + 1);
        EXPECT_EQ(avi.emptyChunks, avi.chunks - c.frames);
        EXPECT_EQ(avi.totalFrames, avi.chunks);
        EXPECT_EQ(avi.streamLength, avi.chunks);
        if (c.stepMs * c.fps >= 1000) {
            // The file lasts as long as the recording: from the first picture
            // to the last, which stands one slot, within half a slot.
            const double recorded = double((c.frames - 1) * c.stepMs) / 1000.0;
            EXPECT_NEAR(avi.seconds(), recorded + 1.0 / c.fps, 0.5 / c.fps + 1e-9);
        } else {
            // One picture per slot: longer than the recording, nothing lost.
            EXPECT_EQ(avi.chunks, c.frames);
        }
    }
}

TEST_F(AviExportTest, ProgressAndCancel)
{
    // Nothing runs: cancel does nothing and progress is 0.
    cancel();
    EXPECT_EQ(progress(), 0);

    record(30, 500, 1);
    exporter.holdAfter(6);
    ASSERT_EQ(start(T0, T0 + 10000), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
    // The last written frame lies 2500 ms after the start of 10000 ms.
    EXPECT_EQ(progress(), 25);
    EXPECT_TRUE(messages->finishedTexts().isEmpty());

    cancel();
    ASSERT_TRUE(finished());
    EXPECT_EQ(messages->finishedTexts(), QStringList {QStringLiteral("Export canceled")});
    EXPECT_EQ(progress(), 0);
    // What was written stays, in a properly closed file.
    EXPECT_EQ(readAvi(aviFile()).packets, 6);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Second) == 0; }));
}

TEST_F(AviExportTest, BadArgumentsStartNothing)
{
    record(30, 200, 5);
    const int accepted = sim.acceptedCount();
    EXPECT_EQ(start(T0 + 1000, T0 + 1000), 5);
    EXPECT_EQ(start(T0 + 1000, T0), 5);
    EXPECT_EQ(start(T0, T0 + 1000, QStringLiteral("export"), 32), 5);
    EXPECT_EQ(progress(), 0);
    EXPECT_FALSE(exporting());

    // A refused start leaves a running export alone.
    exporter.holdAfter(2);
    ASSERT_EQ(start(T0, T0 + 5000), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
    EXPECT_EQ(start(T0, T0), 5);
    EXPECT_TRUE(exporting());
    exporter.release();
    ASSERT_TRUE(finished());
    EXPECT_EQ(messages->finishedTexts(), QStringList {QStringLiteral("Export success")});
    EXPECT_EQ(sim.acceptedCount(), accepted + 1);
}

TEST_F(AviExportTest, FailuresEndTheExportWithTheirText)
{
    record(20, 200, 5);
    const auto otherChannelFrame = [&](int session) {
        TarnArchiveFrameHeader header;
        header.channel = Camera + 1;
        header.time = QCoreTimeUtils::mSecsToLocalFileTime(T0);
        sim.sendTo(session, TarnFrameType::ArchiveFrame, header.toBytes());
    };
    const auto zeroTimeFrame = [&](int session) {
        const QByteArray media = TarnMediaPart::build(5, 64, 48, 0, QByteArray(16, 'x'));
        TarnArchiveFrameHeader header;
        header.channel = Camera;
        header.payloadLength = qint32(media.size());
        sim.sendTo(session, TarnFrameType::ArchiveFrame, header.toBytes() + media);
    };
    const struct
    {
        const char *name;
        int camera;
        // Done once two frames were written; none: the export fails by itself.
        std::function<void(int session)> fault;
        QString text;
        int packets; // in the file; -1: no file
    } cases[] = {
        {"other_channel", Camera, otherChannelFrame, QStringLiteral("Archive read error!"), 2},
        {"connection_lost", Camera, [&](int) { sim.closeRole(TarnSimRole::Second); },
         QStringLiteral("TARN connection error!"), 2},
        // The held frame request goes unanswered past the (shortened) bound,
        // and so does the probe: the recorder is silent.
        {"no_answer", Camera,
         [&](int) {
             sim.setSilentAfterLogin(true);
             setAnswerTimeout(200);
         },
         QStringLiteral("TARN connection error!"), 2},
        // No time, but a payload: a frame, not the end marker.
        {"payload_without_time", Camera, zeroTimeFrame, QStringLiteral("Archive read error!"), 2},
        // The recorder answers the probe and the seeks that ask where the
        // recordings go on, but never sends another frame: an error, and the
        // file keeps what was written.
        {"held_for_ever", Camera, [&](int) { setAnswerTimeout(200); },
         QStringLiteral("No answer from the recorder: the export is incomplete."), 2},
        {"nothing_recorded", 0, nullptr, QStringLiteral("Archive seek error!"), -1},
    };
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QString::fromLatin1(c.name);
        exporter.holdAfter(c.fault ? 2 : -1);
        ASSERT_EQ(start(T0, T0 + 3000, base, c.camera), 1);
        if (c.fault) {
            ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
            c.fault(exporter.exportSessions().last());
        }
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last(), c.text);
        EXPECT_FALSE(exporting());
        if (c.packets >= 0)
            EXPECT_EQ(readAvi(aviFile(base)).packets, c.packets);
        else
            EXPECT_FALSE(QFile::exists(aviFile(base)));
        exporter.release();
        sim.setSilentAfterLogin(false);
        setAnswerTimeout(QTarnLink::AnswerTimeoutMs);
    }

    // The file cannot be written: the export must not end as a success.
    exporter.holdAfter(0);
    ASSERT_EQ(start(T0, T0 + 3000, QStringLiteral("unwritable")), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
    ASSERT_TRUE(QDir(filePath(QStringLiteral("out"))).removeRecursively());
    QFile blocker(filePath(QStringLiteral("out")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    exporter.release();
    ASSERT_TRUE(finished(++count));
    EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("AVI file write error!"));
    ASSERT_TRUE(QFile::remove(filePath(QStringLiteral("out"))));

    // The recorder refuses the export's login.
    sim.setUser(QStringLiteral("someone"), QStringLiteral("else"));
    ASSERT_EQ(start(T0, T0 + 3000, QStringLiteral("refused")), 1);
    ASSERT_TRUE(finished(++count));
    EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("TARN authorization error!"));
    EXPECT_FALSE(QFile::exists(aviFile(QStringLiteral("refused"))));
}

// The recorder's end marker inside the range ends the export: a success with
// every recorded frame from the seek on written, or, when none of them lies in
// the range, a message that says so. Text events cut short inside their prefix
// are passed over.
TEST_F(AviExportTest, TheEndOfTheRecordingsEndsTheExport)
{
    record(30, 200, 5); // T0 to T0 + 5800 ms, key frames every 1000 ms
    recordings.setEndMarker(true);
    const QString success = QStringLiteral("Export success");
    const struct
    {
        const char *name;
        qint64 fromMs; // after T0
        qint64 toMs;
        int shortTextEvery;
        QString text;
        int packets;
    } cases[] = {
        // Pictures 5 to 29.
        {"past_the_end", 1000, 60000, 0, success, 25},
        {"past_the_end_with_short_text", 1000, 60000, 3, success, 25},
        // Pictures 0 to 16, the first past the end included.
        {"short_text_inside", 0, 3000, 4, success, 17},
        // The seek lands on the last key frame (picture 25) before the start.
        {"after_the_recordings", 10000, 20000, 0,
         QStringLiteral("Nothing was recorded between the start and the end."), 5},
    };
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recordings.setShortTextEvery(c.shortTextEvery);
        const QString base = QString::fromLatin1(c.name);
        ASSERT_EQ(start(T0 + c.fromMs, T0 + c.toMs, base), 1);
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last(), c.text);
        EXPECT_FALSE(exporting());
        EXPECT_EQ(readAvi(aviFile(base)).packets, c.packets);
    }
}

// An archive side that holds its frames (after the fifth) while the recorder
// answers the range request and seeks: the export asks again from just after
// the last frame received. A hold of a while ends in the complete export,
// every frame once and in order (as without a hold); a hold for ever in an
// error after the export's give-up bounds, keeping the frames written; a
// reply that finds nothing after the last frame (the recordings gone
// meanwhile) in a success with what was written.
TEST_F(AviExportTest, AnArchiveSideThatHoldsItsFramesIsNoEnd)
{
    constexpr qint64 Bound = 300;
    record(30, 200, 5);
    setAnswerTimeout(Bound);
    ASSERT_EQ(start(T0 + 1000, T0 + 3000, QStringLiteral("reference")), 1);
    ASSERT_TRUE(finished());
    ASSERT_EQ(messages->finishedTexts().last(), QStringLiteral("Export success"));
    const AviContents reference = readAvi(aviFile(QStringLiteral("reference")));
    ASSERT_EQ(reference.packets, 12);

    const struct
    {
        const char *name;
        int holdMs;
        bool cleared; // the recordings are gone once the hold begins
        QString text;
        int packets;
    } cases[] = {
        {"a_while", int(Bound * 7 / 3), false, QStringLiteral("Export success"), 12},
        {"for_ever", -1, false,
         QStringLiteral("No answer from the recorder: the export is incomplete."), 5},
        {"found_nothing_after", -1, true, QStringLiteral("Export success"), 5},
    };
    int count = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recordings.setHold(5, c.holdMs);
        const int seeks = sim.frameCount(TarnFrameType::ArchiveSeek, TarnSimRole::Second);
        const int requests = sim.frameCount(TarnFrameType::ArchiveFrameRequest, TarnSimRole::Second);
        const QString base = QString::fromLatin1(c.name);
        if (c.cleared)
            setAnswerTimeout(4 * Bound);
        ASSERT_EQ(start(T0 + 1000, T0 + 3000, base), 1);
        if (c.cleared) {
            // The sixth request is held.
            ASSERT_TRUE(kivtest::waitUntil([&] {
                return sim.frameCount(TarnFrameType::ArchiveFrameRequest, TarnSimRole::Second)
                    >= requests + 6;
            }));
            recordings.clearRecordings();
        }
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last(), c.text);
        // Asked where the recordings go on.
        EXPECT_GE(sim.frameCount(TarnFrameType::ArchiveSeek, TarnSimRole::Second), seeks + 2);
        const AviContents avi = readAvi(aviFile(base));
        EXPECT_EQ(avi.packets, c.packets);
        EXPECT_EQ(avi.frames, reference.frames.mid(0, c.packets));
    }
    recordings.setHold(0, 0);
}

// A seek that the recorder does not answer while it answers the range request
// is no end of the recordings: it is sent once more, and unanswered again the
// recorder counts as silent.
TEST_F(AviExportTest, AnUnansweredSeekIsNoEnd)
{
    record(30, 200, 5);
    recordings.setAnswerSeeks(false);
    setAnswerTimeout(200);
    ASSERT_EQ(start(T0 + 1000, T0 + 3000), 1);
    ASSERT_TRUE(finished());
    EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("TARN connection error!"));
    ASSERT_EQ(exporter.exportSessions().size(), 1);
    EXPECT_EQ(received(TarnFrameType::ArchiveSeek, exporter.exportSessions().first()).size(), 2);
    EXPECT_GE(received(TarnFrameType::RangeRequest, exporter.exportSessions().first()).size(), 2);
}

// Nothing from the peer is acted on before its login reply: a seek reply that
// would end the export, sent first, is dropped; after the login the export
// runs as usual.
TEST_F(AviExportTest, RepliesBeforeTheLoginAreIgnored)
{
    record(10, 200, 5);
    sim.setAnswerLogins(false);
    const int logins = sim.frameCount(TarnFrameType::Login2, TarnSimRole::Second);
    ASSERT_EQ(start(T0, T0 + 1000), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return sim.frameCount(TarnFrameType::Login2, TarnSimRole::Second) == logins + 1;
    }));
    TarnArchiveFrameHeader header;
    header.channel = Camera + 1;
    header.time = QCoreTimeUtils::mSecsToLocalFileTime(T0);
    sim.sendToRole(TarnSimRole::Second, TarnFrameType::ArchiveSeekReply,
                   TarnArchiveSeekReply{}.toBody());
    sim.sendToRole(TarnSimRole::Second, TarnFrameType::ArchiveFrame, header.toBytes());
    sim.sendToRole(TarnSimRole::Second, TarnFrameType::LoginReply2, TarnLoginReply{}.toBody());
    ASSERT_TRUE(finished());
    EXPECT_EQ(messages->finishedTexts(), QStringList{QStringLiteral("Export success")});
    EXPECT_EQ(readAvi(aviFile()).packets, 7);
}
