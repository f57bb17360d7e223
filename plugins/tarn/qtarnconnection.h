#pragma once

#include "plugins/tarn/qtarncommandsockets.h"
#include "plugins/tarn/qtarncommandsocketsobserver.h"
#include "plugins/tarn/qtarnconnectioncommands.h"
#include "plugins/tarn/qtarndeviceclientobserver.h"
#include "plugins/tarn/qtarndeviceobjects.h"
#include "plugins/tarn/qtarnlink.h"
#include "plugins/tarn/qtarnlivestreams.h"
#include "plugins/tarn/tarnprotocol.h"

#include "core/app/ifsettings.h"
#include "core/app/qifptr.h"
#include "core/objects/ifdeviceinfo.h"
#include "messages/qtarnrecords.h"

#include <QtCore/QString>

#include <memory>

class IfApp;
class IfCmdSocket;
class IfNetworkSocketFactory;
class IfTaskScheduler;
class QAudioChannelObserver;
class QInputServiceObserver;
class QOutputServiceObserver;
class QTarnArchive;
class QTarnDeviceClient;
class QTarnVideoDirectStream;
class QVideoChannelObserver1;

// The link to one TARN recorder, and the facade of its parts:
// - QTarnCommandSockets: the two command sockets (socket 0 at the base port,
//   socket 1 at the port above), their login, reconnect and watchdog;
// - QTarnDeviceObjects: the recorder's 32 cameras, audio channels, inputs and
//   outputs and its own device object in the core object model;
// - QTarnLiveStreams: the live frames its viewers and listeners want (stream
//   index 2 on socket 0, the direct streams, audio on socket 1);
// - QTarnConnectionCommands: the handlers of the commands and messages for
//   those objects;
// - QTarnDeviceClient: the objects the recorder describes itself;
// - QTarnArchive: the recorder's archive, once a login succeeded.
// The connection acts on what the recorder sends on the command sockets
// (login replies, names, masks, states) and fills the device description.
//
// Threading: made, used and deleted on the network thread. Socket callbacks,
// its parts' tasks and the dispatch of its proxy observers all run on the
// scheduler given to the constructor, one at a time; it takes no lock of its
// own. Commands for its objects may be posted from any thread.
class QTarnConnection final : public QTarnCommandSocketsObserver, public QTarnDeviceClientObserver
{
public:
    // The watchdog's period: a period without frame 43 on socket 1 reopens both sockets.
    static constexpr int WatchdogPeriodMs = QTarnCommandSockets::WatchdogPeriodMs;
    // Delay before a failed socket is opened again, as for the other sockets.
    static constexpr int ReconnectDelayMs = int(QTarnLink::ReconnectDelayMs);
    static constexpr int ChannelCount = TarnProtocol::ChannelCount;
    static constexpr int VideoStreamCount = QTarnDeviceObjects::VideoStreamCount;
    // The stream index that travels on socket 0 as frame 14.
    static constexpr int CommandStreamIndex = QTarnLiveStreams::CommandStreamIndex;

    // The recorder's device description and settings sub-group are kept with
    // a reference; app, scheduler and socket factory must outlive the
    // connection. Opens both sockets.
    QTarnConnection(IfDeviceInfo *deviceInfo, IfApp *app, const QTarnServer &server,
                    IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
                    IfSettings *settings);
    ~QTarnConnection() override;

    QTarnConnection(const QTarnConnection &) = delete;
    QTarnConnection &operator=(const QTarnConnection &) = delete;

    // The server record as the manager gave it.
    QTarnServer server() const { return m_givenServer; }
    // State text 0, or "state text 0 / state text 1" when they differ.
    QString stateText() const { return m_commandSockets.stateText(); }
    QString stateText0() const { return m_commandSockets.stateText(0); }
    QString stateText1() const { return m_commandSockets.stateText(1); }
    // Command socket 0 or 1 (null while none is open); for tests.
    IfCmdSocket *commandSocket(int id) const { return m_commandSockets.socket(id); }
    // The value at offset 24 of the latest socket-0 login reply.
    qint32 replyCode() const { return m_replyCode; }
    // Bit i set while stream index 2 of camera i has viewers / audio channel i
    // has listeners.
    quint32 stream2Mask() const { return m_streams->stream2Mask(); }
    quint32 audioListenerMask() const { return m_streams->audioListenerMask(); }
    IfDeviceInfo *deviceInfo() const { return m_deviceInfo.get(); }
    QTarnDeviceClient *deviceClient() const { return m_deviceClient.get(); }
    // The archive owner; null before the first successful login.
    QTarnArchive *archive() const;
    QVideoChannelObserver1 *videoObserver(int channel) const;
    QAudioChannelObserver *audioObserver(int index) const;
    QInputServiceObserver *inputObserver(int index) const;
    QOutputServiceObserver *outputObserver(int index) const;
    QTarnVideoDirectStream *directStream(int channel, int streamIndex) const;

    // Test seams for the long timers (defaults WatchdogPeriodMs, ReconnectDelayMs);
    // values below 1 become 1.
    void setWatchdogPeriod(int ms);
    void setReconnectDelay(int ms);
    // The command sockets' bound on a connect and login.
    void setLoginTimeout(int ms);

    // QTarnCommandSocketsObserver
    void onCommandSocketState(int id, int state) override;
    void onCommandSocketReopened(int id) override;
    void onCommandFrame(int id, int type, const char *data, int length) override;
    void onCommandMessage(int id, const QString &objectName, IfMsg *msg) override;

    // QTarnDeviceClientObserver
    void onClientMessage(QTarnDeviceClient *client, const QString &objectName,
                         IfMsgBase *message) override;
    void onClientCommand(QTarnDeviceClient *client, const QString &objectName,
                         IfCmdBase *command) override;

private:
    void sendFrame(int socketId, int type, const QByteArray &body);

    // Frames.
    void onSocket0Frame(int type, const char *data, int length);
    void onSocket1Frame(int type, const char *data, int length);
    void onLoginReply(const char *data, int length);
    void onSocket1LoginReply();
    void onCameraRecord(const char *data, int length);
    void onEvent(const char *data, int length);
    void applyCameraMasks(quint32 liveMask, quint32 archiveMask);
    void applyObjectMask(const QString &type, quint32 mask);

    // Showing and logging socket states.
    void show(const QString &text);
    void log(const QString &text);

    IfApp *const m_app;
    IfTaskScheduler *const m_scheduler;
    IfNetworkSocketFactory *const m_sockets;
    QIfPtr<IfDeviceInfo> m_deviceInfo;
    QTarnServer m_loginServer;
    const QTarnServer m_givenServer;
    // Reads m_loginServer at every (re)connect.
    QTarnCommandSockets m_commandSockets;
    std::unique_ptr<QTarnDeviceObjects> m_objects;
    std::unique_ptr<QTarnLiveStreams> m_streams;
    std::unique_ptr<QTarnConnectionCommands> m_commands;
    std::unique_ptr<QTarnDeviceClient> m_deviceClient;
    std::unique_ptr<QTarnArchive> m_archive;
    qint32 m_replyCode = 0;
};
