/*
 * Declares the field layouts of the recorder's records and holds the parts that need calculation.
 * The layout tables drive toBody and fromBody, and the functions below prepare values for them or
 * interpret what they read. Metadata scrambling and picture building are paired with the reading
 * side that TarnFrameParser uses. Nothing here keeps state between calls.
 */
#include "plugins/tarn/tarnprotocol.h"

#include "core/app/qcoreutils.h"
#include "plugins/tarn/tarnrecordcodec.h"

#include <QtCore/QtEndian>

namespace {

// The metadata block's bytes are combined with a mask made of their position
// and this constant.
constexpr quint8 MetadataKey = 0x5A;

// Only the low 8 bits of the position count, so the mask repeats every 256 bytes: positions 0 and
// 256 both give 0x5A. As it is applied with XOR, the same mask scrambles and restores.
quint8 metadataMask(int position)
{
    return quint8(position) ^ MetadataKey;
}

} // namespace

// TarnProtocol

QString TarnProtocol::loginResultText(qint32 result)
{
    switch (result) {
    case TarnLoginReply::Connected:
        return QStringLiteral("Connected");
    case TarnLoginReply::AccessDenied:
        return QStringLiteral("Access denied");
    case TarnLoginReply::MaxConnections:
        return QStringLiteral("Maximum connection count");
    case TarnLoginReply::TimeExpired:
        return QStringLiteral("Time expired");
    case TarnLoginReply::TimeRestriction:
        return QStringLiteral("Time restriction");
    // An unlisted result gives an empty string, so a caller that shows the text has to handle that
    // case.
    default:
        return {};
    }
}

quint16 TarnProtocol::secondPort(quint16 basePort)
{
    return quint16(basePort + 1);
}

QByteArray TarnProtocol::intBody(std::initializer_list<qint32> values)
{
    // Four bytes per value, in list order: three values make a 12-byte body with offsets 0, 4 and
    // 8, the spacing intAt reads.
    TarnRecord record(int(values.size()) * 4);
    int offset = 0;
    for (qint32 value : values) {
        record.setI32(offset, value);
        offset += 4;
    }
    return record.bytes();
}

qint32 TarnProtocol::intAt(const char *data, int length, int index)
{
    // Only whole words count: with a length of 10, indexes 0 and 1 are readable and 2 gives 0.
    // That 0 looks the same as a stored zero. Comparing the index, not index * 4, keeps a large
    // index from overflowing.
    if (!data || index < 0 || length < 4 || index > length / 4 - 1)
        return 0;
    return qFromLittleEndian<qint32>(data + index * 4);
}

// The records' layouts; TarnRecordCodec builds and reads them. What stays code
// below is worked out rather than laid out: the relay address's sections, the
// picture header's unit and check byte, the metadata scrambling and the
// run-length coding.

TARN_RECORD_LAYOUT_SIZED(TarnLoginRecord, TarnLoginRecord::Size + 1,
                         TARN_LATIN1(login, TarnLoginRecord::LoginOffset,
                                     TarnLoginRecord::FieldSize),
                         TARN_LATIN1(password, TarnLoginRecord::PasswordOffset,
                                     TarnLoginRecord::FieldSize),
                         TARN_INT(flag, TarnLoginRecord::FlagOffset))

TARN_RECORD_LAYOUT(TarnRelayLoginRecord, TARN_UTF16(name, TarnRelayLoginRecord::NameOffset),
                   TARN_INT(number, TarnRelayLoginRecord::NumberOffset),
                   TARN_INT(flag, TarnRelayLoginRecord::FlagOffset),
                   TARN_UTF16(login, TarnRelayLoginRecord::LoginOffset),
                   TARN_UTF16(password, TarnRelayLoginRecord::PasswordOffset))

TARN_RECORD_LAYOUT(TarnLoginReply, TARN_INT(liveCameraMask, 8), TARN_INT(archiveCameraMask, 12),
                   TARN_INT(inputMask, 16), TARN_INT(outputMask, 20), TARN_INT(replyCode, 24),
                   TARN_INT(result, TarnLoginReply::ResultOffset), TARN_INT(audioMask, 32),
                   TARN_TEXT8(recorderName, 36, 30))

TARN_RECORD_LAYOUT(TarnObjectRequest, TARN_INT(kind, 0), TARN_INT(index, 1))

TARN_RECORD_LAYOUT(TarnCameraRecord, TARN_INT(channel, 0), TARN_INT(flags, 1),
                   TARN_TEXT8(name, 5, 30))

TARN_RECORD_LAYOUT(TarnNameRecord, TARN_INT(index, 0), TARN_TEXT8(name, 1, 30))

TARN_RECORD_LAYOUT(TarnAudioNameRecord, TARN_INT(channel, 0), TARN_TEXT8(name, 4, 32))

TARN_RECORD_LAYOUT(TarnStateMasks, TARN_INT(inputs, 0), TARN_INT(outputs, 4))

TARN_RECORD_LAYOUT_CHECKED(TarnStatusText, TarnStatusText::Size, TarnBodyCheck::Exact,
                           TARN_UTF16(text, 0))

TARN_RECORD_LAYOUT(TarnEventRecord, TARN_INT(code, 0), TARN_INT(index, 4))

TARN_RECORD_LAYOUT(TarnServerState, TARN_INT(wordA, 0), TARN_INT(wordB, 8))

TARN_RECORD_LAYOUT(TarnOutputRecord, TARN_INT(index, 0), TARN_INT(state, 1))

TARN_RECORD_LAYOUT(TarnPtzRecord, TARN_INT(channel, 0), TARN_INT(operation, 2), TARN_INT(d, 4))

TARN_RECORD_LAYOUT(TarnEncodingRecord, TARN_INT(channel, 0), TARN_INT(keyQuality, 4),
                   TARN_INT(deltaQuality, 8), TARN_INT(frameRate3, 12))

TARN_RECORD_LAYOUT(TarnCodecRecord, TARN_INT(channel, 0), TARN_INT(codec, 4))

TARN_RECORD_LAYOUT(TarnPictureSizeRecord, TARN_INT(channel, 0), TARN_INT(width, 4),
                   TARN_INT(height, 8))

TARN_RECORD_LAYOUT(TarnFrameHeader, TARN_INT(time, 0), TARN_INT(frameNumber, 8),
                   TARN_INT(metaLength, 10), TARN_INT(channel, 14), TARN_INT(flags, 15),
                   TARN_INT(reserved, 16), TARN_INT(payloadLength, 17))

TARN_RECORD_LAYOUT(TarnArchiveFrameHeader, TARN_INT(channel, 0), TARN_INT(time, 16),
                   TARN_INT(position, 32), TARN_INT(metaLength, 40), TARN_INT(requestId, 44),
                   TARN_INT(frameNumber, 48), TARN_INT(kind, 52), TARN_INT(payloadLength, 56))

TARN_RECORD_LAYOUT(TarnMediaPart, TARN_INT(check, 0), TARN_INT(formatByte, 1),
                   TARN_INT(heightUnits, 2), TARN_INT(widthUnits, 3), TARN_INT(codec, 7))

TARN_RECORD_LAYOUT(TarnMediaText, TARN_LATIN1_TAIL(text, TarnMediaText::MaxLength))

// TarnRelayLoginRecord

QByteArray TarnRelayLoginRecord::buildWithAddressNumber(const QString &address,
                                                        const QString &login,
                                                        const QString &password, quint8 flag)
{
    // The number comes from the address itself; build takes only the name part of the same
    // address, so the full address is passed on.
    return build(address, login, password, QCoreUtils::compositeNumber(address), flag);
}

QByteArray TarnRelayLoginRecord::build(const QString &address, const QString &login,
                                       const QString &password, quint32 number, quint8 flag)
{
    // The values follow the member order of the record. Login and password are both strings, so
    // swapping them would still compile.
    return TarnRelayLoginRecord {QCoreUtils::compositeName(address), number, flag, login, password}
        .toBody();
}

// TarnLoginReply

qint32 TarnLoginReply::resultOf(const char *data, int length)
{
    // Reads the one field at ResultOffset without decoding the names and masks of the reply.
    return TarnRecord::fromBody(data, length, Size).i32(ResultOffset);
}

// TarnCameraRecord

int TarnCameraRecord::cameraType() const
{
    // Tested first because it outranks FlagPtz: a camera with both flags is type 2.
    if (flags & FlagPtzAbsolute)
        return 2;
    return (flags & FlagPtz) ? 1 : 0;
}

// TarnMediaPart

QByteArray TarnMediaPart::build(int format, int width, int height, quint8 codec,
                                const QByteArray &coded)
{
    // The size unit and the check byte are worked out, not laid out.
    const bool unit16 = width % 16 == 0 && height % 16 == 0;
    // One unit serves both sides, so 16 is used only when both divide by it. 1920 by 1080 falls
    // back to 8, as 1080 leaves a remainder of 8, and is stored as 240 by 135 units. Sides that
    // are not multiples of 8 are rounded down.
    const int unit = unit16 ? 16 : 8;
    TarnMediaPart header;
    // The format keeps its low 7 bits, because the unit flag shares the byte.
    header.formatByte = quint8((format & 0x7F) | (unit16 ? 0 : Unit8Flag));
    header.heightUnits = quint8(height / unit);
    header.widthUnits = quint8(width / unit);
    // Must come after the format byte and units are set; convert compares this value with its own
    // calculation and drops the picture if they differ.
    header.check = header.expectedCheck();
    header.codec = codec;
    return header.toBody() + coded;
}

QByteArray TarnMediaPart::buildText(const QByteArray &text)
{
    // Latin-1 carries every byte as it is.
    return TarnMediaText {QString::fromLatin1(text)}.toBody();
}

// TarnMetadata

QStringList TarnMetadata::unscramble(const char *data, int length)
{
    if (!data || length <= 0)
        return {};
    // Bytes past MaxBlockBytes are ignored, and so is an odd last byte: 7 bytes give 3 characters.
    const int used = qMin(length, MaxBlockBytes);
    QString text(used / 2, Qt::Uninitialized);
    for (int unit = 0; unit < used / 2; ++unit) {
        // The low byte comes first, and each byte is masked by its own position in the block.
        const quint8 low = quint8(data[2 * unit]) ^ metadataMask(2 * unit);
        const quint8 high = quint8(data[2 * unit + 1]) ^ metadataMask(2 * unit + 1);
        text[unit] = QChar(char16_t(low | (high << 8)));
    }
    // A lone zero character is how scramble writes an empty list; without this test it would come
    // back as one line.
    if (text.size() == 1 && text.at(0).unicode() == 0)
        return {};
    // Empty parts are kept, so "A|" gives two lines, the second empty.
    return text.split(QLatin1Char('|'));
}

QByteArray TarnMetadata::scramble(const QStringList &lines)
{
    // The lines are joined without escaping, so a line that contains the separator comes back from
    // unscramble as two. An empty list becomes one zero character, sent as the bytes 0x5A 0x5B.
    const QString text = lines.isEmpty() ? QString(QChar(0)) : lines.join(QLatin1Char('|'));
    QByteArray bytes(text.size() * 2, '\0');
    for (int unit = 0; unit < text.size(); ++unit) {
        const char16_t value = text.at(unit).unicode();
        // For example, "A" (0x41) at position 0 is written as 0x1B, and its zero high byte as
        // 0x5B.
        bytes[2 * unit] = char(quint8(value & 0xFF) ^ metadataMask(2 * unit));
        bytes[2 * unit + 1] = char(quint8(value >> 8) ^ metadataMask(2 * unit + 1));
    }
    return bytes;
}

// runLengthDecode

void runLengthDecode(const QList<qint32> &in, QList<qint32> &out, qsizetype maxWords)
{
    // Appends to out without clearing it. The words 0x80000005, 7, 2, 1, 3 give five sevens, then
    // 1 and 3, if maxWords leaves room for the run.
    const qsizetype count = in.size();
    qsizetype i = 0;
    while (i < count) {
        const quint32 word = quint32(in.at(i++));
        if (word & 0x80000000u) {
            const quint32 repeat = word & 0x7FFFFFFFu;
            // A run word at the end has no value to repeat, so decoding stops with what was read
            // so far.
            if (i >= count)
                break;
            const qint32 value = in.at(i++);
            // One run word can ask for over two thousand million cells, so runs are cut to what
            // maxWords leaves, counting the words already in out.
            const qsizetype room = qMax<qsizetype>(0, maxWords - out.size());
            out.insert(out.size(), qMin(qsizetype(repeat), room), value);
        } else if (word > 0) {
            // A literal count larger than the remaining input is cut to it. A count of zero takes
            // neither branch and only its own word is passed over.
            const qsizetype copy = qMin(qsizetype(word), count - i);
            out.append(in.mid(i, copy));
            i += copy;
        }
    }
}

bool TarnFrameHeader::readComplete(const char *data, int length, TarnFrameHeader *out)
{
    // Checked before fromBody, so that a partly received header is not taken for a complete one.
    if (!data || !out || length < Size)
        return false;
    const TarnFrameHeader header = fromBody(data, length);
    // The addition is done in 64 bits, as a large received payload length would overflow an int.
    // On false, *out is left untouched; on true, the payload bytes that TarnFrameParser::parse
    // relies on are present after the header.
    if (header.payloadLength < 0 || qint64(length) < qint64(Size) + header.payloadLength)
        return false;
    *out = header;
    return true;
}
