/*
 * Turns what a recorder sends over its two command sockets into the state of a device and its
 * objects, and passes clients' commands and messages the other way. Socket 0 brings the login
 * reply that says which cameras, inputs, outputs and audio channels exist, then their records,
 * states and media; socket 1 brings events, audio and server state and carries the clients'
 * traffic. The reply's masks decide which objects are requested and shown, and the first accepted
 * login also creates the archive. The device object is served only while both sockets are
 * connected. Construction ends with opening the sockets, because their callbacks use the parts
 * made before.
 */
#include "plugins/tarn/qtarnconnection.h"

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"
#include "core/app/ifconnectionmanager.h"
#include "core/app/qcoreutils.h"
#include "core/messaging/ifmsg.h"
#include "core/objects/qaudiochannelobserver.h"
#include "core/objects/qdeviceinfo.h"
#include "core/objects/qinputserviceobserver.h"
#include "core/objects/qoutputserviceobserver.h"
#include "core/objects/qvideochannelobserver1.h"
#include "plugins/tarn/qtarnarchive.h"
#include "plugins/tarn/qtarnconnectioncommands.h"
#include "plugins/tarn/qtarndeviceclient.h"
#include "plugins/tarn/tarnobjecttypes.h"

#include <QtCore/QBitArray>
#include <QtCore/QDebug>

namespace {

const QString LogId = QStringLiteral("tarn connection");
const QString RecorderDevice = QStringLiteral("tarn");
const QString EndOfFile = QStringLiteral("End of file");
// Masks of the device description: live, and the archive mask of no player.
constexpr int LiveMask = 1;
constexpr int ArchiveMask = 2;
constexpr int LivePlayer = -1;

// Bit 0 stands for object 0: with mask 5, indexes 0 and 2 are set and index 1 is not. The index
// has to stay below 32, the width of the mask.
bool bit(quint32 mask, int index)
{
    return (mask >> index) & 1u;
}

} // namespace

// The command sockets keep a reference to m_loginServer, not a copy. They can therefore be made
// before the login and password are filled in below, as long as nothing is opened until then.
QTarnConnection::QTarnConnection(IfDeviceInfo *deviceInfo, IfApp *app, const QTarnServer &server,
                                 IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
                                 IfSettings *settings)
    : m_app(app), m_scheduler(scheduler), m_sockets(sockets), m_deviceInfo(deviceInfo),
      m_loginServer(server), m_givenServer(server),
      m_commandSockets(scheduler, sockets, m_loginServer, this)
{
    m_deviceInfo->setTitle(QCoreUtils::compositeName(m_loginServer.address));
    m_deviceInfo->setKind(RecorderDevice);
    // The disconnect of an earlier connection of this recorder emptied the
    // types: their names come back before the device reads as connected.
    QDeviceInfo::nameDefaultTypes(m_deviceInfo.get());
    m_deviceInfo->setConnected(true);

    m_deviceClient = std::make_unique<QTarnDeviceClient>(m_app, m_deviceInfo.get(), RecorderDevice,
                                                         this, m_scheduler);

    // An empty login or password falls back to those of the open profile.
    if (IfConnectionManager *profiles = m_app->connectionManager()) {
        // Login and password fall back separately: a server given with a login but no password
        // keeps its login and takes just the password from the profile.
        if (m_loginServer.login.isEmpty())
            m_loginServer.login = profiles->connectionText2();
        if (m_loginServer.password.isEmpty())
            m_loginServer.password = profiles->connectionText3();
    }

    m_objects = std::make_unique<QTarnDeviceObjects>(m_app, m_scheduler, m_deviceInfo.get());
    m_streams = std::make_unique<QTarnLiveStreams>(m_app, m_scheduler, m_sockets, m_loginServer,
                                                   &m_commandSockets);
    m_commands = std::make_unique<QTarnConnectionCommands>(
        m_app, m_scheduler, m_sockets, m_loginServer, m_deviceInfo.get(), settings, m_objects.get(),
        &m_commandSockets, m_streams.get());
    // The handlers are in place before the cameras are served.
    for (int i = 0; i < ChannelCount; ++i) {
        m_streams->addChannel(i, m_objects->video(i), m_objects->audio(i));
        m_commands->addChannel(i);
    }
    m_objects->attachCameras();

    // Comes last: the first state change already shows a text through m_objects, and a login reply
    // uses the streams, the commands and the device information.
    m_commandSockets.open();
}

// The order matters. Closing the sockets calls back into onCommandSocketState, which needs
// m_objects, so the objects go after the sockets. The archive, the device client, the commands and
// the objects were all given m_deviceInfo as a plain pointer, so its reference is dropped last.
QTarnConnection::~QTarnConnection()
{
    m_deviceInfo->setConnected(false);
    m_archive.reset();
    // From here on onCommandMessage finds no client and drops what a socket may still deliver.
    m_deviceClient.reset();
    m_objects->detachDevice();
    // The tiles still show socket 0's "Closed".
    m_commandSockets.close();
    // The direct streams and the panoramas go before the channels they serve.
    m_streams.reset();
    m_commands.reset();
    m_objects.reset();
    m_deviceInfo.clear();
}

QTarnArchive *QTarnConnection::archive() const
{
    // Null until socket 0's first accepted login; after that the same archive stays through
    // reconnects and later logins, until the connection is destroyed.
    return m_archive.get();
}

QVideoChannelObserver1 *QTarnConnection::videoObserver(int channel) const
{
    return m_objects->video(channel);
}

QAudioChannelObserver *QTarnConnection::audioObserver(int index) const
{
    return m_objects->audio(index);
}

QInputServiceObserver *QTarnConnection::inputObserver(int index) const
{
    return m_objects->input(index);
}

QOutputServiceObserver *QTarnConnection::outputObserver(int index) const
{
    return m_objects->output(index);
}

QTarnVideoDirectStream *QTarnConnection::directStream(int channel, int streamIndex) const
{
    return m_streams->directStream(channel, streamIndex);
}

void QTarnConnection::setWatchdogPeriod(int ms)
{
    m_commandSockets.setWatchdogPeriod(ms);
}

void QTarnConnection::setReconnectDelay(int ms)
{
    m_commandSockets.setReconnectDelay(ms);
    m_streams->setReconnectDelay(ms);
}

void QTarnConnection::setLoginTimeout(int ms)
{
    m_commandSockets.setLoginTimeout(ms);
}

// ---- sockets ----

void QTarnConnection::sendFrame(int socketId, int type, const QByteArray &body)
{
    // Before the socket's login is answered the frame is held, and while the socket is not open it
    // is dropped, so callers need not check the state.
    m_commandSockets.send(socketId, type, body);
}

void QTarnConnection::onCommandSocketReopened(int)
{
    // The device object is served again once both sockets are connected.
    m_objects->detachDevice();
}

void QTarnConnection::onCommandSocketState(int id, int state)
{
    // Socket 0's states are shown on the recorder's tiles and logged.
    const bool first = id == 0;
    // The link has applied the new state by now, so this is the text that belongs to it.
    const QString text = m_commandSockets.stateText(id);
    switch (state) {
    case QMsgSocketState::Connecting:
    case QMsgSocketState::Closed:
        if (first) {
            show(text);
            log(text);
        }
        break;
    case QMsgSocketState::Connected:
        // Works whichever socket is first: the one that connects first finds the other not
        // connected and does nothing, the second attaches the device object. After a reopening of
        // just one socket, its own connect is enough, as the other still counts as connected.
        if (m_commandSockets.isConnected(first ? 1 : 0))
            m_objects->attachDevice();
        break;
    case QMsgSocketState::Error:
        if (first) {
            // Behind a composite address a connection that ends with this text leaves the tiles as
            // they were; the log gets it all the same.
            if (!(QCoreUtils::isCompositeName(m_loginServer.address) && text == EndOfFile))
                show(text);
            log(text);
        }
        break;
    default:
        break;
    }
}

void QTarnConnection::show(const QString &text)
{
    m_objects->showStatus(text);
}

void QTarnConnection::log(const QString &text)
{
    // The application may have no log; the text is then dropped.
    if (IfAppLog *appLog = m_app->log())
        appLog->write(text, LogId, QCoreUtils::compositeName(m_loginServer.address));
}

// ---- frames ----

void QTarnConnection::onCommandMessage(int, const QString &objectName, IfMsg *msg)
{
    // The client is gone once destruction has begun, while the sockets are still open.
    if (m_deviceClient)
        m_deviceClient->deliver(objectName, msg);
}

void QTarnConnection::onCommandFrame(int id, int type, const char *data, int length)
{
    if (id == 0)
        onSocket0Frame(type, data, length);
    else
        onSocket1Frame(type, data, length);
}

// Apart from the login reply, these frames come only after an accepted login. A type not listed is
// ignored.
void QTarnConnection::onSocket0Frame(int type, const char *data, int length)
{
    switch (type) {
    case TarnFrameType::StatusText: {
        TarnStatusText status;
        // A body that cannot be read as a status text leaves the tiles unchanged.
        if (TarnStatusText::fromBody(data, length, &status))
            show(status.text);
        break;
    }
    case TarnFrameType::LoginReply:
        onLoginReply(data, length);
        break;
    case TarnFrameType::CameraRecord:
        onCameraRecord(data, length);
        break;
    case TarnFrameType::StateMasks: {
        const TarnStateMasks masks = TarnStateMasks::fromBody(data, length);
        m_objects->setStates(masks.inputs, masks.outputs);
        break;
    }
    case TarnFrameType::InputName:
    case TarnFrameType::OutputName: {
        const TarnNameRecord record = TarnNameRecord::fromBody(data, length);
        // The index comes from the recorder and picks an object, so one out of range is dropped
        // before it is used.
        if (record.index >= ChannelCount)
            break;
        m_objects->setName(type == TarnFrameType::InputName ? TarnObjectType::Input
                                                            : TarnObjectType::Output,
                           record.index, record.name);
        break;
    }
    case TarnFrameType::KeepAlive:
        qDebug() << "server keep alive";
        break;
    case TarnFrameType::MediaFrame:
        m_streams->onMediaFrame(data, length);
        break;
    case TarnFrameType::AudioName: {
        const TarnAudioNameRecord record = TarnAudioNameRecord::fromBody(data, length);
        if (record.channel < 0 || record.channel >= ChannelCount)
            break;
        m_objects->setName(TarnObjectType::Audio, record.channel, record.name);
        break;
    }
    default:
        break;
    }
}

// Unlike on socket 0, the login reply's body is not looked at here: the link has already taken the
// result from it. The server-state frames handled here are the ones the watchdog counts.
void QTarnConnection::onSocket1Frame(int type, const char *data, int length)
{
    switch (type) {
    case TarnFrameType::Event:
        onEvent(data, length);
        break;
    case TarnFrameType::LoginReply2:
        onSocket1LoginReply();
        break;
    case TarnFrameType::AudioFrame:
        m_streams->onAudioFrame(data, length);
        break;
    case TarnFrameType::ServerStateReply:
        qDebug() << "server state reply";
        break;
    case TarnFrameType::ServerState: {
        const TarnServerState state = TarnServerState::fromBody(data, length);
        m_objects->setServerState(state.wordA, state.wordB);
        break;
    }
    default:
        break;
    }
}

// Runs for a refused login as well, which only updates the reply code, the shown text and the log.
// An accepted one is handled in full after every reconnect, so the masks are applied and the
// objects requested anew each time.
void QTarnConnection::onLoginReply(const char *data, int length)
{
    // The sockets have applied the result to socket 0's login and state text.
    const TarnLoginReply reply = TarnLoginReply::fromBody(data, length);
    // Has to be stored before the masks are applied: applyObjectMask reads it to decide whether
    // the device information gets them.
    m_replyCode = reply.replyCode;
    const QString text = m_commandSockets.stateText(0);
    show(text);
    if (reply.result == TarnLoginReply::Connected) {
        // A recorder that sends no name is titled by its address, as before the login.
        m_deviceInfo->setTitle(reply.recorderName.isEmpty()
                                   ? QCoreUtils::compositeName(m_loginServer.address)
                                   : reply.recorderName);
        applyCameraMasks(reply.liveCameraMask, reply.archiveCameraMask);
        applyObjectMask(TarnObjectType::Audio, reply.audioMask);
        applyObjectMask(TarnObjectType::Input, reply.inputMask);
        applyObjectMask(TarnObjectType::Output, reply.outputMask);
        // Sent after the requests for the single cameras and objects, which the mask calls above
        // have already made. The login counts as answered by now, so these frames go out ahead of
        // any that were held during it.
        sendFrame(0, TarnFrameType::ObjectRequest,
                  TarnObjectRequest {TarnObjectRequest::AfterLogin, 0}.toBody());
        sendFrame(0, TarnFrameType::SendingSwitch, TarnProtocol::intBody({1}));
        m_streams->refresh();
        // A repeated login keeps the archive there is, with the camera mask it was created with.
        if (!m_archive)
            m_archive
                = std::make_unique<QTarnArchive>(m_app, m_scheduler, m_sockets, m_loginServer,
                                                 m_deviceInfo.get(), reply.archiveCameraMask, 0);
    }
    log(text);
}

// A camera counts as present when it is in either mask. With live mask 5 and archive mask 2,
// cameras 0 and 2 are live and camera 1 is archive only: all three are requested and loaded, while
// camera 3, in neither, is cleared.
void QTarnConnection::applyCameraMasks(quint32 liveMask, quint32 archiveMask)
{
    QBitArray live(ChannelCount);
    QBitArray archived(ChannelCount);
    for (int i = 0; i < ChannelCount; ++i) {
        if (!bit(liveMask, i) && !bit(archiveMask, i)) {
            m_commands->clearCamera(i);
            continue;
        }
        live.setBit(i, bit(liveMask, i));
        archived.setBit(i, bit(archiveMask, i));
        sendFrame(0, TarnFrameType::ObjectRequest,
                  TarnObjectRequest {TarnObjectRequest::Camera, quint8(i)}.toBody());
        m_commands->loadCamera(i);
        m_streams->sendPictureSize(i);
    }
    m_deviceInfo->setTypeMask(TarnObjectType::Video, live, LiveMask, LivePlayer);
    m_deviceInfo->setTypeMask(TarnObjectType::Video, archived, ArchiveMask, LivePlayer);
    // The objects get the live mask alone, so a camera that is only in the archive mask is not
    // among those passed here.
    m_objects->applyCameraMask(liveMask);
}

// Requests each object whose bit is set and hands the mask on. A type other than audio, input or
// output returns before anything is sent or changed.
void QTarnConnection::applyObjectMask(const QString &type, quint32 mask)
{
    quint8 kind = 0;
    if (type == TarnObjectType::Audio)
        kind = TarnObjectRequest::Audio;
    else if (type == TarnObjectType::Input)
        kind = TarnObjectRequest::Input;
    else if (type == TarnObjectType::Output)
        kind = TarnObjectRequest::Output;
    else
        return;
    QBitArray bits(ChannelCount);
    for (int i = 0; i < ChannelCount; ++i) {
        if (bit(mask, i)) {
            bits.setBit(i);
            sendFrame(0, TarnFrameType::ObjectRequest,
                      TarnObjectRequest {kind, quint8(i)}.toBody());
        }
    }
    // Called for an empty mask too, so that objects of an earlier login do not stay as they were;
    // the device information below is left alone in that case.
    m_objects->applyObjectMask(type, mask);
    // The reply code has to be below the limit: one equal to it already keeps the mask out of the
    // device information, though the objects were still requested and updated.
    if (mask != 0 && m_replyCode < TarnLoginReply::ReplyCodeNoObjectMasks)
        m_deviceInfo->setTypeMask(type, bits, LiveMask, LivePlayer);
}

void QTarnConnection::onCameraRecord(const char *data, int length)
{
    const TarnCameraRecord record = TarnCameraRecord::fromBody(data, length);
    // The channel comes from the recorder and is checked before it selects a camera here and in
    // the archive.
    if (record.channel >= ChannelCount)
        return;
    const int channel = record.channel;
    m_objects->setCamera(channel, record.name, record.cameraType());
    // The archive keeps camera names of its own, so a name has to be set in both places.
    if (m_archive)
        m_archive->setCameraName(channel, record.name);
}

void QTarnConnection::onSocket1LoginReply()
{
    // Whatever the answer (the sockets have applied it), the recorder is told
    // what to send.
    m_streams->sendAudioMask();
    sendFrame(1, TarnFrameType::AfterLogin36, TarnProtocol::intBody({1}));
    sendFrame(1, TarnFrameType::AfterLogin41, TarnProtocol::intBody({1, 0, 0}));
    sendFrame(1, TarnFrameType::AfterLogin1020, TarnProtocol::intBody({1, 0}));
}

// Takes a single input or output change from socket 1; the masks on socket 0 set all of them at
// once. An event with an index out of range or an unknown code changes nothing.
void QTarnConnection::onEvent(const char *data, int length)
{
    const TarnEventRecord event = TarnEventRecord::fromBody(data, length);
    if (event.index < 0 || event.index >= ChannelCount)
        return;
    switch (event.code) {
    case TarnEventRecord::InputOn:
        qDebug() << "input" << event.index << ": on";
        m_objects->setInputState(event.index, true);
        break;
    case TarnEventRecord::InputOff:
        qDebug() << "input" << event.index << ": off";
        m_objects->setInputState(event.index, false);
        break;
    case TarnEventRecord::OutputOn:
        qDebug() << "output" << event.index << ": on";
        m_objects->setOutputState(event.index, true);
        break;
    case TarnEventRecord::OutputOff:
        qDebug() << "output" << event.index << ": off";
        m_objects->setOutputState(event.index, false);
        break;
    default:
        break;
    }
}

// Passes a client's command to the recorder over socket 1. One that cannot go, because it is no
// IfCmd or socket 1 is not logged in, is cancelled at once, so that its sender is not left waiting
// for a result.
void QTarnConnection::onClientCommand(QTarnDeviceClient *, const QString &objectName,
                                      IfCmdBase *command)
{
    if (!command)
        return;
    const auto cmd = QIfPtr<IfCmd>::query(command);
    // Not before the recorder accepted socket 1's login: the login goes first.
    if (cmd && m_commandSockets.isLoggedIn(1))
        m_commandSockets.socket(1)->sendCommand(objectName, cmd);
    else
        command->cancel();
}

// Goes the way of a command, but a message that cannot be sent is dropped without a word to its
// sender: nothing is queued for a later login.
void QTarnConnection::onClientMessage(QTarnDeviceClient *, const QString &objectName,
                                      IfMsgBase *message)
{
    if (!message)
        return;
    const auto msg = QIfPtr<IfMsg>::query(message);
    if (msg && m_commandSockets.isLoggedIn(1))
        m_commandSockets.socket(1)->sendMessage(objectName, msg);
}
