#pragma once

#include "plugins/tarn/qtarncommandsockets.h"
#include "plugins/tarn/qtarncommandsocketsobserver.h"
#include "plugins/tarn/qtarndeviceclientobserver.h"
#include "plugins/tarn/qtarnlink.h"
#include "plugins/tarn/qtarnlivestreams.h"
#include "plugins/tarn/tarnprotocol.h"

#include "core/app/ifsettings.h"
#include "core/app/qifptr.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifdeviceinfo.h"
#include "messages/qtarnmessages.h"
#include "messages/qtarnrecords.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <array>
#include <memory>

class IfApp;
class IfNetworkSocketFactory;
class IfTaskScheduler;
class QAudioChannelObserver;
class QInputServiceObserver;
class QObjectProxyObserver;
class QOutputServiceObserver;
class QTarnArchive;
class QTarnDeviceClient;
class QTarnPtzPanoramaCreatorObserver;
class QTarnVideoDirectStream;
class QVideoChannelObserver1;

// The link to one TARN recorder. Keeps two command sockets to it
// (QTarnCommandSockets: socket 0 at the base port, socket 1 at the port above,
// login, reconnect, watchdog); serves the recorder's 32 cameras, audio channels,
// inputs and outputs and its own device object in the core object model;
// fills the recorder's device description; feeds live frames (stream index 2
// on socket 0, audio on socket 1) into the channels; watches socket 1 with a
// watchdog fed by the recorder's server-state frames; owns the recorder's
// archive owner once a login succeeded.
//
// Threading: made, used and deleted on the network thread. Socket callbacks,
// its tasks and the dispatch of its proxy observers all run on the scheduler
// given to the constructor, one at a time; it takes no lock of its own.
// Commands for its objects may be posted from any thread.
class QTarnConnection final : public QTarnCommandSocketsObserver, public QTarnDeviceClientObserver
{
public:
    // The watchdog's period: a period without frame 43 on socket 1 reopens both sockets.
    static constexpr int WatchdogPeriodMs = QTarnCommandSockets::WatchdogPeriodMs;
    // Delay before a failed socket is opened again, as for the other sockets.
    static constexpr int ReconnectDelayMs = int(QTarnLink::ReconnectDelayMs);
    static constexpr int ChannelCount = TarnProtocol::ChannelCount;
    static constexpr int VideoStreamCount = 3;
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

    // Used by the panorama creation: a PTZ move to (x, y) on socket 1.
    void sendPanoramaMove(int channel, double x, double y);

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

    // Handlers of the commands and messages for the recorder's objects
    // (channel or output index, item); registered at construction. They live
    // in qtarnconnectioncommands.cpp.
    void onGetCameraInfo(int channel, IfTarnGetCameraInfo *cmd);
    void onSetCameraInfo(int channel, IfTarnSetCameraInfo *cmd);
    void onPtzCmd(int channel, IfPtzCmd *cmd);
    void onPtzMove(int channel, IfPtzMoveMsg *msg);
    void onPtzAbsoluteMove(int channel, IfPtzAbsoluteMoveMsg *msg);
    void onPtzCenterOnPos(int channel, IfPtzCenterOnPosMsg *msg);
    void onPtzZoom(int channel, IfPtzZoomMsg *msg);
    void onPtzAbsoluteZoom(int channel, IfPtzAbsoluteZoomMsg *msg);
    void onPtzFocus(int channel, IfPtzFocusMsg *msg);
    void onPtzIris(int channel, IfPtzIrisMsg *msg);
    void onPtzPresetRecall(int channel, IfPtzPresetRecallMsg *msg);
    void onPtzPresetSave(int channel, IfPtzPresetSaveMsg *msg);
    void onPtzSetPresetName(int channel, IfPtzSetPresetNameMsg *msg);
    void onPtzDelPresetName(int channel, IfPtzDelPresetNameMsg *msg);
    void onCreatePtzPanorama(int channel, IfTarnCreatePtzPanoramaMsg *msg);
    void onStopCreatingPtzPanorama(int channel, IfTarnStopCreatingPtzPanoramaMsg *msg);
    void onGetPtzPanorama(int channel, IfTarnGetPtzPanoramaCmd *cmd);
    void onForwardMessage(int channel, IfMsgBase *msg);
    void onForwardCommand(int channel, IfCmdBase *cmd);
    void onSetOutput(int index, IfSetOutput *cmd);

private:
    // The camera settings kept per channel (the fields of QTarnCameraInfo);
    // these defaults apply before anything was read.
    struct CameraSettings
    {
        qint32 codec = 1;
        qint32 frameRate1 = 0;
        qint32 frameRate2 = 0;
        qint32 frameRate3 = 0;
        qint32 keyQuality = 75;
        qint32 deltaQuality = 75;
        qint32 panCorrection = 100;
        qint32 tiltCorrection = 100;
    };

    struct Channel
    {
        Channel();
        ~Channel();

        CameraSettings camera;
        QString recorderObjectName; // live object key with the device part "tarn"
        std::unique_ptr<QVideoChannelObserver1> video;
        QMap<QString, QVariant> presets; // preset number (decimal text) -> name
        std::unique_ptr<QTarnPtzPanoramaCreatorObserver> panorama;
    };

    void sendFrame(int socketId, int type, const QByteArray &body);
    void attachDeviceObserver();

    // Frames.
    void onSocket0Frame(int type, const char *data, int length);
    void onSocket1Frame(int type, const char *data, int length);
    void onLoginReply(const char *data, int length);
    void onSocket1LoginReply();
    void onCameraRecord(const char *data, int length);
    void onEvent(const char *data, int length);
    void onServerState(const char *data, int length);
    void applyCameraMasks(quint32 liveMask, quint32 archiveMask);
    void applyObjectMask(const QString &type, quint32 mask);

    // Showing and logging socket states.
    void show(const QString &text);
    void log(const QString &text);

    // Camera settings and handler registration (qtarnconnectioncommands.cpp).
    void registerChannelHandlers(int channel);
    void registerOutputHandler(int index);
    void loadCameraSettings(int channel);
    void applyCameraSettings(int channel);
    void createPanoramaObserver(int channel);

    IfApp *const m_app;
    IfTaskScheduler *const m_scheduler;
    IfNetworkSocketFactory *const m_sockets;
    std::unique_ptr<QObjectProxyObserver> m_deviceObserver;
    std::unique_ptr<QTarnDeviceClient> m_deviceClient;
    QIfPtr<IfDeviceInfo> m_deviceInfo;
    QIfPtr<IfSettings> m_settings;
    QTarnServer m_loginServer;
    const QTarnServer m_givenServer;
    // Reads m_loginServer at every (re)connect.
    QTarnCommandSockets m_commandSockets;
    // Live pictures and sound; made once the channels' observers are.
    std::unique_ptr<QTarnLiveStreams> m_streams;
    std::unique_ptr<QTarnArchive> m_archive;
    qint32 m_replyCode = 0;
    std::array<Channel, ChannelCount> m_channels;
    std::array<std::unique_ptr<QAudioChannelObserver>, ChannelCount> m_audio;
    std::array<std::unique_ptr<QInputServiceObserver>, ChannelCount> m_inputs;
    std::array<std::unique_ptr<QOutputServiceObserver>, ChannelCount> m_outputs;
};
