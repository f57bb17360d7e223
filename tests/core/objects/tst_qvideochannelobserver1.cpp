/*
 * Runs a QVideoChannelObserver1 against a video channel and reads the effects back from the
 * channel's streams, the observer's decoders and a recording plug-in. Coded frames and status
 * texts enter through the observer's push calls and become a stream's last picture by way of its
 * decoder, which works on other threads. The tests therefore wait with settle() for what must
 * happen, and drain the pool with cpu.waitForDone() before checking what must not. Subscriptions
 * travel the other way, from a stream to the plug-in as size and demand notices. Both directions
 * work only between attach() and detach().
 */
#include "core/media/qasynccodec.h"
#include "core/objects/ifvideochannel.h"
#include "core/objects/ifvideostream.h"
#include "core/objects/qvideochannelobserver1.h"
#include "tests/core/objects/observertesthelpers.h"
#include "tests/support/mediatesthelpers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace objecttest;
using namespace observertest;

namespace {

// The plug-in side of the notifications.
class VideoObserverPlugin
{
public:
    // The first number is the id given as the observer's last constructor argument and the second
    // the stream index. The vectors have no lock, so the notices must arrive on the thread that
    // reads them.
    void onSize(int id, int stream)
    {
        sizes.emplace_back(id, stream);
        threads.push_back(QThread::currentThread());
    }
    void onDemand(int id, int stream) { demands.emplace_back(id, stream); }
    void onOther(int id, int stream) { others.emplace_back(id, stream); }

    std::vector<std::pair<int, int>> sizes;
    std::vector<std::pair<int, int>> demands;
    // Filled only by a handler whose registration must be refused, so any entry here is an error.
    std::vector<std::pair<int, int>> others;
    // Runs parallel to sizes: entry i is the thread that delivered sizes[i].
    std::vector<QThread *> threads;
};

// The observer is a local of each test, not a member, because its stream count varies. It is thus
// destroyed before the channel and the plug-in it works with.
class QVideoChannelObserver1Test : public ObserverTest
{
protected:
    const QString name = QStringLiteral("video..live..0..tarn.001..4");

    QVideoChannelObserver1Test()
    {
        packets = kivtest::encodeTestStream(kivtest::TestCodec::H264, 160, 120, 6, 3);
        channel = proxy<IfVideoChannel>(name);
    }

    // The index also goes in as the frame's last argument and comes back as the time of the
    // decoded picture, so packet 3 gives a picture with time 3. An index past the encoded packets
    // throws from at().
    QIfPtr<IfFrame> coded(int i)
    {
        return mediatest::codedFrame(pool, packets.at(size_t(i)), FrameFormat::H264, 160, 120, i);
    }

    // The format of the stream's picture, or 0 without one.
    int pictureFormat(int stream)
    {
        QIfPtr<IfFrame> frame;
        if (!channel->stream(unsigned(stream))->lastFrame(frame.put()))
            return 0;
        return frame->meta()->format();
    }
    // Empty both without a picture and with a picture that is not text, so a decoded image never
    // compares equal to a status text.
    QString pictureText(int stream)
    {
        QIfPtr<IfFrame> frame;
        if (!channel->stream(unsigned(stream))->lastFrame(frame.put()))
            return QString();
        return frame->meta()->format() == FrameFormat::Text ? frameText(frame) : QString();
    }
    // The cast is unchecked: the stream must have a decoder, which means an attached observer and
    // an index below its stream count.
    int queued(QVideoChannelObserver1 &observer, int stream)
    {
        return static_cast<QAsyncCodec *>(observer.decoder(stream))->queuedCount();
    }

    std::vector<kivtest::EncodedPacket> packets;
    QIfPtr<IfVideoChannel> channel;
    VideoObserverPlugin plugin;
};

TEST_F(QVideoChannelObserver1Test, AttachSetsStreamCountAndBuildsOneDecoderPerStream)
{
    QVideoChannelObserver1 observer(&scheduler, &app, 2, name, 4);
    // Before attach() the getters have to answer with neutral values instead of failing.
    EXPECT_EQ(observer.requestedSize(0), QSize(-1, -1));
    EXPECT_FALSE(observer.streamWanted(0));
    EXPECT_EQ(observer.decoder(0), nullptr);

    ASSERT_TRUE(observer.attach(&objects, name));
    EXPECT_EQ(channel->streamCount(), 2);
    EXPECT_NE(observer.decoder(0), nullptr);
    EXPECT_NE(observer.decoder(1), nullptr);
    EXPECT_EQ(observer.decoder(2), nullptr);
    EXPECT_EQ(observer.decoder(3), nullptr);
    // Read without settle(), so the text must be in place when attach() returns.
    EXPECT_EQ(pictureText(0), QStringLiteral("Camera connected"));

    // A second provider is refused before it changes anything.
    QVideoChannelObserver1 second(&scheduler, &app, 1, name, 5);
    // This observer asks for one stream. Had it applied that before being refused, the count
    // checked next would have dropped from 2 to 1.
    EXPECT_FALSE(second.attach(&objects, name));
    EXPECT_EQ(channel->streamCount(), 2);
    EXPECT_EQ(second.decoder(0), nullptr);

    // An object that is no video channel is refused.
    QVideoChannelObserver1 wrong(&scheduler, &app, 1, name, 6);
    EXPECT_FALSE(wrong.attach(&objects, QStringLiteral("object.not.video")));
}

TEST_F(QVideoChannelObserver1Test, CodedOnlySubscribersGetCodedFramesAndNothingIsDecodedUnlessForced)
{
    ASSERT_GE(packets.size(), 2u);
    QVideoChannelObserver1 observer(&scheduler, &app, 3, name, 4);
    ASSERT_TRUE(observer.attach(&objects, name));
    IfVideoStream *stream = channel->stream(1);
    // With no subscriber for decoded pictures, the last argument of pushFrame() is the only reason
    // left to decode.
    ASSERT_TRUE(stream->subscribeCoded(1, 320, 240));
    Watch codedSeen(stream->codedFrameNotify());
    Watch picturesSeen(stream->frameNotify());

    observer.pushFrame(1, coded(0), false);
    EXPECT_EQ(codedSeen->count(), 1);
    EXPECT_EQ(queued(observer, 1), 0);
    // An empty queue alone could mean that a worker had already taken the frame; an unscheduled
    // codec as well shows that it was never handed over.
    EXPECT_FALSE(static_cast<QAsyncCodec *>(observer.decoder(1))->isScheduled());
    int width = 0, height = 0, format = 0, rate = 0;
    qint64 bitrate = 0;
    stream->statistics(&width, &height, &format, &rate, &bitrate);
    EXPECT_EQ(format, FrameFormat::H264); // counted by the stream
    // Finishes pool work and then delivers queued events, so that a wrongly decoded picture would
    // be counted before the check for zero.
    cpu.waitForDone();
    pump();
    EXPECT_EQ(picturesSeen->count(), 0);
    EXPECT_EQ(pictureText(1), QStringLiteral("Camera connected"));

    // Forced, the same key frame is decoded into the stream's picture.
    observer.pushFrame(1, coded(0), true);
    // Forcing adds the decoding and does not replace the coded delivery: the count goes from 1 to
    // 2.
    EXPECT_EQ(codedSeen->count(), 2);
    ASSERT_TRUE(settle([&] { return pictureFormat(1) == FrameFormat::Yuv420; }));
    // The picture's notice follows its format on the notifier's thread.
    ASSERT_TRUE(settle([&] { return picturesSeen->count() >= 1; }));
    // The wait accepts one or more, so this check is what catches a duplicate notice.
    EXPECT_EQ(picturesSeen->count(), 1);
    EXPECT_EQ(pictureText(0), QStringLiteral("Camera connected")); // other streams untouched
}

TEST_F(QVideoChannelObserver1Test, PictureSubscribersGetEveryFrameDecodedInOrder)
{
    ASSERT_EQ(packets.size(), 6u);
    QVideoChannelObserver1 observer(&scheduler, &app, 3, name, 4);
    ASSERT_TRUE(observer.attach(&objects, name));
    IfVideoStream *stream = channel->stream(0);
    ASSERT_TRUE(stream->subscribeDecoded(1, 160, 120));

    std::vector<qint64> times;
    // The callback runs on the notifier's thread while the test polls the vector, so both sides
    // take this lock.
    QMutex timesLock;
    // Stores the time of each Yuv420 picture and -1 for anything else, so a stray text picture
    // spoils the expected sequence instead of passing unnoticed.
    struct TimeRecorder : QUnknownObject<IfCallback>
    {
        std::vector<qint64> *times;
        QMutex *lock;
        void invoke(int, IfUnknownInterface *object, qint64) override
        {
            auto frame = QIfPtr<IfFrame>::query(object);
            QMutexLocker locker(lock);
            times->push_back(frame && frame->meta()->format() == FrameFormat::Yuv420
                                ? frame->meta()->time()
                                : -1);
        }
    };
    QIfPtr<TimeRecorder> recorder(new TimeRecorder);
    recorder->times = &times;
    recorder->lock = &timesLock;
    stream->frameNotify()->add(recorder, 0);

    // Pushed without waiting in between, so frames that arrive faster than they are decoded have
    // to be queued and not skipped.
    for (int i = 0; i < 6; ++i)
        observer.pushFrame(0, coded(i), false);
    ASSERT_TRUE(settle([&] {
        QMutexLocker locker(&timesLock);
        return times.size() == 6;
    }));
    // The recorder points at locals of this test and must leave the notifier before they go out of
    // scope.
    stream->frameNotify()->remove(recorder, 0);
    // Comparing the whole vector covers loss, duplicates and order: swapping two frames would give
    // 0, 1, 3, 2, 4, 5 and fail.
    EXPECT_EQ(times, (std::vector<qint64>{0, 1, 2, 3, 4, 5}));
}

TEST_F(QVideoChannelObserver1Test, StatusTextReachesEveryStreamThroughItsDecoder)
{
    QVideoChannelObserver1 observer(&scheduler, &app, 3, name, 4);
    observer.pushStatusText(QStringLiteral("ignored")); // detached: nothing
    ASSERT_TRUE(observer.attach(&objects, name));
    observer.pushStatusText(QStringLiteral("Connecting..."));
    ASSERT_TRUE(settle([&] {
        return pictureText(0) == QStringLiteral("Connecting...")
               && pictureText(1) == QStringLiteral("Connecting...")
               && pictureText(2) == QStringLiteral("Connecting...");
    }));
    EXPECT_EQ(pictureText(3), QStringLiteral("Camera connected")); // beyond the stream count

    observer.pushStreamStatusText(2, QStringLiteral("Stream 2 closed"));
    ASSERT_TRUE(settle([&] { return pictureText(2) == QStringLiteral("Stream 2 closed"); }));
    EXPECT_EQ(pictureText(1), QStringLiteral("Connecting..."));
    // With three streams the valid indexes are 0 to 2, so 3 is the first one that must be ignored.
    observer.pushStreamStatusText(3, QStringLiteral("no such stream"));
    cpu.waitForDone();
    EXPECT_EQ(pictureText(3), QStringLiteral("Camera connected"));
}

TEST_F(QVideoChannelObserver1Test, SizeAndDemandReachThePluginOnTheSchedulerThread)
{
    QVideoChannelObserver1 observer(&scheduler, &app, 3, name, 4);
    EXPECT_TRUE(observer.setSizeRequestHandler(&plugin, &VideoObserverPlugin::onSize));
    EXPECT_FALSE(observer.setSizeRequestHandler(&plugin, &VideoObserverPlugin::onOther)); // first one stays
    EXPECT_TRUE(observer.setDemandHandler(&plugin, &VideoObserverPlugin::onDemand));
    EXPECT_FALSE(observer.setDemandHandler(&plugin, &VideoObserverPlugin::onOther));
    ASSERT_TRUE(observer.attach(&objects, name));

    // A client on another thread subscribes; the plug-in hears of it later on its own thread.
    std::unique_ptr<QThread> client(QThread::create(
        [&] { channel->stream(2)->subscribeDecoded(9, 352, 288); }));
    client->start();
    // The wait blocks this thread without running its event loop, so a demand already recorded on
    // the next line would mean that the plug-in was called on the client's thread.
    ASSERT_TRUE(client->wait(5000));
    EXPECT_TRUE(plugin.demands.empty());
    ASSERT_TRUE(settle([&] { return !plugin.demands.empty() && !plugin.sizes.empty(); }));
    // The pair is the observer's id 4 and stream 2.
    EXPECT_EQ(plugin.demands.front(), std::make_pair(4, 2));
    EXPECT_EQ(plugin.sizes.front(), std::make_pair(4, 2));
    EXPECT_EQ(plugin.threads.front(), QThread::currentThread());
    EXPECT_TRUE(plugin.others.empty());
    EXPECT_TRUE(observer.streamWanted(2));
    EXPECT_FALSE(observer.streamWanted(0));
    EXPECT_FALSE(observer.streamWanted(-1));
    EXPECT_EQ(observer.requestedSize(2), QSize(352, 288));

    // After a detach the notifications no longer reach the plug-in.
    ASSERT_TRUE(observer.detach());
    const size_t before = plugin.demands.size();
    // This change of demand would be reported if the observer were still attached; pump() gives a
    // late notice the chance to arrive before the sizes are compared.
    channel->stream(2)->unsubscribeDecoded(9);
    pump();
    EXPECT_EQ(plugin.demands.size(), before);
    EXPECT_EQ(observer.requestedSize(2), QSize(-1, -1));
}

TEST_F(QVideoChannelObserver1Test, ForwardersPassValuesOnlyWhileAttached)
{
    QVideoChannelObserver1 observer(&scheduler, &app, 3, name, 4);
    observer.setName(QStringLiteral("too early"));
    observer.setPresetName(1, QStringLiteral("too early"));
    EXPECT_NE(channel->name(), QStringLiteral("too early"));
    EXPECT_TRUE(channel->presetNames().isEmpty());

    ASSERT_TRUE(observer.attach(&objects, name));
    observer.setName(QStringLiteral("Entrance"));
    observer.setCameraType(2);
    observer.setStateBitA(1);
    observer.setStateValid(1);
    observer.setStateBitB(true);
    observer.setStreamFlag(1, true);
    // Two presets are set and one removed, so the exact map expected below shows that removal
    // takes out just the given number.
    observer.setPresetName(3, QStringLiteral("Door"));
    observer.setPresetName(4, QStringLiteral("Gate"));
    observer.removePresetName(4);

    EXPECT_EQ(channel->name(), QStringLiteral("Entrance"));
    EXPECT_TRUE(channel->stateBitB());
    EXPECT_TRUE(channel->stream(1)->flag());
    EXPECT_EQ(channel->presetNames(), (QMap<int, QString>{{3, QStringLiteral("Door")}}));
    // Each state getter reads one setter's value; together they were all set.
    EXPECT_EQ(channel->cameraType() + channel->stateBitA() + channel->stateValid(), 4);

    // Detach resets the state values and shows the channel as not connected.
    ASSERT_TRUE(observer.detach());
    EXPECT_FALSE(channel->stateBitB());
    EXPECT_EQ(pictureText(0), QStringLiteral("Camera not connected"));
    EXPECT_EQ(observer.decoder(0), nullptr);
    // Forced, so a missing subscriber cannot be the reason why nothing is decoded; only the
    // detached state can.
    observer.pushFrame(0, coded(0), true);
    observer.setName(QStringLiteral("after"));
    EXPECT_NE(channel->name(), QStringLiteral("after"));
    cpu.waitForDone();
    EXPECT_EQ(pictureText(0), QStringLiteral("Camera not connected"));
}

TEST_F(QVideoChannelObserver1Test, DetachCancelsCommandsAndDropsQueuedFrames)
{
    QVideoChannelObserver1 observer(&scheduler, &app, 3, name, 4);
    ASSERT_TRUE(observer.attach(&objects, name));
    ASSERT_TRUE(channel->stream(0)->subscribeDecoded(1, 160, 120));
    auto cmd = make<QTestCmd>();
    channel->sendCommand(cmd);
    EXPECT_EQ(cmd->resultCode(), QCmdResult::Pending);
    // Keeps the decoder alive past detach(), after which the observer no longer returns it and its
    // queue could not be inspected.
    QIfPtr<IfMediaObjectAsync> decoder(observer.decoder(0));
    for (int i = 0; i < 6; ++i)
        observer.pushFrame(0, coded(i), false);

    ASSERT_TRUE(observer.detach());
    // Checked without waiting: the cancellation has to be complete when detach() returns.
    EXPECT_EQ(cmd->resultCode(), QCmdResult::Cancelled);
    EXPECT_EQ(static_cast<QAsyncCodec *>(decoder.get())->queuedCount(), 0);
    EXPECT_FALSE(channel->isConnected());
    // A worker may still be busy with a frame it took before the queue was emptied, so the pool is
    // drained before this reference to the decoder is dropped.
    cpu.waitForDone();
    decoder.clear();

    // Attached again it builds fresh decoders.
    ASSERT_TRUE(observer.attach(&objects, name));
    EXPECT_NE(observer.decoder(0), nullptr);
}

} // namespace
