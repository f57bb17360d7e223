/*
 * Encodes values into a fixed buffer behind one advancing position, from which the room left is
 * worked out before each store. Byte arrays and texts send their length through the integer write
 * and then copy their content behind it, so a failure between the two steps leaves the position
 * four bytes further on.
 */
#include "core/messaging/qmsgbinarywriter.h"

#include <QtCore/QtEndian>

#include <cstring>
#include <limits>

QMsgBinaryWriter::QMsgBinaryWriter(char *data, qsizetype size)
    : m_begin(data), m_pos(data), m_end(data + (data && size > 0 ? size : 0))
{ }

// The non-const data() detaches a shared array first, so the bytes land in this array and not in
// copies that shared its storage.
QMsgBinaryWriter::QMsgBinaryWriter(QByteArray &bytes) : QMsgBinaryWriter(bytes.data(), bytes.size())
{ }

bool QMsgBinaryWriter::writeUInt32(quint32 value)
{
    if (remaining() < 4)
        return false;
    qToLittleEndian<quint32>(value, m_pos);
    m_pos += 4;
    return true;
}

bool QMsgBinaryWriter::writeInt64(qint64 value)
{
    if (remaining() < 8)
        return false;
    qToLittleEndian<qint64>(value, m_pos);
    m_pos += 8;
    return true;
}

bool QMsgBinaryWriter::writeBool(bool value)
{
    if (remaining() < 1)
        return false;
    *m_pos++ = value ? 1 : 0;
    return true;
}

bool QMsgBinaryWriter::writeBytes(const QByteArray &value)
{
    const qsizetype length = value.size();
    // A longer array would be cut by its 32-bit length and corrupt the stream.
    if (length > std::numeric_limits<qint32>::max())
        return false;
    if (!writeUInt32(quint32(length)))
        return false;
    if (length > remaining())
        return false;
    if (length > 0)
        std::memcpy(m_pos, value.constData(), size_t(length));
    m_pos += length;
    return true;
}

bool QMsgBinaryWriter::writeString(const QString &value)
{
    const qsizetype units = value.size();
    if (units > std::numeric_limits<qint32>::max())
        return false;
    if (!writeUInt32(quint32(units)))
        return false;
    // Two bytes per unit: "ab" needs 4 + 4 = 8 bytes. With 6 left, the length is stored and this
    // test fails with 2 remaining.
    if (units * 2 > remaining())
        return false;
    if (units > 0)
        qToLittleEndian<char16_t>(value.constData(), units, m_pos);
    m_pos += units * 2;
    return true;
}
