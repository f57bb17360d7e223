/*
 * Measures the rates of a stream by filling one window while reporting the previous one. Only
 * add() closes a window, so the rate methods also check the clock to notice a stream that has
 * stopped.
 */
#include "core/objects/qmediabitrate.h"

QMediaBitrate::QMediaBitrate()
{
    m_timer.start();
}

qint64 QMediaBitrate::now() const
{
    return m_clock ? m_clock() : m_timer.elapsed();
}

void QMediaBitrate::add(int bytes)
{
    const qint64 t = now();
    // The bound is inclusive: with a window started at 0, a frame at 2000 ms still counts and one
    // at 2001 ms closes it.
    if (t - m_start <= m_windowMs) {
        m_bytes += bytes;
        ++m_frames;
        return;
    }
    // The first frame after the window opens the next one.
    m_start = t;
    m_lastBytes = m_bytes;
    m_lastFrames = m_frames;
    m_bytes = bytes;
    m_frames = 1;
}

bool QMediaBitrate::isStale() const
{
    return now() - m_start > m_windowMs + StaleMs;
}

qint64 QMediaBitrate::bitrate() const
{
    if (isStale())
        return 0;
    // Divides by the nominal window length: 500000 bytes in a 2000 ms window give 250000.
    return qint64(double(m_lastBytes) / (m_windowMs / 1000.0));
}

int QMediaBitrate::frameRate() const
{
    if (isStale())
        return 0;
    return int(double(m_lastFrames) / (m_windowMs / 1000.0));
}

void QMediaBitrate::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // A start time taken from the old clock cannot be compared with the new one; the counters are
    // kept.
    m_start = now();
}
