/*
 * Implements a byte ring in which reserve picks the place for a frame, append fills it and consume
 * frees it.
 */
#include "core/network/qmsgsendbuffer.h"

#include <cstring>

QMsgSendBuffer::QMsgSendBuffer(qint64 capacity)
    : m_capacity(capacity), m_storage(new char[size_t(capacity)])
{
    m_read = m_storage.get();
    m_write = m_storage.get();
}

bool QMsgSendBuffer::reserve(qint64 n)
{
    if (n < 0 || n > m_capacity - m_used)
        return false;
    char *const start = m_storage.get();
    char *const end = start + m_capacity;
    if (m_read == m_write) {
        m_read = start;
        m_write = start;
        return true;
    }
    if (m_read < m_write) {
        if (n <= end - m_write)
            return true;
        // Strictly less: the write position must stay behind the read position.
        if (n < m_read - start) {
            m_write = start;
            return true;
        }
        return false;
    }
    return n < m_read - m_write;
}

void QMsgSendBuffer::append(const char *bytes, qint64 n)
{
    if (n <= 0)
        return;
    std::memcpy(m_write, bytes, size_t(n));
    m_write += n;
    m_used += n;
    if (m_write > m_read)
        m_readable += n;
}

void QMsgSendBuffer::consume(qint64 n)
{
    m_readable -= n;
    m_used -= n;
    m_read += n;
    // With capacity 100, read at 40 and write at 90, reserving 20 wraps the write position to 0.
    // Appending leaves 50 readable; consuming those puts read at 90, so it jumps to 0 and the 20
    // wrapped bytes become readable.
    if (m_readable == 0 && m_write < m_read) {
        m_read = m_storage.get();
        m_readable = m_write - m_read;
    }
}
