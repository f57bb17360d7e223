/*
 * Turns the simulator's values into frame bodies and received bodies back into values, low byte
 * first. Senders start from a zero-filled body of fixed size and set only some fields, so bytes
 * they don't name go out as zero; map arrays and coded pictures are appended behind it. Readers
 * fetch numbers through one function that checks the body's end, so a short body gives zeros or
 * shorter texts instead of failing.
 */
#include "tools/tarnsim/tarnsimwire.h"

namespace {

// A body being built: zero bytes of a fixed size, values poked at offsets.
class Body
{
public:
    explicit Body(int size) : m_bytes(size, '\0') { }

    // Writes the lowest `bytes` bytes of the value, least significant first: 0x1234 in two bytes
    // becomes 34 12. The field must lie within the size given to the constructor.
    Body &put(int offset, quint64 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            m_bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
        return *this;
    }
    Body &put8(int offset, quint64 value) { return put(offset, value, 1); }
    Body &put16(int offset, quint64 value) { return put(offset, value, 2); }
    Body &put32(int offset, quint64 value) { return put(offset, value, 4); }
    Body &put64(int offset, quint64 value) { return put(offset, value, 8); }

    // The recorder's names: local 8-bit text, NUL-terminated within `width`.
    Body &putName(int offset, int width, const QString &text)
    {
        // One byte less than the field, so that the zero fill leaves a terminator: at most 29
        // bytes of text in a width of 30.
        const QByteArray bytes = text.toLocal8Bit().left(width - 1);
        for (int i = 0; i < bytes.size(); ++i)
            m_bytes[offset + i] = bytes[i];
        return *this;
    }
    // UTF-16LE, at most 127 units in a 256-byte field.
    Body &putUtf16(int offset, const QString &text)
    {
        // 127 units take 254 bytes, which leaves the field's last two as the terminating zero
        // unit.
        const QString units = text.left(127);
        for (int i = 0; i < units.size(); ++i)
            put16(offset + 2 * i, units.at(i).unicode());
        return *this;
    }

    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

quint64 get(const QByteArray &body, int offset, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i) {
        // Bytes past the end add nothing: a body of 34 12 read as four bytes gives 0x1234. The
        // cast through quint8 keeps bytes from 0x80 up from being sign-extended into the higher
        // ones.
        if (offset + i < body.size())
            value |= quint64(quint8(body[offset + i])) << (8 * i);
    }
    return value;
}

QString getLatin1(const QByteArray &body, int offset, int width)
{
    QByteArray text;
    for (int i = offset; i < offset + width && i < body.size() && body[i] != '\0'; ++i)
        text.append(body[i]);
    return QString::fromLatin1(text);
}

// A unit past the body's end reads as zero and so ends the text just as a terminator does.
QString getUtf16(const QByteArray &body, int offset)
{
    QString text;
    for (int i = 0; i < 127; ++i) {
        const auto unit = char16_t(get(body, offset + 2 * i, 2));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

} // namespace

// ---- frames read ----

TarnSimWire::Login TarnSimWire::login(const QByteArray &body)
{
    Login out;
    out.login = getLatin1(body, 0, 30);
    out.password = getLatin1(body, 30, 30);
    out.flag = quint8(get(body, 60, 1));
    return out;
}

TarnSimWire::Login TarnSimWire::relayLogin(const QByteArray &body)
{
    // Each text has a 256-byte field: the name from 0, the login from 262 and the password from
    // 262 + 256 = 518. Byte 261 is skipped.
    Login out;
    out.relayName = getUtf16(body, 0);
    out.relayNumber = quint32(get(body, 256, 4));
    out.flag = quint8(get(body, 260, 1));
    out.login = getUtf16(body, 262);
    out.password = getUtf16(body, 518);
    return out;
}

qint32 TarnSimWire::word(const QByteArray &body, int index)
{
    return qint32(get(body, 4 * index, 4));
}

TarnObjectRequest TarnSimWire::objectRequest(const QByteArray &body)
{
    return {quint8(get(body, 0, 1)), quint8(get(body, 1, 1))};
}

TarnOutputRecord TarnSimWire::outputSwitch(const QByteArray &body)
{
    return {quint8(get(body, 0, 1)), quint8(get(body, 1, 1))};
}

TarnArchiveSeek TarnSimWire::archiveSeek(const QByteArray &body)
{
    TarnArchiveSeek seek;
    seek.time = qint64(get(body, 0, 8));
    seek.channelMask = quint32(get(body, 8, 4));
    seek.streamCode = qint32(get(body, 12, 4));
    seek.requestId = qint32(get(body, 16, 4));
    return seek;
}

TarnArchiveFrameRequest TarnSimWire::archiveFrameRequest(const QByteArray &body)
{
    // Bytes 4 to 7 lie between the two values and are passed over.
    return {qint32(get(body, 0, 4)), qint32(get(body, 8, 4))};
}

TarnMapRequest TarnSimWire::mapRequest(const QByteArray &body)
{
    TarnMapRequest request;
    request.flags = quint32(get(body, 0, 4));
    request.begin = qint64(get(body, 4, 8));
    request.end = qint64(get(body, 12, 8));
    return request;
}

// ---- frames sent ----

QByteArray TarnSimWire::words(const QList<qint32> &values)
{
    Body body(int(values.size()) * 4);
    for (int i = 0; i < values.size(); ++i)
        body.put32(4 * i, quint32(values[i]));
    return body.bytes();
}

QByteArray TarnSimWire::loginReply(const TarnLoginReply &reply)
{
    // The size is the name's offset 36 plus its width 30; the first 8 bytes stay zero.
    return Body(66)
        .put32(8, reply.liveCameraMask)
        .put32(12, reply.archiveCameraMask)
        .put32(16, reply.inputMask)
        .put32(20, reply.outputMask)
        .put32(24, quint32(reply.replyCode))
        .put32(28, quint32(reply.result))
        .put32(32, reply.audioMask)
        .putName(36, 30, reply.recorderName)
        .bytes();
}

QByteArray TarnSimWire::cameraRecord(int channel, quint8 flags, const QString &name)
{
    return Body(35).put8(0, quint8(channel)).put8(1, flags).putName(5, 30, name).bytes();
}

QByteArray TarnSimWire::nameRecord(int index, const QString &name)
{
    return Body(31).put8(0, quint8(index)).putName(1, 30, name).bytes();
}

QByteArray TarnSimWire::audioName(int channel, const QString &name)
{
    return Body(36).put32(0, quint32(channel)).putName(4, 32, name).bytes();
}

QByteArray TarnSimWire::stateMasks(quint32 inputs, quint32 outputs)
{
    return Body(8).put32(0, inputs).put32(4, outputs).bytes();
}

QByteArray TarnSimWire::statusText(const QString &text)
{
    // The text field takes the first 256 bytes; the last 20 stay zero.
    return Body(276).putUtf16(0, text).bytes();
}

QByteArray TarnSimWire::event(qint32 code, qint32 index)
{
    return Body(8).put32(0, quint32(code)).put32(4, quint32(index)).bytes();
}

QByteArray TarnSimWire::serverState(quint32 wordA, quint32 wordB)
{
    return Body(28).put32(0, wordA).put32(8, wordB).bytes();
}

QByteArray TarnSimWire::liveHeader(const TarnFrameHeader &header)
{
    // Packed without alignment: the 4-byte lengths sit at 10 and 17, and the header ends right
    // behind the second, at 21.
    return Body(21)
        .put64(0, quint64(header.time))
        .put16(8, header.frameNumber)
        .put32(10, quint32(header.metaLength))
        .put8(14, header.channel)
        .put8(15, header.flags)
        .put8(16, header.reserved)
        .put32(17, quint32(header.payloadLength))
        .bytes();
}

QByteArray TarnSimWire::archiveRange(qint64 begin, qint64 end)
{
    return Body(20).put64(4, quint64(begin)).put64(12, quint64(end)).bytes();
}

QByteArray TarnSimWire::seekReply(qint64 found, qint32 requestId)
{
    return Body(40).put64(8, quint64(found)).put32(32, quint32(requestId)).bytes();
}

QByteArray TarnSimWire::archiveHeader(const TarnArchiveFrameHeader &header)
{
    return Body(64)
        .put32(0, header.channel)
        .put64(16, quint64(header.time))
        .put64(32, quint64(header.position))
        .put32(40, quint32(header.metaLength))
        .put32(44, quint32(header.requestId))
        .put32(48, quint32(header.frameNumber))
        .put32(52, quint32(header.kind))
        .put32(56, quint32(header.payloadLength))
        .bytes();
}

QByteArray TarnSimWire::recordingMap(const TarnRecordingMap &map)
{
    // The arrays are joined in order, so their counts tell where each one ends. Counts are in
    // coded words, not cells, while the length at 44 is in bytes: arrays of 6, 0 and 0 words give
    // 24.
    const QList<qint32> payload = map.array1 + map.array2 + map.array3;
    return Body(56)
               .put64(0, quint64(map.rangeBegin))
               .put64(8, quint64(map.rangeEnd))
               .put64(16, quint64(map.coveredBegin))
               .put64(24, quint64(map.coveredEnd))
               .put32(32, quint32(map.array1.size()))
               .put32(36, quint32(map.array2.size()))
               .put32(40, quint32(map.array3.size()))
               .put32(44, quint32(4 * payload.size()))
               .put32(48, map.flags)
               .bytes()
        + words(payload);
}

// Cells 0 0 0 5 7 7 become 0x80000003 0, then 1 5, then 0x80000002 7. The top bit marks a repeat
// count followed by its one value; a count without it is followed by that many literal values.
// Empty input gives an empty list.
QList<qint32> TarnSimWire::runLengthCode(const QList<qint32> &cells)
{
    QList<qint32> out;
    QList<qint32> literal;
    auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        out.append(qint32(literal.size()));
        out.append(literal);
        literal.clear();
    };
    qsizetype i = 0;
    while (i < cells.size()) {
        qsizetype end = i + 1;
        while (end < cells.size() && cells[end] == cells[i])
            ++end;
        if (end - i >= 2) {
            // The literals gathered so far stand before this run, so they must go out first to
            // keep the cells in order.
            flushLiteral();
            out.append(qint32(0x80000000u | quint32(end - i)));
            out.append(cells[i]);
        } else {
            literal.append(cells[i]);
        }
        i = end;
    }
    // Single cells at the end of the list have no later run to flush them.
    flushLiteral();
    return out;
}

QByteArray TarnSimWire::mediaPart(int format, int width, int height, const QByteArray &coded)
{
    // The size unit is 16 pixels when both sides allow it, else 8 (flag 0x80).
    const bool unit16 = width % 16 == 0 && height % 16 == 0;
    // At 1920 by 1080 in format 5 the height isn't a multiple of 16, so the unit is 8: code 0x85,
    // 135 rows, 240 columns and a check byte of 133 + 135 + 240 = 508, cut to 252. Sides must be
    // multiples of 8 and at most 255 units long to be given exactly.
    const int unit = unit16 ? 16 : 8;
    const quint8 code = quint8((format & 0x7F) | (unit16 ? 0x00 : 0x80));
    const auto rows = quint8(height / unit);
    const auto columns = quint8(width / unit);
    const auto check = quint8(code + rows + columns);
    return Body(8).put8(0, check).put8(1, code).put8(2, rows).put8(3, columns).bytes() + coded;
}

QByteArray TarnSimWire::metadata(const QStringList &lines)
{
    // No lines travel as one zero unit.
    const QString text = lines.isEmpty() ? QString(QChar(0)) : lines.join(QLatin1Char('|'));
    QByteArray bytes;
    for (const QChar unit : text) {
        bytes.append(char(unit.unicode() & 0xFF));
        bytes.append(char(unit.unicode() >> 8));
    }
    // The position is cut to 8 bits, so the mask repeats every 256 bytes. The letter A, 41 00,
    // becomes 1B 5B at the start. Applying the same mask again restores the text.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(quint8(bytes[i]) ^ quint8(quint8(i) ^ 0x5A));
    return bytes;
}
