/*
 * Exercises the audio player, mostly with a fake sound backend, so that its output can be compared
 * sample by sample. The fixture builds a small client around the player, with a registry that
 * offers one fake channel as "audio.mic". Selecting that name in the current item makes the player
 * listen to the channel; a frame announced there is converted if its rate isn't supported and ends
 * up as one block in RecordingDevice. After announcing a frame, the tests run the event loop,
 * either until a block count is reached or briefly before checking that nothing came.
 */
#include "client/app/qaudioplayer.h"
#include "client/app/qcurrentitem.h"
#include "client/app/qsettingsmanager.h"
#include "core/app/qcoreobjectmanager.h"
#include "core/app/qmediaframeallocator.h"
#include "tests/client/app/connfakes.h"
#include "tests/client/app/fakekiv.h"
#include "tests/core/fakeapp.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QIODevice>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>

#include <cmath>
#include <numbers>

namespace {

// Stands in for the sound device: keeps every block written.
class RecordingDevice : public QIODevice
{
public:
    RecordingDevice() { open(QIODevice::WriteOnly); }
    QList<QByteArray> blocks;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // The bytes are copied because the caller's buffer is valid just for the duration of the
        // call.
        blocks.append(QByteArray(data, int(size)));
        return size;
    }
};

class AudioPlayerTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        settings.setSettingsPath(path());
        core.services.objectManager = &objects;
        core.services.frameAllocator = &frames;
        kiv.setCore(&core);
        kiv.setLog(&log);
        kiv.setSettings(&settings);
        kiv.setCurrent(&current);
        // The fixture keeps its own reference: the registry's release must
        // never delete the member.
        channel.addRef();
        objects.registerObject(QStringLiteral("audio.mic"), &channel);
    }

    // A device that plays exactly the given rates, its nearest format being
    // `nearestRate`, writing into `device`.
    QAudioPlayer::Backend fakeBackend(QSet<int> rates, int nearestRate = 44100)
    {
        QAudioPlayer::Backend backend;
        backend.isFormatSupported = [rates](const QAudioDevice &, const QAudioFormat &format) {
            return rates.contains(format.sampleRate());
        };
        backend.nearestFormat = [nearestRate](const QAudioDevice &, const QAudioFormat &format) {
            QAudioFormat nearest = format;
            nearest.setSampleRate(nearestRate);
            return nearest;
        };
        // Returning a device without touching the sink keeps real audio out of the test; the
        // counter shows how often the player started an output.
        backend.start = [this](QAudioSink *) {
            ++starts;
            return &device;
        };
        return backend;
    }

    QIfPtr<IfFrame> audioFrame(int samples, int rate)
    {
        IfFrame *raw = nullptr;
        EXPECT_TRUE(frames.allocateAudio(&raw, samples, rate));
        auto frame = QIfPtr<IfFrame>::adopt(raw);
        // The samples form a ramp, 0, 1, 2 and so on, so a value in the output tells which input
        // sample it came from.
        auto *data = reinterpret_cast<qint16 *>(frame->data());
        for (int i = 0; i < samples; ++i)
            data[i] = qint16(i);
        return frame;
    }

    // Hands a decoded frame to the player the way the channel does.
    void push(const QIfPtr<IfFrame> &frame, int expectedBlocks)
    {
        channel.decoded.notify(static_cast<IfUnknownObject *>(frame.get()));
        // expectedBlocks is the total since the fixture was built, not the number added by this
        // push. A frame that yields no block fails here after two seconds.
        ASSERT_TRUE(kivtest::waitUntil([&] { return device.blocks.size() >= expectedBlocks; },
                                       2000));
    }

    QStringList logOf(const QString &needle) const { return log.lines.filter(needle); }

    QSettingsManager settings;
    connfake::AudioChannel channel; // outlives the registry
    QCoreObjectManager objects;
    QMediaFrameAllocator frames;
    kivtest::FakeApp core;
    connfake::AppLog log;
    FakeKiv kiv;
    QCurrentItem current{&kiv, nullptr};
    RecordingDevice device;
    int starts = 0;
};

TEST_F(AudioPlayerTest, WithoutASoundDeviceEverythingIsDroppedCleanly)
{
    {
        QAudioPlayer player(&kiv);
        EXPECT_EQ(player.format().channelCount(), 1);
        EXPECT_EQ(player.format().sampleFormat(), QAudioFormat::Int16);
        ASSERT_NE(player.output(), nullptr);
        // The open error is expected just on machines without an audio output; elsewhere the same
        // steps must merely run through.
        if (QMediaDevices::audioOutputs().isEmpty()) {
            EXPECT_TRUE(kivtest::waitUntil(
                [&] { return player.output()->error() == QAudio::OpenError; }, 2000));
        }

        current.setAudioChannel(QStringLiteral("audio.mic"));
        EXPECT_EQ(channel.decodedListeners, 1);
        channel.decoded.notify(static_cast<IfUnknownObject *>(audioFrame(800, 8000).get()));
        QCoreApplication::processEvents();
        player.playTestTone();
        QCoreApplication::processEvents();

        current.setAudioChannel(QStringLiteral("audio.none")); // names no channel
        EXPECT_EQ(channel.decodedListeners, 0);
        current.setAudioChannel(QStringLiteral("audio.mic"));
    }
    // Leaving the scope destroyed the player, which must have taken itself off the channel it was
    // listening to.
    EXPECT_EQ(channel.decodedListeners, 0);
    if (QMediaDevices::audioOutputs().isEmpty()) {
        EXPECT_FALSE(logOf("Error opening the audio device!").isEmpty());
    }
}

TEST_F(AudioPlayerTest, SupportedRateIsPlayedUnchanged)
{
    QAudioPlayer player(&kiv, nullptr, fakeBackend({44100, 8000}));
    EXPECT_EQ(log.lines, QStringList({"AudioPlayer: Audio output 44100 Hz."}));
    EXPECT_EQ(starts, 1);
    current.setAudioChannel(QStringLiteral("audio.mic"));
    // Taken after the channel was selected, so the later comparison counts just the restarts that
    // frames cause.
    const int before = starts;

    const auto frame = audioFrame(800, 8000);
    push(frame, 1);
    push(frame, 2);
    EXPECT_EQ(starts, before + 1); // re-created once, at 8000 Hz
    EXPECT_EQ(player.format().sampleRate(), 8000);
    EXPECT_EQ(logOf("8000").size(), 1);
    // At a supported rate nothing is resampled, so both blocks must match the frame's bytes
    // exactly.
    const QByteArray sent(reinterpret_cast<const char *>(frame->data()), frame->size());
    EXPECT_EQ(device.blocks, QList<QByteArray>({sent, sent}));

    // Muted: dropped, the output keeps running.
    player.setMuted(true);
    channel.decoded.notify(static_cast<IfUnknownObject *>(frame.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(device.blocks.size(), 2);
    EXPECT_EQ(starts, before + 1);
}

TEST_F(AudioPlayerTest, UnsupportedRateIsConvertedToTheNearest)
{
    // 8000 Hz is missing from the set, so the player has to ask for the nearest format and gets
    // 48000 Hz.
    QAudioPlayer player(&kiv, nullptr, fakeBackend({44100, 48000}, 48000));
    current.setAudioChannel(QStringLiteral("audio.mic"));
    log.lines.clear();
    const int before = starts;

    push(audioFrame(800, 8000), 1);
    push(audioFrame(800, 8000), 2);
    EXPECT_EQ(log.lines, QStringList({"AudioPlayer: Audio output 8000 Hz not supported!",
                                      "AudioPlayer: Audio output 48000 Hz will be used!"}));
    EXPECT_EQ(starts, before + 1); // re-created once, at 48000 Hz
    // Each block keeps its 100 ms: 800 samples at 8000 Hz become 4800 at 48000 Hz.
    for (const QByteArray &block : std::as_const(device.blocks))
        EXPECT_EQ(block.size(), 4800 * 2);
    const auto *samples = reinterpret_cast<const qint16 *>(device.blocks.first().constData());
    // The expected values here and below fit (i + 1) / 6 rounded down: index 5 gives 1, index 10
    // still gives 1 and index 11 gives 2. Index 4799 would give 800, one past the last input
    // sample, so it stays at 799.
    EXPECT_EQ(samples[4799], 799); // the block's last sample ends it
    // Six output samples per input sample.
    EXPECT_EQ(samples[5], 1);
    EXPECT_EQ(samples[10], 1);
    EXPECT_EQ(samples[11], 2);

    // A length that does not divide evenly is rounded: 7 * 6 = 42; 11025 Hz
    // blocks of 441 samples (40 ms) become 1920 samples at 48000 Hz.
    push(audioFrame(7, 8000), 3);
    EXPECT_EQ(device.blocks.last().size(), 42 * 2);
    push(audioFrame(441, 11025), 4);
    EXPECT_EQ(device.blocks.last().size(), 1920 * 2);
}

TEST_F(AudioPlayerTest, TestToneIsOneSecondOf400Hz)
{
    QAudioPlayer player(&kiv, nullptr, fakeBackend({44100}));
    player.playTestTone();
    ASSERT_EQ(device.blocks.size(), 1);
    const QByteArray &block = device.blocks.first();
    // One second of mono 16-bit audio is 44100 samples of two bytes, 88200 bytes. The block must
    // be there without running the event loop.
    ASSERT_EQ(block.size(), 44100 * 2);
    const auto *samples = reinterpret_cast<const qint16 *>(block.constData());
    EXPECT_EQ(samples[0], 0);
    // One period lasts 44100 / 400 = 110.25 samples, so indexes 27 and 28 sit on either side of
    // the first peak at about 27.56, and 44099 is the last sample. The cast below drops the
    // fraction, so a tone that rounds to the nearest value would fail.
    for (int i : {1, 27, 28, 100, 30000, 44099}) {
        const double expected = 32767.0 * std::sin(2.0 * std::numbers::pi * 400 * i / 44100.0);
        EXPECT_EQ(samples[i], qint16(expected)) << i;
    }
    // 441 samples are exactly four periods of 110.25.
    for (int i = 0; i + 441 < 44100; i += 997)
        EXPECT_NEAR(samples[i], samples[i + 441], 1) << i;
}

TEST_F(AudioPlayerTest, DeviceChoice)
{
    {
        // The inner scope destroys the QSettings object, which writes the file out before the
        // player is created.
        QSettings file(path() + "/kiv.ini", QSettings::IniFormat);
        file.setValue("AudioPlayer/audioDevice", "No such device");
    }
    QAudioPlayer player(&kiv, nullptr, fakeBackend({44100}));
    // A stored name that matches no device makes the player fall back to the default output.
    EXPECT_EQ(player.device().id(), QMediaDevices::defaultAudioOutput().id());

    // The same device again changes nothing.
    log.lines.clear();
    // Muting first shows that setting the same device again doesn't reset the mute state either.
    player.setMuted(true);
    player.setDevice(player.device());
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_TRUE(player.isMuted());

    QSettings file(path() + "/kiv.ini", QSettings::IniFormat);
    // The stored name must survive the fallback: playing through another device doesn't overwrite
    // the choice.
    EXPECT_EQ(file.value("AudioPlayer/audioDevice").toString(), "No such device");

    player.setValue(7);
    EXPECT_EQ(player.value(), 7);
}

TEST_F(AudioPlayerTest, BadFramesAreIgnored)
{
    QAudioPlayer player(&kiv, nullptr, fakeBackend({44100}));
    current.setAudioChannel(QStringLiteral("audio.mic"));
    // No rate: not playable.
    channel.decoded.notify(static_cast<IfUnknownObject *>(audioFrame(100, 0).get()));
    // Not a frame at all.
    connfake::CentralState notAFrame(0);
    notAFrame.addRef(); // never released: a stack object
    channel.decoded.notify(static_cast<IfUnknownObject *>(&notAFrame));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(device.blocks.isEmpty());
    // A sample count beyond the frame's bytes reads only the bytes.
    auto frame = audioFrame(100, 8000);
    // The frame was allocated for 100 samples, 200 bytes, but now claims a million. The player
    // must go by the bytes: 100 * 44100 / 8000 = 551.25, rounded to 551 output samples.
    frame->meta()->setSampleCount(1000000);
    push(frame, 1);
    // Converted to the nearest rate: 100 samples at 8000 Hz are 551 at 44100 Hz.
    EXPECT_EQ(device.blocks.first().size(), 551 * 2);
}

} // namespace
