#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QtGlobal>

#include <functional>

// Byte and frame counters of a coded stream over fixed windows of WindowMs.
// The rates are those of the last complete window; a meter whose current
// window began more than WindowMs + StaleMs ago reports 0. Not thread-safe:
// its owner guards it.
class QMediaBitrate
{
public:
    static constexpr int WindowMs = 2000;
    static constexpr int StaleMs = 1000;

    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    QMediaBitrate();
    virtual ~QMediaBitrate() = default;

    // Counts one frame of `bytes` bytes.
    void add(int bytes);
    // Bytes per second.
    qint64 bitrate() const;
    // Frames per second.
    int frameRate() const;

    // Replaces the built-in timer (for tests); the current window restarts
    // at the new clock's present.
    void setClock(Clock clock);

private:
    qint64 now() const;
    bool isStale() const;

    int m_frames = 0;
    int m_lastFrames = 0;
    qint64 m_bytes = 0;
    qint64 m_lastBytes = 0;
    qint64 m_start = 0;
    int m_windowMs = WindowMs;
    QElapsedTimer m_timer;
    Clock m_clock;
};
