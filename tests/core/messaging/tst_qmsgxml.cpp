/*
 * Checks the XML form of message records in both directions. Most tests write a record with
 * toXml(), compare the exact text, and read it back with fromXml() into a second record that must
 * equal the first. The others feed hand-written XML to the reader to fix what it accepts, what it
 * turns into a default value and what it refuses. Each call of the two helpers builds its own
 * stream, so no state passes between tests. A record under test often starts with stale values,
 * which shows that reading replaces them.
 */
#include "core/messaging/qcmdservermessages.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/messaging/qmsgxmlreader.h"
#include "core/messaging/qmsgxmlwriter.h"
#include "core/objects/qposeventnotifydata.h"

#include <gtest/gtest.h>

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace {

// A record with every kind of sequence the codec walks (root "XmlSample").
struct QXmlSample
{
    QList<QString> names;
    QList<qint32> numbers;
    // A fixed array is read only with exactly four items; three or five make the whole read fail,
    // unlike the lists above, which take their size from the input.
    std::array<bool, 4> flags {};
    QByteArray blob;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QXmlSample &, const QXmlSample &) = default;
};

// The order given here is the order of the child elements, both as written and as the reader
// expects them.
KIV_RECORD_LAYOUT(QXmlSample, "general_messages", KIV_FIELD(names), KIV_FIELD(numbers),
                  KIV_FIELD(flags), KIV_FIELD(blob))

template<class R> QString toXml(const R &record, bool qualified = false)
{
    // The result of writeRecord() is dropped here because callers compare the text. A test that
    // cares about write failures has to build its own writer.
    QString out;
    QXmlStreamWriter stream(&out);
    QMsgXmlWriter writer(stream, qualified);
    writer.writeRecord(record);
    return out;
}

// Fills `record` in place, so after a false result it can hold a mix of new and earlier values.
template<class R> bool fromXml(const QString &xml, R &record)
{
    QXmlStreamReader stream(xml);
    QMsgXmlReader reader(stream);
    return reader.readRecord(record);
}

QString ns(const char *path)
{
    // The path is appended to the common base as it stands, so it has to bring its own leading
    // slash.
    return QLatin1String(QMsgXmlWriter::NamespaceBase) + QLatin1String(path);
}

TEST(QMsgXml, PlainRecordIsRootWithFieldsInOrder)
{
    const QPtzMove move {5, -3};
    EXPECT_EQ(toXml(move), "<PtzMove><panSpeed>5</panSpeed><tiltSpeed>-3</tiltSpeed></PtzMove>");

    QPtzMove back;
    ASSERT_TRUE(fromXml(toXml(move), back));
    EXPECT_EQ(back, move);
}

// Characters XML cannot carry would be dropped by the stream writer: such a
// record is reported as not written; every character XML allows is fine.
TEST(QMsgXml, TextXmlCannotCarryIsAFailure)
{
    // U+1F600 takes two UTF-16 units, a valid surrogate pair, and passes. A lone 0xD800 or 0xDC00
    // fails, and the last two rows put the lone half at the start of a text and at its very end,
    // where no next unit exists to look at. U+FFFD is the last allowed value before the two
    // refused ones, 0xFFFE and 0xFFFF.
    const struct
    {
        QString text;
        bool ok;
    } cases[] = {
        {QStringLiteral("tab\tlf\ncr\r \u00e9\u4e2d"), true},
        {QString::fromUtf16(u"\U0001F600"), true},
        {QString::fromUtf16(u"\uFFFD"), true},
        {QString(QChar(0)), false},
        {QString(QChar(1)), false},
        {QString(QChar(0xFFFE)), false},
        {QString(QChar(0xFFFF)), false},
        {QString(QChar(0xD800)), false},
        {QString(QChar(0xDC00)) + QLatin1Char('a'), false},
        {QLatin1String("a") + QChar(0xD800), false},
    };
    for (const auto &c : cases) {
        // Several of these texts cannot be printed, so a failing case is named by the hex of its
        // UTF-8 bytes.
        SCOPED_TRACE(c.text.toUtf8().toHex().toStdString());
        QXmlSample sample;
        // The tested text comes second, after a good one, so an error in a later list item must
        // still reach the result of the whole record.
        sample.names = {QStringLiteral("first"), c.text};
        QString out;
        QXmlStreamWriter stream(&out);
        QMsgXmlWriter writer(stream);
        EXPECT_EQ(writer.writeRecord(sample), c.ok);
        EXPECT_EQ(writer.hasError(), !c.ok);
        // After a failed write only the error state is checked; the text left in `out` is not
        // relied on.
        if (c.ok) {
            QXmlSample back;
            ASSERT_TRUE(fromXml(out, back));
            EXPECT_EQ(back.names, sample.names);
        }
    }
}

TEST(QMsgXml, QualifiedRecordPrefixesEveryElementAndDeclaresNamespacesOnRoot)
{
    const QPtzMove move {5, -3};
    // The root declares base and common even though no element here uses them, followed by the
    // namespace of the record itself.
    const QString expected
        = QStringLiteral("<general_messages:PtzMove xmlns:base=\"%1\" xmlns:common=\"%2\" "
                         "xmlns:general_messages=\"%3\">"
                         "<general_messages:panSpeed>5</general_messages:panSpeed>"
                         "<general_messages:tiltSpeed>-3</general_messages:tiltSpeed>"
                         "</general_messages:PtzMove>")
              .arg(ns("/wsdl/base"), ns("/wsdl/common"), ns("/wsdl/general_messages"));
    EXPECT_EQ(toXml(move, true), expected);

    QPtzMove back;
    // The reader is given no flag for the qualified form; the same call reads both forms.
    ASSERT_TRUE(fromXml(expected, back));
    EXPECT_EQ(back, move);
}

TEST(QMsgXml, QualifiedNestedListsCarryThePrefixAndOnlyTheRootHasAttributes)
{
    QNetGetBlockedUsersRes res;
    res.users = {{"ann", "10.0.0.1", 7}, {"bob", "", -1}};
    const QString xml = toXml(res, true);

    QXmlStreamReader stream(xml);
    int elements = 0;
    // atEnd() also turns true on a parse error, so malformed output ends the loop early. That is
    // why hasError() is checked after it, before the count is compared.
    while (!stream.atEnd()) {
        if (stream.readNext() != QXmlStreamReader::StartElement)
            continue;
        ++elements;
        const std::string name = stream.name().toString().toStdString();
        EXPECT_EQ(stream.prefix().toString().toStdString(), "cmd_server_messages") << name;
        EXPECT_EQ(stream.attributes().size(), 0) << name;
        // The stream reader reports xmlns declarations apart from ordinary attributes, so the root
        // has three of these and still no attributes.
        EXPECT_EQ(stream.namespaceDeclarations().size(), elements == 1 ? 3 : 0) << name;
    }
    EXPECT_FALSE(stream.hasError()) << stream.errorString().toStdString();
    // Each item counts as four elements, itself and its three fields, which gives 1 + 1 + 8 = 10.
    EXPECT_EQ(elements, 1 + 1 + 2 * 4); // root, users, two items of three fields

    QNetGetBlockedUsersRes back;
    ASSERT_TRUE(fromXml(xml, back));
    EXPECT_EQ(back, res);
}

TEST(QMsgXml, ListOfRecordsIsItemsHoldingTheFields)
{
    QNetGetBlockedUsersRes res;
    res.users = {{"ann", "10.0.0.1", 7}, {"bob", "h", 9}};
    EXPECT_EQ(toXml(res),
              "<NetGetBlockedUsersRes><users>"
              "<item><login>ann</login><address>10.0.0.1</address>"
              "<blockEndTime>7</blockEndTime></item>"
              "<item><login>bob</login><address>h</address><blockEndTime>9</blockEndTime></item>"
              "</users></NetGetBlockedUsersRes>");

    // Reading replaces what the list held.
    QNetGetBlockedUsersRes back;
    // Three old entries against two in the XML: a reader that appended would end with five, and
    // one that only overwrote would keep the third.
    back.users = {{"old", "old", 1}, {"old", "old", 2}, {"old", "old", 3}};
    ASSERT_TRUE(fromXml(toXml(res), back));
    EXPECT_EQ(back, res);

    // An empty list is written as one self-closed tag, while an empty text gets an opening and a
    // closing tag. `back` still holds two users from the read above, so the empty result shows
    // that the list was cleared.
    QNetGetBlockedUsersRes empty;
    EXPECT_EQ(toXml(empty), "<NetGetBlockedUsersRes><users/></NetGetBlockedUsersRes>");
    ASSERT_TRUE(
        fromXml(QStringLiteral("<NetGetBlockedUsersRes><users/></NetGetBlockedUsersRes>"), back));
    EXPECT_TRUE(back.users.isEmpty());
}

TEST(QMsgXml, TextsAndBytes)
{
    QNetLoginData login;
    login.password = QStringLiteral("zażółć <&>");
    login.authType = 2;
    login.authData = QByteArray::fromHex("0aff");
    const QString xml = toXml(login);
    EXPECT_EQ(xml,
              "<NetLoginData><login></login><password>zażółć &lt;&amp;&gt;</password>"
              "<authType>2</authType><authData>0aff</authData></NetLoginData>");
    QNetLoginData back;
    // The XML holds an empty login, which must replace this text and not count as a missing value.
    back.login = QStringLiteral("stale");
    ASSERT_TRUE(fromXml(xml, back));
    EXPECT_EQ(back, login);

    // The first word of the text, hexadecimal in any case.
    ASSERT_TRUE(fromXml(QStringLiteral("<NetLoginData><login/><password/><authType>0</authType>"
                                       "<authData> 0AFF </authData></NetLoginData>"),
                        back));
    EXPECT_EQ(back.authData, QByteArray::fromHex("0aff"));
    ASSERT_TRUE(fromXml(QStringLiteral("<NetLoginData><login/><password/><authType>0</authType>"
                                       "<authData>\n 01 02</authData></NetLoginData>"),
                        back));
    // The word ends at the space between 01 and 02, so one byte is read, the rest is ignored and
    // the read still succeeds.
    EXPECT_EQ(back.authData, QByteArray("\x01", 1));

    // An empty array is an element without text and reads back empty.
    login.authData.clear();
    EXPECT_TRUE(toXml(login).contains("<authData></authData>"));
    back.authData = "x";
    ASSERT_TRUE(fromXml(toXml(login), back));
    EXPECT_TRUE(back.authData.isEmpty());
}

TEST(QMsgXml, TextsKeepLineBreaksTabsAndOuterSpaces)
{
    // Protocol documents and schemas are multi-line texts. A literal carriage
    // return would reach the reader as a line feed.
    const QPtzSetPresetName record {1, QStringLiteral("\r a\r\nb\tc\r \n ")};
    // Only carriage returns become character references; line feeds, tabs and spaces stay literal.
    // So "\r\n" is written as "&#13;" and a real line feed, and both come back.
    EXPECT_EQ(toXml(record),
              "<PtzSetPresetName><preset>1</preset>"
              "<name>&#13; a&#13;\nb\tc&#13; \n </name></PtzSetPresetName>");
    for (bool qualified : {false, true}) {
        QPtzSetPresetName back;
        ASSERT_TRUE(fromXml(toXml(record, qualified), back));
        EXPECT_EQ(back.name.toStdString(), record.name.toStdString());
    }
}

TEST(QMsgXml, ForeignValuesThatDoNotParseAreNotFailures)
{
    struct Case
    {
        const char *xml;
        QPtzStopPresetTour expected;
    };
    // A boolean is true only for the exact text "true" here: "TRUE" and "1" give false. A number
    // has to parse as a whole, so "12abc" gives 0 and not 12.
    const Case cases[] = {
        {"<PtzStopPresetTour><pause>TRUE</pause><tour>1</tour></PtzStopPresetTour>", {false, 1}},
        {"<PtzStopPresetTour><pause>1</pause><tour>1</tour></PtzStopPresetTour>", {false, 1}},
        {"<PtzStopPresetTour><pause>true</pause><tour>abc</tour></PtzStopPresetTour>", {true, 0}},
        {"<PtzStopPresetTour><pause>true</pause><tour>12abc</tour></PtzStopPresetTour>", {true, 0}},
        {"<PtzStopPresetTour><pause>true</pause><tour></tour></PtzStopPresetTour>", {true, 0}},
    };
    for (const Case &c : cases) {
        // Starting from true and 99 tells a value reset to its default from one left alone: the
        // bad tour must end as 0, not 99.
        QPtzStopPresetTour record {true, 99};
        EXPECT_TRUE(fromXml(QString::fromUtf8(c.xml), record)) << c.xml;
        EXPECT_EQ(record, c.expected) << c.xml;
    }
}

TEST(QMsgXml, RecordWithoutFieldsIsItsRootAlone)
{
    QPtzGotoHomePos home;
    EXPECT_EQ(toXml(home), "<PtzGotoHomePos/>");
    EXPECT_TRUE(fromXml(QStringLiteral("<PtzGotoHomePos/>"), home));
    EXPECT_TRUE(
        fromXml(QStringLiteral("<PtzGotoHomePos>\n  <!-- nothing -->\n</PtzGotoHomePos>"), home));
    // White space and comments may stand inside a record without fields, but a child element may
    // not.
    EXPECT_FALSE(fromXml(QStringLiteral("<PtzGotoHomePos><x/></PtzGotoHomePos>"), home));
}

TEST(QMsgXml, WhiteSpaceCommentsAndPrefixesDoNotMatter)
{
    // The prefix g is bound to a namespace the writer does not use, and the second field has no
    // prefix. Both are accepted, so elements are matched by local name alone.
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<!-- leading -->\n"
                                       "<g:PtzMove xmlns:g=\"urn:other\">\n"
                                       "  <g:panSpeed>7</g:panSpeed> <!-- between -->\n"
                                       "  <tiltSpeed>8</tiltSpeed>\n"
                                       "</g:PtzMove>\n");
    QPtzMove move;
    ASSERT_TRUE(fromXml(xml, move));
    // The outer parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(move, (QPtzMove {7, 8}));
}

TEST(QMsgXml, BadInputIsRefused)
{
    // Fields must come in layout order, complete and with nothing after them. The q prefix fails
    // because it is never declared, which is an XML error; a declared foreign prefix is accepted.
    const char *const bad[] = {
        "<PtzMove><tiltSpeed>1</tiltSpeed><panSpeed>2</panSpeed></PtzMove>", // order
        "<PtzMove><panSpeed>1</panSpeed><tiltSpeed>2</tiltSpeed><x>3</x></PtzMove>", // extra
        "<PtzMove><panSpeed>1</panSpeed></PtzMove>", // missing
        "<PtzZoom><zoomSpeed>1</zoomSpeed></PtzZoom>", // other record
        "<PtzMove><panSpeed>1<b/></panSpeed><tiltSpeed>2</tiltSpeed></PtzMove>", // child in a value
        "<PtzMove><panSpeed>1</panSpeed><tiltSpeed>2</tiltSpeed>", // unterminated
        "<PtzMove><panSpeed>1</tiltSpeed></PtzMove>", // malformed
        "<PtzMove><q:panSpeed>1</q:panSpeed><tiltSpeed>2</tiltSpeed></PtzMove>", // prefix
        "", // nothing
    };
    for (const char *xml : bad) {
        QPtzMove move;
        EXPECT_FALSE(fromXml(QString::fromUtf8(xml), move)) << xml;
    }
}

TEST(QMsgXml, FailedReadKeepsWhatWasReadBefore)
{
    // The first field is stored as soon as it is read, so it becomes 1. The read then meets <bad>
    // where tiltSpeed should be and stops, which leaves 200 untouched.
    QPtzMove move {100, 200};
    EXPECT_FALSE(
        fromXml(QStringLiteral("<PtzMove><panSpeed>1</panSpeed><bad>2</bad></PtzMove>"), move));
    EXPECT_EQ(move, (QPtzMove {1, 200}));
}

TEST(QMsgXml, ListItemThatFailsHalfWayFailsTheList)
{
    // The second item lacks two of its fields. It makes the read fail and is not added to the
    // list, while the complete item before it stays.
    QNetGetBlockedUsersRes res;
    const QString xml = QStringLiteral(
        "<NetGetBlockedUsersRes><users>"
        "<item><login>a</login><address>b</address><blockEndTime>1</blockEndTime></item>"
        "<item><login>c</login></item>"
        "</users></NetGetBlockedUsersRes>");
    EXPECT_FALSE(fromXml(xml, res));
    // This must stop the test on a wrong size, since the next line indexes the list.
    ASSERT_EQ(res.users.size(), 1);
    EXPECT_EQ(res.users[0].login, QLatin1String("a"));

    EXPECT_FALSE(fromXml(QStringLiteral("<NetGetBlockedUsersRes><users><other/></users>"
                                        "</NetGetBlockedUsersRes>"),
                         res));
}

TEST(QMsgXml, ScalarListsAndFixedArrays)
{
    QXmlSample sample;
    // The empty text has to keep its place as an empty item; if it were skipped, "b" would move to
    // the front.
    sample.names = {"", "b"};
    sample.numbers = {-1, 9000};
    sample.flags = {true, false, false, true};
    sample.blob = QByteArray::fromHex("00ff10");
    const QString xml = toXml(sample);
    EXPECT_EQ(xml,
              "<XmlSample><names><item></item><item>b</item></names>"
              "<numbers><item>-1</item><item>9000</item></numbers>"
              "<flags><item>true</item><item>false</item><item>false</item><item>true</item>"
              "</flags><blob>00ff10</blob></XmlSample>");
    for (bool qualified : {false, true}) {
        QXmlSample back;
        back.names = {"stale"};
        ASSERT_TRUE(fromXml(toXml(sample, qualified), back)) << qualified;
        EXPECT_EQ(back, sample);
    }

    QString fifth = xml;
    fifth.replace("</flags>", "<item>true</item></flags>");
    QXmlSample back;
    EXPECT_FALSE(fromXml(fifth, back));
    QString third = xml;
    // Only the last item is directly followed by the closing tag, so this removes one of the two
    // true items and leaves three.
    third.replace("<item>true</item></flags>", "</flags>");
    EXPECT_FALSE(fromXml(third, back));
}

TEST(QMsgXml, NestedRecordWithArrays)
{
    QPosEventNotifyData data;
    // 2 to the power of 40 does not fit in 32 bits, so a codec that narrowed the id would lose it.
    data.event.id = 1ll << 40;
    data.event.name = QStringLiteral("Milk");
    data.event.value = {1, -2, 3, -4};
    data.event.data = {"a", "", "c", ""};
    data.auxCamera2 = 3;

    for (bool qualified : {false, true}) {
        const QString xml = toXml(data, qualified);
        // Four numbers and four texts give eight items; the two empty texts count too.
        EXPECT_EQ(xml.count(qualified ? "<pos_messages:item>" : "<item>"), 8);
        QPosEventNotifyData back;
        ASSERT_TRUE(fromXml(xml, back)) << xml.toStdString();
        EXPECT_EQ(back.event.id, data.event.id);
        // Neither this field nor auxCamera1 is set above, so -1 is the value a new record starts
        // with, carried through the XML.
        EXPECT_EQ(back.event.transactionId, -1);
        EXPECT_EQ(back.event.name, data.event.name);
        EXPECT_EQ(back.event.value, data.event.value);
        EXPECT_EQ(back.event.data, data.event.data);
        EXPECT_EQ(back.auxCamera1, -1);
        EXPECT_EQ(back.auxCamera2, 3);
    }
}

TEST(QMsgXml, ElementOperations)
{
    QXmlStreamReader stream(QStringLiteral("<a><b>x</b></a>"));
    QMsgXmlReader reader(stream);
    // The read calls move the stream forward while isEndElement() only looks at the current token,
    // so the order of these lines matters. readString() takes the whole element and leaves the
    // stream on its closing tag.
    EXPECT_TRUE(reader.readStartElement("a"));
    EXPECT_FALSE(reader.isEndElement("a"));
    QString text;
    EXPECT_TRUE(reader.readString("b", text));
    EXPECT_EQ(text, QLatin1String("x"));
    EXPECT_TRUE(reader.isEndElement("b"));
    // A failed readStartElement() has still moved the stream: it went from the end of "b" to the
    // end of "a", which the next line relies on.
    EXPECT_FALSE(reader.readStartElement("c")); // stops at the end of "a"
    EXPECT_TRUE(reader.isEndElement("a"));
    EXPECT_FALSE(reader.readEndElement("a")); // nothing left
}

} // namespace
