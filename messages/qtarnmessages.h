/*
 * One table drives both the declaration and the registration of the recorder types, so a type
 * added as a row is picked up in both places and the two cannot drift apart. Expanded in this
 * header, the table declares the types; expanded in the source file with one macro for both kinds,
 * it gives a registration call per class. The rows only name their data records, so the records
 * header is included ahead of the expansion, and a new type needs its record structs and their
 * layouts as well as its row. The recorder plug-in's init makes the registration call, passing the
 * application's IO manager.
 */
#pragma once

// The recorder (TARN) family of messages and commands: the recorder list and
// connections, camera information, PTZ panoramas, video channel and
// server-manager settings, AVI export. Each type is one class with an interface
// of its own whose GUID identifies it everywhere; its registration name is the
// class name without the leading Q. Records: qtarnrecords.h.

#include "core/messaging/qcmd.h"
#include "core/messaging/qmsg.h"
#include "messages/qtarnrecords.h"

// The registration function below takes only a pointer to the manager, so its name is enough here
// and code that includes this header does not need the full definition for that call.
class IfIoManager;

// The family in registration order, one row per type:
//   MSG(class, interface, data record, interface GUID, registration name)
//   CMD(class, interface, request record, response record, interface GUID,
//       registration name)
// Expanded once below into the declarations and once into the registration.
#define KIV_TARN_MESSAGE_TYPES(MSG, CMD)                                                           \
    MSG(QTarnCreatePtzPanoramaMsg, IfTarnCreatePtzPanoramaMsg, QCreatePtzPanorama,                 \
        "{2789A5BA-D162-4573-8958-64ACB2BB0217}"_guid, "TarnCreatePtzPanoramaMsg")                 \
    MSG(QTarnStopCreatingPtzPanoramaMsg, IfTarnStopCreatingPtzPanoramaMsg,                         \
        QStopCreatingPtzPanorama, "{27E40E4B-36E6-4E5A-9F09-001A6B7A9934}"_guid,                   \
        "TarnStopCreatingPtzPanoramaMsg")                                                          \
    MSG(QTarnExportAviCancel, IfTarnExportAviCancel, QTarnExportAviCancelData,                     \
        "{02ABF6E2-B615-4898-A1E5-2E7F617A3879}"_guid, "TarnExportAviCancel")                      \
    MSG(QTarnExportAviFinished, IfTarnExportAviFinished, QTarnExportAviFinishedData,               \
        "{0CBCE51F-2F53-4747-875B-C131FC22871E}"_guid, "TarnExportAviFinished")                    \
    CMD(QTarnGetServerList, IfTarnGetServerList, QTarnGetServerListRequest,                        \
        QTarnGetServerListResponse, "{8364C766-97BB-4FF2-B127-5B1C8E8B19AE}"_guid,                 \
        "TarnGetServerList")                                                                       \
    CMD(QTarnSetServer, IfTarnSetServer, QTarnSetServerRequest, QTarnSetServerResponse,            \
        "{E11C23BE-B9D8-420A-9047-C8D33605393C}"_guid, "TarnSetServer")                            \
    CMD(QTarnDelServer, IfTarnDelServer, QTarnDelServerRequest, QTarnDelServerResponse,            \
        "{0F9F05E0-0A92-4A60-8A54-2BBD86FA8525}"_guid, "TarnDelServer")                            \
    CMD(QTarnGetServerStates, IfTarnGetServerStates, QTarnGetServerStatesRequest,                  \
        QTarnGetServerStatesResponse, "{A47EF9D3-6630-4D0F-ACC8-551E39127E28}"_guid,               \
        "TarnGetServerStates")                                                                     \
    CMD(QTarnGetServerStates2, IfTarnGetServerStates2, QTarnGetServerStates2Request,               \
        QTarnGetServerStates2Response, "{A030F2FE-0581-42D9-9CBF-E7E2B40DAA7D}"_guid,              \
        "TarnGetServerStates2")                                                                    \
    CMD(QTarnGetServerState, IfTarnGetServerState, QTarnGetServerStateRequest,                     \
        QTarnGetServerStateResponse, "{78F8C78A-9E4B-460C-9ADB-15D9225AFC95}"_guid,                \
        "TarnGetServerState")                                                                      \
    CMD(QTarnConnectServer, IfTarnConnectServer, QTarnConnectServerRequest,                        \
        QTarnConnectServerResponse, "{0F8A9C99-746D-4EB9-AC89-7A57B26F76FD}"_guid,                 \
        "TarnConnectServer")                                                                       \
    CMD(QTarnCloseServer, IfTarnCloseServer, QTarnCloseServerRequest, QTarnCloseServerResponse,    \
        "{C49CD6BC-1462-450B-A628-BEFB40A7E330}"_guid, "TarnCloseServer")                          \
    CMD(QTarnConnectServers, IfTarnConnectServers, QTarnConnectServersRequest,                     \
        QTarnConnectServersResponse, "{B42DEE10-5D33-44ED-994D-AD5FC20923EC}"_guid,                \
        "TarnConnectServers")                                                                      \
    CMD(QTarnGetCameraInfo, IfTarnGetCameraInfo, QTarnGetCameraInfoRequest,                        \
        QTarnGetCameraInfoResponse, "{57F993F7-631E-47D6-9120-567D7C908B95}"_guid,                 \
        "TarnGetCameraInfo")                                                                       \
    CMD(QTarnSetCameraInfo, IfTarnSetCameraInfo, QTarnSetCameraInfoRequest,                        \
        QTarnSetCameraInfoResponse, "{0475F611-4EED-4B9F-BE98-2923EBCEA632}"_guid,                 \
        "TarnSetCameraInfo")                                                                       \
    CMD(QTarnGetPtzPanoramaCmd, IfTarnGetPtzPanoramaCmd, QGetPtzPanoramaRequest,                   \
        QGetPtzPanoramaResponse, "{DB62B005-2335-447E-A750-9954542BAB9E}"_guid,                    \
        "TarnGetPtzPanoramaCmd")                                                                   \
    CMD(QTarnGetVideoChannelInfo, IfTarnGetVideoChannelInfo, QTarnGetVideoChannelInfoRequest,      \
        QTarnGetVideoChannelInfoResponse, "{976F3299-3418-4AF9-98F2-7DFF5079F707}"_guid,           \
        "TarnGetVideoChannelInfo")                                                                 \
    CMD(QTarnGetVideoChannelSettings, IfTarnGetVideoChannelSettings,                               \
        QTarnGetVideoChannelSettingsRequest, QTarnGetVideoChannelSettingsResponse,                 \
        "{A365B8DA-1C49-49EC-8E60-CB398CF42E21}"_guid, "TarnGetVideoChannelSettings")              \
    CMD(QTarnSetVideoChannelSettings, IfTarnSetVideoChannelSettings,                               \
        QTarnSetVideoChannelSettingsRequest, QTarnSetVideoChannelSettingsResponse,                 \
        "{6526D860-2EC9-4BF1-A4D7-D5B94CB164FA}"_guid, "TarnSetVideoChannelSettings")              \
    CMD(QTarnSetServerManager, IfTarnSetServerManager, QTarnSetServerManagerRequest,               \
        QTarnSetServerManagerResponse, "{A77BF2F5-A295-42A7-9455-B55FF5CA40C8}"_guid,              \
        "TarnSetServerManager")                                                                    \
    CMD(QTarnGetServerManager, IfTarnGetServerManager, QTarnGetServerManagerRequest,               \
        QTarnGetServerManagerResponse, "{F332FC37-1BB9-42FB-9D9A-AF242B566CE4}"_guid,              \
        "TarnGetServerManager")                                                                    \
    CMD(QTarnGetServerManagerSystem, IfTarnGetServerManagerSystem,                                 \
        QTarnGetServerManagerSystemRequest, QTarnGetServerManagerSystemResponse,                   \
        "{E253E9E1-F1D2-4565-9B09-D7DFF438D402}"_guid, "TarnGetServerManagerSystem")               \
    CMD(QTarnServerManagerSendReport, IfTarnServerManagerSendReport,                               \
        QTarnServerManagerSendReportRequest, QTarnServerManagerSendReportResponse,                 \
        "{C17D85BC-25CE-4ADC-8FA6-CC6BA441F5F6}"_guid, "TarnServerManagerSendReport")              \
    CMD(QTarnExportAviStart, IfTarnExportAviStart, QTarnExportAviStartRequest,                     \
        QTarnExportAviStartResponse, "{4BAED822-7916-4CFF-B270-84D43D6FCCE4}"_guid,                \
        "TarnExportAviStart")                                                                      \
    CMD(QTarnExportAviProgress, IfTarnExportAviProgress, QTarnExportAviProgressRequest,            \
        QTarnExportAviProgressResponse, "{E8EF8260-F896-4FF7-99A1-2C630C63EC64}"_guid,             \
        "TarnExportAviProgress")

// The table puts no separator between rows, so each macro handed to it must end its own
// declaration or statement. The TarnSetServer row, for example, passes QTarnSetServer,
// IfTarnSetServer, its request and response records, the GUID and the name to KIV_COMMAND_TYPE
// here; the source file's macro uses only the first of these and yields one qRegisterIoType call
// for QTarnSetServer. The record columns are spelled out since they do not follow from the class
// name: QTarnGetPtzPanoramaCmd carries QGetPtzPanoramaRequest, and QTarnExportAviCancel carries
// QTarnExportAviCancelData.
KIV_TARN_MESSAGE_TYPES(KIV_MESSAGE_TYPE, KIV_COMMAND_TYPE)

// Registers the family with the IO manager in row order. A type whose GUID or
// name is registered already keeps its first registration.
void registerTarnMessages(IfIoManager *io);
