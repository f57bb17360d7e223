/*
 * Checks how a QDeviceManager registers device descriptions, passes on their notices, builds menus
 * from them and cuts a description down to a caller's rights. The DeviceManager fixture supplies a
 * manager with a recorder on its notifier; the two fixtures derived from it add a set of devices
 * or a fake rights source. Connection changes and removals are recorded during the call, while
 * description changes arrive later through the scheduler, so tests wait for those before they
 * count or clear.
 */
#include "core/objects/qdevicemanager.h"

#include "tests/core/objects/devicetesthelpers.h"

#include <memory>

using namespace devicetest;

namespace {

class DeviceManager : public SchedulerTest
{
protected:
    void SetUp() override
    {
        SchedulerTest::SetUp();
        manager = std::make_unique<QDeviceManager>(&scheduler, Delay);
        manager->deviceNotify()->add(recorder, 0);
    }

    void TearDown() override
    {
        // The manager works with the base's scheduler, so it is destroyed before the base is torn
        // down.
        manager.reset();
        SchedulerTest::TearDown();
    }

    // Registers the name on its first use and returns the same description on later calls, until
    // the name is removed. The returned pointer holds a reference of its own besides the
    // manager's.
    QIfPtr<IfDeviceInfo> device(const QString &name)
    {
        QIfPtr<IfDeviceInfo> info;
        EXPECT_TRUE(manager->deviceInfo(name, info.put()));
        return info;
    }

    // A registered, connected device with a title, a kind and live video.
    QIfPtr<IfDeviceInfo> connected(const QString &name, const QString &title,
                                   const char *liveVideo = "")
    {
        QIfPtr<IfDeviceInfo> info = device(name);
        info->setTitle(title);
        info->setKind("tarn");
        // Character i of the mask stands for object i: "101" switches on objects 0 and 2.
        info->setTypeMask("video", bitsFrom(liveVideo), 1, -1);
        // A position gets a name even if its mask character is 0, so the menu tests show that the
        // mask, not the name, decides what is listed.
        for (int i = 0; i < int(qstrlen(liveVideo)); ++i)
            info->setObjectName("video", i, QStringLiteral("%1 cam %2").arg(title).arg(i));
        info->setConnected(true);
        return info;
    }

    QIfPtr<NotifyRecorder> recorder {new NotifyRecorder(&scheduler)};
    std::unique_ptr<QDeviceManager> manager;
};

// Registration and listing are separate: device() creates the entry, but deviceNames() and
// isConnected() count it only after setConnected(true).
TEST_F(DeviceManager, RegistersOneDescriptionPerNameAndListsItOnceConnected)
{
    QIfPtr<IfDeviceInfo> first = device("tarn.001");
    EXPECT_EQ(device("tarn.001").get(), first.get());
    EXPECT_EQ(first->name(), "tarn.001");
    EXPECT_TRUE(manager->deviceNames().isEmpty());
    EXPECT_FALSE(manager->isConnected("tarn.001"));

    first->setConnected(true);
    EXPECT_EQ(manager->deviceNames(), QStringList({"tarn.001"}));
    EXPECT_TRUE(manager->isConnected("tarn.001"));

    // Registry order is plain code-unit order.
    connected("b", "B");
    connected("C", "C");
    device("a"); // not connected
    // "C" (67) sorts before "b" (98), which a case-insensitive order would reverse; "a" is
    // registered but never connected.
    EXPECT_EQ(manager->deviceNames(), QStringList({"C", "b", "tarn.001"}));

    // Not counted: the face comes without a reference.
    EXPECT_EQ(queryUncounted<IfDeviceManager>(manager.get()), manager.get());
    EXPECT_NE(queryUncounted<IfUnknownInterface>(manager.get()), nullptr);

    // Starts out non-null, so the check below proves that a failed call writes null. It is a
    // borrowed pointer, so overwriting it loses no reference.
    IfDeviceInfo *none = first.get();
    EXPECT_FALSE(manager->deviceInfo(QString(), &none));
    EXPECT_EQ(none, nullptr);

    // A null out still registers: its construction notice reaches the manager.
    recorder->clear();
    EXPECT_FALSE(manager->deviceInfo("late", nullptr));
    // The wait has to come before device("late"): that call would itself register the name and
    // hide a missing registration.
    ASSERT_TRUE(scheduler.advanceUntil([&] {
        for (const auto &e : recorder->events()) {
            if (e.name == "late")
                return true;
        }
        return false;
    }, 5000));
    QIfPtr<IfDeviceInfo> late = device("late");
    EXPECT_EQ(late->refCount(), 2); // the manager's and ours
}

// A registered description reports to the manager. One from createDeviceInfo() may share its name
// but stays outside the registry and reports only to listeners added to it directly.
TEST_F(DeviceManager, NotifiesConnectionChangesAndRegisteredDescriptionsOnly)
{
    QIfPtr<IfDeviceInfo> info = device("tarn.001");
    QIfPtr<IfDeviceInfo> loose;
    ASSERT_TRUE(manager->createDeviceInfo("tarn.001", loose.put()));
    EXPECT_NE(loose.get(), info.get());
    EXPECT_EQ(loose->refCount(), 1);
    EXPECT_FALSE(manager->createDeviceInfo("x", nullptr));
    QIfPtr<NotifyRecorder> own(new NotifyRecorder(&scheduler));
    loose->changeNotify()->add(own, 0);

    ASSERT_TRUE(recorder->waitFor(1)); // construction of the registered one
    ASSERT_TRUE(own->waitFor(1)); // the free-standing one tells only its own notifier
    // Gives a stray notice time to arrive; without it the check for exactly one could pass too
    // early.
    settle();
    ASSERT_EQ(recorder->count(), 1);
    EXPECT_EQ(recorder->events()[0].object, static_cast<IfUnknownInterface *>(info.get()));
    EXPECT_EQ(recorder->events()[0].value, IfDeviceInfo::ChangedDescription);
    recorder->clear();

    info->setConnected(true);
    loose->setConnected(true);
    // Read without a wait, because connection changes are delivered during the call.
    EXPECT_EQ(recorder->values(), QList<qint64>({IfDeviceInfo::ConnectionChanged}));

    info->setObjectName("video", 0, "Gate");
    ASSERT_TRUE(recorder->waitFor(2));
    EXPECT_EQ(recorder->values(), QList<qint64>({1, IfDeviceInfo::ChangedObjects}));
    EXPECT_EQ(recorder->events()[1].object, static_cast<IfUnknownInterface *>(info.get()));
}

// Removal is announced during the call, whether or not the name was registered; the event for an
// unknown one still carries its name.
TEST_F(DeviceManager, RemoveDeviceNotifiesWithCodeFourEvenForUnknownNames)
{
    QIfPtr<IfDeviceInfo> info = connected("tarn.001", "Recorder");
    // Both setup notices must be in before the clear, or the deferred one could land among the
    // removal events.
    ASSERT_TRUE(recorder->waitFor(2)); // connected, then the deferred notice
    recorder->clear();

    manager->removeDevice("tarn.001");
    manager->removeDevice("ghost");
    const auto events = recorder->events();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].object, static_cast<IfUnknownInterface *>(info.get()));
    EXPECT_EQ(events[0].value, IfDeviceManager::DeviceRemoved);
    EXPECT_EQ(events[1].name, "ghost");
    EXPECT_EQ(events[1].value, IfDeviceManager::DeviceRemoved);

    EXPECT_EQ(info->refCount(), 1); // the manager let go
    EXPECT_TRUE(manager->deviceNames().isEmpty());
    EXPECT_FALSE(manager->isConnected("tarn.001"));
    // The name registers afresh. Since `info` keeps the old description alive, the new one cannot
    // reuse its address, so comparing pointers is conclusive.
    EXPECT_NE(device("tarn.001").get(), info.get());
}

TEST_F(DeviceManager, TitlesAndObjectNamesComeFromConnectedDevicesOnly)
{
    connected("tarn.001", "Recorder", "11");
    QIfPtr<IfDeviceInfo> off = device("tarn.002");
    off->setTitle("Offline");
    off->setObjectName("video", 0, "Hidden");

    EXPECT_EQ(manager->deviceTitle("tarn.001"), "Recorder");
    EXPECT_EQ(manager->objectName("tarn.001", "video", 1), "Recorder cam 1");
    EXPECT_TRUE(manager->objectName("tarn.001", "video", 2).isEmpty());
    EXPECT_TRUE(manager->objectName("tarn.001", "ptz", 0).isEmpty());
    EXPECT_TRUE(manager->deviceTitle("tarn.002").isEmpty());
    EXPECT_TRUE(manager->objectName("tarn.002", "video", 0).isEmpty());
    EXPECT_TRUE(manager->deviceTitle("nobody").isEmpty());
    EXPECT_TRUE(manager->objectName("nobody", "video", 0).isEmpty());
}

// The replace helpers differ in the key they accept: five parts for an object key, two for a
// device item key, either for replaceKeyDevice(). The result is empty when the shape does not fit
// or when the old or new device is empty.
TEST_F(DeviceManager, KeyHelpers)
{
    const struct
    {
        const char *text;
        const char *device;
        const char *objectKey; // replaceObjectKeyDevice
        const char *itemKey; // replaceDeviceItemKeyDevice
        const char *anyKey; // replaceKeyDevice
    } cases[] = {
        {"video..live..0..a..1", "b", "video..live..0..b..1", "", "video..live..0..b..1"},
        {"video..arch..2..a..1", "tarn.002", "video..arch..2..tarn.002..1", "",
         "video..arch..2..tarn.002..1"},
        {"video..live..0..a..1", "", "", "", ""},
        {"setup..a", "b", "", "setup..b", "setup..b"},
        {"setup..a", "", "", "", ""},
        {"setup..", "b", "", "", ""},
        {"video..live..0....1", "b", "", "", ""},
        {"plain", "b", "", "", ""},
        {"a..b..c", "b", "", "", ""},
        {"", "b", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(manager->replaceObjectKeyDevice(c.text, c.device), c.objectKey);
        EXPECT_EQ(manager->replaceDeviceItemKeyDevice(c.text, c.device), c.itemKey);
        EXPECT_EQ(manager->replaceKeyDevice(c.text, c.device), c.anyKey);
    }

    EXPECT_TRUE(manager->isObjectKey("video..live..0..a..1"));
    EXPECT_FALSE(manager->isObjectKey("video..live..0..a"));
    EXPECT_TRUE(manager->isDeviceItemKey("setup..a"));
    EXPECT_FALSE(manager->isDeviceItemKey("video..live..0..a..1"));

    const QObjectKey key = manager->parseObjectKey("video..arch..3..tarn.001..7");
    EXPECT_EQ(key.type, "video");
    EXPECT_TRUE(key.archive);
    EXPECT_EQ(key.player, 3);
    EXPECT_EQ(key.device, "tarn.001");
    EXPECT_EQ(key.index, 7);
    EXPECT_EQ(manager->formatObjectKey(key), "video..arch..3..tarn.001..7");
    EXPECT_EQ(manager->parseObjectKey("junk").device, "");
    const QDeviceItemKey item = manager->parseDeviceItemKey("setup..tarn.001");
    EXPECT_EQ(item.item, "setup");
    EXPECT_EQ(item.device, "tarn.001");
    EXPECT_EQ(manager->formatDeviceItemKey(item), "setup..tarn.001");
}

// Each device tests a menu rule: tarn.001 has live video 0 and 2, tarn.002 has audio only, `other`
// lies outside the "tarn" prefix, and tarn.003 has video but never connects.
class DeviceManagerMenu : public DeviceManager
{
protected:
    void SetUp() override
    {
        DeviceManager::SetUp();
        connected("tarn.001", "Rec 1", "101");
        QIfPtr<IfDeviceInfo> second = connected("tarn.002", "Rec 2");
        second->setTypeMask("audio", bitsFrom("1"), 1, -1);
        connected("other", "Other", "1");
        // The temporary pointer ends with this statement; the manager's own reference keeps the
        // description alive.
        device("tarn.003")->setTypeMask("video", bitsFrom("1"), 1, -1); // never connected
        root = document.createElement("item");
    }

    QDomDocument document;
    QDomElement root;
};

// The prefix is matched against the device name, not the kind: `other` has the kind "tarn" too,
// yet is not listed. The icon joins kind and name, giving tarn.tarn.001.
TEST_F(DeviceManagerMenu, DeviceMenuListsConnectedDevicesByPrefix)
{
    EXPECT_TRUE(manager->fillDeviceMenu("tarn", root, true));
    EXPECT_EQ(dumpChildren(root),
              std::vector<std::string>({"item(icon=tarn.tarn.001,object=tarn.001,text=Rec 1)",
                                        "item(icon=tarn.tarn.002,object=tarn.002,text=Rec 2)"}));

    QDomElement upper = document.createElement("item");
    EXPECT_TRUE(manager->fillDeviceMenu("TARN", upper, false)); // case-sensitive
    EXPECT_FALSE(upper.hasChildNodes());
    QDomElement all = document.createElement("item");
    manager->fillDeviceMenu(QString(), all, false);
    EXPECT_EQ(dumpChildren(all).size(), 3u);

    EXPECT_FALSE(manager->fillDeviceMenu(QString(), QDomElement(), false));
}

// tarn.002 has no video, so it gets no entry. Object 1 of tarn.001 is named but off in the mask
// "101", so the submenu goes from cam 0 to cam 2.
TEST_F(DeviceManagerMenu, ObjectMenuLeavesOutDevicesWithoutSuchObjects)
{
    EXPECT_TRUE(manager->fillObjectMenu("tarn", "video", root, 3));
    EXPECT_EQ(dumpChildren(root),
              std::vector<std::string>(
                  {"item(icon=tarn.tarn.001,text=Rec 1){"
                   "item(icon=video..live..0..tarn.001..0,object=video..live..0..tarn.001..0,"
                   "text=Rec 1 cam 0) "
                   "item(icon=video..live..0..tarn.001..2,object=video..live..0..tarn.001..2,"
                   "text=Rec 1 cam 2)}"}));
    EXPECT_FALSE(manager->fillObjectMenu(QString(), "video", QDomElement(), 3));
}

// Differs from the object menu in two ways: objects sit under an extra level for their type, and
// tarn.002 stays as an entry without children.
TEST_F(DeviceManagerMenu, TypeMenuKeepsDevicesWithoutObjects)
{
    EXPECT_TRUE(manager->fillTypeMenu("tarn", "video", root, false, 1, -1));
    EXPECT_EQ(dumpChildren(root),
              std::vector<std::string>(
                  {"item(icon=tarn.tarn.001,text=Rec 1){item(text=Video){"
                   "item(icon=video..live..0..tarn.001..0,object=video..live..0..tarn.001..0,"
                   "text=Rec 1 cam 0) "
                   "item(icon=video..live..0..tarn.001..2,object=video..live..0..tarn.001..2,"
                   "text=Rec 1 cam 2)}}",
                   "item(icon=tarn.tarn.002,text=Rec 2)"}));
}

// The call takes no device name, so the keys have an empty device part: input..live..0....1. The
// mask "01" switches on only object 1, and the config item is left out of this menu.
TEST_F(DeviceManagerMenu, MenuFromXmlShowsTheTypesOfAText)
{
    const QString xml = R"(<device name="R"><config><item object="o" view="v" name="C"/></config>
        <types><type id="input" name="Inputs" liveMask="01">
        <item number="1" name="Door"/></type></types></device>)";
    EXPECT_TRUE(manager->fillMenuFromXml(xml, root));
    EXPECT_EQ(dumpChildren(root),
              std::vector<std::string>({"item(text=Inputs){"
                                        "item(icon=input..live..0....1,object=input..live..0....1,"
                                        "text=Door)}"}));

    QDomElement untouched = document.createElement("item");
    EXPECT_FALSE(manager->fillMenuFromXml("<device><types>", untouched));
    EXPECT_FALSE(untouched.hasChildNodes());
}

// Rights over one device: the listed objects, the listed properties.
class FakeRights : public QUnknownObject<IfDeviceRights>
{
public:
    bool isUnrestricted() override { return unrestricted; }
    // Looks up "type:index". Archive objects have their own entries under the type with ".arch"
    // added, such as "video.arch:1".
    bool isObjectAllowed(const QString &typeId, int index) override
    {
        return objects.contains(QStringLiteral("%1:%2").arg(typeId).arg(index));
    }
    QStringList allowedProperties() override { return properties; }

    bool unrestricted = false;
    QSet<QString> objects;
    QStringList properties;
};

class FakeRightsSource : public QUnknownInterface<IfDeviceRightsSource>
{
public:
    bool deviceRights(const QString &device, IfDeviceRights **out) override
    {
        *out = nullptr;
        // The parameter hides the member, hence this->. The out pointer is already null, so a
        // refusal leaves no stale value.
        if (device != this->device || !rights)
            return false;
        *out = rights.get();
        // The caller gets a reference of its own to release; without this, its release would take
        // away the one `rights` holds.
        rights->addRef();
        return true;
    }

    QString device = QStringLiteral("tarn.001");
    QIfPtr<FakeRights> rights {new FakeRights};
};

const char kFullDescription[] = R"(<device name="Recorder" icon="tarn">
 <config><item object="cam" view="camSetup" name="Camera setup" icon="gear"/></config>
 <types>
  <type id="video" name="Cameras" liveMask="111" archMask="111" archMask2="011">
   <item number="0" name="V0" properties="ptz audio" configView="camView"/>
   <item number="1" name="V1" properties="ptz audio" configView="camView"/>
   <item number="2" name="V2" properties="ptz audio" configView="camView"/>
  </type>
 </types>
 <accessRights><right type="admin" text="no"/></accessRights>
</device>)";

// Loads the restricted text into a description again, so the tests check what a reader of the text
// would see, not its exact spelling.
class RestrictDescription : public DeviceManager
{
protected:
    // The restricted text read back into a description of its own.
    QIfPtr<IfDeviceInfo> restricted(const QString &xml, IfDeviceRightsSource *rights)
    {
        const QString text = manager->restrictDescription("tarn.001", xml, rights);
        QIfPtr<IfDeviceInfo> info;
        EXPECT_TRUE(manager->createDeviceInfo("tarn.001", info.put()));
        EXPECT_TRUE(info->loadXml(text));
        return info;
    }

    std::string configMenu(IfDeviceInfo *info)
    {
        QDomDocument document;
        QDomElement root = document.createElement("item");
        info->fillMenu("none", root, true, 1, -1, false, QString());
        return dump(root);
    }

    FakeRightsSource source;
};

// Without a rights source the text need not even be XML: "not xml <" comes back as it is.
TEST_F(RestrictDescription, WithoutRightsTheTextIsUnchanged)
{
    EXPECT_EQ(manager->restrictDescription("tarn.001", kFullDescription, nullptr),
              kFullDescription);
    EXPECT_EQ(manager->restrictDescription("tarn.001", "not xml <", nullptr), "not xml <");
}

// With a source, text that cannot be parsed comes back as a well-formed description with empty
// sections, not as an empty string.
TEST_F(RestrictDescription, BrokenTextGivesAnEmptyDescription)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(manager->restrictDescription("tarn.001", "<device", &source)));
    EXPECT_EQ(dump(document.documentElement()),
              "device(icon=item,name=){config() types() accessRights()}");
}

TEST_F(RestrictDescription, KeepsOnlyAllowedObjectsAndProperties)
{
    source.rights->objects = {"video:0", "video:1", "video.arch:1"};
    source.rights->properties = {"ptz"};
    QIfPtr<IfDeviceInfo> info = restricted(kFullDescription, &source);

    // Each mask is cut to the allowed indexes: live 111 with 0 and 1 gives 110, the first archive
    // 111 with 1 gives 010, the second 011 with 1 gives 010.
    EXPECT_EQ(maskText(info->mask("video", 1, -1)), "110");
    EXPECT_EQ(maskText(info->mask("video", 2, 0)), "010");
    EXPECT_EQ(maskText(info->mask("video", 2, 1)), "010"); // the second archive too
    EXPECT_EQ(info->objectName("video", 0), "V0");
    EXPECT_EQ(info->objectName("video", 1), "V1");
    EXPECT_TRUE(info->objectName("video", 2).isEmpty());
    // "ptz audio" is cut to the allowed "ptz"; the config view is dropped altogether under
    // restricted rights.
    EXPECT_EQ(info->objectProperties("video", 0), QSet<QString>({"ptz"}));
    EXPECT_TRUE(info->objectConfigView("video", 0).isEmpty());
    EXPECT_EQ(configMenu(info.get()),
              "item(){item(icon=gear,object=cam..tarn.001,text=Camera setup)}");
    EXPECT_EQ(info->title(), "Recorder");
    EXPECT_EQ(info->accessRight("admin"), "no");
}

// The property list of the rights stays empty here, so both properties surviving shows that
// unrestricted rights bypass it.
TEST_F(RestrictDescription, UnrestrictedRightsKeepViewsAndProperties)
{
    source.rights->unrestricted = true;
    source.rights->objects
        = {"video:0", "video:1", "video:2", "video.arch:0", "video.arch:1", "video.arch:2"};
    QIfPtr<IfDeviceInfo> info = restricted(kFullDescription, &source);

    // Mode 3 takes live and archive together: 111 or 011 gives 111, where the second archive alone
    // would give 011.
    EXPECT_EQ(maskText(info->mask("video", 3, 1)), "111");
    EXPECT_EQ(info->objectProperties("video", 2), QSet<QString>({"ptz", "audio"}));
    EXPECT_EQ(info->objectConfigView("video", 2), "camView");
    QDomDocument document;
    QDomElement root = document.createElement("item");
    info->fillMenu("none", root, true, 1, -1, true, QString());
    EXPECT_EQ(dump(root),
              "item(){item(icon=gear,object=camSetup.cam..tarn.001,text=Camera setup)}");
}

// A source that refuses the device differs from no source at all: the masks keep their length of
// three but turn to 0, and the names go.
TEST_F(RestrictDescription, ADeviceWithoutRightsShowsNoObjects)
{
    source.device = "tarn.002";
    QIfPtr<IfDeviceInfo> info = restricted(kFullDescription, &source);
    EXPECT_EQ(maskText(info->mask("video", 3, -1)), "000");
    EXPECT_EQ(maskText(info->mask("video", 2, 1)), "000");
    EXPECT_TRUE(info->objectName("video", 0).isEmpty());
}

TEST_F(DeviceManager, DescriptionsOutlivingTheManagerStopReportingToIt)
{
    QIfPtr<IfDeviceInfo> info = device("tarn.001");
    QIfPtr<NotifyRecorder> own(new NotifyRecorder(&scheduler));
    info->changeNotify()->add(own, 0);
    manager.reset();

    info->setConnected(true);
    info->setTitle("still here");
    ASSERT_TRUE(own->waitFor(2));
    // The connect arrives at once with value 1, the description change later through the
    // scheduler, which goes on serving the description after the manager is gone.
    EXPECT_EQ(own->values(), QList<qint64>({1, IfDeviceInfo::ChangedDescription}));
    EXPECT_EQ(recorder->count(), 0);
}

} // namespace
