/*
 * Tests a queue that hands out frames in order of arrival and empties its backlog when a suitable
 * new frame is too far ahead of the oldest one. Whether a frame may do so depends on its format,
 * key flag and time. All frames come from one pool in the fixture, whose count of live frames also
 * shows whether the queue lets go of its references.
 */
#include "core/app/qframequeue.h"

#include "core/app/qmediaframeallocator.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

class QFrameQueueTest : public ::testing::Test
{
protected:
    // The defaults make a coded non-key frame, a kind that does not clear the queue however late
    // it is. The returned pointer holds the only reference.
    QIfPtr<IfFrame> frame(qint64 time, int format = FrameFormat::H264, quint8 key = 0)
    {
        QIfPtr<IfFrame> f;
        EXPECT_TRUE(m_pool.allocate(64, f.put()));
        f->meta()->setTime(time);
        f->meta()->setFormat(format);
        f->meta()->setKeyFrame(key);
        return f;
    }

    // A queue holding coded non-key frames with times 1000, 1100 ... 1400.
    void fillBacklog(QFrameQueue &queue)
    {
        for (qint64 t = 1000; t <= 1400; t += 100)
            queue.push(frame(t));
    }

    // Removes the frame it reports, so it must come after a check of count(). An empty queue gives
    // -1.
    qint64 oldestTime(QFrameQueue &queue)
    {
        QIfPtr<IfFrame> f;
        return queue.pop(f.put()) ? f->meta()->time() : -1;
    }

    // Declared first: destroyed after every frame the queues still hold.
    QMediaFrameAllocator m_pool;
};

TEST_F(QFrameQueueTest, BacklogRule)
{
    struct Case
    {
        const char *name;
        qint64 time;
        int format;
        quint8 key;
        int countAfter; // 5 queued before
    };
    // The gap is measured from the oldest frame, time 1000, with a window of 500. A key frame at
    // 1500 is 500 ahead and joins the others, making 6; at 1501 it replaces them, leaving 1.
    // Pictures and sound need no key flag, and text does not clear the queue even with one.
    const Case cases[] = {
        {"key frame exactly at the window", 1500, FrameFormat::H264, 1, 6},
        {"key frame past the window", 1501, FrameFormat::H264, 1, 1},
        {"coded non-key frame far behind", 9999, FrameFormat::H264, 0, 6},
        {"key-frame kind 2 is not kind 1", 9999, FrameFormat::Mpeg4, 2, 6},
        {"picture without key flag", 1501, FrameFormat::Yuv420, 0, 1},
        {"picture within the window", 1500, FrameFormat::Yuv420, 0, 6},
        {"sound block", 2000, FrameFormat::Audio, 0, 1},
        {"status text marked as key", 9999, FrameFormat::Text, 1, 6},
        {"key frame older than the queue", 0, FrameFormat::H264, 1, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFrameQueue queue;
        fillBacklog(queue);
        queue.push(frame(c.time, c.format, c.key));
        EXPECT_EQ(queue.count(), c.countAfter);
        // The count alone does not tell which frame stayed, so the head is checked too.
        if (c.countAfter == 1)
            EXPECT_EQ(oldestTime(queue), c.time);
        else
            EXPECT_EQ(oldestTime(queue), 1000);
    }
}

TEST_F(QFrameQueueTest, WindowIsTheOwnersChoice)
{
    QFrameQueue queue;
    EXPECT_EQ(queue.window(), 500);
    queue.setWindow(100);
    queue.push(frame(1000));
    queue.push(frame(1100, FrameFormat::H264, 1));
    EXPECT_EQ(queue.count(), 2);
    queue.push(frame(1101, FrameFormat::H264, 1));
    EXPECT_EQ(queue.count(), 1);
}

TEST_F(QFrameQueueTest, ExtremeTimesDoNotOverflow)
{
    QFrameQueue queue;
    queue.push(frame(std::numeric_limits<qint64>::min()));
    // The gap between the two limits does not fit in qint64. A wrapped subtraction would give -1,
    // which looks like a frame inside the window, and the count would be 2.
    queue.push(frame(std::numeric_limits<qint64>::max(), FrameFormat::H264, 1));
    EXPECT_EQ(queue.count(), 1);
    // In the other direction the new frame is older than the head, so nothing is dropped.
    queue.push(frame(std::numeric_limits<qint64>::min(), FrameFormat::H264, 1));
    EXPECT_EQ(queue.count(), 2);
}

TEST_F(QFrameQueueTest, PopHandsOutOldestWithAReference)
{
    QFrameQueue queue;
    // A marker that is never dereferenced; it shows that a failed pop leaves the output alone.
    IfFrame *out = reinterpret_cast<IfFrame *>(0x1);
    EXPECT_FALSE(queue.pop(&out));
    EXPECT_EQ(out, reinterpret_cast<IfFrame *>(0x1));

    QIfPtr<IfFrame> a = frame(1);
    queue.push(a);
    queue.push(frame(2));
    queue.push(frame(3));
    queue.push(nullptr); // ignored
    EXPECT_EQ(queue.count(), 3);
    EXPECT_EQ(a->refCount(), 2);

    QIfPtr<IfFrame> first;
    ASSERT_TRUE(queue.pop(first.put()));
    EXPECT_EQ(first.get(), a.get());
    // The queue passes on its own reference instead of adding one, so the count stays the same.
    EXPECT_EQ(a->refCount(), 2); // ours and the one handed out

    // With no place for the result, the frame with time 2 is still removed and pop reports false.
    EXPECT_FALSE(queue.pop(nullptr)); // dropped
    EXPECT_EQ(queue.count(), 1);
    EXPECT_EQ(oldestTime(queue), 3);
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(QFrameQueueTest, ClearAndDestructionDropEveryFrame)
{
    auto queue = std::make_unique<QFrameQueue>();
    fillBacklog(*queue);
    // The test keeps no pointers of its own, so these five frames live only through the queue.
    EXPECT_EQ(m_pool.frameCount(), 5);
    queue->clear();
    EXPECT_EQ(m_pool.frameCount(), 0);
    fillBacklog(*queue);
    queue.reset();
    EXPECT_EQ(m_pool.frameCount(), 0);
}

} // namespace
