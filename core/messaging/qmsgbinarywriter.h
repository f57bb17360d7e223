#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Write cursor of the binary record form over a buffer the caller owns, sized
// exactly by the record's size operation. Every write checks that its bytes fit
// between the position and the end; a fixed-size write that does not fit writes
// nothing. A byte array or text stores its length first and then fails when the
// content does not fit; the caller then discards the buffer. A length that does
// not fit the 32-bit field fails before anything is written.
// Allocates nothing; one record on one thread.
class QMsgBinaryWriter
{
public:
    QMsgBinaryWriter(char *data, qsizetype size);
    // Over the whole of `bytes` (the caller sizes it first).
    explicit QMsgBinaryWriter(QByteArray &bytes);

    // Also serves signed 32-bit and enumerated fields (two's complement).
    bool writeUInt32(quint32 value);
    bool writeInt64(qint64 value);
    // Written as 0 or 1.
    bool writeBool(bool value);
    bool writeBytes(const QByteArray &value);
    // The count of UTF-16 units, then the units; empty and null alike.
    bool writeString(const QString &value);

    qsizetype offset() const { return m_pos - m_begin; }
    qsizetype remaining() const { return m_end - m_pos; }
    bool atEnd() const { return m_pos == m_end; }

private:
    char *m_begin;
    char *m_pos;
    char *m_end;
};
