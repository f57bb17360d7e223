#include "plugins/tarn/tarnprotocol.h"

#include "core/app/qcoreutils.h"

#include <QtCore/QtEndian>

namespace {

// The metadata block's bytes are combined with a mask made of their position
// and this constant.
constexpr quint8 MetadataKey = 0x5A;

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
    if (!data || index < 0 || length < 4 || index > length / 4 - 1)
        return 0;
    return qFromLittleEndian<qint32>(data + index * 4);
}

// TarnLoginRecord

QByteArray TarnLoginRecord::toBody() const
{
    TarnRecord record(Size);
    record.setLatin1(LoginOffset, FieldSize, login);
    record.setLatin1(PasswordOffset, FieldSize, password);
    return record.bytes();
}

QByteArray TarnLoginRecord::toBodyWithFlag() const
{
    QByteArray body = toBody();
    body.append(char(flag));
    return body;
}

TarnLoginRecord TarnLoginRecord::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size + 1);
    TarnLoginRecord out;
    out.login = QString::fromLatin1(record.text8(LoginOffset, FieldSize));
    out.password = QString::fromLatin1(record.text8(PasswordOffset, FieldSize));
    out.flag = record.u8(FlagOffset);
    return out;
}

// TarnRelayLoginRecord

QByteArray TarnRelayLoginRecord::buildWithAddressNumber(const QString &address,
                                                        const QString &login,
                                                        const QString &password, quint8 flag)
{
    TarnRecord record(Size);
    QCoreUtils::fillNameRecord(address, record.data());
    QCoreUtils::toUtf16Field(login, record.data() + LoginOffset);
    QCoreUtils::toUtf16Field(password, record.data() + PasswordOffset);
    record.setU8(FlagOffset, flag);
    return record.bytes();
}

QByteArray TarnRelayLoginRecord::build(const QString &address, const QString &login,
                                       const QString &password, quint32 number, quint8 flag)
{
    TarnRecord record = TarnRecord::fromBody(
        buildWithAddressNumber(address, login, password, flag), Size);
    record.setU32(NumberOffset, number);
    return record.bytes();
}

TarnRelayLoginRecord TarnRelayLoginRecord::fromBody(const char *data, int length)
{
    TarnRecord record = TarnRecord::fromBody(data, length, Size);
    TarnRelayLoginRecord out;
    out.name = QCoreUtils::fromUtf16Field(record.data() + NameOffset);
    out.number = record.u32(NumberOffset);
    out.flag = record.u8(FlagOffset);
    out.login = QCoreUtils::fromUtf16Field(record.data() + LoginOffset);
    out.password = QCoreUtils::fromUtf16Field(record.data() + PasswordOffset);
    return out;
}

// TarnLoginReply

QByteArray TarnLoginReply::toBody() const
{
    TarnRecord record(Size);
    record.setU32(8, liveCameraMask);
    record.setU32(12, archiveCameraMask);
    record.setU32(16, inputMask);
    record.setU32(20, outputMask);
    record.setI32(24, replyCode);
    record.setI32(ResultOffset, result);
    record.setU32(32, audioMask);
    record.setLocal8Bit(36, 30, recorderName);
    return record.bytes();
}

TarnLoginReply TarnLoginReply::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    TarnLoginReply out;
    out.liveCameraMask = record.u32(8);
    out.archiveCameraMask = record.u32(12);
    out.inputMask = record.u32(16);
    out.outputMask = record.u32(20);
    out.replyCode = record.i32(24);
    out.result = record.i32(ResultOffset);
    out.audioMask = record.u32(32);
    out.recorderName = record.recorderText(36, 30);
    return out;
}

qint32 TarnLoginReply::resultOf(const char *data, int length)
{
    return TarnRecord::fromBody(data, length, Size).i32(ResultOffset);
}

// TarnObjectRequest

QByteArray TarnObjectRequest::toBody() const
{
    TarnRecord record(Size);
    record.setU8(0, kind);
    record.setU8(1, index);
    return record.bytes();
}

TarnObjectRequest TarnObjectRequest::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    return {record.u8(0), record.u8(1)};
}

// TarnCameraRecord

int TarnCameraRecord::cameraType() const
{
    if (flags & FlagPtzAbsolute)
        return 2;
    return (flags & FlagPtz) ? 1 : 0;
}

QByteArray TarnCameraRecord::toBody() const
{
    TarnRecord record(Size);
    record.setU8(0, channel);
    record.setU8(1, flags);
    record.setLocal8Bit(5, 30, name);
    return record.bytes();
}

TarnCameraRecord TarnCameraRecord::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    TarnCameraRecord out;
    out.channel = record.u8(0);
    out.flags = record.u8(1);
    out.name = record.recorderText(5, 30);
    return out;
}

// TarnNameRecord

QByteArray TarnNameRecord::toBody() const
{
    TarnRecord record(Size);
    record.setU8(0, index);
    record.setLocal8Bit(1, 30, name);
    return record.bytes();
}

TarnNameRecord TarnNameRecord::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    return {record.u8(0), record.recorderText(1, 30)};
}

// TarnAudioNameRecord

QByteArray TarnAudioNameRecord::toBody() const
{
    TarnRecord record(Size);
    record.setI32(0, channel);
    record.setLocal8Bit(4, 32, name);
    return record.bytes();
}

TarnAudioNameRecord TarnAudioNameRecord::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    return {record.i32(0), record.recorderText(4, 32)};
}

// TarnStateMasks

QByteArray TarnStateMasks::toBody() const
{
    TarnRecord record(Size);
    record.setU32(0, inputs);
    record.setU32(4, outputs);
    return record.bytes();
}

TarnStateMasks TarnStateMasks::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    return {record.u32(0), record.u32(4)};
}

// TarnStatusText

QByteArray TarnStatusText::toBody() const
{
    TarnRecord record(Size);
    QCoreUtils::toUtf16Field(text, record.data());
    return record.bytes();
}

bool TarnStatusText::fromBody(const char *data, int length, TarnStatusText *out)
{
    if (!out || length != Size || !data)
        return false;
    TarnRecord record = TarnRecord::fromBody(data, length, Size);
    out->text = QCoreUtils::fromUtf16Field(record.data());
    return true;
}

// TarnEventRecord

QByteArray TarnEventRecord::toBody() const
{
    TarnRecord record(Size);
    record.setI32(0, code);
    record.setI32(4, index);
    return record.bytes();
}

TarnEventRecord TarnEventRecord::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    return {record.i32(0), record.i32(4)};
}

// TarnServerState

QByteArray TarnServerState::toBody() const
{
    TarnRecord record(Size);
    record.setU32(0, wordA);
    record.setU32(8, wordB);
    return record.bytes();
}

TarnServerState TarnServerState::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    return {record.u32(0), record.u32(8)};
}

// TarnOutputRecord

QByteArray TarnOutputRecord::toBody() const
{
    TarnRecord record(Size);
    record.setU8(0, index);
    record.setU8(1, state);
    return record.bytes();
}

TarnOutputRecord TarnOutputRecord::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    return {record.u8(0), record.u8(1)};
}

// TarnPtzRecord

QByteArray TarnPtzRecord::toBody() const
{
    TarnRecord record(Size);
    record.setU16(0, channel);
    record.setU16(2, operation);
    for (int i = 0; i < 6; ++i)
        record.setF64(4 + 8 * i, d[i]);
    return record.bytes();
}

TarnPtzRecord TarnPtzRecord::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    TarnPtzRecord out;
    out.channel = record.u16(0);
    out.operation = record.u16(2);
    for (int i = 0; i < 6; ++i)
        out.d[i] = record.f64(4 + 8 * i);
    return out;
}

// TarnEncodingRecord

QByteArray TarnEncodingRecord::toBody() const
{
    return TarnProtocol::intBody({channel, keyQuality, deltaQuality, frameRate3});
}

TarnEncodingRecord TarnEncodingRecord::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    return {record.i32(0), record.i32(4), record.i32(8), record.i32(12)};
}

// TarnCodecRecord

QByteArray TarnCodecRecord::toBody() const
{
    return TarnProtocol::intBody({channel, codec, 0, 0});
}

TarnCodecRecord TarnCodecRecord::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    return {record.i32(0), record.i32(4)};
}

// TarnPictureSizeRecord

QByteArray TarnPictureSizeRecord::toBody() const
{
    TarnRecord record(Size);
    record.setI32(0, channel);
    record.setI32(4, width);
    record.setI32(8, height);
    return record.bytes();
}

TarnPictureSizeRecord TarnPictureSizeRecord::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    return {record.i32(0), record.i32(4), record.i32(8)};
}

// TarnFrameHeader

QByteArray TarnFrameHeader::toBytes() const
{
    TarnRecord record(Size);
    record.setI64(0, time);
    record.setU16(8, frameNumber);
    record.setI32(10, metaLength);
    record.setU8(14, channel);
    record.setU8(15, flags);
    record.setU8(16, reserved);
    record.setI32(17, payloadLength);
    return record.bytes();
}

TarnFrameHeader TarnFrameHeader::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    TarnFrameHeader out;
    out.time = record.i64(0);
    out.frameNumber = record.u16(8);
    out.metaLength = record.i32(10);
    out.channel = record.u8(14);
    out.flags = record.u8(15);
    out.reserved = record.u8(16);
    out.payloadLength = record.i32(17);
    return out;
}

// TarnArchiveFrameHeader

QByteArray TarnArchiveFrameHeader::toBytes() const
{
    TarnRecord record(Size);
    record.setU32(0, channel);
    record.setI64(16, time);
    record.setI64(32, position);
    record.setI32(40, metaLength);
    record.setI32(44, requestId);
    record.setI32(48, frameNumber);
    record.setI32(52, kind);
    record.setI32(56, payloadLength);
    return record.bytes();
}

TarnArchiveFrameHeader TarnArchiveFrameHeader::fromBody(const char *data, int length)
{
    const TarnRecord record = TarnRecord::fromBody(data, length, Size);
    TarnArchiveFrameHeader out;
    out.channel = record.u32(0);
    out.time = record.i64(16);
    out.position = record.i64(32);
    out.metaLength = record.i32(40);
    out.requestId = record.i32(44);
    out.frameNumber = record.i32(48);
    out.kind = record.i32(52);
    out.payloadLength = record.i32(56);
    return out;
}

// TarnMediaPart

QByteArray TarnMediaPart::build(int format, int width, int height, quint8 codec,
                                const QByteArray &coded)
{
    const bool unit16 = width % 16 == 0 && height % 16 == 0;
    const int unit = unit16 ? 16 : 8;
    TarnRecord record(HeaderSize);
    record.setU8(1, quint8((format & 0x7F) | (unit16 ? 0 : Unit8Flag)));
    record.setU8(2, quint8(height / unit));
    record.setU8(3, quint8(width / unit));
    record.setU8(0, quint8(record.u8(1) + record.u8(2) + record.u8(3)));
    record.setU8(7, codec);
    return record.bytes() + coded;
}

QByteArray TarnMediaPart::buildText(const QByteArray &text)
{
    return QByteArray(4, '\0') + text + QByteArray(1, '\0');
}

// TarnMetadata

QStringList TarnMetadata::unscramble(const char *data, int length)
{
    if (!data || length <= 0)
        return {};
    const int used = qMin(length, MaxBlockBytes);
    QString text(used / 2, Qt::Uninitialized);
    for (int unit = 0; unit < used / 2; ++unit) {
        const quint8 low = quint8(data[2 * unit]) ^ metadataMask(2 * unit);
        const quint8 high = quint8(data[2 * unit + 1]) ^ metadataMask(2 * unit + 1);
        text[unit] = QChar(char16_t(low | (high << 8)));
    }
    if (text.size() == 1 && text.at(0).unicode() == 0)
        return {};
    return text.split(QLatin1Char('|'));
}

QByteArray TarnMetadata::scramble(const QStringList &lines)
{
    const QString text = lines.isEmpty() ? QString(QChar(0)) : lines.join(QLatin1Char('|'));
    QByteArray bytes(text.size() * 2, '\0');
    for (int unit = 0; unit < text.size(); ++unit) {
        const char16_t value = text.at(unit).unicode();
        bytes[2 * unit] = char(quint8(value & 0xFF) ^ metadataMask(2 * unit));
        bytes[2 * unit + 1] = char(quint8(value >> 8) ^ metadataMask(2 * unit + 1));
    }
    return bytes;
}

// runLengthDecode

void runLengthDecode(const QList<qint32> &in, QList<qint32> &out, qsizetype maxWords)
{
    const qsizetype count = in.size();
    qsizetype i = 0;
    while (i < count) {
        const quint32 word = quint32(in.at(i++));
        if (word & 0x80000000u) {
            const quint32 repeat = word & 0x7FFFFFFFu;
            if (i >= count)
                break;
            const qint32 value = in.at(i++);
            const qsizetype room = qMax<qsizetype>(0, maxWords - out.size());
            out.insert(out.size(), qMin(qsizetype(repeat), room), value);
        } else if (word > 0) {
            const qsizetype copy = qMin(qsizetype(word), count - i);
            out.append(in.mid(i, copy));
            i += copy;
        }
    }
}
