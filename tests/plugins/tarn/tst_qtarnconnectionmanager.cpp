/*
 * Tests the object that owns the recorder connections, by executing its commands and then
 * comparing the answers with the device manager and the profile's INI file. Three groups of
 * connections are kept apart: the listed recorders, which are stored in the profile; the single
 * current connection; and the matched connections, which follow a list given by the caller. The
 * app must be initialised before commands can be created, and a profile must be open before the
 * manager object answers. Several tests close and reopen a profile to see what is kept and what
 * ends with it.
 */
#include "plugins/tarn/qtarnconnectionmanager.h"

#include "core/app/ifiomanager.h"
#include "core/app/qcorecallback.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifobjectproxy.h"
#include "plugins/tarn/qplugincoredevicetarn.h"
#include "plugins/tarn/qtarnconnection.h"

#include "tests/support/tarnplugintestapp.h"
#include "tests/support/kivtest.h"

#include <QtCore/QSettings>

namespace {

// The defaults let a test spell out just the fields it checks. Most of the tests never need the
// recorder to answer.
QTarnServer server(const QString &address, int port = 1,
                   const QString &login = QStringLiteral("admin"),
                   const QString &password = QStringLiteral("secret"))
{
    QTarnServer s;
    s.address = address;
    s.port = port;
    s.login = login;
    s.password = password;
    return s;
}

// Counts the connect and disconnect changes of one device description: every
// connection made for it connects it, every connection deleted disconnects it.
struct ConnectionCounter
{
    void onChange(IfUnknownObject *, qint64 code)
    {
        // Other changes of the description are ignored, so replacing a connection adds exactly 2:
        // one for the disconnect and one for the connect.
        if (code == IfDeviceInfo::ConnectionChanged)
            ++changes;
    }
    int changes = 0;
};

// SetUp builds the app but does not initialise it, so that a test can look at the state before
// that point or write stored lists before a profile reads them. Tests that need neither call
// start().
class QTarnConnectionManagerTest : public kivtest::TempDir
{
protected:
    void SetUp() override { t = std::make_unique<TarnPluginTestApp>(path()); }
    void TearDown() override { t.reset(); }

    // Initialising comes first, as it registers the plug-in's commands; opening the profile then
    // makes the manager object available.
    void start(const QString &profile = QStringLiteral("test"))
    {
        t->init();
        ASSERT_TRUE(t->connectProfile(profile));
    }

    QString iniPath(const QString &profile = QStringLiteral("test")) const
    {
        // Each profile has a directory of its own, which is what keeps their recorder lists
        // separate.
        return path() + QStringLiteral("/core/global/%1/TarnConnectionManager.ini").arg(profile);
    }

    // Writes a stored recorder list before the profile is opened.
    void storeList(const QString &profile, const QStringList &ids,
                   const QList<QPair<QString, QTarnServer>> &servers, bool withPort = true)
    {
        // The id list and the records are in separate top-level groups: "TarnConnectionManager"
        // holds the ids and "TarnConnectionManager.tarn.001", for example, holds one record. The
        // file is written at the latest when this object is destroyed at the end of the function.
        QSettings ini(iniPath(profile), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("TarnConnectionManager"));
        ini.setValue(QStringLiteral("serverIds"), ids);
        ini.endGroup();
        for (const auto &[id, s] : servers) {
            ini.beginGroup(QStringLiteral("TarnConnectionManager.") + id);
            ini.setValue(QStringLiteral("address"), s.address);
            // Leaves the key out altogether, which is not the same as storing a port of 0.
            if (withPort)
                ini.setValue(QStringLiteral("port"), s.port);
            ini.setValue(QStringLiteral("login"), s.login);
            ini.setValue(QStringLiteral("password"), s.password);
            ini.endGroup();
        }
    }

    // An empty id asks for a new one, so the response's id is returned with the code; for a listed
    // id it is the same id again.
    QPair<int, QString> setServer(const QString &id, const QTarnServer &s)
    {
        auto cmd = t->create<IfTarnSetServer>();
        auto *request = static_cast<QTarnSetServerRequest *>(cmd->request());
        request->id = id;
        request->server = s;
        const int code = t->executeOnManager(cmd);
        return {code, static_cast<QTarnSetServerResponse *>(cmd->response())->serverId};
    }

    // Gives 1 for a deleted recorder and 2 for an id that is not listed.
    int delServer(const QString &id)
    {
        auto cmd = t->create<IfTarnDelServer>();
        static_cast<QTarnDelServerRequest *>(cmd->request())->serverId = id;
        return t->executeOnManager(cmd);
    }

    QTarnGetServerListResponse serverList()
    {
        auto cmd = t->create<IfTarnGetServerList>();
        EXPECT_EQ(t->executeOnManager(cmd), 1);
        // Returned by value because the response belongs to the command, which goes away with this
        // function.
        return *static_cast<QTarnGetServerListResponse *>(cmd->response());
    }

    int connectServer(const QString &id, const QTarnServer &s)
    {
        auto cmd = t->create<IfTarnConnectServer>();
        auto *request = static_cast<QTarnConnectServerRequest *>(cmd->request());
        request->id = id;
        request->server = s;
        return t->executeOnManager(cmd);
    }

    int closeServer(const QString &id)
    {
        auto cmd = t->create<IfTarnCloseServer>();
        static_cast<QTarnCloseServerRequest *>(cmd->request())->id = id;
        return t->executeOnManager(cmd);
    }

    // Both parts are needed to tell an unknown id, which gives 2, from a known recorder whose
    // state is still empty, which gives 1.
    QPair<int, QString> serverState(const QString &id)
    {
        auto cmd = t->create<IfTarnGetServerState>();
        static_cast<QTarnGetServerStateRequest *>(cmd->request())->id = id;
        const int code = t->executeOnManager(cmd);
        return {code, static_cast<QTarnGetServerStateResponse *>(cmd->response())->state};
    }

    // Records belong to ids by position. The lists may differ in length, and an id without a
    // record is a case of its own.
    int connectServers(const QStringList &ids, const QList<QTarnServer> &servers)
    {
        auto cmd = t->create<IfTarnConnectServers>();
        auto *request = static_cast<QTarnConnectServersRequest *>(cmd->request());
        request->ids = ids;
        request->servers = servers;
        return t->executeOnManager(cmd);
    }

    // Covers the connections made by connectServers(); listedStates() below covers the stored
    // list, and neither includes the other's.
    QTarnGetServerStates2Response matchedStates()
    {
        auto cmd = t->create<IfTarnGetServerStates2>();
        EXPECT_EQ(t->executeOnManager(cmd), 1);
        return *static_cast<QTarnGetServerStates2Response *>(cmd->response());
    }

    QStringList listedStates()
    {
        auto cmd = t->create<IfTarnGetServerStates>();
        EXPECT_EQ(t->executeOnManager(cmd), 1);
        return static_cast<QTarnGetServerStatesResponse *>(cmd->response())->serverStates;
    }

    // Asks the device manager instead of the connection manager, as an independent view of whether
    // a connection exists for the id.
    bool deviceConnected(const QString &id) { return t->app()->deviceManager()->isConnected(id); }

    std::unique_ptr<TarnPluginTestApp> t;
};

// Walks through the plug-in's life: unknown commands before the initialisation, a working manager
// object while a profile is open, and a detached object after the profile is closed.
TEST_F(QTarnConnectionManagerTest, PluginRegistersTheCataloguesAndServesTheManagerObject)
{
    QPluginCoreDeviceTarn *plugin = t->plugin();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->name(), QStringLiteral("Tarn"));
    void *face = nullptr;
    EXPECT_TRUE(plugin->queryInterface(IfPlugin::IID, &face));
    // The cast is part of the comparison, since the address of a base class can differ from that
    // of the whole object.
    EXPECT_EQ(face, static_cast<IfPlugin *>(plugin));
    EXPECT_FALSE(plugin->queryInterface(IfApp::IID, &face));
    // face still held the plug-in's address from the successful query, so this shows that a failed
    // query resets the pointer.
    EXPECT_EQ(face, nullptr);

    // Before the core initialised its plug-ins the catalogue is unknown.
    EXPECT_FALSE(t->create<IfTarnConnectServer>());
    EXPECT_EQ(t->manager(), nullptr);

    start();
    EXPECT_TRUE(t->create<IfTarnConnectServer>());
    IfMsgBase *pos = nullptr;
    EXPECT_TRUE(t->app()->ioManager()->createByName("PosGetConfig", &pos));
    // createByName() hands out a raw pointer, so the reference has to be released by hand, unlike
    // the pointers from t->create().
    pos->release();
    ASSERT_NE(t->manager(), nullptr);
    EXPECT_EQ(t->manager()->objectName(), QStringLiteral("object.TarnConnectionManager..kiv"));
    EXPECT_TRUE(t->object(QStringLiteral("object.TarnConnectionManager..kiv"))->isConnected());

    // A command the manager has no handler for.
    auto other = t->create<IfTarnGetCameraInfo>();
    // The command exists in the catalogue but is meant for a camera, so the manager answers 9 for
    // having no handler.
    EXPECT_EQ(t->executeOnManager(other), 9);

    // Closing the profile detaches the object.
    ASSERT_TRUE(t->disconnectProfile());
    // The command can still be created after the profile is closed, because the catalogue stays
    // registered. Only the target is gone, which gives 10 and not 9.
    auto state = t->create<IfTarnGetServerStates>();
    EXPECT_EQ(t->executeOnManager(state), 10);
}

// Takes the listed recorders through adding, replacing, deleting and reopening, and checks the
// commands' answers against the file after the changes.
TEST_F(QTarnConnectionManagerTest, ServerListIsKeptInTheProfileSettings)
{
    start();
    EXPECT_TRUE(listedStates().isEmpty());

    // With no recorder listed, the numbering starts at tarn.001.
    EXPECT_EQ(setServer({}, server(QStringLiteral("127.0.0.11"))),
              qMakePair(1, QStringLiteral("tarn.001")));
    EXPECT_EQ(setServer({}, server(QStringLiteral("127.0.0.12"), 9000)),
              qMakePair(1, QStringLiteral("tarn.002")));
    // A listed id is replaced in place.
    EXPECT_EQ(setServer(QStringLiteral("tarn.001"),
                        server(QStringLiteral("host1"), 7000, QStringLiteral("op"))),
              qMakePair(1, QStringLiteral("tarn.001")));
    // Connected means here that a connection object was made for the device. Nothing has to answer
    // at host1.
    EXPECT_TRUE(deviceConnected(QStringLiteral("tarn.001")));

    QTarnGetServerListResponse list = serverList();
    // Replacing tarn.001 must keep its position, so the order is compared as well as the contents.
    EXPECT_EQ(list.serverIds,
              (QStringList {QStringLiteral("tarn.001"), QStringLiteral("tarn.002")}));
    ASSERT_EQ(list.serverList.servers.size(), 2);
    EXPECT_EQ(list.serverList.servers.at(0).address, QStringLiteral("host1"));
    EXPECT_EQ(list.serverList.servers.at(0).port, 7000);
    EXPECT_EQ(list.serverList.servers.at(0).login, QStringLiteral("op"));
    EXPECT_EQ(listedStates().size(), 2);

    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        // The slash addresses a key inside a group, so this reads "serverIds" from the group
        // "TarnConnectionManager".
        EXPECT_EQ(ini.value(QStringLiteral("TarnConnectionManager/serverIds")).toStringList(),
                  list.serverIds);
        ini.beginGroup(QStringLiteral("TarnConnectionManager.tarn.002"));
        EXPECT_EQ(ini.value(QStringLiteral("address")).toString(), QStringLiteral("127.0.0.12"));
        EXPECT_EQ(ini.value(QStringLiteral("port")).toInt(), 9000);
        EXPECT_EQ(ini.value(QStringLiteral("login")).toString(), QStringLiteral("admin"));
        EXPECT_EQ(ini.value(QStringLiteral("password")).toString(), QStringLiteral("secret"));
    }

    EXPECT_EQ(delServer(QStringLiteral("tarn.009")), 2);
    EXPECT_EQ(delServer(QStringLiteral("tarn.001")), 1);
    // Deleting removes the device description, the entry in the id list and the record's group.
    // The remaining two are checked in the file below.
    EXPECT_FALSE(t->app()->deviceManager()->deviceNames().contains(QStringLiteral("tarn.001")));
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("TarnConnectionManager/serverIds")).toStringList(),
                  QStringList {QStringLiteral("tarn.002")});
        EXPECT_FALSE(ini.childGroups().contains(QStringLiteral("TarnConnectionManager.tarn.001")));
    }

    // Closing the profile ends every connection; opening it again reads the list.
    ASSERT_TRUE(t->disconnectProfile());
    EXPECT_FALSE(deviceConnected(QStringLiteral("tarn.002")));
    ASSERT_TRUE(t->connectProfile());
    // No command was sent since the profile was opened: reading the stored list is enough to make
    // the connection.
    EXPECT_TRUE(deviceConnected(QStringLiteral("tarn.002")));
    list = serverList();
    EXPECT_EQ(list.serverIds, QStringList {QStringLiteral("tarn.002")});
    ASSERT_EQ(list.serverList.servers.size(), 1);
    EXPECT_EQ(list.serverList.servers.at(0).address, QStringLiteral("127.0.0.12"));

    // Another profile has a list of its own.
    ASSERT_TRUE(t->disconnectProfile());
    ASSERT_TRUE(t->connectProfile(QStringLiteral("other")));
    // The same app instance is used, so an empty list also shows that nothing was carried over
    // from the closed profile.
    EXPECT_TRUE(serverList().serverIds.isEmpty());
}

// A new id is the number of the last id in sorted order plus one, written with at least three
// digits, and counted on while the result is already listed.
TEST_F(QTarnConnectionManagerTest, StoredListsAndNewIds)
{
    struct Case
    {
        QStringList stored;
        QString expected;
    };
    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine << QStringLiteral("tarn.00%1").arg(i);
    // The last of nine ids gives 9 + 1, padded to 010, while 999 simply grows to 1000. In the
    // fourth case "tarn.999" gives 1000, which is listed, so 1001 is used. "tarn.abc" has no
    // number and counting starts at 001.
    const QList<Case> cases {
        {{}, QStringLiteral("tarn.001")},
        {nine, QStringLiteral("tarn.010")},
        {{QStringLiteral("tarn.999")}, QStringLiteral("tarn.1000")},
        // "tarn.999" sorts last: the next number is taken, never a listed id.
        {{QStringLiteral("tarn.1000"), QStringLiteral("tarn.999")}, QStringLiteral("tarn.1001")},
        {{QStringLiteral("tarn.abc")}, QStringLiteral("tarn.001")},
    };
    // Initialised without opening a profile, because each case has to store its list before its
    // own profile is opened.
    t->init();
    int n = 0;
    for (const Case &c : cases) {
        // A profile for each case keeps the id added in one from counting in the next.
        const QString profile = QStringLiteral("p%1").arg(n++);
        SCOPED_TRACE(profile.toStdString());
        QList<QPair<QString, QTarnServer>> servers;
        for (const QString &id : c.stored)
            servers.append({id, server(QStringLiteral("127.0.0.13"))});
        storeList(profile, c.stored, servers);
        ASSERT_TRUE(t->connectProfile(profile));
        EXPECT_EQ(serverList().serverIds.size(), c.stored.size());
        EXPECT_EQ(setServer({}, server(QStringLiteral("127.0.0.14"))).second, c.expected);
        // Checks that the new recorder was added and did not replace a stored one.
        EXPECT_EQ(serverList().serverIds.size(), c.stored.size() + 1);
        ASSERT_TRUE(t->disconnectProfile());
    }

    // No "serverIds", a repeated id, a recorder stored without a port.
    storeList(QStringLiteral("bare"), {},
              {{QStringLiteral("tarn.005"), server(QStringLiteral("x"))}});
    {
        QSettings ini(iniPath(QStringLiteral("bare")), QSettings::IniFormat);
        // storeList() wrote an empty list, so the key is removed to test a missing one. The record
        // of tarn.005 stays in the file, but a record that no id refers to must not be listed.
        ini.remove(QStringLiteral("TarnConnectionManager/serverIds"));
    }
    ASSERT_TRUE(t->connectProfile(QStringLiteral("bare")));
    EXPECT_TRUE(serverList().serverIds.isEmpty());
    EXPECT_TRUE(t->object(QStringLiteral("object.TarnConnectionManager..kiv"))->isConnected());
    ASSERT_TRUE(t->disconnectProfile());

    storeList(QStringLiteral("noport"), {QStringLiteral("tarn.003"), QStringLiteral("tarn.003")},
              {{QStringLiteral("tarn.003"), server(QStringLiteral("host3"), 4000)}}, false);
    ASSERT_TRUE(t->connectProfile(QStringLiteral("noport")));
    const QTarnGetServerListResponse list = serverList();
    // The repeated id is listed once, so ids and records still match by position.
    EXPECT_EQ(list.serverIds, QStringList {QStringLiteral("tarn.003")});
    ASSERT_EQ(list.serverList.servers.size(), 1);
    EXPECT_EQ(list.serverList.servers.at(0).address, QStringLiteral("host3"));
    // The 4000 given above was never written to the file. A missing port reads as 0, and the other
    // fields are loaded as usual.
    EXPECT_EQ(list.serverList.servers.at(0).port, 0);
    EXPECT_EQ(list.serverList.servers.at(0).password, QStringLiteral("secret"));
}

// There is one current connection at a time and it is identified by its id alone: a new address
// for the same id is ignored, while another id ends the old connection.
TEST_F(QTarnConnectionManagerTest, CurrentConnectionChangesOnlyWithItsId)
{
    start();
    const QString id1 = QStringLiteral("tarn.001");
    const QString id2 = QStringLiteral("tarn.002");

    // An empty id is answered with 5, which keeps it apart from an unknown id, answered with 2.
    EXPECT_EQ(serverState(QString()).first, 5);
    EXPECT_EQ(serverState(id1), qMakePair(2, QString()));
    EXPECT_EQ(closeServer(id1), 2);

    EXPECT_EQ(connectServer(id1, server(QStringLiteral("127.0.0.1"))), 1);
    EXPECT_TRUE(deviceConnected(id1));
    EXPECT_EQ(serverState(id1).first, 1);
    // The same id keeps the connection and its first address.
    EXPECT_EQ(connectServer(id1, server(QStringLiteral("127.0.0.15"))), 1);
    QString address;
    // The connection is read on the network thread, where it is used. The address is captured by
    // reference and read right afterwards, so the call must not return before the function has
    // run.
    t->onNetworkThread([&] { address = t->manager()->currentConnection()->server().address; });
    EXPECT_EQ(address, QStringLiteral("127.0.0.1"));
    // An empty id makes no connection and leaves the current one.
    EXPECT_EQ(connectServer(QString(), server(QStringLiteral("127.0.0.15"))), 1);
    EXPECT_EQ(serverState(id1).first, 1);

    // Another id replaces it; the old id is no longer the current one.
    EXPECT_EQ(connectServer(id2, server(QStringLiteral("127.0.0.1"))), 1);
    EXPECT_FALSE(deviceConnected(id1));
    // The replacement is complete when the command returns, so neither this nor the check before
    // it has to wait.
    EXPECT_TRUE(deviceConnected(id2));
    EXPECT_EQ(serverState(id1).first, 2);
    EXPECT_EQ(closeServer(id1), 2);
    // The current connection is never listed nor stored.
    EXPECT_TRUE(listedStates().isEmpty());
    EXPECT_FALSE(QSettings(iniPath(), QSettings::IniFormat)
                     .childGroups()
                     .contains(QStringLiteral("TarnConnectionManager.tarn.002")));

    // A listed id wins over the equal current id: the listed recorder has no
    // address, so its state stays empty while the current one is connecting.
    EXPECT_EQ(setServer(id2, server(QString())).first, 1);
    // The code 1 with an empty state can only belong to the listed recorder; without a listed
    // match an unknown id would have given 2.
    EXPECT_EQ(serverState(id2), qMakePair(1, QString()));
    EXPECT_EQ(delServer(id2), 1);
    // Deleting the listed recorder leaves the current connection of the same id untouched, and its
    // state becomes visible again. It is polled because connecting goes on in the background.
    ASSERT_TRUE(kivtest::waitUntil([&] { return !serverState(id2).second.isEmpty(); }, 3000));

    EXPECT_EQ(closeServer(id2), 1);
    EXPECT_EQ(serverState(id2).first, 2);

    // A profile change ends the current connection too.
    EXPECT_EQ(connectServer(id1, server(QStringLiteral("127.0.0.1"))), 1);
    ASSERT_TRUE(t->disconnectProfile());
    EXPECT_FALSE(deviceConnected(id1));
    ASSERT_TRUE(t->connectProfile());
    // Since the current connection is not stored, opening the profile again does not bring it
    // back.
    EXPECT_EQ(serverState(id1).first, 2);
}

// Each call gives the complete list: connections are kept, replaced or dropped by comparing it
// with the ones there are. A relayed recorder is the exception, as it is rebuilt even when its
// record is unchanged.
TEST_F(QTarnConnectionManagerTest, MatchedConnectionsFollowTheGivenList)
{
    start();
    const QString plain = QStringLiteral("tarn.010");
    const QString relay = QStringLiteral("tarn.011");
    const QTarnServer plainServer = server(QStringLiteral("127.0.0.1"));
    const QTarnServer relayServer = server(QStringLiteral("@127.0.0.1@dvr@3"));

    EXPECT_EQ(connectServers({plain, relay}, {plainServer, relayServer}), 1);
    QTarnGetServerStates2Response states = matchedStates();
    QStringList ids = states.ids;
    // Sorted first, so the test does not depend on the order in which matched ids are reported.
    ids.sort();
    EXPECT_EQ(ids, (QStringList {plain, relay}));
    EXPECT_EQ(states.serverStates.size(), 2);
    // Matched connections are not listed.
    EXPECT_TRUE(listedStates().isEmpty());

    QIfPtr<IfDeviceInfo> plainInfo, relayInfo;
    ASSERT_TRUE(t->app()->deviceManager()->deviceInfo(plain, plainInfo.put()));
    ASSERT_TRUE(t->app()->deviceManager()->deviceInfo(relay, relayInfo.put()));
    ConnectionCounter plainChanges, relayChanges;
    QCoreCallback callbacks;
    // Attached after the first connectServers() call, so the connections made there are not
    // counted and both counters start at 0.
    callbacks.connect(plainInfo->changeNotify(), &plainChanges, &ConnectionCounter::onChange);
    callbacks.connect(relayInfo->changeNotify(), &relayChanges, &ConnectionCounter::onChange);

    // The same list again keeps the plain connection and rebuilds the relayed one.
    EXPECT_EQ(connectServers({plain, relay}, {plainServer, relayServer}), 1);
    EXPECT_EQ(plainChanges.changes, 0);
    // One disconnect and one connect, which is one complete rebuild.
    EXPECT_EQ(relayChanges.changes, 2);
    // Another record for the same id replaces that connection.
    EXPECT_EQ(connectServers({plain, relay}, {server(QStringLiteral("127.0.0.1"), 2), relayServer}),
              1);
    // The count was still 0 after the repeated list, so the 2 comes from the changed port alone.
    EXPECT_EQ(plainChanges.changes, 2);

    // An id beyond the records keeps its connection; a dropped id loses its
    // connection, its device description and its settings sub-group.
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        // Plants a camera group for the relayed recorder, so that there is something to remove
        // when its id is dropped.
        ini.setValue(QStringLiteral("TarnConnectionManager.tarn.011.camera0/codec"), 2);
    }
    // Two ids and no records: tarn.010 keeps its connection, tarn.012 has none to keep and no
    // record to make one from, and tarn.011 is dropped for not being named.
    EXPECT_EQ(connectServers({plain, QStringLiteral("tarn.012")}, {}), 1);
    states = matchedStates();
    EXPECT_EQ(states.ids, QStringList {plain});
    EXPECT_FALSE(t->app()->deviceManager()->deviceNames().contains(relay));
    EXPECT_FALSE(t->app()->deviceManager()->deviceNames().contains(QStringLiteral("tarn.012")));
    {
        // Matching by prefix covers the recorder's own group as well as the groups of its cameras.
        QSettings ini(iniPath(), QSettings::IniFormat);
        for (const QString &group : ini.childGroups())
            EXPECT_FALSE(group.startsWith(QStringLiteral("TarnConnectionManager.tarn.011")))
                << group.toStdString();
    }

    // An empty list is a valid request and drops the remaining connection together with its device
    // description.
    EXPECT_EQ(connectServers({}, {}), 1);
    EXPECT_TRUE(matchedStates().ids.isEmpty());
    EXPECT_FALSE(t->app()->deviceManager()->deviceNames().contains(plain));
}

} // namespace
