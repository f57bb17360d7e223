/*
 * Feeds hand-built payloads to the frame parser and the audio parser and checks the media frames
 * that come out, or that none do. The picture tests go through parse(), which joins media part and
 * metadata, fills in the header and keeps the resulting frame in the fixture. The archive and
 * audio tests call the parsers directly and so must release frames themselves between calls. Times
 * in the headers are local, so tests that compare them fix the time zone first.
 */
#include "plugins/tarn/tarnframeparser.h"

#include "core/app/ifframe.h"
#include "core/app/qcoretimeutils.h"
#include "core/app/qmediaframeallocator.h"
#include "core/objects/ifframemetatext.h"

#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Sets the time zone for a scope and puts the former one back. The environment and tzset() affect
// the whole process, so no other thread should convert local times meanwhile, and nested scopes
// must end in reverse order.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
    {
        // The value is copied because the pointer from getenv() may become invalid once setenv()
        // changes the variable.
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from set to an empty text: the destructor
    // then removes the variable.
    std::optional<std::string> m_old;
};

// The length is given because the fifth byte is zero and would otherwise end the array after four
// bytes.
const QByteArray Jfif("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);

// Holds at most one frame at a time and releases it before the next parse and at the end of the
// test.
class TarnFrameParserTest : public ::testing::Test
{
protected:
    // Parses a payload of media part + metadata; the frame (or null) is kept.
    IfFrame *parse(const QByteArray &media, quint8 flags = 0, const QByteArray &meta = {},
                   int channel = 1, qint64 time = 0)
    {
        // The previous frame goes first, so a pointer returned by an earlier call is no longer
        // valid after this one.
        release();
        TarnFrameHeader header;
        header.time = time;
        header.channel = quint8(channel);
        header.flags = flags;
        header.metaLength = int(meta.size());
        const QByteArray payload = media + meta;
        // The payload length covers media part and metadata together; the parser finds the border
        // by subtracting metaLength.
        header.payloadLength = int(payload.size());
        if (!parser.parse(header, payload.constData(), &allocator, &frame))
            frame = nullptr;
        return frame;
    }
    // Clearing the pointer makes a second call harmless, which matters because tests, parse() and
    // TearDown() all call it.
    void release()
    {
        if (frame)
            frame->release();
        frame = nullptr;
    }
    void TearDown() override { release(); }

    // The result is null when the frame has no text metadata. Otherwise it holds its own
    // reference, so the text object can outlive the frame it came from.
    QIfPtr<IfFrameMetaText> text(IfFrame *f)
    {
        QIfPtr<IfFrameMetaText> out;
        f->meta()->queryExtension(0, IfFrameMetaText::IID, reinterpret_cast<void **>(out.put()));
        return out;
    }

    QMediaFrameAllocator allocator;
    TarnFrameParser parser;
    // Owned by the fixture: whatever non-null pointer is left here gets released in TearDown().
    IfFrame *frame = nullptr;
};

// Each head is a check byte, a format byte, then height and width in blocks. For the first case
// 0x05 + 0x10 + 0x14 = 0x29, the height is 16 * 16 = 256 and the width 20 * 16 = 320. With the top
// bit of the format byte set, as in 0x85, blocks count 8 instead of 16, giving 160 by 128. The
// last case has a correct sum, so it is dropped for its format alone.
TEST_F(TarnFrameParserTest, PictureHeaderGivesFormatAndSize)
{
    struct Case
    {
        QByteArray head;
        int format; // 0: dropped
        int width;
        int height;
    };
    const Case cases[] = {
        {QByteArray("\x29\x05\x10\x14", 4), 5, 320, 256},
        {QByteArray("\xA9\x85\x10\x14", 4), 5, 160, 128},
        {QByteArray("\x25\x01\x10\x14", 4), 1, 320, 256},
        {QByteArray("\x26\x02\x10\x14", 4), 2, 320, 256},
        {QByteArray("\x00\x05\x10\x14", 4), 0, 0, 0}, // wrong check byte
        {QByteArray("\x2A\x06\x10\x14", 4), 0, 0, 0}, // format 6
    };
    for (const Case &c : cases) {
        // Four more bytes complete the 8-byte picture header, the last of them being the codec, 7.
        // The five bytes after it are the coded data, hence the size of 5 below.
        const QByteArray media = c.head + QByteArray("\0\0\0\x07", 4) + QByteArray("coded");
        IfFrame *f = parse(media);
        if (!c.format) {
            EXPECT_EQ(f, nullptr) << c.head.toHex().constData();
            continue;
        }
        ASSERT_NE(f, nullptr) << c.head.toHex().constData();
        EXPECT_EQ(f->meta()->format(), c.format);
        EXPECT_EQ(f->meta()->width(), c.width);
        EXPECT_EQ(f->meta()->height(), c.height);
        EXPECT_EQ(f->meta()->codec(), 7);
        EXPECT_EQ(f->meta()->channel(), 1);
        EXPECT_EQ(f->size(), 5);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(f->data()), 5), QByteArray("coded"));
    }
}

TEST_F(TarnFrameParserTest, FlagsTimeAndSizes)
{
    // POSIX zone texts count westwards, so "CET-1" is one hour ahead of UTC.
    ScopedTimeZone zone("CET-1");
    const QByteArray head = TarnMediaPart::build(5, 320, 256, 0, {});
    ASSERT_EQ(head.left(4), QByteArray("\x29\x05\x10\x14", 4));

    struct Case
    {
        quint8 flags;
        quint8 key;
        bool extra;
    };
    // With both key bits set (0x03) the first one wins and the key value is 1. Bit 0x40 sets the
    // extra flag and leaves the key value at 0.
    for (const Case &c : {Case{0x00, 0, false}, Case{0x01, 1, false}, Case{0x02, 2, false},
                          Case{0x03, 1, false}, Case{0x40, 0, true}}) {
        // 01:00 local is the epoch in UTC+1.
        IfFrame *f = parse(head + "x", c.flags, {}, 31,
                           (3600000LL + QCoreTimeUtils::FileTimeEpochOffsetMSecs) * 10000LL);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->meta()->keyFrame(), c.key) << int(c.flags);
        EXPECT_EQ(f->meta()->extraFlag(), c.extra) << int(c.flags);
        EXPECT_EQ(f->meta()->time(), 0);
        EXPECT_EQ(f->meta()->channel(), 31);
        EXPECT_EQ(f->size(), 1); // n = 9 gives one byte
    }
    EXPECT_EQ(parse(head), nullptr); // n = 8: nothing coded
    EXPECT_EQ(parse({}, 0x01), nullptr); // p = m: n = 0
}

TEST_F(TarnFrameParserTest, JfifPicturesAndCorruptLengthsAreDropped)
{
    // A JFIF picture as the media part itself or behind a length prefix.
    EXPECT_EQ(parse(Jfif + "data"), nullptr);
    QByteArray prefixed16(3, '\0'); // s = 1: offset (1 >> 3) + 3 = 3
    prefixed16[0] = 1;
    EXPECT_EQ(parse(prefixed16 + Jfif + "data"), nullptr);
    // The first 16 bits are zero, so the 32-bit length at the start is used: byte 2 set to 1 makes
    // 65536, and 65536 >> 3 is 8192. The filler puts the JFIF bytes exactly at 8192 + 5 = 8197.
    QByteArray prefixed32(5, '\0'); // s = 0, w = 65536: offset 8192 + 5
    prefixed32[2] = 1;
    EXPECT_EQ(parse(prefixed32 + QByteArray(8192, 'z') + Jfif + "data"), nullptr);
    // The same bytes elsewhere are a picture like any other.
    EXPECT_NE(parse(TarnMediaPart::build(2, 64, 64, 0, Jfif + "data")), nullptr);

    // Metadata longer than the payload would reach outside the body.
    TarnFrameHeader header;
    // The payload really has 20 bytes, 8 of header and 12 coded. Metadata of 50 would leave a
    // media part of -30 bytes.
    header.metaLength = 50;
    header.payloadLength = 20;
    const QByteArray payload = TarnMediaPart::build(5, 16, 16, 0, QByteArray(12, 'c'));
    EXPECT_FALSE(parser.parse(header, payload.constData(), &allocator, &frame));
    // A negative length is just as wrong: 20 - (-4) would make the media part 24 bytes, four more
    // than there are.
    header.metaLength = -4;
    EXPECT_FALSE(parser.parse(header, payload.constData(), &allocator, &frame));
}

TEST_F(TarnFrameParserTest, TextEventsBecomeTextFrames)
{
    // Longer than a text frame takes: of the 120 characters, 99 come out.
    const QByteArray longText(120, 'T');
    IfFrame *f = parse(TarnMediaPart::buildText(longText), TarnFrameHeader::FlagText, {}, 4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->meta()->format(), FrameFormat::Text);
    EXPECT_EQ(f->meta()->channel(), 4);
    // No length is passed, so the conversion runs to the first zero; the frame's data must be
    // UTF-16 with a terminating zero.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(f->data()));
    EXPECT_EQ(text, QString(99, QLatin1Char('T')));

    f = parse(QByteArray(4, '\0') + "Motion\0rest", TarnFrameHeader::FlagText);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(f->data())),
              QStringLiteral("Motion"));

    // Shorter than the prefix: malformed, dropped rather than an empty text.
    for (int n = 0; n < TarnMediaText::Size; ++n)
        EXPECT_EQ(parse(QByteArray(n, 'T'), TarnFrameHeader::FlagText), nullptr) << n;
    // The prefix alone is a text event without text.
    EXPECT_NE(parse(QByteArray(TarnMediaText::Size, '\0'), TarnFrameHeader::FlagText), nullptr);
}

// Compares object addresses, not just contents. The earlier results stay referenced in local
// variables, so their addresses cannot be reused by a new object and make the comparison pass by
// chance.
TEST_F(TarnFrameParserTest, MetadataObjectIsSharedWhileTheBytesRepeat)
{
    const QByteArray media = TarnMediaPart::build(5, 32, 32, 0, "abc");
    const QByteArray metaA = TarnMetadata::scramble({QStringLiteral("Line 1"), QStringLiteral("Line 2")});
    const QByteArray metaB = TarnMetadata::scramble({QStringLiteral("Other")});

    auto first = text(parse(media, 0, metaA));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->lines(), (QStringList{QStringLiteral("Line 1"), QStringLiteral("Line 2")}));
    // Only the three coded bytes count towards the frame's size; the picture header and the
    // metadata do not.
    EXPECT_EQ(frame->size(), 3);
    auto second = text(parse(media, 0, metaA));
    EXPECT_EQ(second.get(), first.get());
    // Another channel keeps its own entry.
    auto otherChannel = text(parse(media, 0, metaA, 2));
    EXPECT_NE(otherChannel.get(), first.get());
    // Same channel as the first, but other bytes, so a new object is due and not the one kept for
    // the former text.
    auto third = text(parse(media, 0, metaB));
    ASSERT_TRUE(third);
    EXPECT_NE(third.get(), first.get());
    EXPECT_EQ(third->lines(), QStringList{QStringLiteral("Other")});
    EXPECT_FALSE(text(parse(media)));
}

// Archive headers have a kind where live ones have flags, and parseArchive() returns one of
// several outcomes: a frame, an event to skip, or data that cannot be used.
TEST_F(TarnFrameParserTest, ArchiveFramesUseTheirKind)
{
    const QByteArray payload = TarnMediaPart::build(5, 32, 32, 0, "abc");
    TarnArchiveFrameHeader header;
    header.channel = 6;
    header.kind = TarnArchiveFrameHeader::KindKey2;
    header.payloadLength = int(payload.size());
    ASSERT_EQ(parser.parseArchive(header, payload.constData(), &allocator, &frame),
              TarnFrameParser::Parsed::Frame);
    EXPECT_EQ(frame->meta()->keyFrame(), 2);
    EXPECT_EQ(frame->meta()->channel(), 6);
    // These calls bypass parse(), so the frame must be released here before the next call stores
    // another in the same variable.
    release();

    const QByteArray event = TarnMediaPart::buildText("Alarm");
    header.kind = TarnArchiveFrameHeader::KindText;
    header.payloadLength = int(event.size());
    ASSERT_EQ(parser.parseArchive(header, event.constData(), &allocator, &frame),
              TarnFrameParser::Parsed::Frame);
    EXPECT_EQ(frame->meta()->format(), FrameFormat::Text);
    release();

    // Cut short inside its prefix the event is skipped; a picture whose
    // header does not check is unusable.
    header.payloadLength = 3;
    EXPECT_EQ(parser.parseArchive(header, "Ala", &allocator, &frame),
              TarnFrameParser::Parsed::Skipped);
    // Raising the first byte by one breaks the sum that the header is checked against, while the
    // rest of the picture stays intact.
    QByteArray bad = payload;
    bad[0] = char(bad[0] + 1);
    header.kind = TarnArchiveFrameHeader::KindKey1;
    header.payloadLength = int(bad.size());
    EXPECT_EQ(parser.parseArchive(header, bad.constData(), &allocator, &frame),
              TarnFrameParser::Parsed::Unusable);
    // No frame came out of the last two calls, so the pointer is cleared without a release.
    frame = nullptr;
}

// One parse can yield a frame for several channels, so this fixture owns an array of them, indexed
// by channel.
class TarnAudioFrameTest : public ::testing::Test
{
protected:
    void TearDown() override { releaseAll(); }
    // Must run between two parses that both give frames, since the second overwrites the slots.
    // The loop takes references so that the slots themselves become null.
    void releaseAll()
    {
        for (IfFrame *&f : frames) {
            if (f)
                f->release();
            f = nullptr;
        }
    }
    QMediaFrameAllocator allocator;
    IfFrame *frames[TarnProtocol::ChannelCount] = {};
};

TEST_F(TarnAudioFrameTest, RawEntriesBecomeAudioFrames)
{
    ScopedTimeZone zone("UTC0");
    QByteArray samples;
    for (qint16 s : {100, -100, 2000, -2000})
        samples.append(reinterpret_cast<const char *>(&s), 2);
    // Five seconds past the 1970 epoch, moved to the file-time epoch and multiplied by 10000 to
    // get 100 ns ticks. Under UTC0 the frame's time is then 5000 ms.
    const qint64 ticks = (QCoreTimeUtils::FileTimeEpochOffsetMSecs + 5000) * 10000LL;
    // The entry names channel 3, rate 8000, 4 samples, the codec and the data. Four 16-bit samples
    // make the 8 bytes compared below.
    const QByteArray body = TarnAudioFrame::build(ticks, {{3, 8000, 4, TarnAudioFrame::CodecRaw, samples}});
    ASSERT_TRUE(parseAudioFrame(body.constData(), int(body.size()), &allocator, frames));
    for (int k = 0; k < TarnProtocol::ChannelCount; ++k) {
        if (k != 3) {
            EXPECT_EQ(frames[k], nullptr) << k;
        }
    }
    ASSERT_NE(frames[3], nullptr);
    EXPECT_EQ(frames[3]->meta()->format(), FrameFormat::Audio);
    EXPECT_EQ(frames[3]->meta()->audioParam(), 8000);
    EXPECT_EQ(frames[3]->meta()->sampleCount(), 4);
    EXPECT_EQ(frames[3]->meta()->time(), 5000);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(frames[3]->data()), 8), samples);
    releaseAll();

    // More samples announced than sent: the rest is silence.
    const QByteArray shortBody = TarnAudioFrame::build(ticks, {{0, 8000, 6, TarnAudioFrame::CodecRaw, samples}});
    ASSERT_TRUE(parseAudioFrame(shortBody.constData(), int(shortBody.size()), &allocator, frames));
    ASSERT_NE(frames[0], nullptr);
    // Six samples take 12 bytes and only 8 were sent, so bytes 8 to 11 must be zero.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(frames[0]->data()) + 8, 4), QByteArray(4, '\0'));
}

TEST_F(TarnAudioFrameTest, BadFramesAndEntries)
{
    QByteArray samples(8, '\1');
    // A non-raw codec fails the frame but the other entries are converted.
    const QByteArray mixed =
        TarnAudioFrame::build(0, {{1, 8000, 4, 7, samples}, {2, 8000, 4, TarnAudioFrame::CodecRaw, {}}});
    // False reports the unknown codec 7 of channel 1, whose slot stays null.
    EXPECT_FALSE(parseAudioFrame(mixed.constData(), int(mixed.size()), &allocator, frames));
    EXPECT_EQ(frames[1], nullptr);
    releaseAll();

    const QByteArray good = TarnAudioFrame::build(0, {{1, 8000, 4, TarnAudioFrame::CodecRaw, samples}});
    // Cut short of its announced length, with a table length below 272, or
    // with more than 32 entries: nothing is converted.
    QByteArray truncated = good.left(good.size() - 1);
    QByteArray smallTable = good;
    // Overwrites the table length in the first four bytes with 271, one below the minimum.
    qToLittleEndian<qint32>(271, smallTable.data());
    QByteArray tooMany = good;
    // The entry count is the 16-bit value at offset 24; 33 is one above the maximum.
    qToLittleEndian<quint16>(33, tooMany.data() + 24);
    for (const QByteArray &body : {truncated, smallTable, tooMany, good.left(100)}) {
        // The result is still true, unlike for an unknown codec, so callers can tell an unusable
        // body only by the slots staying null.
        EXPECT_TRUE(parseAudioFrame(body.constData(), int(body.size()), &allocator, frames));
        for (IfFrame *f : frames)
            EXPECT_EQ(f, nullptr);
    }
    // An entry longer than the data present is skipped.
    QByteArray overlong = good;
    // Offset 154 holds the 16-bit data length of the only entry. It now claims 200 bytes where 8
    // are present.
    qToLittleEndian<quint16>(200, overlong.data() + 154);
    EXPECT_TRUE(parseAudioFrame(overlong.constData(), int(overlong.size()), &allocator, frames));
    EXPECT_EQ(frames[1], nullptr);
}

} // namespace
