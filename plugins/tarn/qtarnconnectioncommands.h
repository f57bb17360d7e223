#pragma once

#include "core/app/ifsettings.h"
#include "core/app/qifptr.h"
#include "core/messaging/qgeneralmessages.h"
#include "messages/qtarnmessages.h"
#include "plugins/tarn/tarnprotocol.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <array>
#include <memory>

class IfApp;
class IfDeviceInfo;
class IfNetworkSocketFactory;
class IfTaskScheduler;
class QTarnCommandSockets;
class QTarnDeviceObjects;
class QTarnLiveStreams;
class QTarnPtzPanoramaCreatorObserver;
struct QTarnServer;

// The commands and messages that clients of the core send to a recorder's
// cameras and outputs: PTZ (on socket 1), output switching, camera settings
// (kept per camera in the recorder's settings sub-group and applied on
// socket 0), preset names, panoramas (one creation observer per camera), and
// the catch-all forwarding of every other item to the recorder's own object
// on socket 1. Its handlers are installed on the device objects' observers.
//
// Threading: made, used and deleted on the network thread with the recorder
// connection; the handlers run there from the observers' dispatch.
class QTarnConnectionCommands
{
public:
    static constexpr int ChannelCount = TarnProtocol::ChannelCount;

    // Everything given must outlive the commands; the settings sub-group is
    // kept with a reference and the server record with a C++ reference.
    QTarnConnectionCommands(IfApp *app, IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
                            const QTarnServer &server, IfDeviceInfo *deviceInfo,
                            IfSettings *settings, QTarnDeviceObjects *objects,
                            QTarnCommandSockets *commandSockets, QTarnLiveStreams *streams);
    // Panorama creations end; the preset names leave the cameras.
    ~QTarnConnectionCommands();

    QTarnConnectionCommands(const QTarnConnectionCommands &) = delete;
    QTarnConnectionCommands &operator=(const QTarnConnectionCommands &) = delete;

    // Installs the handlers of camera `channel` and output `channel` and makes
    // the camera's panorama observer.
    void addChannel(int channel);
    // A camera the recorder has: its stored settings (and preset names) are
    // loaded and applied.
    void loadCamera(int channel);
    // A camera the recorder does not have: its settings read zero.
    void clearCamera(int channel);
    // Used by the panorama creation: a PTZ move to (x, y) on socket 1.
    void sendPanoramaMove(int channel, double x, double y);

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
        QMap<QString, QVariant> presets; // preset number (decimal text) -> name
        std::unique_ptr<QTarnPtzPanoramaCreatorObserver> panorama;
    };

    void loadCameraSettings(int channel);
    void applyCameraSettings(int channel);
    void createPanoramaObserver(int channel);
    bool ptzGateOpen(int channel);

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

    IfApp *const m_app;
    IfTaskScheduler *const m_scheduler;
    IfNetworkSocketFactory *const m_sockets;
    const QTarnServer &m_server;
    IfDeviceInfo *const m_deviceInfo;
    QIfPtr<IfSettings> m_settings;
    QTarnDeviceObjects *const m_objects;
    QTarnCommandSockets *const m_commandSockets;
    QTarnLiveStreams *const m_streams;
    std::array<Channel, ChannelCount> m_channels;
};
