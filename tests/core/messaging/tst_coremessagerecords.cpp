/*
 * Checks how message and command records are laid out as bytes and as XML, and that they read back
 * equal. The first test walks a table whose rows give a record's field order and sizes, and calls
 * `checkRecord` for the row's type; there `Filler` sets the fields through the record's descriptor
 * alone. The later tests go through message and command objects, compare literal bytes or XML
 * text, and cut input short to see what a failed read leaves behind. In the sizes, a text, byte
 * array or list costs 4 bytes for its count plus its content, and nothing is padded.
 */
#include "core/messaging/qcmdservermessages.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/messaging/qmsgbinaryreader.h"
#include "core/messaging/qmsgbinarywriter.h"
#include "core/messaging/qmsgxmlreader.h"
#include "core/messaging/qmsgxmlwriter.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Fills every field with a non-default value: texts of 3 units, byte arrays of
// 2 bytes, lists of 2 items, so that sizes follow from the record's formula.
class Filler
{
public:
    // Walks the descriptor's fields in order and resolves each address inside `record`, so
    // `record` must point to an object of the type that `desc` describes. Nested records come back
    // here through `fillValue`, and the seed runs on across them.
    void fillRecord(const QMsgRecordDesc &desc, void *record)
    {
        for (int i = 0; i < desc.fieldCount; ++i)
            fillValue(desc.fields[i].type, desc.fields[i].address(record));
    }

private:
    // Derives the content from the seed, so neighbouring fields of one kind, flags aside, hold
    // different values and a mix-up between them makes the later comparison fail.
    void fillValue(const QMsgValueType &type, void *value)
    {
        // Records, lists and arrays use up a number as well: if a list of texts is the first value
        // filled, it takes 1 and its texts become "ł02" and "ł03".
        ++m_seed;
        switch (type.kind) {
        // Negative and never zero, so it differs from a default of 0 and the sign takes part: seed
        // 1 gives -1007.
        case QMsgFieldKind::Int32:
            *static_cast<qint32 *>(value) = -1000 * m_seed - 7;
            break;
        // The seed lands above bit 40 and the 3 in the lowest byte, so both 32-bit halves are
        // non-zero and the loss of either would show.
        case QMsgFieldKind::Int64:
            *static_cast<qint64 *>(value) = (qint64(m_seed) << 40) + 3;
            break;
        case QMsgFieldKind::Bool:
            *static_cast<bool *>(value) = true;
            break;
        // Two padded digits modulo 100 keep the length at 3 units whatever the seed: 7 gives
        // "ł07", and so does 107. The first letter lies outside Latin-1, so its unit needs both
        // bytes.
        case QMsgFieldKind::String:
            *static_cast<QString *>(value)
                = QStringLiteral("ł%1").arg(m_seed % 100, 2, 10, QLatin1Char('0'));
            break;
        case QMsgFieldKind::Bytes:
            *static_cast<QByteArray *>(value) = QByteArray(1, char(m_seed)) + '\xff';
            break;
        case QMsgFieldKind::Record:
            fillRecord(type.record(), value);
            break;
        case QMsgFieldKind::List:
            // `append` adds an item and returns its address. Each item is filled before the next
            // is added, because growing the list may move the items already there.
            for (int i = 0; i < 2; ++i)
                fillValue(type.sequence->item, type.sequence->append(value));
            break;
        case QMsgFieldKind::Array:
            // An array has a fixed length, so the items it already has are filled in place and
            // none are added.
            for (qsizetype i = 0; i < type.sequence->size(value); ++i)
                fillValue(type.sequence->item, type.sequence->mutableAt(value, i));
            break;
        }
    }

    // Raised before use, so the first value gets 1. Each new `Filler` starts over, which makes a
    // record's content the same on every run.
    int m_seed = 0;
};

// Expected layout of one record type. The sizes are written out by hand, so a change to a record's
// fields fails until its row is changed too. For `NetBlockedUser` the default size is 4 + 4 + 8 =
// 16, and two texts of 3 units add 12 to give 28.
struct RecordCase
{
    const char *name; // XML root element
    const char *group; // XML group
    const char *fields; // field names in order
    int freshSize; // size of a default record
    int filledSize; // size after Filler
    // The `checkRecord` instance for the row's type. It receives the row as an argument, since a
    // plain function pointer carries no data.
    void (*check)(const RecordCase &);
};

// Compares the descriptor with the row, then sends a filled record through bytes and back.
// `ASSERT_TRUE` returns from this function only, so a record that fails to write or read ends its
// own check and the loop over the table goes on.
template<class R> void checkRecord(const RecordCase &c)
{
    const QMsgRecordDesc &desc = R::recordDesc();
    EXPECT_STREQ(desc.name, c.name);
    EXPECT_STREQ(desc.group, c.group);
    // Joined into one string, the names are compared for number, spelling and order at once.
    QStringList names;
    for (int i = 0; i < desc.fieldCount; ++i)
        names << QString::fromLatin1(desc.fields[i].name);
    EXPECT_EQ(names.join(QLatin1Char(',')).toStdString(), c.fields);

    const R fresh;
    EXPECT_EQ(QMsgRecordCodec::binarySize(fresh), c.freshSize);

    R filled;
    Filler().fillRecord(desc, &filled);
    const int size = QMsgRecordCodec::binarySize(filled);
    EXPECT_EQ(size, c.filledSize);
    // The buffer has exactly the computed size and the writer does not grow it: a size that is too
    // small makes the write fail, and one that is too large makes the `atEnd` check fail.
    QByteArray bytes(size, '\0');
    QMsgBinaryWriter writer(bytes);
    ASSERT_TRUE(QMsgRecordCodec::writeBinary(filled, writer));
    EXPECT_TRUE(writer.atEnd());

    R back;
    QMsgBinaryReader reader(bytes);
    ASSERT_TRUE(QMsgRecordCodec::readBinary(back, reader));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_TRUE(back == filled);
    // A record without fields is equal to a fresh one even after filling, so a difference is
    // expected only when something was stored. This also catches a comparison that answers true
    // for everything.
    if (size > 0) {
        EXPECT_FALSE(back == fresh);
    }
    EXPECT_EQ(QMsgRecordCodec::binarySize(back), size);

    // A record that is one byte short never reads.
    if (size > 0) {
        R partial;
        QMsgBinaryReader shortReader(bytes.constData(), size - 1);
        EXPECT_FALSE(QMsgRecordCodec::readBinary(partial, shortReader));
    } else {
        R empty;
        // With no fields there is nothing to fetch, so a null buffer of length 0 is enough for a
        // successful read.
        QMsgBinaryReader emptyReader(nullptr, 0);
        EXPECT_TRUE(QMsgRecordCodec::readBinary(empty, emptyReader));
    }
}

#define GEN "general_messages"
#define NET "cmd_server_messages"

// Some rows build on others. `NetGetBlockedUsersRes` filled is 4 + 2 * 28 = 60, and
// `NetLoginStatus` is 1 + 4 + 4 + 4 + 24 = 37 by default and 37 + 2 * 6 + 20 = 69 filled. A change
// to a nested record therefore has to be carried into the rows of the records that hold it.
const RecordCase recordCases[] = {
    // Nested records.
    {"NetBlockedUser", NET, "login,address,blockEndTime", 16, 28, checkRecord<QNetBlockedUser>},
    {"NetLoggedUser", NET, "login,address,port,loginTime", 20, 32, checkRecord<QNetLoggedUser>},
    {"NetServerInfo", NET, "port,networkInterface,enabled", 9, 15, checkRecord<QNetServerInfo>},
    {"NetClientInfo", NET, "port,address,enabled,login,password,authType", 21, 39,
     checkRecord<QNetClientInfo>},
    {"NetUserData", NET, "dvrLogin,dvrPassword,userData,timeout,message", 24, 44,
     checkRecord<QNetUserData>},
    // Message records.
    {"NetAuthData", NET, "reserved,authData", 8, 10, checkRecord<QNetAuthData>},
    {"NetLoginData", NET, "login,password,authType,authData", 16, 30, checkRecord<QNetLoginData>},
    {"NetLoginStatus", NET, "status,reason,userLogin,userDescription,data", 37, 69,
     checkRecord<QNetLoginStatus>},
    {"NetSchemaData", NET, "schema", 4, 10, checkRecord<QNetSchemaData>},
    {"NetUserBlockedData", NET, "user", 4, 10, checkRecord<QNetUserBlockedData>},
    {"PtzAbsoluteFocus", GEN, "pos", 4, 4, checkRecord<QPtzAbsoluteFocus>},
    {"PtzAbsoluteMove", GEN, "panPos,tiltPos", 8, 8, checkRecord<QPtzAbsoluteMove>},
    {"PtzAbsoluteZoom", GEN, "zoomPos", 4, 4, checkRecord<QPtzAbsoluteZoom>},
    {"PtzCenterOnPos", GEN, "panPos,tiltPos", 8, 8, checkRecord<QPtzCenterOnPos>},
    {"PtzDelPresetName", GEN, "preset", 4, 4, checkRecord<QPtzDelPresetName>},
    {"PtzFocus", GEN, "speed", 4, 4, checkRecord<QPtzFocus>},
    {"PtzGotoHomePos", GEN, "", 0, 0, checkRecord<QPtzGotoHomePos>},
    {"PtzIris", GEN, "speed", 4, 4, checkRecord<QPtzIris>},
    {"PtzMove", GEN, "panSpeed,tiltSpeed", 8, 8, checkRecord<QPtzMove>},
    {"PtzPresetRecall", GEN, "position", 4, 4, checkRecord<QPtzPresetRecall>},
    {"PtzPresetSave", GEN, "position", 4, 4, checkRecord<QPtzPresetSave>},
    {"PtzRelativeMove", GEN, "panStep,tiltStep", 8, 8, checkRecord<QPtzRelativeMove>},
    {"PtzSendAuxCommand", GEN, "command", 4, 10, checkRecord<QPtzSendAuxCommand>},
    {"PtzSetHomePos", GEN, "", 0, 0, checkRecord<QPtzSetHomePos>},
    {"PtzSetPresetName", GEN, "preset,name", 8, 14, checkRecord<QPtzSetPresetName>},
    {"PtzStartPresetTour", GEN, "tour", 4, 4, checkRecord<QPtzStartPresetTour>},
    {"PtzStopPresetTour", GEN, "pause,tour", 5, 5, checkRecord<QPtzStopPresetTour>},
    {"PtzZoom", GEN, "zoomSpeed", 4, 4, checkRecord<QPtzZoom>},
    // Command records.
    {"NetBlockUserReq", NET, "user,removeBlockade", 17, 29, checkRecord<QNetBlockUserReq>},
    {"NetBlockUserRes", NET, "", 0, 0, checkRecord<QNetBlockUserRes>},
    {"NetGetBlockedUsersReq", NET, "", 0, 0, checkRecord<QNetGetBlockedUsersReq>},
    {"NetGetBlockedUsersRes", NET, "users", 4, 60, checkRecord<QNetGetBlockedUsersRes>},
    {"NetGetClientInfoReq", NET, "", 0, 0, checkRecord<QNetGetClientInfoReq>},
    {"NetGetClientInfoRes", NET, "info", 21, 39, checkRecord<QNetGetClientInfoRes>},
    {"NetGetLoggedUsersReq", NET, "", 0, 0, checkRecord<QNetGetLoggedUsersReq>},
    {"NetGetLoggedUsersRes", NET, "users", 4, 68, checkRecord<QNetGetLoggedUsersRes>},
    {"NetGetServerInfoReq", NET, "", 0, 0, checkRecord<QNetGetServerInfoReq>},
    {"NetGetServerInfoRes", NET, "info", 9, 15, checkRecord<QNetGetServerInfoRes>},
    {"NetSetClientInfoReq", NET, "info", 21, 39, checkRecord<QNetSetClientInfoReq>},
    {"NetSetClientInfoRes", NET, "", 0, 0, checkRecord<QNetSetClientInfoRes>},
    {"NetSetServerInfoReq", NET, "info", 9, 15, checkRecord<QNetSetServerInfoReq>},
    {"NetSetServerInfoRes", NET, "", 0, 0, checkRecord<QNetSetServerInfoRes>},
    {"PtzRequest", GEN, "type,param0,param1,param2,param3,param4,param5", 28, 28,
     checkRecord<QPtzRequest>},
    {"PtzResponse", GEN, "", 0, 0, checkRecord<QPtzResponse>},
    {"SetOutputRequest", GEN, "on", 1, 1, checkRecord<QSetOutputRequest>},
    {"SetOutputResponse", GEN, "", 0, 0, checkRecord<QSetOutputResponse>},
    {"SnapshotGetRequest", GEN, "time,archive,options", 13, 13, checkRecord<QSnapshotGetRequest>},
    {"SnapshotGetResponse", GEN, "time,data,options", 16, 18, checkRecord<QSnapshotGetResponse>},
};

// The returned pointer holds the only reference, so the item lives as long as the test's variable
// unless something else takes a reference.
template<class T> QIfPtr<T> makeRecordMsg()
{
    return QIfPtr<T>(new T);
}

// Uses `EXPECT_TRUE` because the fatal `ASSERT_` macros need a function that returns void. After a
// failed write the buffer is still returned, and the caller's comparison runs on it.
QByteArray encodeData(IfMsg *msg)
{
    QByteArray out(msg->binarySize(), '\0');
    QMsgBinaryWriter writer(out);
    EXPECT_TRUE(msg->writeBinary(writer));
    return out;
}

} // namespace

TEST(CoreMessageRecords, EveryRecordRoundTripsWithItsSize)
{
    // Makes adding or dropping a row a deliberate step: 5 nested, 23 message and 20 command
    // records.
    EXPECT_EQ(std::size(recordCases), 48u);
    for (const RecordCase &c : recordCases) {
        // Adds the record's name to failure messages, which would otherwise point only at a line
        // in the shared template.
        SCOPED_TRACE(c.name);
        c.check(c);
    }
}

TEST(CoreMessageRecords, PtzMessagesOnTheWire)
{
    // The record reached through `data()` has to be cast to the type that belongs to the message;
    // here that is `QPtzMove` for `QPtzMoveMsg`.
    auto move = makeRecordMsg<QPtzMoveMsg>();
    *static_cast<QPtzMove *>(move->data()) = {1, -1};
    EXPECT_EQ(encodeData(move), hex("01000000ffffffff"));

    auto stop = makeRecordMsg<QPtzStopPresetTourMsg>();
    *static_cast<QPtzStopPresetTour *>(stop->data()) = {true, 3};
    // The flag takes one byte and the number starts right after it, at offset 1.
    EXPECT_EQ(encodeData(stop), hex("0103000000"));

    auto home = makeRecordMsg<QPtzGotoHomePositionMsg>();
    EXPECT_EQ(home->binarySize(), 0);
    QMsgBinaryWriter nowhere(nullptr, 0);
    EXPECT_TRUE(home->writeBinary(nowhere));
    const QByteArray anythingBytes = hex("0102");
    // Bytes left over after the last field are no error, so a message without fields accepts input
    // of any content.
    QMsgBinaryReader anything(anythingBytes);
    EXPECT_TRUE(home->readBinary(anything));
}

TEST(CoreMessageRecords, CommandRecordsOnTheWire)
{
    auto block = makeRecordMsg<QNetBlockUser>();
    auto *req = static_cast<QNetBlockUserReq *>(block->request());
    req->user.login = QStringLiteral("ab");
    req->removeBlockade = true;
    // The user takes 4 + 2 * 2 for the login, 4 for the empty address and 8 for the time, which is
    // 20, and the flag adds 1.
    ASSERT_EQ(block->requestBinarySize(), 21);
    QByteArray out(21, '\0');
    QMsgBinaryWriter writer(out);
    ASSERT_TRUE(block->writeRequestBinary(writer));
    EXPECT_EQ(out,
              hex("0200000061006200"
                  "00000000"
                  "0000000000000000"
                  "01"));
    EXPECT_EQ(block->responseBinarySize(), 0);

    auto info = makeRecordMsg<QNetGetCmdServerInfo>();
    EXPECT_EQ(info->requestBinarySize(), 0);
    EXPECT_EQ(info->responseBinarySize(), 9);
    // The number 42, a text count of 2, the units of "e0" and the flag: 13 bytes, against 9 for
    // the default response with its empty text.
    const QByteArray responseBytes = hex("2a000000"
                                         "02000000"
                                         "65003000"
                                         "01");
    QMsgBinaryReader response(responseBytes);
    ASSERT_TRUE(info->readResponseBinary(response));
    const auto *res = static_cast<QNetGetServerInfoRes *>(info->response());
    EXPECT_EQ(res->info, (QNetServerInfo {42, QStringLiteral("e0"), true}));

    auto snapshot = makeRecordMsg<QSnapshotGet>();
    // 8 for the time, 4 for the length of the data and 4 for the options. The request has a
    // one-byte flag in place of the data, hence 8 + 1 + 4 = 13.
    EXPECT_EQ(snapshot->responseBinarySize(), 16) << "an empty picture";
    EXPECT_EQ(snapshot->requestBinarySize(), 13);
}

TEST(CoreMessageRecords, ListResponsesReplaceTheirItems)
{
    auto blocked = makeRecordMsg<QNetGetBlockedUsers>();
    auto *res = static_cast<QNetGetBlockedUsersRes *>(blocked->response());
    EXPECT_EQ(blocked->responseBinarySize(), 4);
    // Gives the list an item beforehand, so that the empty result below proves the read replaced
    // the old content.
    res->users = {{QStringLiteral("u"), QStringLiteral("h"), 5}};
    const QByteArray noneBytes = hex("00000000");
    QMsgBinaryReader none(noneBytes);
    ASSERT_TRUE(blocked->readResponseBinary(none));
    EXPECT_TRUE(res->users.isEmpty());

    // Count 2 with one complete item: fails and keeps that item.
    auto logged = makeRecordMsg<QNetGetLoggedUsers>();
    // The complete item is login "a", an empty address, port 5 and time 9. The last four bytes are
    // the login count of the second item with no unit behind it, so that item fails and does not
    // stay in the list.
    const QByteArray partialBytes = hex("02000000"
                                        "0100000061000000000005000000"
                                        "0900000000000000"
                                        "01000000");
    QMsgBinaryReader partial(partialBytes);
    EXPECT_FALSE(logged->readResponseBinary(partial));
    const auto *users = static_cast<QNetGetLoggedUsersRes *>(logged->response());
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(users->users.size(), 1);
    EXPECT_EQ(users->users.at(0), (QNetLoggedUser {QStringLiteral("a"), QString(), 5, 9}));
}

TEST(CoreMessageRecords, LoginStatusEndingInsideNestedRecordFails)
{
    auto status = makeRecordMsg<QNetLoginStatusMsg>();
    auto *data = static_cast<QNetLoginStatus *>(status->data());
    data->status = true;
    data->data.dvrLogin = QStringLiteral("dvr");
    data->data.timeout = 30;
    const QByteArray whole = encodeData(status);
    // 37 is the default size and the 6 extra bytes are the three units of "dvr".
    ASSERT_EQ(whole.size(), 37 + 6);

    // Cut inside `timeout` (8 bytes before the last text's count).
    auto back = makeRecordMsg<QNetLoginStatusMsg>();
    // Keeps 36 of 43 bytes. `timeout` starts at offset 31, so 5 of its 8 bytes are present; the
    // short read leaves it at 0 instead of storing a part of the value.
    QMsgBinaryReader reader(whole.constData(), whole.size() - 4 - 3);
    EXPECT_FALSE(back->readBinary(reader));
    const auto *got = static_cast<QNetLoginStatus *>(back->data());
    EXPECT_TRUE(got->status) << "fields before the failure keep their values";
    EXPECT_EQ(got->data.dvrLogin, QStringLiteral("dvr"));
    EXPECT_EQ(got->data.timeout, 0);
}

TEST(CoreMessageRecords, XmlOperationsUseTheirRecords)
{
    auto move = makeRecordMsg<QPtzMoveMsg>();
    *static_cast<QPtzMove *>(move->data()) = {5, -3};
    QString text;
    {
        // The inner scope ends both writers before the text is compared.
        QXmlStreamWriter stream(&text);
        QMsgXmlWriter writer(stream);
        move->writeXml(writer);
    }
    EXPECT_EQ(text,
              QStringLiteral("<PtzMove><panSpeed>5</panSpeed><tiltSpeed>-3</tiltSpeed></PtzMove>"));
    auto back = makeRecordMsg<QPtzMoveMsg>();
    QXmlStreamReader in(text);
    QMsgXmlReader reader(in);
    ASSERT_TRUE(back->readXml(reader));
    EXPECT_EQ(*static_cast<QPtzMove *>(back->data()), (QPtzMove {5, -3}));

    auto output = makeRecordMsg<QSetOutput>();
    static_cast<QSetOutputRequest *>(output->request())->on = true;
    QString request, response;
    {
        // Request and response each write a root element of their own, so they need separate
        // streams to give two well-formed documents.
        QXmlStreamWriter requestStream(&request), responseStream(&response);
        QMsgXmlWriter requestWriter(requestStream), responseWriter(responseStream);
        output->writeRequestXml(requestWriter);
        output->writeResponseXml(responseWriter);
    }
    EXPECT_EQ(request, QStringLiteral("<SetOutputRequest><on>true</on></SetOutputRequest>"));
    // A record without fields still writes its root element, which the matching read below needs
    // in order to succeed.
    EXPECT_EQ(response, QStringLiteral("<SetOutputResponse/>"));
    // A fresh command, so the flag checked below can only have come from the XML.
    auto copy = makeRecordMsg<QSetOutput>();
    QXmlStreamReader requestIn(request), responseIn(response);
    QMsgXmlReader requestReader(requestIn), responseReader(responseIn);
    EXPECT_TRUE(copy->readRequestXml(requestReader));
    EXPECT_TRUE(static_cast<QSetOutputRequest *>(copy->request())->on);
    EXPECT_TRUE(copy->readResponseXml(responseReader));
}
