#include "tools/kivhost/qkivhostscript.h"

#include "tests/support/kivtest.h"
#include "tools/tarnsim/tarnsim.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

namespace {

struct Streams
{
    QString outText;
    QString errText;
    QTextStream out {&outText};
    QTextStream err {&errText};
};

// Every number is checked before anything runs: out of range, not finite or
// too long for the timer is refused with a message naming the range.
TEST(QKivHostScriptTest, NumbersOutOfTheirRangeAreRefused)
{
    const struct
    {
        QStringList arguments;
        bool accepted;
    } cases[] = {
        {{"--run-seconds", "2147483"}, true},
        {{"--run-seconds", "0.5"}, true},
        {{"--run-seconds", "2147484"}, false},
        {{"--run-seconds", "inf"}, false},
        {{"--run-seconds", "nan"}, false},
        {{"--run-seconds", "-1"}, false},
        {{"--stream", "2"}, true},
        {{"--stream", "99"}, false},
        {{"--stream", "-1"}, false},
        {{"--camera", "0"}, true},
        {{"--camera", "31"}, true},
        {{"--camera", "-1"}, false},
        {{"--camera", "32"}, false},
        {{"--camera", "x"}, false},
        {{"--output", "99", "on"}, false},
        {{"--output", "1", "on"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        Streams streams;
        QKivHostScript script(streams.out, streams.err);
        EXPECT_EQ(script.parseArguments(c.arguments), c.accepted);
        streams.err.flush();
        EXPECT_EQ(streams.errText.isEmpty(), c.accepted) << streams.errText.toStdString();
    }

    // The same in a script file's lines.
    Streams streams;
    QKivHostScript script(streams.out, streams.err);
    EXPECT_FALSE(script.parseScript(QStringLiteral("stream 1\nrun-seconds inf\n"),
                                    QStringLiteral("s.txt")));
    streams.err.flush();
    EXPECT_TRUE(streams.errText.startsWith(QStringLiteral("s.txt:2: run-seconds")))
        << streams.errText.toStdString();
}

TEST(QKivHostScriptTest, StatisticsIsACommandLineFlagOnly)
{
    Streams streams;
    QKivHostScript script(streams.out, streams.err);
    EXPECT_TRUE(script.parseArguments({"--statistics", "--run-seconds", "1"}));
    EXPECT_EQ(script.commands().size(), 1); // nothing to run for the flag
    EXPECT_TRUE(QKivHostScript::usage().contains(QStringLiteral("--statistics")));
    // Read from a script it would come too late for the control.
    EXPECT_FALSE(script.parseScript(QStringLiteral("statistics\n"), QStringLiteral("s.txt")));
}

// Commands that act on the recorder's objects or streams fail without a
// connection (exit status 1) instead of reporting success; nothing is loaded
// for them.
TEST(QKivHostScriptTest, CameraOutputAndStreamNeedAConnection)
{
    for (const QStringList &arguments :
         {QStringList {"--camera", "1"}, QStringList {"--output", "0", "on"},
          QStringList {"--stream", "1"}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        Streams streams;
        QKivHostScript script(streams.out, streams.err);
        ASSERT_TRUE(script.parseArguments(arguments + QStringList {"--module", "/nonexistent.so"}));
        EXPECT_EQ(script.run(), 1);
        streams.err.flush();
        EXPECT_TRUE(streams.errText.contains(QStringLiteral("not connected to a recorder")))
            << streams.errText.toStdString();
    }
}

// A snapshot the control did not save is explained by what went wrong: a file
// that cannot be written or has no image format, else no picture to save.
TEST(QKivHostScriptTest, AFailedSnapshotSaysWhatWentWrong)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString writable = dir.filePath(QStringLiteral("shot.png"));
    const QString missingFolder = dir.filePath(QStringLiteral("missing/shot.png"));
    const QString noFormat = dir.filePath(QStringLiteral("shot.nosuchformat"));
    const QString readOnly = dir.filePath(QStringLiteral("kept.png"));
    {
        QFile file(readOnly);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));

    EXPECT_EQ(QKivHostScript::snapshotFailure(writable),
              "snapshot: no picture of the current camera was saved to " + writable);
    EXPECT_FALSE(QFile::exists(writable)); // the check leaves nothing behind
    EXPECT_TRUE(QKivHostScript::snapshotFailure(missingFolder)
                    .startsWith("snapshot: " + missingFolder + " could not be written: "));
    EXPECT_EQ(QKivHostScript::snapshotFailure(noFormat),
              "snapshot: " + noFormat + " names no image format the control can write");
    if (QFileInfo(readOnly).isWritable()) // run as a user whom permissions do not bind
        return;
    EXPECT_TRUE(QKivHostScript::snapshotFailure(readOnly)
                    .startsWith("snapshot: " + readOnly + " could not be written: "));
    QFile kept(readOnly);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

// The control module that the build puts beside the programs.
const QString HostScriptControlModule = QStringLiteral(KIV_PROGRAM_DIR "/libkiv_axcontrol.so");

class QKivHostScriptWindowTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        // The control keeps its logs and settings under the home folder.
        m_home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(path()));
        sim.setUser(QStringLiteral("admin"), QStringLiteral("secret"));
        ASSERT_TRUE(sim.start());
    }

    void TearDown() override
    {
        sim.stop();
        qputenv("HOME", m_home);
    }

    TarnSim sim;
    QByteArray m_home;
};

// Closing the window ends the run where it waits, as its last command would:
// run() answers 0, no further command runs (the one that follows would fail
// with 1), and the control goes with the script. The window is closed once
// the command has begun waiting: the wait of run-seconds, and the connect
// waiting for "Connected" (no dialog of the control is up then).
TEST_F(QKivHostScriptWindowTest, ClosingTheWindowEndsTheRunWhereItWaits)
{
    // Only a guard: a run that closing does not end goes on this long.
    const QString guardSeconds = QString::number(60 * kivtest::timeScale());
    const struct
    {
        const char *what;
        QStringList arguments;
        QString begunWaiting;
    } cases[] = {
        {"a wait", {"--run-seconds", guardSeconds}, QStringLiteral("running for")},
        {"a connect under way",
         {"--connect", "127.0.0.1", QString::number(sim.port()), "admin", "secret"},
         QStringLiteral("connecting to")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Streams streams;
        QKivHostScript script(streams.out, streams.err);
        ASSERT_TRUE(script.parseArguments(c.arguments
                                          + QStringList {"--get", "noSuchProperty", "--module",
                                                         HostScriptControlModule}));
        bool closed = false;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (closed || !script.window() || !streams.outText.contains(c.begunWaiting)
                || QApplication::activeModalWidget())
                return;
            closed = true;
            script.window()->close();
        });
        closer.start();
        EXPECT_EQ(script.run(), 0);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(script.isStopped());
        EXPECT_TRUE(streams.outText.endsWith(QStringLiteral("stopped: the window was closed\n")))
            << streams.outText.toStdString();
        streams.err.flush();
        EXPECT_TRUE(streams.errText.isEmpty()) << streams.errText.toStdString();
    }
}

// A stopped run does not stay in a modal dialog that a call of the control
// waits in: the dialog is closed, and the call comes back.
TEST(QKivHostScriptTest, StoppingClosesAModalDialog)
{
    Streams streams;
    QKivHostScript script(streams.out, streams.err);
    QDialog dialog;
    dialog.setModal(true);
    bool guardFired = false;
    QTimer::singleShot(0, &dialog, [&] { script.stop(QStringLiteral("SIGTERM")); });
    // Only a guard against a dialog that stays.
    QTimer::singleShot(30000 * kivtest::timeScale(), &dialog, [&] {
        guardFired = true;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_FALSE(guardFired);
    streams.out.flush();
    EXPECT_EQ(streams.outText, QStringLiteral("stopped: SIGTERM\n"));
}

} // namespace
