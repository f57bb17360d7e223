// The host program as a child process: its command line without a display,
// and its clean end on SIGTERM and SIGINT.

#include "tests/support/childprocess.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

#include <csignal>

namespace {

const QString HostProgramPath = QStringLiteral(KIV_PROGRAM_DIR "/kivhost");

// The usage, and a usage error with status 2, print where no display can be
// reached (xcb asked for, no DISPLAY): the command line is checked before the
// toolkit starts. Qt's own options, X11's among them, stay Qt's, as Qt takes
// them: with one or two dashes and with their values. "-display" is taken only
// with a value after it; Qt's parts read one after the other (the X11 platform
// has taken "-display :99" before "-plugin" looks for its value); "-sync" and
// "-display=:99" are none of Qt's, and the host refuses them.
TEST(KivHostProgramTest, TheCommandLineNeedsNoDisplay)
{
    const struct
    {
        QStringList arguments;
        int exitCode;
        QString out;
        QString err;
    } cases[] = {
        {{"--help"}, 0, "Usage: kivhost", ""},
        {{}, 0, "Usage: kivhost", ""},
        {{"-platform", "xcb", "--help"}, 0, "Usage: kivhost", ""},
        {{"-name", "foo", "--help"}, 0, "Usage: kivhost", ""},
        {{"-display", ":99", "--help"}, 0, "Usage: kivhost", ""},
        {{"-geometry", "10x10+0+0", "--help"}, 0, "Usage: kivhost", ""},
        {{"--title", "kiv", "--nograb", "-visual", "0x21", "--help"}, 0, "Usage: kivhost", ""},
        {{"--help", "-plugin", "-display", ":99"}, 0, "Usage: kivhost", ""},
        {{"--help", "-display"}, 2, "", "kivhost: unknown option -display"},
        {{"-display=:99", "--help"}, 2, "", "kivhost: unknown option -display=:99"},
        {{"-sync", "--help"}, 2, "", "kivhost: unknown option -sync"},
        {{"--bogus"}, 2, "", "kivhost: unknown option --bogus"},
        {{"--camera", "32"}, 2, "", "kivhost: camera needs a number from 0 to 31"},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QProcess host;
        host.setProcessEnvironment(environment);
        host.start(HostProgramPath, c.arguments);
        ASSERT_TRUE(kivtest::processEndsWith(host, c.exitCode));
        const QString out = QString::fromLocal8Bit(host.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(host.readAllStandardError());
        EXPECT_TRUE(c.out.isEmpty() ? out.isEmpty() : out.startsWith(c.out)) << out.toStdString();
        EXPECT_TRUE(c.err.isEmpty() ? err.isEmpty() : err.startsWith(c.err)) << err.toStdString();
    }
}

// SIGTERM and SIGINT end the run as its last command would: status 0, the
// control torn down. The signal comes while the window waits; the command
// after the wait would fail with 1.
TEST(KivHostProgramTest, EndsCleanlyOnSigtermAndSigint)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        const QString name = signal == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT");
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The control keeps its logs and settings under the home folder.
        environment.insert(QStringLiteral("HOME"), home.path());
        // Once the window has drawn, Mesa's software renderer is unloaded
        // before the leak check at exit, and what it keeps shows without a
        // module that a suppression could name (see testmain.cpp): the child's
        // leaks go unchecked. The same teardown runs in-process in
        // tst_qkivhostscript, where they are checked.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS"))
                               + QStringLiteral(":detect_leaks=0"));
        QProcess host;
        host.setProcessEnvironment(environment);
        // Only a guard: a run that the signal does not end goes on this long.
        host.start(HostProgramPath, {"--run-seconds", QString::number(60 * kivtest::timeScale()),
                                     "--get", "noSuchProperty"});
        QByteArray out;
        ASSERT_TRUE(kivtest::waitUntil(
            [&] {
                out += host.readAllStandardOutput();
                return out.contains("running for") || host.state() == QProcess::NotRunning;
            },
            60000))
            << out.toStdString();
        ASSERT_EQ(host.state(), QProcess::Running) << out.toStdString();
        ASSERT_EQ(::kill(pid_t(host.processId()), signal), 0);
        EXPECT_TRUE(kivtest::processEndsWith(host, 0));
        out += host.readAllStandardOutput();
        EXPECT_TRUE(out.endsWith(QStringLiteral("stopped: %1\n").arg(name).toLocal8Bit()))
            << out.toStdString();
    }
}

} // namespace
