#pragma once

// Fakes shared by the archive tests: a scripted member stream, a recording
// observer and a counter of change notifications.

#include "core/app/ifcallback.h"
#include "core/objects/ifmediastream.h"

#include <gtest/gtest.h>

#include <QtCore/QMutex>

#include <deque>
#include <functional>
#include <vector>

namespace archivetest {

// Counts change notifications, which carry neither object nor value.
class CountingCallback : public QUnknownObject<IfCallback>
{
public:
    void invoke(int, IfUnknownInterface *object, qint64 value) override
    {
        ++calls;
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(value, 0);
    }
    int calls = 0;
};

// Next frame times and positions are set by the test; playNextFrame delivers
// the ready frame and moves to the next scripted time (-1 when none is left).
class FakeMediaStream : public IfMediaStream
{
public:
    explicit FakeMediaStream(qint64 next = -1, qint64 position = -1)
        : m_next(next), m_position(position)
    {}

    bool setObserver(IfMediaStreamObserver *observer) override
    {
        QMutexLocker locker(&lock);
        if (m_observer)
            return false;
        m_observer = observer;
        return true;
    }
    bool removeObserver(IfMediaStreamObserver *observer) override
    {
        QMutexLocker locker(&lock);
        if (!m_observer || m_observer != observer)
            return false;
        m_observer = nullptr;
        return true;
    }
    bool hasObserver() override
    {
        QMutexLocker locker(&lock);
        return m_observer != nullptr;
    }
    qint64 begin() override { return m_begin; }
    qint64 end() override { return m_end; }
    qint64 position() override
    {
        QMutexLocker locker(&lock);
        return m_position;
    }
    void setDirection(int direction) override
    {
        QMutexLocker locker(&lock);
        directions.push_back(direction);
        m_direction = direction;
    }
    int direction() override
    {
        QMutexLocker locker(&lock);
        return m_direction;
    }
    bool seek(qint64 time) override
    {
        QMutexLocker locker(&lock);
        seeks.push_back(time);
        m_next = nextAfterSeek;
        return acceptSeek;
    }
    qint64 nextFrameTime() override
    {
        QMutexLocker locker(&lock);
        return m_next;
    }
    bool playNextFrame() override
    {
        QMutexLocker locker(&lock);
        if (m_next <= 0)
            return false;
        ++plays;
        m_position = m_next;
        m_next = script.empty() ? -1 : script.front();
        if (!script.empty())
            script.pop_front();
        return true;
    }

    void set(qint64 next) { set(next, position()); }
    void set(qint64 next, qint64 position)
    {
        QMutexLocker locker(&lock);
        m_next = next;
        m_position = position;
    }
    void setRange(qint64 begin, qint64 end)
    {
        m_begin = begin;
        m_end = end;
    }
    IfMediaStreamObserver *observer()
    {
        QMutexLocker locker(&lock);
        return m_observer;
    }
    // Tells the observer, as a source does from its own thread.
    bool report()
    {
        IfMediaStreamObserver *o = observer();
        return o && o->streamChanged(this, nextFrameTime());
    }

    QRecursiveMutex lock;
    std::deque<qint64> script;  // next frame times after each played frame
    qint64 nextAfterSeek = 0;   // waiting for data after a seek
    bool acceptSeek = true;
    int plays = 0;
    std::vector<qint64> seeks;
    std::vector<int> directions;

private:
    qint64 m_next;
    qint64 m_position;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    int m_direction = 0;
    IfMediaStreamObserver *m_observer = nullptr;
};

class RecordingObserver : public IfMediaStreamObserver
{
public:
    bool streamChanged(IfMediaStream *stream, qint64 nextFrameTime) override
    {
        {
            QMutexLocker locker(&m_lock);
            m_times.push_back(nextFrameTime);
        }
        if (onChange)
            onChange(stream, nextFrameTime);
        return true;
    }

    std::vector<qint64> times()
    {
        QMutexLocker locker(&m_lock);
        return m_times;
    }
    int calls() { return int(times().size()); }
    void reset()
    {
        QMutexLocker locker(&m_lock);
        m_times.clear();
    }

    std::function<void(IfMediaStream *, qint64)> onChange;

private:
    QMutex m_lock;
    std::vector<qint64> m_times;
};

} // namespace archivetest
