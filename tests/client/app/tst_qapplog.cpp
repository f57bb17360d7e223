/*
 * Checks the client's log wrapper against a QCoreLog kept in a temporary directory. The tests
 * write through QAppLog and read the result back with newLines(), which returns just what the core
 * log gained since the previous call. Except in the detached case, a test attaches the core log
 * and then calls newLines() once to skip what is already there, so that lines[0] is the first line
 * of its own.
 */
#include "client/app/qapplog.h"
#include "core/app/qcorelog.h"
#include "tests/support/kivtest.h"

#include <QtCore/QStringList>

namespace {

class AppLogTest : public kivtest::TempDir
{
protected:
    QStringList newLines()
    {
        QStringList lines;
        // The returned position is where reading continues, so storing it makes the next call
        // start after the lines already seen.
        m_next = core.lines(lines, m_next);
        return lines;
    }

    QCoreLog core{false, path()};
    qint32 m_next = 0;
};

TEST_F(AppLogTest, DetachedLogDoesNothing)
{
    QAppLog log;
    log.write("text", "id");
    log.trace("text");
    log.setTrace(true);
    EXPECT_FALSE(log.trace());
    EXPECT_TRUE(log.check(true, "x"));
    EXPECT_FALSE(log.check(false, "x"));
}

TEST_F(AppLogTest, LinesCarryTheAddressGui)
{
    QAppLog log;
    log.attach(&core);
    newLines();

    log.write("first message", "Connection");
    log.write("second message");
    EXPECT_TRUE(log.check(true, "not written"));
    EXPECT_FALSE(log.check(false, "check failed"));
    const QStringList lines = newLines();
    ASSERT_EQ(lines.size(), 3);
    // The address column is padded to 20 characters and the id column to 30, so "Gui" is expected
    // with 17 trailing spaces.
    const QString gui = QStringLiteral("Gui").leftJustified(20, ' ');
    EXPECT_TRUE(lines[0].contains("| " + QStringLiteral("Connection").leftJustified(30, ' ')
                                  + " | " + gui + " | first message"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("| " + gui + " | second message")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains("| " + gui + " | check failed")) << lines[2].toStdString();
}

TEST_F(AppLogTest, TraceFollowsTheSwitch)
{
    QAppLog log;
    log.attach(&core);
    newLines();
    log.setTrace(false);
    log.trace("hidden", "id");
    EXPECT_TRUE(newLines().isEmpty());

    log.setTrace(true);
    EXPECT_TRUE(log.trace());
    EXPECT_TRUE(core.trace());
    log.trace("shown", "id");
    log.trace("also shown");
    const QStringList lines = newLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("Gui") && lines[0].contains("shown"));
    EXPECT_TRUE(lines[1].contains("Gui") && lines[1].contains("also shown"));
}

TEST_F(AppLogTest, ThreeArgumentSlotsKeepTheCallersAddress)
{
    QAppLog log;
    log.attach(&core);
    newLines();
    // Calling by name goes through the meta-object, so the three-argument overload must stay
    // invokable with these QString parameters.
    ASSERT_TRUE(QMetaObject::invokeMethod(&log, "write", Q_ARG(QString, "m"), Q_ARG(QString, "i"),
                                          Q_ARG(QString, "Elsewhere")));
    const QStringList lines = newLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("| " + QStringLiteral("Elsewhere").leftJustified(20, ' ')));
}

} // namespace
