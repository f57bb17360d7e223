// The recorder plug-in inside a whole core application, as the embedding
// control drives it: built in under "kiv", started, connected to a recorder
// with TarnConnectServer, polled with TarnGetServerState, stopped.

#include "plugins/tarn/qplugincoredevicetarn.h"

#include "core/app/ifconnectionmanager.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/assembly/qapp.h"
#include "core/app/qcorepluginmanager.h"
#include "core/messaging/qcmdwait.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifobjectproxy.h"
#include "messages/qtarnmessages.h"
#include "tools/tarnsim/tarnsim.h"

#include "tests/support/kivtest.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>

namespace {

// One log line cut at its " | " separators; the part before the first separator is not kept.
struct LogLine
{
    QString id;
    QString address;
    QString message;
};

// Reads log1.txt to log4.txt in number order, which the order check at the end of the test relies
// on. A line "a | b | c | d | e" gives id "b", address "c" and message "d | e", since a separator
// inside the message is put back.
QList<LogLine> readLog(const QString &folder)
{
    QList<LogLine> out;
    for (int i = 1; i <= 4; ++i) {
        QFile file(folder + QStringLiteral("/log%1.txt").arg(i));
        // The number of files is not fixed, so a missing one is passed over and does not fail the
        // test.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString &line :
             QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"))) {
            const QStringList parts = line.split(QStringLiteral(" | "));
            // Shorter lines are dropped, among them the empty piece after a final line break. The
            // message is not trimmed, so the comparisons below see it exactly as logged.
            if (parts.size() >= 4)
                out.append({parts.at(1).trimmed(), parts.at(2).trimmed(),
                            parts.mid(3).join(QStringLiteral(" | "))});
        }
    }
    return out;
}

// Makes a message by its interface id, or returns an empty pointer when the core cannot make one.
// The query takes a reference of its own, so the one that came with the creation is released here,
// whether or not the query succeeded.
template<class IfX> QIfPtr<IfX> create(IfApp *app)
{
    IfMsgBase *raw = nullptr;
    if (!app->ioManager()->create(IfX::IID, &raw) || !raw)
        return {};
    auto out = QIfPtr<IfX>::query(raw);
    raw->release();
    return out;
}

using QPluginCoreDeviceTarnTest = kivtest::TempDir;

// Goes through one whole life of the application first and checks the log only afterwards, because
// the expected lines include those of the shutdown.
TEST_F(QPluginCoreDeviceTarnTest, ConnectsToARecorderThroughTheCore)
{
    TarnSim sim;
    ASSERT_TRUE(sim.start());
    sim.setRecorderName(QStringLiteral("Hall"));
    const QString logs = path() + QStringLiteral("/logs");

    auto app = std::make_unique<QApp>(path(),
                                      QStringList {QStringLiteral("kiv_tarn_tests"),
                                                   QStringLiteral("-log_path"), logs,
                                                   QStringLiteral("-settings_path"), path()},
                                      false);
    // The plug-in is added before init(), so that it takes part in the core's own plug-in init and
    // start steps, which the log check expects.
    auto *plugin = new QPluginCoreDeviceTarn(QStringLiteral("kiv"));
    ASSERT_TRUE(static_cast<QCorePluginManager *>(app->pluginManager())->addPlugin(plugin));
    // Adding the plug-in alone does not make its messages available; the same call has to succeed
    // further down, after init() and the profile's connect.
    EXPECT_FALSE(create<IfTarnConnectServer>(app.get()));

    app->init();
    ASSERT_TRUE(app->connectionManager()->connect(QStringLiteral("default"), QString(), QString()));
    QIfPtr<IfObjectProxy> manager;
    ASSERT_TRUE(app->objectManager()->queryObject(
        QStringLiteral("object.TarnConnectionManager..kiv"), IfObjectProxy::IID,
        reinterpret_cast<void **>(manager.put())));

    auto connect = create<IfTarnConnectServer>(app.get());
    ASSERT_TRUE(connect);
    auto *request = static_cast<QTarnConnectServerRequest *>(connect->request());
    request->id = QStringLiteral("tarn.001");
    request->server.address = QStringLiteral("127.0.0.1");
    request->server.port = sim.port();
    request->server.login = QStringLiteral("admin");
    request->server.password = QStringLiteral("admin");
    manager->sendCommand(connect);
    // A successful answer to the command is not taken as proof of a connection, which is why the
    // state is polled below.
    ASSERT_TRUE(QCmdWait::execute(connect, app->log(), 2500));
    EXPECT_EQ(connect->resultCode(), 1);

    // The control's poll.
    QString state;
    QElapsedTimer timer;
    timer.start();
    // The time is checked between polls only, so a last poll begun just before 5000 ms may wait up
    // to 2500 ms more.
    while (state != QStringLiteral("Connected") && timer.elapsed() < 5000) {
        auto poll = create<IfTarnGetServerState>(app.get());
        static_cast<QTarnGetServerStateRequest *>(poll->request())->id = QStringLiteral("tarn.001");
        manager->sendCommand(poll);
        // A poll that times out or fails counts as "Unknown" and is tried again. The response is
        // read only after success.
        state = QCmdWait::execute(poll, app->log(), 2500) && poll->isSucceeded()
            ? static_cast<QTarnGetServerStateResponse *>(poll->response())->state
            : QStringLiteral("Unknown");
        if (state != QStringLiteral("Connected"))
            QThread::msleep(50);
    }
    EXPECT_EQ(state, QStringLiteral("Connected"));
    EXPECT_TRUE(app->deviceManager()->isConnected(QStringLiteral("tarn.001")));
    // The title has to come from the recorder: "Hall" is set nowhere but in the simulator.
    EXPECT_EQ(app->deviceManager()->deviceTitle(QStringLiteral("tarn.001")),
              QStringLiteral("Hall"));

    // Gives back the manager object while the application that owns the object manager still
    // exists.
    manager.clear();
    // As the client does when it goes: the profile closes before the core stops.
    ASSERT_TRUE(app->connectionManager()->disconnect());
    // The application is gone before the log is read, so the file can hold its last line, "Core
    // app stopped ...".
    app->exit();
    app.reset();
    sim.stop();

    QStringList core;
    QStringList network;
    QStringList connection;
    // Sorts the messages by source: the core's own lines have an empty id and the address "Core".
    // Lines from other sources are left out and cannot upset the checks.
    for (const LogLine &line : readLog(logs)) {
        if (line.id.isEmpty() && line.address == QStringLiteral("Core"))
            core << line.message;
        else if (line.id == QStringLiteral("TarnConnectionManager"))
            network << line.message;
        else if (line.id == QStringLiteral("tarn connection"))
            connection << line.message;
    }
    const QStringList sequence {
        QStringLiteral("> Init application"),
        QStringLiteral("> Starting core app ..."),
        QStringLiteral("> Plugins init"),
        QStringLiteral("> Network start"),
        QStringLiteral("> Plugins start"),
        QStringLiteral("> Core app started."),
        QStringLiteral("> load"),
        QStringLiteral("> save"),
        QStringLiteral("> Exit application"),
        QStringLiteral("> Stopping core app ..."),
        QStringLiteral("> Network exit"),
        QStringLiteral("> Plugins exit"),
        QStringLiteral("Core app stopped ..."),
    };
    // Each search starts just after the previous match: with a match at 4 the next begins at 5.
    // Other messages may lie in between, and a missing one leaves the start where it was, so the
    // rest are still checked.
    qsizetype at = 0;
    for (const QString &message : sequence) {
        const qsizetype found = core.indexOf(message, at);
        EXPECT_GE(found, 0) << "missing or out of order: " << message.toStdString();
        if (found >= 0)
            at = found + 1;
    }
    // This list must match completely, so a second init or exit line would fail, whereas the
    // connection may log other states besides the two looked for.
    EXPECT_EQ(network,
              (QStringList {QStringLiteral("Network plugin was initialized"),
                            QStringLiteral("Network plugin exited")}));
    EXPECT_TRUE(connection.contains(QStringLiteral("Connecting...")));
    EXPECT_TRUE(connection.contains(QStringLiteral("Connected")));
}

} // namespace
