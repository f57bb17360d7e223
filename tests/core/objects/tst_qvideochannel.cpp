/*
 * Tests a camera channel with its streams, which carry status pictures, decoded pictures and coded
 * frames from a provider to subscribers. Attaching or detaching a provider replaces the last
 * picture of the streams with a status text drawn into a frame from the application's allocator.
 * Clients subscribe to a stream with a size, and the channel reports the combined size and the
 * demand back to the provider side. The last picture is kept with one reference, whereas coded
 * frames are counted for statistics and passed on. Writers and readers may use a stream from
 * different threads, which the last test puts under load.
 */
#include "core/app/qmediaframeallocator.h"
#include "core/objects/qvideochannel.h"
#include "tests/core/objects/objecttesthelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace objecttest;

namespace {

class QVideoChannelTest : public ::testing::Test
{
protected:
    QIfPtr<QVideoChannel> makeChannel(const QString &name = QStringLiteral("video..live..0..tarn.001..4"))
    {
        return QIfPtr<QVideoChannel>(new QVideoChannel(&app, name));
    }

    // The text of the stream's last picture, or "<none>".
    static QString picture(IfVideoStream *stream)
    {
        // lastFrame hands out a reference with the frame, and adopt makes sure it is returned on
        // both paths below. Status texts have the format Text, so a real picture comes back as its
        // format number instead.
        IfFrame *frame = nullptr;
        if (!stream->lastFrame(&frame))
            return QStringLiteral("<none>");
        auto held = QIfPtr<IfFrame>::adopt(frame);
        if (frame->meta()->format() != FrameFormat::Text)
            return QStringLiteral("<format %1>").arg(frame->meta()->format());
        return frameText(frame);
    }

    QIfPtr<IfFrame> codedFrame(int bytes, int format = FrameFormat::H264)
    {
        IfFrame *frame = nullptr;
        EXPECT_TRUE(pool.allocate(bytes, &frame));
        frame->meta()->setFormat(format);
        return QIfPtr<IfFrame>::adopt(frame);
    }

    QIfPtr<IfFrame> pictureFrame(int width, int height)
    {
        IfFrame *frame = nullptr;
        EXPECT_TRUE(pool.allocatePicture(&frame, width, height, 16));
        return QIfPtr<IfFrame>::adopt(frame);
    }

    // Declared before app, which stores its address. Members are destroyed in reverse order, so
    // the pool outlives the application object that points to it.
    QMediaFrameAllocator pool;
    kivtest::FakeApp app{{.frameAllocator = &pool}};
};

TEST_F(QVideoChannelTest, NewChannelShowsNotConnectedOnEveryStream)
{
    auto channel = makeChannel();
    EXPECT_EQ(channel->name(), QStringLiteral("C5"));
    EXPECT_EQ(channel->streamCount(), 3);
    // Four streams exist although the stream count is 3: index 3 is valid and shows the status
    // text too. The count therefore must not be used as the bound for stream().
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(channel->stream(i), nullptr);
        EXPECT_EQ(picture(channel->stream(i)), QStringLiteral("Camera not connected"));
    }
    EXPECT_EQ(makeChannel(QStringLiteral("video.cam"))->name(), QStringLiteral("C1"));

    // Past the last stream.
    EXPECT_EQ(channel->stream(4), nullptr);
    EXPECT_FALSE(channel->hasSubscribers(4));
    EXPECT_FALSE(channel->hasDecodedSubscribers(4));
    EXPECT_FALSE(channel->hasCodedSubscribers(4));
    EXPECT_EQ(channel->requestedSize(4), QSize(-1, -1));
    // These calls have no result to compare. An index past the end simply has to be ignored
    // without reaching a stream.
    channel->setDecodedFrame(4, nullptr);
    channel->setCodedFrame(4, nullptr);
    channel->setStreamFlag(4, true);
}

TEST_F(QVideoChannelTest, AttachShowsConnectedAndDetachResets)
{
    auto channel = makeChannel();
    RecordingProvider provider;
    RecordingProvider other;
    Watch pictures(channel->stream(2)->frameNotify());
    Watch connection(channel->connectionNotify());

    ASSERT_TRUE(channel->attach(&provider));
    EXPECT_EQ(connection->count(), 1);
    // An attach sets one status picture per stream, so the watch on stream 2 counts one.
    EXPECT_EQ(pictures->count(), 1);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(picture(channel->stream(i)), QStringLiteral("Camera connected"));

    // A refused attach changes no picture.
    EXPECT_FALSE(channel->attach(&other));
    EXPECT_EQ(pictures->count(), 1);

    channel->setName(QStringLiteral("Parking"));
    channel->setCameraType(2);
    channel->setStateBitA(1);
    channel->setStateValid(1);
    channel->setStateBitB(true);
    channel->setStreamFlag(0, true);
    channel->setStreamFlag(3, true);
    channel->setPresetName(1, QStringLiteral("Gate"));
    // The watches start after the values have been set, so each count of 1 below is the change
    // made by detach.
    Watch bitA(channel->cameraTypeNotify());
    Watch bitB(channel->stateBitBNotify());
    Watch flag0(channel->stream(0)->flagNotify());

    ASSERT_TRUE(channel->detach());
    EXPECT_EQ(connection->count(), 2);
    EXPECT_FALSE(channel->isConnected());
    // Detach leaves the name empty and does not bring back the default "C5".
    EXPECT_EQ(channel->name(), QString());
    EXPECT_EQ(channel->cameraType(), 0);
    EXPECT_EQ(channel->stateBitA(), 0);
    EXPECT_FALSE(channel->stateBitB());
    // The 2 was stored by setCameraType and is read by stateValid. It survives the detach along
    // with the preset names, while the values stored by setStateBitA and setStateValid return to
    // 0.
    EXPECT_EQ(channel->stateValid(), 2); // the camera type stays
    EXPECT_EQ(channel->presetName(1), QStringLiteral("Gate"));
    EXPECT_EQ(bitA->count(), 1);
    EXPECT_EQ(bitB->count(), 1);
    EXPECT_EQ(flag0->count(), 1);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_FALSE(channel->stream(i)->flag());
        EXPECT_EQ(picture(channel->stream(i)), QStringLiteral("Camera not connected"));
    }
    EXPECT_FALSE(channel->detach());
}

// The stored count is held between 1 and 3, so 7 becomes 3 and -5 becomes 1. A value out of range
// still returns true; false means that a provider is attached and nothing was changed.
TEST_F(QVideoChannelTest, StreamCountIsClampedAndFixedWhileAttached)
{
    auto channel = makeChannel();
    RecordingProvider provider;
    const struct
    {
        int requested;
        int stored;
    } cases[] = {{7, 3}, {0, 1}, {-5, 1}, {2, 2}, {3, 3}, {1, 1}, {4, 3}};
    for (const auto &c : cases) {
        EXPECT_TRUE(channel->setStreamCount(c.requested));
        EXPECT_EQ(channel->streamCount(), c.stored) << c.requested;
    }
    channel->attach(&provider);
    EXPECT_FALSE(channel->setStreamCount(2));
    EXPECT_EQ(channel->streamCount(), 3);
    channel->detach();
    EXPECT_EQ(channel->streamCount(), 3);
}

// Setters and getters do not pair up by name. The value of setStateBitA is read by cameraType,
// that of setStateValid by stateBitA, and that of setCameraType by stateValid. Callers depend on
// this crossing, so renaming or straightening one side changes what they read.
TEST_F(QVideoChannelTest, StateValuesAreReadThroughTheirCrossedGetters)
{
    auto channel = makeChannel();
    Watch cameraType(channel->cameraTypeNotify());
    Watch bitB(channel->stateBitBNotify());

    channel->setStateBitA(1);
    // Setting the same value again must not notify, which the counts of 1 at the end confirm.
    channel->setStateBitA(1);
    channel->setStateValid(2);
    channel->setCameraType(3);
    channel->setStateBitB(true);
    channel->setStateBitB(true);

    EXPECT_EQ(channel->cameraType(), 1);
    EXPECT_EQ(channel->stateBitA(), 2);
    EXPECT_EQ(channel->stateValid(), 3);
    EXPECT_TRUE(channel->stateBitB());
    EXPECT_EQ(cameraType->count(), 1);
    EXPECT_EQ(bitB->count(), 1);
}

TEST_F(QVideoChannelTest, PresetNames)
{
    auto channel = makeChannel();
    channel->setPresetName(3, QStringLiteral("Door"));
    channel->setPresetName(1, QStringLiteral("Gate"));
    channel->setPresetName(3, QStringLiteral("Back door"));
    // Removing a number that was not set is harmless.
    channel->removePresetName(9);
    EXPECT_EQ(channel->presetName(3), QStringLiteral("Back door"));
    EXPECT_EQ(channel->presetName(2), QString());
    // The keys come back sorted, although 3 was set before 1.
    EXPECT_EQ(channel->presetNames().keys(), (QList<int>{1, 3}));
    channel->removePresetName(1);
    EXPECT_EQ(channel->presetNames().size(), 1);
}

TEST_F(QVideoChannelTest, WithoutAFramePoolThePicturesAreCleared)
{
    QIfPtr<QVideoChannel> channel(new QVideoChannel(nullptr, QString()));
    EXPECT_EQ(picture(channel->stream(0)), QStringLiteral("<none>"));
    RecordingProvider provider;
    Watch pictures(channel->stream(0)->frameNotify());
    channel->attach(&provider);
    // With no allocator there is no status text to show. The stream is still announced, with a
    // null object, so clients learn that the old picture is gone.
    EXPECT_EQ(pictures->count(), 1);
    EXPECT_EQ(pictures->lastObject(), nullptr);
}

// The channel asks for a size that covers its subscribers on both axes, counting decoded and coded
// subscriptions together. 640x480 and 1280x360 give 1280x480, a size that neither client asked
// for.
TEST_F(QVideoChannelTest, RequestedSizeIsThePerAxisMaximum)
{
    auto channel = makeChannel();
    IfVideoStream *stream = channel->stream(2);
    Watch sizes(channel->sizeRequestNotify());
    Watch demand(channel->demandNotify());

    EXPECT_TRUE(stream->subscribeDecoded(10, 640, 480));
    EXPECT_TRUE(stream->subscribeCoded(11, 1280, 360));
    EXPECT_EQ(channel->requestedSize(2), QSize(1280, 480));
    EXPECT_EQ(sizes->count(), 2);
    EXPECT_EQ(demand->count(), 2);
    EXPECT_EQ(sizes->values(), (std::vector<qint64>{2, 2})); // the stream index
    EXPECT_EQ(sizes->lastObject(), static_cast<IfVideoChannel *>(channel.get()));
    EXPECT_TRUE(channel->hasDecodedSubscribers(2));
    EXPECT_TRUE(channel->hasCodedSubscribers(2));
    EXPECT_FALSE(channel->hasSubscribers(1));

    // The same client twice.
    EXPECT_FALSE(stream->subscribeDecoded(10, 2000, 2000));
    EXPECT_FALSE(stream->subscribeCoded(10, 2000, 2000));
    EXPECT_EQ(channel->requestedSize(2), QSize(1280, 480));

    EXPECT_TRUE(stream->unsubscribeCoded(11));
    // The width came from client 11 and falls back to 640. The height came from client 10 and
    // stays.
    EXPECT_EQ(channel->requestedSize(2), QSize(640, 480));
    EXPECT_EQ(sizes->count(), 3);
    EXPECT_EQ(demand->count(), 3);
    EXPECT_FALSE(channel->hasCodedSubscribers(2));
    EXPECT_TRUE(channel->hasDecodedSubscribers(2));

    // Unknown client, or a kind with no subscription.
    EXPECT_FALSE(stream->unsubscribeCoded(11));
    EXPECT_FALSE(stream->unsubscribeCoded(10));
    EXPECT_FALSE(stream->updateSubscription(99, 1, 1));

    // Lowering the only subscriber lowers the request.
    EXPECT_TRUE(stream->updateSubscription(10, 320, 240));
    int width = 0;
    int height = 0;
    stream->requestedSize(&width, &height);
    EXPECT_EQ(QSize(width, height), QSize(320, 240));
    EXPECT_EQ(sizes->count(), 4);
    // Changing a size notifies sizeRequestNotify but not demandNotify, which follows subscribing
    // and unsubscribing.
    EXPECT_EQ(demand->count(), 3);

    EXPECT_TRUE(stream->unsubscribeDecoded(10));
    EXPECT_EQ(channel->requestedSize(2), QSize(0, 0));
    EXPECT_FALSE(stream->hasSubscribers());
    EXPECT_EQ(demand->count(), 4);
}

TEST_F(QVideoChannelTest, RequestedSizeFollowsEveryChange)
{
    auto channel = makeChannel();
    IfVideoStream *stream = channel->stream(0);
    // A reference recomputation after each step checks the incremental one.
    QHash<int, QSize> model;
    // Takes the maximum over the model from scratch, starting at 0x0, which is also the request of
    // a stream without subscribers.
    auto expected = [&] {
        QSize size(0, 0);
        for (const QSize &s : std::as_const(model))
            size = size.expandedTo(s);
        return size;
    };
    // The expected sizes run 640x480, 640x720, 1920x720, 1920x480, 640x1080, 640x480, 640x480,
    // 640x480, 640x100, 100x100, 0x0. The steps cover a maximum shared by two clients: when client
    // 1 leaves, client 4 still holds the width at 640 but the height drops to 100. At the end
    // client 4 is still subscribed, with 0x0.
    const struct
    {
        char op; // s subscribe, u update, x unsubscribe
        int id;
        int width;
        int height;
    } steps[] = {
        {'s', 1, 640, 480}, {'s', 2, 640, 720}, {'s', 3, 1920, 200}, {'u', 2, 100, 100},
        {'u', 3, 300, 1080}, {'x', 3, 0, 0}, {'u', 1, 640, 480}, {'s', 4, 640, 10},
        {'x', 1, 0, 0}, {'u', 4, 0, 0}, {'x', 2, 0, 0},
    };
    for (const auto &step : steps) {
        switch (step.op) {
        case 's':
            ASSERT_TRUE(stream->subscribeDecoded(step.id, step.width, step.height));
            model.insert(step.id, QSize(step.width, step.height));
            break;
        case 'u':
            ASSERT_TRUE(stream->updateSubscription(step.id, step.width, step.height));
            model.insert(step.id, QSize(step.width, step.height));
            break;
        default:
            ASSERT_TRUE(stream->unsubscribeDecoded(step.id));
            model.remove(step.id);
        }
        EXPECT_EQ(channel->requestedSize(0), expected()) << step.op << step.id;
    }
}

TEST_F(QVideoChannelTest, CodedFramesAreCountedAndNeverKept)
{
    auto channel = makeChannel();
    QVideoStream *stream = channel->videoStream(1);
    qint64 now = 0;
    // A clock driven by the test makes the rates exact and independent of how fast the test runs.
    stream->setMeterClock([&now] { return now; });
    Watch coded(stream->codedFrameNotify());

    auto frame = codedFrame(1000);
    // Frames at 0, 40 and so on up to 2040 make 52 frames, one every 40 ms, hence 25 per second.
    for (now = 0; now <= 2040; now += 40)
        channel->setCodedFrame(1, frame);
    EXPECT_EQ(coded->count(), 52);
    // After 52 passes the test's own reference is the only one left, so the stream has kept none.
    EXPECT_EQ(frame->refCount(), 1);

    int width = -1, height = -1, format = -1, frameRate = -1;
    qint64 bitrate = -1;
    stream->statistics(&width, &height, &format, &frameRate, &bitrate);
    EXPECT_EQ(format, FrameFormat::H264);
    EXPECT_EQ(frameRate, 25);
    // Not 25 * 1000 = 25000: working the bitrate out from the whole-number frame rate would fail
    // here.
    EXPECT_EQ(bitrate, 25500);
    // The status text is the last picture: it has no size.
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    // The loop left now at 2080, so it becomes 5081, which is 3041 ms after the last frame. The
    // rates have to fall to 0 just by asking, since no new frame arrives to trigger it.
    now += 3001;
    stream->statistics(&width, &height, &format, &frameRate, &bitrate);
    EXPECT_EQ(frameRate, 0);
    EXPECT_EQ(bitrate, 0);

    // Pictures are not counted.
    channel->setDecodedFrame(1, pictureFrame(640, 480));
    stream->statistics(&width, &height, &format, &frameRate, &bitrate);
    // The size comes from the last picture, while format and rates come from coded frames, so this
    // call mixes two sources.
    EXPECT_EQ(QSize(width, height), QSize(640, 480));
    EXPECT_EQ(coded->count(), 52);
}

TEST_F(QVideoChannelTest, LastPictureHoldsOneReference)
{
    auto channel = makeChannel();
    IfVideoStream *stream = channel->stream(0);
    // This local hides the fixture's picture() helper for the rest of the test.
    auto picture = pictureFrame(64, 32);
    {
        Watch pictures(stream->frameNotify());
        channel->setDecodedFrame(0, picture);
        channel->setDecodedFrame(0, picture);
        EXPECT_EQ(pictures->count(), 2); // announced every time
        // One reference is the test's and one the stream's. Setting the same picture twice must
        // not add a third.
        EXPECT_EQ(picture->refCount(), 2);
    }

    IfFrame *out = nullptr;
    ASSERT_TRUE(stream->lastFrame(&out));
    EXPECT_EQ(out, picture.get());
    EXPECT_EQ(picture->refCount(), 3);
    out->release();
    EXPECT_FALSE(stream->lastFrame(nullptr));

    // A null frame clears the last picture and releases it, after which lastFrame reports that
    // there is none.
    channel->setDecodedFrame(0, nullptr);
    EXPECT_EQ(picture->refCount(), 1);
    EXPECT_FALSE(stream->lastFrame(&out));

    channel->setDecodedFrame(0, picture);
    // stream is a plain pointer that does not keep the channel alive, so it must not be used after
    // this line.
    channel.clear(); // the channel gives its reference back
    EXPECT_EQ(picture->refCount(), 1);
}

TEST_F(QVideoChannelTest, StreamFlag)
{
    auto channel = makeChannel();
    Watch flag(channel->stream(1)->flagNotify());
    channel->setStreamFlag(1, true);
    channel->setStreamFlag(1, true);
    EXPECT_TRUE(channel->stream(1)->flag());
    EXPECT_FALSE(channel->stream(0)->flag());
    // The repeated true is not announced.
    EXPECT_EQ(flag->count(), 1);
}

// Pictures set on pool threads while clients read and subscribe.
TEST_F(QVideoChannelTest, PicturesAndReadersOnSeveralThreads)
{
    auto channel = makeChannel();
    IfVideoStream *stream = channel->stream(0);
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // The widths 32, 34 and 36 tell the writers apart, and the frames come from one
                // pool shared by the three threads.
                auto picture = pictureFrame(32 + 2 * t, 16);
                channel->setDecodedFrame(0, picture);
                channel->setCodedFrame(0, codedFrame(100));
            }
        });
    }
    std::thread reader([&] {
        int id = 0;
        while (!done.load()) {
            IfFrame *frame = nullptr;
            if (stream->lastFrame(&frame))
                frame->release();
            int w, h, f, r;
            qint64 b;
            stream->statistics(&w, &h, &f, &r, &b);
            ++id;
            // A fresh id in each pass means that no subscription collides with an earlier one.
            // Each is removed at once, which is why no subscriber and a size of 0x0 are expected
            // at the end.
            stream->subscribeDecoded(id, id % 800, 600);
            stream->unsubscribeDecoded(id);
        }
    });
    // The order matters. The reader keeps going until the writers are finished, so both sides
    // overlap for the whole run, and joining it before done is set would wait forever.
    for (std::thread &w : writers)
        w.join();
    done = true;
    reader.join();
    EXPECT_FALSE(stream->hasSubscribers());
    EXPECT_EQ(channel->requestedSize(0), QSize(0, 0));
}

} // namespace
