#include "plugins/tarn/qtarnaviexportconnection.h"

#include "tests/plugins/tarn/tarnmediatestfixture.h"

#include "core/app/ifnotify.h"
#include "messages/qtarnmessages.h"
#include "plugins/tarn/qtarnarchive.h"
#include "plugins/tarn/qtarnrecordingsquery.h"
#include "plugins/tarn/tarnprotocol.h"

#include "core/app/qcoretimeutils.h"
#include "core/media/aviwriter.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <vector>

using namespace tarnmediatest;

namespace {

constexpr int Camera = 1;
constexpr qint64 ExportT0 = 1700000000000LL;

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
            recordings.addPicture(Camera, ExportT0 + i * stepMs, pictures[i].key, pictures[i].data, {}, 5,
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
            QTarnAviExportConnection *exportConnection = connection->archive()->exportConnection();
            exportConnection->setAnswerTimeout(ms);
            exportConnection->setProbeTimeout(ms);
            exportConnection->recordingsQuery()->setAnswerTimeout(ms);
            exportConnection->recordingsQuery()->setProbeTimeout(ms);
        });
    }

    QString aviFile(const QString &baseName = QStringLiteral("export")) const
    {
        return filePath(QStringLiteral("out/") + baseName + QStringLiteral(".avi"));
    }

    // Every entry of the output folder as the user would list it, hidden
    // ones too, by name.
    QStringList folder() const
    {
        return QDir(filePath(QStringLiteral("out")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

    // How an export's text names a recorded time.
    static QString timeText(qint64 ms)
    {
        return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    static QString incomplete(const char *reason, qint64 fileEndMs)
    {
        return QStringLiteral("%1: the export is incomplete. The file ends at %2.")
            .arg(QLatin1String(reason), timeText(fileEndMs));
    }
    static QString recordingsEnd(qint64 ms)
    {
        return QStringLiteral("Export success. The recordings end at %1.").arg(timeText(ms));
    }
    // Why an export gave up: the camera's map showed its recordings after
    // the last frame's span, or nothing told whether they go on.
    static constexpr const char *Withheld = "The camera has recordings after the last frame the "
                                            "recorder sent, but no more frames came";
    static constexpr const char *Undecided
        = "The recorder did not say whether the camera's recordings go on";

    QIfPtr<IfObjectProxy> object;
    QIfPtr<Recorder> messages {new Recorder};
};

} // namespace

TEST_F(AviExportTest, ExportsTheRangeIntoAnAviFile)
{
    record(30, 200, 5);
    // From the key frame at T0 + 1000 ms up to the end (T0 + 3000 ms, picture
    // 15, which is not written): pictures 5 to 14.
    ASSERT_EQ(start(ExportT0 + 1000, ExportT0 + 3000), 1);
    ASSERT_TRUE(finished());
    EXPECT_EQ(messages->finishedTexts(), QStringList {QStringLiteral("Export success")});
    EXPECT_FALSE(exporting());
    EXPECT_EQ(progress(), 0);

    const AviContents avi = readAvi(aviFile());
    ASSERT_TRUE(avi.ok);
    EXPECT_EQ(avi.packets, 10);
    EXPECT_EQ(avi.keyPackets, 2);
    EXPECT_TRUE(avi.h264);
    EXPECT_EQ(avi.width, 64);
    EXPECT_EQ(avi.height, 48);

    // The seek, then one request per frame; ids count on across exports.
    QList<qint32> ids;
    for (qint32 id = 0; id <= 11; ++id)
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

    ASSERT_EQ(start(ExportT0, ExportT0 + 500, QStringLiteral("second")), 1);
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(exporter.requestIds().mid(12, 2), (QList<qint32> {12, 13}));
    EXPECT_EQ(readAvi(aviFile(QStringLiteral("second"))).packets, 3);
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
        int frames; // from T0 to the last picture before the range's end
    } cases[] = {
        {"ten_a_second_at_25", 100, 25, 20000, 200},
        {"ten_a_second_at_30", 100, 30, 20000, 200},
        {"fifty_a_second_at_25", 20, 25, 2000, 100},
    };
    constexpr int Recorded = 220;
    const QList<kivtest::EncodedPacket> pictures = testPictures(Recorded, 10);
    ASSERT_EQ(pictures.size(), Recorded);
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recordings.clearRecordings();
        for (int i = 0; i < Recorded; ++i)
            recordings.addPicture(Camera, ExportT0 + i * c.stepMs, pictures[i].key, pictures[i].data,
                                  {}, 5, 64, 48);
        const QString base = QString::fromLatin1(c.name);
        ASSERT_EQ(start(ExportT0, ExportT0 + c.rangeMs, base, Camera, c.fps), 1);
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
    ASSERT_EQ(start(ExportT0, ExportT0 + 10000), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
    // The last written frame lies 2500 ms after the start of 10000 ms.
    EXPECT_EQ(progress(), 25);
    EXPECT_TRUE(messages->finishedTexts().isEmpty());

    cancel();
    ASSERT_TRUE(finished());
    EXPECT_EQ(messages->finishedTexts(), QStringList {QStringLiteral("Export canceled")});
    EXPECT_EQ(progress(), 0);
    // The folder is as it was: what was written went with the cancel.
    EXPECT_EQ(folder(), QStringList {});
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Second) == 0; }));
}

TEST_F(AviExportTest, BadArgumentsStartNothing)
{
    record(30, 200, 5);
    const int accepted = sim.acceptedCount();
    EXPECT_EQ(start(ExportT0 + 1000, ExportT0 + 1000), 5);
    EXPECT_EQ(start(ExportT0 + 1000, ExportT0), 5);
    EXPECT_EQ(start(ExportT0, ExportT0 + 1000, QStringLiteral("export"), 32), 5);
    EXPECT_EQ(progress(), 0);
    EXPECT_FALSE(exporting());

    // A refused start leaves a running export alone.
    exporter.holdAfter(2);
    ASSERT_EQ(start(ExportT0, ExportT0 + 5000), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
    EXPECT_EQ(start(ExportT0, ExportT0), 5);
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
        header.time = QCoreTimeUtils::mSecsToLocalFileTime(ExportT0);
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
        // Two pictures were written (T0 and T0 + 200 ms): the file keeps
        // them, and the text says that it is incomplete and where it ends.
        {"other_channel", Camera, otherChannelFrame, incomplete("Archive read error", ExportT0 + 200), 2},
        {"connection_lost", Camera, [&](int) { sim.closeRole(TarnSimRole::Second); },
         incomplete("TARN connection error", ExportT0 + 200), 2},
        // The held frame request goes unanswered past the (shortened) bound,
        // and so does the probe: the recorder is silent.
        {"no_answer", Camera,
         [&](int) {
             sim.setSilentAfterLogin(true);
             setAnswerTimeout(200);
         },
         incomplete("TARN connection error", ExportT0 + 200), 2},
        // No time, but a payload: a frame, not the end marker.
        {"payload_without_time", Camera, zeroTimeFrame, incomplete("Archive read error", ExportT0 + 200),
         2},
        // The recorder answers the probe and the seeks that ask where the
        // recordings go on, and its map shows recordings after the last
        // frame, but it never sends another frame: the text says so (it
        // answers: no "No answer from the recorder"), and the file keeps
        // what was written.
        {"held_for_ever", Camera, [&](int) { setAnswerTimeout(200); },
         incomplete(Withheld, ExportT0 + 200), 2},
        // The seek finds nothing to go from.
        {"nothing_recorded", 0, nullptr,
         QStringLiteral("Nothing was recorded between the start and the end."), -1},
    };
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QString::fromLatin1(c.name);
        exporter.holdAfter(c.fault ? 2 : -1);
        ASSERT_EQ(start(ExportT0, ExportT0 + 3000, base, c.camera), 1);
        if (c.fault) {
            ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
            c.fault(exporter.exportSessions().last());
        }
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last().toStdString(), c.text.toStdString());
        EXPECT_FALSE(exporting());
        // The file under its name, nothing under a temporary one.
        const QStringList files = folder().filter(QRegularExpression(
            QStringLiteral("^(\\.|%1)").arg(QRegularExpression::escape(base))));
        if (c.packets >= 0) {
            EXPECT_EQ(files, QStringList {base + QStringLiteral(".avi")});
            EXPECT_EQ(readAvi(aviFile(base)).packets, c.packets);
        } else {
            EXPECT_EQ(files, QStringList {});
        }
        exporter.release();
        sim.setSilentAfterLogin(false);
        setAnswerTimeout(QTarnLink::AnswerTimeoutMs);
    }

    // The file cannot be written: the export must not end as a success.
    exporter.holdAfter(0);
    ASSERT_EQ(start(ExportT0, ExportT0 + 3000, QStringLiteral("unwritable")), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
    ASSERT_TRUE(QDir(filePath(QStringLiteral("out"))).removeRecursively());
    QFile blocker(filePath(QStringLiteral("out")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    exporter.release();
    ASSERT_TRUE(finished(++count));
    // Before any picture: no file to speak of.
    EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("AVI file write error!"));
    ASSERT_TRUE(QFile::remove(filePath(QStringLiteral("out"))));

    // The recorder refuses the export's login.
    sim.setUser(QStringLiteral("someone"), QStringLiteral("else"));
    ASSERT_EQ(start(ExportT0, ExportT0 + 3000, QStringLiteral("refused")), 1);
    ASSERT_TRUE(finished(++count));
    EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("TARN authorization error!"));
    EXPECT_FALSE(QFile::exists(aviFile(QStringLiteral("refused"))));
}

// The recorder's end marker inside the range ends the export: a success with
// every recorded frame from the seek on written (OnlyFramesInsideTheRange...
// has the ranges with nothing recorded). Text events cut short inside their
// prefix are passed over.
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
        // Pictures 5 to 29; the text says where the recordings end.
        {"past_the_end", 1000, 60000, 0, recordingsEnd(ExportT0 + 5800), 25},
        {"past_the_end_with_short_text", 1000, 60000, 3, recordingsEnd(ExportT0 + 5800), 25},
        // Pictures 0 to 14: picture 15 lies at the end.
        {"short_text_inside", 0, 3000, 4, success, 15},
    };
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recordings.setShortTextEvery(c.shortTextEvery);
        const QString base = QString::fromLatin1(c.name);
        ASSERT_EQ(start(ExportT0 + c.fromMs, ExportT0 + c.toMs, base), 1);
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last().toStdString(), c.text.toStdString());
        EXPECT_FALSE(exporting());
        EXPECT_EQ(readAvi(aviFile(base)).packets, c.packets);
    }
}

// An archive side that holds its frames (after the fifth) while the recorder
// answers the range request and seeks: the export asks the recorder whether
// the camera recorded after the last frame received and, as it did, asks
// again from just after that frame. A hold of a while ends in the complete
// export, every frame once and in order (as without a hold); a hold for ever
// after the export's give-up bounds in saying that the recorder has
// recordings after the last frame but sent no more, keeping the frames
// written;
// recordings gone meanwhile (the recorder's range says none) in a success
// with what was written, at once.
TEST_F(AviExportTest, AnArchiveSideThatHoldsItsFramesIsNoEnd)
{
    const qint64 Bound = 300 * kivtest::timeScale();
    record(30, 200, 5);
    setAnswerTimeout(Bound);
    ASSERT_EQ(start(ExportT0 + 1000, ExportT0 + 3000, QStringLiteral("reference")), 1);
    ASSERT_TRUE(finished());
    ASSERT_EQ(messages->finishedTexts().last(), QStringLiteral("Export success"));
    const AviContents reference = readAvi(aviFile(QStringLiteral("reference")));
    ASSERT_EQ(reference.packets, 10);

    const struct
    {
        const char *name;
        int holdMs;
        bool cleared; // the recordings are gone once the hold begins
        QString text;
        int packets;
        int seeks; // at least
    } cases[] = {
        {"a_while", int(Bound * 7 / 3), false, QStringLiteral("Export success"), 10, 2},
        // Pictures 5 to 9 (T0 + 1000 to T0 + 1800 ms) came before the hold.
        {"for_ever", -1, false,
         incomplete(Withheld, ExportT0 + 1800), 5, 2},
        {"found_nothing_after", -1, true, recordingsEnd(ExportT0 + 1800), 5, 1},
    };
    int count = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recordings.setHold(5, c.holdMs);
        const QString base = QString::fromLatin1(c.name);
        if (c.cleared)
            setAnswerTimeout(4 * Bound);
        const int requests = sim.frameCount(TarnFrameType::ArchiveFrameRequest, TarnSimRole::Second);
        ASSERT_EQ(start(ExportT0 + 1000, ExportT0 + 3000, base), 1);
        if (c.cleared) {
            // The sixth request is held.
            ASSERT_TRUE(kivtest::waitUntil([&] {
                return sim.frameCount(TarnFrameType::ArchiveFrameRequest, TarnSimRole::Second)
                    >= requests + 6;
            }));
            recordings.clearRecordings();
        }
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last().toStdString(), c.text.toStdString());
        EXPECT_GE(received(TarnFrameType::ArchiveSeek, exporter.exportSessions().last()).size(),
                  c.seeks);
        const AviContents avi = readAvi(aviFile(base));
        EXPECT_EQ(avi.packets, c.packets);
        EXPECT_EQ(avi.frames == reference.frames.mid(0, c.packets), true);
    }
    recordings.setHold(0, 0);
}

// A slow spot is no end: an archive side that holds at the same recorded
// time again after each recovery's seek (longer than the bound each time)
// and then reads on gives the complete export. A camera whose recordings
// end without an end marker while the recorder records on with another
// camera ends the export at once on the recorder's word (the camera's map
// shows nothing after its last frame), without another recovery.
TEST_F(AviExportTest, TheEndWithoutAMarkerIsTheRecordersWordNeverAWait)
{
    const qint64 Bound = 300 * kivtest::timeScale();
    record(30, 200, 5); // T0 to T0 + 5800 ms
    setAnswerTimeout(Bound);
    onNetwork([&] { connection->archive()->exportConnection()->setGiveUpBounds(10); });
    ASSERT_EQ(start(ExportT0, ExportT0 + 5000, QStringLiteral("reference")), 1);
    ASSERT_TRUE(finished());
    const AviContents reference = readAvi(aviFile(QStringLiteral("reference")));
    ASSERT_EQ(reference.packets, 25);

    // Holds twice at T0 + 2000 ms, each one and a half bounds.
    recordings.setSlowRegion(ExportT0 + 2000, int(Bound * 3 / 2), 2);
    ASSERT_EQ(start(ExportT0, ExportT0 + 5000, QStringLiteral("slow")), 1);
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("Export success"));
    EXPECT_EQ(recordings.slowHolds(), 2);
    const AviContents slow = readAvi(aviFile(QStringLiteral("slow")));
    EXPECT_EQ(slow.packets, 25);
    EXPECT_EQ(slow.frames == reference.frames, true);
    recordings.setSlowRegion(0, 0, 0);

    // The camera's recordings end at T0 + 3800 ms; another camera records
    // on to T0 + 7800 ms.
    recordings.clearRecordings();
    record(20, 200, 5);
    for (int i = 0; i < 40; ++i)
        recordings.addPicture(Camera + 1, ExportT0 + i * 200, i % 5 == 0);
    ASSERT_EQ(start(ExportT0, ExportT0 + 10000, QStringLiteral("camera_ends")), 1);
    ASSERT_TRUE(finished(3));
    EXPECT_EQ(messages->finishedTexts().last().toStdString(),
              recordingsEnd(ExportT0 + 3800).toStdString());
    EXPECT_EQ(readAvi(aviFile(QStringLiteral("camera_ends"))).packets, 20);
    // No recovery: asked once, answered at once.
    EXPECT_EQ(received(TarnFrameType::ArchiveSeek, exporter.exportSessions().last()).size(), 1);
}

// No frame is lost to a recovery, and one recovery is out at a time: a held
// request that the recorder answers late, from where the recovery's seek has
// put its reading, is used where it continues the recordings, while the hold
// lasts more than three bounds. An end marker of an earlier request ends
// nothing.
TEST_F(AviExportTest, LateAnswersAreUsedAndAnEndMarkerEndsOnlyItsOwnRequest)
{
    const qint64 Bound = 300 * kivtest::timeScale();
    record(30, 200, 5);
    setAnswerTimeout(Bound);
    onNetwork([&] { connection->archive()->exportConnection()->setGiveUpBounds(10); });
    ASSERT_EQ(start(ExportT0, ExportT0 + 5000, QStringLiteral("reference")), 1);
    ASSERT_TRUE(finished());
    const AviContents reference = readAvi(aviFile(QStringLiteral("reference")));
    ASSERT_EQ(reference.packets, 25);

    // Pictures 5 and 6 come, then the reading holds before picture 7.
    recordings.setSlowRegion(ExportT0 + 1400, int(Bound * 7 / 2), 1, true);
    ASSERT_EQ(start(ExportT0 + 1000, ExportT0 + 5000, QStringLiteral("late")), 1);
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("Export success"));
    const AviContents late = readAvi(aviFile(QStringLiteral("late")));
    EXPECT_EQ(late.packets, 20);
    EXPECT_EQ(late.frames == reference.frames.mid(5), true);
    // The seek and one recovery, asked again at most once (after two more
    // bounds, before the hold ends), not at every bound.
    const qsizetype seeks
        = received(TarnFrameType::ArchiveSeek, exporter.exportSessions().last()).size();
    EXPECT_GE(seeks, 2);
    EXPECT_LE(seeks, 3);
    recordings.setSlowRegion(0, 0, 0);

    // An end marker of the request before the held one.
    exporter.holdAfter(6);
    ASSERT_EQ(start(ExportT0, ExportT0 + 5000, QStringLiteral("marker")), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
    TarnArchiveFrameHeader marker;
    marker.requestId = exporter.requestIds().last() - 1;
    sim.sendTo(exporter.exportSessions().last(), TarnFrameType::ArchiveFrame, marker.toBytes());
    // Sent before the held request is answered (the simulator keeps order).
    exporter.release();
    ASSERT_TRUE(finished(3));
    EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("Export success"));
    EXPECT_EQ(readAvi(aviFile(QStringLiteral("marker"))).packets, 25);
}

// A seek that the recorder does not answer while it answers the range request
// is no end of the recordings: it is sent once more, and unanswered again the
// recorder counts as silent.
TEST_F(AviExportTest, AnUnansweredSeekIsNoEnd)
{
    record(30, 200, 5);
    recordings.setAnswerSeeks(false);
    setAnswerTimeout(200);
    ASSERT_EQ(start(ExportT0 + 1000, ExportT0 + 3000), 1);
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
    ASSERT_EQ(start(ExportT0, ExportT0 + 1000), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return sim.frameCount(TarnFrameType::Login2, TarnSimRole::Second) == logins + 1;
    }));
    TarnArchiveFrameHeader header;
    header.channel = Camera + 1;
    header.time = QCoreTimeUtils::mSecsToLocalFileTime(ExportT0);
    sim.sendToRole(TarnSimRole::Second, TarnFrameType::ArchiveSeekReply,
                   TarnArchiveSeekReply{}.toBody());
    sim.sendToRole(TarnSimRole::Second, TarnFrameType::ArchiveFrame, header.toBytes());
    sim.sendToRole(TarnSimRole::Second, TarnFrameType::LoginReply2, TarnLoginReply{}.toBody());
    ASSERT_TRUE(finished());
    EXPECT_EQ(messages->finishedTexts(), QStringList{QStringLiteral("Export success")});
    EXPECT_EQ(readAvi(aviFile()).packets, 5);
}

// Only the frames at or after the start and before the end are recordings of
// the range. Where none is, the export says so and leaves no file in the
// folder; a file of that name that was there stays as it was. Pictures before
// the start go into the file only in front of a picture of the range that
// needs them to decode; nothing at or after the end is written.
TEST_F(AviExportTest, OnlyFramesInsideTheRangeAreItsRecordings)
{
    // Two recordings with a gap between them, a picture every 200 ms and a
    // key picture every 1000 ms: pictures 0 to 9 from T0 (keys 0 and 5), and
    // 10 to 19 from T0 + 10000 ms (keys 10 and 15).
    constexpr int Pictures = 20;
    const QList<kivtest::EncodedPacket> pictures = testPictures(Pictures, 5);
    ASSERT_EQ(pictures.size(), Pictures);
    for (int i = 0; i < Pictures; ++i)
        recordings.addPicture(Camera, ExportT0 + (i < 10 ? i * 200 : 10000 + (i - 10) * 200),
                              pictures[i].key, pictures[i].data, {}, 5, 64, 48);
    recordings.setEndMarker(true);

    const QString success = QStringLiteral("Export success");
    const QString nothing = QStringLiteral("Nothing was recorded between the start and the end.");
    const QByteArray usersFile("a clip the user keeps\n");
    const struct
    {
        const char *name;
        qint64 fromMs; // after T0
        qint64 toMs;
        QString text;
        QList<int> written; // the pictures in the file; none: no file
        bool existing = false; // a file of the export's name was there
    } cases[] = {
        {"before_the_recordings", -5000, -1000, nothing, {}},
        {"inside_the_gap", 3000, 8000, nothing, {}},
        // The seek brings pictures 5 to 9, all before the start.
        {"just_after_the_first_recording", 1801, 3000, nothing, {}},
        {"after_the_recordings", 20000, 30000, nothing, {}},
        {"after_the_recordings_over_a_file", 20000, 30000, nothing, {}, true},
        // Picture 9 lies at the start; 5 to 8 lead up to it.
        {"from_the_last_picture", 1800, 3000, success, {5, 6, 7, 8, 9}},
        // Picture 9 lies at the end.
        {"up_to_the_last_picture", 1000, 1800, success, {5, 6, 7, 8}},
        {"into_the_gap", 1500, 3000, success, {5, 6, 7, 8, 9}},
        // Picture 10 is a key picture: what came before the gap is not needed.
        {"from_the_gap", 3000, 10500, success, {10, 11, 12}},
        {"over_a_file", 0, 1000, success, {0, 1, 2, 3, 4}, true},
    };
    const QDir folder(filePath(QStringLiteral("out")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QString::fromLatin1(c.name);
        if (c.existing) {
            QFile file(aviFile(base));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(usersFile), usersFile.size());
        }
        ASSERT_EQ(start(ExportT0 + c.fromMs, ExportT0 + c.toMs, base), 1);
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last().toStdString(), c.text.toStdString());
        EXPECT_FALSE(exporting());

        // The folder as the user sees it.
        const QString files
            = folder.entryList({base + QStringLiteral("*")}, QDir::Files).join(u' ');
        if (c.written.isEmpty() && !c.existing) {
            EXPECT_EQ(files.toStdString(), "");
            continue;
        }
        EXPECT_EQ(files.toStdString(), (base + QStringLiteral(".avi")).toStdString());
        if (c.written.isEmpty()) {
            QFile file(aviFile(base));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), usersFile);
            continue;
        }
        const AviContents avi = readAvi(aviFile(base));
        ASSERT_TRUE(avi.ok);
        // Each frame of the file by its picture's number (test pictures may
        // repeat: the expected one first).
        std::vector<int> written;
        for (qsizetype k = 0; k < avi.frames.size(); ++k) {
            const QByteArray &frame = avi.frames[k];
            if (k < c.written.size() && pictures[c.written[k]].data == frame) {
                written.push_back(c.written[k]);
                continue;
            }
            const auto it = std::find_if(pictures.begin(), pictures.end(),
                                         [&](const auto &p) { return p.data == frame; });
            written.push_back(it == pictures.end() ? -1 : int(it - pictures.begin()));
        }
        EXPECT_EQ(written, std::vector<int>(c.written.begin(), c.written.end()));
    }
}

// The pictures held before the start are bounded: a key picture far before
// the start (the seek lands on it) followed by more pictures than the bounds
// allow before the start makes the file start at the first key picture of
// the range, and a range without one says so.
TEST_F(AviExportTest, ThePicturesHeldBeforeTheStartAreBounded)
{
    // A picture every 10 ms, key pictures 0 and 600 only.
    constexpr int Pictures = 700;
    const QList<kivtest::EncodedPacket> pictures = testPictures(Pictures, 600);
    ASSERT_EQ(pictures.size(), Pictures);
    for (int i = 0; i < Pictures; ++i)
        recordings.addPicture(Camera, ExportT0 + i * 10, pictures[i].key, pictures[i].data, {}, 5, 64,
                              48);
    recordings.setEndMarker(true);
    const struct
    {
        const char *name;
        int fromPicture;
        int toPicture; // the first not in the range
        qint64 maxBytes; // 0: the default bounds
        int first; // the file's first picture; -1: no file
        QString text;
    } cases[] = {
        // Pictures 0 to 449 lead up to the start: held and written in front.
        {"within_the_bounds", 450, 650, 0, 0, QStringLiteral("Export success")},
        // 550 pictures lead up to the start: more than MaxLeadInPictures.
        {"too_many_pictures", 550, 650, 0, 600, QStringLiteral("Export success")},
        // 150 pictures, more bytes than 100 of them.
        {"too_many_bytes", 150, 650, 100 * pictures[1].data.size(), 600,
         QStringLiteral("Export success")},
        {"too_many_pictures_and_no_key_in_the_range", 550, 590, 0, -1,
         QStringLiteral("Nothing was exported: the range holds no key picture, and the pictures "
                        "before its start were too many to hold.")},
    };
    static_assert(QTarnAviExportConnection::MaxLeadInPictures < 550
                  && QTarnAviExportConnection::MaxLeadInPictures >= 450);
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        onNetwork([&] {
            connection->archive()->exportConnection()->setLeadInBounds(
                QTarnAviExportConnection::MaxLeadInPictures,
                c.maxBytes > 0 ? c.maxBytes : QTarnAviExportConnection::MaxLeadInBytes);
        });
        const QString base = QString::fromLatin1(c.name);
        ASSERT_EQ(start(ExportT0 + c.fromPicture * 10, ExportT0 + c.toPicture * 10, base), 1);
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last().toStdString(), c.text.toStdString());
        if (c.first < 0) {
            EXPECT_EQ(folder().filter(base), QStringList {});
            continue;
        }
        const AviContents avi = readAvi(aviFile(base));
        ASSERT_TRUE(avi.ok);
        ASSERT_EQ(avi.frames.size(), c.toPicture - c.first);
        EXPECT_EQ(avi.frames.first(), pictures[c.first].data);
        EXPECT_EQ(avi.frames.last(), pictures[c.toPicture - 1].data);
    }
}

// An export never waits for the future: it asks for the recorded range first
// and ends where the recordings ended when it started, while the recorder
// records on (a picture every 200 ms up to T0 + 5800 ms, and every frame
// request of the export records 400 ms more). Its progress counts to that
// end.
TEST_F(AviExportTest, AnExportEndsWhereTheRecordingsEndWhenItStarts)
{
    const QList<kivtest::EncodedPacket> encoded = testPictures(30, 5);
    ASSERT_EQ(encoded.size(), 30);
    QList<TarnSimArchive::Picture> loop;
    for (const auto &packet : encoded)
        loop.append({packet.data, packet.key});
    recordings.setLoop(1u << Camera, loop, 5, 64, 48, ExportT0, 200);
    static constexpr qint64 now = ExportT0 + 5800;
    const auto recordFromNow = [&] { exporter.recordOn(400, [] { return now; }); };
    const struct
    {
        const char *name;
        qint64 fromMs; // after T0
        qint64 toMs;
        QString text;
        int packets; // -1: no file
    } cases[] = {
        // Pictures 5 to 29.
        {"ten_minutes_ahead", 1000, 600000, recordingsEnd(now), 25},
        {"just_past_the_end", 1000, 5801, recordingsEnd(now), 25},
        // Picture 29 lies at the end: the range is wholly recorded.
        {"up_to_the_end", 1000, 5800, QStringLiteral("Export success"), 24},
        // Pictures 25 (the key) to 28 lead up to picture 29.
        {"from_the_last_picture", 5800, 600000, recordingsEnd(now), 5},
        {"wholly_after", 5801, 600000,
         QStringLiteral("Nothing was recorded between the start and the end."), -1},
    };
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recordFromNow();
        const QString base = QString::fromLatin1(c.name);
        const int seeks = sim.frameCount(TarnFrameType::ArchiveSeek, TarnSimRole::Second);
        ASSERT_EQ(start(ExportT0 + c.fromMs, ExportT0 + c.toMs, base), 1);
        // Long before any bound could run out.
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last().toStdString(), c.text.toStdString());
        if (c.packets < 0) {
            // Known at once from the range: nothing sought, no file.
            EXPECT_EQ(sim.frameCount(TarnFrameType::ArchiveSeek, TarnSimRole::Second), seeks);
            EXPECT_EQ(folder().filter(base), QStringList {});
            continue;
        }
        EXPECT_GT(exporter.recordedOnMs(), 0); // the recorder recorded on meanwhile
        EXPECT_EQ(readAvi(aviFile(base)).packets, c.packets);
    }

    // Halfway to where the recordings end (picture 17 of 5 to 29) is 50 %,
    // whatever end was asked for.
    recordFromNow();
    exporter.holdAfter(13);
    ASSERT_EQ(start(ExportT0 + 1000, ExportT0 + 600000, QStringLiteral("progress")), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
    EXPECT_EQ(progress(), 50);
    exporter.release();
    ASSERT_TRUE(finished(++count));
    EXPECT_EQ(messages->finishedTexts().last().toStdString(), recordingsEnd(now).toStdString());
}

// The files are written under a temporary name and given their names only
// when the export ends with pictures in them: a cancel, or an end without
// pictures, leaves the folder as it was, and a file of the export's name
// stays as it was until the new one replaces it. Parts keep the writer's
// names.
TEST_F(AviExportTest, TheFolderChangesOnlyWhenTheExportEndsWithPictures)
{
    record(30, 200, 5);
    const QDir out(filePath(QStringLiteral("out")));
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
    const QByteArray usersFile("a clip the user keeps\n");
    const auto placeUsersFile = [&](const QString &name) {
        QFile file(out.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(usersFile) == usersFile.size();
    };
    const auto contents = [&](const QString &name) {
        QFile file(out.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // Held after four frames: the user's file is there as it was, the
    // export's pictures under a hidden temporary name beside it.
    ASSERT_TRUE(placeUsersFile(QStringLiteral("export.avi")));
    exporter.holdAfter(4);
    ASSERT_EQ(start(ExportT0, ExportT0 + 3000), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
    QStringList files = folder();
    ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    EXPECT_EQ(files.last(), QStringLiteral("export.avi"));
    EXPECT_TRUE(files.first().startsWith(u'.'));
    EXPECT_EQ(contents(QStringLiteral("export.avi")), usersFile);
    // A cancel removes the temporary file.
    cancel();
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("Export canceled"));
    EXPECT_EQ(folder(), QStringList {QStringLiteral("export.avi")});
    EXPECT_EQ(contents(QStringLiteral("export.avi")), usersFile);
    exporter.release();

    // A new start replaces a running export: its file goes too.
    exporter.holdAfter(4);
    ASSERT_EQ(start(ExportT0, ExportT0 + 3000, QStringLiteral("replaced")), 1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
    ASSERT_EQ(folder().size(), 2);
    exporter.release();
    ASSERT_EQ(start(ExportT0, ExportT0 + 1000), 1);
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("Export success"));
    // The user's file is replaced by the export.
    EXPECT_EQ(folder(), QStringList {QStringLiteral("export.avi")});
    EXPECT_EQ(readAvi(aviFile()).packets, 5);

    // Parts: "base_01.avi", "base_02.avi", ... replace the files of those
    // names; others stay.
    for (const char *name : {"parts_01.avi", "parts_99.avi", "parts.avi"})
        ASSERT_TRUE(placeUsersFile(QString::fromLatin1(name)));
    onNetwork([&] { connection->archive()->exportConnection()->setPartSize(2000); });
    ASSERT_EQ(start(ExportT0, ExportT0 + 6000, QStringLiteral("parts")), 1);
    ASSERT_TRUE(finished(3));
    onNetwork(
        [&] { connection->archive()->exportConnection()->setPartSize(AviWriter::MaxFileSize); });
    EXPECT_EQ(messages->finishedTexts().last().toStdString(),
              recordingsEnd(ExportT0 + 5800).toStdString());
    EXPECT_EQ(folder().filter(QRegularExpression(QStringLiteral("^\\."))), QStringList {});
    files = folder().filter(QStringLiteral("parts"));
    ASSERT_GE(files.size(), 4) << files.join(u' ').toStdString();
    EXPECT_EQ(files.first(), QStringLiteral("parts.avi"));
    EXPECT_EQ(files.last(), QStringLiteral("parts_99.avi"));
    EXPECT_EQ(contents(QStringLiteral("parts.avi")), usersFile);
    EXPECT_EQ(contents(QStringLiteral("parts_99.avi")), usersFile);
    for (qsizetype i = 1; i + 1 < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        EXPECT_EQ(files[i], QStringLiteral("parts_%1.avi").arg(i, 2, 10, QLatin1Char('0')));
        const AviContents avi = readAvi(out.filePath(files[i]));
        EXPECT_TRUE(avi.ok);
        EXPECT_GT(avi.packets, 0);
    }
}

// Frames of one millisecond (a picture and a text event in either order, two
// pictures, or a recorder clock that stands still for 300 pictures) where
// the archive side holds between them, longer than the bound: the recovery's
// seek reads them again from the key picture before, and the held request is
// answered late or not at all. Each picture is written once and in order,
// whichever reading brings which frame.
TEST_F(AviExportTest, FramesOfOneMillisecondAtAHoldAreWrittenOnce)
{
    const qint64 Bound = 300 * kivtest::timeScale();
    constexpr qint64 Shared = ExportT0 + 1200; // picture 6's millisecond
    setAnswerTimeout(Bound);
    onNetwork([&] { connection->archive()->exportConnection()->setGiveUpBounds(10); });
    enum Late { NotAnswered, FromTheSeek, FromItsOwnReading };
    const struct
    {
        const char *name;
        bool text; // a text event with picture 6, else pictures from 6 on share its time
        bool textFirst;
        Late late;
        int sharing = 2; // pictures at Shared: picture 6 and those after it
        int within = 1; // frames of Shared read before the hold
    } cases[] = {
        {"text_after", true, false, FromItsOwnReading, 1},
        {"text_before", true, true, FromItsOwnReading, 1},
        {"two_pictures", false, false, FromItsOwnReading},
        {"text_after_late_from_the_seek", true, false, FromTheSeek, 1},
        {"text_before_not_answered", true, true, NotAnswered, 1},
        {"two_pictures_late_from_the_seek", false, false, FromTheSeek},
        {"standstill_late_from_its_own_reading", false, false, FromItsOwnReading, 300, 280},
        {"standstill_late_from_the_seek", false, false, FromTheSeek, 300, 280},
        {"standstill_not_answered", false, false, NotAnswered, 300, 280},
    };
    const QList<kivtest::EncodedPacket> pictures = testPictures(29 + 300, 5);
    ASSERT_EQ(pictures.size(), 29 + 300);
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recordings.clearRecordings();
        TarnSimArchive::Recording text;
        text.channel = Camera;
        text.timeMs = Shared;
        text.kind = TarnArchiveFrameHeader::KindText;
        TarnMediaText event;
        event.text = QStringLiteral("motion");
        text.payload = event.toBody();
        if (c.text && c.textFirst)
            recordings.addRecording(text);
        // Pictures every 200 ms from T0 on, `sharing` of them at Shared.
        for (int i = 0; i < 29 + c.sharing; ++i) {
            const int step = i <= 6 ? i : i < 6 + c.sharing ? 6 : i - c.sharing + 1;
            recordings.addPicture(Camera, ExportT0 + step * 200, pictures[i].key, pictures[i].data, {}, 5,
                                  64, 48);
        }
        if (c.text && !c.textFirst)
            recordings.addRecording(text);

        const QString base = QString::fromLatin1(c.name);
        ASSERT_EQ(start(ExportT0, ExportT0 + 5000, base + QStringLiteral("_reference")), 1);
        ASSERT_TRUE(finished(++count));
        ASSERT_EQ(messages->finishedTexts().last(), QStringLiteral("Export success"));
        const AviContents reference = readAvi(aviFile(base + QStringLiteral("_reference")));
        ASSERT_EQ(reference.packets, 24 + c.sharing);
        for (int i = 0; i < reference.packets; ++i)
            ASSERT_EQ(reference.frames[i], pictures[i].data) << "picture " << i;

        // The reading holds after the first `within` frames of Shared.
        recordings.setSlowRegion(Shared, int(Bound * 7 / 2), 1, c.late != NotAnswered);
        recordings.setSlowRegionWithin(c.within);
        recordings.setLateFromHeldReading(c.late == FromItsOwnReading);
        ASSERT_EQ(start(ExportT0, ExportT0 + 5000, base), 1);
        ASSERT_TRUE(finished(++count));
        recordings.setSlowRegion(0, 0, 0);
        EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("Export success"));
        const AviContents held = readAvi(aviFile(base));
        EXPECT_EQ(held.packets, reference.packets);
        EXPECT_EQ(held.frames == reference.frames, true);
        // A recovery came.
        EXPECT_GE(received(TarnFrameType::ArchiveSeek, exporter.exportSessions().last()).size(), 2);
    }
    recordings.setSlowRegionWithin(0);
    recordings.setLateFromHeldReading(false);
}

// A recovery's frame request that the recorder loses (it answers the seek
// and everything after) is asked again, at the interval playback asks at,
// well within the bounds after which the export gives up: the export is
// complete.
TEST_F(AviExportTest, ALostRecoveryRequestIsAskedAgain)
{
    const qint64 Bound = 300 * kivtest::timeScale();
    record(30, 200, 5);
    setAnswerTimeout(Bound);
    ASSERT_EQ(start(ExportT0, ExportT0 + 5000, QStringLiteral("reference")), 1);
    ASSERT_TRUE(finished());
    const AviContents reference = readAvi(aviFile(QStringLiteral("reference")));
    ASSERT_EQ(reference.packets, 25);

    // A hold longer than the bound at T0 + 2000 ms, then the first frame
    // request after the recovery's seek (the session's second) is lost.
    recordings.setSlowRegion(ExportT0 + 2000, int(Bound * 3 / 2), 1);
    recordings.setLoseRequestAfterSeek(2);
    ASSERT_EQ(start(ExportT0, ExportT0 + 5000, QStringLiteral("lost")), 1);
    ASSERT_TRUE(finished(2));
    recordings.setSlowRegion(0, 0, 0);
    recordings.setLoseRequestAfterSeek(0);
    EXPECT_EQ(messages->finishedTexts().last(), QStringLiteral("Export success"));
    const AviContents lost = readAvi(aviFile(QStringLiteral("lost")));
    EXPECT_EQ(lost.packets, 25);
    EXPECT_EQ(lost.frames == reference.frames, true);
    // The seek, the recovery and the recovery asked again.
    EXPECT_EQ(received(TarnFrameType::ArchiveSeek, exporter.exportSessions().last()).size(), 3);
}

// Recorders that count the last frame's own span (the range ending a frame
// interval after the last frame and the map marking that interval), no end
// marker, at 5 pictures a second and at one picture in 2, 5 and 10 s: an
// export past the end (at the slow rates from 30 s before the last picture
// to 30 s after it) finishes after the first bound with where the
// recordings end and every picture. Also when another camera records on
// (the map, not the range, tells), and with coarse map cells whose cell at
// the last frame is marked. A slow recorder, whose recordings go on well
// past the last frame it sent before a hold, is read on at every rate,
// every picture once; so is one whose map during the hold holds no cells
// (it tells nothing).
TEST_F(AviExportTest, TheEndWithinTheLastFramesSpanEndsTheExport)
{
    const qint64 Bound = 300 * kivtest::timeScale();
    setAnswerTimeout(Bound);
    const QList<qint32> coarseAtTheEnd {1 << Camera, 0, 0, 0};
    const QList<qint32> coarseGoingOn {1 << Camera, 1 << Camera, 1 << Camera, 1 << Camera};
    const struct
    {
        const char *name;
        qint64 stepMs; // between two pictures, each recorded for that long
        int pictures; // from T0 on, a key picture every fifth
        bool otherCameraRecordsOn; // five times as long
        QList<qint32> coarseCells; // the map's cells of the camera's bit
        bool mapWithoutCells;
        int holdAfter; // frames; 0: no hold
        qint64 fromMs; // after T0
        qint64 toMs;
        QString text;
        int packets;
    } cases[] = {
        // Pictures 5 to 29 (T0 + 1000 to T0 + 5800 ms).
        {"range_and_map_count_the_span", 200, 30, false, {}, false, 0, 1000, 60000,
         recordingsEnd(ExportT0 + 5800), 25},
        {"another_camera_records_on", 200, 30, true, {}, false, 0, 1000, 60000,
         recordingsEnd(ExportT0 + 5800), 25},
        {"coarse_cell_at_the_last_frame", 200, 30, true, coarseAtTheEnd, false, 0, 1000, 60000,
         recordingsEnd(ExportT0 + 5800), 25},
        // Pictures 5 to 20, 5 to 11 and 5 to 8: the last 30 s.
        {"one_picture_in_2_s", 2000, 21, false, {}, false, 0, 10000, 70000,
         recordingsEnd(ExportT0 + 40000), 16},
        {"one_picture_in_5_s", 5000, 12, false, {}, false, 0, 25000, 85000,
         recordingsEnd(ExportT0 + 55000), 7},
        {"one_picture_in_10_s", 10000, 9, false, {}, false, 0, 50000, 110000,
         recordingsEnd(ExportT0 + 80000), 4},
        // The map up to the export's end shows nothing more.
        {"one_picture_in_10_s_another_camera_records_on", 10000, 9, true, {}, false, 0, 50000,
         110000, QStringLiteral("Export success"), 4},
        // Held after five pictures for two bounds and a third; the map's
        // four cells all show the camera: it is read on.
        {"slow_recorder_coarse_cells", 200, 30, true, coarseGoingOn, false, 5, 1000, 3000,
         QStringLiteral("Export success"), 10},
        // Held after five pictures (5 to 9), the map made from the
        // recordings: pictures 5 to 14.
        {"slow_recorder_one_picture_in_2_s", 2000, 30, true, {}, false, 5, 10000, 30000,
         QStringLiteral("Export success"), 10},
        {"slow_recorder_one_picture_in_5_s", 5000, 30, true, {}, false, 5, 25000, 75000,
         QStringLiteral("Export success"), 10},
        {"slow_recorder_one_picture_in_10_s", 10000, 30, true, {}, false, 5, 50000, 150000,
         QStringLiteral("Export success"), 10},
        {"slow_recorder_at_30_a_second", 33, 60, true, {}, false, 5, 165, 495,
         QStringLiteral("Export success"), 10},
        // The recorder sent 20 pictures and holds the rest: one or two
        // more at 20 to 30 pictures a second, each recorded for its
        // interval, are read on, not taken for the last one's span.
        {"one_more_picture_at_30_a_second", 33, 21, false, {}, false, 20, 0, 60000,
         recordingsEnd(ExportT0 + 20 * 33), 21},
        {"two_more_pictures_at_30_a_second", 33, 22, false, {}, false, 20, 0, 60000,
         recordingsEnd(ExportT0 + 21 * 33), 22},
        {"one_more_picture_at_25_a_second", 40, 21, false, {}, false, 20, 0, 60000,
         recordingsEnd(ExportT0 + 20 * 40), 21},
        {"two_more_pictures_at_25_a_second", 40, 22, false, {}, false, 20, 0, 60000,
         recordingsEnd(ExportT0 + 21 * 40), 22},
        {"one_more_picture_at_20_a_second", 50, 21, false, {}, false, 20, 0, 60000,
         recordingsEnd(ExportT0 + 20 * 50), 21},
        {"two_more_pictures_at_20_a_second", 50, 22, false, {}, false, 20, 0, 60000,
         recordingsEnd(ExportT0 + 21 * 50), 22},
        // A minute of recordings held in the middle: pictures 0 to 298.
        {"slow_recorder_map_without_cells", 200, 300, false, {}, true, 150, 0, 59800,
         QStringLiteral("Export success"), 299},
    };
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recordings.clearRecordings();
        record(c.pictures, c.stepMs, 5);
        if (c.otherCameraRecordsOn) {
            for (int i = 0; i < 5 * c.pictures; ++i)
                recordings.addPicture(Camera + 1, ExportT0 + i * c.stepMs, i % 5 == 0);
        }
        recordings.setFrameSpan(int(c.stepMs));
        if (c.coarseCells.isEmpty())
            recordings.clearMapCells();
        else
            recordings.setMapCells(c.coarseCells, {}, {});
        recordings.setMapsWithoutCells(c.mapWithoutCells);
        recordings.setHold(c.holdAfter, int(Bound * 7 / 3));
        const QString base = QString::fromLatin1(c.name);
        ASSERT_EQ(start(ExportT0 + c.fromMs, ExportT0 + c.toMs, base), 1);
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last().toStdString(), c.text.toStdString());
        EXPECT_EQ(readAvi(aviFile(base)).packets, c.packets);
        // One recovery at most (the hold's); none once the end is known.
        EXPECT_LE(received(TarnFrameType::ArchiveSeek, exporter.exportSessions().last()).size(),
                  c.holdAfter > 0 ? 3 : 1);
        recordings.setHold(0, 0);
    }
    recordings.setMapsWithoutCells(false);
    recordings.clearMapCells();
}

// Ten pictures at 25 a second, single pictures 8 s and 16 s on, and a clip
// of 25 pictures 5 s after the second, the recorder holding the frames at
// the clip for two bounds and a third: the range, ending within the span of
// the pauses' interval (12 s), is no end; the map shows the clip after a
// gap, and the export reads on to every picture once the hold ends.
TEST_F(AviExportTest, AClipAfterTwoPausesThatTheRecorderHoldsIsNoEnd)
{
    const qint64 Bound = 300 * kivtest::timeScale();
    setAnswerTimeout(Bound);
    QList<qint64> times;
    for (int k = 0; k < 10; ++k)
        times.append(40 * k);
    times << 360 + 8000 << 360 + 16000;
    for (int k = 0; k < 25; ++k)
        times.append(360 + 21000 + 40 * k);
    const QList<kivtest::EncodedPacket> pictures = testPictures(int(times.size()), 5);
    ASSERT_EQ(pictures.size(), times.size());
    for (qsizetype i = 0; i < times.size(); ++i) {
        // The single pictures and the clip begin with key pictures.
        const bool key = pictures[i].key || i == 10 || i == 11 || i == 12;
        recordings.addPicture(Camera, ExportT0 + times[i], key, pictures[i].data, {}, 5, 64, 48);
    }
    recordings.setHold(12, int(Bound * 7 / 3));
    ASSERT_EQ(start(ExportT0, ExportT0 + 60000), 1);
    ASSERT_TRUE(finished());
    EXPECT_EQ(messages->finishedTexts().last().toStdString(),
              recordingsEnd(ExportT0 + times.last()).toStdString());
    EXPECT_EQ(readAvi(aviFile(QStringLiteral("export"))).packets, times.size());
    recordings.setHold(0, 0);
}

// The recorder answers every probe while its archive side holds the frames:
// the export gives up after its bounds, with where its file ends and the
// file published, or, with no picture of the range yet, saying that nothing
// was exported, and no file. Its text says what the recorder showed: the
// camera's map showing the frames held after the last frame's span is
// recordings held back; the range reaching past that span while the map
// tells nothing (an invalid map, a map of part of the range, a map without
// cells or no map at all), or a give-up before the range was asked, leaves
// untold whether the camera's recordings go on.
TEST_F(AviExportTest, AnExportThatGivesUpSaysWhatTheRecorderShowed)
{
    const qint64 Bound = 300 * kivtest::timeScale();
    record(30, 200, 5);
    setAnswerTimeout(Bound);
    const QString nothing = QStringLiteral(": nothing was exported.");
    const quint32 Valid = TarnRecordingMap::FlagValid;
    const int GiveUp = QTarnAviExportConnection::GiveUpBounds;
    const struct
    {
        const char *name;
        quint32 flags;
        double coverage;
        bool withoutCells;
        bool answerMaps;
        qint64 fromMs; // after T0
        int holdAfter;
        int giveUpBounds;
        QString text;
        int packets; // -1: no file
    } cases[] = {
        // Pictures 0 to 9 of 15 came before the hold; the map shows the rest.
        {"map_shows_recordings", Valid, 1.0, false, true, 0, 10, GiveUp,
         incomplete(Withheld, ExportT0 + 1800), 10},
        // The key picture at T0 + 1000 ms and the next one lead up to the
        // start: nothing of the range, the interval known.
        {"map_shows_recordings_nothing_exported", Valid, 1.0, false, true, 1300, 2, GiveUp,
         Withheld + nothing, -1},
        // Pictures 5 to 9 came before the hold.
        {"invalid_map", 0, 1.0, false, true, 1000, 5, GiveUp, incomplete(Undecided, ExportT0 + 1800), 5},
        // Covers the last frame's span only.
        {"partial_map", Valid, 0.1, false, true, 1000, 5, GiveUp, incomplete(Undecided, ExportT0 + 1800),
         5},
        {"no_map", Valid, 1.0, false, false, 1000, 5, GiveUp, incomplete(Undecided, ExportT0 + 1800), 5},
        // Valid, but without cells: it shows nothing.
        {"map_without_cells", Valid, 1.0, true, true, 1000, 5, GiveUp,
         incomplete(Undecided, ExportT0 + 1800), 5},
        // Only the key picture before the start came: nothing of the range.
        {"nothing_exported", 0, 1.0, false, true, 1100, 1, GiveUp, Undecided + nothing, -1},
        // Given up at the first bound: neither range nor map was asked.
        {"given_up_before_the_range", Valid, 1.0, false, true, 1000, 5, 1,
         incomplete(Undecided, ExportT0 + 1800), 5},
        {"nothing_exported_before_the_range", Valid, 1.0, false, true, 1100, 1, 1,
         Undecided + nothing, -1},
    };
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recordings.setMapFlags(c.flags);
        recordings.setMapCoverage(c.coverage);
        recordings.setMapsWithoutCells(c.withoutCells);
        recordings.setAnswerMaps(c.answerMaps);
        recordings.setHold(c.holdAfter, -1);
        onNetwork([&] {
            connection->archive()->exportConnection()->setGiveUpBounds(c.giveUpBounds);
        });
        const QString base = QString::fromLatin1(c.name);
        ASSERT_EQ(start(ExportT0 + c.fromMs, ExportT0 + 3000, base), 1);
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last().toStdString(), c.text.toStdString());
        if (c.packets < 0) {
            EXPECT_EQ(folder().filter(base), QStringList {});
        } else {
            EXPECT_EQ(readAvi(aviFile(base)).packets, c.packets);
        }
        // No temporary file is left.
        EXPECT_EQ(folder().filter(QRegularExpression(QStringLiteral("^\\."))), QStringList {});
    }
    recordings.setHold(0, 0);
    recordings.setAnswerMaps(true);
    recordings.setMapsWithoutCells(false);
}

// Exports whose file holds every picture of the camera, the recorder
// answering every probe and sending nothing after the last one: where
// nothing tells the camera's recordings from the last frame's own span the
// give-up never claims recordings the camera does not have. The recorder's
// range reaches past that span because another camera records on while the
// camera's map cannot be read (its login refused, an invalid reply, no
// reply, a reply in 10 s cells that names another range than the one asked
// for), or the map marks what may be that span: a recorder that counts the
// whole span of one picture (no interval known) or of a camera slower than
// the span allows for. A camera at one picture in 20 s ends complete.
TEST_F(AviExportTest, AGiveUpClaimsNoRecordingsThatTheCamerasMapDoesNotShow)
{
    const qint64 Bound = 300 * kivtest::timeScale();
    setAnswerTimeout(Bound);
    const struct
    {
        const char *name;
        qint64 stepMs; // between two pictures, each recorded for that long
        int pictures; // from T0 on, a key picture every fifth
        bool otherCameraRecordsOn; // to T0 + 60 s
        int holdAfter; // frame requests answered before the rest are held; -1: none
        std::function<void()> map; // what the map request gets; undone after the export
        qint64 fromMs; // after T0
        qint64 toMs;
        QString text;
        int packets;
    } cases[] = {
        // Pictures 0 to 19, T0 to T0 + 3800 ms.
        // Refused once the export logged in and read every picture (its
        // next request is held; nothing would come).
        {"map_login_refused", 200, 20, true, 20,
         [&] {
             ASSERT_TRUE(kivtest::waitUntil([&] { return exporter.heldCount() == 1; }));
             sim.setLoginResult(TarnLoginReply::AccessDenied);
         },
         0, 10000, incomplete(Undecided, ExportT0 + 3800), 20},
        {"invalid_map", 200, 20, true, -1, [&] { recordings.setMapFlags(0); }, 0, 10000,
         incomplete(Undecided, ExportT0 + 3800), 20},
        {"map_unanswered", 200, 20, true, -1, [&] { recordings.setAnswerMaps(false); }, 0, 10000,
         incomplete(Undecided, ExportT0 + 3800), 20},
        // Pictures 0 to 29, T0 to T0 + 5800 ms.
        {"map_in_10_s_cells", 200, 30, true, -1, [&] { exporter.setMapCellMs(10000); }, 0, 10000,
         incomplete(Undecided, ExportT0 + 5800), 30},
        // Picture 5 (a key picture, T0 + 100 s) alone: the seek lands on it.
        {"one_picture_of_a_slow_camera", 20000, 6, false, -1, nullptr, 100000, 160000,
         incomplete(Undecided, ExportT0 + 100000), 1},
        // Pictures 5 to 8, T0 + 200 s to T0 + 320 s.
        {"one_picture_in_40_s", 40000, 9, false, -1, nullptr, 200000, 400000,
         incomplete(Undecided, ExportT0 + 320000), 4},
        // Pictures 5 to 8, T0 + 100 s to T0 + 160 s.
        {"one_picture_in_20_s", 20000, 9, false, -1, nullptr, 100000, 200000,
         recordingsEnd(ExportT0 + 160000), 4},
    };
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recordings.clearRecordings();
        record(c.pictures, c.stepMs, 5);
        if (c.otherCameraRecordsOn) {
            for (int i = 0; i < 300; ++i)
                recordings.addPicture(Camera + 1, ExportT0 + i * 200, i % 5 == 0);
        }
        recordings.setFrameSpan(int(c.stepMs));
        exporter.holdAfter(c.holdAfter);
        const QString base = QString::fromLatin1(c.name);
        ASSERT_EQ(start(ExportT0 + c.fromMs, ExportT0 + c.toMs, base), 1);
        if (c.map)
            c.map();
        ASSERT_TRUE(finished(++count));
        EXPECT_EQ(messages->finishedTexts().last().toStdString(), c.text.toStdString());
        EXPECT_EQ(readAvi(aviFile(base)).packets, c.packets);
        exporter.release();
        exporter.setMapCellMs(0);
        sim.setLoginResult(0);
        recordings.setMapFlags(TarnRecordingMap::FlagValid);
        recordings.setAnswerMaps(true);
    }
}

// The recorder holds a clip whose frames its map marks well after the last
// frame's span, its rate known: the give-up says that the camera has
// recordings after the last frame, also while another camera records on.
TEST_F(AviExportTest, AGiveUpSaysThatTheCameraHasRecordingsWhereItsMapShowsThem)
{
    const qint64 Bound = 300 * kivtest::timeScale();
    setAnswerTimeout(Bound);
    // Pictures 0 to 9 at 5 a second, then a clip 20 s on, held.
    const QList<kivtest::EncodedPacket> pictures = testPictures(20, 5);
    ASSERT_EQ(pictures.size(), 20);
    for (int i = 0; i < 20; ++i)
        recordings.addPicture(Camera, ExportT0 + i * 200 + (i >= 10 ? 20000 : 0), pictures[i].key,
                              pictures[i].data, {}, 5, 64, 48);
    for (int i = 0; i < 300; ++i)
        recordings.addPicture(Camera + 1, ExportT0 + i * 200, i % 5 == 0);
    recordings.setFrameSpan(200);
    recordings.setHold(10, -1);
    ASSERT_EQ(start(ExportT0, ExportT0 + 60000), 1);
    ASSERT_TRUE(finished());
    EXPECT_EQ(messages->finishedTexts().last().toStdString(),
              incomplete(Withheld, ExportT0 + 1800).toStdString());
    EXPECT_EQ(readAvi(aviFile()).packets, 10);
    recordings.endHolds();
    recordings.setHold(0, 0);
}
