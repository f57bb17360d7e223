#pragma once

// The point-of-sale family of messages and commands: POS devices, protocols,
// event queries, event types, column names, serial ports, scheduler events and
// images. Each type is one class with an interface of its own whose GUID
// identifies it everywhere; its registration name is the class name without the
// leading Q. Records: qposrecords.h.

#include "core/messaging/qcmd.h"
#include "core/messaging/qmsg.h"
#include "core/objects/ifposeventnotify.h"
#include "messages/qposrecords.h"

class IfIoManager;

// The recorder's point-of-sale event; its interface and record belong to the
// core, whose POS channel objects take in the events.
class QPosEventNotify : public QMsg<QPosEventNotifyData, IfPosEventNotify>
{
public:
    static constexpr const char *TypeName = "PosEventNotify";
    const char *typeName() const override { return TypeName; }
};

// The rest of the family in registration order (after QPosEventNotify), one row
// per type:
//   MSG(class, interface, data record, interface GUID, registration name)
//   CMD(class, interface, request record, response record, interface GUID,
//       registration name)
// Expanded once below into the declarations and once into the registration.
#define KIV_POS_MESSAGE_TYPES(MSG, CMD)                                                            \
    CMD(QPosGetConfig, IfPosGetConfig, QPosConfigRequest, QPosConfigResponse,                      \
        "{61542103-60A3-4D18-A656-A24FA84CC891}"_guid, "PosGetConfig")                             \
    CMD(QPosEventQuery, IfPosEventQuery, QPosEventQueryRequest, QPosEventQueryResponse,            \
        "{92E87A8F-4AB4-4196-8739-41ED922DC0BC}"_guid, "PosEventQuery")                            \
    CMD(QPosCashiersQuery, IfPosCashiersQuery, QPosCashiersQueryRequest,                           \
        QPosCashiersQueryResponse, "{066DE6F3-44EC-4536-9E39-55F3DA100A5C}"_guid,                  \
        "PosCashiersQuery")                                                                        \
    CMD(QPosGetNextEvents, IfPosGetNextEvents, QPosGetNextEventsReq, QPosGetNextEventsRes,         \
        "{B9045AB5-96A8-4E22-8119-FBDC71253E9E}"_guid, "PosGetNextEvents")                         \
    CMD(QPosSet, IfPosSet, QPosSetRequest, QPosSetResponse,                                        \
        "{96282324-5594-4DAF-9FE3-D1F09B45E2DF}"_guid, "PosSet")                                   \
    CMD(QPosDel, IfPosDel, QPosDelRequest, QPosDelResponse,                                        \
        "{B6A80F01-2508-4408-979F-324A1608A002}"_guid, "PosDel")                                   \
    CMD(QPosGetList, IfPosGetList, QPosGetListRequest, QPosGetListResponse,                        \
        "{C388A427-2914-45BF-A8DE-E68687288494}"_guid, "PosGetList")                               \
    CMD(QPosGetProtocolList, IfPosGetProtocolList, QPosGetProtocolListRequest,                     \
        QPosGetProtocolListResponse, "{22FF39D2-F409-4961-8FCA-0FAE973B412F}"_guid,                \
        "PosGetProtocolList")                                                                      \
    CMD(QPosGetProtocol, IfPosGetProtocol, QPosGetProtocolRequest, QPosGetProtocolResponse,        \
        "{C8DA6CFB-32D5-45A7-AB99-9F8F05BB122D}"_guid, "PosGetProtocol")                           \
    CMD(QPosAddProtocol, IfPosAddProtocol, QPosAddProtocolRequest, QPosAddProtocolResponse,        \
        "{6C00EC72-4FB0-407D-ADA0-9746C2F0667E}"_guid, "PosAddProtocol")                           \
    CMD(QPosDelProtocol, IfPosDelProtocol, QPosDelProtocolRequest, QPosDelProtocolResponse,        \
        "{9120D354-7501-46C3-96DE-4DD2EBBAE345}"_guid, "PosDelProtocol")                           \
    CMD(QPosParseBuffer, IfPosParseBuffer, QPosParseBufferRequest, QPosParseBufferResponse,        \
        "{E17F9993-1238-4D74-8A00-E0A4247399CD}"_guid, "PosParseBuffer")                           \
    CMD(QPosGetEventTypes, IfPosGetEventTypes, QPosGetEventTypesRequest,                           \
        QPosGetEventTypesResponse, "{44E60580-F42E-4990-A00E-A0BD4BC371E2}"_guid,                  \
        "PosGetEventTypes")                                                                        \
    CMD(QPosSetEventTypes, IfPosSetEventTypes, QPosSetEventTypesRequest,                           \
        QPosSetEventTypesResponse, "{29AFAB81-ACFC-4413-A03B-1ECD271E958D}"_guid,                  \
        "PosSetEventTypes")                                                                        \
    CMD(QPosGetColumnNames, IfPosGetColumnNames, QPosGetColumnNamesRequest,                        \
        QPosGetColumnNamesResponse, "{88BA2CB8-3CBD-439C-A2D8-3B53A3412729}"_guid,                 \
        "PosGetColumnNames")                                                                       \
    CMD(QPosSetColumnNames, IfPosSetColumnNames, QPosSetColumnNamesRequest,                        \
        QPosSetColumnNamesResponse, "{F0B70C6D-123A-4EAE-B24D-9407CB4D4D53}"_guid,                 \
        "PosSetColumnNames")                                                                       \
    CMD(QPosGetSerialPorts, IfPosGetSerialPorts, QPosGetSerialPortsRequest,                        \
        QPosGetSerialPortsResponse, "{29F74637-235C-4810-BC82-E67B0B9728E3}"_guid,                 \
        "PosGetSerialPorts")                                                                       \
    CMD(QPosSetSchedulerEvent, IfPosSetSchedulerEvent, QSetPosSchedulerEventRequest,               \
        QSetPosSchedulerEventResponse, "{05B5C0AA-A1BC-4AFF-9350-862F79A777AF}"_guid,              \
        "PosSetSchedulerEvent")                                                                    \
    CMD(QPosGetSchedulerEvent, IfPosGetSchedulerEvent, QGetPosSchedulerEventRequest,               \
        QGetPosSchedulerEventResponse, "{63F535A6-9DBE-4AAF-AFA3-ED7AB7C19978}"_guid,              \
        "PosGetSchedulerEvent")                                                                    \
    CMD(QPosAddImage, IfPosAddImage, QAddPosImageRequest, QAddPosImageResponse,                    \
        "{09992FC0-35AD-43D5-93B3-127279C37C71}"_guid, "PosAddImage")                              \
    CMD(QPosDelImage, IfPosDelImage, QDelPosImageRequest, QDelPosImageResponse,                    \
        "{BF3FA1FA-5EAC-499C-990E-155AB7CCE145}"_guid, "PosDelImage")                              \
    CMD(QPosGetImage, IfPosGetImage, QGetPosImageRequest, QGetPosImageResponse,                    \
        "{285F07DA-0CFE-4DD1-8678-62194B3FBFF2}"_guid, "PosGetImage")                              \
    CMD(QPosGetImageList, IfPosGetImageList, QGetPosImageListRequest, QGetPosImageListResponse,    \
        "{DC64E938-920E-475F-9B64-3D1D4401D2B7}"_guid, "PosGetImageList")

KIV_POS_MESSAGE_TYPES(KIV_MESSAGE_TYPE, KIV_COMMAND_TYPE)

// Registers the family with the IO manager in row order, QPosEventNotify first.
// A type whose GUID or name is registered already keeps its first registration.
void registerPosMessages(IfIoManager *io);
