/*
 * Decodes values from a caller's buffer by moving one position forward. A read compares the bytes
 * it needs with what remains, then converts and advances, so calls have to follow the order in
 * which the values were written. Byte arrays and texts get their length through a shared helper
 * and check it before they build a value.
 */
#include "core/messaging/qmsgbinaryreader.h"

#include <QtCore/QtEndian>

#include <cstring>

QMsgBinaryReader::QMsgBinaryReader(const char *data, qsizetype size)
    : m_begin(data), m_pos(data), m_end(data + (data && size > 0 ? size : 0))
{ }

QMsgBinaryReader::QMsgBinaryReader(const QByteArray &bytes)
    : QMsgBinaryReader(bytes.constData(), bytes.size())
{ }

bool QMsgBinaryReader::readUInt32(quint32 &value)
{
    if (remaining() < 4)
        return false;
    value = qFromLittleEndian<quint32>(m_pos);
    m_pos += 4;
    return true;
}

bool QMsgBinaryReader::readInt64(qint64 &value)
{
    if (remaining() < 8)
        return false;
    value = qFromLittleEndian<qint64>(m_pos);
    m_pos += 8;
    return true;
}

bool QMsgBinaryReader::readBool(bool &value)
{
    if (remaining() < 1)
        return false;
    value = *m_pos != 0;
    ++m_pos;
    return true;
}

// Reinterprets the four bytes as signed, so FF FF FF FF gives -1. It accepts that value; both
// callers test for a negative length themselves.
bool QMsgBinaryReader::readLength(qint32 &length)
{
    quint32 raw = 0;
    if (!readUInt32(raw))
        return false;
    length = qint32(raw);
    return true;
}

bool QMsgBinaryReader::readBytes(QByteArray &value)
{
    qint32 length = 0;
    if (!readLength(length))
        return false;
    // Checked before the array is sized: a damaged length never allocates.
    if (length < 0 || length > remaining())
        return false;
    value = QByteArray(m_pos, length);
    m_pos += length;
    return true;
}

bool QMsgBinaryReader::readString(QString &value)
{
    qint32 units = 0;
    if (!readLength(units))
        return false;
    // Widened before doubling: 0x7FFFFFFF units need 4294967294 bytes, more than a 32-bit int
    // holds.
    const qint64 bytes = qint64(units) * 2;
    if (units < 0 || bytes > remaining())
        return false;
    // An empty text comes back as a null QString, even when the one written was empty but not
    // null.
    if (units == 0) {
        value = QString();
        return true;
    }
    QString text(units, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(m_pos, units, text.data());
    value = std::move(text);
    m_pos += bytes;
    return true;
}
