/*
 * Exercises the fake device through the interfaces a client of the core uses. Each test gets a
 * fresh FakeCore, adds objects to its device and looks them up by key, then checks that frames,
 * input states and commands pass between the two sides. Work that finishes asynchronously is
 * awaited with waitUntil before its result is read. The later tests also cover refusal: bad
 * indices, failing commands, a device that has left and a connection that drops and returns.
 */
#include "core/app/ifframe.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifaudiochannel.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifinput.h"
#include "core/objects/ifobjectproxy.h"
#include "core/objects/ifoutput.h"
#include "core/objects/ifvideochannel.h"
#include "core/objects/ifvideostream.h"
#include "core/objects/qvideochannelobserver1.h"
#include "tests/support/fakecore.h"

#include <gtest/gtest.h>

namespace {

class FakeDeviceTest : public ::testing::Test
{
protected:
    template<class I> QIfPtr<I> object(const QString &key) { return core.object<I>(key); }

    // Gives 0 while the stream has no last frame, so it can be polled before the first picture has
    // been decoded.
    int pictureFormat(IfVideoStream *stream)
    {
        QIfPtr<IfFrame> frame;
        return stream->lastFrame(frame.put()) && frame ? frame->meta()->format() : 0;
    }

    kivtest::FakeCore core;
};

// Follows the objects from being added, through the device description and their proxies, to the
// device's exit.
TEST_F(FakeDeviceTest, ObjectsAppearInTheDescriptionAndAsConnectedProxies)
{
    kivtest::FakeDevice &device = core.device;
    ASSERT_TRUE(device.addCamera(0, QStringLiteral("Gate")));
    // Index 3 leaves a gap after camera 0, so the key list below must hold the two indices in use
    // and nothing for 1 and 2.
    ASSERT_TRUE(device.addCamera(3, QStringLiteral("Yard"), 2));
    ASSERT_TRUE(device.addInput(1, QStringLiteral("Door contact")));
    ASSERT_TRUE(device.addOutput(2, QStringLiteral("Siren")));

    IfDeviceInfo *info = device.deviceInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isConnected());
    EXPECT_EQ(core.devices.deviceNames(), QStringList{QStringLiteral("fake.001")});
    EXPECT_EQ(info->objectName(QStringLiteral("video"), 3), QStringLiteral("Yard"));
    EXPECT_EQ(info->objectName(QStringLiteral("input"), 1), QStringLiteral("Door contact"));
    EXPECT_EQ(info->objectKeys(QStringLiteral("video"), -1),
              QStringList({device.cameraKey(0), device.cameraKey(3)}));
    EXPECT_EQ(info->objectKeys(QStringLiteral("output"), -1),
              QStringList{device.objectKey(QStringLiteral("output"), 2)});

    auto camera = object<IfObjectProxy>(device.cameraKey(3));
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->isConnected());
    auto channel = object<IfVideoChannel>(device.cameraKey(3));
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->streamCount(), 2);
    auto input = object<IfInput>(device.objectKey(QStringLiteral("input"), 1));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->name(), QStringLiteral("Door contact"));

    // Taken or out-of-range indices are refused.
    EXPECT_FALSE(device.addCamera(0, QStringLiteral("Again")));
    // ObjectCount is the first index past the end, so this and -1 test both limits.
    EXPECT_FALSE(device.addInput(kivtest::FakeDevice::ObjectCount, QStringLiteral("Far")));
    EXPECT_FALSE(device.addOutput(-1, QStringLiteral("Negative")));
    // The refused second add must not have renamed the camera already at index 0.
    EXPECT_EQ(info->objectName(QStringLiteral("video"), 0), QStringLiteral("Gate"));

    // Leaving disconnects the description and the proxies.
    device.exit();
    // The proxy obtained before the exit is still held here and must report the loss itself.
    EXPECT_FALSE(camera->isConnected());
    EXPECT_FALSE(core.devices.isConnected(QStringLiteral("fake.001")));
    // Index 1 is free and in range, so the refusal comes from the device having left.
    EXPECT_FALSE(device.addCamera(1, QStringLiteral("Late")));
}

TEST_F(FakeDeviceTest, PushedFramesGoThroughTheChannelAndAreDecodedWhenWanted)
{
    ASSERT_TRUE(core.device.addCamera(0, QStringLiteral("Gate")));
    auto channel = object<IfVideoChannel>(core.device.cameraKey(0));
    ASSERT_TRUE(channel);
    IfVideoStream *stream = channel->stream(1);
    // Subscribed before the push, so that decoding is already wanted when the first coded frame
    // arrives.
    ASSERT_TRUE(stream->subscribeDecoded(1, 160, 120));

    ASSERT_EQ(core.device.pushFrames(0, 1, 5), 5);
    // pushFrames returns the number taken, not decoded, hence the polling until a YUV picture
    // shows up.
    ASSERT_TRUE(kivtest::waitUntil([&] { return pictureFormat(stream) == FrameFormat::Yuv420; },
                                   20000));
    int width = 0, height = 0, format = 0, rate = 0;
    qint64 bitrate = 0;
    // The statistics describe the coded stream: H264 here, although lastFrame hands out a decoded
    // YUV picture.
    stream->statistics(&width, &height, &format, &rate, &bitrate);
    EXPECT_EQ(format, FrameFormat::H264);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);

    // Unknown cameras and streams take nothing.
    EXPECT_EQ(core.device.pushFrames(1, 0, 2), 0);
    // Camera 0 exists, so this call fails on the stream index alone, just as the one above fails
    // on the camera.
    EXPECT_EQ(core.device.pushFrames(0, kivtest::FakeDevice::StreamCount, 2), 0);
}

// The steps build on one another: the output switched on first must stay active through the quiet
// and the refused command that follow.
TEST_F(FakeDeviceTest, InputStatesReachClientsAndCommandsAreRecordedAndAnswered)
{
    kivtest::FakeDevice &device = core.device;
    ASSERT_TRUE(device.addCamera(0, QStringLiteral("Gate")));
    ASSERT_TRUE(device.addInput(0, QStringLiteral("Door")));
    ASSERT_TRUE(device.addOutput(0, QStringLiteral("Siren")));
    const QString outputKey = device.objectKey(QStringLiteral("output"), 0);
    auto input = object<IfInput>(device.objectKey(QStringLiteral("input"), 0));
    auto output = object<IfOutput>(outputKey);
    auto outputProxy = object<IfObjectProxy>(outputKey);
    ASSERT_TRUE(input && output && outputProxy);

    EXPECT_TRUE(device.setInputState(0, true));
    EXPECT_TRUE(input->isActive());
    // No input was added at index 5, so there is no state to set.
    EXPECT_FALSE(device.setInputState(5, true));

    // A switched output reports the state asked for.
    QIfPtr<QSetOutput> on(new QSetOutput);
    static_cast<QSetOutputRequest *>(on->request())->on = true;
    outputProxy->sendCommand(on.get());
    // The command is answered asynchronously, so its result is read after isFinished holds.
    ASSERT_TRUE(kivtest::waitUntil([&] { return on->isFinished(); }, 20000));
    EXPECT_TRUE(on->isSucceeded());
    EXPECT_TRUE(output->isActive());

    // A device that reports later: the command succeeds, the state waits.
    device.setOutputAnswer(true, false);
    QIfPtr<QSetOutput> quiet(new QSetOutput);
    outputProxy->sendCommand(quiet.get());
    ASSERT_TRUE(kivtest::waitUntil([&] { return quiet->isFinished(); }, 20000));
    EXPECT_TRUE(quiet->isSucceeded());
    // Still active from the first command, as this one brought no new state.
    EXPECT_TRUE(output->isActive());
    // Drops the two commands recorded so far, so the list checked further down starts with the
    // refused one.
    device.clearCommands();

    // A refusing device fails the command and keeps the state.
    device.setOutputAnswer(false);
    QIfPtr<QSetOutput> off(new QSetOutput);
    outputProxy->sendCommand(off.get());
    ASSERT_TRUE(kivtest::waitUntil([&] { return off->isFinished(); }, 20000));
    // Failure is reported through the command itself, which finishes like any other.
    EXPECT_FALSE(off->isSucceeded());
    EXPECT_TRUE(output->isActive());

    // Any other command to a camera is recorded and succeeds.
    QIfPtr<QPtzCmd> ptz(new QPtzCmd);
    auto camera = object<IfObjectProxy>(device.cameraKey(0));
    camera->sendCommand(ptz.get());
    ASSERT_TRUE(kivtest::waitUntil([&] { return ptz->isFinished(); }, 20000));
    EXPECT_TRUE(ptz->isSucceeded());

    const auto commands = device.commands();
    // The refused output command counts too: it is recorded although it failed, followed by the
    // PTZ command.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].type, QStringLiteral("output"));
    EXPECT_EQ(commands[0].name, QStringLiteral("SetOutput"));
    // The record holds the very object that was sent, not a copy.
    EXPECT_EQ(commands[0].item.get(), off.get());
    EXPECT_EQ(commands[1].type, QStringLiteral("video"));
    EXPECT_EQ(commands[1].index, 0);
    EXPECT_EQ(commands[1].name, QStringLiteral("PtzCmd"));
    device.clearCommands();
    EXPECT_TRUE(device.commands().empty());

    // A one-way message has no answer to wait for: waitForPending waits until
    // the device has taken it.
    QIfPtr<QPtzMoveMsg> move(new QPtzMoveMsg);
    camera->sendCommand(move.get());
    // Read straight after sending, before anything here waits for the device to take the message.
    EXPECT_EQ(device.pendingCount(), 1);
    ASSERT_TRUE(device.waitForPending());
    ASSERT_EQ(device.commands().size(), 1u);
    EXPECT_EQ(device.commands()[0].name, QStringLiteral("PtzMoveMsg"));
}

// The same proxies are held from before the loss until after the reconnection, so the test shows
// that clients needn't look them up again.
TEST_F(FakeDeviceTest, ALostConnectionDetachesEverythingAndAReconnectionRestoresIt)
{
    kivtest::FakeDevice &device = core.device;
    ASSERT_TRUE(device.addCamera(1, QStringLiteral("Gate")));
    ASSERT_TRUE(device.addAudio(0, QStringLiteral("Mic")));
    ASSERT_TRUE(device.addInput(2, QStringLiteral("Door")));
    ASSERT_TRUE(device.addOutput(3, QStringLiteral("Siren")));
    // The four kinds sit at different indices, 1, 0, 2 and 3, so a mix-up of kind and index would
    // show.
    const QStringList keys {device.cameraKey(1), device.objectKey(QStringLiteral("audio"), 0),
                            device.objectKey(QStringLiteral("input"), 2),
                            device.objectKey(QStringLiteral("output"), 3)};
    std::vector<QIfPtr<IfObjectProxy>> proxies;
    for (const QString &key : keys) {
        proxies.push_back(object<IfObjectProxy>(key));
        ASSERT_TRUE(proxies.back() && proxies.back()->isConnected()) << key.toStdString();
    }
    auto audio = object<IfAudioChannel>(keys[1]);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->name(), QStringLiteral("Mic"));

    device.setConnected(false);
    IfDeviceInfo *info = device.deviceInfo();
    EXPECT_FALSE(info->isConnected());
    // While disconnected, the description lists no cameras, yet the device still remembers them
    // for its return.
    EXPECT_TRUE(info->objectKeys(QStringLiteral("video"), -1).isEmpty());
    for (const auto &proxy : proxies)
        EXPECT_FALSE(proxy->isConnected());

    device.setConnected(true);
    EXPECT_TRUE(info->isConnected());
    // The keys must be unchanged after the reconnection, as clients find objects by them.
    EXPECT_EQ(info->objectKeys(QStringLiteral("video"), -1), QStringList {keys[0]});
    EXPECT_EQ(info->objectName(QStringLiteral("output"), 3), QStringLiteral("Siren"));
    for (const auto &proxy : proxies)
        EXPECT_TRUE(proxy->isConnected());
    // This interface was obtained before the loss and must give the restored name.
    EXPECT_EQ(audio->name(), QStringLiteral("Mic"));
    // A state change after the return shows that the input works again and isn't just listed.
    EXPECT_TRUE(device.setInputState(2, true));
    EXPECT_TRUE(object<IfInput>(keys[2])->isActive());
}

} // namespace
