/*
 * Tells the recorder which pictures and sound are wanted and routes what comes back. The handlers
 * that addChannel() installs turn changes in demand, size and listeners into frames on command
 * sockets 0 and 1, or open and close the direct streams. Changes that arrive while the needed
 * socket is absent are dropped, so refresh() and sendAudioMask() rebuild the masks from the
 * observers after each login. In the other direction, onMediaFrame() and onAudioFrame() parse
 * received bytes into frames, push them to the channel's observer and release them.
 */
#include "plugins/tarn/qtarnlivestreams.h"

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"
#include "core/app/ifframe.h"
#include "core/app/qcoreutils.h"
#include "core/objects/qaudiochannelobserver.h"
#include "core/objects/qvideochannelobserver1.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarncommandsockets.h"
#include "plugins/tarn/qtarnvideodirectstream.h"

#include <QtCore/QDebug>

QTarnLiveStreams::QTarnLiveStreams(IfApp *app, IfTaskScheduler *scheduler,
                                   IfNetworkSocketFactory *sockets, const QTarnServer &server,
                                   QTarnCommandSockets *commandSockets)
    : m_app(app), m_scheduler(scheduler), m_sockets(sockets), m_server(server),
      m_commandSockets(commandSockets)
{ }

// Defaulted here rather than in the header because destroying the direct streams' unique_ptr
// members needs the complete QTarnVideoDirectStream type.
QTarnLiveStreams::~QTarnLiveStreams() = default;

void QTarnLiveStreams::addChannel(int channel, QVideoChannelObserver1 *video,
                                  QAudioChannelObserver *audio)
{
    // Video and audio are accepted only as a pair; with either one null the channel stays as it
    // was.
    if (channel < 0 || channel >= ChannelCount || !video || !audio)
        return;
    Channel &c = m_channels[channel];
    c.video = video;
    c.audio = audio;
    video->setSizeRequestHandler(this, &QTarnLiveStreams::onStreamSizeRequest);
    video->setDemandHandler(this, &QTarnLiveStreams::onStreamDemand);
    // A second call for the same channel destroys its earlier direct streams here, so pointers
    // obtained from directStream() do not survive it.
    for (int s = 0; s < 2; ++s)
        c.direct[s] = std::make_unique<QTarnVideoDirectStream>(m_app, m_scheduler, m_sockets,
                                                               m_server, channel, video, s);
    audio->setListenerHandler(this, &QTarnLiveStreams::onAudioListenersChanged);
}

QTarnVideoDirectStream *QTarnLiveStreams::directStream(int channel, int streamIndex) const
{
    // Stream index 2 has no direct stream and gives null, as does a channel that was never added.
    // The result stays owned by the channel.
    if (channel < 0 || channel >= ChannelCount || streamIndex < 0 || streamIndex > 1)
        return nullptr;
    return m_channels[channel].direct[streamIndex].get();
}

void QTarnLiveStreams::setReconnectDelay(int ms)
{
    for (Channel &channel : m_channels) {
        for (auto &direct : channel.direct) {
            // Channels not yet added have no direct streams. The delay is not remembered, so
            // streams made later do not get it.
            if (direct)
                direct->setReconnectDelay(ms);
        }
    }
}

void QTarnLiveStreams::setFrameRates(int channel, int step0, int step1)
{
    if (channel < 0 || channel >= ChannelCount)
        return;
    const Channel &c = m_channels[channel];
    if (c.direct[0])
        c.direct[0]->setFrameRate(step0);
    if (c.direct[1])
        c.direct[1]->setFrameRate(step1);
}

void QTarnLiveStreams::refresh()
{
    // Built from zero, so bits left from an earlier connection vanish. With viewers on cameras 0
    // and 3 the mask becomes 1 | 8 = 9.
    m_stream2Mask = 0;
    for (int i = 0; i < ChannelCount; ++i) {
        if (m_channels[i].video && m_channels[i].video->streamWanted(CommandStreamIndex))
            m_stream2Mask |= 1u << i;
    }
    sendStream2Mask();
    for (int i = 0; i < ChannelCount; ++i) {
        // Only indices 0 and 1 are replayed: index 2 is already covered by the mask, and replaying
        // it would send the mask again for every camera.
        onStreamDemand(i, 0);
        onStreamDemand(i, 1);
    }
}

void QTarnLiveStreams::onStreamDemand(int channel, int streamIndex)
{
    if (channel < 0 || channel >= ChannelCount || !m_channels[channel].video)
        return;
    Channel &c = m_channels[channel];
    const bool wanted = c.video->streamWanted(streamIndex);
    qDebug() << "camera " << channel << " stream " << streamIndex << "activation " << wanted;
    // Nothing is asked for before the connection has its socket 0.
    if (!m_commandSockets->socket(0))
        return;
    switch (streamIndex) {
    case 0:
    case 1:
        if (wanted)
            c.direct[streamIndex]->open();
        else
            c.direct[streamIndex]->requestClose();
        break;
    case CommandStreamIndex:
        if (wanted)
            m_stream2Mask |= 1u << channel;
        else
            m_stream2Mask &= ~(1u << channel);
        // The whole mask goes out, not the single change, so the other cameras' bits must be right
        // whenever one of them changes.
        sendStream2Mask();
        break;
    default:
        break;
    }
}

void QTarnLiveStreams::onStreamSizeRequest(int channel, int streamIndex)
{
    if (channel < 0 || channel >= ChannelCount || !m_channels[channel].video)
        return;
    const QSize size = m_channels[channel].video->requestedSize(streamIndex);
    qDebug() << "camera " << channel << " stream " << streamIndex << "size " << size;
    // Sizes wanted for the direct streams are logged but not sent from here.
    if (streamIndex == CommandStreamIndex)
        sendPictureSize(channel);
}

void QTarnLiveStreams::sendPictureSize(int channel)
{
    if (channel < 0 || channel >= ChannelCount || !m_channels[channel].video
        || !m_commandSockets->socket(0))
        return;
    const QSize size = m_channels[channel].video->requestedSize(CommandStreamIndex);
    TarnPictureSizeRecord record;
    record.channel = channel;
    record.width = size.width();
    record.height = size.height();
    m_commandSockets->send(0, TarnFrameType::PictureSize, record.toBody());
}

void QTarnLiveStreams::sendStream2Mask()
{
    m_commandSockets->send(0, TarnFrameType::ChannelMask,
                           TarnProtocol::intBody({qint32(m_stream2Mask)}));
}

void QTarnLiveStreams::onAudioListenersChanged(int channel)
{
    if (channel < 0 || channel >= ChannelCount || !m_channels[channel].audio
        || !m_commandSockets->socket(1))
        return;
    // Only this channel's bit changes. If channel 2 gains a listener while the mask is 1, it
    // becomes 1 | 4 = 5.
    if (m_channels[channel].audio->hasListeners())
        m_audioListenerMask |= 1u << channel;
    else
        m_audioListenerMask &= ~(1u << channel);
    sendAudioListenerMask();
}

void QTarnLiveStreams::sendAudioMask()
{
    m_audioListenerMask = 0;
    for (int i = 0; i < ChannelCount; ++i) {
        if (m_channels[i].audio && m_channels[i].audio->hasListeners())
            m_audioListenerMask |= 1u << i;
    }
    sendAudioListenerMask();
}

void QTarnLiveStreams::sendAudioListenerMask()
{
    m_commandSockets->send(1, TarnFrameType::AudioMask,
                           TarnProtocol::intBody({qint32(m_audioListenerMask), 0, 0}));
}

void QTarnLiveStreams::onMediaFrame(const char *data, int length)
{
    TarnFrameHeader header;
    // The header's channel comes from the received bytes, so it is checked before it indexes
    // m_channels.
    if (!TarnFrameHeader::readComplete(data, length, &header) || header.channel >= ChannelCount)
        return;
    QVideoChannelObserver1 *video = m_channels[header.channel].video;
    if (!video)
        return;
    IfFrame *frame = nullptr;
    if (!m_parser.parse(header, data + TarnFrameHeader::Size, m_app->frameAllocator(), &frame))
        return;
    video->pushFrame(CommandStreamIndex, frame, false);
    // Gives up the reference obtained from the parser, once the observer has had the frame.
    frame->release();
}

void QTarnLiveStreams::onAudioFrame(const char *data, int length)
{
    IfFrame *frames[ChannelCount];
    if (!parseAudioFrame(data, length, m_app->frameAllocator(), frames))
        log(QStringLiteral("Error decoding audio! Change dvr audio codec to RAW."));
    for (int i = 0; i < ChannelCount; ++i) {
        // One audio frame can carry several channels; a null entry means there is nothing for that
        // channel.
        if (!frames[i])
            continue;
        QAudioChannelObserver *audio = m_channels[i].audio;
        if (audio && audio->hasListeners())
            audio->pushFrame(frames[i], false);
        // Released whether or not it was pushed, so a channel without listeners does not leak its
        // frame.
        frames[i]->release();
    }
}

void QTarnLiveStreams::log(const QString &text)
{
    if (IfAppLog *appLog = m_app->log())
        appLog->write(text, QStringLiteral("tarn connection"),
                      QCoreUtils::compositeName(m_server.address));
}
