/*
 * Checks the byte format at two levels: the reader and writer for single values, and the codec
 * that walks a record's fields over them. Values are little-endian and unaligned; texts, byte
 * arrays and lists start with a 4-byte count, while fixed arrays have none. Local record types
 * supply the layouts, and the error cases fix what is left after a failure: a value that could not
 * be read keeps its old content, and fields read or written earlier stay.
 */
#include "core/messaging/qmsgbinaryreader.h"
#include "core/messaging/qmsgbinarywriter.h"
#include "core/messaging/qmsgrecordcodec.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

QByteArray binaryHex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A record that uses every field kind, for the codec's own rules.
struct Item
{
    qint32 id = 0;
    QString name;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const Item &, const Item &) = default;
};
// Lists the fields in the order in which they go into the bytes and supplies the `recordDesc`
// declared in the struct. A field left out here would be neither written nor read.
KIV_RECORD_LAYOUT(Item, "test", KIV_FIELD(id), KIV_FIELD(name))

enum class Colour : qint32 { Red = 1, Blue = 7 };

// Has fields of plain, nested, list and fixed-array types; a new field also needs an entry in the
// layout below and a term in the size computed by `EveryKindRoundTrips`.
struct AllKinds
{
    bool flag = false;
    qint32 number = 0;
    quint32 unsignedNumber = 0;
    Colour colour = Colour::Red;
    qint64 time = 0;
    QString text;
    QByteArray bytes;
    Item item;
    QList<Item> items;
    QList<qint64> times;
    QStringList names;
    std::array<QString, 4> fixedTexts;
    std::array<bool, 4> fixedFlags {};

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const AllKinds &, const AllKinds &) = default;
};
KIV_RECORD_LAYOUT(AllKinds, "test", KIV_FIELD(flag), KIV_FIELD(number), KIV_FIELD(unsignedNumber),
                  KIV_FIELD(colour), KIV_FIELD(time), KIV_FIELD(text), KIV_FIELD(bytes),
                  KIV_FIELD(item), KIV_FIELD(items), KIV_FIELD(times), KIV_FIELD(names),
                  KIV_FIELD(fixedTexts), KIV_FIELD(fixedFlags))

struct ItemList
{
    QList<Item> items;
    // Placed behind the list so that a list read that stops at the wrong position shows up as a
    // wrong value here.
    qint32 after = 0;

    static const QMsgRecordDesc &recordDesc();
};
KIV_RECORD_LAYOUT(ItemList, "test", KIV_FIELD(items), KIV_FIELD(after))

struct Empty
{
    static const QMsgRecordDesc &recordDesc();
};
KIV_RECORD_LAYOUT(Empty, "test")

template<class R> QByteArray encode(const R &record)
{
    // Filled with 0xcc instead of zero, so that a byte the writer skips cannot pass for a written
    // zero.
    QByteArray out(QMsgRecordCodec::binarySize(record), '\xcc');
    QMsgBinaryWriter writer(out);
    EXPECT_TRUE(QMsgRecordCodec::writeBinary(record, writer));
    EXPECT_TRUE(writer.atEnd());
    return out;
}

} // namespace

TEST(QMsgBinaryWriter, WritesLittleEndianPrimitives)
{
    // One term per write below: "abc" takes 4 + 3 * 2 = 10, the null text and the empty array 4
    // each, and the two-byte array 4 + 2.
    QByteArray out(4 + 8 + 1 + 1 + 10 + 4 + 4 + 6, '\0');
    QMsgBinaryWriter writer(out);
    EXPECT_TRUE(writer.writeUInt32(quint32(-1)));
    EXPECT_TRUE(writer.writeInt64(-2));
    EXPECT_TRUE(writer.writeBool(true));
    EXPECT_TRUE(writer.writeBool(false));
    EXPECT_TRUE(writer.writeString(QStringLiteral("abc")));
    EXPECT_TRUE(writer.writeString(QString()));
    EXPECT_TRUE(writer.writeBytes(QByteArray()));
    EXPECT_TRUE(writer.writeBytes(binaryHex("0aff")));
    EXPECT_TRUE(writer.atEnd());
    // A text's count is in units and not in bytes, so "abc" starts with 3 although 6 bytes follow.
    EXPECT_EQ(out.toHex(' '),
              binaryHex("ffffffff"
                  "feffffffffffffff"
                  "01"
                  "00"
                  "03000000610062006300"
                  "00000000"
                  "00000000"
                  "020000000aff")
                  .toHex(' '));
}

TEST(QMsgBinaryWriter, FailsWhenTheValueDoesNotFit)
{
    char buffer[4] = {};
    QMsgBinaryWriter small(buffer, 3);
    EXPECT_FALSE(small.writeUInt32(1));
    // A number that does not fit writes nothing and leaves the position alone, unlike the text
    // below.
    EXPECT_EQ(small.offset(), 0);

    // The count of a text is stored, then the units do not fit.
    QMsgBinaryWriter text(buffer, 4);
    EXPECT_FALSE(text.writeString(QStringLiteral("a")));
    EXPECT_EQ(QByteArray(buffer, 4), binaryHex("01000000"));

    QMsgBinaryWriter empty(nullptr, 0);
    EXPECT_FALSE(empty.writeBool(true));
}

TEST(QMsgBinaryReader, ReadsPrimitives)
{
    const QByteArray in = binaryHex("ffffffff"
                              "feffffffffffffff"
                              "02"
                              "03000000610062006300"
                              "020000000aff");
    QMsgBinaryReader reader(in);
    quint32 u = 0;
    qint64 i64 = 0;
    bool b = false;
    QString s;
    QByteArray bytes;
    // Fatal checks, because each read starts where the last one ended and a failure would make the
    // later ones meaningless.
    ASSERT_TRUE(reader.readUInt32(u));
    EXPECT_EQ(qint32(u), -1);
    ASSERT_TRUE(reader.readInt64(i64));
    EXPECT_EQ(i64, -2);
    ASSERT_TRUE(reader.readBool(b));
    EXPECT_TRUE(b) << "any non-zero byte is true";
    ASSERT_TRUE(reader.readString(s));
    EXPECT_EQ(s, QStringLiteral("abc"));
    ASSERT_TRUE(reader.readBytes(bytes));
    EXPECT_EQ(bytes, binaryHex("0aff"));
    EXPECT_TRUE(reader.atEnd());
}

TEST(QMsgBinaryReader, ShortFixedReadKeepsPosition)
{
    const QByteArray in = binaryHex("010203");
    QMsgBinaryReader reader(in);
    // A start value other than 0, so that a failed read that cleared the output would be noticed.
    quint32 u = 42;
    qint64 i64 = 42;
    EXPECT_FALSE(reader.readUInt32(u));
    EXPECT_FALSE(reader.readInt64(i64));
    EXPECT_EQ(u, 42u);
    // The three bytes are still there for a smaller read after the failure.
    EXPECT_EQ(reader.offset(), 0);
    EXPECT_EQ(reader.remaining(), 3);
}

TEST(QMsgBinaryReader, RejectsBadLengthsWithoutAllocating)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool text; // else byte array
    };
    // 0x40000000 units would need 2 GiB; the buffer holds 16 bytes.
    QByteArray huge = binaryHex("00000040");
    huge.append(12, 'x');
    // Counts are checked against the bytes that remain. Doubling 0x40000000 or 0x7fffffff to get a
    // byte length exceeds a signed 32-bit integer, so the check must not be done in that width. In
    // "text one unit short" the count 2 needs 4 bytes and only 3 follow.
    const Case cases[] = {
        {"text count -1", binaryHex("ffffffff") + QByteArray(8, 'x'), true},
        {"text count 0x40000000", huge, true},
        {"text count 0x7fffffff", binaryHex("ffffff7f") + QByteArray(8, 'x'), true},
        {"text one unit short", binaryHex("02000000610062"), true},
        {"bytes length -1", binaryHex("ffffffff") + QByteArray(8, 'x'), false},
        {"bytes length one too many", binaryHex("03000000aabb"), false},
        {"missing length", binaryHex("0100"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMsgBinaryReader reader(c.bytes);
        if (c.text) {
            // Preset so that a rejected length can be seen to leave the caller's value untouched;
            // the byte array case does the same.
            QString value = QStringLiteral("kept");
            EXPECT_FALSE(reader.readString(value));
            EXPECT_EQ(value, QStringLiteral("kept"));
        } else {
            QByteArray value("kept");
            EXPECT_FALSE(reader.readBytes(value));
            EXPECT_EQ(value, QByteArray("kept"));
        }
    }
}

TEST(QMsgBinaryReader, ExactLengthEndsAtEnd)
{
    const QByteArray in = binaryHex("02000000aabb");
    QMsgBinaryReader reader(in);
    QByteArray value;
    ASSERT_TRUE(reader.readBytes(value));
    EXPECT_EQ(value, binaryHex("aabb"));
    EXPECT_TRUE(reader.atEnd());

    // Empty and null texts are both written as a zero count and read back empty.
    const QByteArray zeroBytes = binaryHex("00000000");
    QMsgBinaryReader zero(zeroBytes);
    QString text = QStringLiteral("x");
    ASSERT_TRUE(zero.readString(text));
    EXPECT_TRUE(text.isEmpty());
}

TEST(QMsgRecordCodec, EveryKindRoundTrips)
{
    AllKinds r;
    // The values sit at the edges: an unsigned number above the signed range, the smallest 64-bit
    // integer, empty texts inside lists and arrays, and a character outside the 16-bit range.
    r.flag = true;
    r.number = -5;
    r.unsignedNumber = 0xfffffff0u;
    r.colour = Colour::Blue;
    r.time = std::numeric_limits<qint64>::min();
    r.text = QStringLiteral("Zażółć \U0001F600"); // a surrogate pair counts two units
    r.bytes = binaryHex("00ff10");
    r.item = {3, QStringLiteral("three")};
    r.items = {{1, QStringLiteral("a")}, {2, QString()}};
    r.times = {-1, 2};
    r.names = {QStringLiteral("x"), QString()};
    r.fixedTexts = {QStringLiteral("p"), QString(), QStringLiteral("qq"), QString()};
    r.fixedFlags = {true, false, true, false};

    // The terms follow the field order and add up to 150. The text has 7 single units and a pair,
    // so 4 + 2 * 9 = 22; the fixed texts are four counts plus 2 and 4 bytes, with no count for the
    // array itself.
    const int expected = 1 + 4 + 4 + 4 + 8 + (4 + 2 * 9) + (4 + 3) + (4 + 4 + 10)
        + (4 + (4 + 4 + 2) + (4 + 4)) + (4 + 16) + (4 + 6 + 4) + (4 * 4 + 2 + 4) + 4;
    EXPECT_EQ(QMsgRecordCodec::binarySize(r), expected);
    const QByteArray bytes = encode(r);
    ASSERT_EQ(bytes.size(), expected);

    AllKinds back;
    // An old item that must be gone after the read, or the comparison with `r` fails.
    back.items = {{9, QStringLiteral("old")}};
    QMsgBinaryReader reader(bytes);
    ASSERT_TRUE(QMsgRecordCodec::readBinary(back, reader));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(back, r);
}

TEST(QMsgRecordCodec, FieldsAreNotAligned)
{
    AllKinds k;
    k.flag = true;
    k.number = 0x01020304;
    // The number begins at offset 1, directly after the one-byte flag, with its lowest byte first.
    EXPECT_EQ(encode(k).left(5), binaryHex("0104030201"));
}

TEST(QMsgRecordCodec, ListCounts)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool ok;
        int items;
    };
    // `fromHex` skips the space, so this is a 10-byte item: 4 for the id, 4 for the count and 2
    // for the unit.
    const QByteArray one = binaryHex("01000000"
                               "01000000"
                               "61 00"); // id 1, name "a"
    // A count of zero or below gives an empty list and reading goes on. A count larger than the
    // data fails but keeps the complete items: 0x000f4240 asks for 1000000 and one remains. In "no
    // count" the one item is the previous one, since the list is not emptied before its count has
    // been read.
    const Case cases[] = {
        {"count 0 empties the list",
         binaryHex("00000000"
             "2a000000"),
         true, 0},
        {"count -5 is an empty list",
         binaryHex("fbffffff"
             "2a000000"),
         true, 0},
        {"count 2 with two items", binaryHex("02000000") + one + one + binaryHex("2a000000"), true, 2},
        {"count 3 with two items", binaryHex("03000000") + one + one, false, 2},
        {"huge count with one item", binaryHex("40420f00") + one, false, 1},
        {"half an item", binaryHex("02000000") + one + binaryHex("0200000001000000"), false, 1},
        {"no count", binaryHex("0100"), false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ItemList r;
        r.items = {{7, QStringLiteral("previous")}};
        QMsgBinaryReader reader(c.bytes);
        EXPECT_EQ(QMsgRecordCodec::readBinary(r, reader), c.ok);
        EXPECT_EQ(r.items.size(), c.items);
        // Reserving room for the claimed count would let a few bytes of input demand a huge
        // allocation.
        EXPECT_LT(r.items.capacity(), 100) << "nothing is reserved from the count";
        if (c.ok) {
            EXPECT_EQ(r.after, 42) << "the next field follows the count and its items";
        }
        if (!c.ok && c.items == 2) {
            EXPECT_EQ(r.items.at(1), (Item {1, QStringLiteral("a")}));
        }
    }
}

TEST(QMsgRecordCodec, TruncatedReadKeepsFieldsReadSoFar)
{
    Item r {5, QStringLiteral("kept")};
    // Holds id 9 and a text count of 5 with no units, so the first field is replaced and the
    // second fails.
    const QByteArray readerBytes = binaryHex("0900000005000000");
    QMsgBinaryReader reader(readerBytes);
    EXPECT_FALSE(QMsgRecordCodec::readBinary(r, reader));
    EXPECT_EQ(r.id, 9);
    EXPECT_EQ(r.name, QStringLiteral("kept"));
}

TEST(QMsgRecordCodec, SurplusBytesAreIgnored)
{
    Item r;
    // Id 4 and an empty name use 8 bytes; the 4 behind them stay unread, and a caller that wants
    // an exact fit has to check `atEnd` itself.
    const QByteArray readerBytes = binaryHex("0400000000000000"
                                       "deadbeef");
    QMsgBinaryReader reader(readerBytes);
    EXPECT_TRUE(QMsgRecordCodec::readBinary(r, reader));
    EXPECT_EQ(r.id, 4);
    EXPECT_EQ(reader.remaining(), 4);
}

TEST(QMsgRecordCodec, WriterOneByteShortFailsOnLastField)
{
    const Item r {1, QStringLiteral("ab")};
    // The full size is 4 + 4 + 2 * 2 = 12. With 11 bytes the id and the text's count fit, but only
    // 3 of the 4 bytes for its units remain.
    QByteArray out(QMsgRecordCodec::binarySize(r) - 1, '\0');
    QMsgBinaryWriter writer(out);
    EXPECT_FALSE(QMsgRecordCodec::writeBinary(r, writer));
    EXPECT_EQ(out.left(8), binaryHex("0100000002000000")) << "earlier fields stay written";
}

TEST(QMsgRecordCodec, EmptyRecordTouchesNothing)
{
    Empty r;
    EXPECT_EQ(QMsgRecordCodec::binarySize(r), 0);
    // A null buffer of length 0 is enough here, because no field leads to an access.
    QMsgBinaryWriter writer(nullptr, 0);
    EXPECT_TRUE(QMsgRecordCodec::writeBinary(r, writer));
    QMsgBinaryReader reader(nullptr, 0);
    EXPECT_TRUE(QMsgRecordCodec::readBinary(r, reader));
}
