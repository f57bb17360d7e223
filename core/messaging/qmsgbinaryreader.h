#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Read cursor of the binary record form over a buffer the caller owns and keeps
// alive while the reader is used. Integers are little-endian, booleans one byte,
// byte arrays and texts carry a 32-bit length (texts count UTF-16 units).
//
// Every read checks the bytes it needs against what remains before it touches
// the value: a fixed-size read that does not fit fails and leaves the position
// where it was; a length or count that is negative or claims more than remains
// fails before any storage is sized. After a failure the position is of no use.
// Allocates nothing itself; one record on one thread.
class QMsgBinaryReader
{
public:
    QMsgBinaryReader(const char *data, qsizetype size);
    // Over the whole of `bytes`, which must outlive the reader.
    explicit QMsgBinaryReader(const QByteArray &bytes);
    QMsgBinaryReader(QByteArray &&) = delete;

    // Also serves signed 32-bit and enumerated fields (same four bytes).
    bool readUInt32(quint32 &value);
    bool readInt64(qint64 &value);
    // Any non-zero byte is true.
    bool readBool(bool &value);
    bool readBytes(QByteArray &value);
    bool readString(QString &value);

    qsizetype offset() const { return m_pos - m_begin; }
    qsizetype remaining() const { return m_end - m_pos; }
    bool atEnd() const { return m_pos == m_end; }

private:
    bool readLength(qint32 &length);

    const char *m_begin;
    const char *m_pos;
    const char *m_end;
};
