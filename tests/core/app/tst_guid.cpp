/*
 * Checks the GUID value type against one fixed id: text and byte forms convert back to the same
 * value, malformed text is refused, and equality and hashing notice a one-bit difference.
 */
#include "core/app/guid.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>

namespace {

constexpr GUID kObject = "{F1070548-60BD-4852-B135-0A4D061E1FCD}"_guid;

TEST(Guid, textAndWireFormsRoundTrip)
{
    EXPECT_EQ(kObject.toString(), QStringLiteral("{F1070548-60BD-4852-B135-0A4D061E1FCD}"));
    // Data1..Data3 little-endian, then the 8 bytes as written.
    EXPECT_EQ(kObject.toBytes().toHex(), QByteArray("480507f1bd605248b1350a4d061e1fcd"));
    EXPECT_EQ(GUID::fromBytes(kObject.toBytes().constData()), kObject);
    // Parsing also takes lower case without braces, while toString gives upper case in braces.
    EXPECT_EQ(GUID::fromString(QStringLiteral("f1070548-60bd-4852-b135-0a4d061e1fcd")), kObject);
}

TEST(Guid, malformedTextIsRefused)
{
    for (const char *bad : {"", "{}", "{F1070548-60BD-4852-B135-0A4D061E1FC}",
                            "{F1070548-60BD-4852-B135-0A4D061E1FCDX", "F1070548_60BD-4852-B135-0A4D061E1FCD",
                            "{G1070548-60BD-4852-B135-0A4D061E1FCD}"})
        EXPECT_FALSE(GUID::fromString(QString::fromLatin1(bad))) << bad;
}

TEST(Guid, equalityAndHashUseAllSixteenBytes)
{
    GUID other = kObject;
    // Flips the lowest bit of the last byte, 0xCD to 0xCC, so a comparison that stopped early
    // would miss it.
    other.Data4[7] ^= 1;
    EXPECT_NE(other, kObject);
    QHash<GUID, int> table{{kObject, 1}, {other, 2}};
    EXPECT_EQ(table.value(kObject), 1);
    EXPECT_EQ(table.value(other), 2);
    EXPECT_TRUE(GUID{}.isNull());
}

} // namespace
