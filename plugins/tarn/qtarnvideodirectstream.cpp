#include "plugins/tarn/qtarnvideodirectstream.h"

#include "plugins/tarn/tarnprotocol.h"

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"
#include "core/app/ifcmdline.h"
#include "core/app/ifframe.h"
#include "core/app/qcoreutils.h"
#include "core/network/ifnetworkmanager.h"
#include "core/objects/qvideochannelobserver1.h"
#include "messages/qtarnrecords.h"

namespace {

// Seconds of the close delay beyond which the value is taken as "never".
constexpr qint64 MaxCloseDelaySeconds = 100LL * 365 * 24 * 3600;

qint64 closeDelayFromOptions(IfApp *app)
{
    qint64 seconds = QTarnVideoDirectStream::DefaultCloseDelaySeconds;
    if (IfCmdLine *options = app ? app->cmdLine() : nullptr) {
        bool ok = false;
        const qint64 value
            = options->value(QString::fromLatin1(QTarnVideoDirectStream::CloseDelayOption), seconds)
                  .toLongLong(&ok);
        if (ok)
            seconds = qBound<qint64>(0, value, MaxCloseDelaySeconds);
    }
    return seconds * 1000;
}

} // namespace

QTarnVideoDirectStream::QTarnVideoDirectStream(IfApp *app, IfTaskScheduler *scheduler,
                                               IfNetworkSocketFactory *sockets,
                                               const QTarnServer &server, int channel,
                                               QVideoChannelObserver1 *observer, int streamIndex)
    : QTarnSocketClient(scheduler, server, TarnLogin::Media), m_app(app), m_channel(channel),
      m_streamIndex(streamIndex), m_sockets(sockets), m_observer(observer),
      m_closeDelayMs(closeDelayFromOptions(app)), m_closeTask(scheduler)
{
    m_closeTask.setMethod(this, &QTarnVideoDirectStream::onCloseTask);
}

QTarnVideoDirectStream::~QTarnVideoDirectStream()
{
    // QTarnSocketClient lets go of the socket unobserved: nothing is reported
    // to the channel, which goes away with us.
    m_closeTask.cancel();
}

int QTarnVideoDirectStream::framesPerSecond(int step)
{
    switch (step) {
    case 0:
        return 25;
    case 1:
        return 12;
    case 2:
        return 6;
    case 3:
        return 3;
    default:
        return 0;
    }
}

void QTarnVideoDirectStream::open()
{
    cancelReconnect();
    if (m_closePending) {
        m_closeTask.cancel();
        m_closePending = false;
        if (m_socket)
            send(TarnFrameType::SendingSwitch, TarnProtocol::intBody({1}));
    }
    if (m_socket) {
        const int state = m_socket->state();
        if (state != QMsgSocketState::Closed && state != QMsgSocketState::Error)
            return;
        // A socket that has ended would never deliver again: the viewers
        // still want pictures, so connect anew.
        closeSocket();
    }
    connectSocket();
}

void QTarnVideoDirectStream::requestClose()
{
    // Nobody waits for a failed socket to come back any more.
    cancelReconnect();
    // Arming anew replaces a close already waiting: the delay starts again.
    m_closeTask.setMethod(this, &QTarnVideoDirectStream::onCloseTask);
    m_closeTask.start(m_closeDelayMs);
    m_closePending = true;
    if (m_socket)
        send(TarnFrameType::SendingSwitch, TarnProtocol::intBody({0}));
}

void QTarnVideoDirectStream::setFrameRate(int step)
{
    m_frameRateStep = step;
    if (m_socket && m_loggedIn)
        send(TarnFrameType::FrameRate,
             TarnProtocol::intBody({m_channel, framesPerSecond(step), 0, 0}));
}

void QTarnVideoDirectStream::reconnect()
{
    // Viewers remain (a close request cancels this task): connect anew.
    closeSocket();
    connectSocket();
}

void QTarnVideoDirectStream::connectSocket()
{
    m_loggedIn = false;
    startSocket(m_sockets, m_channel);
}

void QTarnVideoDirectStream::onCloseTask()
{
    m_closePending = false;
    closeSocket();
}

void QTarnVideoDirectStream::onLoggedInFrame(int type, const char *data, int length)
{
    if (type == TarnFrameType::MediaFrame)
        onMediaFrame(data, length);
}

void QTarnVideoDirectStream::onStateChanged(int, int state)
{
    applySocketState(state);
    if (state == QMsgSocketState::Error) {
        // A failed socket never delivers again: while viewers remain it is
        // opened anew after the delay, as the command sockets are.
        if (!m_closePending)
            startReconnect();
    }
    reportStatus();
}

void QTarnVideoDirectStream::onLoginReply(const char *data, int length)
{
    if (applyLoginResult(TarnLoginReply::resultOf(data, length))) {
        send(TarnFrameType::SendingSwitch, TarnProtocol::intBody({1}));
        send(TarnFrameType::ChannelMask, TarnProtocol::intBody({qint32(quint32(1) << m_channel)}));
        if (m_streamIndex == 1)
            send(TarnFrameType::AfterLogin41, TarnProtocol::intBody({m_channel, 1, 0, 0}));
        // A rate set before the socket existed or logged in is sent now.
        if (m_frameRateStep >= 0)
            send(TarnFrameType::FrameRate,
                 TarnProtocol::intBody({m_channel, framesPerSecond(m_frameRateStep), 0, 0}));
        return;
    }
    reportStatus();
}

void QTarnVideoDirectStream::onMediaFrame(const char *data, int length)
{
    TarnFrameHeader header;
    if (!TarnFrameHeader::readComplete(data, length, &header)
        || header.channel >= TarnProtocol::ChannelCount)
        return;
    IfFrameAllocator *allocator = m_app ? m_app->frameAllocator() : nullptr;
    if (!allocator)
        return;
    IfFrame *frame = nullptr;
    if (!m_parser.parse(header, data + TarnFrameHeader::Size, allocator, &frame) || !frame)
        return;
    if (m_observer)
        m_observer->pushFrame(m_streamIndex, frame, false);
    frame->release();
}

void QTarnVideoDirectStream::reportStatus()
{
    if (m_observer)
        m_observer->pushStreamStatusText(m_streamIndex, m_stateText);
    if (IfAppLog *log = m_app ? m_app->log() : nullptr)
        log->write(m_stateText,
                   QStringLiteral("Video channel %1: stream %2")
                       .arg(m_channel + 1, 2)
                       .arg(m_streamIndex + 1),
                   QCoreUtils::compositeName(server().address));
}
