/*
 * Tests the controller that turns edits of a recorder tree into commands posted to a plug-in. One
 * table, operations(), lists each edit with the command it sends and the text shown on failure,
 * and three tests run through it: with success, with three kinds of failure, and without
 * registered commands. A fake plug-in records what is posted and decides the result, while a
 * ModalDriver collects the message boxes. registerCommands() has to come before the edits, since
 * without it they post nothing. In the other direction, a change message from the plug-in has to
 * come out as a signal.
 */
#include "centralfakes.h"
#include "client/config/qdvrtreecontroller.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/messaging/qcmdutils.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/core/fakeapp.h"
#include "tests/support/kivtest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using centralfake::DvrController;
using layoutview::ModalDriver;

namespace {

// The values are picked to be recognised later: the password contains "secret" for the search of
// the log, and the port and the interval both travel in a changed form when the recorder is
// configured.
QDvrConfigData activeRecorder()
{
    QDvrConfigData record;
    record.id = QStringLiteral("tarn.0001");
    record.name = QStringLiteral("Gate");
    record.type = QDvrType::Active;
    record.address = QStringLiteral("10.0.0.5");
    record.port = 9000;
    record.backupPort = 4000;
    record.adminLogin = QStringLiteral("admin");
    record.adminPassword = QStringLiteral("a-secret");
    record.reportInterval = 9999;
    return record;
}

QStringList recorderFields(const QDvrConfigData &record)
{
    // The expected fields are read through the record's own description, so they follow it when a
    // field is added.
    return centralfake::recordFields(QDvrConfigData::recordDesc(), &record);
}

class DvrTreeControllerTest : public ::testing::Test
{
protected:
    DvrTreeControllerTest()
    {
        app.services.ioManager = &io;
        kiv.setCore(&app);
        kiv.setGuiThread(&gui);
        kiv.setLog(&log);
    }

    std::unique_ptr<QDvrTreeController> makeController(bool withPlugin = true)
    {
        // A null plug-in is a supported case: edits then fail with their own text instead of being
        // posted.
        return std::make_unique<QDvrTreeController>(&kiv, withPlugin ? &dvr : nullptr, &parent);
    }

    QIoManager io;
    kivtest::FakeApp app;
    QCoreTaskScheduler2 gui;
    clientcore::RecordingLog log;
    // Declared after the objects it is given pointers to, so it is destroyed before them.
    // Controllers are locals of the tests and go earlier still.
    FakeKiv kiv;
    DvrController dvr;
    QWidget parent;
};

// One edit of the tree: what it sends and what it says when that fails.
struct Operation
{
    const char *name;
    std::function<void(QDvrTreeController &)> run;
    GUID iid;
    QString typeName;
    QStringList fields; // "*" matches a new group id
    QString failure; // empty: a refusal is not reported
};

QList<Operation> operations()
{
    const QDvrConfigData record = activeRecorder();
    QCentralServerConfigData server;
    server.address = QStringLiteral("cs.example.org");
    server.port = 1234;
    server.password = QStringLiteral("cs-secret");
    // Fields left unset here, the password among them, are expected to travel as empty strings.
    QDvrUpdateData update;
    update.id = QStringLiteral("tarn.0001");
    update.name = QStringLiteral("Gate 2");
    update.address = QStringLiteral("10.0.0.6");
    update.port = 9100;
    update.backupPort = 4100;
    update.adminLogin = QStringLiteral("admin");

    // Fields stand in the order they are sent, each with a prefix for its kind of value.
    // Configuring and unconfiguring share one command: the first "b:" flag goes from 1 to 0, and
    // the server's values and the interval are cleared.
    return {
        {"addGroup", [](QDvrTreeController &c) { c.addGroup("group.root", "Cameras"); },
         IfCentralAddGroup::IID, "CentralAddGroup",
         {"*", "s:group.root", "s:Cameras"}, "Unable to add group: Cameras!"},
        {"renameGroup", [](QDvrTreeController &c) { c.renameGroup("group.a", "Yard"); },
         IfCentralRenameGroup::IID, "CentralRenameGroup", {"s:group.a", "s:Yard"},
         "Unable to change group name!"},
        {"removeGroup", [](QDvrTreeController &c) { c.removeGroup("group.a"); },
         IfCentralDelGroup::IID, "CentralDelGroup", {"s:group.a"}, "Unable to remove group!"},
        {"addDvr", [record](QDvrTreeController &c) { c.addDvr("group.a", record); },
         IfCentralAddDvr::IID, "CentralAddDvr",
         QStringList{"s:group.a", "i:0"} + recorderFields(record), "Unable to add DVR!"},
        {"updateDvr", [update](QDvrTreeController &c) { c.updateDvr(update); },
         IfCentralUpdateDvr::IID, "CentralUpdateDvr",
         {"s:tarn.0001", "s:Gate 2", "s:", "s:10.0.0.6", "i:9100", "i:4100", "s:admin", "s:",
          "s:", "s:"},
         "Unable to update DVR!"},
        {"removeDvr", [](QDvrTreeController &c) { c.removeDvr("tarn.0001"); },
         IfCentralDelDvr::IID, "CentralDelDvr", {"s:tarn.0001"}, "Unable to remove DVR!"},
        // 9999 minutes travel as 599940000 ms; port 9000 is configured on 9001.
        {"configureDvr",
         [record, server](QDvrTreeController &c) {
             // configureDvr() writes to the record it is given, and the captured one is const
             // here, so each run works on its own copy.
             QDvrConfigData copy = record;
             c.configureDvr(server, copy);
         },
         IfCentralConfigureDvr::IID, "CentralConfigureDvr",
         {"s:10.0.0.5", "i:9001", "s:admin", "s:a-secret", "b:1", "s:cs.example.org", "i:1234",
          "s:", "s:cs-secret", "s:", "b:0", "l:599940000"},
         "Unable to configure DVR!"},
        {"unconfigureDvr", [record](QDvrTreeController &c) { c.unconfigureDvr(record); },
         IfCentralConfigureDvr::IID, "CentralConfigureDvr",
         {"s:10.0.0.5", "i:9001", "s:admin", "s:a-secret", "b:0", "s:", "i:0", "s:", "s:", "s:",
          "b:0", "l:0"},
         QString()},
        {"moveElement", [](QDvrTreeController &c) { c.moveElement("tarn.0001", "group.b"); },
         IfCentralMoveElement::IID, "CentralMoveElement", {"s:tarn.0001", "s:group.b"},
         QString()},
    };
}

void expectFields(const QStringList &actual, const QStringList &expected)
{
    // Stops before the loop when the counts differ, as the loop reads both lists by the same
    // index. It leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << actual.join(QLatin1Char('|')).toStdString();
    // A new group gets a fresh id on each run, so only its form can be checked: "group." and 32
    // lowercase hex digits.
    static const QRegularExpression groupId(QStringLiteral("^s:group\\.[0-9a-f]{32}$"));
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (expected[i] == QStringLiteral("*"))
            EXPECT_TRUE(groupId.match(actual[i]).hasMatch()) << actual[i].toStdString();
        else
            EXPECT_EQ(actual[i], expected[i]) << "field " << i;
    }
}

TEST_F(DvrTreeControllerTest, EachEditSendsItsCommandAndSucceedsQuietly)
{
    centralfake::registerCommands(io);
    auto controller = makeController();
    for (const Operation &op : operations()) {
        SCOPED_TRACE(op.name);
        // Cleared for each edit, so the count of 1 below means that the edit sent exactly one
        // command.
        dvr.posted.clear();
        ModalDriver driver;
        op.run(*controller);
        ASSERT_EQ(dvr.posted.size(), 1);
        EXPECT_EQ(dvr.posted[0].iid, op.iid);
        EXPECT_EQ(dvr.posted[0].typeName, op.typeName);
        expectFields(dvr.posted[0].fields, op.fields);
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join('|').toStdString();
    }
    // The outcome goes to the application log, the passwords never do.
    const QString logged = log.texts().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral("Command 'CentralAddDvr'")));
    // Both test passwords, "a-secret" and "cs-secret", contain this word, so one search covers
    // them.
    EXPECT_FALSE(logged.contains(QStringLiteral("secret")));
}

TEST_F(DvrTreeControllerTest, FailuresAreReportedWithTheEditsText)
{
    centralfake::registerCommands(io);
    // Refused means the plug-in does not take the command, Failed that it takes it but reports a
    // failed result, and NoPlugin that there is nothing to post to.
    enum Mode { Refused, Failed, NoPlugin };
    for (Mode mode : {Refused, Failed, NoPlugin}) {
        dvr.accepts = mode != Refused;
        dvr.resultCode = mode == Failed ? QCmdResult::Failed : QCmdResult::Succeeded;
        auto controller = makeController(mode != NoPlugin);
        for (const Operation &op : operations()) {
            SCOPED_TRACE(std::string(op.name) + " mode " + std::to_string(mode));
            QStringList expected;
            if (mode == Failed) {
                // The command dialog's box: the text line, the result and the type.
                const QString caption = op.failure.isEmpty() ? QString() : op.failure + "\r\n";
                // A failed result is reported for each edit, even one without a text of its own.
                // removeDvr expects "Unable to remove DVR!", the error text and the type name on
                // three lines; moveElement expects only the last two.
                expected << caption + QCmdUtils::errorText(QCmdResult::Failed) + "\r\n( `"
                                + op.typeName + "` )";
            } else if (!op.failure.isEmpty()) {
                expected << op.failure;
            }
            ModalDriver driver;
            op.run(*controller);
            // No answers were queued, so each box that opens counts as unexpected. Comparing the
            // whole list also shows that there was no second box.
            EXPECT_EQ(driver.unexpected, expected);
        }
    }
}

TEST_F(DvrTreeControllerTest, WithoutTheCommandAnEditDoesNothing)
{
    // The plug-in is present but registerCommands() was not called, so no command can be made.
    // That case stays silent, unlike a missing plug-in.
    auto controller = makeController();
    for (const Operation &op : operations()) {
        SCOPED_TRACE(op.name);
        ModalDriver driver;
        op.run(*controller);
        EXPECT_TRUE(dvr.posted.isEmpty());
        EXPECT_TRUE(driver.seen.isEmpty());
    }
    QDvrConfigData record = activeRecorder();
    EXPECT_FALSE(controller->configureDvr(QCentralServerConfigData(), record));
    EXPECT_FALSE(controller->unconfigureDvr(record));
}

TEST_F(DvrTreeControllerTest, ConfiguringTakesTheServersIdAndTag)
{
    centralfake::registerCommands(io);
    auto controller = makeController();
    QDvrConfigData record = activeRecorder();
    EXPECT_TRUE(controller->configureDvr(QCentralServerConfigData(), record));
    // The record is passed by reference, and a successful reply overwrites its id and tag, so
    // "tarn.0001" becomes "tarn.server".
    EXPECT_EQ(record.id, QStringLiteral("tarn.server"));
    EXPECT_EQ(record.serverTag, QStringLiteral("<device/>"));

    // A failed configuration leaves the record as it was.
    dvr.resultCode = QCmdResult::Failed;
    QDvrConfigData failing = activeRecorder();
    {
        // Both failing calls open a message box that would wait for an answer, so a driver has to
        // be in place while they run.
        ModalDriver driver;
        EXPECT_FALSE(controller->configureDvr(QCentralServerConfigData(), failing));
        EXPECT_FALSE(controller->unconfigureDvr(failing));
    }
    EXPECT_EQ(failing.id, QStringLiteral("tarn.0001"));
    EXPECT_TRUE(failing.serverTag.isEmpty());

    // A passive recorder needs no configuration.
    dvr.posted.clear();
    QDvrConfigData passive = activeRecorder();
    passive.type = QDvrType::Passive;
    // The fake is still set to fail, so this can only succeed because no command is sent at all.
    EXPECT_TRUE(controller->configureDvr(QCentralServerConfigData(), passive));
    EXPECT_TRUE(dvr.posted.isEmpty());
    EXPECT_EQ(passive.id, QStringLiteral("tarn.0001"));
}

TEST_F(DvrTreeControllerTest, RecorderChangeMessagesBecomeSignals)
{
    auto controller = makeController();
    QStringList changed;
    QObject::connect(controller.get(), &QDvrTreeController::dvrChanged,
                     [&changed](const QString &id) { changed.append(id); });

    // Another kind of object first: it is ignored.
    QIfPtr<IfCmd> other(new centralfake::Command<QCentralEmptyRecord, QCentralEmptyRecord,
                                                 IfCentralDelDvr, nullptr>);
    // Sent ahead of the real message, so if it were wrongly passed on, its entry would show up in
    // the exact comparison below.
    dvr.changes.notify(other.get());
    QIfPtr<centralfake::DvrChangedMessage> message(new centralfake::DvrChangedMessage);
    static_cast<QCentralDvrChangedData *>(message->data())->dvrId = QStringLiteral("tarn.0007");
    dvr.changes.notify(message.get());
    // The signal may arrive only once events are processed, so the test waits for it.
    ASSERT_TRUE(kivtest::waitUntil([&] { return !changed.isEmpty(); }, 10000));
    EXPECT_EQ(changed, QStringList{QStringLiteral("tarn.0007")});

    // Once the controller is gone nothing reaches it.
    controller.reset();
    // The controller must have taken itself off the notifier when it was destroyed; otherwise this
    // call, or an event still queued from it, would reach a deleted object.
    dvr.changes.notify(message.get());
    QCoreApplication::processEvents();
}

} // namespace
