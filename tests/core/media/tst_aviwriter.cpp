#include "core/app/qmediaframeallocator.h"
#include "core/media/aviwriter.h"
#include "core/media/qdecoder.h"
#include "tests/core/recordinglog.h"
#include "tests/support/mediatesthelpers.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

using kivtest::EncodedPacket;
using kivtest::TestCodec;

namespace {

struct FileContents
{
    bool opened = false;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    std::vector<QByteArray> packets;
    std::vector<bool> keys;
};

// Reads an AVI file back with libavformat.
FileContents readBack(const QString &path)
{
    FileContents contents;
    AVFormatContext *ctx = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&ctx, name.constData(), nullptr, nullptr) < 0)
        return contents;
    if (avformat_find_stream_info(ctx, nullptr) >= 0 && ctx->nb_streams == 1) {
        contents.opened = true;
        contents.codec = ctx->streams[0]->codecpar->codec_id;
        contents.width = ctx->streams[0]->codecpar->width;
        contents.height = ctx->streams[0]->codecpar->height;
        AVPacket *packet = av_packet_alloc();
        while (av_read_frame(ctx, packet) >= 0) {
            if (packet->size > 0) {
                contents.packets.emplace_back(reinterpret_cast<const char *>(packet->data),
                                              packet->size);
                contents.keys.push_back((packet->flags & AV_PKT_FLAG_KEY) != 0);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&ctx);
    return contents;
}

class AviWriterTest : public kivtest::TempDir
{
protected:
    QIfPtr<IfFrame> frame(const EncodedPacket &p, int format, int w, int h, qint64 time)
    {
        return mediatest::codedFrame(pool, p, format, w, h, time);
    }

    QStringList files() const
    {
        return QDir(path() + "/out").entryList(QDir::Files, QDir::Name);
    }

    QMediaFrameAllocator pool;
    kivtest::RecordingLog log;
};

TEST_F(AviWriterTest, WritesOneReadableFileStartingAtKeyFrame)
{
    const auto packets = kivtest::encodeTestStream(TestCodec::H264, 320, 240, 10, 4);
    ASSERT_EQ(packets.size(), 10u);
    AviWriter writer(&log);
    ASSERT_TRUE(writer.setOutput(path() + "/out/nested", "clip", 25));
    ASSERT_TRUE(QFileInfo(path() + "/out/nested").isDir());

    // Joined mid-group: frames before the first key frame are skipped.
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(writer.write(frame(packets[size_t(i)], FrameFormat::H264, 320, 240, i * 40)));
    EXPECT_FALSE(writer.isOpen());
    EXPECT_TRUE(QDir(path() + "/out/nested").isEmpty());
    for (int i = 4; i < 10; ++i)
        EXPECT_TRUE(writer.write(frame(packets[size_t(i)], FrameFormat::H264, 320, 240, i * 40)));
    // Other frames are ignored.
    IfFrame *text = nullptr;
    ASSERT_TRUE(pool.allocateText(&text, QStringLiteral("status")));
    EXPECT_TRUE(writer.write(text));
    text->release();
    const QString name = path() + "/out/nested/clip.avi";
    EXPECT_EQ(writer.fileName(), name);
    writer.close();
    EXPECT_FALSE(writer.isOpen());

    const FileContents contents = readBack(name);
    ASSERT_TRUE(contents.opened);
    EXPECT_EQ(contents.codec, AV_CODEC_ID_H264);
    EXPECT_EQ(contents.width, 320);
    EXPECT_EQ(contents.height, 240);
    ASSERT_EQ(contents.packets.size(), 6u);
    EXPECT_TRUE(contents.keys[0]);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(contents.packets[i], packets[i + 4].data) << i;

    // What was written decodes again.
    QDecoder decoder(&pool);
    for (size_t i = 0; i < contents.packets.size(); ++i) {
        EncodedPacket p{contents.packets[i], bool(contents.keys[i]), 0};
        IfFrame *picture = nullptr;
        ASSERT_TRUE(decoder.process(frame(p, FrameFormat::H264, 320, 240, 0), &picture)) << i;
        picture->release();
    }

    EXPECT_EQ(log.lines(), (QStringList{"AviWriter|Core|" + name + " : writing started",
                                      "AviWriter|Core|" + name + " : writing finished"}));
}

TEST_F(AviWriterTest, SplitsIntoNumberedPartsAtSizeLimit)
{
    for (TestCodec codec : {TestCodec::Mjpeg, TestCodec::Mpeg4}) {
        SCOPED_TRACE(mediatest::codecName(codec));
        QDir(path() + "/out").removeRecursively();
        const auto packets = kivtest::encodeTestStream(codec, 320, 240, 120, 10);
        ASSERT_EQ(packets.size(), 120u);
        const int format = mediatest::frameFormat(codec);
        constexpr qint64 Limit = 40000;
        {
            AviWriter writer(&log, Limit);
            ASSERT_TRUE(writer.setOutput(path() + "/out", "cam", 25));
            for (size_t i = 0; i < packets.size(); ++i)
                ASSERT_TRUE(writer.write(frame(packets[i], format, 320, 240, qint64(i) * 100)));
        } // the destructor ends the last file

        const QStringList names = files();
        ASSERT_GE(names.size(), 3) << names.join(",").toStdString();
        EXPECT_FALSE(names.contains("cam.avi"));
        size_t written = 0;
        for (int i = 0; i < names.size(); ++i) {
            EXPECT_EQ(names[i], QStringLiteral("cam_%1.avi").arg(i + 1, 2, 10, QLatin1Char('0')));
            const FileContents contents = readBack(path() + "/out/" + names[i]);
            ASSERT_TRUE(contents.opened) << names[i].toStdString();
            ASSERT_FALSE(contents.packets.empty());
            EXPECT_TRUE(contents.keys[0]) << "each part starts at a key frame";
            // Each part starts a timeline of its own at its first frame; ten
            // pictures a second at 25 stand two or three slots each.
            const kivtest::AviContents avi = kivtest::readAvi(path() + "/out/" + names[i]);
            ASSERT_FALSE(avi.frameSlots.isEmpty());
            EXPECT_EQ(avi.frameSlots.first(), 0);
            QList<qint64> steps;
            for (qsizetype k = 1; k < avi.frameSlots.size(); ++k)
                steps.append(avi.frameSlots[k] - avi.frameSlots[k - 1]);
            EXPECT_TRUE(std::all_of(steps.begin(), steps.end(),
                                    [](qint64 step) { return step == 2 || step == 3; }))
                << ::testing::PrintToString(steps);
            EXPECT_EQ(avi.chunks, avi.frameSlots.last() + 1);
            // Every part but the last has reached the limit.
            if (i + 1 < names.size()) {
                EXPECT_GE(QFileInfo(path() + "/out/" + names[i]).size(), Limit);
            }
            written += contents.packets.size();
        }
        // Motion JPEG loses nothing at a split; MPEG-4 skips to the next key frame.
        if (codec == TestCodec::Mjpeg) {
            EXPECT_EQ(written, packets.size());
        } else {
            EXPECT_LT(written, packets.size());
        }
    }
}

TEST_F(AviWriterTest, SizeOrCodecChangeStartsNextPart)
{
    const auto small = kivtest::encodeTestStream(TestCodec::H264, 176, 144, 4, 2);
    const auto large = kivtest::encodeTestStream(TestCodec::H264, 320, 240, 4, 2);
    const auto mjpeg = kivtest::encodeTestStream(TestCodec::Mjpeg, 320, 240, 2, 1);
    AviWriter writer(nullptr);
    ASSERT_TRUE(writer.setOutput(path() + "/out", "x", 25));
    for (size_t i = 0; i < small.size(); ++i)
        ASSERT_TRUE(writer.write(frame(small[i], FrameFormat::H264, 176, 144, qint64(i) * 40)));
    // A non-key frame of the new size closes the file and is skipped.
    ASSERT_FALSE(large[1].key);
    EXPECT_TRUE(writer.write(frame(large[1], FrameFormat::H264, 320, 240, 200)));
    EXPECT_FALSE(writer.isOpen());
    ASSERT_TRUE(large[2].key);
    EXPECT_TRUE(writer.write(frame(large[2], FrameFormat::H264, 320, 240, 240)));
    EXPECT_TRUE(writer.write(frame(large[3], FrameFormat::H264, 320, 240, 280)));
    // A key frame of another codec opens the next part at once.
    EXPECT_TRUE(writer.write(frame(mjpeg[0], FrameFormat::Mjpeg, 320, 240, 320)));
    EXPECT_TRUE(writer.isOpen());
    writer.close();

    EXPECT_EQ(files(), (QStringList{"x_01.avi", "x_02.avi", "x_03.avi"}));
    const FileContents first = readBack(path() + "/out/x_01.avi");
    EXPECT_EQ(first.width, 176);
    EXPECT_EQ(first.packets.size(), 4u);
    const FileContents second = readBack(path() + "/out/x_02.avi");
    EXPECT_EQ(second.width, 320);
    EXPECT_EQ(second.packets.size(), 2u);
    EXPECT_EQ(readBack(path() + "/out/x_03.avi").codec, AV_CODEC_ID_MJPEG);

    // Names are taken literally.
    ASSERT_TRUE(writer.setOutput(path() + "/out/%1", "a%2", 25));
    EXPECT_TRUE(writer.write(frame(mjpeg[0], FrameFormat::Mjpeg, 320, 240, 0)));
    writer.close();
    EXPECT_TRUE(writer.write(frame(mjpeg[1], FrameFormat::Mjpeg, 320, 240, 40)));
    EXPECT_EQ(writer.fileName(), QDir::cleanPath(path() + "/out/%1/a%2_02.avi"));
    EXPECT_TRUE(QFile::exists(path() + "/out/%1/a%2_01.avi"));

    // A new output starts numbering again, replacing an old first part.
    ASSERT_TRUE(writer.setOutput(path() + "/out", "x", 25));
    EXPECT_TRUE(writer.write(frame(mjpeg[0], FrameFormat::Mjpeg, 320, 240, 0)));
    EXPECT_EQ(writer.fileName(), QDir::cleanPath(path() + "/out/x.avi"));
}

TEST_F(AviWriterTest, FramesLandInTheSlotsOfTheirTimes)
{
    // Each frame goes into the slot of its time at the file's rate, or the
    // next free one; the slots in between are empty chunks, so the file plays
    // as long as the recording. Nothing is dropped or reordered.
    const struct
    {
        const char *name;
        int fps;
        QList<qint64> times; // milliseconds
        QList<qint64> expected; // slots
    } cases[] = {
        {"ten_a_second_at_25", 25, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900},
         {0, 3, 5, 8, 10, 13, 15, 18, 20, 23}},
        {"ten_a_second_at_30", 30, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900},
         {0, 3, 6, 9, 12, 15, 18, 21, 24, 27}},
        // 50 ms rounds to slot 1, which is taken; 80 ms then finds slot 2 taken.
        {"taken_slot_moves_on", 25, {0, 40, 50, 80, 200}, {0, 1, 2, 3, 5}},
        // Fifty pictures a second at 25: one per slot, the file runs longer.
        {"faster_than_the_rate", 25, {0, 20, 40, 60, 80, 100, 120}, {0, 1, 2, 3, 4, 5, 6}},
        // A pause of five seconds counts as one.
        {"pause_counts_one_second", 25, {0, 40, 5040, 5080}, {0, 1, 26, 27}},
        // A clock stepping back counts as no time: the frame takes the next slot.
        {"time_steps_back", 25, {0, 100, 50, 200, -3600000, -3599900}, {0, 3, 4, 6, 7, 9}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto packets
            = kivtest::encodeTestStream(TestCodec::Mjpeg, 64, 48, int(c.times.size()), 1);
        ASSERT_EQ(packets.size(), size_t(c.times.size()));
        const QString base = QString::fromLatin1(c.name);
        {
            AviWriter writer(&log);
            ASSERT_TRUE(writer.setOutput(path() + "/out", base, c.fps));
            for (qsizetype i = 0; i < c.times.size(); ++i)
                EXPECT_TRUE(writer.write(frame(packets[size_t(i)], FrameFormat::Mjpeg, 64, 48,
                                               1700000000000LL + c.times[i])))
                    << i;
        }
        const kivtest::AviContents avi = kivtest::readAvi(path() + "/out/" + base + ".avi");
        ASSERT_TRUE(avi.ok);
        ASSERT_EQ(avi.frames.size(), c.times.size());
        for (qsizetype i = 0; i < avi.frames.size(); ++i)
            EXPECT_EQ(avi.frames[i], packets[size_t(i)].data) << i;
        EXPECT_EQ(avi.frameSlots, c.expected);
        const int chunks = int(c.expected.last()) + 1;
        EXPECT_EQ(avi.chunks, chunks);
        EXPECT_EQ(avi.emptyChunks, chunks - int(c.times.size()));
        EXPECT_EQ(avi.totalFrames, chunks);
        EXPECT_EQ(avi.streamLength, chunks);
        EXPECT_DOUBLE_EQ(avi.rate, c.fps);
    }
}

TEST_F(AviWriterTest, RefusesWhatCannotBeWritten)
{
    AviWriter writer(&log);
    const auto packets = kivtest::encodeTestStream(TestCodec::Mjpeg, 64, 48, 2, 1);
    // No output chosen yet.
    EXPECT_FALSE(writer.write(frame(packets[0], FrameFormat::Mjpeg, 64, 48, 0)));
    EXPECT_FALSE(writer.isOpen());

    QFile blocker(path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A directory below a plain file cannot be made.
    EXPECT_FALSE(writer.setOutput(path() + "/file/sub", "v", 25));
    EXPECT_FALSE(writer.setOutput(path() + "/out", "v", 0));

    ASSERT_TRUE(writer.setOutput(path() + "/out", "v", 25));
    // A key frame without a size: the muxer refuses the header.
    EXPECT_FALSE(writer.write(frame(packets[0], FrameFormat::Mjpeg, 0, 0, 0)));
    EXPECT_FALSE(writer.isOpen());
    // The next key frame tries again with the next part number.
    EXPECT_TRUE(writer.write(frame(packets[1], FrameFormat::Mjpeg, 64, 48, 40)));
    EXPECT_TRUE(writer.isOpen());
    writer.close();
    EXPECT_EQ(files(), QStringList{"v_02.avi"});
    EXPECT_TRUE(readBack(path() + "/out/v_02.avi").opened);
    EXPECT_TRUE(writer.write(nullptr));
}

} // namespace
