/*
 * Tests a registry that finds an allocator by GUID or by name and uses it to create messages and
 * commands. The core catalogue is compared with a table of expected entries, and each item made
 * through either key is checked against its row. The other tests cover repeated registration,
 * refused registrations and ownership: the manager takes over the allocators it is given, whether
 * it keeps them or not.
 */
#include "core/app/qiomanager.h"
#include "core/messaging/qcoremessages.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/messaging/qioallocator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct CatalogueRow
{
    GUID iid;
    const char *name;
    // True when the item answers to IfCmd, false when it answers to IfMsg; expectRow demands one
    // and refuses the other.
    bool command;
};

// The core catalogue in registration order.
const CatalogueRow coreCatalogue[] = {
    {"{36E9A945-C733-4E77-AC51-1590F6904CAC}"_guid, "PtzMoveMsg", false},
    {"{01E428C1-396B-499A-80A0-7EBC3DD54050}"_guid, "PtzZoomMsg", false},
    {"{72CCF156-8D56-422E-8386-DE3AF5ABE9C5}"_guid, "PtzFocusMsg", false},
    {"{342B7FB5-A67B-4B30-A870-6F68B7C98692}"_guid, "PtzIrisMsg", false},
    {"{596262F1-C51C-4763-AC4F-03BFF5FCA6C7}"_guid, "PtzPresetSaveMsg", false},
    {"{0CED6D44-8034-4359-A2A0-80E9A2C82230}"_guid, "PtzPresetRecallMsg", false},
    {"{48AA5311-0060-4ECB-8EA2-8C93391ED915}"_guid, "PtzSetPresetNameMsg", false},
    {"{7D3A97EB-85AD-457E-B570-D404D069F070}"_guid, "PtzDelPresetNameMsg", false},
    {"{E3324719-7FC2-4018-80FA-6B58F6B9F7EE}"_guid, "PtzAbsoluteMoveMsg", false},
    {"{9951CD2E-1635-4F25-9EF7-0CE08D626868}"_guid, "PtzCenterOnPosMsg", false},
    {"{1971F843-965E-47CF-9A55-B37EC537E0CA}"_guid, "PtzRelativeMoveMsg", false},
    {"{F52A4006-120F-4189-BD8B-D53D8970B7AB}"_guid, "PtzAbsoluteZoomMsg", false},
    {"{11D6F77F-62AA-4E6F-B6A0-D052FA6A3AC5}"_guid, "PtzAbsoluteFocusMsg", false},
    {"{D98B61D9-4953-4EE7-8DC5-611BFDC29749}"_guid, "PtzSetHomePositionMsg", false},
    {"{F0EB3773-B9AB-4152-8151-5A4332AD895F}"_guid, "PtzGotoHomePositionMsg", false},
    {"{13888A2D-15EF-45B9-984E-F16D350351A0}"_guid, "PtzStartPresetTourMsg", false},
    {"{F64734F9-2CFD-41C2-A777-EAAD793D64A3}"_guid, "PtzStopPresetTourMsg", false},
    {"{CE670B92-1618-4564-9E7E-2CF671131EE8}"_guid, "PtzSendAuxCommandMsg", false},
    {"{66AFD260-5A20-4848-8B01-D70FA89BF83E}"_guid, "SetOutput", true},
    {"{87265199-B8D7-4D32-89D3-EB6E4404C305}"_guid, "PtzCmd", true},
    {"{11023C9D-0DF8-477C-8CD0-8B2CE80DFB4A}"_guid, "SnapshotGet", true},
    {"{6CA4C18F-B1C9-4829-9FD5-B8F0760BC3F8}"_guid, "NetUserBlockedMsg", false},
    {"{F224BA46-2E21-46C5-8F42-34DE022F0707}"_guid, "NetSchemaMsg", false},
    {"{02FAD184-C50B-424A-A281-614D6FD7AC71}"_guid, "NetLoginMsg", false},
    {"{9DB54047-16C1-4FDC-BFD1-BEC5D6EBF1F5}"_guid, "NetLoginStatusMsg", false},
    {"{2BBB98F1-12F6-4DA2-9C65-83BA2949C801}"_guid, "NetAuthDataMsg", false},
    {"{903A1660-A028-4DC8-973C-282E3A838FBC}"_guid, "NetSetCmdServerInfo", true},
    {"{CAE144FD-D6AA-4B38-ADCB-12B01577B143}"_guid, "NetGetCmdServerInfo", true},
    {"{D3912E13-0F7B-476E-8DD3-D58605B16FFF}"_guid, "NetSetCmdClientInfo", true},
    {"{B8A5FC90-D405-4960-8D2D-9C40316EF66D}"_guid, "NetGetCmdClientInfo", true},
    {"{5CEBC242-DB71-4118-A5AE-11C8027FDEE7}"_guid, "NetGetLoggedUsers", true},
    {"{3489F7CA-4A40-4610-A5C2-BD35A753855C}"_guid, "NetGetBlockedUsers", true},
    {"{B162520A-36A0-4E88-8F7A-3EEE06BFD20B}"_guid, "NetBlockUser", true},
};

// Takes its list by value so that it can sort in place. Comparing sorted lists keeps the tests
// independent of the order in which typeNames returns its entries.
QList<QByteArray> sorted(QList<QByteArray> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// An allocator that reports its destruction and never creates anything.
class ProbeAllocator : public IfIoAllocator
{
public:
    // The flag must outlive the probe, because the destructor writes to it.
    explicit ProbeAllocator(bool *destroyed) : m_destroyed(destroyed) { }
    ~ProbeAllocator() override { *m_destroyed = true; }
    bool queryInterface(const GUID &, void **) override { return false; }
    // Refusing is enough here, since the probes are used only to follow an allocator's lifetime.
    bool create(IfMsgBase **) override { return false; }

private:
    bool *m_destroyed;
};

void expectRow(IfMsgBase *item, const CatalogueRow &row)
{
    // A fatal failure leaves only this helper, so the calling loop still goes on to the other
    // items and rows.
    ASSERT_NE(item, nullptr);
    // A new item carries just the creator's reference. This has to be checked before the queries
    // below, which add more.
    EXPECT_EQ(item->refCount(), 1);
    EXPECT_EQ(item->interfaceId(), row.iid);
    EXPECT_STREQ(item->typeName(), row.name);
    EXPECT_EQ(item->isCommand(), row.command);
    // The kind answers its own base interface and not the other kind's.
    void *out = nullptr;
    EXPECT_TRUE(item->queryInterface(row.iid, &out));
    // A successful query adds a reference, which is given back here. Without this the item would
    // outlive the smart pointer that holds it.
    item->release();
    EXPECT_TRUE(item->queryInterface(row.command ? IfCmd::IID : IfMsg::IID, &out));
    item->release();
    // A refused query adds no reference, so there is nothing to release.
    EXPECT_FALSE(item->queryInterface(row.command ? IfMsg::IID : IfCmd::IID, &out));
}

} // namespace

TEST(QIoManager, CoreCatalogueIsCreatableByGuidAndName)
{
    QIoManager io;
    // A new manager knows no types; the catalogue arrives only through registerCoreMessages.
    EXPECT_TRUE(io.typeNames().isEmpty());
    registerCoreMessages(&io);

    QList<QByteArray> expected;
    for (const CatalogueRow &row : coreCatalogue)
        expected << row.name;
    // Guards the table itself, so that a row lost or added by mistake is noticed before the names
    // are compared.
    ASSERT_EQ(expected.size(), 33);
    EXPECT_EQ(sorted(io.typeNames()), sorted(expected));

    for (const CatalogueRow &row : coreCatalogue) {
        SCOPED_TRACE(row.name);
        // All three items stay alive until the end of the pass, so the different addresses checked
        // below cannot come from reused memory.
        QIfPtr<IfMsgBase> byId, byName, again;
        ASSERT_TRUE(io.create(row.iid, byId.put()));
        ASSERT_TRUE(io.createByName(row.name, byName.put()));
        ASSERT_TRUE(io.create(row.iid, again.put()));
        expectRow(byId, row);
        expectRow(byName, row);
        EXPECT_NE(byId.get(), again.get()) << "each creation is a new item";
    }
}

TEST(QIoManager, RegisteringAgainChangesNothing)
{
    QIoManager io;
    registerCoreMessages(&io);
    const QList<QByteArray> before = sorted(io.typeNames());
    // Each GUID and name is already taken on this second call, so the list must neither grow nor
    // show a name twice.
    registerCoreMessages(&io);
    EXPECT_EQ(sorted(io.typeNames()), before);

    QIfPtr<IfMsgBase> item;
    ASSERT_TRUE(io.createByName("PtzMoveMsg", item.put()));
    // Shows that the first registration still works under its name and leads to the right GUID.
    EXPECT_EQ(item->interfaceId(), IfPtzMoveMsg::IID);
}

TEST(QIoManager, RefusesTakenGuidOrName)
{
    QIoManager io;
    io.registerAllocator(IfPtzMoveMsg::IID, "PtzMoveMsg", new QIoAllocator<QPtzMoveMsg>);

    // A GUID that is not registered, so the first attempt below can fail only because of its name.
    const GUID fresh = "{0E5A2D0C-5B21-4C55-9B0A-3C6F6D1E2A11}"_guid;
    bool nameTaken = false, idTaken = false, unnamed = false;
    // Each of the four calls breaks a different rule: taken name, taken GUID, missing name,
    // missing allocator. A refused allocator is destroyed during the call, so the caller must
    // neither use nor delete it afterwards.
    io.registerAllocator(fresh, "PtzMoveMsg", new ProbeAllocator(&nameTaken));
    io.registerAllocator(IfPtzMoveMsg::IID, "Other", new ProbeAllocator(&idTaken));
    io.registerAllocator(fresh, nullptr, new ProbeAllocator(&unnamed));
    io.registerAllocator(fresh, "Null", nullptr);
    EXPECT_TRUE(nameTaken && idTaken && unnamed) << "a refused allocator is not kept";
    EXPECT_EQ(io.typeNames(), QList<QByteArray> {"PtzMoveMsg"});

    // A marker that is never dereferenced; failed creations must leave it as it is.
    IfMsgBase *untouched = reinterpret_cast<IfMsgBase *>(0x1);
    // A registration refused for its name must not leave its GUID behind, and the next line checks
    // the reverse for "Other".
    EXPECT_FALSE(io.create(fresh, &untouched));
    EXPECT_FALSE(io.createByName("Other", &untouched));
    EXPECT_FALSE(io.createByName(nullptr, &untouched));
    EXPECT_FALSE(io.createByName("ptzmovemsg", &untouched)) << "names are case-sensitive";
    EXPECT_EQ(untouched, reinterpret_cast<IfMsgBase *>(0x1));
    // The GUID is registered, so it is the missing output pointer alone that makes this fail.
    EXPECT_FALSE(io.create(IfPtzMoveMsg::IID, nullptr));
}

TEST(QIoManager, OwnsItsAllocators)
{
    // Declared outside the inner block because the probe writes to it while the manager is being
    // destroyed.
    bool destroyed = false;
    {
        QIoManager io;
        io.registerAllocator("{0E5A2D0C-5B21-4C55-9B0A-3C6F6D1E2A12}"_guid, "Probe",
                             new ProbeAllocator(&destroyed));
        // An accepted allocator is kept alive, unlike the refused ones, which are destroyed at
        // once.
        EXPECT_FALSE(destroyed);

        void *out = nullptr;
        EXPECT_TRUE(io.queryInterface(IfIoManager::IID, &out));
        EXPECT_EQ(out, static_cast<IfIoManager *>(&io));
        EXPECT_TRUE(io.queryInterface(IfUnknownInterface::IID, &out));
        EXPECT_FALSE(io.queryInterface(IfUnknownObject::IID, &out));

        // Readiness follows init and exit, not registration: an allocator is already present here
        // and the answer is still false.
        EXPECT_FALSE(io.isReady());
        io.init();
        EXPECT_TRUE(io.isReady());
        io.exit();
        EXPECT_FALSE(io.isReady());
    }
    EXPECT_TRUE(destroyed);
}
