/*
 * Checks reading and printing of two text keys whose parts are joined by "..": QObjectKey with
 * five parts (type, live or archive, player, device, index) and QDeviceItemKey with two (item,
 * device). Table rows drive one parameterised test per key type, and single tests cover resets and
 * keys filled in by hand. A text with the wrong number of parts gives the default key, while one
 * with the right number keeps what was read even if the key is invalid.
 */
#include "core/objects/qdeviceitemkey.h"
#include "core/objects/qobjectkey.h"

#include <gtest/gtest.h>

namespace {

struct ObjectKeyCase
{
    const char *text;
    bool valid;
    // The fields are checked for invalid texts as well, so a row with valid = false still lists
    // what the parse leaves in them.
    const char *type;
    bool archive;
    int player;
    const char *device;
    int index;
    const char *printed; // toString after the parse
};

class ObjectKeyParse : public ::testing::TestWithParam<ObjectKeyCase>
{};

// The output is compared with `printed`, not with `text`, because parsing normalises:
// "video..LIVE..0..dev..1" prints with "live".
TEST_P(ObjectKeyParse, ReadsFieldsAndPrintsBack)
{
    const ObjectKeyCase &c = GetParam();
    QObjectKey key;
    EXPECT_EQ(key.fromString(QString::fromUtf8(c.text)), c.valid);
    EXPECT_EQ(key.isValid(), c.valid);
    EXPECT_EQ(key.type, QString::fromUtf8(c.type));
    EXPECT_EQ(key.archive, c.archive);
    EXPECT_EQ(key.player, c.player);
    EXPECT_EQ(key.device, QString::fromUtf8(c.device));
    EXPECT_EQ(key.index, c.index);
    EXPECT_EQ(key.toString(), QString::fromUtf8(c.printed));
    // The text constructor reads the same fields.
    EXPECT_EQ(QObjectKey(QString::fromUtf8(c.text)), key);
}

// 99999999999 does not fit an int, so it reads as 0 like a non-number. In
// "video...arch..2..dev..1" the second part is ".arch", which is not exactly "arch", so the key is
// live.
const ObjectKeyCase kObjectKeyCases[] = {
    {"video..live..0..tarn.001..2", true, "video", false, 0, "tarn.001", 2,
     "video..live..0..tarn.001..2"},
    {"input..arch..1..tarn.001..3", true, "input", true, 1, "tarn.001", 3,
     "input..arch..1..tarn.001..3"},
    // Only the exact "arch" means archive; everything else is live and is
    // normalised on printing.
    {"video..LIVE..0..dev..1", true, "video", false, 0, "dev", 1, "video..live..0..dev..1"},
    {"video..Live..0..dev..1", true, "video", false, 0, "dev", 1, "video..live..0..dev..1"},
    {"video..ARCH..0..dev..1", true, "video", false, 0, "dev", 1, "video..live..0..dev..1"},
    {"video....0..dev..1", true, "video", false, 0, "dev", 1, "video..live..0..dev..1"},
    // Numbers that are not numbers read as 0; negative ones make the key invalid.
    {"video..live..x..dev..x", true, "video", false, 0, "dev", 0, "video..live..0..dev..0"},
    {"video..live..-1..dev..0", false, "video", false, -1, "dev", 0, "video..live..-1..dev..0"},
    {"video..live..0..dev..-1", false, "video", false, 0, "dev", -1, "video..live..0..dev..-1"},
    {"video..live..99999999999..dev..2", true, "video", false, 0, "dev", 2,
     "video..live..0..dev..2"},
    // Empty type or device: invalid, the other fields still read.
    {"..arch..2..dev..5", false, "", true, 2, "dev", 5, "..arch..2..dev..5"},
    {"video..arch..2....5", false, "video", true, 2, "", 5, "video..arch..2....5"},
    // Three dots: the first two separate, the third starts the next part.
    {"video...arch..2..dev..1", true, "video", false, 2, "dev", 1, "video..live..2..dev..1"},
    {"video..live..0...dev..1", true, "video", false, 0, ".dev", 1, "video..live..0...dev..1"},
    // Not five parts: the default key.
    {"video..live..0..dev", false, "", false, 0, "", 0, "..live..0....0"},
    {"video..live..0..dev..1..2", false, "", false, 0, "", 0, "..live..0....0"},
    {"input.tarn", false, "", false, 0, "", 0, "..live..0....0"},
    {"", false, "", false, 0, "", 0, "..live..0....0"},
};

INSTANTIATE_TEST_SUITE_P(QObjectKey, ObjectKeyParse, ::testing::ValuesIn(kObjectKeyCases));

TEST(QObjectKey, ParseResetsFieldsOfAnEarlierParse)
{
    // Each field starts with a non-default value, so one that the failed parse left behind would
    // make the key differ from the default.
    QObjectKey key(QStringLiteral("video..arch..3..tarn.001..7"));
    ASSERT_TRUE(key.isValid());
    EXPECT_FALSE(key.fromString(QStringLiteral("a..b")));
    EXPECT_EQ(key, QObjectKey());
}

TEST(QObjectKey, DefaultKeyIsInvalid)
{
    const QObjectKey key;
    EXPECT_FALSE(key.isValid());
    EXPECT_TRUE(key.type.isEmpty());
    EXPECT_TRUE(key.device.isEmpty());
    EXPECT_EQ(key.index, 0);
    EXPECT_EQ(key.player, 0);
    EXPECT_FALSE(key.archive);
}

// The text is built from the current fields, so a change to one shows without another parse.
TEST(QObjectKey, ChangingTheTypeNamesAnotherObjectOfTheSameCamera)
{
    QObjectKey key(QStringLiteral("video..arch..1..tarn.001..4"));
    key.type = QStringLiteral("map");
    EXPECT_EQ(key.toString(), QStringLiteral("map..arch..1..tarn.001..4"));
}

// `valid` is the expected result of fromString(); item and device are checked even when it is
// false.
struct ItemKeyCase
{
    const char *text;
    bool valid;
    const char *item;
    const char *device;
};

class DeviceItemKeyParse : public ::testing::TestWithParam<ItemKeyCase>
{};

TEST_P(DeviceItemKeyParse, ReadsBothParts)
{
    const ItemKeyCase &c = GetParam();
    QDeviceItemKey key;
    EXPECT_EQ(key.fromString(QString::fromUtf8(c.text)), c.valid);
    EXPECT_EQ(key.item, QString::fromUtf8(c.item));
    EXPECT_EQ(key.device, QString::fromUtf8(c.device));
    EXPECT_EQ(QDeviceItemKey(QString::fromUtf8(c.text)), key);
}

// A single dot does not separate, so "camera.config" stays one part. "item.." has two parts, the
// second empty, and keeps its item; "item" has only one part and loses it.
const ItemKeyCase kItemKeyCases[] = {
    {"camera.config..tarn.001", true, "camera.config", "tarn.001"},
    {"item..", false, "item", ""},
    {"..tarn.001", false, "", "tarn.001"},
    {"item", false, "", ""},
    {"a..b..c", false, "", ""},
    {"", false, "", ""},
};

INSTANTIATE_TEST_SUITE_P(QDeviceItemKey, DeviceItemKeyParse, ::testing::ValuesIn(kItemKeyCases));

TEST(QDeviceItemKey, Formats)
{
    QDeviceItemKey key;
    key.device = QStringLiteral("tarn.001");
    // Printing does not mirror reading here: "..tarn.001" reads its device, but a key with only a
    // device prints as empty.
    EXPECT_EQ(key.toString(), QString()); // no item, no text

    key.item = QStringLiteral("cfg");
    EXPECT_EQ(key.toString(), QStringLiteral("cfg..tarn.001"));
    EXPECT_TRUE(key.isValid());

    // An item with no device ends in the separator and does not read back as valid.
    key.device.clear();
    EXPECT_EQ(key.toString(), QStringLiteral("cfg.."));
    QDeviceItemKey back;
    EXPECT_FALSE(back.fromString(key.toString()));
    EXPECT_EQ(back.item, QStringLiteral("cfg"));
}

} // namespace
