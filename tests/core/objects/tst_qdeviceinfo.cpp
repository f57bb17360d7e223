/*
 * Exercises QDeviceInfo, a reference-counted description of a device's types, objects,
 * configuration items and access rights, and pins down what it answers in memory, as XML and as
 * menu elements. A test takes a description from make(), which hooks the fixture's recorder to it,
 * or from settled(), which also uses up the notice caused by construction. It then calls setters
 * or loadXml and reads the state back at once, but waits before it reads the recorder, because
 * changes are gathered for a delay and reported as one value of or-ed flags. Connection changes
 * skip that delay. Two tables drive parameterized tests, one for the flags a change raises and one
 * for the output of fillMenu. The last test runs a scheduler of its own instead of the fixture's.
 */
#include "core/objects/qdeviceinfo.h"

#include "tests/core/objects/devicetesthelpers.h"
#include "tests/core/objects/sampledevicedescription.h"

#include <functional>

using namespace devicetest;

namespace {

// The name holds a single dot, so the expected keys also show that the double dots between key
// parts stay distinct from dots inside the device name.
const QString Device = QStringLiteral("tarn.001");

class DeviceInfo : public SchedulerTest
{
protected:
    // The recorder is added after the constructor has run. It still sees the construction notice,
    // because that notice waits for the delay.
    QIfPtr<QDeviceInfo> make(qint64 delay = Delay, const QString &name = Device)
    {
        QIfPtr<QDeviceInfo> info(new QDeviceInfo(&scheduler, name, {}, delay));
        info->changeNotify()->add(recorder, 0);
        return info;
    }

    // A description whose construction notice has come and gone.
    QIfPtr<QDeviceInfo> settled(qint64 delay = Delay)
    {
        // Tests that count notices start from here, so that the first value recorded comes from
        // their own change.
        QIfPtr<QDeviceInfo> info = make(delay);
        // EXPECT rather than ASSERT: GoogleTest's fatal assertions return without a value and so
        // do not compile in a function that returns one.
        EXPECT_TRUE(recorder->waitFor(1));
        recorder->clear();
        return info;
    }

    // GoogleTest builds a new fixture for each test, so counts do not carry over between tests.
    // Within one test, the descriptions from make() share this recorder.
    QIfPtr<NotifyRecorder> recorder {new NotifyRecorder(&scheduler)};
};

TEST_F(DeviceInfo, NewDescriptionHasSixTypesAndNotifiesOnceAfterTheDelay)
{
    // Read before construction, so the time measured below cannot come out shorter than the real
    // wait.
    const qint64 created = recorder->now();
    QIfPtr<QDeviceInfo> info = make();

    // The ids come back in alphabetical order. Later tests rely on that order when they look for
    // types by position in the saved XML.
    EXPECT_EQ(info->typeIds(), QStringList({"audio", "input", "output", "pos", "serial", "video"}));
    EXPECT_EQ(info->typeName("video"), "Video");
    EXPECT_EQ(info->typeName("input"), "Inputs");
    EXPECT_EQ(info->typeName("serial"), "Serial ports");
    EXPECT_EQ(info->typeName("pos"), "POS");
    EXPECT_EQ(info->name(), Device);
    EXPECT_EQ(info->kind(), "item");
    // The id is the kind, a dot and the name. It follows the kind: once a load sets the kind to
    // "tarn", the same device answers "tarn.tarn.001".
    EXPECT_EQ(info->id(), "item.tarn.001");
    EXPECT_TRUE(info->title().isEmpty());
    EXPECT_FALSE(info->isConnected());
    // A type that exists but has had no mask set answers an empty mask, as an unknown type does.
    EXPECT_TRUE(info->mask("video", 3, -1).isEmpty());

    ASSERT_TRUE(recorder->waitFor(1));
    // waitFor(1) returns once one notice is there. The extra wait gives a wrong second one time to
    // arrive before the size is checked.
    settle();
    const auto events = recorder->events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value, IfDeviceInfo::ChangedDescription);
    // The cast picks the interface part of the object, the pointer a listener is handed, so the
    // comparison is between like pointers.
    EXPECT_EQ(events[0].object, static_cast<IfDeviceInfo *>(info.get()));
    EXPECT_GE(events[0].atMs - created, Delay - 2); // clocks tick in whole ms
}

TEST_F(DeviceInfo, AnswersItsCountedInterfacesOnly)
{
    QIfPtr<QDeviceInfo> info = make();
    // The pointer returned by query holds a reference of its own and drops it at the end of the
    // statement. That is why the count is back at 1 at the end of this test.
    EXPECT_EQ(QIfPtr<IfDeviceInfo>::query(info.get()).get(), info.get());
    EXPECT_TRUE(QIfPtr<IfUnknownObject>::query(info.get()));
    void *out = nullptr;
    // Not every interface id is answered: this one is refused, and the out pointer must be null
    // afterwards so that a caller cannot release something it was not given.
    EXPECT_FALSE(info->queryInterface(IfUnknownInterface::IID, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(info->refCount(), 1);
}

TEST_F(DeviceInfo, ChangesWithinTheDelayAreReportedOnceCountedFromTheFirst)
{
    // With 200 ms, the first change at 0 and the second at about 150, the notice is due at 200,
    // some 50 ms after the second change. Had the second change restarted the period, the notice
    // would come at 350, a full delay after it, and the upper bound below would fail.
    const qint64 delay = 200;
    QIfPtr<QDeviceInfo> info = settled(delay);

    const qint64 first = recorder->now();
    info->setTitle("one");
    settle(150);
    // Read before the second change, so a restarted period could not end sooner than this time
    // plus the delay.
    const qint64 second = recorder->now();
    info->setTitle("two");
    ASSERT_TRUE(recorder->waitFor(1));
    const auto events = recorder->events();
    EXPECT_EQ(events[0].value, IfDeviceInfo::ChangedDescription);
    EXPECT_GE(events[0].atMs - first, delay - 2);
    EXPECT_LT(events[0].atMs - second, delay); // not re-armed by the second change
    EXPECT_EQ(info->title(), "two");

    // A change after the notice arms a new period.
    info->setObjectName("video", 0, "Gate");
    // The recorder was not cleared, so the first notice counts towards the two.
    ASSERT_TRUE(recorder->waitFor(2));
    // Longer than one whole period, so a stray third notice would show up in the list.
    settle(delay + 50);
    EXPECT_EQ(recorder->values(),
              QList<qint64>({IfDeviceInfo::ChangedDescription, IfDeviceInfo::ChangedObjects}));
}

// One row of the table of changes: a call made on a settled description and the exact flags it
// must report.
struct ChangeCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    std::function<void(IfDeviceInfo *)> change;
    // The value is compared as a whole, so a change that raises an extra flag fails as well as one
    // that misses its flag.
    qint64 flags; // 0: no notice at all
};

// GoogleTest finds this through the argument's namespace and uses it to print the parameter.
// Without it, a failure would show the raw bytes of the struct.
void PrintTo(const ChangeCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class DeviceInfoChange : public DeviceInfo, public ::testing::WithParamInterface<ChangeCase>
{ };

TEST_P(DeviceInfoChange, MarksTheRightFlags)
{
    QIfPtr<QDeviceInfo> info = settled();
    GetParam().change(info.get());
    // A row with no flags has nothing to wait for, and waiting would fail it. It relies on the
    // settle() below, after which the recorder must still be empty.
    if (GetParam().flags != 0) {
        ASSERT_TRUE(recorder->waitFor(1));
    }
    settle();
    // One notice at most: the expected list has a single entry even for the row that makes two
    // changes.
    const QList<qint64> expected
        = GetParam().flags ? QList<qint64> {GetParam().flags} : QList<qint64> {};
    EXPECT_EQ(recorder->values(), expected);
}

// The flags are separate bits, so one notice can carry both as D | O.
constexpr qint64 D = IfDeviceInfo::ChangedDescription;
constexpr qint64 O = IfDeviceInfo::ChangedObjects;

// The rows run against a new description with its six default types and no objects. Setting a
// value that is already there is silent, as is an object index outside 0 to 4095: 4095 reports a
// change, 4096 and -1 do not. Removing an absent property or configuration item is silent too, but
// clearing views and removing an access right report ChangedDescription even when there was
// nothing to remove. A new type given a null name is not reported either.
const ChangeCase kChangeCases[] = {
    {"TitleUnchanged", [](IfDeviceInfo *i) { i->setTitle(QString()); }, 0},
    {"Title", [](IfDeviceInfo *i) { i->setTitle("Recorder"); }, D},
    {"Kind", [](IfDeviceInfo *i) { i->setKind("tarn"); }, D},
    {"TypeNameUnchanged", [](IfDeviceInfo *i) { i->setTypeName("video", "Video"); }, 0},
    {"NewTypeWithoutName", [](IfDeviceInfo *i) { i->setTypeName("ptz", QString()); }, 0},
    {"TypeShortcut", [](IfDeviceInfo *i) { i->setTypeShortcut("video", 3); }, D},
    {"TypeConfigOnly", [](IfDeviceInfo *i) { i->setTypeConfigOnly("video", true); }, D},
    {"TypeMask", [](IfDeviceInfo *i) { i->setTypeMask("video", bitsFrom("1"), 1, -1); }, D},
    {"TypeMaskUnchanged", [](IfDeviceInfo *i) { i->setTypeMask("video", {}, 3, 1); }, 0},
    {"ObjectName", [](IfDeviceInfo *i) { i->setObjectName("video", 3, "Gate"); }, O},
    {"ObjectNameIndex4096", [](IfDeviceInfo *i) { i->setObjectName("video", 4096, "x"); }, 0},
    {"ObjectNameIndexNegative", [](IfDeviceInfo *i) { i->setObjectName("video", -1, "x"); }, 0},
    {"ObjectViewIndex4096", [](IfDeviceInfo *i) { i->setObjectConfigView("video", 4096, "v"); }, 0},
    {"ObjectConfigView", [](IfDeviceInfo *i) { i->setObjectConfigView("video", 0, "v"); }, O},
    {"ObjectProperties", [](IfDeviceInfo *i) { i->setObjectProperties("video", 0, {"ptz"}); }, O},
    {"AddProperty", [](IfDeviceInfo *i) { i->addObjectProperty("video", 4095, "ptz"); }, O},
    {"AddPropertyIndex4096", [](IfDeviceInfo *i) { i->addObjectProperty("video", 4096, "ptz"); },
     0},
    {"RemoveAbsentProperty", [](IfDeviceInfo *i) { i->removeObjectProperty("video", 0, "ptz"); },
     0},
    {"AddConfigItem", [](IfDeviceInfo *i) { i->addConfigItem("view", "obj", "n", "i"); }, D},
    {"RemoveAbsentConfigItem", [](IfDeviceInfo *i) { i->removeConfigItem("view", "obj"); }, 0},
    {"ClearConfigViewsOfNone", [](IfDeviceInfo *i) { i->clearConfigViews(); }, D},
    {"AccessRightWithoutName", [](IfDeviceInfo *i) { i->setAccessRight(QString(), "x"); }, 0},
    {"AccessRight", [](IfDeviceInfo *i) { i->setAccessRight("config", "1"); }, D},
    {"RemoveAbsentAccessRight", [](IfDeviceInfo *i) { i->removeAccessRight("config"); }, D},
    {"BothKinds",
     [](IfDeviceInfo *i) {
         // Two changes of different kinds within one delay. Their flags are or-ed into one notice
         // rather than sent as two.
         i->setObjectName("audio", 0, "Mic");
         i->setTitle("Recorder");
     },
     D | O},
};

// The generator turns the row's name into the test's suffix, so a single row can be picked with a
// filter such as Cases/DeviceInfoChange.MarksTheRightFlags/Title.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceInfoChange, ::testing::ValuesIn(kChangeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DeviceInfo, ObjectSettersGrowTheObjectsWithinRange)
{
    QIfPtr<QDeviceInfo> info = make();
    // Naming object 3 makes objects 0 to 3, the lower ones with empty names. hasProperty with an
    // empty property name serves as the test for whether an index exists.
    info->setObjectName("video", 3, "Gate");
    for (int i = 0; i <= 3; ++i)
        EXPECT_TRUE(info->hasProperty("video", i, QString())) << i;
    EXPECT_FALSE(info->hasProperty("video", 4, QString()));
    EXPECT_TRUE(info->objectName("video", 2).isEmpty());
    EXPECT_EQ(info->objectName("video", 3), "Gate");

    // Both calls must leave the objects as they were: index 4 still does not exist afterwards, and
    // reading the refused indexes gives an empty name instead of failing.
    info->setObjectName("video", 4096, "far");
    info->setObjectName("video", -1, "negative");
    EXPECT_FALSE(info->hasProperty("video", 4, QString()));
    EXPECT_TRUE(info->objectName("video", 4096).isEmpty());
    EXPECT_TRUE(info->objectName("video", -1).isEmpty());
    // An index out of range does not make the type either.
    info->setObjectName("ptz", 4096, "x");
    EXPECT_FALSE(info->typeIds().contains("ptz"));

    // Setting one bit of an empty mask grows it and the objects to that bit.
    info->setMaskBit("input", 5, true, 1, -1);
    // In the text form the leftmost character is bit 0, so bit 5 alone reads as five zeros and a
    // one.
    EXPECT_EQ(maskText(info->mask("input", 1, -1)), "000001");
    EXPECT_TRUE(info->hasProperty("input", 5, QString()));
    EXPECT_FALSE(info->hasProperty("input", 6, QString()));
    info->setMaskBit("input", -1, true, 1, -1);
    EXPECT_EQ(maskText(info->mask("input", 1, -1)), "000001");
    // Clearing the last set bit keeps the length: six zeros remain, not an empty mask.
    info->setMaskBit("input", 5, false, 1, -1);
    EXPECT_EQ(maskText(info->mask("input", 1, -1)), "000000");

    // With both masks selected the combined mask goes to both.
    info->setTypeMask("output", bitsFrom("1"), 1, -1);
    // Live is 1 and archive is 01, so together they read 11. Setting bit 2 makes that 111, and
    // storing it in both gives live bit 1 and archive bit 0, which neither had before.
    info->setTypeMask("output", bitsFrom("01"), 2, -1);
    info->setMaskBit("output", 2, true, 3, -1);
    EXPECT_EQ(maskText(info->mask("output", 1, -1)), "111");
    EXPECT_EQ(maskText(info->mask("output", 2, -1)), "111");
}

TEST_F(DeviceInfo, MaskSelectsLiveArchiveAndSecondArchive)
{
    // Three different masks, one of them longer than the others, so that a wrong choice of mask or
    // a wrong length shows up in the text.
    QIfPtr<QDeviceInfo> info = make();
    info->setTypeMask("video", bitsFrom("1000"), 1, -1);
    info->setTypeMask("video", bitsFrom("0100"), 2, 0);
    info->setTypeMask("video", bitsFrom("00101"), 2, 1);

    const struct
    {
        // Works as bits: 1 takes the live mask, 2 an archive mask, 3 the union of both, and 0
        // selects nothing and gives an empty mask.
        int maskWhich;
        // Picks the archive mask: 1 means the second one, while -1, 0 and 2 give the first. It has
        // no effect when the live mask alone is asked for.
        int player;
        const char *expected;
    } cases[] = {
        {1, -1, "1000"}, {1, 1, "1000"},  {2, -1, "0100"}, {2, 0, "0100"}, {2, 2, "0100"},
        {2, 1, "00101"}, {3, -1, "1100"}, {3, 1, "10101"}, {0, -1, ""},
    };
    // The union takes the longer length. For 3 and player 1, 1000 and 00101 give 10101.
    for (const auto &c : cases) {
        EXPECT_EQ(maskText(info->mask("video", c.maskWhich, c.player)), c.expected)
            << c.maskWhich << "/" << c.player;
    }
    EXPECT_TRUE(info->mask("ptz", 3, -1).isEmpty());
    EXPECT_FALSE(info->typeIds().contains("ptz")); // reading makes no type

    // Bit 4 is set in the second archive mask, 00101, but lies past the end of the four-bit first
    // one, where it reads as false. Negative indexes and unknown types also read as false.
    EXPECT_TRUE(info->maskBit("video", 4, 2, 1));
    EXPECT_FALSE(info->maskBit("video", 4, 2, 0));
    EXPECT_FALSE(info->maskBit("video", 5, 2, 1));
    EXPECT_FALSE(info->maskBit("video", -1, 3, 1));
    EXPECT_FALSE(info->maskBit("ptz", 0, 3, -1));
}

TEST_F(DeviceInfo, ObjectAndItemKeys)
{
    QIfPtr<QDeviceInfo> info = make();
    // The key is built from type, live or arch, player, device name and index. Player -1 gives
    // live with a 0 in the player's place; 0 and up give arch with that number. No object has to
    // exist, as no mask has been set yet.
    EXPECT_EQ(info->objectKey("video", 2, -1), "video..live..0..tarn.001..2");
    EXPECT_EQ(info->objectKey("video", 2, 0), "video..arch..0..tarn.001..2");
    EXPECT_EQ(info->objectKey("video", 2, 3), "video..arch..3..tarn.001..2");

    info->setTypeMask("video", bitsFrom("0110"), 1, -1);
    info->setTypeMask("video", bitsFrom("1"), 2, 0);
    info->setTypeMask("video", bitsFrom("001"), 2, 1);
    info->setTypeMask("input", bitsFrom("1"), 1, -1);
    // Here the masks decide: the live mask 0110 gives indexes 1 and 2. Player 0 reads the first
    // archive mask and player 1 the second, which yield index 0 and index 2.
    EXPECT_EQ(info->objectKeys("video", -1),
              QStringList({"video..live..0..tarn.001..1", "video..live..0..tarn.001..2"}));
    EXPECT_EQ(info->objectKeys("video", 0), QStringList({"video..arch..0..tarn.001..0"}));
    EXPECT_EQ(info->objectKeys("video", 1), QStringList({"video..arch..1..tarn.001..2"}));
    EXPECT_TRUE(info->objectKeys("ptz", -1).isEmpty());

    EXPECT_EQ(info->itemKey("setup"), "setup..tarn.001");
    EXPECT_TRUE(info->itemKey(QString()).isEmpty());

    // The object "cam" sits in two views but gives one key, and the item without an object gives
    // none. That leaves box and cam, in order.
    info->addConfigItem("v1", "cam", "Camera 1", "i");
    info->addConfigItem("v2", "cam", "Camera 2", "i");
    info->addConfigItem("v3", QString(), "View only", "i");
    info->addConfigItem("v1", "box", "Box", "i");
    EXPECT_EQ(info->configItemKeys(), QStringList({"box..tarn.001", "cam..tarn.001"}));
    // The configuration item keys come first, then the live object keys type by type. The archive
    // bits set above add nothing to this list.
    EXPECT_EQ(info->itemKeys(),
              QStringList({"box..tarn.001", "cam..tarn.001", "input..live..0..tarn.001..0",
                           "video..live..0..tarn.001..1", "video..live..0..tarn.001..2"}));
}

TEST_F(DeviceInfo, ObjectProperties)
{
    QIfPtr<QDeviceInfo> info = make();
    // Giving object 1 its properties also makes object 0, which exists without properties. The
    // checks further down tell that case apart from index 2, which does not exist.
    info->setObjectProperties("video", 1, {"ptz", "audio"});
    info->addObjectProperty("video", 1, "zoom");
    info->removeObjectProperty("video", 1, "audio");
    EXPECT_EQ(info->objectProperties("video", 1), QSet<QString>({"ptz", "zoom"}));

    EXPECT_TRUE(info->hasProperty("video", 1, "ptz"));
    EXPECT_FALSE(info->hasProperty("video", 1, "audio"));
    EXPECT_TRUE(info->hasProperty("video", 0, QString()));
    EXPECT_FALSE(info->hasProperty("video", 0, "ptz"));
    EXPECT_FALSE(info->hasProperty("video", 2, QString())); // outside the objects
    EXPECT_FALSE(info->hasProperty("ptz", 0, QString()));

    EXPECT_TRUE(info->hasProperties("video", 1, {"ptz", "zoom"}));
    EXPECT_FALSE(info->hasProperties("video", 1, {"ptz", "audio"}));
    // An empty set of required properties is met even by an unknown type, whereas hasProperty with
    // an empty name is false there because it asks whether the object exists.
    EXPECT_TRUE(info->hasProperties("ptz", 7, {}));

    // Removing makes the type but does not grow its objects.
    info->removeObjectProperty("door", 3, "x");
    EXPECT_TRUE(info->typeIds().contains("door"));
    EXPECT_FALSE(info->hasProperty("door", 3, QString()));
}

TEST_F(DeviceInfo, ConfigItemsAreKeyedByObjectAndView)
{
    QIfPtr<QDeviceInfo> info = make();
    info->addConfigItem("v1", "cam", "First", "i1");
    // Same object and same view, so this replaces the first item. The same object in view v2 is a
    // separate item.
    info->addConfigItem("v1", "cam", "Replaced", "i1");
    info->addConfigItem("v2", "cam", "Second", "i2");
    info->addConfigItem("v1", "box", "Box", "ib");
    info->addConfigItem("gone", "box", "Gone", "ig");
    // Removal needs both parts of the key to match: the box item in view v1 stays.
    info->removeConfigItem("gone", "box");

    // No type id starts with "none", so the menu holds the configuration items alone. The document
    // lives just for this call, which is fine because the result is plain strings.
    auto menu = [&](bool useConfigView) {
        QDomDocument document;
        QDomElement root = document.createElement("item");
        info->fillMenu("none", root, true, 1, -1, useConfigView, QString());
        return dumpChildren(root);
    };
    // Items come ordered by object, then view. With views in use, the object attribute is the
    // view, a dot and the item key.
    EXPECT_EQ(menu(true),
              std::vector<std::string>({"item(icon=ib,object=v1.box..tarn.001,text=Box)",
                                        "item(icon=i1,object=v1.cam..tarn.001,text=Replaced)",
                                        "item(icon=i2,object=v2.cam..tarn.001,text=Second)"}));

    // Without views the items of one object collapse; the last in key order wins.
    info->clearConfigViews();
    // A menu that uses views leaves out items that have none, so it is empty once the views are
    // cleared.
    EXPECT_TRUE(menu(true).empty());
    EXPECT_EQ(menu(false),
              std::vector<std::string>({"item(icon=ib,object=box..tarn.001,text=Box)",
                                        "item(icon=i2,object=cam..tarn.001,text=Second)"}));
}

TEST_F(DeviceInfo, LoadXmlReplacesTheDescription)
{
    QIfPtr<QDeviceInfo> info = settled();
    // Set before the load to tell the two treatments apart: this right must survive, while the
    // configuration item added next must be gone.
    info->setAccessRight("kept", "1");
    info->addConfigItem("old", "old", "Old", "o");

    ASSERT_TRUE(info->loadXml(kSampleDeviceDescription));
    EXPECT_EQ(info->title(), "Recorder 1");
    EXPECT_EQ(info->kind(), "tarn");
    EXPECT_EQ(info->id(), "tarn.tarn.001");
    EXPECT_EQ(info->typeIds(), QStringList({"relay", "video"}));
    EXPECT_EQ(info->typeName("video"), "Cameras");
    EXPECT_EQ(maskText(info->mask("video", 1, -1)), "0110");
    EXPECT_EQ(maskText(info->mask("relay", 2, 0)), "01");
    EXPECT_EQ(maskText(info->mask("relay", 2, 1)), "10");

    // Only objects present in a mask are read.
    EXPECT_TRUE(info->objectName("video", 0).isEmpty());
    EXPECT_EQ(info->objectName("video", 1), "V1");
    EXPECT_EQ(info->objectName("video", 2), "V2");
    EXPECT_TRUE(info->objectName("video", 3).isEmpty());
    EXPECT_EQ(info->objectName("relay", 0), "R0");
    EXPECT_EQ(info->objectName("relay", 1), "R1");
    EXPECT_EQ(info->objectConfigView("video", 1), "camView");
    EXPECT_EQ(info->objectProperties("video", 1), QSet<QString>({"ptz", "audio"}));
    EXPECT_EQ(info->objectProperties("video", 2), QSet<QString>({"a", "b"}));
    EXPECT_TRUE(info->objectProperties("relay", 0).isEmpty());

    // The sample's "General" entry has no object and so no key here, yet it appears in the menu
    // below, where its view name alone stands as the object.
    EXPECT_EQ(info->configItemKeys(), QStringList({"cam..tarn.001"}));
    QDomDocument document;
    QDomElement root = document.createElement("item");
    info->fillMenu("none", root, true, 1, -1, true, QString());
    EXPECT_EQ(dumpChildren(root),
              std::vector<std::string>(
                  {"item(icon=cog,object=general,text=General)",
                   "item(icon=gear,object=camSetup.cam..tarn.001,text=Camera setup)"}));

    // Access rights are merged, not replaced.
    EXPECT_EQ(info->accessRight("admin"), "yes");
    EXPECT_EQ(info->accessRight("kept"), "1");
    EXPECT_EQ(info->accessRightNames().size(), 2);

    // Shortcut and configOnly travel through the written form.
    QDomDocument saved;
    ASSERT_TRUE(saved.setContent(info->saveXml()));
    const QDomElement types = saved.documentElement().firstChildElement("types");
    // Types are written in id order, so relay is the first element and video the next one.
    const QDomElement relay = types.firstChildElement("type");
    EXPECT_EQ(relay.attribute("configOnly"), "1");
    EXPECT_EQ(relay.nextSiblingElement("type").attribute("shortcut"), "-3");

    // The whole load is one notice.
    ASSERT_TRUE(recorder->waitFor(1));
    // The right and the item set before the load fall into the same period and raise
    // ChangedDescription alone, so ChangedObjects in the single value comes from the load.
    settle();
    EXPECT_EQ(recorder->values(), QList<qint64>({D | O}));
}

TEST_F(DeviceInfo, LoadXmlOfBrokenOrForeignTextLeavesAnEmptyDescription)
{
    QIfPtr<QDeviceInfo> info = settled();
    info->setAccessRight("admin", "yes");
    info->setTitle("Recorder");
    // The notice for these two changes has to arrive before the recorder is cleared, or it would
    // be counted against the failed load.
    ASSERT_TRUE(recorder->waitFor(1));
    recorder->clear();

    // The text ends with open elements. loadXml returns false, and the types and title are gone
    // even so, while the access rights stay. No notice is expected for this.
    EXPECT_FALSE(info->loadXml("<device name=\"x\"><types>"));
    EXPECT_TRUE(info->typeIds().isEmpty());
    EXPECT_TRUE(info->title().isEmpty());
    EXPECT_EQ(info->accessRight("admin"), "yes");
    settle();
    EXPECT_EQ(recorder->count(), 0);

    // Gives the next load something to remove, so that the checks after it prove the description
    // was emptied.
    info->addConfigItem("v", "o", "n", "i");
    ASSERT_TRUE(recorder->waitFor(1));
    recorder->clear();
    // Well-formed XML with another root element counts as a successful load that describes
    // nothing: the types inside it are not read, and the change is reported as ChangedDescription.
    EXPECT_TRUE(
        info->loadXml("<layout><types><type id=\"video\" liveMask=\"1\"/></types></layout>"));
    EXPECT_TRUE(info->typeIds().isEmpty());
    EXPECT_TRUE(info->configItemKeys().isEmpty());
    EXPECT_EQ(info->accessRight("admin"), "yes");
    EXPECT_EQ(info->kind(), "item");
    ASSERT_TRUE(recorder->waitFor(1));
    EXPECT_EQ(recorder->values(), QList<qint64>({D}));
}

// A peer's description cannot cost unbounded time or memory: oversized masks,
// deep nesting and oversized texts are refused before parsing, and masks set
// in code keep at most MaxMaskBits bits.
TEST_F(DeviceInfo, DescriptionsBeyondTheLimitsAreRefused)
{
    QIfPtr<QDeviceInfo> info = settled();
    // One type with a live mask of the given number of set bits, to place a text exactly at the
    // limit or one past it.
    const auto withMask = [](int bits) {
        return QStringLiteral("<device name=\"r\"><types><type id=\"input\" liveMask=\"%1\"/>"
                              "</types></device>")
            .arg(QString(bits, QLatin1Char('1')));
    };
    // The device element counts as the first level: a depth of 3 is a device with two nested
    // elements.
    const auto nested = [](int depth) {
        return QStringLiteral("<device name=\"r\">") + QStringLiteral("<a>").repeated(depth - 1)
            + QStringLiteral("</a>").repeated(depth - 1) + QStringLiteral("</device>");
    };
    // The mask and depth limits are tested on both sides, at the limit and one above, so an
    // off-by-one in either direction fails. The last text has a name as long as the whole limit,
    // so the markup around it pushes the total over.
    const struct
    {
        QString text;
        bool accepted;
    } cases[] = {
        {withMask(QDeviceInfo::MaxMaskBits), true},
        {withMask(QDeviceInfo::MaxMaskBits + 1), false},
        {withMask(100000), false},
        {nested(QDeviceInfo::MaxDescriptionDepth), true},
        {nested(QDeviceInfo::MaxDescriptionDepth + 1), false},
        {nested(20000), false},
        {QStringLiteral("<device name=\"%1\"/>")
             .arg(QString(QDeviceInfo::MaxDescriptionLength, QLatin1Char('n'))),
         false},
    };
    for (const auto &c : cases) {
        // Some of these texts are very long, so the trace keeps the first 80 characters.
        SCOPED_TRACE(c.text.left(80).toStdString());
        EXPECT_EQ(QDeviceInfo::isAcceptableDescription(c.text), c.accepted);
        // loadXml has to agree with the static check. The first row leaves a type behind, so the
        // refused row after it also shows that a refusal empties what was loaded before.
        EXPECT_EQ(info->loadXml(c.text), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(info->typeIds().isEmpty());
        }
    }
    // The last row was refused and left the description empty, so the largest accepted mask is
    // loaded again to count its keys.
    EXPECT_TRUE(info->loadXml(withMask(QDeviceInfo::MaxMaskBits)));
    EXPECT_EQ(info->objectKeys("input", -1).size(), QDeviceInfo::MaxMaskBits);

    QBitArray huge(100000, true);
    // Code that sets a mask is not refused; the mask is cut to the limit instead.
    info->setTypeMask("video", huge, 3, -1);
    EXPECT_EQ(info->mask("video", 1, -1).size(), QDeviceInfo::MaxMaskBits);
    // A bit beyond the limit is not stored, and asking for it must not grow the mask up to that
    // index.
    info->setMaskBit("audio", 100000, true, 1, -1);
    EXPECT_FALSE(info->maskBit("audio", 100000, 1, -1));
    EXPECT_LE(info->mask("audio", 1, -1).size(), QDeviceInfo::MaxMaskBits);
}

// A source that knows how many objects its devices can have caps the whole
// description: an object is an index set in any of its type's three masks,
// counted once however many masks have it, and every configuration item
// that loadXml would keep counts as one more. Loading keys items by object and
// view and types by id: a repeat replaces, and so counts once.
TEST_F(DeviceInfo, ObjectCapCountsDescribedIndexesAndConfigItems)
{
    // The strings go to arg() in one call, which fills all the places in a single pass, so a
    // percent sign in one value could not be taken for a place to fill.
    const auto type = [](const QString &id, const QString &live, const QString &archive = {},
                         const QString &archive2 = {}) {
        return QStringLiteral("<type id=\"%1\" liveMask=\"%2\" archMask=\"%3\" archMask2=\"%4\"/>")
            .arg(id, live, archive, archive2);
    };
    const auto ones = [](int n) { return QString(n, QLatin1Char('1')); };
    const auto describe = [](const QString &types) {
        return QStringLiteral("<device name=\"r\"><types>%1</types></device>").arg(types);
    };
    const auto withItems = [](const QString &configItems, const QString &types = {}) {
        return QStringLiteral("<device name=\"r\"><config>%1</config><types>%2</types></device>")
            .arg(configItems, types);
    };
    // The objects are numbered, so n items have n different keys and count as n.
    const auto items = [](int n) {
        QString text;
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("<item object=\"video.%1\" view=\"v\"/>").arg(i);
        return text;
    };
    QString many;
    for (int t = 0; t < 256; ++t)
        many += type(QStringLiteral("t%1").arg(t), ones(QDeviceInfo::MaxMaskBits));
    // A full recorder: 32 objects of each of four kinds, each in `views`
    // settings views, every item given `repeats` times.
    const auto recorder = [&](int views, int repeats = 1) {
        QString types;
        QString configItems;
        for (const char *kind : {"video", "audio", "input", "output"}) {
            // The same 32 indexes are set in all three masks, so a kind counts 32 objects, not 96,
            // and the four kinds make 128. Each object then has one item per view: two views add
            // 256, for a total of 384.
            types += type(QLatin1String(kind), ones(32), ones(32), ones(32));
            for (int i = 0; i < 32; ++i) {
                for (int v = 0; v < views; ++v)
                    configItems += QStringLiteral("<item object=\"%1.%2\" view=\"view%3\" "
                                                  "name=\"Settings %3\"/>")
                                       .arg(QLatin1String(kind))
                                       .arg(i)
                                       .arg(v)
                                       .repeated(repeats);
            }
        }
        return withItems(configItems, types);
    };
    // 26,000 distinct items (2,000 objects in 13 views) within the length limit.
    QString manyItems;
    // The remainder gives the object and the quotient the view, so no pair comes up twice: item
    // 2001 is object 1 in view 1.
    for (int i = 0; i < 26000; ++i)
        manyItems += QStringLiteral("<item object=\"video.%1\" view=\"v%2\"/>")
                         .arg(i % 2000)
                         .arg(i / 2000);
    manyItems = withItems(manyItems);
    // Makes sure that the capped row with this text is refused for its count, since the length
    // alone would let it through.
    ASSERT_LE(manyItems.size(), QDeviceInfo::MaxDescriptionLength);
    // Worked counts: 1111, 1111 and 0011 share four indexes, while 1010 and 0101 add up to four
    // and break a cap of 3. Where a type id is repeated, its largest count is used: 32 and then 64
    // objects, plus one in another type, make 65. Items count when they have an object or a view,
    // so fifty with neither count as nothing, and an item element inside a type is not a
    // configuration item.
    const struct
    {
        const char *name;
        QString text;
        // The highest count allowed, inclusive. Zero allows nothing to be described, and -1 turns
        // the cap off.
        qsizetype cap;
        bool accepted;
    } cases[] = {
        {"at_the_cap", describe(type("a", ones(64)) + type("b", ones(64))), 128, true},
        {"one_over", describe(type("a", ones(64)) + type("b", ones(65))), 128, false},
        {"masks_share_indexes", describe(type("a", "1111", "1111", "0011")), 4, true},
        {"masks_add_up", describe(type("a", "1010", "0101")), 3, false},
        {"clear_bits_are_no_objects", describe(type("a", QString(256, QLatin1Char('0')))), 0, true},
        {"uncapped", describe(many), -1, true},
        {"capped", describe(many), 128, false},
        {"items_at_the_cap", withItems(items(3), type("a", "11")), 5, true},
        {"items_add_to_objects", withItems(items(3), type("a", "11")), 4, false},
        {"view_only_items_count", withItems(QStringLiteral("<item view=\"v\"/>")), 0, false},
        {"items_without_object_or_view_make_nothing",
         withItems(QStringLiteral("<item name=\"n\" icon=\"i\"/>").repeated(50)), 0, true},
        {"full_recorder_two_views", recorder(2), 128 + 2 * 128, true},
        {"full_recorder_two_views_one_over", recorder(2), 128 + 2 * 128 - 1, false},
        {"full_recorder_four_views", recorder(4), 128 + 4 * 128, true},
        {"full_recorder_four_views_one_over", recorder(4), 128 + 4 * 128 - 1, false},
        {"repeated_items_count_once", recorder(2, 3), 128 + 2 * 128, true},
        {"many_distinct_items_uncapped", manyItems, -1, true},
        {"many_distinct_items", manyItems, 1024, false},
        {"repeated_types_count_once",
         describe(type("a", ones(64)) + type("a", ones(32), ones(64)) + type("b", "1")), 65, true},
        {"repeated_types_count_their_most",
         describe(type("a", ones(32)) + type("a", ones(64)) + type("b", "1")), 64, false},
        {"type_items_are_no_config_items",
         describe(QStringLiteral("<type id=\"a\" liveMask=\"1\">"
                                 "<item number=\"0\" object=\"x\" view=\"v\"/></type>")),
         1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QDeviceInfo::isAcceptableDescription(c.text, c.cap), c.accepted);
    }
}

TEST_F(DeviceInfo, SaveXmlWritesWhatLoadXmlReads)
{
    QIfPtr<QDeviceInfo> info = make();
    // Angle brackets, an ampersand and quotes must be escaped on writing, or the text would not
    // parse below or would give back another title.
    info->setTitle("Recorder <1> & \"co\"");
    info->setKind("tarn");
    info->addConfigItem("camSetup", "cam", "Camera setup", "gear");
    info->setTypeShortcut("video", -5);
    info->setTypeConfigOnly("serial", true);
    // The three masks set different bits: 101 gives objects 0 and 2, 01 gives 1 and 0001 gives 3.
    // Their union decides which objects are written, so items 0 to 3 are expected and the named
    // object 5 is left out.
    info->setTypeMask("video", bitsFrom("101"), 1, -1);
    info->setTypeMask("video", bitsFrom("01"), 2, -1);
    info->setTypeMask("video", bitsFrom("0001"), 2, 1);
    info->setObjectName("video", 0, "Gate");
    info->setObjectProperties("video", 0, {"ptz", "audio"});
    info->setObjectConfigView("video", 3, "camView");
    info->setObjectName("video", 5, "not in any mask");
    info->setAccessRight("admin", "yes");

    const QString text = info->saveXml();
    QDomDocument document;
    ASSERT_TRUE(document.setContent(text));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), "device");
    EXPECT_EQ(root.attribute("name"), "Recorder <1> & \"co\"");
    EXPECT_EQ(dump(root.firstChildElement("config")),
              "config(){item(icon=gear,name=Camera setup,object=cam,view=camSetup)}");
    EXPECT_EQ(dump(root.firstChildElement("accessRights")),
              "accessRights(){right(text=yes,type=admin)}");
    // The type with the highest id is written last, which is video here.
    QDomElement video = root.firstChildElement("types").lastChildElement("type");
    // Properties are kept in a QSet, which has no order of its own, so the fixed text audio;ptz
    // requires saveXml to sort them.
    EXPECT_EQ(dump(video),
              "type(archMask2=0001,archMask=01,configOnly=0,id=video,liveMask=101,"
              "name=Video,shortcut=-5){"
              "item(configView=,name=Gate,number=0,properties=audio;ptz) "
              "item(configView=,name=,number=1,properties=) "
              "item(configView=,name=,number=2,properties=) "
              "item(configView=camView,name=,number=3,properties=)}");

    // Read back into another description it writes the same document.
    QIfPtr<QDeviceInfo> copy = make(Delay, Device);
    // The copy starts with the six default types. Equal documents afterwards show that the load
    // replaced them and lost nothing that is written.
    ASSERT_TRUE(copy->loadXml(text));
    QDomDocument again;
    ASSERT_TRUE(again.setContent(copy->saveXml()));
    EXPECT_EQ(dump(again.documentElement()), dump(root));
    EXPECT_EQ(copy->objectProperties("video", 0), QSet<QString>({"ptz", "audio"}));
}

TEST_F(DeviceInfo, DisconnectEmptiesTheDescriptionAndDropsThePendingNotice)
{
    QIfPtr<QDeviceInfo> info = settled();
    // Starts a delayed notice that is still pending when the connection changes below.
    ASSERT_TRUE(info->loadXml(kSampleDeviceDescription));
    info->setAccessRight("config", "1");

    info->setConnected(true);
    EXPECT_TRUE(info->isConnected());
    // Reported at once, on the caller's thread; the load is still pending.
    EXPECT_EQ(recorder->values(), QList<qint64>({IfDeviceInfo::ConnectionChanged}));

    // Going offline clears the types, title and configuration items but keeps the kind and the
    // access rights. It reports itself at once and cancels the notice left over from the load.
    info->setConnected(false);
    EXPECT_EQ(recorder->values(), QList<qint64>({1, 1}));
    EXPECT_FALSE(info->isConnected());
    EXPECT_TRUE(info->typeIds().isEmpty());
    EXPECT_TRUE(info->title().isEmpty());
    EXPECT_TRUE(info->configItemKeys().isEmpty());
    EXPECT_EQ(info->kind(), "tarn");
    EXPECT_EQ(info->accessRight("config"), "1");

    info->setConnected(false); // no change, no notice
    // Also long enough for the load's notice to have come, had it not been dropped.
    settle();
    EXPECT_EQ(recorder->values(), QList<qint64>({1, 1}));

    // The default types do not come back on reconnection by themselves: the
    // device plug-in names them again, keeping a name it gave.
    info->setConnected(true);
    EXPECT_TRUE(info->typeIds().isEmpty());
    // The order matters: the type is named first, and nameDefaultTypes then adds the five missing
    // types without overwriting "Cameras".
    info->setTypeName("video", "Cameras");
    QDeviceInfo::nameDefaultTypes(info.get());
    EXPECT_EQ(info->typeIds(), QStringList({"audio", "input", "output", "pos", "serial", "video"}));
    EXPECT_EQ(info->typeName("video"), "Cameras");
    EXPECT_EQ(info->typeName("audio"), "Audio");
    EXPECT_EQ(info->typeName("serial"), "Serial ports");

    // Changes after the disconnect are reported again.
    info->setTitle("back");
    // Three connection notices are already recorded, so the fourth is the delayed one, which
    // covers the type names and the title together.
    ASSERT_TRUE(recorder->waitFor(4));
    EXPECT_EQ(recorder->values(), QList<qint64>({1, 1, 1, D}));
}

// One row of the menu table: the arguments for fillMenu and the elements it must add to the shared
// description built in the test.
struct MenuCase
{
    const char *name;
    // Keeps the types whose id starts with it, and an empty one keeps them all. Configuration
    // items are not filtered by it.
    const char *prefix;
    // Puts the configuration items ahead of the types, gives the type elements an icon made of
    // type and device, and lets types marked configOnly appear.
    bool includeConfig;
    int maskWhich;
    int player;
    // Puts the view in front of the object key and drops objects and items that have no view.
    bool useConfigView;
    // Keeps the objects that have this property; an empty string sets no condition.
    const char *requiredProperty;
    // One string for each element directly under the root, with nested elements in braces.
    std::vector<std::string> expected;
};

void PrintTo(const MenuCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeviceInfoMenu : public DeviceInfo, public ::testing::WithParamInterface<MenuCase>
{ };

TEST_P(DeviceInfoMenu, BuildsItemElements)
{
    QIfPtr<QDeviceInfo> info = make(Delay, "dev");
    // The three items cover an item with both view and object, one with a view alone and one with
    // an object alone. The menu without views drops the second, the menu with views the third.
    info->addConfigItem("camSetup", "cam", "Camera setup", "gear");
    info->addConfigItem("general", QString(), "General", "cog");
    info->addConfigItem(QString(), "box", "Box", "bx");
    info->setTypeName("video", "Cameras");
    // The live mask has objects 0 and 2, the archive 1 and 2, and the second archive 0, so the
    // names in the menu tell which mask was read.
    info->setTypeMask("video", bitsFrom("101"), 1, -1);
    info->setTypeMask("video", bitsFrom("011"), 2, -1);
    info->setTypeMask("video", bitsFrom("1"), 2, 1);
    info->setObjectName("video", 0, "V0");
    info->setObjectName("video", 1, "V1");
    info->setObjectName("video", 2, "V2");
    // A single object has a view and another one has the property, so each filter leaves exactly
    // one video object.
    info->setObjectConfigView("video", 0, "camView");
    info->addObjectProperty("video", 2, "ptz");
    info->setTypeName("zcfg", "Settings");
    // This type has a live object, so its absence from a menu without configuration is due to the
    // flag and not to an empty mask.
    info->setTypeConfigOnly("zcfg", true);
    info->setTypeMask("zcfg", bitsFrom("1"), 1, -1);

    const MenuCase &c = GetParam();
    QDomDocument document;
    QDomElement root = document.createElement("item");
    info->fillMenu(c.prefix, root, c.includeConfig, c.maskWhich, c.player, c.useConfigView,
                   c.requiredProperty);
    EXPECT_EQ(dumpChildren(root), c.expected);
}

// In the row with views, the live mask gives objects 0 and 2, but 2 has no view and falls out; the
// zcfg object has none either, so that whole type disappears. In the row with a required property,
// both masks together give objects 0 to 2, of which 2 has "ptz". The key says live there because
// the player is -1. A type left without objects adds no element, not even an empty one.
const MenuCase kMenuCases[] = {
    {"LiveIgnoresThePlayer",
     "",
     false,
     1,
     5,
     false,
     "",
     {"item(text=Cameras){"
      "item(icon=video..live..0..dev..0,object=video..live..0..dev..0,text=V0) "
      "item(icon=video..live..0..dev..2,object=video..live..0..dev..2,text=V2)}"}},
    {"ArchiveWithConfigItems",
     "",
     true,
     2,
     0,
     false,
     "",
     {"item(icon=bx,object=box..dev,text=Box)", "item(icon=gear,object=cam..dev,text=Camera setup)",
      "item(icon=video.dev,text=Cameras){"
      "item(icon=video..arch..0..dev..1,object=video..arch..0..dev..1,text=V1) "
      "item(icon=video..arch..0..dev..2,object=video..arch..0..dev..2,text=V2)}"}},
    {"SecondArchive",
     "vid",
     false,
     2,
     1,
     false,
     "",
     {"item(text=Cameras){"
      "item(icon=video..arch..1..dev..0,object=video..arch..1..dev..0,text=V0)}"}},
    {"ConfigViews",
     "",
     true,
     1,
     -1,
     true,
     "",
     {"item(icon=cog,object=general,text=General)",
      "item(icon=gear,object=camSetup.cam..dev,text=Camera setup)",
      "item(icon=video.dev,text=Cameras){"
      "item(icon=video..live..0..dev..0,object=camView.video..live..0..dev..0,text=V0)}"}},
    {"RequiredProperty",
     "",
     false,
     3,
     -1,
     false,
     "ptz",
     {"item(text=Cameras){"
      "item(icon=video..live..0..dev..2,object=video..live..0..dev..2,text=V2)}"}},
    {"ConfigOnlyTypeWithConfig",
     "z",
     true,
     1,
     -1,
     false,
     "",
     {"item(icon=bx,object=box..dev,text=Box)", "item(icon=gear,object=cam..dev,text=Camera setup)",
      "item(icon=zcfg.dev,text=Settings){"
      "item(icon=zcfg..live..0..dev..0,object=zcfg..live..0..dev..0,text=)}"}},
    {"ConfigOnlyTypeWithoutConfig", "z", false, 1, -1, false, "", {}},
    {"TypesWithoutObjectsAreLeftOut", "audio", false, 3, -1, false, "", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DeviceInfoMenu, ::testing::ValuesIn(kMenuCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DeviceInfo, FillObjectsGivesLiveKeysOfOneType)
{
    QIfPtr<QDeviceInfo> info = make(Delay, "dev");
    info->setTypeMask("video", bitsFrom("1"), 1, -1);
    info->setTypeMask("video", bitsFrom("011"), 2, -1);
    info->setObjectName("video", 2, "V2");
    info->addObjectProperty("video", 2, "ptz");

    // Unlike fillMenu, fillObjects takes an exact type id and puts the objects straight under the
    // parent, without an element for the type.
    auto objects = [&](const QString &type, int maskWhich, const QString &property) {
        QDomDocument document;
        QDomElement root = document.createElement("item");
        info->fillObjects(type, root, maskWhich, property);
        return dumpChildren(root);
    };
    // The archive mask 011 selects objects 1 and 2, yet their keys say live: the mask decides
    // which objects appear, not how their keys are built.
    EXPECT_EQ(objects("video", 2, QString()),
              std::vector<std::string>(
                  {"item(icon=video..live..0..dev..1,object=video..live..0..dev..1,text=)",
                   "item(icon=video..live..0..dev..2,object=video..live..0..dev..2,text=V2)"}));
    // Both masks together cover objects 0 to 2, and the property leaves object 2.
    EXPECT_EQ(objects("video", 3, "ptz").size(), 1);
    EXPECT_TRUE(objects("ptz", 3, QString()).empty());
    info->fillObjects("video", QDomElement(), 3, QString()); // a null parent is ignored
}

// A notice runs on the scheduler thread and takes its own reference while
// users release theirs on this thread; a description must never be touched
// after its last release, nor notify after it.
TEST_F(DeviceInfo, ReleasingWhileANoticeIsDueIsSafe)
{
    // Real threads here: the race is the point.
    QCoreTaskScheduler real;
    // Declared ahead of the descriptions that hold its address, since it has to outlive them.
    real.start();
    // The fixture's recorder is tied to the fixture's scheduler, so this test needs one of its
    // own.
    QIfPtr<NotifyRecorder> seen(new NotifyRecorder(nullptr));
    const auto makeReal = [&](qint64 delay) {
        QIfPtr<QDeviceInfo> info(new QDeviceInfo(&real, Device, {}, delay));
        info->changeNotify()->add(seen, 0);
        return info;
    };
    {
        // The block releases the description while its notice is still pending. After three delays
        // nothing may have been recorded.
        QIfPtr<QDeviceInfo> info = makeReal(Delay);
        info->setTitle("x");
    }
    QThread::msleep(3 * Delay);
    EXPECT_EQ(seen->count(), 0);

    // Delays of 0 to 2 ms against sleeps of 0 to 1.2 ms put the release before, near or after the
    // moment the notice is due. For i = 7 the delay is 1 ms and the sleep 0.6 ms, so the release
    // tends to come first; for i = 4 the sleep is 1.2 ms and the notice tends to win.
    for (int i = 0; i < 300; ++i) {
        QIfPtr<QDeviceInfo> info = makeReal(i % 3);
        info->setObjectName("video", i % 7, "x");
        QThread::usleep(unsigned(i % 5) * 300);
    }
    // Stopped and emptied before the count is read, so that the loop's leftover notices do not
    // compete with the final check.
    real.stop();
    real.clear();
    // The count only shows the loop ran; the sanitizers judge the rest.
    EXPECT_LE(seen->count(), 300);
}

} // namespace
