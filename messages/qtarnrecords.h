#pragma once

// Records of the recorder (TARN) family: the recorder list and connections,
// camera information, PTZ panoramas, video channel and server-manager settings
// and AVI export. Numbers and texts that only the recorder interprets (codecs,
// resolutions, qualities, schemas, server-manager fields) are carried unchanged.
// Field order is the wire order and the XML order (layouts in the source file);
// every record belongs to the XML group "tarn_messages".

#include "core/messaging/qmsgrecorddesc.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

// Nested records.

// How to reach and log in to one recorder. The port defaults to 0 here and to
// the recorder's usual 9000 in the requests that set up a connection.
struct QTarnServer
{
    QString address; // host name, address or composite relay name
    qint32 port = 0; // base TCP port
    QString login;
    QString password;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnServerList
{
    QList<QTarnServer> servers;

    static const QMsgRecordDesc &recordDesc();
};

// The settings the recorder connection keeps for one camera.
struct QTarnCameraInfo
{
    qint32 codec = 1;
    qint32 frameRate1 = 0;
    qint32 frameRate2 = 0;
    qint32 frameRate3 = 0;
    qint32 keyQuality = 100;
    qint32 deltaQuality = 100;
    qint32 panCorrection = 100;
    qint32 tiltCorrection = 100;

    static const QMsgRecordDesc &recordDesc();
};

// What a recorder's video channel can do. extendedProperties holds texts here
// and flags in QTarnVideoChannelSettings.
struct QTarnVideoChannelInfo
{
    QString schema;
    QList<QString> primaryResolutions;
    QList<QString> secondaryResolutions;
    QList<QString> codecs;
    bool isKeyQuality = false;
    bool isDeltaQuality = false;
    bool isBrightness = false;
    bool isContrast = false;
    bool isSaturation = false;
    bool isHue = false;
    bool isSharpness = false;
    bool isPrimaryFrameRate = false;
    bool isSecondaryFrameRate = false;
    bool isPrimaryResolution = false;
    bool isSecondaryResolution = false;
    bool isCodec = false;
    bool isVbr = false;
    bool isCbr = false;
    bool isPrimarySwDeinterlace = false;
    bool isSecondarySwDeinterlace = false;
    bool isPrimaryDynamicFps = false;
    bool isSecondaryDynamicFps = false;
    QString deviceName;
    qint32 maxBitrate = 0;
    qint32 minBitrate = 0;
    QList<QString> bitrates;
    qint32 primaryMaxFps = 0;
    qint32 secondaryMaxFps = 0;
    bool isMuxEnable = false;
    bool isWatermark = false;
    bool isAnalogMonitor = false;
    QList<QString> extendedProperties;
    QList<QString> extendedFeatures;

    static const QMsgRecordDesc &recordDesc();
};

// The settings of one recorder video channel.
struct QTarnVideoChannelSettings
{
    bool enabled = false;
    QString name;
    qint32 brightness = 5000;
    qint32 contrast = 5000;
    qint32 saturation = 5000;
    qint32 hue = 5000;
    qint32 sharpness = 100;
    qint32 codec = 1;
    bool cbr = false;
    qint32 keyQuality = 100;
    qint32 deltaQuality = 100;
    qint32 bitRate = 4000;
    bool muxEnabled = false;
    bool primaryFrameRateSwitch = false;
    qint32 primaryFrameRate0 = 25;
    qint32 primaryFrameRate1 = 25;
    bool primarySwDeinterlace = false;
    bool secondaryFrameRateSwitch = false;
    qint32 secondaryFrameRate0 = 25;
    qint32 secondaryFrameRate1 = 25;
    bool secondarySwDeinterlace = false;
    qint32 primaryResolution = 25;
    qint32 secondaryResolution = 25;
    bool sendMotionEvents = false;
    bool showOnAnalogMonitor = false;
    bool showOsdOnAnalogMonitor = false;
    bool watermark = false;
    QList<bool> extendedProperties;

    static const QMsgRecordDesc &recordDesc();
};

// The recorder's reporting to a server manager.
struct QTarnServerManagerSettings
{
    bool enabled = false;
    QString object;
    QString address;
    qint32 port = 0;
    qint32 reportInterval = 0;
    qint32 area = 0;
    qint32 brand = 0;
    qint32 city = 0;
    qint32 territory = 0;
    qint32 station = 0;
    QString name;
    QString description;
    QString login;
    QString password;

    static const QMsgRecordDesc &recordDesc();
};

// The recorder's user roles: one password and one schema per role.
struct QTarnSystemSettings
{
    QString id;
    QString password_admin;
    QString password_power;
    QString password_user1;
    QString password_user2;
    QString password_user3;
    QString password_user4;
    QString password_user5;
    QString password_guest;
    QString schema_admin;
    QString schema_power;
    QString schema_user1;
    QString schema_user2;
    QString schema_user3;
    QString schema_user4;
    QString schema_user5;
    QString schema_guest;

    static const QMsgRecordDesc &recordDesc();
};

// Message data.

struct QCreatePtzPanorama
{
    static const QMsgRecordDesc &recordDesc();
};

struct QStopCreatingPtzPanorama
{
    static const QMsgRecordDesc &recordDesc();
};

struct QTarnExportAviCancelData
{
    static const QMsgRecordDesc &recordDesc();
};

struct QTarnExportAviFinishedData
{
    QString message; // how the export ended

    static const QMsgRecordDesc &recordDesc();
};

// Server commands. A recorder is named by its device id ("tarn.001"); a state is
// the state text of its connection.

struct QTarnGetServerListRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetServerListResponse
{
    QList<QString> serverIds;
    QTarnServerList serverList;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnSetServerRequest
{
    QString id;
    QTarnServer server {.address = {}, .port = 9000, .login = {}, .password = {}};

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnSetServerResponse
{
    QString serverId;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnDelServerRequest
{
    QString serverId;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnDelServerResponse
{
    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetServerStatesRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetServerStatesResponse
{
    QList<QString> serverStates;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetServerStates2Request
{
    static const QMsgRecordDesc &recordDesc();
};

// ids and serverStates run in parallel; their lengths are not checked.
struct QTarnGetServerStates2Response
{
    QList<QString> ids;
    QList<QString> serverStates;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetServerStateRequest
{
    QString id;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetServerStateResponse
{
    QString id;
    QString state;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnConnectServerRequest
{
    QString id;
    QTarnServer server {.address = {}, .port = 9000, .login = {}, .password = {}};

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnConnectServerResponse
{
    static const QMsgRecordDesc &recordDesc();
};

struct QTarnCloseServerRequest
{
    QString id;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnCloseServerResponse
{
    static const QMsgRecordDesc &recordDesc();
};

// ids and servers run in parallel; their lengths are not checked.
struct QTarnConnectServersRequest
{
    QList<QString> ids;
    QList<QTarnServer> servers;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnConnectServersResponse
{
    static const QMsgRecordDesc &recordDesc();
};

// Camera and panorama commands.

struct QTarnGetCameraInfoRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetCameraInfoResponse
{
    QTarnCameraInfo info;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnSetCameraInfoRequest
{
    QTarnCameraInfo info;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnSetCameraInfoResponse
{
    static const QMsgRecordDesc &recordDesc();
};

struct QGetPtzPanoramaRequest
{
    qint32 cx = 0; // size of the panorama picture asked for
    qint32 cy = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QGetPtzPanoramaResponse
{
    QByteArray data; // the picture's pixel data
    bool isFinished = false; // the panorama creation has ended
    qint32 verticalCorrection = 0;
    qint32 horizontalCorrection = 0;
    qint32 xMin = 0;
    qint32 xMax = 0;
    qint32 yMin = 0;
    qint32 yMax = 0;

    static const QMsgRecordDesc &recordDesc();
};

// Video-channel and server-manager commands.

struct QTarnGetVideoChannelInfoRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetVideoChannelInfoResponse
{
    QTarnVideoChannelInfo info;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetVideoChannelSettingsRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetVideoChannelSettingsResponse
{
    QTarnVideoChannelSettings settings;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnSetVideoChannelSettingsRequest
{
    QTarnVideoChannelSettings settings;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnSetVideoChannelSettingsResponse
{
    QString error;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnSetServerManagerRequest
{
    qint32 number = 0;
    bool check_only = false;
    QTarnServerManagerSettings settings;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnSetServerManagerResponse
{
    QString error;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetServerManagerRequest
{
    qint32 number = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetServerManagerResponse
{
    QTarnServerManagerSettings info;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetServerManagerSystemRequest
{
    qint32 number = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnGetServerManagerSystemResponse
{
    QTarnServerManagerSettings settings;
    QTarnSystemSettings info;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnServerManagerSendReportRequest
{
    qint32 number = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnServerManagerSendReportResponse
{
    QString report;

    static const QMsgRecordDesc &recordDesc();
};

// AVI export commands.

struct QTarnExportAviStartRequest
{
    qint32 camera = 0;
    QString path; // folder that receives the AVI files
    QString baseName;
    qint32 fps = 0; // frame rate written into the files
    qint64 startTime = 0; // exported time range
    qint64 endTime = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QTarnExportAviStartResponse
{
    static const QMsgRecordDesc &recordDesc();
};

struct QTarnExportAviProgressRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QTarnExportAviProgressResponse
{
    qint32 progress = 0;

    static const QMsgRecordDesc &recordDesc();
};
