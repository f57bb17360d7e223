#pragma once

#include "client/app/qcallbackargs.h"
#include "client/base/audioplayerinterface.h"
#include "core/app/ifframe.h"
#include "core/app/qifptr.h"
#include "core/media/qaudioresampler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtMultimedia/QAudio>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioFormat>

#include <functional>
#include <memory>

class IfAudioChannel;
class KivInterface;
class LocalSettingsInterface;
class QAudioSink;
class QCallback;
class QIODevice;

// Plays the decoded audio of the current audio channel on one output device
// (push mode), converting the sample rate when the device cannot play the
// channel's rate. The device is the one named by "audioDevice" in the local
// settings group "AudioPlayer", else the default output. Device trouble is
// only logged (id "AudioPlayer"); without any sound device the output fails
// with the open error and audio is dropped.
//
// GUI thread only. Decoded frames come from the core's decoder threads
// through a QCallback (at most 1000 pending).
class QAudioPlayer : public QObject, public AudioPlayerInterface
{
    Q_OBJECT
    Q_INTERFACES(AudioPlayerInterface)

public:
    static constexpr int OutputBufferSize = 0x8000;
    static constexpr int DefaultSampleRate = 44100;
    static constexpr int CallbackCapacity = 1000;
    static constexpr int TestToneHz = 400;

    // How the player meets the audio output; empty members use the toolkit
    // (tests replace them to stand in for a sound device).
    struct Backend
    {
        std::function<bool(const QAudioDevice &, const QAudioFormat &)> isFormatSupported;
        std::function<QAudioFormat(const QAudioDevice &, const QAudioFormat &)> nearestFormat;
        // Starts the output in push mode; the device to write to, or null.
        std::function<QIODevice *(QAudioSink *)> start;
    };

    explicit QAudioPlayer(KivInterface *app, QObject *parent = nullptr, Backend backend = {});
    ~QAudioPlayer() override;

    void setValue(int value) override { m_value = value; }
    int value() const { return m_value; }
    void setMuted(bool muted) override { m_muted = muted; }
    bool isMuted() const { return m_muted; }
    void setChannel(const QString &id) override;

    // The output device in use; changing it is stored under "audioDevice".
    void setDevice(const QAudioDevice &device);
    QAudioDevice device() const { return m_device; }
    QAudioFormat format() const { return m_format; }
    // The current output (null between a delete and its re-creation).
    QAudioSink *output() const { return m_output; }

    // Plays one second of a 400 Hz sine at full scale.
    void playTestTone();

private slots:
    void onChannelChange();
    void onCallback(QCallbackArgs *args);
    void play(IfFrame *frame);
    void stateChanged(QAudio::State state);
    void notified();

private:
    void log(const QString &text);
    // Checks m_format against the device, replacing it by the nearest one
    // when not supported; true when it had to be replaced.
    bool checkFormat();
    bool isSupported(const QAudioFormat &format) const;
    QAudioFormat nearest(const QAudioFormat &format) const;
    void createOutput();
    void deleteOutput();
    void recreateOutput();
    void write(const char *data, qint64 size);

    bool m_muted = false;
    KivInterface *m_app; // not owned
    std::unique_ptr<LocalSettingsInterface> m_settings;
    int m_value = 0;
    QIfPtr<IfAudioChannel> m_channel;
    QAudioSink *m_output = nullptr; // child
    QPointer<QIODevice> m_outputDevice; // owned by the output
    QAudioFormat m_format;
    QAudioFormat m_outputFormat; // what the current output was made with
    QAudioDevice m_device;
    QCallback *m_callback; // child
    QAudioResampler m_resampler;
    Backend m_backend;
    bool m_stateReported = false; // the output reported a state since its start
};
