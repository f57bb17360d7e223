#pragma once

#include "core/app/ifframe.h"
#include "core/app/qifptr.h"

#include <atomic>
#include <deque>

// Frames handed from a producer to a consumer that takes them later, oldest
// first. Backlog rule: when a frame that can be used without the ones before
// it (a key frame of coded video, a picture or a sound block; never a text)
// arrives more than window() milliseconds after the oldest queued frame, the
// queued frames are dropped first, so the consumer jumps forward instead of
// falling further behind.
//
// No lock of its own: the owner guards it with its own lock.
class QFrameQueue
{
public:
    static constexpr int DefaultWindowMs = 500;

    QFrameQueue() = default;
    virtual ~QFrameQueue();

    QFrameQueue(const QFrameQueue &) = delete;
    QFrameQueue &operator=(const QFrameQueue &) = delete;

    int window() const { return m_window; }
    void setWindow(int ms) { m_window = ms; }
    // Test seam: the window of the queues made from now on, on any thread
    // (DefaultWindowMs until set). A test that counts every picture a
    // decoder is handed sets one no backlog reaches.
    static void setDefaultWindow(int ms);

    // Appends the frame with one reference of its own (backlog rule first).
    // A null frame is ignored.
    void push(IfFrame *frame);
    // Removes the oldest frame. With `out` it is handed out with one reference
    // and the answer is true; without, it is dropped and the answer is false.
    // False on an empty queue.
    bool pop(IfFrame **out);

    int count() const { return int(m_frames.size()); }
    bool isEmpty() const { return m_frames.empty(); }
    // Drops every frame.
    void clear();

private:
    bool dropsBacklog(IfFrame *frame);

    static std::atomic<int> s_defaultWindow;
    int m_window = s_defaultWindow.load(std::memory_order_relaxed);
    std::deque<QIfPtr<IfFrame>> m_frames; // oldest first
};
