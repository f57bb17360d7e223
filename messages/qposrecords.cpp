/*
 * Gives the records declared in the header their layouts, one row per record, each naming the
 * struct and then its fields in order. The KIV_POS_RECORD wrapper adds the group name, so a row
 * holds only what differs between records. The nested records come first, followed by the request
 * and response pairs in the order of the header's sections. A nested layout is shared:
 * QPosEventTypes sits inside the responses of PosGetConfig, PosAddProtocol and PosParseBuffer, so
 * a change to its row, or to that of QPosEventType within it, reaches all three. A member added to
 * a struct needs its own KIV_FIELD entry here as well.
 */
#include "messages/qposrecords.h"

// Field order is the wire order and the XML child order.

#define KIV_POS_RECORD(Type, ...) KIV_RECORD_LAYOUT(Type, "pos_messages" __VA_OPT__(, ) __VA_ARGS__)

// A record without fields is a valid row, because __VA_OPT__ emits the comma only when fields
// follow: QPosDelRequest becomes KIV_RECORD_LAYOUT(QPosDelRequest, "pos_messages", KIV_FIELD(id)),
// while QPosDelResponse becomes KIV_RECORD_LAYOUT(QPosDelResponse, "pos_messages") with no
// trailing comma. Keep the entries in place when editing: swapping neighbours of one type, such as
// auxCamera1 and auxCamera2 or minPrice and maxPrice, still compiles but exchanges their values
// with a peer that uses the old order. An array member takes a single entry, so QPosEventType
// lists 17 fields for its 23 flags: 15 single ones plus four each in isValue and isData.
KIV_POS_RECORD(QPosDevice, KIV_FIELD(id), KIV_FIELD(serialPort), KIV_FIELD(protocol),
               KIV_FIELD(description), KIV_FIELD(auxCamera1), KIV_FIELD(auxCamera2),
               KIV_FIELD(cashRegister), KIV_FIELD(reserved1), KIV_FIELD(reserved2))
KIV_POS_RECORD(QPosEventType, KIV_FIELD(supported), KIV_FIELD(isTransaction), KIV_FIELD(isName),
               KIV_FIELD(isCode), KIV_FIELD(isQuantity), KIV_FIELD(isUnitPrice),
               KIV_FIELD(isTotalPrice), KIV_FIELD(isDiscount), KIV_FIELD(isToPay),
               KIV_FIELD(isPaymentType), KIV_FIELD(isPayment), KIV_FIELD(isChange),
               KIV_FIELD(isTax), KIV_FIELD(isCardNo), KIV_FIELD(isCashier), KIV_FIELD(isValue),
               KIV_FIELD(isData))
KIV_POS_RECORD(QPosEventTypes, KIV_FIELD(eventTypes))
KIV_POS_RECORD(QPosColumnNames, KIV_FIELD(valueNames), KIV_FIELD(dataNames))
KIV_POS_RECORD(QPosColumnCondition, KIV_FIELD(name), KIV_FIELD(op), KIV_FIELD(value))
KIV_POS_RECORD(QPosCashier, KIV_FIELD(id), KIV_FIELD(name), KIV_FIELD(posId), KIV_FIELD(lastLogin))
KIV_POS_RECORD(QPosImageInfo, KIV_FIELD(name), KIV_FIELD(subdir), KIV_FIELD(size))
KIV_POS_RECORD(QPosProtocolInfo, KIV_FIELD(name), KIV_FIELD(hasInternalDataSource))
KIV_POS_RECORD(QPosParsedEvent, KIV_FIELD(event), KIV_FIELD(line), KIV_FIELD(pos), KIV_FIELD(size))

KIV_POS_RECORD(QPosConfigRequest)
KIV_POS_RECORD(QPosConfigResponse, KIV_FIELD(eventNames), KIV_FIELD(columns), KIV_FIELD(events))
KIV_POS_RECORD(QPosEventQueryRequest, KIV_FIELD(startAt), KIV_FIELD(posId), KIV_FIELD(groupId),
               KIV_FIELD(transactionId), KIV_FIELD(transactionList), KIV_FIELD(cashiers),
               KIV_FIELD(time1), KIV_FIELD(time2), KIV_FIELD(eventTypes), KIV_FIELD(minPrice),
               KIV_FIELD(maxPrice), KIV_FIELD(name), KIV_FIELD(maxEventCount), KIV_FIELD(column1),
               KIV_FIELD(column2), KIV_FIELD(column3), KIV_FIELD(column3Name))
KIV_POS_RECORD(QPosEventQueryResponse, KIV_FIELD(events), KIV_FIELD(error), KIV_FIELD(totalCount))
KIV_POS_RECORD(QPosCashiersQueryRequest)
KIV_POS_RECORD(QPosCashiersQueryResponse, KIV_FIELD(cashiers), KIV_FIELD(error))
KIV_POS_RECORD(QPosGetNextEventsReq, KIV_FIELD(time), KIV_FIELD(posId), KIV_FIELD(groupRange1),
               KIV_FIELD(groupRange2), KIV_FIELD(eventCount))
KIV_POS_RECORD(QPosGetNextEventsRes, KIV_FIELD(events))
KIV_POS_RECORD(QPosSetRequest, KIV_FIELD(posDevice))
KIV_POS_RECORD(QPosSetResponse)
KIV_POS_RECORD(QPosDelRequest, KIV_FIELD(id))
KIV_POS_RECORD(QPosDelResponse)
KIV_POS_RECORD(QPosGetListRequest)
KIV_POS_RECORD(QPosGetListResponse, KIV_FIELD(pos))
KIV_POS_RECORD(QPosGetProtocolListRequest)
KIV_POS_RECORD(QPosGetProtocolListResponse, KIV_FIELD(protocols))
KIV_POS_RECORD(QPosGetProtocolRequest, KIV_FIELD(id))
KIV_POS_RECORD(QPosGetProtocolResponse, KIV_FIELD(name), KIV_FIELD(document), KIV_FIELD(readOnly))
KIV_POS_RECORD(QPosAddProtocolRequest, KIV_FIELD(name), KIV_FIELD(document))
KIV_POS_RECORD(QPosAddProtocolResponse, KIV_FIELD(config), KIV_FIELD(errors))
KIV_POS_RECORD(QPosDelProtocolRequest, KIV_FIELD(id))
KIV_POS_RECORD(QPosDelProtocolResponse)
KIV_POS_RECORD(QPosParseBufferRequest, KIV_FIELD(document), KIV_FIELD(buffer))
KIV_POS_RECORD(QPosParseBufferResponse, KIV_FIELD(text), KIV_FIELD(events), KIV_FIELD(config),
               KIV_FIELD(errors))
KIV_POS_RECORD(QPosGetEventTypesRequest)
KIV_POS_RECORD(QPosGetEventTypesResponse, KIV_FIELD(eventNames))
KIV_POS_RECORD(QPosSetEventTypesRequest, KIV_FIELD(eventNames))
KIV_POS_RECORD(QPosSetEventTypesResponse)
KIV_POS_RECORD(QPosGetColumnNamesRequest)
KIV_POS_RECORD(QPosGetColumnNamesResponse, KIV_FIELD(columns))
KIV_POS_RECORD(QPosSetColumnNamesRequest, KIV_FIELD(columns))
KIV_POS_RECORD(QPosSetColumnNamesResponse)
KIV_POS_RECORD(QPosGetSerialPortsRequest)
KIV_POS_RECORD(QPosGetSerialPortsResponse, KIV_FIELD(xml))
KIV_POS_RECORD(QSetPosSchedulerEventRequest, KIV_FIELD(taskId), KIV_FIELD(eventId),
               KIV_FIELD(deviceId), KIV_FIELD(posId), KIV_FIELD(eventType), KIV_FIELD(minPrice),
               KIV_FIELD(maxPrice), KIV_FIELD(name))
KIV_POS_RECORD(QSetPosSchedulerEventResponse)
KIV_POS_RECORD(QGetPosSchedulerEventRequest, KIV_FIELD(taskId), KIV_FIELD(eventId),
               KIV_FIELD(infoDevice))
KIV_POS_RECORD(QGetPosSchedulerEventResponse, KIV_FIELD(deviceNames), KIV_FIELD(deviceIds),
               KIV_FIELD(deviceId), KIV_FIELD(posId), KIV_FIELD(eventType), KIV_FIELD(minPrice),
               KIV_FIELD(maxPrice), KIV_FIELD(name), KIV_FIELD(infoPosList),
               KIV_FIELD(infoPosEvents))
KIV_POS_RECORD(QAddPosImageRequest, KIV_FIELD(name), KIV_FIELD(subdir), KIV_FIELD(data))
KIV_POS_RECORD(QAddPosImageResponse)
KIV_POS_RECORD(QDelPosImageRequest, KIV_FIELD(name), KIV_FIELD(subdir))
KIV_POS_RECORD(QDelPosImageResponse)
KIV_POS_RECORD(QGetPosImageRequest, KIV_FIELD(name), KIV_FIELD(subdir))
KIV_POS_RECORD(QGetPosImageResponse, KIV_FIELD(data))
KIV_POS_RECORD(QGetPosImageListRequest)
KIV_POS_RECORD(QGetPosImageListResponse, KIV_FIELD(images))
