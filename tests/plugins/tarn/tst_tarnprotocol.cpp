/*
 * Checks how the recorder's messages become bytes and come back, without a connection: records are
 * built and compared with byte arrays laid out by hand, or bodies are fed to the readers whole,
 * cut short or too long. Most offsets and sizes are written as plain numbers, so a layout change
 * fails here even if writer and reader still agree with each other. Later tests cover text
 * decoding, metadata blocks, run-length data and what a recording map can tell about channels.
 * Tests of code-page names swap the process-wide locale codec through a guard, so the machine's
 * own settings do not matter.
 */
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "plugins/tarn/tarnprotocol.h"
#include "plugins/tarn/tarnrecord.h"

#include "core/app/qcoretimeutils.h"

#include <gtest/gtest.h>

#include <QtCore/QtEndian>
#include <QtCore5Compat/QTextCodec>

namespace {

// Shifts the units apart, low byte first, so the result is the same on any host: U+0142 becomes 42
// 01. No byte order mark and no closing NUL are added; the expected records get the NUL from their
// zero-filled buffers.
QByteArray utf16le(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Makes the local 8-bit code page a known one for the lifetime of the guard.
class ScopedLocaleCodec
{
public:
    // The initializer saves the old codec before the body installs the new one; read any later, it
    // would already be the replacement.
    explicit ScopedLocaleCodec(const char *name) : m_old(QTextCodec::codecForLocale())
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(name));
    }
    // Runs also when a failed ASSERT returns early from a test, so the code page does not leak
    // into the next one.
    ~ScopedLocaleCodec() { QTextCodec::setCodecForLocale(m_old); }

private:
    QTextCodec *m_old;
};

TEST(TarnProtocolTest, LoginRecordsAreLatin1FieldsOf29CharactersAndANul)
{
    TarnLoginRecord record;
    record.login = QStringLiteral("Zoë") + QChar(0x0142); // ł is not Latin-1
    // One character more than the field can carry: the last is dropped so that the closing NUL
    // keeps its place.
    record.password = QString(30, QLatin1Char('p'));
    record.flag = TarnLoginRecord::FlagCommandSocket;

    QByteArray expected(61, '\0');
    // Login fills bytes 0 to 29, the password 30 to 59 and the flag byte 60. ë is EB in Latin-1; ł
    // has no code there and is sent as a question mark, so reading back cannot restore it.
    expected.replace(0, 4, QByteArray("Zo\xEB?", 4));
    expected.replace(30, 29, QByteArray(29, 'p')); // byte 59 stays NUL
    expected[60] = char(0x42);
    EXPECT_EQ(record.toBodyWithFlag(), expected);
    EXPECT_EQ(record.toBody(), expected.left(60));

    // The recorder side reads back what was sent.
    const TarnLoginRecord read = TarnLoginRecord::fromBody(expected.constData(), 61);
    EXPECT_EQ(read.login, QStringLiteral("Zo\u00EB?"));
    EXPECT_EQ(read.password, QString(29, QLatin1Char('p')));
    EXPECT_EQ(read.flag, 0x42);
}

TEST(TarnProtocolTest, RelayLoginRecordIsUtf16WithNumberAndFlag)
{
    // Longer than the field: 127 units take 254 bytes from offset 262, and the unit at 516 must
    // stay zero to end the text.
    const QString login(200, QLatin1Char('L'));
    const QByteArray body = TarnRelayLoginRecord::build(
        QStringLiteral("@relay.example@Shop \u0141\u00F3d\u017A@7"), login, QStringLiteral("s3cret"),
        TarnRelayLoginRecord::NumberSocket1, 0x00);

    QByteArray expected(792, '\0');
    expected.replace(0, 18, utf16le(QStringLiteral("Shop \u0141\u00F3d\u017A")));
    // The number passed to build wins over the 7 that ends the address, and only the middle
    // section of the address becomes the name.
    qToLittleEndian<quint32>(2, expected.data() + 256);
    expected.replace(262, 254, utf16le(QString(127, QLatin1Char('L'))));
    expected.replace(518, 12, utf16le(QStringLiteral("s3cret")));
    EXPECT_EQ(body, expected);

    // Streams keep the number section of the address and set their flag.
    const QByteArray media = TarnRelayLoginRecord::buildWithAddressNumber(
        QStringLiteral("@relay@Shop@7"), QStringLiteral("u"), QStringLiteral("p"),
        TarnLoginRecord::FlagMedia);
    const TarnRelayLoginRecord read = TarnRelayLoginRecord::fromBody(media.constData(), 792);
    EXPECT_EQ(read.name, QStringLiteral("Shop"));
    EXPECT_EQ(read.number, 7u);
    EXPECT_EQ(read.flag, 0xC0);
    EXPECT_EQ(read.login, QStringLiteral("u"));
    EXPECT_EQ(read.password, QStringLiteral("p"));
}

TEST(TarnProtocolTest, ReceivedBodiesAreReadAtTheRecordSizeWithAZeroTail)
{
    TarnLoginReply full;
    full.liveCameraMask = 0x0000000F;
    full.archiveCameraMask = 0x80000001;
    full.inputMask = 3;
    full.outputMask = 5;
    full.replyCode = 40;
    full.result = TarnLoginReply::TimeExpired;
    full.audioMask = 1;
    full.recorderName = QStringLiteral("DVR");
    const QByteArray body = full.toBody();
    ASSERT_EQ(body.size(), TarnLoginReply::Size);

    // Short: everything from offset 24 on reads as zero.
    const TarnLoginReply shortReply = TarnLoginReply::fromBody(body.constData(), 24);
    EXPECT_EQ(shortReply.outputMask, 5u);
    EXPECT_EQ(shortReply.replyCode, 0);
    EXPECT_EQ(shortReply.result, 0);
    EXPECT_TRUE(shortReply.recorderName.isEmpty());

    // Long: bytes beyond 66 are ignored, byte 65 ends the name.
    QByteArray longBody = body;
    // The name field is bytes 36 to 65. Filling all 30 of them removes its NUL, and the reader
    // must still stop after 29 characters instead of running on into the X bytes.
    longBody.replace(36, 30, QByteArray(30, 'N'));
    longBody.append(QByteArray(40, 'X'));
    const TarnLoginReply longReply =
        TarnLoginReply::fromBody(longBody.constData(), int(longBody.size()));
    EXPECT_EQ(longReply.archiveCameraMask, 0x80000001u);
    EXPECT_EQ(longReply.replyCode, 40);
    EXPECT_EQ(longReply.result, TarnLoginReply::TimeExpired);
    EXPECT_EQ(longReply.recorderName, QString(29, QLatin1Char('N')));
    // At 28 bytes the result is not yet complete and reads as 0; at 32 it is there.
    EXPECT_EQ(TarnLoginReply::resultOf(body.constData(), 28), 0);
    EXPECT_EQ(TarnLoginReply::resultOf(body.constData(), 32), TarnLoginReply::TimeExpired);

    // The copy itself never reaches beyond its size.
    const TarnRecord record = TarnRecord::fromBody(longBody, 8);
    EXPECT_EQ(record.size(), 8);
    // Offset 8 is the first one past the copy, although longBody goes on there: reads are bound by
    // the record's size, not by the source.
    EXPECT_EQ(record.i32(8), 0);
    EXPECT_EQ(TarnRecord::fromBody(nullptr, 10, 4).u32(0), 0u);
}

TEST(TarnProtocolTest, RecordsHaveTheirWireLayout)
{
    // Two 16-bit words and six doubles follow each other without padding: 4 + 6 * 8 = 52 bytes,
    // with the last double at 4 + 5 * 8 = 44. A plain struct could align the doubles differently,
    // hence the checks at fixed offsets.
    TarnPtzRecord ptz;
    ptz.channel = 3;
    ptz.operation = 24;
    ptz.d[0] = 1.5;
    ptz.d[5] = -0.25;
    const QByteArray p = ptz.toBody();
    ASSERT_EQ(p.size(), 52);
    EXPECT_EQ(qFromLittleEndian<quint16>(p.constData()), 3);
    EXPECT_EQ(qFromLittleEndian<quint16>(p.constData() + 2), 24);
    EXPECT_EQ(qFromLittleEndian<double>(p.constData() + 4), 1.5);
    EXPECT_EQ(qFromLittleEndian<double>(p.constData() + 44), -0.25);

    const QByteArray size = TarnPictureSizeRecord{2, 352, 288}.toBody();
    ASSERT_EQ(size.size(), 44);
    // The index counts 32-bit words, so 1 means byte 4, the width. Three words take 12 bytes; the
    // other 32 stay zero.
    EXPECT_EQ(TarnProtocol::intAt(size.constData(), 44, 1), 352);
    EXPECT_EQ(size.mid(12), QByteArray(32, '\0'));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((TarnCodecRecord{1, 5}.toBody()), TarnProtocol::intBody({1, 5, 0, 0}));
    EXPECT_EQ((TarnObjectRequest{TarnObjectRequest::Audio, 31}.toBody()), QByteArray("\x05\x1F", 2));

    TarnFrameHeader header;
    // Eight different byte values, so a swapped or lost byte changes the number.
    header.time = 0x0102030405060708;
    header.metaLength = 6;
    header.channel = 9;
    header.flags = 0x41;
    header.payloadLength = 100;
    const QByteArray h = header.toBytes();
    ASSERT_EQ(h.size(), 21);
    EXPECT_EQ(quint8(h[14]), 9);
    // The payload length takes the last four bytes, 17 to 20. That offset is not a multiple of
    // four, which qFromLittleEndian copes with and a cast pointer might not.
    EXPECT_EQ(qFromLittleEndian<qint32>(h.constData() + 17), 100);
    const TarnFrameHeader back = TarnFrameHeader::fromBody(h.constData(), 21);
    EXPECT_EQ(back.time, header.time);
    EXPECT_EQ(back.metaLength, 6);
    EXPECT_EQ(back.flags, 0x41);

    const TarnCameraRecord camera = TarnCameraRecord::fromBody("\x04\x05", 2);
    EXPECT_EQ(camera.channel, 4);
    EXPECT_EQ(camera.cameraType(), 2); // bit 2 wins over bit 0
    EXPECT_EQ(TarnCameraRecord::fromBody("\x04\x01", 2).cameraType(), 1);
    // 0x02 sets neither bit 0 nor bit 2, so the type is 0.
    EXPECT_EQ(TarnCameraRecord::fromBody("\x04\x02", 2).cameraType(), 0);

    EXPECT_EQ(TarnProtocol::secondPort(9000), 9001);
    // No port follows 65535; the answer is 0, not 65536.
    EXPECT_EQ(TarnProtocol::secondPort(65535), 0);
}

TEST(TarnProtocolTest, StatusTextNeedsExactly276Bytes)
{
    QByteArray body(276, '\0');
    body.replace(0, 254, utf16le(QString(127, QLatin1Char('s'))));
    body.replace(254, 2, QByteArray("t\0", 2)); // unit 127 is taken as zero
    TarnStatusText status;
    ASSERT_TRUE(TarnStatusText::fromBody(body.constData(), 276, &status));
    EXPECT_EQ(status.text, QString(127, QLatin1Char('s')));
    // Nothing at all, one byte too few and one too many: unlike the login reply, this record is
    // refused rather than padded or cut.
    for (int length : {0, 275, 277}) {
        QByteArray other = body;
        other.resize(length);
        TarnStatusText untouched{QStringLiteral("keep")};
        EXPECT_FALSE(TarnStatusText::fromBody(other.constData(), length, &untouched)) << length;
        EXPECT_EQ(untouched.text, QStringLiteral("keep"));
    }
}

TEST(TarnProtocolTest, EightBitNamesUseTheLocalCodePageUnlessAByteOrderMarkSaysOtherwise)
{
    ScopedLocaleCodec codec("windows-1250");
    // 0xB9 is "ą" in the Central European code page.
    QByteArray body(31, '\0');
    body[0] = 2;
    // The literal is split behind B9 because a hex escape takes in all hex digits after it and
    // would swallow the 1. The name starts at byte 1, behind the channel.
    body.replace(1, 6, QByteArray("Wej\xB9" "1\0", 6));
    EXPECT_EQ(TarnNameRecord::fromBody(body.constData(), 31).name, QStringLiteral("Wej\u01051"));

    // Mark, three letters, a two-byte ą and the digit make 3 + 3 + 2 + 1 = 9 bytes. The mark
    // overrides the code page and does not show up in the name.
    body.replace(1, 9, QByteArray("\xEF\xBB\xBFWej\xC4\x85" "1", 9));
    EXPECT_EQ(TarnNameRecord::fromBody(body.constData(), 31).name, QStringLiteral("Wej\u01051"));

    // Text after the first NUL is not part of the name.
    EXPECT_EQ(TarnRecord::decodeText8(QByteArray("ab\0cd", 5)), QStringLiteral("ab"));
    // Valid UTF-8 without a mark is UTF-8 whatever the code page.
    EXPECT_EQ(TarnRecord::decodeText8("Wej\xC4\x85" "1"), QStringLiteral("Wej\u01051"));

    // The recorder side writes names in the local code page.
    EXPECT_EQ((TarnNameRecord{1, QStringLiteral("\u0105")}.toBody().mid(1, 2)),
              QByteArray("\xB9\0", 2));
}

// On a UTF-8 system, code-page names that are not valid UTF-8 are read as
// Windows-1252 instead of becoming replacement characters.
TEST(TarnProtocolTest, EightBitNamesOnAUtf8SystemFallBackToWindows1252)
{
    ScopedLocaleCodec codec("UTF-8");
    // 0x80 tells Windows-1252 from Latin-1: it is the euro sign in the first and a control
    // character in the second.
    const struct
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"Caf\xE9", QStringLiteral("Caf\u00e9")},
        {"\x80 5", QStringLiteral("\u20ac 5")},
        {"Caf\xC3\xA9", QStringLiteral("Caf\u00e9")},
        {"plain", QStringLiteral("plain")},
        {"\xC3", QStringLiteral("\u00c3")}, // a cut-off UTF-8 sequence
    };
    for (const auto &c : cases) {
        // Traced as hex, since some of these bytes are not valid UTF-8 to print.
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(TarnRecord::decodeText8(c.bytes), c.text);
        EXPECT_FALSE(TarnRecord::decodeText8(c.bytes).contains(QChar::ReplacementCharacter));
    }
}

TEST(TarnProtocolTest, LoginResultsHaveTheirTexts)
{
    EXPECT_EQ(TarnProtocol::loginResultText(0), QStringLiteral("Connected"));
    EXPECT_EQ(TarnProtocol::loginResultText(1), QStringLiteral("Access denied"));
    EXPECT_EQ(TarnProtocol::loginResultText(2), QStringLiteral("Maximum connection count"));
    EXPECT_EQ(TarnProtocol::loginResultText(3), QStringLiteral("Time expired"));
    EXPECT_EQ(TarnProtocol::loginResultText(4), QStringLiteral("Time restriction"));
    // Codes outside 0 to 4 give an empty text, so a caller can tell that the result is unknown.
    EXPECT_TRUE(TarnProtocol::loginResultText(5).isEmpty());
    EXPECT_TRUE(TarnProtocol::loginResultText(-1).isEmpty());
}

TEST(TarnProtocolTest, MetadataLinesSurviveScrambling)
{
    const QStringList lines{QStringLiteral("Till 3"), QString(), QStringLiteral("Total: 12,50 z\u0142")};
    const QByteArray block = TarnMetadata::scramble(lines);
    // Without this check, a scramble that changed nothing would pass the round trip below.
    EXPECT_NE(block, utf16le(lines.join(QLatin1Char('|'))));
    EXPECT_EQ(TarnMetadata::unscramble(block.constData(), int(block.size())), lines);
    const QByteArray empty = TarnMetadata::scramble({});
    // An empty list still makes one 16-bit unit, and that reads back as no lines rather than as
    // one empty line.
    EXPECT_EQ(empty.size(), 2);
    EXPECT_TRUE(TarnMetadata::unscramble(empty.constData(), 2).isEmpty());

    // Only the first 4096 bytes of a block count.
    const QByteArray big = TarnMetadata::scramble({QString(3000, QLatin1Char('x'))});
    const QStringList cut = TarnMetadata::unscramble(big.constData(), int(big.size()));
    ASSERT_EQ(cut.size(), 1);
    EXPECT_EQ(cut.first(), QString(2048, QLatin1Char('x')));
}

TEST(TarnProtocolTest, RunLengthDecoding)
{
    struct Case
    {
        QList<qint32> in;
        QList<qint32> out;
    };
    // The high bit marks a run: the low 31 bits are its length and the next number is its value.
    // Without that bit the number counts the literals after it. The first case is thus three
    // sevens, the literals 1 and 2, and a zero count that adds nothing.
    const qint32 run3 = qint32(0x80000003u);
    const Case cases[] = {
        {{run3, 7, 2, 1, 2, 0}, {7, 7, 7, 1, 2}},
        {{0, 0, 1, 9}, {9}},
        {{3, 1, 2}, {1, 2}}, // literal count beyond the input
        {{run3}, {}}, // run without its value
        {{}, {}},
    };
    for (const Case &c : cases) {
        // Starts with a value to show that decoding appends: the 42 stays in front, also when the
        // input yields nothing.
        QList<qint32> out{42};
        runLengthDecode(c.in, out);
        EXPECT_EQ(out, QList<qint32>{42} + c.out) << c.in.size();
    }
    // A corrupt count cannot blow the output up.
    QList<qint32> out;
    // Asks for a run of 2147483647 ones; the limit in the last argument ends it at 1000.
    runLengthDecode({qint32(0xFFFFFFFFu), 1}, out, 1000);
    EXPECT_EQ(out.size(), 1000);
}

// Whether a map shows recordings of a set of channels: any cell of the three
// arrays, coded as a run or as literals, counts; a map whose cells cover only
// part of its range, or that is not valid, says nothing for sure.
TEST(TarnProtocolTest, RecordingMapSaysWhetherChannelsRecorded)
{
    struct Case
    {
        const char *name;
        QList<qint32> array1, array2, array3;
        qint64 coveredEnd; // of a range 0..100
        quint32 flags;
        TarnRecordingMap::Recordings expected;
    };
    using R = TarnRecordingMap::Recordings;
    const qint32 run = qint32(0x80000000u | 1500u);
    const quint32 valid = TarnRecordingMap::FlagValid;
    // The mask asked for is 0x5, bits 0 and 2: a cell of 0x2 shares no bit with it, while 0x1 or
    // 0x4 alone is enough. A zero-length run stands for no cell, whatever its value. Covered up to
    // 60 of 100, a hit still proves Some but its absence leaves Unknown; without the valid flag
    // even a hit proves nothing.
    const Case cases[] = {
        {"empty run", {run, 0}, {run, 0}, {run, 0}, 100, valid, R::None},
        {"other channel", {run, 0x2}, {}, {}, 100, valid, R::None},
        {"run", {run, 0x5}, {}, {}, 100, valid, R::Some},
        {"literal", {2, 0, 0x1, qint32(0x80000000u | 3u), 0}, {}, {}, 100, valid, R::Some},
        {"array 2 only", {run, 0}, {1, 0x4}, {}, 100, valid, R::Some},
        {"array 3 only", {run, 0}, {}, {1, 0x1}, 100, valid, R::Some},
        {"zero-length run", {qint32(0x80000000u), 0x1}, {}, {}, 100, valid, R::None},
        {"part covered", {run, 0}, {}, {}, 60, valid, R::Unknown},
        {"part covered, seen", {run, 0x1}, {}, {}, 60, valid, R::Some},
        {"not valid", {run, 0x1}, {}, {}, 100, 0, R::Unknown},
    };
    for (const Case &c : cases) {
        TarnRecordingMap map;
        map.rangeBegin = map.coveredBegin = 0;
        map.rangeEnd = 100;
        map.coveredEnd = c.coveredEnd;
        map.flags = c.flags;
        map.array1 = c.array1;
        map.array2 = c.array2;
        map.array3 = c.array3;
        EXPECT_EQ(map.recordingsOf(0x5), c.expected) << c.name;
    }
    // The map after a picture starts a millisecond after it.
    const TarnMapRequest request = TarnMapRequest::after(1700000000000LL, 1700000060000LL);
    // Only begin moves, from ...000 to ...001, which keeps the picture itself out of the request;
    // end is converted as given.
    EXPECT_EQ(request.begin, QCoreTimeUtils::mSecsToLocalFileTime(1700000000001LL));
    EXPECT_EQ(request.end, QCoreTimeUtils::mSecsToLocalFileTime(1700000060000LL));
    EXPECT_EQ(request.flags, TarnMapRequest::DefaultFlags);
}

} // namespace
