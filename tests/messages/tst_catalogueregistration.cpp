/*
 * Checks that registerTarnMessages and registerPosMessages give an IO manager the whole message
 * catalogue, each type under its GUID and its name. One table of expected rows drives most of the
 * work: a recording manager compares it with the registration calls in order, and a real
 * QIoManager creates an object from each row by both keys. Rows must therefore follow the order in
 * which the families register. The other tests cover rejected keys, repeated registration, the
 * byte layout of an interface id and the link between the POS event and its core interface.
 */
#include "core/app/qiomanager.h"
#include "core/messaging/ifmsg.h"
#include "core/objects/ifposeventnotify.h"
#include "messages/qposmessages.h"
#include "messages/qtarnmessages.h"

#include <gtest/gtest.h>

#include <QtCore/QList>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

// One expected type. The GUID is kept as braced text and parsed by iidOf() at each use.
struct TypeRow
{
    const char *name;
    const char *iid;
    // True if objects of the type answer to IfCmd, false if they answer to IfMsg; the creation
    // test requires exactly one of the two.
    bool command;
};

// Both families in registration order: the recorder family, then the POS family.
const TypeRow typeRows[] = {
    {"TarnCreatePtzPanoramaMsg", "{2789A5BA-D162-4573-8958-64ACB2BB0217}", false},
    {"TarnStopCreatingPtzPanoramaMsg", "{27E40E4B-36E6-4E5A-9F09-001A6B7A9934}", false},
    {"TarnExportAviCancel", "{02ABF6E2-B615-4898-A1E5-2E7F617A3879}", false},
    {"TarnExportAviFinished", "{0CBCE51F-2F53-4747-875B-C131FC22871E}", false},
    {"TarnGetServerList", "{8364C766-97BB-4FF2-B127-5B1C8E8B19AE}", true},
    {"TarnSetServer", "{E11C23BE-B9D8-420A-9047-C8D33605393C}", true},
    {"TarnDelServer", "{0F9F05E0-0A92-4A60-8A54-2BBD86FA8525}", true},
    {"TarnGetServerStates", "{A47EF9D3-6630-4D0F-ACC8-551E39127E28}", true},
    {"TarnGetServerStates2", "{A030F2FE-0581-42D9-9CBF-E7E2B40DAA7D}", true},
    {"TarnGetServerState", "{78F8C78A-9E4B-460C-9ADB-15D9225AFC95}", true},
    {"TarnConnectServer", "{0F8A9C99-746D-4EB9-AC89-7A57B26F76FD}", true},
    {"TarnCloseServer", "{C49CD6BC-1462-450B-A628-BEFB40A7E330}", true},
    {"TarnConnectServers", "{B42DEE10-5D33-44ED-994D-AD5FC20923EC}", true},
    {"TarnGetCameraInfo", "{57F993F7-631E-47D6-9120-567D7C908B95}", true},
    {"TarnSetCameraInfo", "{0475F611-4EED-4B9F-BE98-2923EBCEA632}", true},
    {"TarnGetPtzPanoramaCmd", "{DB62B005-2335-447E-A750-9954542BAB9E}", true},
    {"TarnGetVideoChannelInfo", "{976F3299-3418-4AF9-98F2-7DFF5079F707}", true},
    {"TarnGetVideoChannelSettings", "{A365B8DA-1C49-49EC-8E60-CB398CF42E21}", true},
    {"TarnSetVideoChannelSettings", "{6526D860-2EC9-4BF1-A4D7-D5B94CB164FA}", true},
    {"TarnSetServerManager", "{A77BF2F5-A295-42A7-9455-B55FF5CA40C8}", true},
    {"TarnGetServerManager", "{F332FC37-1BB9-42FB-9D9A-AF242B566CE4}", true},
    {"TarnGetServerManagerSystem", "{E253E9E1-F1D2-4565-9B09-D7DFF438D402}", true},
    {"TarnServerManagerSendReport", "{C17D85BC-25CE-4ADC-8FA6-CC6BA441F5F6}", true},
    {"TarnExportAviStart", "{4BAED822-7916-4CFF-B270-84D43D6FCCE4}", true},
    {"TarnExportAviProgress", "{E8EF8260-F896-4FF7-99A1-2C630C63EC64}", true},
    {"PosEventNotify", "{3963F555-B0CE-4278-8E20-DEB1F5403DF7}", false},
    {"PosGetConfig", "{61542103-60A3-4D18-A656-A24FA84CC891}", true},
    {"PosEventQuery", "{92E87A8F-4AB4-4196-8739-41ED922DC0BC}", true},
    {"PosCashiersQuery", "{066DE6F3-44EC-4536-9E39-55F3DA100A5C}", true},
    {"PosGetNextEvents", "{B9045AB5-96A8-4E22-8119-FBDC71253E9E}", true},
    {"PosSet", "{96282324-5594-4DAF-9FE3-D1F09B45E2DF}", true},
    {"PosDel", "{B6A80F01-2508-4408-979F-324A1608A002}", true},
    {"PosGetList", "{C388A427-2914-45BF-A8DE-E68687288494}", true},
    {"PosGetProtocolList", "{22FF39D2-F409-4961-8FCA-0FAE973B412F}", true},
    {"PosGetProtocol", "{C8DA6CFB-32D5-45A7-AB99-9F8F05BB122D}", true},
    {"PosAddProtocol", "{6C00EC72-4FB0-407D-ADA0-9746C2F0667E}", true},
    {"PosDelProtocol", "{9120D354-7501-46C3-96DE-4DD2EBBAE345}", true},
    {"PosParseBuffer", "{E17F9993-1238-4D74-8A00-E0A4247399CD}", true},
    {"PosGetEventTypes", "{44E60580-F42E-4990-A00E-A0BD4BC371E2}", true},
    {"PosSetEventTypes", "{29AFAB81-ACFC-4413-A03B-1ECD271E958D}", true},
    {"PosGetColumnNames", "{88BA2CB8-3CBD-439C-A2D8-3B53A3412729}", true},
    {"PosSetColumnNames", "{F0B70C6D-123A-4EAE-B24D-9407CB4D4D53}", true},
    {"PosGetSerialPorts", "{29F74637-235C-4810-BC82-E67B0B9728E3}", true},
    {"PosSetSchedulerEvent", "{05B5C0AA-A1BC-4AFF-9350-862F79A777AF}", true},
    {"PosGetSchedulerEvent", "{63F535A6-9DBE-4AAF-AFA3-ED7AB7C19978}", true},
    {"PosAddImage", "{09992FC0-35AD-43D5-93B3-127279C37C71}", true},
    {"PosDelImage", "{BF3FA1FA-5EAC-499C-990E-155AB7CCE145}", true},
    {"PosGetImage", "{285F07DA-0CFE-4DD1-8678-62194B3FBFF2}", true},
    {"PosGetImageList", "{DC64E938-920E-475F-9B64-3D1D4401D2B7}", true},
};

// Text that does not parse records a test failure and yields a default GUID, so the caller carries
// on instead of reading an empty optional.
GUID iidOf(const TypeRow &row)
{
    const auto iid = GUID::fromString(QString::fromLatin1(row.iid));
    EXPECT_TRUE(iid.has_value()) << row.iid;
    return iid.value_or(GUID {});
}

// Records what the families register and keeps the allocators.
class RecordingIoManager : public QUnknownInterface<IfIoManager>
{
public:
    QList<QByteArray> typeNames() override { return {}; }
    // Appends without looking for duplicates, so a type registered twice would show up as an extra
    // call. The name is copied into a QByteArray and does not depend on the caller's pointer
    // afterwards.
    void registerAllocator(const GUID &iid, const char *name, IfIoAllocator *allocator) override
    {
        calls.push_back({iid, QByteArray(name)});
        // The unique_ptr takes ownership here, so the allocators live as long as the recorder and
        // are deleted with it.
        allocators.emplace_back(allocator);
    }
    // Creation is refused by both functions; this class is for inspecting registration only.
    bool createByName(const char *, IfMsgBase **) override { return false; }
    bool create(const GUID &, IfMsgBase **) override { return false; }

    struct Call
    {
        GUID iid;
        QByteArray name;
    };
    // Grows in step with allocators: entry i of both lists comes from the same call.
    std::vector<Call> calls;
    std::vector<std::unique_ptr<IfIoAllocator>> allocators;
};

// Googletest builds a new fixture for each test, so every test starts with its own manager holding
// both families exactly once.
class CatalogueRegistration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerTarnMessages(&io);
        registerPosMessages(&io);
    }

    QIoManager io;
};

TEST(CatalogueRegistrationOrder, BothFamiliesRegisterTheirRowsInTableOrder)
{
    RecordingIoManager recorder;
    registerTarnMessages(&recorder);
    // Counted after the first family alone, so a type that moved from one family to the other is
    // noticed even though the total of 49 would still be right.
    EXPECT_EQ(recorder.calls.size(), 25u);
    registerPosMessages(&recorder);
    // Must be an ASSERT: the loop indexes calls by the table's size and would run past the end if
    // fewer types had registered.
    ASSERT_EQ(recorder.calls.size(), std::size(typeRows));
    for (std::size_t i = 0; i < std::size(typeRows); ++i) {
        SCOPED_TRACE(typeRows[i].name);
        EXPECT_EQ(recorder.calls[i].name, QByteArray(typeRows[i].name));
        EXPECT_EQ(recorder.calls[i].iid, iidOf(typeRows[i]));
    }

    // Every allocator answers its two interfaces only, without counting.
    for (const auto &allocator : recorder.allocators) {
        void *out = nullptr;
        EXPECT_TRUE(allocator->queryInterface(IfIoAllocator::IID, &out));
        EXPECT_EQ(out, static_cast<IfIoAllocator *>(allocator.get()));
        EXPECT_TRUE(allocator->queryInterface(IfUnknownInterface::IID, &out));
        // The query before this one left a valid pointer in out, so the null check that follows
        // proves that a refused query clears it.
        EXPECT_FALSE(allocator->queryInterface(IfMsgBase::IID, &out));
        EXPECT_EQ(out, nullptr);
        // Without a destination for the new object the allocator must report failure.
        EXPECT_FALSE(allocator->create(nullptr));
    }

    registerTarnMessages(nullptr); // nothing to register with: no effect
    registerPosMessages(nullptr);
}

TEST_F(CatalogueRegistration, EveryTypeIsCreatedByGuidAndByName)
{
    for (const TypeRow &row : typeRows) {
        SCOPED_TRACE(row.name);
        const GUID iid = iidOf(row);
        QIfPtr<IfMsgBase> byGuid, byName;
        ASSERT_TRUE(io.create(iid, byGuid.put()));
        ASSERT_TRUE(io.createByName(row.name, byName.put()));
        ASSERT_TRUE(byGuid && byName);
        // Two creations must give two objects, not one shared instance.
        EXPECT_NE(byGuid.get(), byName.get());

        for (IfMsgBase *item : {byGuid.get(), byName.get()}) {
            EXPECT_EQ(item->interfaceId(), iid);
            EXPECT_STREQ(item->typeName(), row.name);
            EXPECT_EQ(item->isCommand(), row.command);
            // The single reference is the one that the QIfPtr holds.
            EXPECT_EQ(item->refCount(), 1);
            EXPECT_TRUE(item->isPending());
            EXPECT_TRUE(item->peerAddress().isEmpty());
            EXPECT_EQ(item->context(), nullptr);
        }
        // Typeid needs references to the objects to see their dynamic class. Applied to the
        // pointers it would compare IfMsgBase * with itself and pass for any class.
        const IfMsgBase &fromGuid = *byGuid.get();
        const IfMsgBase &fromName = *byName.get();
        EXPECT_EQ(typeid(fromGuid), typeid(fromName)) << "objects of one class";

        // Borrowed from byGuid, which keeps the object alive. Each successful query below adds a
        // reference that has to be given back with release().
        IfMsgBase *item = byGuid.get();
        void *out = nullptr;
        EXPECT_TRUE(item->queryInterface(iid, &out));
        EXPECT_EQ(out, static_cast<void *>(item));
        // One reference from byGuid plus one from the query; the release() that follows brings the
        // count back to 1.
        EXPECT_EQ(item->refCount(), 2);
        item->release();
        for (const GUID &chain : {IfMsgBase::IID, IfUnknownObject::IID}) {
            ASSERT_TRUE(item->queryInterface(chain, &out));
            item->release();
        }
        // A row with command false answers to IfMsg and refuses IfCmd, and a row with command true
        // does the reverse.
        EXPECT_EQ(item->queryInterface(IfMsg::IID, &out), !row.command);
        // Relies on a refused query setting out to null. A pointer left over from the loop above
        // would be released once too often.
        if (out)
            item->release();
        EXPECT_EQ(item->queryInterface(IfCmd::IID, &out), row.command);
        if (out)
            item->release();
        // Preset to a non-null value so that the null check after the refused query means
        // something.
        out = item;
        EXPECT_FALSE(item->queryInterface(IfUnknownInterface::IID, &out));
        EXPECT_EQ(out, nullptr);
        EXPECT_FALSE(item->queryInterface(IfIoAllocator::IID, &out));
        // Back at the starting count: every granted reference was returned and the refused queries
        // took none.
        EXPECT_EQ(item->refCount(), 1);
    }
}

TEST_F(CatalogueRegistration, NamesOfOtherTypesAreUnknown)
{
    // Lookup by name is exact: neither a leading Q nor a change of case is accepted. The id of the
    // general IfCmd interface is no creatable type either, and the pointer stays empty after all
    // three attempts.
    QIfPtr<IfMsgBase> item;
    EXPECT_FALSE(io.createByName("QTarnConnectServer", item.put()));
    EXPECT_FALSE(io.createByName("tarnconnectserver", item.put()));
    EXPECT_FALSE(io.create(IfCmd::IID, item.put()));
    EXPECT_FALSE(item);
}

TEST_F(CatalogueRegistration, SecondRegistrationChangesNothing)
{
    QList<QByteArray> before = io.typeNames();
    // Both lists are sorted before they are compared, so the test does not depend on the order in
    // which the manager returns names.
    std::sort(before.begin(), before.end());
    ASSERT_EQ(before.size(), qsizetype(std::size(typeRows)));

    registerTarnMessages(&io);
    registerPosMessages(&io);
    QList<QByteArray> after = io.typeNames();
    std::sort(after.begin(), after.end());
    // Duplicate entries would make this list longer than the one before it.
    EXPECT_EQ(after, before);

    // The names alone do not show that creation still works, so each type is created once more
    // after the second registration.
    for (const TypeRow &row : typeRows) {
        QIfPtr<IfMsgBase> item;
        ASSERT_TRUE(io.create(iidOf(row), item.put())) << row.name;
        EXPECT_STREQ(item->typeName(), row.name);
    }
}

TEST_F(CatalogueRegistration, InterfaceIdTravelsInTheWindowsLayout)
{
    QIfPtr<IfMsgBase> config;
    ASSERT_TRUE(io.createByName("PosGetConfig", config.put()));
    // The first three GUID fields are stored little-endian and the last eight bytes as written:
    // 61542103 becomes 03 21 54 61, 60A3 becomes A3 60, and 4D18 becomes 18 4D.
    EXPECT_EQ(config->interfaceId().toBytes(),
              QByteArray::fromHex("03215461A360184DA656A24FA84CC891"));
    EXPECT_EQ(config->interfaceId().toString(),
              QLatin1String("{61542103-60A3-4D18-A656-A24FA84CC891}"));
}

TEST_F(CatalogueRegistration, PosEventNotifyIsTheCoresPointOfSaleEvent)
{
    QIfPtr<IfMsgBase> item;
    ASSERT_TRUE(io.create(IfPosEventNotify::IID, item.put()));
    auto notify = QIfPtr<IfPosEventNotify>::query(item.get());
    ASSERT_TRUE(notify);
    // data() carries no type of its own, so the cast is right only for a POS event, which the
    // query above has established.
    const auto *data = static_cast<const QPosEventNotifyData *>(notify->data());
    // A new event starts with -1 in both of these fields, not with 0.
    EXPECT_EQ(data->event.groupId, -1);
    EXPECT_EQ(data->auxCamera1, -1);

    // Other catalogue messages are not point-of-sale events.
    QIfPtr<IfMsgBase> other;
    ASSERT_TRUE(io.createByName("TarnExportAviFinished", other.put()));
    EXPECT_FALSE(QIfPtr<IfPosEventNotify>::query(other.get()));
}

} // namespace
