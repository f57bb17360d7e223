#include "plugins/tarn/tarnprotocol.h"

#include "core/app/qcoreutils.h"
#include "plugins/tarn/tarnrecordcodec.h"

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

// The records' layouts; TarnRecordCodec builds and reads them.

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

TARN_RECORD_LAYOUT(TarnStatusText, TARN_UTF16(text, 0))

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

// TarnLoginRecord

QByteArray TarnLoginRecord::toBody() const
{
    return toBodyWithFlag().left(Size);
}

QByteArray TarnLoginRecord::toBodyWithFlag() const
{
    return TarnRecordCodec::write(*this);
}

TarnLoginRecord TarnLoginRecord::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnLoginRecord>(data, length);
}

// TarnRelayLoginRecord

QByteArray TarnRelayLoginRecord::buildWithAddressNumber(const QString &address,
                                                        const QString &login,
                                                        const QString &password, quint8 flag)
{
    return build(address, login, password, QCoreUtils::compositeNumber(address), flag);
}

QByteArray TarnRelayLoginRecord::build(const QString &address, const QString &login,
                                       const QString &password, quint32 number, quint8 flag)
{
    const TarnRelayLoginRecord record {QCoreUtils::compositeName(address), number, flag, login,
                                       password};
    return TarnRecordCodec::write(record);
}

TarnRelayLoginRecord TarnRelayLoginRecord::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnRelayLoginRecord>(data, length);
}

// TarnLoginReply

QByteArray TarnLoginReply::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnLoginReply TarnLoginReply::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnLoginReply>(data, length);
}

qint32 TarnLoginReply::resultOf(const char *data, int length)
{
    return fromBody(data, length).result;
}

// TarnObjectRequest

QByteArray TarnObjectRequest::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnObjectRequest TarnObjectRequest::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnObjectRequest>(data, length);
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
    return TarnRecordCodec::write(*this);
}

TarnCameraRecord TarnCameraRecord::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnCameraRecord>(data, length);
}

// TarnNameRecord

QByteArray TarnNameRecord::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnNameRecord TarnNameRecord::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnNameRecord>(data, length);
}

// TarnAudioNameRecord

QByteArray TarnAudioNameRecord::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnAudioNameRecord TarnAudioNameRecord::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnAudioNameRecord>(data, length);
}

// TarnStateMasks

QByteArray TarnStateMasks::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnStateMasks TarnStateMasks::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnStateMasks>(data, length);
}

// TarnStatusText

QByteArray TarnStatusText::toBody() const
{
    return TarnRecordCodec::write(*this);
}

bool TarnStatusText::fromBody(const char *data, int length, TarnStatusText *out)
{
    if (!out || length != Size || !data)
        return false;
    *out = TarnRecordCodec::read<TarnStatusText>(data, length);
    return true;
}

// TarnEventRecord

QByteArray TarnEventRecord::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnEventRecord TarnEventRecord::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnEventRecord>(data, length);
}

// TarnServerState

QByteArray TarnServerState::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnServerState TarnServerState::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnServerState>(data, length);
}

// TarnOutputRecord

QByteArray TarnOutputRecord::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnOutputRecord TarnOutputRecord::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnOutputRecord>(data, length);
}

// TarnPtzRecord

QByteArray TarnPtzRecord::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnPtzRecord TarnPtzRecord::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnPtzRecord>(data, length);
}

// TarnEncodingRecord

QByteArray TarnEncodingRecord::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnEncodingRecord TarnEncodingRecord::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnEncodingRecord>(data, length);
}

// TarnCodecRecord

QByteArray TarnCodecRecord::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnCodecRecord TarnCodecRecord::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnCodecRecord>(data, length);
}

// TarnPictureSizeRecord

QByteArray TarnPictureSizeRecord::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnPictureSizeRecord TarnPictureSizeRecord::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnPictureSizeRecord>(data, length);
}

// TarnFrameHeader

QByteArray TarnFrameHeader::toBytes() const
{
    return TarnRecordCodec::write(*this);
}

TarnFrameHeader TarnFrameHeader::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnFrameHeader>(data, length);
}

// TarnArchiveFrameHeader

QByteArray TarnArchiveFrameHeader::toBytes() const
{
    return TarnRecordCodec::write(*this);
}

TarnArchiveFrameHeader TarnArchiveFrameHeader::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnArchiveFrameHeader>(data, length);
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
