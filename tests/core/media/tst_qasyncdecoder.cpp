/*
 * Checks how the asynchronous codec queues pushed frames, processes them on a task queue and hands
 * the results to a sink. A test pushes frames, the codec requests a run, the run passes a frame
 * through the probe or a real decoder, and the recording sink keeps what comes out. CountingPool
 * runs tasks on real threads, so those tests hold the probe at its gate and wait for a state
 * before checking it. ManualTaskQueue runs a task only when the test asks, which makes the steps
 * exact.
 */
#include "core/app/qcorethreadpool.h"
#include "core/app/qmediaframeallocator.h"
#include "core/media/ifmediaobject.h"
#include "core/media/qasyncdecoder.h"
#include "tests/core/manualtaskqueue.h"
#include "tests/support/mediatesthelpers.h"

#include <gtest/gtest.h>

#include <QtCore/QMutex>
#include <QtCore/QSemaphore>

#include <atomic>
#include <vector>

namespace {

// The CPU pool as the codec sees it, counting what is handed to it.
class CountingPool : public QUnknownInterface<IfTaskQueue>
{
public:
    CountingPool() { m_pool.setMaxThreadCount(4); }
    // Blocks until running tasks have ended, so that none is still at work when the test's locals
    // go.
    ~CountingPool() override { m_pool.waitForDone(); }

    bool isConcurrent() override { return true; }
    // Goes through post() so that a task is counted whichever way it is handed over.
    bool execute(IfTask *task) override { return post(task); }
    bool post(IfTask *task) override
    {
        // Counted before the hand-over, so a task that starts at once cannot finish while the
        // count still lacks it.
        ++enqueued;
        return m_pool.post(task);
    }
    void waitForDone() { m_pool.waitForDone(); }

    std::atomic<int> enqueued{0};

private:
    QCoreThreadPool m_pool;
};

// Keeps every frame pushed to it, in order; null results are counted apart.
class RecordingSink : public QUnknownObject<IfMediaObjectAsync>
{
public:
    bool push(IfFrame *frame) override
    {
        // Results arrive on pool threads while the test thread polls count().
        QMutexLocker locker(&m_lock);
        if (frame)
            m_frames.emplace_back(frame);
        else
            ++m_nulls;
        return true;
    }
    void clear() override {}

    std::vector<QIfPtr<IfFrame>> frames() const
    {
        QMutexLocker locker(&m_lock);
        return m_frames;
    }
    // Adds null results to the frames, so a wait for a number of results also ends when some runs
    // produced nothing.
    int count() const
    {
        QMutexLocker locker(&m_lock);
        return int(m_frames.size()) + m_nulls;
    }
    int nulls() const
    {
        QMutexLocker locker(&m_lock);
        return m_nulls;
    }

private:
    mutable QMutex m_lock;
    std::vector<QIfPtr<IfFrame>> m_frames;
    int m_nulls = 0;
};

// Passes frames through; records their times, how many runs overlap and,
// when gated, holds each frame until the test releases it.
class ProbeProcessor : public QUnknownInterface<IfMediaObject>
{
public:
    void deleteThis() override { delete this; }
    bool process(IfFrame *in, IfFrame **out) override
    {
        const int now = ++m_active;
        // Raises maxActive to now unless a higher value is already there. A failed exchange
        // reloads seen, so the loop ends once seen reaches now. Two overlapping runs would get 1
        // and 2 and leave 2 behind.
        int seen = maxActive.load();
        while (now > seen && !maxActive.compare_exchange_weak(seen, now)) {}
        // The gate comes after maxActive is raised, so a test can tell that a run is inside the
        // processor while it is held here.
        if (gated)
            gate.acquire();
        {
            QMutexLocker locker(&m_lock);
            m_times.push_back(in->meta()->time());
        }
        --m_active;
        // The same frame leaves as the result, and the receiver of out owns a reference, so one is
        // added for it.
        in->addRef();
        *out = in;
        return true;
    }
    std::vector<qint64> times() const
    {
        QMutexLocker locker(&m_lock);
        return m_times;
    }

    // Not atomic, so it must be set before the first push lets a pool thread read it.
    bool gated = false;
    QSemaphore gate;
    std::atomic<int> maxActive{0};

private:
    std::atomic<int> m_active{0};
    mutable QMutex m_lock;
    std::vector<qint64> m_times;
};

// A codec with the probe as its processor, counting its hook calls.
class ProbeCodec : public QAsyncCodec
{
public:
    ProbeCodec(IfFrameAllocator *pool, IfTaskQueue *queue, IfMediaObjectAsync *sink,
               ProbeProcessor *probe)
        : QAsyncCodec(pool, queue, sink, probe)
    {}
    std::atomic<int> hooks{0};

protected:
    // Tests expect one call for each processed frame, and none for a run that finds the queue
    // empty.
    void beforeProcess() override { ++hooks; }
};

class QAsyncCodecTest : public ::testing::Test
{
protected:
    // The 64 bytes are never filled in, which is enough because the probe reads only the time. The
    // time also identifies the frame in the checks, and key matters where a backlog is dropped.
    QIfPtr<IfFrame> frameAt(qint64 time, bool key = false)
    {
        IfFrame *frame = nullptr;
        EXPECT_TRUE(pool.allocate(64, &frame));
        frame->meta()->setFormat(FrameFormat::H264);
        frame->meta()->setTime(time);
        frame->meta()->setKeyFrame(key ? 1 : 0);
        return QIfPtr<IfFrame>::adopt(frame);
    }

    // Declared before the sink, so it is destroyed after the sink has let go of the frames it
    // recorded.
    QMediaFrameAllocator pool;
    QIfPtr<RecordingSink> sink{new RecordingSink};
};

TEST_F(QAsyncCodecTest, TenPushesEnqueueOneTaskAndRunInOrderOneAtATime)
{
    CountingPool cpu;
    auto *probe = new ProbeProcessor;
    probe->gated = true;
    QIfPtr<ProbeCodec> codec(new ProbeCodec(&pool, &cpu, sink, probe));

    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(codec->push(frameAt(i)));
    // The first run is held in the processor: nothing else was enqueued.
    EXPECT_EQ(cpu.enqueued.load(), 1);
    EXPECT_TRUE(codec->isScheduled());

    // One permit for each frame, so no later run is held.
    probe->gate.release(10);
    ASSERT_TRUE(kivtest::waitUntil([&] { return sink->count() == 10; }, 5000));
    // The tenth result reaches the sink before its run has ended, so the scheduled flag is settled
    // only after this wait.
    cpu.waitForDone();

    // The codec owns the probe, so the raw pointer is good only while codec is alive.
    EXPECT_EQ(probe->times(), (std::vector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(probe->maxActive.load(), 1);
    EXPECT_EQ(codec->hooks.load(), 10);
    // One enqueue by the first push, one by each run that left work behind.
    EXPECT_EQ(cpu.enqueued.load(), 10);
    EXPECT_FALSE(codec->isScheduled());
    const auto out = sink->frames();
    ASSERT_EQ(out.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i]->meta()->time(), i);
}

TEST_F(QAsyncCodecTest, ClearDropsQueuedFramesAndTheRequestedRunGoesIdle)
{
    kivtest::ManualTaskQueue queue(true);
    auto *probe = new ProbeProcessor;
    QIfPtr<ProbeCodec> codec(new ProbeCodec(&pool, &queue, sink, probe));

    codec->push(frameAt(0));
    codec->push(frameAt(1));
    // Two frames wait but only one run is requested, because the second push finds the codec
    // already scheduled.
    ASSERT_EQ(queue.pending(), 1);
    codec->clear();
    EXPECT_EQ(codec->queuedCount(), 0);
    EXPECT_TRUE(codec->isScheduled()); // the requested run stays

    // The run finds an empty queue: it calls no hook, sends not even a null result, and clears the
    // scheduled flag.
    ASSERT_TRUE(queue.runOne());
    EXPECT_EQ(sink->count(), 0);
    EXPECT_EQ(codec->hooks.load(), 0);
    EXPECT_FALSE(codec->isScheduled());
    EXPECT_EQ(queue.pending(), 0);
    EXPECT_EQ(pool.frameCount(), 0); // the dropped frames went back

    // The next push schedules it again.
    codec->push(frameAt(2));
    ASSERT_EQ(queue.pending(), 1);
    ASSERT_TRUE(queue.runOne());
    EXPECT_EQ(probe->times(), std::vector<qint64>{2});
    EXPECT_EQ(queue.pending(), 0);
}

TEST_F(QAsyncCodecTest, FrameInProcessIsNotTouchedByClear)
{
    CountingPool cpu;
    auto *probe = new ProbeProcessor;
    probe->gated = true;
    QIfPtr<ProbeCodec> codec(new ProbeCodec(&pool, &cpu, sink, probe));

    codec->push(frameAt(0));
    // Frame 0 has to be inside the processor first, otherwise clear() could drop it while it is
    // still queued.
    ASSERT_TRUE(kivtest::waitUntil([&] { return probe->maxActive.load() == 1; }, 5000));
    codec->push(frameAt(1));
    codec->clear();
    // Two permits for one expected frame: if frame 1 survived the clear, its run would finish and
    // show up in times() instead of hanging.
    probe->gate.release(2);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !codec->isScheduled(); }, 5000));
    cpu.waitForDone();
    EXPECT_EQ(probe->times(), std::vector<qint64>{0});
    EXPECT_EQ(sink->count(), 1);
}

TEST_F(QAsyncCodecTest, BacklogIsDroppedAtTheNextLateKeyFrame)
{
    kivtest::ManualTaskQueue queue(true);
    auto *probe = new ProbeProcessor;
    QIfPtr<ProbeCodec> codec(new ProbeCodec(&pool, &queue, sink, probe));

    codec->push(frameAt(0, true));
    codec->push(frameAt(40));
    // 600 - 0 exceeds 500 and this is a key frame, so decoding can restart here and the frames at
    // 0 and 40 are dropped.
    codec->push(frameAt(600, true)); // more than 500 ms behind the oldest
    codec->push(frameAt(640));
    // A run that leaves frames behind requests another one, so the queue is drained until nothing
    // is pending.
    while (queue.runOne()) {}
    EXPECT_EQ(probe->times(), (std::vector<qint64>{600, 640}));
}

TEST_F(QAsyncCodecTest, ReleasedCodecLivesUntilItsPendingRunEnds)
{
    kivtest::ManualTaskQueue queue(true);
    auto *probe = new ProbeProcessor;
    {
        QIfPtr<ProbeCodec> codec(new ProbeCodec(&pool, &queue, sink, probe));
        codec->push(frameAt(5));
    }
    // Only the queued task face holds the codec now; the run still delivers,
    // then the codec goes (with its processor) and lets go of the sink.
    ASSERT_TRUE(queue.runOne());
    const auto out = sink->frames();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->meta()->time(), 5);
    // The one reference left is the fixture's own, which shows that the codec has released its
    // reference to the sink.
    EXPECT_EQ(sink->refCount(), 1);
}

TEST_F(QAsyncCodecTest, CodecWithoutProcessorOrQueue)
{
    kivtest::ManualTaskQueue queue(true);
    QIfPtr<QAsyncCodec> bare(new QAsyncCodec(&pool, &queue, sink));
    bare->push(frameAt(0));
    ASSERT_TRUE(queue.runOne());
    EXPECT_EQ(sink->nulls(), 1); // nothing produced: a null result

    // Without a queue no run could ever take the frame, so the push fails and leaves nothing
    // queued. A null frame is accepted, since there is nothing to do for it.
    QIfPtr<QAsyncCodec> stuck(new QAsyncCodec(&pool, nullptr, sink));
    EXPECT_FALSE(stuck->push(frameAt(1)));
    EXPECT_EQ(stuck->queuedCount(), 0);
    EXPECT_TRUE(stuck->push(nullptr));

    // A successful query returns a reference that has to be released. The void pointer must be
    // cast to exactly the interface that was asked for, as each face may lie at a different
    // address in the object.
    void *face = nullptr;
    ASSERT_TRUE(bare->queryInterface(IfTask::IID, &face));
    static_cast<IfTask *>(face)->release();
    ASSERT_TRUE(bare->queryInterface(IfMediaObjectAsync::IID, &face));
    static_cast<IfMediaObjectAsync *>(face)->release();
    // face still holds the pointer from the last query, so the null check below proves that a
    // refused query resets it.
    EXPECT_FALSE(bare->queryInterface(IfMediaObject::IID, &face));
    EXPECT_EQ(face, nullptr);
}

TEST_F(QAsyncCodecTest, DecoderTurnsCodedFramesIntoPicturesInOrder)
{
    const auto packets = kivtest::encodeTestStream(kivtest::TestCodec::H264, 160, 120, 10, 5);
    ASSERT_EQ(packets.size(), 10u);
    CountingPool cpu;
    QIfPtr<QAsyncDecoder> decoder(new QAsyncDecoder(&pool, &cpu, sink));

    for (int i = 0; i < 10; ++i) {
        // The times run from 100 to 109, and the checks below use them to match pictures to
        // packets.
        auto frame = mediatest::codedFrame(pool, packets[i], FrameFormat::H264, 160, 120, 100 + i);
        ASSERT_TRUE(frame);
        decoder->push(frame);
    }
    // Text frames pass through in order with the pictures.
    IfFrame *text = nullptr;
    ASSERT_TRUE(pool.allocateText(&text, QStringLiteral("Camera connected")));
    text->meta()->setTime(200);
    decoder->push(text);
    // Gives up the test's own reference; the codec keeps the queued frame alive until it is
    // delivered.
    text->release();

    // Ten pictures and the text frame make eleven results.
    ASSERT_TRUE(kivtest::waitUntil([&] { return sink->count() == 11; }, 10000));
    cpu.waitForDone();
    EXPECT_EQ(sink->nulls(), 0);
    const auto out = sink->frames();
    ASSERT_EQ(out.size(), 11u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i]->meta()->format(), FrameFormat::Yuv420);
        EXPECT_EQ(out[i]->meta()->width(), 160);
        EXPECT_EQ(out[i]->meta()->time(), 100 + i);
    }
    EXPECT_EQ(out[10]->meta()->format(), FrameFormat::Text);
}

} // namespace
