#pragma once

#include "plugins/tarn/tarnframeparser.h"
#include "plugins/tarn/tarnprotocol.h"

#include <QtCore/QString>

#include <array>
#include <memory>

class IfApp;
class IfNetworkSocketFactory;
class IfTaskScheduler;
class QAudioChannelObserver;
class QTarnCommandSockets;
class QTarnVideoDirectStream;
class QVideoChannelObserver1;
struct QTarnServer;

// The live pictures and sound of one recorder, as its viewers and listeners
// want them. Stream index 2 of every camera travels on command socket 0
// (frame 14) for the cameras in the stream-2 mask, at the picture size its
// viewers asked for; stream indices 0 and 1 of a camera come through a direct
// stream each (QTarnVideoDirectStream), opened while they have viewers; audio
// comes on socket 1 for the channels in the audio listener mask. Turns the
// recorder's media and audio frames into core frames for the channels.
//
// Threading: made, used and deleted on the network thread with the recorder
// connection; the channels' demand and listener handlers run there too.
class QTarnLiveStreams
{
public:
    static constexpr int ChannelCount = TarnProtocol::ChannelCount;
    // The stream index that travels on socket 0 as frame 14.
    static constexpr int CommandStreamIndex = 2;

    // App, scheduler, socket factory, the server record (kept with a
    // reference) and the command sockets must outlive the streams.
    QTarnLiveStreams(IfApp *app, IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
                     const QTarnServer &server, QTarnCommandSockets *commandSockets);
    ~QTarnLiveStreams();

    QTarnLiveStreams(const QTarnLiveStreams &) = delete;
    QTarnLiveStreams &operator=(const QTarnLiveStreams &) = delete;

    // Serves camera `channel` through `video` (its stream demand and size
    // requests; makes its two direct streams) and audio channel `channel`
    // through `audio` (its listeners). Both must outlive the streams.
    void addChannel(int channel, QVideoChannelObserver1 *video, QAudioChannelObserver *audio);

    // Bit i set while stream index 2 of camera i has viewers / audio channel i
    // has listeners.
    quint32 stream2Mask() const { return m_stream2Mask; }
    quint32 audioListenerMask() const { return m_audioListenerMask; }
    QTarnVideoDirectStream *directStream(int channel, int streamIndex) const;
    // Test seam: the direct streams' reconnect delay.
    void setReconnectDelay(int ms);
    // The frame rate steps of the camera's direct streams (stream index 0 and 1).
    void setFrameRates(int channel, int step0, int step1);

    // After the login on socket 0: the stream-2 mask goes to the recorder, and
    // the direct streams open or close as their viewers want.
    void refresh();
    // After the login on socket 1: the audio listener mask goes to the recorder.
    void sendAudioMask();
    // The picture size stream index 2 of `channel` is wanted at, on socket 0.
    void sendPictureSize(int channel);

    // A media frame (stream index 2) from socket 0; an audio frame from socket 1.
    void onMediaFrame(const char *data, int length);
    void onAudioFrame(const char *data, int length);

private:
    struct Channel
    {
        QVideoChannelObserver1 *video = nullptr;
        QAudioChannelObserver *audio = nullptr;
        std::array<std::unique_ptr<QTarnVideoDirectStream>, 2> direct;
    };

    void onStreamDemand(int channel, int streamIndex);
    void onStreamSizeRequest(int channel, int streamIndex);
    void onAudioListenersChanged(int channel);
    void sendStream2Mask();
    void sendAudioListenerMask();
    void log(const QString &text);

    IfApp *const m_app;
    IfTaskScheduler *const m_scheduler;
    IfNetworkSocketFactory *const m_sockets;
    const QTarnServer &m_server;
    QTarnCommandSockets *const m_commandSockets;
    std::array<Channel, ChannelCount> m_channels;
    TarnFrameParser m_parser;
    quint32 m_stream2Mask = 0;
    quint32 m_audioListenerMask = 0;
};
