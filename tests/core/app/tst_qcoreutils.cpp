/*
 * Tests helpers that split names of the form @host@name@number and keep names in fixed-size UTF-16
 * fields. The record test joins the two: the name and number are taken out of a composite text and
 * written at fixed positions. Byte positions are checked directly, since the layout matters as
 * much as the text read back.
 */
#include "core/app/qcoreutils.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

namespace {

// The non-zero fill makes a byte that the code fails to write visible to allZero.
QByteArray field(qsizetype size = QCoreUtils::NameFieldSize, char fill = char(0xAA))
{
    return QByteArray(size, fill);
}

// unit counts 16-bit units while offset counts bytes. The explicit little-endian read gives the
// same result on every host.
quint16 unitAt(const QByteArray &bytes, int unit, int offset = 0)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset + 2 * unit);
}

// Checks the half-open range from from up to, but not including, to.
bool allZero(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (bytes.at(i) != 0)
            return false;
    }
    return true;
}

TEST(QCoreUtilsTest, CompositeNames)
{
    // A composite text starts with @ and holds three of them; otherwise host and name both return
    // the whole text and the number is 0. A bad number does not spoil the other parts: 4294967295
    // is the largest accepted, and 4294967296 gives 0. Spaces in host and name are kept.
    const struct
    {
        const char *text;
        bool composite;
        const char *host;
        const char *name;
        quint32 number;
    } cases[] = {
        {"@relay@cam01@7", true, "relay", "cam01", 7},
        {"@relay@cam01@", true, "relay", "cam01", 0},
        {"@@@", true, "", "", 0},
        {"@ relay @cam 01@ 4294967295", true, " relay ", "cam 01", 4294967295u},
        {"@relay@cam01@x7", true, "relay", "cam01", 0},
        {"@relay@cam01@4294967296", true, "relay", "cam01", 0},
        {"@relay@cam01@-1", true, "relay", "cam01", 0},
        {"relay@cam01@7", false, "relay@cam01@7", "relay@cam01@7", 0},
        {"@relay@cam01@7@", false, "@relay@cam01@7@", "@relay@cam01@7@", 0},
        {"@relay@7", false, "@relay@7", "@relay@7", 0},
        {"192.168.1.10", false, "192.168.1.10", "192.168.1.10", 0},
        {"", false, "", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(QCoreUtils::isCompositeName(text), c.composite);
        EXPECT_EQ(QCoreUtils::compositeHost(text), QString::fromUtf8(c.host));
        EXPECT_EQ(QCoreUtils::compositeName(text), QString::fromUtf8(c.name));
        EXPECT_EQ(QCoreUtils::compositeNumber(text), c.number);
    }
}

TEST(QCoreUtilsTest, Utf16FieldIsCutAndFullyRewritten)
{
    QByteArray bytes = field();
    QCoreUtils::toUtf16Field(QStringLiteral("Ab\u0142"), bytes.data());   // with a non-Latin-1 letter
    EXPECT_EQ(unitAt(bytes, 0), u'A');
    EXPECT_EQ(unitAt(bytes, 1), u'b');
    EXPECT_EQ(quint8(bytes.at(4)), 0x42);   // little-endian U+0142
    EXPECT_EQ(quint8(bytes.at(5)), 0x01);
    // Three letters fill bytes 0 to 5, so all the rest must have been cleared.
    EXPECT_TRUE(allZero(bytes, 6, QCoreUtils::NameFieldSize)) << "old data left behind";
    EXPECT_EQ(QCoreUtils::fromUtf16Field(bytes.data()), QStringLiteral("Ab\u0142"));

    // Of the 200 letters 127 are stored, in units 0 to 126, because unit 127 is kept for the
    // terminating zero.
    const QString longName(200, QLatin1Char('n'));
    QCoreUtils::toUtf16Field(longName, bytes.data());
    EXPECT_EQ(unitAt(bytes, 126), u'n');
    EXPECT_EQ(unitAt(bytes, 127), 0);
    EXPECT_EQ(QCoreUtils::fromUtf16Field(bytes.data()), longName.left(127));

    QCoreUtils::toUtf16Field(QString(), bytes.data());
    EXPECT_TRUE(allZero(bytes, 0, QCoreUtils::NameFieldSize));
}

TEST(QCoreUtilsTest, Utf16FieldWithoutTerminatorGivesFirst127Units)
{
    QByteArray bytes(QCoreUtils::NameFieldSize, Qt::Uninitialized);
    for (int i = 0; i < QCoreUtils::NameFieldUnits; ++i)
        qToLittleEndian<quint16>(u'x', bytes.data() + 2 * i);
    // The last letter is given up for the terminator. Since the reader writes to the field, it
    // needs a buffer that may be changed.
    EXPECT_EQ(QCoreUtils::fromUtf16Field(bytes.data()), QString(127, QLatin1Char('x')));
    EXPECT_EQ(unitAt(bytes, 127), 0);   // the reader terminates the field in place
}

TEST(QCoreUtilsTest, NameRecordHoldsNameAndNumberOnly)
{
    QByteArray record = field(QCoreUtils::NameRecordSize);
    ASSERT_TRUE(QCoreUtils::fillNameRecord(QStringLiteral("@relay@cam01@7"), record.data()));
    EXPECT_EQ(QCoreUtils::fromUtf16Field(record.data()), QStringLiteral("cam01"));
    // "cam01" takes five units, bytes 0 to 9, so clearing is checked from byte 10 up to the
    // number.
    EXPECT_TRUE(allZero(record, 10, QCoreUtils::NameRecordNumberOffset));
    EXPECT_EQ(qFromLittleEndian<quint32>(record.constData() + QCoreUtils::NameRecordNumberOffset), 7u);
    EXPECT_TRUE(allZero(record, QCoreUtils::NameRecordNumberOffset + 4, QCoreUtils::NameRecordSize));

    // A plain host name is written whole, with number 0.
    record = field(QCoreUtils::NameRecordSize);
    ASSERT_TRUE(QCoreUtils::fillNameRecord(QStringLiteral("recorder"), record.data()));
    EXPECT_EQ(QCoreUtils::fromUtf16Field(record.data()), QStringLiteral("recorder"));
    // "recorder" fills 16 bytes. The zero range after it includes the number.
    EXPECT_TRUE(allZero(record, 16, QCoreUtils::NameRecordSize));

    EXPECT_FALSE(QCoreUtils::fillNameRecord(QStringLiteral("x"), nullptr));
}

} // namespace
