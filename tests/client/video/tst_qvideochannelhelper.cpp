/*
 * Tests how a helper picks which stream of a channel reaches its observer: the chosen one, or
 * stream 2 until the chosen one has a picture. The helper is built, switched and destroyed on the
 * scheduler's thread through blocking calls, while frames are set from the test thread and
 * delivered over there. Deliveries are therefore recorded under a mutex, and the tests drain the
 * queue before they look at the record.
 */
#include "client/video/qvideochannelhelper.h"
#include "client/video/qvideochannelhelperobserver.h"
#include "core/app/qcorefunction.h"
#include "core/app/qcoretaskscheduler.h"
#include "core/app/qmediaframeallocator.h"
#include "core/objects/qvideochannel.h"

#include "tests/client/video/videotesthelpers.h"
#include "tests/support/kivtest.h"

#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One observer call with the thread it came on, kept so that order and origin can be checked
// afterwards.
struct Delivery
{
    IfFrame *frame; // identity only; not held
    int stream;
    int tile;
    QThread *thread;
};

class HelperRecordingObserver : public QVideoChannelHelperObserver
{
public:
    void frame(IfFrame *frame, int stream, int tile) override
    {
        QMutexLocker locker(&mutex);
        deliveries.push_back({frame, stream, tile, QThread::currentThread()});
    }
    std::vector<Delivery> taken()
    {
        // Hands out a copy, so the caller can index it without holding the lock.
        QMutexLocker locker(&mutex);
        return deliveries;
    }
    size_t count()
    {
        QMutexLocker locker(&mutex);
        return deliveries.size();
    }

    QMutex mutex;
    std::vector<Delivery> deliveries;
};

// Runs a function on a task queue's thread and waits for it.
struct Call
{
    std::function<void()> fn;
    bool run()
    {
        fn();
        return true;
    }
};

class ChannelHelperTest : public ::testing::Test
{
protected:
    void SetUp() override { video.start(); }
    void TearDown() override
    {
        // The helper must go on the video thread, and before stop(), since the blocking call needs
        // that thread running. If a test has reset it already, this does nothing.
        onVideo([&] { helper.reset(); });
        video.stop();
    }

    void onVideo(std::function<void()> fn)
    {
        // The call object and whatever the lambda captures by reference live on this stack, which
        // is sound because call() returns after run() has finished.
        Call call{std::move(fn)};
        QCoreFunction(&video).call(&call, &Call::run);
    }

    void makeHelper(int stream, bool fastStart, int tile = 3)
    {
        onVideo([&] {
            helper = std::make_unique<QVideoChannelHelper>(&observer, channel.get(), &video, tile,
                                                           fastStart);
            helper->setStream(stream);
        });
    }

    QIfPtr<IfFrame> picture(qint64 time = 0)
    {
        auto frame = videotest::makePicture(&pool, 8, 8, [](int, int) { return videotest::Yuv{}; });
        frame->meta()->setTime(time);
        return frame;
    }

    // Waits until the video thread has run everything queued so far.
    void drain()
    {
        onVideo([] {});
    }

    QMediaFrameAllocator pool;
    QCoreTaskScheduler video;
    QIfPtr<QVideoChannel> channel{new QVideoChannel(nullptr, QStringLiteral("video..live..0..tarn.001..0"))};
    // Declared before the helper, which is given its address, so it is destroyed later.
    HelperRecordingObserver observer;
    std::unique_ptr<QVideoChannelHelper> helper;
};

} // namespace

TEST_F(ChannelHelperTest, LiveTileShowsStreamTwoUntilTheFirstPictureOfItsOwnStream)
{
    makeHelper(0, true);
    EXPECT_TRUE(channel->hasDecodedSubscribers(2));
    EXPECT_FALSE(channel->hasDecodedSubscribers(0)); // the display subscribes the chosen stream

    auto a = picture(), b = picture(), c = picture(), d = picture(), e = picture();
    auto text = videotest::makeText(&pool, QStringLiteral("Camera connected"));
    // Six frames give four deliveries: a, b, c and e. The text on stream 0 does not end the fast
    // start, because a text is not a picture; c does.
    channel->setDecodedFrame(2, a);
    channel->setDecodedFrame(0, text); // withheld while stream 2 is shown
    channel->setDecodedFrame(2, b);
    channel->setDecodedFrame(0, c); // ends the fast start
    channel->setDecodedFrame(2, d); // no longer followed
    channel->setDecodedFrame(0, e);
    drain();

    const auto got = observer.taken();
    // Asserted, because the loop indexes arrays of four entries.
    ASSERT_EQ(got.size(), 4u);
    const IfFrame *expected[] = {a.get(), b.get(), c.get(), e.get()};
    const int streams[] = {2, 2, 0, 0};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].frame, expected[i]) << i;
        EXPECT_EQ(got[i].stream, streams[i]) << i;
        EXPECT_EQ(got[i].tile, 3);
        EXPECT_EQ(got[i].thread, &video);
    }
    EXPECT_FALSE(helper->usingStream2());
    EXPECT_FALSE(channel->hasDecodedSubscribers(2));
}

TEST_F(ChannelHelperTest, ArchiveTileNeverTakesStreamTwo)
{
    makeHelper(0, false);
    EXPECT_FALSE(channel->hasDecodedSubscribers(2));
    // With no fast start there is nothing to withhold a text for, so it is delivered, and the
    // picture on stream 2 is ignored.
    auto text = videotest::makeText(&pool, QStringLiteral("No archive"));
    channel->setDecodedFrame(2, picture());
    channel->setDecodedFrame(0, text);
    drain();
    const auto got = observer.taken();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].frame, text.get());
    EXPECT_EQ(got[0].stream, 0);
}

TEST_F(ChannelHelperTest, TileOnStreamTwoMakesNoSubscriptionOfItsOwn)
{
    makeHelper(2, true);
    // Stream 2 is the chosen stream here, so subscribing it is left to the display, as for stream
    // 0 above.
    EXPECT_FALSE(channel->hasDecodedSubscribers(2));
    EXPECT_FALSE(helper->usingStream2());
    auto frame = picture();
    channel->setDecodedFrame(2, frame);
    drain();
    ASSERT_EQ(observer.count(), 1u);
    EXPECT_EQ(observer.taken()[0].stream, 2);
}

TEST_F(ChannelHelperTest, SwitchingStreamsReleasesTheFastStartAndDropsStaleFrames)
{
    makeHelper(0, true);
    ASSERT_TRUE(channel->hasDecodedSubscribers(2));
    // Both switches run in one job, so the state between them is checked on the thread that
    // changes it.
    onVideo([&] {
        helper->setStream(0); // the current stream: nothing changes
        EXPECT_TRUE(helper->usingStream2());
        helper->setStream(2);
    });
    EXPECT_FALSE(channel->hasDecodedSubscribers(2));
    EXPECT_FALSE(helper->usingStream2());
    auto two = picture();
    channel->setDecodedFrame(0, picture()); // stream 0 is no longer followed
    channel->setDecodedFrame(2, two);
    drain();
    ASSERT_EQ(observer.count(), 1u);
    EXPECT_EQ(observer.taken()[0].frame, two.get());

    onVideo([&] { helper->setStream(1); });
    EXPECT_TRUE(channel->hasDecodedSubscribers(2)); // waiting for stream 1 again
    onVideo([&] { helper.reset(); });
    EXPECT_FALSE(channel->hasDecodedSubscribers(2));
    EXPECT_EQ(channel->refCount(), 1); // the helper's reference is gone
}

TEST_F(ChannelHelperTest, BacklogOlderThanHalfASecondIsDropped)
{
    makeHelper(2, true);
    QSemaphore gate;
    QSemaphore blocked;
    // execute() does not wait, so this object and both semaphores must outlive the job; the drain
    // below returns after it has ended.
    Call hold{[&] {
        blocked.release();
        gate.acquire();
    }};
    QCoreFunction(&video).execute(&hold, &Call::run);
    blocked.acquire(); // the video thread is busy now

    // Times are in milliseconds: 1600 - 1000 = 600 exceeds 500, so both old pictures go. 1700 is
    // 100 after fresh, so both of these stay.
    auto old1 = picture(1000), old2 = picture(1100), fresh = picture(1600), next = picture(1700);
    channel->setDecodedFrame(2, old1);
    channel->setDecodedFrame(2, old2);
    channel->setDecodedFrame(2, fresh); // 600 ms after the oldest: the backlog goes
    channel->setDecodedFrame(2, next);
    gate.release();
    drain();

    const auto got = observer.taken();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].frame, fresh.get());
    EXPECT_EQ(got[1].frame, next.get());
}

TEST_F(ChannelHelperTest, ClientIdsAreDistinct)
{
    makeHelper(0, true);
    const int first = helper->clientId();
    // The new helper is built before the assignment destroys the first, so the two exist side by
    // side for a moment.
    makeHelper(0, true);
    EXPECT_NE(helper->clientId(), first);
}
