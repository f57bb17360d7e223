/*
 * Keeps a protocol body as a fixed-size byte array and moves little-endian numbers and text fields
 * between it and C++ values. The size is set at construction and the accessors check their offsets
 * against it instead of growing the array. Signed and floating-point accessors pass through the
 * unsigned or 64-bit ones and so inherit their range check. Text fields are cut to their width in
 * both directions, and decodeText8 works on loose bytes, so code without a record can use it too.
 */
#include "plugins/tarn/tarnrecord.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QtEndian>
#include <QtCore5Compat/QTextCodec>

#include <cstring>

TarnRecord::TarnRecord(int size) : m_bytes(qMax(0, size), '\0') {}

TarnRecord TarnRecord::fromBody(const char *data, int length, int size)
{
    TarnRecord record(size);
    // A 10-byte body for a 35-byte record copies 10 bytes; the other 25 keep the zeros from the
    // constructor.
    if (data && length > 0)
        std::memcpy(record.m_bytes.data(), data, size_t(qMin(length, record.size())));
    return record;
}

TarnRecord TarnRecord::fromBody(const QByteArray &body, int size)
{
    return fromBody(body.constData(), int(body.size()), size);
}

bool TarnRecord::fits(int offset, int width) const
{
    // Subtracting the width avoids the overflow that offset + width could hit. With size 8 and
    // width 4, offset 4 is the last one accepted; a width above the size makes the limit negative,
    // so no offset fits.
    return offset >= 0 && width >= 0 && offset <= size() - width;
}

quint8 TarnRecord::u8(int offset) const
{
    return fits(offset, 1) ? quint8(m_bytes.at(offset)) : 0;
}

quint16 TarnRecord::u16(int offset) const
{
    return fits(offset, 2) ? qFromLittleEndian<quint16>(m_bytes.constData() + offset) : 0;
}

qint16 TarnRecord::i16(int offset) const
{
    return qint16(u16(offset));
}

quint32 TarnRecord::u32(int offset) const
{
    return fits(offset, 4) ? qFromLittleEndian<quint32>(m_bytes.constData() + offset) : 0;
}

qint32 TarnRecord::i32(int offset) const
{
    return qint32(u32(offset));
}

qint64 TarnRecord::i64(int offset) const
{
    return fits(offset, 8) ? qFromLittleEndian<qint64>(m_bytes.constData() + offset) : 0;
}

double TarnRecord::f64(int offset) const
{
    const quint64 bits = quint64(i64(offset));
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void TarnRecord::setU8(int offset, quint8 value)
{
    if (fits(offset, 1))
        m_bytes[offset] = char(value);
}

void TarnRecord::setU16(int offset, quint16 value)
{
    if (fits(offset, 2))
        qToLittleEndian(value, m_bytes.data() + offset);
}

void TarnRecord::setU32(int offset, quint32 value)
{
    if (fits(offset, 4))
        qToLittleEndian(value, m_bytes.data() + offset);
}

void TarnRecord::setI32(int offset, qint32 value)
{
    setU32(offset, quint32(value));
}

void TarnRecord::setI64(int offset, qint64 value)
{
    if (fits(offset, 8))
        qToLittleEndian(value, m_bytes.data() + offset);
}

void TarnRecord::setF64(int offset, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    setI64(offset, qint64(bits));
}

void TarnRecord::setBytes(int offset, const QByteArray &bytes, int width)
{
    if (offset < 0 || width <= 0 || offset >= size())
        return;
    // Unlike the number setters, which drop a value that does not fit whole, this keeps the part
    // that fits: 10 bytes at offset 30 of a 35-byte record store 5.
    const int count = qMin(qMin(width, int(bytes.size())), size() - offset);
    if (count > 0)
        std::memcpy(m_bytes.data() + offset, bytes.constData(), size_t(count));
}

QByteArray TarnRecord::text8(int offset, int width) const
{
    if (offset < 0 || width <= 0 || offset >= size())
        return {};
    const int limit = qMin(width - 1, size() - offset);
    const char *begin = m_bytes.constData() + offset;
    const void *nul = std::memchr(begin, 0, size_t(limit));
    const int length = nul ? int(static_cast<const char *>(nul) - begin) : limit;
    return QByteArray(begin, length);
}

QString TarnRecord::recorderText(int offset, int width) const
{
    return decodeText8(text8(offset, width));
}

void TarnRecord::setLatin1(int offset, int width, const QString &text)
{
    if (width <= 0)
        return;
    QByteArray bytes = text.left(width - 1).toLatin1();
    bytes.append('\0');
    // The whole field is written so that nothing of an earlier value stays.
    bytes.append(QByteArray(width - int(bytes.size()), '\0'));
    setBytes(offset, bytes, width);
}

void TarnRecord::setLocal8Bit(int offset, int width, const QString &text)
{
    if (width <= 0)
        return;
    QTextCodec *codec = QTextCodec::codecForLocale();
    QByteArray bytes = codec ? codec->fromUnicode(text) : text.toLocal8Bit();
    // The cut comes after encoding because the limit counts bytes, and one character may take
    // several of them in the local code page.
    bytes.truncate(width - 1);
    bytes.append(QByteArray(width - int(bytes.size()), '\0'));
    setBytes(offset, bytes, width);
}

QString TarnRecord::decodeText8(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = nul >= 0 ? bytes.left(nul) : bytes;
    if (QTextCodec *unicode = QTextCodec::codecForUtfText(text, nullptr))
        return unicode->toUnicode(text);
    // Stateless makes a sequence left incomplete at the end count as an error, so such text takes
    // the code page path below.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString runs the decoding; hasError() tells nothing about this text
    // before that.
    const QString decoded = utf8(text);
    if (!utf8.hasError())
        return decoded;
    // Not UTF-8: the recorder's code page. A UTF-8 locale cannot be it (it
    // would show replacement characters), so Windows-1252 stands in then.
    QTextCodec *codec = QTextCodec::codecForLocale();
    if (!codec || codec->mibEnum() == 106)
        codec = QTextCodec::codecForName("windows-1252");
    return codec ? codec->toUnicode(text) : QString::fromLatin1(text);
}
