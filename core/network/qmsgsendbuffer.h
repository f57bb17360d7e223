#pragma once

#include <QtCore/QtGlobal>

#include <memory>

// The send ring of a message socket: one allocation, frames appended at the
// write position and written to the stream from the read position, one
// contiguous region at a time. A frame is never split across the end of the
// storage: when it does not fit behind the write position, the write
// position wraps to the start, and the bytes written after the wrap become
// readable once everything before it has been consumed.
//
// The write position never catches up with the read position from behind
// while bytes are buffered, so equal positions always mean an empty buffer.
// Not thread-safe (network thread only).
class QMsgSendBuffer
{
public:
    explicit QMsgSendBuffer(qint64 capacity);

    QMsgSendBuffer(const QMsgSendBuffer &) = delete;
    QMsgSendBuffer &operator=(const QMsgSendBuffer &) = delete;

    // Prepares room for `n` contiguous bytes at the write position; false
    // when they do not fit.
    bool reserve(qint64 n);
    // Copies `n` bytes in; only after a successful reserve covering them.
    void append(const char *bytes, qint64 n);
    // Drops `n` bytes that have been written from the read position.
    void consume(qint64 n);

    qint64 capacity() const { return m_capacity; }
    qint64 used() const { return m_used; }
    // Bytes that can be written in one piece starting at readPointer.
    qint64 readable() const { return m_readable; }
    const char *readPointer() const { return m_read; }

    // Offsets from the storage start (diagnostics and tests).
    qint64 readOffset() const { return m_read - m_storage.get(); }
    qint64 writeOffset() const { return m_write - m_storage.get(); }

private:
    qint64 m_capacity;
    qint64 m_used = 0;
    qint64 m_readable = 0;
    std::unique_ptr<char[]> m_storage;
    char *m_read;
    char *m_write;
};
