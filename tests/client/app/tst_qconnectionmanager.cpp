/*
 * Drives the connection manager through connect, disconnect, failed logins, late reports and
 * sleep, and then tests the address type and the address book that stores such addresses. The
 * manager runs against fakes that write their calls into one shared list, while its signals go
 * into another, so the tests compare whole sequences instead of single flags. Plug-ins have to be
 * registered before the manager receives the application. The address book tests work on a real
 * kiv.ini in the test folder: they let a book go out of existence so that its file is written,
 * then read the file or open a second book on it.
 */
#include "client/app/qconnectionaddressbook.h"
#include "client/app/qconnectionmanager.h"
#include "client/app/qmessagecenter.h"
#include "client/app/qsettingsmanager.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/app/connfakes.h"
#include "core/app/qcoretaskscheduler2.h"
#include "tests/client/app/fakekiv.h"
#include "tests/core/fakeapp.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTimer>

#include <thread>

namespace {

// Holds the manager and everything it talks to. The order of the members matters: what is pointed
// to is declared before what points to it, so it is built earlier and destroyed later.
class ConnectionManagerTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        // The fakes are wired here, but setApplication is left to the tests, because they first
        // choose with withPlugins which plug-ins the manager will find.
        settings.setSettingsPath(path());
        core.services.connectionManager = &coreConnection;
        core.services.pluginManager = &plugins;
        kiv.setCore(&core);
        kiv.setGuiThread(&gui);
        kiv.setDealers(&dealer);
        kiv.setMessage(&messages);
        kiv.setCmdLine(&cmdLine);
        kiv.setLog(&log);
        manager.setErrorBox([this](const QString &text) { errorBoxes.append(text); });
        record();
    }

    void withPlugins(bool central, bool dvr)
    {
        // A plug-in that is not inserted stands for one that is not installed. The keys are the
        // manager's own constants, so its lookup and this table cannot drift apart.
        if (central)
            plugins.plugins.insert(QConnectionManager::CentralServerPlugin, &centralServer);
        if (dvr)
            plugins.plugins.insert(QConnectionManager::DvrControllerPlugin, &dvrController);
    }

    void record()
    {
        // Load, save and both state signals share one list, so their order relative to each other
        // can be checked. States appear as numbers: in the sequences below, 1 starts an attempt, 2
        // ends a successful one, 3 occurs while disconnecting and 0 is the final state.
        QObject::connect(&manager, &QConnectionManager::loadSettings,
                         [this] { events.append(QStringLiteral("load")); });
        QObject::connect(&manager, &QConnectionManager::saveSettings,
                         [this] { events.append(QStringLiteral("save")); });
        // The signal exists for bool and for ConnectionState, so qOverload must name the one that
        // is meant; a plain member pointer would be ambiguous.
        QObject::connect(&manager, qOverload<bool>(&QConnectionManager::connectionStateChanged),
                         [this](bool on) { events.append(on ? "connected" : "notConnected"); });
        QObject::connect(&manager,
                         qOverload<ConnectionState>(&QConnectionManager::connectionStateChanged),
                         [this](ConnectionState s) {
                             events.append(QStringLiteral("state%1").arg(int(s)));
                         });
        QObject::connect(&manager, &QConnectionManager::connectionStateMessage,
                         [this](const QString &text) { stateMessages.append(text); });
    }

    // The fakes below write here through a pointer, so this list has to be declared before them.
    QStringList calls;
    QStringList events;
    QStringList stateMessages;
    QStringList errorBoxes;
    QSettingsManager settings;
    QCoreTaskScheduler2 gui;
    connfake::CoreConnection coreConnection{&calls};
    connfake::PluginManager plugins;
    connfake::CentralConnection centralServer{&calls};
    connfake::DvrController dvrController{&calls};
    kivtest::FakeApp core;
    connfake::Dealer dealer;
    connfake::CmdLine cmdLine;
    clientcore::RecordingLog log;
    FakeKiv kiv;
    QMessageCenter messages{&kiv};
    // Declared last and therefore destroyed first, while the settings and fakes it was given still
    // exist.
    QConnectionManager manager{nullptr, &settings};
};

TEST_F(ConnectionManagerTest, DirectProfileOpensAndClosesInOrder)
{
    withPlugins(false, true);
    manager.setApplication(&kiv);

    // This form of connect turns an empty name into "default", which then serves as connection id,
    // as settings profile and as the name handed to the core.
    ASSERT_TRUE(manager.connect(QString(), QStringLiteral("Default connection")));
    // The load signal comes before connected, so listeners have been asked to load the profile
    // before they are told that the connection is up.
    EXPECT_EQ(events, QStringList({"state1", "load", "connected", "state2"}));
    // The controller starts before the core connects. Its first argument is kiv for a direct
    // profile and centralServer after a central login. The core entry ends in a space because the
    // login name is empty.
    EXPECT_EQ(calls, QStringList({"dvr.start kiv", "core.connect default "}));
    EXPECT_TRUE(manager.isConnected());
    EXPECT_EQ(manager.connectionId(), "default");
    EXPECT_EQ(manager.currentAddress().description, "Default connection");
    EXPECT_EQ(settings.profile(), "default");
    EXPECT_EQ(manager.lastErrorCode(), 0);

    // A second connect is refused without a signal.
    events.clear();
    EXPECT_FALSE(manager.connect(QStringLiteral("other"), QString()));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(manager.connectionId(), "default");

    // Sets the mark so that the check after disconnect can show it being cleared.
    manager.markNewAddress();
    calls.clear();
    ASSERT_TRUE(manager.disconnect());
    // Save is signalled before the state returns to 0. Once disconnect is done the settings have
    // no profile name any more, so a later save would have nothing to refer to.
    EXPECT_EQ(events, QStringList({"notConnected", "state3", "save", "state0"}));
    // The core is disconnected before the controller stops, the reverse of the opening order.
    EXPECT_EQ(calls, QStringList({"core.disconnect", "dvr.stop"}));
    EXPECT_EQ(manager.connectionState(), ConnectionState::Disconnected);
    EXPECT_TRUE(manager.connectionId().isEmpty());
    EXPECT_TRUE(settings.profile().isEmpty());
    EXPECT_FALSE(manager.isNewAddress());

    events.clear();
    EXPECT_FALSE(manager.disconnect());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ConnectionManagerTest, WorksWithoutAnyPlugin)
{
    manager.setApplication(&kiv);

    // Direct mode needs no plug-in.
    ASSERT_TRUE(manager.connect(QStringLiteral("site"), QStringLiteral("Site")));
    EXPECT_EQ(calls, QStringList({"core.connect site "}));
    ASSERT_TRUE(manager.disconnect());

    // A central-server profile fails at once, and the operator and the log
    // are told why.
    events.clear();
    calls.clear();
    // The host, port and login make this a central-server profile, while the call with only a name
    // and a description above is a direct one.
    EXPECT_FALSE(manager.connect(QStringLiteral("hq"), QStringLiteral("HQ"),
                                 QStringLiteral("server"), 4000, QStringLiteral("user"),
                                 QStringLiteral("secret")));
    // State 1 goes straight back to 0 with no load between, because the missing plug-in ends the
    // attempt before a step is taken.
    EXPECT_EQ(events, QStringList({"state1", "state0"}));
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_EQ(errorBoxes.size(), 1);
    // The operator sees the description, "HQ", whereas the log entry has the id, "hq", and the
    // plug-in key. The quotation marks are part of both texts.
    EXPECT_TRUE(errorBoxes[0].contains(QStringLiteral("central server"))) << qPrintable(errorBoxes[0]);
    EXPECT_TRUE(errorBoxes[0].contains(QStringLiteral("\"HQ\""))) << qPrintable(errorBoxes[0]);
    ASSERT_EQ(log.texts().size(), 1);
    EXPECT_TRUE(log.texts()[0].contains(QConnectionManager::CentralServerPlugin));
    EXPECT_TRUE(log.texts()[0].contains(QStringLiteral("\"hq\"")));
    // The accessors still describe the attempt.
    EXPECT_EQ(manager.connectionId(), "hq");
    EXPECT_EQ(manager.connectionAddress(), "server");
    EXPECT_EQ(manager.connectionPort(), 4000);
    EXPECT_TRUE(manager.isCentralServer());
}

TEST_F(ConnectionManagerTest, CentralLoginHandsOverToTheRecorderController)
{
    withPlugins(true, true);
    manager.setApplication(&kiv);

    ASSERT_TRUE(manager.connect(QStringLiteral("hq"), QStringLiteral("HQ"),
                                QStringLiteral("server"), 4000, QStringLiteral("user"),
                                QStringLiteral("secret")));
    // The login must come first: h1, h2 and the proxy in the controller's entry are not passed to
    // connect by the test, so they are known only from the central server.
    EXPECT_EQ(calls, QStringList({"central.login server 4000 user 0",
                                  "dvr.start centralServer h1 h2 proxy.host 7000",
                                  "core.connect hq user"}));
    EXPECT_EQ(stateMessages,
              QStringList({"Connecting ...", "Logging in ...", "Initializing ...", "Connected"}));
    EXPECT_EQ(events, QStringList({"state1", "load", "connected", "state2"}));
    EXPECT_EQ(manager.connectionPassword(), "secret");

    // The central server drops: reported to the operator, the client stays.
    centralServer.error = CentralServer::NetworkError;
    centralServer.detail = QStringLiteral("timeout");
    centralServer.report(CentralServer::Error);
    // The report need not have arrived when report() returns, so the test keeps polling for the
    // message instead of checking once.
    ASSERT_TRUE(kivtest::waitUntil([&] { return messages.messageCount() == 1; }, 2000));
    // The text is the error name, a line break and the server's detail. Only the end is compared,
    // which leaves open what stands in front.
    EXPECT_TRUE(messages.currentMessage().endsWith("Central Server: Network error !\r\ntimeout"));
    EXPECT_TRUE(manager.isConnected());
    // The code is kept although the connection stays up, so a non-zero value does not mean that
    // the manager is disconnected.
    EXPECT_EQ(manager.lastErrorCode(), CentralServer::NetworkError);

    calls.clear();
    ASSERT_TRUE(manager.disconnect());
    // Closing runs the opening order backwards, so the central session outlasts the controller and
    // the core connection that were started after it.
    EXPECT_EQ(calls, QStringList({"core.disconnect", "dvr.stop", "central.logout"}));
}

TEST_F(ConnectionManagerTest, ProxyFlagOffHandsOverNoProxy)
{
    withPlugins(true, true);
    manager.setApplication(&kiv);
    // The three flags are server, domain and proxy. With the domain flag on, the address counts as
    // complete without a login and password, so both can stay empty here.
    QConnectionAddress address(QStringLiteral("hq"), QStringLiteral("server"), 4000, QString(),
                               QString(), QString(), QString(), true, true, false);
    ASSERT_TRUE(manager.connect(address));
    // An empty proxy host leaves two spaces in a row, and the port becomes 0. The hosts h1 and h2
    // are passed on as before.
    EXPECT_TRUE(calls.contains("dvr.start centralServer h1 h2  0"));
}

TEST_F(ConnectionManagerTest, FailedCentralLoginShowsTheErrorAndLogsOut)
{
    withPlugins(true, true);
    manager.setApplication(&kiv);
    // Connecting is reported before Error, so the manager has to wait beyond the first report to
    // learn the outcome.
    centralServer.loginStates = {CentralServer::Connecting, CentralServer::Error};
    centralServer.detail = QStringLiteral("denied");

    struct Case
    {
        int code;
        QString login;
        QString password;
        QVariant option; // the local configuration password option, when set
        QString text;
    };
    // A failure text is a first line chosen by the error code, a line break and the server's
    // detail. A code without a text of its own, such as 9 below, leaves the first line empty, and
    // the box begins with the break.
    const QString required = QStringLiteral("Authorization required !\r\ndenied");
    const QString refused =
        QStringLiteral("Authorization error ! Contact your network administrator.\r\ndenied");
    // Code 2 has two texts. "Required" appears only if the login is localConfiguration and the
    // password equals the local option, or a built-in value while that option is not set. Once the
    // option is "changed", the built-in value gives "refused" and "changed" gives "required". The
    // choice affects the text alone: connect returns false for every row.
    const QVector<Case> cases = {
        {1, "user", "pw", {}, "Network error !\r\ndenied"},
        {2, "localConfiguration", "dadudeduzi", {}, required},
        {2, "localConfiguration", "other", {}, refused},
        {2, "user", "dadudeduzi", {}, refused},
        {2, "localConfiguration", "dadudeduzi", QStringLiteral("changed"), refused},
        {2, "localConfiguration", "changed", QStringLiteral("changed"), required},
        {3, "user", "pw", {}, "User blocked ! Contact your network administrator.\r\ndenied"},
        {9, "user", "pw", {}, "\r\ndenied"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        centralServer.error = c.code;
        // Without this, the option set by one row would still be in force for the next, and the
        // row with code 3 would run with "changed".
        cmdLine.table.clear();
        if (c.option.isValid())
            cmdLine.table.insert(QConnectionManager::LocalConfigurationPasswordOption, c.option);
        errorBoxes.clear();
        calls.clear();
        events.clear();
        EXPECT_FALSE(manager.connect(QStringLiteral("hq"), QString(), QStringLiteral("server"),
                                     4000, c.login, c.password));
        EXPECT_EQ(errorBoxes, QStringList({c.text}));
        // A failed login is still followed by a logout, and the core is never asked to connect.
        EXPECT_TRUE(calls.contains("central.logout"));
        EXPECT_FALSE(calls.contains("core.connect hq " + c.login));
        EXPECT_EQ(events, QStringList({"state1", "state0"}));
        EXPECT_EQ(manager.lastErrorCode(), c.code);
        EXPECT_EQ(manager.connectionId(), "hq");
    }

    // The next connect starts with no error.
    centralServer.loginStates = {CentralServer::Connected};
    ASSERT_TRUE(manager.connect(QStringLiteral("hq"), QString(), QStringLiteral("server"), 4000,
                                QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_EQ(manager.lastErrorCode(), 0);
}

TEST_F(ConnectionManagerTest, IncompleteCentralAddressIsCompletedByTheOperator)
{
    withPlugins(true, false);
    manager.setApplication(&kiv);

    // Without a form, or when the operator cancels it, the connect fails
    // without a message.
    EXPECT_FALSE(manager.connect(QStringLiteral("hq"), QString(), QStringLiteral("server"), 0,
                                 QStringLiteral("u"), QStringLiteral("p")));
    QStringList edited;
    // The editor changes the address in place and returns whether the operator accepted it. The
    // list of names proves that it was asked exactly once.
    manager.setAddressEditor([&](QConnectionAddress &address) {
        edited.append(address.name);
        return false;
    });
    EXPECT_FALSE(manager.connect(QStringLiteral("hq"), QString(), QStringLiteral("server"), 0,
                                 QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_EQ(edited, QStringList({"hq"}));
    // Accepted but still incomplete.
    manager.setAddressEditor([](QConnectionAddress &) { return true; });
    // Accepting is not enough. The address is checked again after the editor returns, and with the
    // port still 0 the connect ends there.
    EXPECT_FALSE(manager.connect(QStringLiteral("hq"), QString(), QStringLiteral("server"), 0,
                                 QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_FALSE(calls.contains("central.login server 0 u 0"));
    EXPECT_TRUE(errorBoxes.isEmpty());

    manager.setAddressEditor([](QConnectionAddress &address) {
        address.port = 4100;
        return true;
    });
    ASSERT_TRUE(manager.connect(QStringLiteral("hq"), QString(), QStringLiteral("server"), 0,
                                QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_TRUE(calls.contains("central.login server 4100 u 0"));
    // The manager keeps the edited address, not the one passed to connect: port 0 went in and 4100
    // is current.
    EXPECT_EQ(manager.currentAddress().port, 4100);
}

TEST_F(ConnectionManagerTest, DisconnectAbortsALoginInProgress)
{
    withPlugins(true, false);
    manager.setApplication(&kiv);
    // With Connecting as the only report, the login neither succeeds nor fails, so connect goes on
    // waiting until something else ends it.
    centralServer.loginStates = {CentralServer::Connecting};

    bool aborted = false;
    // A zero timer fires as soon as events are processed. That happens inside connect while it
    // waits, so this code runs in the middle of the login.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(manager.connectionState(), ConnectionState::Connecting);
        // A second connect during the login is refused.
        EXPECT_FALSE(manager.connect(QStringLiteral("x"), QString()));
        // This call is nested in the waiting connect. It returns true here, and the outer connect
        // then returns false.
        aborted = manager.disconnect();
    });
    EXPECT_FALSE(manager.connect(QStringLiteral("hq"), QString(), QStringLiteral("server"), 4000,
                                 QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_TRUE(aborted);
    // The server reported no error before the abort, so the box shows this general text without a
    // detail line.
    EXPECT_EQ(errorBoxes, QStringList({"Unknown error !"}));
    EXPECT_EQ(manager.connectionState(), ConnectionState::Disconnected);
    EXPECT_EQ(stateMessages.last(), "Disconnected");
}

TEST_F(ConnectionManagerTest, StaleReportOfAFailedAttemptDoesNotEndTheNextLogin)
{
    withPlugins(true, false);
    manager.setApplication(&kiv);
    centralServer.loginStates = {CentralServer::Connecting, CentralServer::Error};
    EXPECT_FALSE(manager.connect(QStringLiteral("hq"), QString(), QStringLiteral("server"), 4000,
                                 QStringLiteral("u"), QStringLiteral("p")));
    // The logout's report is still queued when the operator tries again.
    centralServer.loginStates = {};
    // The empty script sends nothing by itself, so only this report, 50 ms later, can complete the
    // second login. If the leftover report of the first attempt were taken as an answer, connect
    // would return false before the timer fires.
    QTimer::singleShot(50, [&] { centralServer.report(CentralServer::Connected); });
    EXPECT_TRUE(manager.connect(QStringLiteral("hq"), QString(), QStringLiteral("server"), 4000,
                                QStringLiteral("u"), QStringLiteral("p")));
    // The one box belongs to the first attempt; a second one would mean that the old report was
    // shown as a new failure.
    EXPECT_EQ(errorBoxes.size(), 1);
}

TEST_F(ConnectionManagerTest, NotificationsFromAnotherThreadReachTheGuiThread)
{
    withPlugins(true, false);
    manager.setApplication(&kiv);
    // No scripted reports, so the two sent by the worker are the only ones that can end the login.
    centralServer.loginStates = {};
    QTimer::singleShot(0, [&] {
        std::thread worker([&] {
            centralServer.report(CentralServer::Connecting);
            centralServer.report(CentralServer::Connected);
        });
        // Joining blocks the GUI thread until both reports are made. They can be handled there
        // only afterwards, so they must be queued and keep their order. It also keeps the objects
        // captured by reference alive for the worker.
        worker.join();
    });
    ASSERT_TRUE(manager.connect(QStringLiteral("hq"), QString(), QStringLiteral("server"), 4000,
                                QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_EQ(stateMessages, QStringList({"Connecting ...", "Connected"}));
}

TEST_F(ConnectionManagerTest, ReleaseCoreForgetsThePlugins)
{
    withPlugins(true, true);
    manager.setApplication(&kiv);
    manager.releaseCore();

    // A later report reaches nobody; central profiles are no longer offered.
    centralServer.report(CentralServer::Error);
    // Gives a queued report the chance to arrive; without it the empty list would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(stateMessages.isEmpty());
    EXPECT_FALSE(manager.connect(QStringLiteral("hq"), QString(), QStringLiteral("server"), 4000,
                                 QStringLiteral("u"), QStringLiteral("p")));
    calls.clear();
    ASSERT_TRUE(manager.connect(QStringLiteral("site"), QString()));
    // There is no dvr.start although the controller is still in the fake's table, so the manager
    // does not look plug-ins up again after releaseCore.
    EXPECT_EQ(calls, QStringList({"core.connect site "}));
}

TEST_F(ConnectionManagerTest, SleepAndWake)
{
    manager.setApplication(&kiv);

    // A wake without a sleep connects the empty direct address: the settings
    // manager keeps no profile.
    manager.onSysWake();
    // Unlike connect with an empty name, waking leaves the id empty and does not turn it into
    // "default".
    EXPECT_TRUE(manager.isConnected());
    EXPECT_TRUE(manager.connectionId().isEmpty());
    EXPECT_TRUE(settings.profile().isEmpty());
    // Needed before the next step, because a connect while connected is refused.
    ASSERT_TRUE(manager.disconnect());

    ASSERT_TRUE(manager.connect(QStringLiteral("site"), QStringLiteral("Site")));
    // Sleep closes the connection but its address is remembered, and the wake below opens it again
    // under the same profile.
    manager.onSysSleep();
    EXPECT_FALSE(manager.isConnected());
    manager.onSysWake();
    EXPECT_TRUE(manager.isConnected());
    EXPECT_EQ(manager.connectionId(), "site");
    EXPECT_EQ(settings.profile(), "site");
}

// ---------------------------------------------------------------------------

TEST(ConnectionAddressTest, VariantFormAndCompleteness)
{
    const QConnectionAddress full(QStringLiteral("hq"), QStringLiteral("server"), 4000,
                                  QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("HQ"),
                                  QStringLiteral(":/hq.png"), true, false, false);
    const QVariantHash form = full.toVariant().toHash();
    // One key for each constructor argument, with the name stored as "id". A field added to the
    // address changes this number and the stored form.
    EXPECT_EQ(form.size(), 10);
    EXPECT_EQ(form.value("id").toString(), "hq");
    EXPECT_EQ(form.value("port").toInt(), 4000);

    QConnectionAddress back;
    back.fromVariant(full.toVariant());
    // Compared as variants because == on addresses looks at the name alone and would miss a lost
    // port or flag.
    EXPECT_EQ(back.toVariant(), full.toVariant());
    // A map read back from an ini file may be a QVariantMap.
    QVariantMap map;
    for (auto it = form.begin(); it != form.end(); ++it)
        map.insert(it.key(), it.value());
    QConnectionAddress fromMap;
    fromMap.fromVariant(map);
    EXPECT_EQ(fromMap.toVariant(), full.toVariant());

    // Missing keys read as empty, 0 or false: proxy too.
    QConnectionAddress sparse;
    sparse.fromVariant(QVariantHash{{"id", "x"}});
    EXPECT_EQ(sparse.name, "x");
    EXPECT_FALSE(sparse.proxy);
    EXPECT_EQ(sparse.port, 0);
    // A new address has the proxy on, so the false above was set by fromVariant and is not a field
    // left untouched.
    EXPECT_TRUE(QConnectionAddress().proxy);

    // Equality compares names only.
    QConnectionAddress renamed = full;
    renamed.port = 1;
    EXPECT_EQ(renamed, full);
    // "hq" and "HQ" are different names: the comparison is case-sensitive.
    renamed.name = "HQ";
    EXPECT_NE(renamed, full);

    struct Case
    {
        bool server;
        QString host;
        int port;
        QString login;
        QString password;
        bool domain;
        bool complete;
    };
    // A direct address is complete even when empty. A central one needs a host, a port above 0,
    // and both login and password unless the domain flag is set; -1 is refused just like 0.
    const QVector<Case> cases = {
        {false, "", 0, "", "", false, true},  {true, "h", 1, "u", "p", false, true},
        {true, "", 1, "u", "p", false, false}, {true, "h", 0, "u", "p", false, false},
        {true, "h", -1, "u", "p", false, false}, {true, "h", 1, "", "p", false, false},
        {true, "h", 1, "u", "", false, false},  {true, "h", 1, "", "", true, true},
    };
    for (const Case &c : cases) {
        QConnectionAddress a(QStringLiteral("n"), c.host, c.port, c.login, c.password, QString(),
                             QString(), c.server, c.domain, true);
        EXPECT_EQ(a.isComplete(), c.complete) << c.host.toStdString() << " " << c.port;
    }
}

// Runs address books on a kiv.ini in the test folder. The file exists beforehand only if a test
// calls store, and otherwise the book starts out new.
class AddressBookTest : public kivtest::TempDir
{
protected:
    void SetUp() override { settings.setSettingsPath(path()); }

    static QConnectionAddress entry(const QString &name, const QString &password = QString())
    {
        // The description is the name in upper case, so a saved "a2" must come back with "A2".
        return QConnectionAddress(name, QStringLiteral("host"), 4000, QStringLiteral("user"),
                                  password, name.toUpper(), QString(), true, false, true);
    }

    void store(const QList<QConnectionAddress> &addresses, const QVariant &version)
    {
        // This local object writes the file when it is destroyed, so the list is on disk by the
        // time store returns.
        QSettings file(path() + "/kiv.ini", QSettings::IniFormat);
        file.beginGroup("connectionAddressBook");
        QVariantList list;
        for (const QConnectionAddress &a : addresses)
            list.append(a.toVariant());
        file.setValue("addressList", list);
        // An invalid version leaves the key out altogether, which is how the tests below get an
        // unversioned list.
        if (version.isValid())
            file.setValue("version", version);
    }

    QStringList names(const QConnectionAddressBook &book) const
    {
        QStringList out;
        for (int i = 0; i < book.count(); ++i)
            out.append(book.address(i).name);
        return out;
    }

    QSettingsManager settings;
    connfake::Dealer dealer;
};

TEST_F(AddressBookTest, EditingSavesAndSignalsOnlySuccessfulChanges)
{
    // Held by pointer so that the book can be destroyed halfway through and its file examined.
    auto book = std::make_unique<QConnectionAddressBook>();
    book->init(&settings, &dealer);
    EXPECT_EQ(book->objectName(), "connectionAddressBook");
    int changes = 0;
    QObject::connect(book.get(), &QConnectionAddressBook::addressListChanged, [&] { ++changes; });

    EXPECT_TRUE(book->addAddress(entry("a", "secret")));
    EXPECT_TRUE(book->addAddress(entry("b")));
    EXPECT_TRUE(book->addAddress(entry("c")));
    EXPECT_FALSE(book->addAddress(entry("b")));
    EXPECT_EQ(changes, 3);

    EXPECT_FALSE(book->setAddress(0, entry("b"))); // name of another entry
    // With three entries the valid indexes are 0 to 2; index 3 is refused and does not append.
    EXPECT_FALSE(book->setAddress(3, entry("d")));
    EXPECT_TRUE(book->setAddress(0, entry("a2", "secret")));
    EXPECT_FALSE(book->removeAddress(-1));
    EXPECT_FALSE(book->moveAddress(0, 3));
    // The entry is taken out and inserted at the target: a2, b, c becomes c, a2, b.
    EXPECT_TRUE(book->moveAddress(2, 0));
    EXPECT_EQ(names(*book), QStringList({"c", "a2", "b"}));
    EXPECT_TRUE(book->removeAddress(2));
    // Three additions, one replacement, one move and one removal make 6. The refused calls signal
    // nothing.
    EXPECT_EQ(changes, 6);

    EXPECT_EQ(book->indexOf("a2"), 1);
    EXPECT_EQ(book->indexOf("missing"), -1);
    // An index out of range yields a default address, known by its empty name and its proxy flag
    // being on.
    EXPECT_TRUE(book->address(-1).name.isEmpty());
    EXPECT_TRUE(book->address(-1).proxy);
    EXPECT_EQ(book->address(1).password, "secret"); // kept in memory

    book.reset(); // closes the settings object, writing the file

    QFile raw(path() + "/kiv.ini");
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Searches the raw bytes, so the password would be found under whatever key it was written.
    EXPECT_FALSE(raw.readAll().contains("secret"));

    QConnectionAddressBook again;
    again.init(&settings, &dealer);
    EXPECT_EQ(names(again), QStringList({"c", "a2"}));
    EXPECT_EQ(again.address(1).description, "A2");
    EXPECT_TRUE(again.address(1).password.isEmpty());
    QSettings file(path() + "/kiv.ini", QSettings::IniFormat);
    EXPECT_EQ(file.value("connectionAddressBook/version").toInt(), 1);
}

TEST_F(AddressBookTest, LoadDropsDuplicatesAndPurgesStoredPasswords)
{
    // Two entries are named "a", and only the first has a password, so the check below can tell
    // which of them was kept.
    store({entry("a", "clear"), entry("b"), entry("a")}, QVariant());
    {
        // The inner block ends the life of the book, so its file is written before it is read.
        QConnectionAddressBook book;
        book.init(&settings, &dealer);
        EXPECT_EQ(names(book), QStringList({"a", "b"}));
        EXPECT_EQ(book.address(0).password, "clear");
    }
    QFile raw(path() + "/kiv.ini");
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // No entry was edited here: loading an unversioned list is enough to have it written back
    // without passwords and with a version.
    EXPECT_FALSE(raw.readAll().contains("clear"));
    QSettings file(path() + "/kiv.ini", QSettings::IniFormat);
    EXPECT_EQ(file.value("connectionAddressBook/version").toInt(), 1);
}

TEST_F(AddressBookTest, NewBookOfTheSampleDealerGetsTheSampleEntry)
{
    dealer.dealerName = QConnectionAddressBook::SampleDealer;
    {
        QConnectionAddressBook book;
        book.init(&settings, &dealer);
        EXPECT_EQ(names(book), QStringList({QConnectionAddressBook::sampleAddress().name}));
        EXPECT_TRUE(book.address(0).password.isEmpty());
    }
    // Saved with a version: the sample is not added again.
    {
        QConnectionAddressBook book;
        book.init(&settings, &dealer);
        // Leaves an empty list that has a version. The third book must take it as saved, not as
        // new, and so stays at 0 entries.
        EXPECT_TRUE(book.removeAddress(0));
    }
    QConnectionAddressBook book;
    book.init(&settings, &dealer);
    EXPECT_EQ(book.count(), 0);
}

TEST_F(AddressBookTest, UnversionedListOfTheSampleDealerIsKept)
{
    dealer.dealerName = QConnectionAddressBook::SampleDealer;
    store({entry("a"), entry("b")}, QVariant());
    QConnectionAddressBook book;
    book.init(&settings, &dealer);
    // Without a version the sample entry is put in front of the stored ones and replaces none of
    // them.
    EXPECT_EQ(names(book),
              QStringList({QConnectionAddressBook::sampleAddress().name, "a", "b"}));
}

TEST_F(AddressBookTest, WithoutSettingsNothingIsLoaded)
{
    QConnectionAddressBook book;
    // init was not called, so there are no settings to read. Loading does nothing, yet the list
    // can still be edited in memory.
    book.load();
    EXPECT_EQ(book.count(), 0);
    EXPECT_TRUE(book.addAddress(entry("a")));
    EXPECT_EQ(book.count(), 1);
}

} // namespace
