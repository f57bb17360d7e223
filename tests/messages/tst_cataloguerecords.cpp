/*
 * Pins the layout and the encoded forms of the POS and recorder records, and checks that the
 * message and command classes use them. Two tables give each record's field signature and the size
 * and bytes of a newly made object; another list, expanded mostly from the catalogue macros, names
 * the records that each class carries. The tests first hold the two sources against each other,
 * then encode and decode each row through its layout alone, and last do the same through the
 * classes. Records are handled as untyped pointers, and two of them are compared by encoding both.
 */
#include "core/app/qiomanager.h"
#include "messages/qposmessages.h"
#include "messages/qtarnmessages.h"
#include "tests/messages/cataloguetesthelpers.h"
#include "tests/messages/recordside.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

using namespace cataloguetest;

namespace {

// One record type of the catalogue, handled through its layout.
struct RecordRow
{
    // Has to return the same object on each call, because the coverage test tells records apart by
    // the address of their layout.
    const QMsgRecordDesc &(*desc)();
    void *(*make)();
    // Must come from the same type as make: deleting through a void pointer needs the real type,
    // which the function restores by a cast.
    void (*destroy)(void *);
    // Size in bytes of the binary form of a new record. An int32, an empty string, an empty byte
    // array and an empty list take 4 each, an int64 takes 8 and a bool 1; QPosCashier, for
    // instance, is 8 + 4 + 4 + 8 = 24.
    int freshSize;
    // Field names and kinds in order: i int32, l int64, b bool, s string,
    // y bytes, [k] list, k[4] fixed array, a record by its XML name.
    const char *fields;
    // The fresh binary form when some default is not zero; otherwise every
    // fresh byte is 0.
    QByteArray (*freshBytes)();
};

// Binds one record type into plain function pointers, so that records of unrelated types fit in
// one array. The lambdas capture nothing, which is what lets them convert.
template<class R> RecordRow row(int freshSize, const char *fields, QByteArray (*fresh)() = nullptr)
{
    return {&R::recordDesc,
            []() -> void * { return new R; },
            [](void *r) { delete static_cast<R *>(r); },
            freshSize,
            fields,
            fresh};
}

// A record made by its row and destroyed with it.
class Record
{
public:
    explicit Record(const RecordRow &row) : m_row(row), m_p(row.make()) { }
    ~Record() { m_row.destroy(m_p); }
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    void *get() const { return m_p; }

private:
    const RecordRow &m_row;
    void *m_p;
};

// Turns a value type into its short code, calling itself for the items of lists and arrays. A
// nested record is given by name and not expanded, since its own row describes its fields.
QString kindOf(const QMsgValueType &type, const void *value)
{
    switch (type.kind) {
    case QMsgFieldKind::Int32:
        return "i";
    case QMsgFieldKind::Int64:
        return "l";
    case QMsgFieldKind::Bool:
        return "b";
    case QMsgFieldKind::String:
        return "s";
    case QMsgFieldKind::Bytes:
        return "y";
    case QMsgFieldKind::Record:
        return QLatin1String(type.record().name);
    case QMsgFieldKind::List:
        // Describe the item kind without an item at hand: a scratch item.
        {
            // A new list has no item to look at, so one is appended, described and removed again.
            // Writing through the cast is allowed because the value lies in a record made by new.
            auto *list = const_cast<void *>(value);
            const QString item = kindOf(type.sequence->item, type.sequence->append(list));
            // Without this the list would keep one item, and the record encoded right afterwards
            // would no longer be a fresh one.
            type.sequence->removeLast(list);
            return "[" + item + "]";
        }
    case QMsgFieldKind::Array:
        // Item 0 stands for all items, so a fixed array needs at least one. Four int64 values give
        // l[4].
        return kindOf(type.sequence->item, type.sequence->at(value, 0))
            + QStringLiteral("[%1]").arg(type.sequence->size(value));
    }
    return "?";
}

// Describes a whole layout in field order, such as id:s server:TarnServer; a record without fields
// gives an empty string. The record is not const because describing a list briefly changes it.
QString signature(const QMsgRecordDesc &desc, void *record)
{
    QStringList fields;
    for (int i = 0; i < desc.fieldCount; ++i) {
        const QMsgFieldDesc &field = desc.fields[i];
        fields << QLatin1String(field.name) + ":" + kindOf(field.type, field.address(record));
    }
    return fields.join(' ');
}

// Fresh forms of the records whose defaults are not all zero.

WireBytes emptyStrings(int count)
{
    WireBytes bytes;
    for (int i = 0; i < count; ++i)
        bytes.str();
    return bytes;
}

// Written out field by field, so that the encoder is not checked against itself. The fixed arrays
// value and data have no count in front, only their four items. The total is 196 bytes, and
// transactionId, groupId and cashier are the fields that start at -1.
QByteArray freshPosEvent()
{
    return WireBytes()
        .i64(0) // id
        .i32(0) // posId
        .i64(-1) // transactionId
        .i64(-1) // groupId
        .i64(0) // time
        .i64(0) // localTime
        .i32(0) // type
        .str() // name
        .str() // code
        .i64(0) // quantity
        .i64(0) // unitPrice
        .i64(0) // totalPrice
        .i64(0) // discount
        .i64(0) // toPay
        .str() // paymentType
        .i64(0) // payment
        .i64(0) // change
        .i64(0) // tax
        .str() // cardNo
        .i64(-1) // cashier
        .i64(0)
        .i64(0)
        .i64(0)
        .i64(0) // value
        .raw(emptyStrings(4)) // data
        .str() // textOSD
        .str() // rawData
        .str(); // cashierName
}

QByteArray freshPosDevice()
{
    return WireBytes().i32(0).raw(emptyStrings(3)).i32(-1).i32(-1).raw(emptyStrings(3));
}

QByteArray freshColumnCondition()
{
    return WireBytes().str().str().i64(-1);
}

// A nested record is written in place without a header, so its 196 bytes are followed directly by
// line, pos and size: 196 + 12 = 208.
QByteArray freshParsedEvent()
{
    return WireBytes().raw(freshPosEvent()).str().i32(0).i32(0);
}

QByteArray freshNotifyData()
{
    return WireBytes().raw(freshPosEvent()).i32(-1).i32(-1);
}

// Empty lists appear as a count of 0, so posId, cashiers and eventTypes take four bytes each. The
// two column conditions add 16 bytes each, with their -1 defaults, towards a total of 117.
QByteArray freshEventQuery()
{
    return WireBytes()
        .i64(0) // startAt
        .count(0) // posId
        .i64(-1) // groupId
        .i64(-1) // transactionId
        .flag(false) // transactionList
        .count(0) // cashiers
        .i64(0) // time1
        .i64(0) // time2
        .count(0) // eventTypes
        .i64(-1) // minPrice
        .i64(-1) // maxPrice
        .str() // name
        .i32(0) // maxEventCount
        .raw(freshColumnCondition())
        .raw(freshColumnCondition())
        .str() // column3
        .str(); // column3Name
}

// The port of 9000 is set by the request: a TarnServer on its own starts with all bytes 0, as its
// row in the table states.
QByteArray freshServerRequest()
{
    return WireBytes().str().str().i32(9000).str().str();
}

QByteArray freshCameraInfo()
{
    return WireBytes().i32(1).i32(0).i32(0).i32(0).i32(100).i32(100).i32(100).i32(100);
}

// Flags take one byte and nothing is padded: 15 integers, 11 flags, an empty name and an empty
// list make 60 + 11 + 4 + 4 = 79. The last four flags are sendMotionEvents, showOnAnalogMonitor,
// showOsdOnAnalogMonitor and watermark.
QByteArray freshVideoChannelSettings()
{
    return WireBytes()
        .flag(false) // enabled
        .str() // name
        .i32(5000)
        .i32(5000)
        .i32(5000)
        .i32(5000) // brightness, contrast, saturation, hue
        .i32(100) // sharpness
        .i32(1) // codec
        .flag(false) // cbr
        .i32(100)
        .i32(100) // keyQuality, deltaQuality
        .i32(4000) // bitRate
        .flag(false)
        .flag(false) // muxEnabled, primaryFrameRateSwitch
        .i32(25)
        .i32(25) // primaryFrameRate0, 1
        .flag(false)
        .flag(false) // primarySwDeinterlace, secondaryFrameRateSwitch
        .i32(25)
        .i32(25) // secondaryFrameRate0, 1
        .flag(false) // secondarySwDeinterlace
        .i32(25)
        .i32(25) // primaryResolution, secondaryResolution
        .flag(false)
        .flag(false)
        .flag(false)
        .flag(false)
        .count(0); // extendedProperties
}

// The compiler joins the pieces, so each one but the last has to end in a space; otherwise two
// fields would run together.
const char *const posEventFields
    = "id:l posId:i transactionId:l groupId:l time:l localTime:l type:i name:s code:s "
      "quantity:l unitPrice:l totalPrice:l discount:l toPay:l paymentType:s payment:l change:l "
      "tax:l cardNo:s cashier:l value:l[4] data:s[4] textOSD:s rawData:s cashierName:s";

// Each record type has exactly one row, nested records included; a second row or a missing one
// fails the coverage test. The order of rows does not matter, but the fields within a row follow
// the layout. A row without a fresh function claims that all bytes are 0: QPosEventType is 15
// flags and two arrays of 4 flags, so 23 zero bytes.
const RecordRow posRows[] = {
    // Nested records.
    row<QPosEvent>(196, posEventFields, freshPosEvent),
    row<QPosDevice>(36,
                    "id:i serialPort:s protocol:s description:s auxCamera1:i auxCamera2:i "
                    "cashRegister:s reserved1:s reserved2:s",
                    freshPosDevice),
    row<QPosEventType>(23,
                       "supported:b isTransaction:b isName:b isCode:b isQuantity:b isUnitPrice:b "
                       "isTotalPrice:b isDiscount:b isToPay:b isPaymentType:b isPayment:b "
                       "isChange:b isTax:b isCardNo:b isCashier:b isValue:b[4] isData:b[4]"),
    row<QPosEventTypes>(4, "eventTypes:[PosEventType]"),
    row<QPosColumnNames>(32, "valueNames:s[4] dataNames:s[4]"),
    row<QPosColumnCondition>(16, "name:s op:s value:l", freshColumnCondition),
    row<QPosCashier>(24, "id:l name:s posId:i lastLogin:l"),
    row<QPosImageInfo>(16, "name:s subdir:s size:l"),
    row<QPosProtocolInfo>(5, "name:s hasInternalDataSource:b"),
    row<QPosParsedEvent>(208, "event:PosEvent line:s pos:i size:i", freshParsedEvent),
    // Message and command records.
    row<QPosEventNotifyData>(204, "event:PosEvent auxCamera1:i auxCamera2:i", freshNotifyData),
    row<QPosConfigRequest>(0, ""),
    row<QPosConfigResponse>(40, "eventNames:[s] columns:PosColumnNames events:PosEventTypes"),
    row<QPosEventQueryRequest>(
        117,
        "startAt:l posId:[l] groupId:l transactionId:l transactionList:b cashiers:[l] time1:l "
        "time2:l eventTypes:[i] minPrice:l maxPrice:l name:s maxEventCount:i "
        "column1:PosColumnCondition column2:PosColumnCondition column3:s column3Name:s",
        freshEventQuery),
    row<QPosEventQueryResponse>(12, "events:[PosEvent] error:s totalCount:i"),
    row<QPosCashiersQueryRequest>(0, ""),
    row<QPosCashiersQueryResponse>(8, "cashiers:[PosCashier] error:s"),
    row<QPosGetNextEventsReq>(24, "time:l posId:i groupRange1:i groupRange2:i eventCount:i"),
    row<QPosGetNextEventsRes>(4, "events:[PosEvent]"),
    row<QPosSetRequest>(36, "posDevice:PosDevice", freshPosDevice),
    row<QPosSetResponse>(0, ""),
    row<QPosDelRequest>(4, "id:i"),
    row<QPosDelResponse>(0, ""),
    row<QPosGetListRequest>(0, ""),
    row<QPosGetListResponse>(4, "pos:[PosDevice]"),
    row<QPosGetProtocolListRequest>(0, ""),
    row<QPosGetProtocolListResponse>(4, "protocols:[PosProtocolInfo]"),
    row<QPosGetProtocolRequest>(4, "id:s"),
    row<QPosGetProtocolResponse>(9, "name:s document:s readOnly:b"),
    row<QPosAddProtocolRequest>(8, "name:s document:s"),
    row<QPosAddProtocolResponse>(8, "config:PosEventTypes errors:s"),
    row<QPosDelProtocolRequest>(4, "id:s"),
    row<QPosDelProtocolResponse>(0, ""),
    row<QPosParseBufferRequest>(8, "document:s buffer:y"),
    row<QPosParseBufferResponse>(16,
                                 "text:s events:[PosParsedEvent] config:PosEventTypes errors:s"),
    row<QPosGetEventTypesRequest>(0, ""),
    row<QPosGetEventTypesResponse>(4, "eventNames:[s]"),
    row<QPosSetEventTypesRequest>(4, "eventNames:[s]"),
    row<QPosSetEventTypesResponse>(0, ""),
    row<QPosGetColumnNamesRequest>(0, ""),
    row<QPosGetColumnNamesResponse>(32, "columns:PosColumnNames"),
    row<QPosSetColumnNamesRequest>(32, "columns:PosColumnNames"),
    row<QPosSetColumnNamesResponse>(0, ""),
    row<QPosGetSerialPortsRequest>(0, ""),
    row<QPosGetSerialPortsResponse>(4, "xml:s"),
    row<QSetPosSchedulerEventRequest>(36,
                                      "taskId:s eventId:s deviceId:s posId:l eventType:i "
                                      "minPrice:i maxPrice:i name:s"),
    row<QSetPosSchedulerEventResponse>(0, ""),
    row<QGetPosSchedulerEventRequest>(12, "taskId:s eventId:s infoDevice:s"),
    row<QGetPosSchedulerEventResponse>(44,
                                       "deviceNames:[s] deviceIds:[s] deviceId:s posId:l "
                                       "eventType:i minPrice:i maxPrice:i name:s "
                                       "infoPosList:[s] infoPosEvents:[s]"),
    row<QAddPosImageRequest>(12, "name:s subdir:s data:y"),
    row<QAddPosImageResponse>(0, ""),
    row<QDelPosImageRequest>(8, "name:s subdir:s"),
    row<QDelPosImageResponse>(0, ""),
    row<QGetPosImageRequest>(8, "name:s subdir:s"),
    row<QGetPosImageResponse>(4, "data:y"),
    row<QGetPosImageListRequest>(0, ""),
    row<QGetPosImageListResponse>(4, "images:[PosImageInfo]"),
};

// Sizes add up across nested records: the server manager system response is 53 bytes of
// TarnServerManagerSettings and 68 of TarnSystemSettings, so 121. When a nested record gains a
// field, the sizes of the records that hold it directly change as well.
const RecordRow tarnRows[] = {
    // Nested records.
    row<QTarnServer>(16, "address:s port:i login:s password:s"),
    row<QTarnServerList>(4, "servers:[TarnServer]"),
    row<QTarnCameraInfo>(32,
                         "codec:i frameRate1:i frameRate2:i frameRate3:i keyQuality:i "
                         "deltaQuality:i panCorrection:i tiltCorrection:i",
                         freshCameraInfo),
    row<QTarnVideoChannelInfo>(
        69,
        "schema:s primaryResolutions:[s] secondaryResolutions:[s] codecs:[s] isKeyQuality:b "
        "isDeltaQuality:b isBrightness:b isContrast:b isSaturation:b isHue:b isSharpness:b "
        "isPrimaryFrameRate:b isSecondaryFrameRate:b isPrimaryResolution:b "
        "isSecondaryResolution:b isCodec:b isVbr:b isCbr:b isPrimarySwDeinterlace:b "
        "isSecondarySwDeinterlace:b isPrimaryDynamicFps:b isSecondaryDynamicFps:b deviceName:s "
        "maxBitrate:i minBitrate:i bitrates:[s] primaryMaxFps:i secondaryMaxFps:i isMuxEnable:b "
        "isWatermark:b isAnalogMonitor:b extendedProperties:[s] extendedFeatures:[s]"),
    row<QTarnVideoChannelSettings>(
        79,
        "enabled:b name:s brightness:i contrast:i saturation:i hue:i sharpness:i codec:i cbr:b "
        "keyQuality:i deltaQuality:i bitRate:i muxEnabled:b primaryFrameRateSwitch:b "
        "primaryFrameRate0:i primaryFrameRate1:i primarySwDeinterlace:b "
        "secondaryFrameRateSwitch:b secondaryFrameRate0:i secondaryFrameRate1:i "
        "secondarySwDeinterlace:b primaryResolution:i secondaryResolution:i sendMotionEvents:b "
        "showOnAnalogMonitor:b showOsdOnAnalogMonitor:b watermark:b extendedProperties:[b]",
        freshVideoChannelSettings),
    row<QTarnServerManagerSettings>(53,
                                    "enabled:b object:s address:s port:i reportInterval:i area:i "
                                    "brand:i city:i territory:i station:i name:s description:s "
                                    "login:s password:s"),
    row<QTarnSystemSettings>(
        68,
        "id:s password_admin:s password_power:s password_user1:s password_user2:s "
        "password_user3:s password_user4:s password_user5:s password_guest:s schema_admin:s "
        "schema_power:s schema_user1:s schema_user2:s schema_user3:s schema_user4:s "
        "schema_user5:s schema_guest:s"),
    // Message and command records.
    row<QCreatePtzPanorama>(0, ""),
    row<QStopCreatingPtzPanorama>(0, ""),
    row<QTarnExportAviCancelData>(0, ""),
    row<QTarnExportAviFinishedData>(4, "message:s"),
    row<QTarnGetServerListRequest>(0, ""),
    row<QTarnGetServerListResponse>(8, "serverIds:[s] serverList:TarnServerList"),
    row<QTarnSetServerRequest>(20, "id:s server:TarnServer", freshServerRequest),
    row<QTarnSetServerResponse>(4, "serverId:s"),
    row<QTarnDelServerRequest>(4, "serverId:s"),
    row<QTarnDelServerResponse>(0, ""),
    row<QTarnGetServerStatesRequest>(0, ""),
    row<QTarnGetServerStatesResponse>(4, "serverStates:[s]"),
    row<QTarnGetServerStates2Request>(0, ""),
    row<QTarnGetServerStates2Response>(8, "ids:[s] serverStates:[s]"),
    row<QTarnGetServerStateRequest>(4, "id:s"),
    row<QTarnGetServerStateResponse>(8, "id:s state:s"),
    row<QTarnConnectServerRequest>(20, "id:s server:TarnServer", freshServerRequest),
    row<QTarnConnectServerResponse>(0, ""),
    row<QTarnCloseServerRequest>(4, "id:s"),
    row<QTarnCloseServerResponse>(0, ""),
    row<QTarnConnectServersRequest>(8, "ids:[s] servers:[TarnServer]"),
    row<QTarnConnectServersResponse>(0, ""),
    row<QTarnGetCameraInfoRequest>(0, ""),
    row<QTarnGetCameraInfoResponse>(32, "info:TarnCameraInfo", freshCameraInfo),
    row<QTarnSetCameraInfoRequest>(32, "info:TarnCameraInfo", freshCameraInfo),
    row<QTarnSetCameraInfoResponse>(0, ""),
    row<QGetPtzPanoramaRequest>(8, "cx:i cy:i"),
    row<QGetPtzPanoramaResponse>(29,
                                 "data:y isFinished:b verticalCorrection:i horizontalCorrection:i "
                                 "xMin:i xMax:i yMin:i yMax:i"),
    row<QTarnGetVideoChannelInfoRequest>(0, ""),
    row<QTarnGetVideoChannelInfoResponse>(69, "info:TarnVideoChannelInfo"),
    row<QTarnGetVideoChannelSettingsRequest>(0, ""),
    row<QTarnGetVideoChannelSettingsResponse>(79, "settings:TarnVideoChannelSettings",
                                              freshVideoChannelSettings),
    row<QTarnSetVideoChannelSettingsRequest>(79, "settings:TarnVideoChannelSettings",
                                             freshVideoChannelSettings),
    row<QTarnSetVideoChannelSettingsResponse>(4, "error:s"),
    row<QTarnSetServerManagerRequest>(58,
                                      "number:i check_only:b settings:TarnServerManagerSettings"),
    row<QTarnSetServerManagerResponse>(4, "error:s"),
    row<QTarnGetServerManagerRequest>(4, "number:i"),
    row<QTarnGetServerManagerResponse>(53, "info:TarnServerManagerSettings"),
    row<QTarnGetServerManagerSystemRequest>(4, "number:i"),
    row<QTarnGetServerManagerSystemResponse>(
        121, "settings:TarnServerManagerSettings info:TarnSystemSettings"),
    row<QTarnServerManagerSendReportRequest>(4, "number:i"),
    row<QTarnServerManagerSendReportResponse>(4, "report:s"),
    row<QTarnExportAviStartRequest>(32, "camera:i path:s baseName:s fps:i startTime:l endTime:l"),
    row<QTarnExportAviStartResponse>(0, ""),
    row<QTarnExportAviProgressRequest>(0, ""),
    row<QTarnExportAviProgressResponse>(4, "progress:i"),
};

struct Family
{
    // Expected group of each layout in the range, which is also the prefix of the qualified XML
    // root.
    const char *group;
    const RecordRow *begin;
    const RecordRow *end;
};

const Family families[] = {
    {"pos_messages", std::begin(posRows), std::end(posRows)},
    {"tarn_messages", std::begin(tarnRows), std::end(tarnRows)},
};

// Runs the check on each row with the record name in the failure trace. The check is a function of
// its own, so an ASSERT or a return in it ends the work on that record only and the loop goes on.
template<class F> void forEachRow(F &&check)
{
    for (const Family &family : families) {
        for (const RecordRow *r = family.begin; r != family.end; ++r) {
            SCOPED_TRACE(r->desc().name);
            check(family, *r);
        }
    }
}

// The records that the classes carry directly, from the declarations of the
// two families.
struct TypeRecords
{
    const char *name;
    const QMsgRecordDesc &(*first)(); // data or request
    const QMsgRecordDesc &(*second)(); // response; null for a message
};

// The catalogue lists call these with the full declaration of a type; only the name and the
// records are used. The comma at the end separates the entries once the list is expanded.
#define KIV_MSG_ROW(Class, Interface, Data, Iid, Name) {Name, &Data::recordDesc, nullptr},
#define KIV_CMD_ROW(Class, Interface, Request, Response, Iid, Name)                                \
    {Name, &Request::recordDesc, &Response::recordDesc},

// PosEventNotify is entered by hand between the two expanded lists; with it the total is 49, which
// the coverage test checks. A type added to a catalogue list appears here by itself and then
// demands rows for its records.
const TypeRecords typeRecords[] = {
    KIV_TARN_MESSAGE_TYPES(KIV_MSG_ROW, KIV_CMD_ROW) // recorder family
    {"PosEventNotify", &QPosEventNotifyData::recordDesc, nullptr},
    KIV_POS_MESSAGE_TYPES(KIV_MSG_ROW, KIV_CMD_ROW) // rest of the POS family
};

#undef KIV_MSG_ROW
#undef KIV_CMD_ROW

void collectNested(const QMsgValueType &type, QSet<const QMsgRecordDesc *> &out);

// Adds a layout and the ones nested in it. The walk does not stop at a layout already in the set,
// so it needs layouts that never contain themselves, even through a list.
void collect(const QMsgRecordDesc &desc, QSet<const QMsgRecordDesc *> &out)
{
    out.insert(&desc);
    for (int i = 0; i < desc.fieldCount; ++i)
        collectNested(desc.fields[i].type, out);
}

// Lists and arrays are followed through their item type, and plain values end the walk. From
// QPosConfigResponse this reaches PosColumnNames, PosEventTypes and, through the list in the
// latter, PosEventType.
void collectNested(const QMsgValueType &type, QSet<const QMsgRecordDesc *> &out)
{
    if (type.kind == QMsgFieldKind::Record)
        collect(type.record(), out);
    else if (type.sequence)
        collectNested(type.sequence->item, out);
}

TEST(CatalogueRecords, TableCoversEveryRecordOfTheCatalogue)
{
    QSet<const QMsgRecordDesc *> carried;
    for (const TypeRecords &type : typeRecords) {
        collect(type.first(), carried);
        if (type.second)
            collect(type.second(), carried);
    }
    QSet<const QMsgRecordDesc *> listed;
    int withoutFields = 0;
    forEachRow([&](const Family &, const RecordRow &r) {
        // Checked before inserting, because the set would silently swallow a duplicate.
        EXPECT_FALSE(listed.contains(&r.desc())) << "listed twice";
        listed.insert(&r.desc());
        withoutFields += r.desc().fieldCount == 0;
    });
    // The fixed counts notice a type or record that vanished from the table and the catalogue
    // alike, where the two sets would still be equal.
    EXPECT_EQ(std::size(typeRecords), 49u);
    EXPECT_EQ(listed.size(), 110);
    EXPECT_EQ(withoutFields, 32);
    // Equality works both ways: a carried record without a row fails, and so does a row that no
    // class leads to.
    EXPECT_EQ(listed, carried);
}

TEST(CatalogueRecords, LayoutsFreshFormsAndSizes)
{
    forEachRow([](const Family &family, const RecordRow &r) {
        const QMsgRecordDesc &desc = r.desc();
        EXPECT_STREQ(desc.group, family.group);
        const Record fresh(r);
        // The signature has to leave the record unchanged, as the same object is encoded next.
        EXPECT_EQ(signature(desc, fresh.get()).toStdString(), r.fields);

        const QByteArray bytes = encode(desc, fresh.get());
        EXPECT_EQ(bytes.size(), r.freshSize);
        if (r.freshBytes)
            EXPECT_EQ(bytes.toHex().toStdString(), r.freshBytes().toHex().toStdString());
        else
            EXPECT_EQ(bytes, QByteArray(r.freshSize, '\0'));

        // A record without fields reads from nothing.
        if (desc.fieldCount == 0) {
            const Record back(r);
            QMsgBinaryReader nothing(nullptr, 0);
            EXPECT_TRUE(QMsgRecordCodec::readBinary(desc, back.get(), nothing));
        }
    });
}

TEST(CatalogueRecords, EveryRecordRoundTripsInBothForms)
{
    forEachRow([](const Family &family, const RecordRow &r) {
        const QMsgRecordDesc &desc = r.desc();
        const Record filled(r);
        // A new filler starts its values over for each record, so a record gets the same content
        // on every run; a first int32 field, for example, becomes -1007.
        Filler().fillRecord(desc, filled.get());
        const QByteArray bytes = encode(desc, filled.get());
        if (desc.fieldCount > 0 && bytes.isEmpty())
            return; // not encodable: reported by encode
        // Equal sizes are possible: TarnCameraInfo has only integers and stays at 32 bytes, while
        // filled strings and lists make other records grow.
        EXPECT_GE(bytes.size(), r.freshSize);

        // Binary.
        {
            const Record back(r);
            QMsgBinaryReader reader(bytes);
            ASSERT_TRUE(QMsgRecordCodec::readBinary(desc, back.get(), reader));
            EXPECT_TRUE(reader.atEnd());
            EXPECT_EQ(encode(desc, back.get()), bytes);
        }
        // With one byte missing, writing and reading must both report failure. A record without
        // fields has no byte to take away.
        if (!bytes.isEmpty()) {
            QByteArray shorter(bytes.size() - 1, '\0');
            QMsgBinaryWriter writer(shorter);
            EXPECT_FALSE(QMsgRecordCodec::writeBinary(desc, filled.get(), writer));
            const Record back(r);
            QMsgBinaryReader reader(bytes.constData(), bytes.size() - 1);
            EXPECT_FALSE(QMsgRecordCodec::readBinary(desc, back.get(), reader));
        }

        // XML, plain and qualified, into fresh records.
        for (bool qualified : {false, true}) {
            const QString xml = toXml(desc, filled.get(), qualified);
            const QString root = (qualified ? QLatin1String(family.group) + ":" : QString())
                + QLatin1String(desc.name);
            // What follows the name shows the form: a space when qualified, since attributes come
            // next; otherwise the tag closes at once, with a slash for a record without fields.
            EXPECT_TRUE(xml.startsWith("<" + root
                                       + (qualified             ? " "
                                              : desc.fieldCount ? ">"
                                                                : "/>")))
                << xml.toStdString();
            const Record back(r);
            ASSERT_TRUE(fromXml(xml, desc, back.get())) << xml.toStdString();
            EXPECT_EQ(encode(desc, back.get()), bytes) << xml.toStdString();
        }

        // A fresh record survives the XML form too (defaults, empty lists).
        const Record fresh(r), back(r);
        // The target starts with filled values, so a default or an empty list that the reader
        // skips would leave them behind and the bytes would differ.
        Filler().fillRecord(desc, back.get());
        ASSERT_TRUE(fromXml(toXml(desc, fresh.get(), false), desc, back.get()));
        EXPECT_EQ(encode(desc, back.get()), encode(desc, fresh.get()));
    });
}

// The classes apply their codec operations to the records they declare.
TEST(CatalogueRecords, ClassesCodeTheirOwnRecords)
{
    QIoManager io;
    registerTarnMessages(&io);
    registerPosMessages(&io);

    for (const TypeRecords &type : typeRecords) {
        SCOPED_TRACE(type.name);
        QIfPtr<IfMsgBase> a, b;
        // Two objects of the same class: the first is filled and written, the second reads what
        // the first wrote. An ASSERT here ends the whole test, not just this type, as the loop is
        // in the test body itself.
        ASSERT_TRUE(io.createByName(type.name, a.put()));
        ASSERT_TRUE(io.createByName(type.name, b.put()));
        const auto msgA = QIfPtr<IfMsg>::query(a), msgB = QIfPtr<IfMsg>::query(b);
        const auto cmdA = QIfPtr<IfCmd>::query(a), cmdB = QIfPtr<IfCmd>::query(b);
        ASSERT_EQ(bool(msgA), type.second == nullptr);

        for (int side = 0; side < (type.second ? 2 : 1); ++side) {
            const QMsgRecordDesc &desc = side == 0 ? type.first() : type.second();
            SCOPED_TRACE(desc.name);
            const RecordSide sideA {msgA, cmdA, side == 0}, sideB {msgB, cmdB, side == 0};

            // The XML root names the record the class carries: only then is its
            // record filled through that record's layout.
            const QString freshXml = sideA.xml(false);
            // The closing bracket is part of the match, so that TarnServer is not mistaken for
            // TarnServerList. The second form is that of a record without fields.
            ASSERT_TRUE(freshXml.startsWith(QStringLiteral("<%1>").arg(desc.name))
                        || freshXml == QStringLiteral("<%1/>").arg(desc.name))
                << freshXml.toStdString();

            Filler().fillRecord(desc, sideA.record());
            // Encoded through the layout and not through the class, which makes it an independent
            // measure for the class operations below.
            const QByteArray expected = encode(desc, sideA.record());
            ASSERT_EQ(sideA.size(), expected.size());
            QByteArray bytes(sideA.size(), '\0');
            QMsgBinaryWriter writer(bytes);
            ASSERT_TRUE(sideA.write(writer));
            EXPECT_EQ(bytes, expected);

            QMsgBinaryReader reader(bytes);
            ASSERT_TRUE(sideB.read(reader));
            EXPECT_EQ(encode(desc, sideB.record()), expected);

            for (bool qualified : {false, true}) {
                const QString xml = sideA.xml(qualified);
                EXPECT_EQ(xml, toXml(desc, sideA.record(), qualified));
                // The second object still holds the values from the binary pass. The XML reader
                // has to replace them: one that appended to the lists would end with four items
                // instead of two.
                ASSERT_TRUE(sideB.readXml(xml));
                EXPECT_EQ(encode(desc, sideB.record()), expected);
            }
        }
    }
}

} // namespace
