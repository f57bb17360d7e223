/*
 * Turns decoded audio frames into 16-bit mono bytes pushed to a sound output. Selecting a channel
 * registers the callback with that channel's notifier; each delivered object passes through
 * onCallback to play, which adapts the format to the frame's rate, rebuilds the output if needed,
 * resamples if the device cannot take that rate, and ends in write. m_format is the format wanted
 * now and m_outputFormat the one the live output was built with, so comparing them tells when a
 * rebuild is due. A device or format change reaches the sound only through recreateOutput.
 */
#include "client/app/qaudioplayer.h"

#include "client/app/kivcore.h"
#include "client/app/qcallback.h"
#include "client/base/apploginterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/objects/ifaudiochannel.h"

#include <QtCore/QDebug>
#include <QtCore/QIODevice>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
const QString LogId = QStringLiteral("AudioPlayer");
const QString SettingsGroup = QStringLiteral("AudioPlayer");
const QString KeyAudioDevice = QStringLiteral("audioDevice");
} // namespace

// The order matters: the device is chosen before the format is checked against it, the format is
// settled before the output is made, and the channel comes last because setChannel uses both the
// callback and the output.
QAudioPlayer::QAudioPlayer(KivInterface *app, QObject *parent, Backend backend)
    : QObject(parent), m_app(app), m_backend(std::move(backend))
{
    m_muted = false;
    m_callback = new QCallback(this, m_app ? m_app->log() : nullptr, CallbackCapacity);

    QString stored;
    if (SettingsManagerInterface *settings = m_app ? m_app->settings() : nullptr) {
        m_settings.reset(settings->localSettings(SettingsGroup));
        if (m_settings)
            stored = m_settings->value(KeyAudioDevice).toString();
    }

    // The default output stands unless a device description equals the stored text; of several
    // devices with the same description, the first listed wins.
    m_device = QMediaDevices::defaultAudioOutput();
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    for (const QAudioDevice &candidate : outputs) {
        if (candidate.description() == stored) {
            m_device = candidate;
            break;
        }
    }

    m_format.setChannelCount(1);
    m_format.setSampleFormat(QAudioFormat::Int16);
    m_format.setSampleRate(DefaultSampleRate);
    checkFormat();
    createOutput();

    QObject::connect(m_callback, &QCallback::callback, this, &QAudioPlayer::onCallback);
    // The interface is cast to QObject because the signal is connected by its text signature. If
    // the cast gives null, later channel changes are not followed.
    if (auto *current = m_app ? dynamic_cast<QObject *>(m_app->current()) : nullptr)
        QObject::connect(current, SIGNAL(audioChannelChanged()), this, SLOT(onChannelChange()));
    // Picks up the channel that is already current, for which no change signal will come.
    onChannelChange();
}

QAudioPlayer::~QAudioPlayer()
{
    // Balances the addDecodedListener made in setChannel; each channel taken there must be given
    // back exactly once.
    if (m_channel) {
        m_channel->removeDecodedListener();
        m_channel.clear();
    }
    m_settings.reset();
    // The callback and the output are children, which QObject would delete only after this class's
    // own members are gone, so both are cut off here while the members still exist.
    m_callback->removeNotifiers();
    deleteOutput();
}

void QAudioPlayer::log(const QString &text)
{
    if (AppLogInterface *appLog = m_app ? m_app->log() : nullptr)
        appLog->write(text, LogId);
}

bool QAudioPlayer::isSupported(const QAudioFormat &format) const
{
    if (m_backend.isFormatSupported)
        return m_backend.isFormatSupported(m_device, format);
    return m_device.isFormatSupported(format);
}

QAudioFormat QAudioPlayer::nearest(const QAudioFormat &format) const
{
    if (m_backend.nearestFormat)
        return m_backend.nearestFormat(m_device, format);
    // Only the rate is adapted: the samples stay 16-bit mono, which the
    // resampler produces.
    QAudioFormat result = format;
    // A null device has no rate range to adapt to, so the format is returned unchanged.
    if (m_device.isNull())
        return result;
    const int low = m_device.minimumSampleRate();
    const int high = m_device.maximumSampleRate();
    // With a range of 48000 to 96000, a wanted 44100 becomes 48000; a rate already inside the
    // range is kept.
    if (low > 0 && high >= low)
        result.setSampleRate(std::clamp(format.sampleRate(), low, high));
    // A rate inside the range can still be refused, since a device may support only certain rates
    // between its limits. The device's preferred rate then replaces it.
    if (!m_device.isFormatSupported(result)) {
        const int preferred = m_device.preferredFormat().sampleRate();
        if (preferred > 0)
            result.setSampleRate(preferred);
    }
    return result;
}

bool QAudioPlayer::checkFormat()
{
    if (isSupported(m_format)) {
        log(QStringLiteral("Audio output %1 Hz.").arg(m_format.sampleRate()));
        return false;
    }
    log(QStringLiteral("Audio output %1 Hz not supported!").arg(m_format.sampleRate()));
    m_format = nearest(m_format);
    log(QStringLiteral("Audio output %1 Hz will be used!").arg(m_format.sampleRate()));
    return true;
}

void QAudioPlayer::createOutput()
{
    // m_output must be set before the start below, because stateChanged may run during the start
    // and reads the error from it.
    m_output = new QAudioSink(m_device, m_format, this);
    m_outputFormat = m_format;
    QObject::connect(m_output, &QAudioSink::stateChanged, this, &QAudioPlayer::stateChanged);
    // The buffer size has to be set before the output starts; afterwards it would have no effect
    // on this run.
    m_output->setBufferSize(OutputBufferSize);
    // Cleared before the start, so that after it the flag tells whether this start, not an earlier
    // one, has reported a state.
    m_stateReported = false;
    m_outputDevice = m_backend.start ? m_backend.start(m_output) : m_output->start();
    // Without any sound device the output fails to start without a state
    // change: report its error all the same.
    if (!m_outputDevice && !m_stateReported)
        stateChanged(m_output->state());
}

void QAudioPlayer::deleteOutput()
{
    if (!m_output)
        return;
    // A dying output reports nothing more.
    m_output->disconnect(this);
    m_outputDevice = nullptr;
    delete m_output;
    m_output = nullptr;
}

void QAudioPlayer::recreateOutput()
{
    deleteOutput();
    createOutput();
}

void QAudioPlayer::setChannel(const QString &id)
{
    // The old channel is released before the new one is looked up, so an empty or unknown id
    // leaves the player with no channel. Choosing the same id again simply releases and registers
    // it anew.
    if (m_channel) {
        m_channel->removeDecodedListener();
        m_channel.clear();
    }
    m_callback->removeNotifiers();

    QIfPtr<IfAudioChannel> channel
        = id.isEmpty() ? QIfPtr<IfAudioChannel>() : findObject<IfAudioChannel>(m_app, id);
    if (!channel)
        return;
    m_channel = channel;
    m_channel->addDecodedListener();
    m_callback->addNotifier(m_channel->decodedNotify());

    // A stopped output, for example one whose device failed to open, gets a fresh start each time
    // a channel is successfully chosen.
    if (!m_output || m_output->state() == QAudio::StoppedState)
        recreateOutput();
}

void QAudioPlayer::onChannelChange()
{
    CurrentItemInterface *current = m_app ? m_app->current() : nullptr;
    setChannel(current ? current->audioChannel() : QString());
}

void QAudioPlayer::onCallback(QCallbackArgs *args)
{
    if (!args)
        return;
    // Objects that do not offer the frame interface are ignored. The pointer keeps the frame
    // referenced while play works on it.
    const auto frame = QIfPtr<IfFrame>::query(args->object.get());
    if (frame)
        play(frame);
}

void QAudioPlayer::write(const char *data, qint64 size)
{
    // A full device buffer takes less; the rest is dropped.
    if (m_outputDevice && !m_muted && size > 0)
        m_outputDevice->write(data, size);
}

void QAudioPlayer::play(IfFrame *frame)
{
    if (!frame)
        return;
    const int rate = frame->meta()->audioParam();
    if (rate <= 0)
        return; // not a playable block

    // Decided anew for each frame. On a device that plays only 48000 Hz, a frame of 8000 sets
    // m_format to 8000, nearest turns it back into 48000, and convert becomes true. As
    // m_outputFormat is already 48000, the output is neither rebuilt nor logged again.
    bool convert = false;
    if (rate != m_format.sampleRate()) {
        m_format.setSampleRate(rate);
        if (!isSupported(m_format)) {
            m_format = nearest(m_format);
            convert = m_format.sampleRate() != rate;
        }
        if (!m_output || m_outputFormat != m_format) {
            if (convert) {
                log(QStringLiteral("Audio output %1 Hz not supported!").arg(rate));
                log(QStringLiteral("Audio output %1 Hz will be used!").arg(m_format.sampleRate()));
            } else {
                log(QStringLiteral("Audio output %1 Hz.").arg(rate));
            }
            recreateOutput();
        }
    }

    if (!convert) {
        write(reinterpret_cast<const char *>(frame->data()), frame->size());
        return;
    }

    IfApp *core = m_app ? m_app->core() : nullptr;
    IfFrameAllocator *frames = core ? core->frameAllocator() : nullptr;
    const int outRate = m_format.sampleRate();
    if (!frames || outRate <= 0)
        return;
    // Never read past the frame's used bytes, whatever its header says.
    int samples = frame->meta()->sampleCount();
    // A sample takes two bytes, so size / 2 is the most the frame can hold. A missing or too large
    // count falls back to that.
    if (samples <= 0 || samples > frame->size() / 2)
        samples = frame->size() / 2;
    if (samples <= 0)
        return;
    // The block keeps its duration: samples * out-rate / in-rate, rounded.
    const qint64 outSamples = (qint64(samples) * outRate + rate / 2) / rate;
    // For example, 160 samples at 8000 Hz become (160 * 44100 + 4000) / 8000 = 882 samples at
    // 44100 Hz. The limit of half the int range keeps the byte count, twice the samples, within an
    // int.
    IfFrame *raw = nullptr;
    if (outSamples < 1 || outSamples > std::numeric_limits<int>::max() / 2
        || !frames->allocateAudio(&raw, int(outSamples), outRate))
        return;
    const auto converted = QIfPtr<IfFrame>::adopt(raw);
    m_resampler.resample(reinterpret_cast<const char *>(frame->data()), samples,
                         reinterpret_cast<char *>(converted->data()), int(outSamples));
    write(reinterpret_cast<const char *>(converted->data()), outSamples * 2);
}

void QAudioPlayer::stateChanged(QAudio::State state)
{
    // Set ahead of the filter below, so any state counts as reported and createOutput does not
    // report the same start twice.
    m_stateReported = true;
    if (state != QAudio::StoppedState || !m_output)
        return;
    switch (m_output->error()) {
    case QAudio::OpenError:
        log(QStringLiteral("Error opening the audio device!"));
        break;
    case QAudio::IOError:
        log(QStringLiteral("Error writing the audio device!"));
        break;
    case QAudio::UnderrunError:
        log(QStringLiteral("Audio data is not being fed to the audio device at a fast enough rate."));
        break;
    case QAudio::FatalError:
        log(QStringLiteral("A non-recoverable error has occurred, the audio device is not usable "
                           "at this time."));
        break;
    // A stop without an error is normal and is not logged.
    default:
        break;
    }
}

void QAudioPlayer::notified()
{
    if (!m_output)
        return;
    qDebug().nospace() << "bytesFree = " << m_output->bytesFree() << ", "
                       << "elapsedUSecs = " << m_output->elapsedUSecs() << ", "
                       << "processedUSecs = " << m_output->processedUSecs();
}

void QAudioPlayer::setDevice(const QAudioDevice &device)
{
    // Devices are compared by description, the same text that is stored and matched at
    // construction, so two devices sharing one description count as the same.
    if (device.description() == m_device.description())
        return;
    m_device = device;
    // Silent while the output is rebuilt; an operator's mute stays.
    const bool wasMuted = m_muted;
    m_muted = true;
    // Works on the new m_device, so it must follow the assignment above and precede the rebuild,
    // which uses the format it settles.
    checkFormat();
    recreateOutput();
    m_muted = wasMuted;
    if (m_settings)
        m_settings->setValue(KeyAudioDevice, m_device.description());
}

void QAudioPlayer::playTestTone()
{
    IfApp *core = m_app ? m_app->core() : nullptr;
    IfFrameAllocator *frames = core ? core->frameAllocator() : nullptr;
    const int rate = m_format.sampleRate();
    IfFrame *raw = nullptr;
    // One second of sound needs as many samples as the rate, hence the rate serves as both count
    // and rate.
    if (!frames || rate <= 0 || !frames->allocateAudio(&raw, rate, rate))
        return;
    const auto tone = QIfPtr<IfFrame>::adopt(raw);
    auto *samples = reinterpret_cast<qint16 *>(tone->data());
    for (int i = 0; i < rate; ++i) {
        // At 44100 Hz one period of the 400 Hz tone spans 110.25 samples. The sine stays within -1
        // and 1, so the scaled value fits 16 bits.
        const double phase = 2.0 * std::numbers::pi * TestToneHz * double(i % rate) / rate;
        samples[i] = static_cast<qint16>(32767.0 * std::sin(phase));
    }
    // The tone takes the same path as decoded frames, so muting silences it too.
    play(tone);
}
