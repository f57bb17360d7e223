/*
 * Fixes the exact bytes and XML text that catalogue messages write and accept, so that a change of
 * field order, width or default breaks a literal here. Each test creates a message by name from a
 * QIoManager holding both families, reaches its request or response record through a cast, and
 * runs it through the binary or XML writer and reader. In the expected hex, integers are
 * little-endian, and lists and texts start with a four-byte count. For a text that count is in
 * UTF-16 units, not bytes.
 */
#include "core/app/qiomanager.h"
#include "messages/qposmessages.h"
#include "messages/qtarnmessages.h"
#include "tests/messages/cataloguetesthelpers.h"

#include <gtest/gtest.h>

using namespace cataloguetest;

namespace {

// Byte-exact and element-exact forms of a few records, through the classes.
class CatalogueWire : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerTarnMessages(&m_io);
        registerPosMessages(&m_io);
    }

    // Creates the message through its base interface and then asks for I. Commands use the default
    // IfCmd, while notifications such as PosEventNotify have to ask for IfMsg.
    template<class I = IfCmd> QIfPtr<I> make(const char *name)
    {
        QIfPtr<IfMsgBase> item;
        EXPECT_TRUE(m_io.createByName(name, item.put())) << name;
        return QIfPtr<I>::query(item);
    }

    static QByteArray requestBytes(IfCmd *cmd)
    {
        // The buffer has exactly the size the command announces. The atEnd() check then proves
        // that the announced size and the bytes written agree, since a short write would leave
        // zeros at the end.
        QByteArray out(cmd->requestBinarySize(), '\0');
        QMsgBinaryWriter writer(out);
        EXPECT_TRUE(cmd->writeRequestBinary(writer));
        EXPECT_TRUE(writer.atEnd());
        return out;
    }

    static QByteArray responseBytes(IfCmd *cmd)
    {
        QByteArray out(cmd->responseBinarySize(), '\0');
        QMsgBinaryWriter writer(out);
        EXPECT_TRUE(cmd->writeResponseBinary(writer));
        EXPECT_TRUE(writer.atEnd());
        return out;
    }

    // With qualified set, element names carry a namespace prefix and the root declares the
    // namespaces; otherwise the names are plain.
    static QString responseXml(IfCmd *cmd, bool qualified)
    {
        QString out;
        QXmlStreamWriter stream(&out);
        QMsgXmlWriter writer(stream, qualified);
        cmd->writeResponseXml(writer);
        return out;
    }

    QIoManager m_io;
};

TEST_F(CatalogueWire, FixedRequestInFieldOrder)
{
    auto next = make("PosGetNextEvents");
    *static_cast<QPosGetNextEventsReq *>(next->request()) = {1, 2, 3, 4, 5};
    // The first value takes eight bytes and the other four take four each, 24 bytes in all.
    EXPECT_EQ(requestBytes(next).toHex(),
              "0100000000000000"
              "02000000"
              "03000000"
              "04000000"
              "05000000");
}

TEST_F(CatalogueWire, ConnectServerRequestCarriesTheDefaultPort)
{
    auto connect = make("TarnConnectServer");
    static_cast<QTarnConnectServerRequest *>(connect->request())->id = QStringLiteral("tarn.001");
    // Only the id was set, so the port comes from the record's default: 9000 is 0x2328, written as
    // 28 23 00 00.
    EXPECT_EQ(requestBytes(connect).toHex(),
              "08000000"
              "7400610072006e002e00300030003100" // "tarn.001"
              "00000000" // address
              "28230000" // port 9000
              "00000000" // login
              "00000000"); // password
    // The response has no fields, so it takes no bytes at all.
    EXPECT_EQ(connect->responseBinarySize(), 0);

    // A server in a list starts from the record's own default, port 0.
    auto servers = make("TarnConnectServers");
    // In reading order: no ids, one server, then that server's address, port, login and password,
    // with the texts empty.
    const QByteArray payload = WireBytes().count(0).count(1).str().i32(0).str().str();
    QMsgBinaryReader reader(payload);
    ASSERT_TRUE(servers->readRequestBinary(reader));
    const auto *req = static_cast<QTarnConnectServersRequest *>(servers->request());
    // Must stop the test on failure, because the next line reads the first server.
    ASSERT_EQ(req->servers.size(), 1);
    EXPECT_EQ(req->servers[0].port, 0);
}

TEST_F(CatalogueWire, NestedListsAndRecords)
{
    auto servers = make("TarnConnectServers");
    auto *req = static_cast<QTarnConnectServersRequest *>(servers->request());
    req->ids = {QStringLiteral("a")};
    // The values are address, port, login and password. The null password is written as a bare
    // zero count.
    req->servers = {{QStringLiteral("h"), 9000, QStringLiteral("u"), QString()}};
    EXPECT_EQ(requestBytes(servers).toHex(),
              "01000000" // ids: one
              "01000000"
              "6100" // "a"
              "01000000" // servers: one
              "01000000"
              "6800" // address "h"
              "28230000" // port 9000
              "01000000"
              "7500" // login "u"
              "00000000"); // password

    // An event type is 23 bytes in every list: 15 flags, isValue, isData.
    auto protocol = make("PosAddProtocol");
    auto *res = static_cast<QPosAddProtocolResponse *>(protocol->response());
    // One flag is set in each group at a different index, so swapped groups or shifted elements
    // would change the hex: isValue[1] gives 00 01 00 00 and isData[3] gives 00 00 00 01.
    QPosEventType type;
    type.supported = true;
    type.isValue[1] = true;
    type.isData[3] = true;
    res->config.eventTypes = {type};
    EXPECT_EQ(responseBytes(protocol).toHex(),
              "01000000"
              "01"
              "0000000000000000000000000000" // supported .. isCashier
              "00010000" // isValue
              "00000001" // isData
              "00000000"); // errors
}

TEST_F(CatalogueWire, ExtendedPropertiesAreFlagsInSettingsAndTextsInInfo)
{
    auto settings = make("TarnSetVideoChannelSettings");
    static_cast<QTarnSetVideoChannelSettingsRequest *>(settings->request())
        ->settings.extendedProperties
        = {true, false};
    const QByteArray bytes = requestBytes(settings);
    // The 79 bytes already include the list's count; each flag adds one byte.
    ASSERT_EQ(bytes.size(), 79 + 2);
    // The list closes the record: a count of two, then 01 for true and 00 for false.
    EXPECT_EQ(bytes.right(6).toHex(), "020000000100");

    auto info = make("TarnGetVideoChannelInfo");
    auto *res = static_cast<QTarnGetVideoChannelInfoResponse *>(info->response());
    res->info.extendedProperties = {QStringLiteral("ab")};
    // Here the same property is a list of texts. "ab" adds eight bytes, four for its length and
    // two for each of its two characters.
    EXPECT_EQ(info->responseBinarySize(), 69 + 8);
}

TEST_F(CatalogueWire, ParallelListsAreNotCompared)
{
    auto states = make("TarnGetServerStates2");
    // Three ids are followed by only two states. Each list is read by its own count and the
    // mismatch is accepted, so code that pairs them by index has to check both sizes.
    const QByteArray payload = WireBytes()
                                   .count(3)
                                   .str("a")
                                   .str("b")
                                   .str("c")
                                   .count(2)
                                   .str("Connected")
                                   .str("Access denied");
    QMsgBinaryReader reader(payload);
    ASSERT_TRUE(states->readResponseBinary(reader));
    const auto *res = static_cast<QTarnGetServerStates2Response *>(states->response());
    EXPECT_EQ(res->ids.size(), 3);
    EXPECT_EQ(res->serverStates, (QList<QString> {"Connected", "Access denied"}));
}

TEST_F(CatalogueWire, FixedArraysHaveNoCount)
{
    auto columns = make("PosSetColumnNames");
    WireBytes payload;
    // The record holds four value names and then four data names with no count in front. Seven
    // texts therefore run out at dataNames[3], and the read must fail instead of leaving that name
    // blank.
    for (int i = 0; i < 7; ++i)
        payload.str(QString::number(i));
    const QByteArray seven = payload;
    QMsgBinaryReader shortReader(seven);
    EXPECT_FALSE(columns->readRequestBinary(shortReader)) << "ends after the third data name";

    // Appends to the seven texts already in payload. Text number 7 lands in dataNames[3], after
    // the four value names.
    const QByteArray eight = payload.str("7");
    QMsgBinaryReader reader(eight);
    ASSERT_TRUE(columns->readRequestBinary(reader));
    EXPECT_TRUE(reader.atEnd());
    const auto *req = static_cast<QPosSetColumnNamesRequest *>(columns->request());
    EXPECT_EQ(req->columns.valueNames[0], QLatin1String("0"));
    EXPECT_EQ(req->columns.dataNames[3], QLatin1String("7"));
}

TEST_F(CatalogueWire, XmlFormOfAResponse)
{
    auto progress = make("TarnExportAviProgress");
    static_cast<QTarnExportAviProgressResponse *>(progress->response())->progress = 42;
    EXPECT_EQ(responseXml(progress, false),
              "<TarnExportAviProgressResponse><progress>42</progress>"
              "</TarnExportAviProgressResponse>");

    // All three namespace declarations are built on this base; a single arg() call replaces every
    // %1 in the string.
    const QString base = QLatin1String(QMsgXmlWriter::NamespaceBase);
    EXPECT_EQ(
        responseXml(progress, true),
        QStringLiteral("<tarn_messages:TarnExportAviProgressResponse xmlns:base=\"%1/wsdl/base\" "
                       "xmlns:common=\"%1/wsdl/common\" "
                       "xmlns:tarn_messages=\"%1/wsdl/tarn_messages\">"
                       "<tarn_messages:progress>42</tarn_messages:progress>"
                       "</tarn_messages:TarnExportAviProgressResponse>")
            .arg(base));
}

TEST_F(CatalogueWire, XmlListsOfTexts)
{
    auto states = make("TarnGetServerStates");
    auto *res = static_cast<QTarnGetServerStatesResponse *>(states->response());
    const QString empty = responseXml(states, false);
    // An empty list is one self-closing element, whereas an empty text inside a list keeps its own
    // item element and so still counts as an entry.
    EXPECT_EQ(empty, "<TarnGetServerStatesResponse><serverStates/></TarnGetServerStatesResponse>");

    res->serverStates = {QString(), QStringLiteral("Connected")};
    const QString two = responseXml(states, false);
    EXPECT_EQ(two,
              "<TarnGetServerStatesResponse><serverStates><item></item><item>Connected</item>"
              "</serverStates></TarnGetServerStatesResponse>");

    // The same object reads the two-entry text first and the empty one second, so the second read
    // passes only if it discards the earlier entries. The null text comes back empty, which
    // QString treats as equal.
    auto back = make("TarnGetServerStates");
    for (const QString &xml : {two, empty}) {
        QXmlStreamReader stream(xml);
        QMsgXmlReader reader(stream);
        ASSERT_TRUE(back->readResponseXml(reader));
        EXPECT_EQ(static_cast<QTarnGetServerStatesResponse *>(back->response())->serverStates,
                  xml == two ? res->serverStates : QList<QString>());
    }
}

TEST_F(CatalogueWire, XmlPosEventHasExactlyFourValues)
{
    auto notify = make<IfMsg>("PosEventNotify");
    QString xml;
    {
        QXmlStreamWriter stream(&xml);
        QMsgXmlWriter writer(stream);
        notify->writeXml(writer);
    }
    // Eight items in the whole event, four of which belong to the value element checked next.
    EXPECT_EQ(xml.count("<item>"), 8);
    EXPECT_TRUE(xml.contains("<value><item>0</item><item>0</item><item>0</item><item>0</item>"
                             "</value>"));

    auto back = make<IfMsg>("PosEventNotify");
    QString five = xml;
    // Adds a fifth item just before the closing tag. The array has a fixed size, so the reader
    // must reject the surplus item, not drop it.
    five.replace("</value>", "<item>0</item></value>");
    QXmlStreamReader stream(five);
    QMsgXmlReader reader(stream);
    EXPECT_FALSE(back->readXml(reader));
}

} // namespace
