#pragma once

// Records of the point-of-sale family: the cash registers attached to a recorder
// (POS devices), the receipt events they report, the text protocols that turn a
// register's output into events, column names, event types, stored images and
// scheduler events. The recorder interprets the values; this side only carries
// them. Field order is the wire order and the XML order (layouts in the source
// file); every record belongs to the XML group "pos_messages".
//
// QPosEvent and QPosEventNotifyData, the records of the one POS message, belong
// to the core (its POS channel objects keep the events).

#include "core/messaging/qmsgrecorddesc.h"
#include "core/objects/qposeventnotifydata.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>

// Nested records.

// One cash register attached to the recorder.
struct QPosDevice
{
    qint32 id = 0;
    QString serialPort;
    QString protocol;
    QString description;
    qint32 auxCamera1 = -1;
    qint32 auxCamera2 = -1;
    QString cashRegister;
    QString reserved1;
    QString reserved2;

    static const QMsgRecordDesc &recordDesc();
};

// Which parts of a QPosEvent one event type fills; isValue and isData line up
// with QPosEvent::value and QPosEvent::data.
struct QPosEventType
{
    bool supported = false;
    bool isTransaction = false;
    bool isName = false;
    bool isCode = false;
    bool isQuantity = false;
    bool isUnitPrice = false;
    bool isTotalPrice = false;
    bool isDiscount = false;
    bool isToPay = false;
    bool isPaymentType = false;
    bool isPayment = false;
    bool isChange = false;
    bool isTax = false;
    bool isCardNo = false;
    bool isCashier = false;
    std::array<bool, 4> isValue {};
    std::array<bool, 4> isData {};

    static const QMsgRecordDesc &recordDesc();
};

struct QPosEventTypes
{
    QList<QPosEventType> eventTypes;

    static const QMsgRecordDesc &recordDesc();
};

// Names of the four value and the four data columns of QPosEvent.
struct QPosColumnNames
{
    std::array<QString, 4> valueNames;
    std::array<QString, 4> dataNames;

    static const QMsgRecordDesc &recordDesc();
};

// A condition on a named column in an event query.
struct QPosColumnCondition
{
    QString name;
    QString op;
    qint64 value = -1;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosCashier
{
    qint64 id = 0;
    QString name;
    qint32 posId = 0;
    qint64 lastLogin = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosImageInfo
{
    QString name;
    QString subdir;
    qint64 size = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosProtocolInfo
{
    QString name;
    bool hasInternalDataSource = false;

    static const QMsgRecordDesc &recordDesc();
};

// An event found by parsing a buffer, with the line, position and size where it
// was found.
struct QPosParsedEvent
{
    QPosEvent event;
    QString line;
    qint32 pos = 0;
    qint32 size = 0;

    static const QMsgRecordDesc &recordDesc();
};

// PosGetConfig

struct QPosConfigRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QPosConfigResponse
{
    QList<QString> eventNames;
    QPosColumnNames columns;
    QPosEventTypes events;

    static const QMsgRecordDesc &recordDesc();
};

// PosEventQuery. Prices here are 64-bit, unlike those of the scheduler events.

struct QPosEventQueryRequest
{
    qint64 startAt = 0;
    QList<qint64> posId;
    qint64 groupId = -1;
    qint64 transactionId = -1;
    bool transactionList = false;
    QList<qint64> cashiers;
    qint64 time1 = 0;
    qint64 time2 = 0;
    QList<qint32> eventTypes;
    qint64 minPrice = -1;
    qint64 maxPrice = -1;
    QString name;
    qint32 maxEventCount = 0;
    QPosColumnCondition column1;
    QPosColumnCondition column2;
    QString column3;
    QString column3Name;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosEventQueryResponse
{
    QList<QPosEvent> events;
    QString error;
    qint32 totalCount = 0;

    static const QMsgRecordDesc &recordDesc();
};

// PosCashiersQuery

struct QPosCashiersQueryRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QPosCashiersQueryResponse
{
    QList<QPosCashier> cashiers;
    QString error;

    static const QMsgRecordDesc &recordDesc();
};

// PosGetNextEvents

struct QPosGetNextEventsReq
{
    qint64 time = 0;
    qint32 posId = 0;
    qint32 groupRange1 = 0;
    qint32 groupRange2 = 0;
    qint32 eventCount = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosGetNextEventsRes
{
    QList<QPosEvent> events;

    static const QMsgRecordDesc &recordDesc();
};

// PosSet, PosDel, PosGetList

struct QPosSetRequest
{
    QPosDevice posDevice;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosSetResponse
{
    static const QMsgRecordDesc &recordDesc();
};

struct QPosDelRequest
{
    qint32 id = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosDelResponse
{
    static const QMsgRecordDesc &recordDesc();
};

struct QPosGetListRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QPosGetListResponse
{
    QList<QPosDevice> pos;

    static const QMsgRecordDesc &recordDesc();
};

// Protocols: PosGetProtocolList, PosGetProtocol, PosAddProtocol, PosDelProtocol,
// PosParseBuffer

struct QPosGetProtocolListRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QPosGetProtocolListResponse
{
    QList<QPosProtocolInfo> protocols;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosGetProtocolRequest
{
    QString id;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosGetProtocolResponse
{
    QString name;
    QString document;
    bool readOnly = false;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosAddProtocolRequest
{
    QString name;
    QString document;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosAddProtocolResponse
{
    QPosEventTypes config;
    QString errors;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosDelProtocolRequest
{
    QString id;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosDelProtocolResponse
{
    static const QMsgRecordDesc &recordDesc();
};

struct QPosParseBufferRequest
{
    QString document;
    QByteArray buffer;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosParseBufferResponse
{
    QString text;
    QList<QPosParsedEvent> events;
    QPosEventTypes config;
    QString errors;

    static const QMsgRecordDesc &recordDesc();
};

// Event types and column names: PosGetEventTypes, PosSetEventTypes,
// PosGetColumnNames, PosSetColumnNames

struct QPosGetEventTypesRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QPosGetEventTypesResponse
{
    QList<QString> eventNames;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosSetEventTypesRequest
{
    QList<QString> eventNames;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosSetEventTypesResponse
{
    static const QMsgRecordDesc &recordDesc();
};

struct QPosGetColumnNamesRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QPosGetColumnNamesResponse
{
    QPosColumnNames columns;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosSetColumnNamesRequest
{
    QPosColumnNames columns;

    static const QMsgRecordDesc &recordDesc();
};

struct QPosSetColumnNamesResponse
{
    static const QMsgRecordDesc &recordDesc();
};

// PosGetSerialPorts

struct QPosGetSerialPortsRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QPosGetSerialPortsResponse
{
    QString xml;

    static const QMsgRecordDesc &recordDesc();
};

// Scheduler events: PosSetSchedulerEvent, PosGetSchedulerEvent. Prices here are
// 32-bit.

struct QSetPosSchedulerEventRequest
{
    QString taskId;
    QString eventId;
    QString deviceId;
    qint64 posId = 0;
    qint32 eventType = 0;
    qint32 minPrice = 0;
    qint32 maxPrice = 0;
    QString name;

    static const QMsgRecordDesc &recordDesc();
};

struct QSetPosSchedulerEventResponse
{
    static const QMsgRecordDesc &recordDesc();
};

struct QGetPosSchedulerEventRequest
{
    QString taskId;
    QString eventId;
    QString infoDevice;

    static const QMsgRecordDesc &recordDesc();
};

struct QGetPosSchedulerEventResponse
{
    QList<QString> deviceNames;
    QList<QString> deviceIds;
    QString deviceId;
    qint64 posId = 0;
    qint32 eventType = 0;
    qint32 minPrice = 0;
    qint32 maxPrice = 0;
    QString name;
    QList<QString> infoPosList;
    QList<QString> infoPosEvents;

    static const QMsgRecordDesc &recordDesc();
};

// Images: PosAddImage, PosDelImage, PosGetImage, PosGetImageList

struct QAddPosImageRequest
{
    QString name;
    QString subdir;
    QByteArray data;

    static const QMsgRecordDesc &recordDesc();
};

struct QAddPosImageResponse
{
    static const QMsgRecordDesc &recordDesc();
};

struct QDelPosImageRequest
{
    QString name;
    QString subdir;

    static const QMsgRecordDesc &recordDesc();
};

struct QDelPosImageResponse
{
    static const QMsgRecordDesc &recordDesc();
};

struct QGetPosImageRequest
{
    QString name;
    QString subdir;

    static const QMsgRecordDesc &recordDesc();
};

struct QGetPosImageResponse
{
    QByteArray data;

    static const QMsgRecordDesc &recordDesc();
};

struct QGetPosImageListRequest
{
    static const QMsgRecordDesc &recordDesc();
};

struct QGetPosImageListResponse
{
    QList<QPosImageInfo> images;

    static const QMsgRecordDesc &recordDesc();
};
