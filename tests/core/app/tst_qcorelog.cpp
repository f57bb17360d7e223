/*
 * Runs QCoreLog against real files in a temporary folder and checks line format, the lines kept in
 * memory, rotation over log1.txt to log4.txt, file permissions, links at the log names, and the
 * calls made to filters, callbacks and notification receivers. Tests that read a log file back
 * first make the log close it, by destroying the log or setting its path again, or check a file it
 * has already left. Lines in memory come from lines(), which fills a list and returns a running
 * total. The fixture silences Qt's message handler, which the log also writes to.
 */
#include "core/app/qcorelog.h"
#include "core/app/qifptr.h"
#include "core/messaging/ifmsg.h"
#include "tests/support/kivtest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <memory>

#include <sys/stat.h>

namespace {

class CountingCallback : public QUnknownObject<IfCallback>
{
public:
    void invoke(int, IfUnknownInterface *, qint64) override { ++calls; }
    int calls = 0;
};

class RecordingReceiver : public QUnknownInterface<IfAppLogNotificationReceiver>
{
public:
    void receive(QCoreNotification *record) override { texts.append(record->text); }
    QStringList texts;
};

class RejectingFilter : public IfAppLogFilter
{
public:
    bool accept(const QString &message, const QString &, const QString &) override
    {
        return !message.startsWith(QLatin1String("drop"));
    }
};

class TextContext : public QUnknownObject<IfAppLogContext>
{
public:
    QString text() override { return QStringLiteral("context text"); }
};

// A message with just what the log reads: its type name and its context.
class FakeMsg : public QUnknownObject<IfMsgBase>
{
public:
    const GUID &interfaceId() const override { return IfMsgBase::IID; }
    const char *typeName() const override { return "FakeMsg"; }
    bool setContext(IfUnknownObject *context) override
    {
        m_context = context;
        return true;
    }
    IfUnknownObject *context() const override { return m_context.get(); }
    bool setPeerAddress(const QString &) override { return false; }
    QString peerAddress() const override { return {}; }
    bool isCommand() const override { return false; }
    bool isPending() const override { return true; }
    void cancel() override {}
    void fail(int) override {}
    void complete(bool) override {}

private:
    QIfPtr<IfUnknownObject> m_context;
};

// Gives an empty array when the file cannot be opened, so a file that is not there and an empty
// one look alike; tests that must tell them apart also ask QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds all of a line that follows the time: the id padded to 30 characters, the address to 20,
// then the message and CR LF. The id "id1" is followed by 27 spaces of padding; leftJustified pads
// but does not cut.
QString expectedTail(const QString &id, const QString &address, const QString &message)
{
    return QStringLiteral("| %1 | %2 | %3\r\n")
        .arg(id.leftJustified(30), address.leftJustified(20), message);
}

// Only the shape of the time stamp is checked, since its value changes from run to run. The
// closing space belongs to it.
const QRegularExpression TimePrefix(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\d\\d\\.\\d\\d\\.\\d{4} "));

} // namespace

class QCoreLogTest : public kivtest::TempDir
{
protected:
    // The log echoes every line to the debug output; keep the test output readable.
    void SetUp() override
    {
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    }
    // The handler is global to the process, so without this the silent one would stay in force for
    // later tests.
    void TearDown() override { qInstallMessageHandler(m_previous); }

    QtMessageHandler m_previous = nullptr;
    QString logFile(int index) const { return filePath(QStringLiteral("log%1.txt").arg(index)); }
    // Handing the log out in a unique_ptr lets a test close the file by ending a scope, and then
    // read it back.
    std::unique_ptr<QCoreLog> makeLog() { return std::make_unique<QCoreLog>(false, path()); }
};

TEST_F(QCoreLogTest, LineFormatPaddingAndLatin1)
{
    // Five characters more than the id column is wide.
    const QString longId(35, QLatin1Char('I'));
    {
        auto log = makeLog();
        log->write(QStringLiteral("hello"), QStringLiteral("id1"), QStringLiteral("Core"));
        log->write(QStringLiteral("x"), longId, QStringLiteral("addr"));
        // The emoji takes two UTF-16 units in a QString but must give a single '?', so a
        // conversion unit by unit would write one too many.
        log->write(QString::fromUtf8("caf\u00e9 \u017c\U0001F600!"), QString(), QStringLiteral("Core"));
    }
    const QByteArray bytes = readFile(logFile(1));
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 4); // three lines and the empty rest after the last LF
    for (int i = 0; i < 3; ++i) {
        // split() took the LF away; it is put back because the expected tail ends in CR LF.
        const QString line = QString::fromLatin1(lines[i] + '\n');
        EXPECT_TRUE(TimePrefix.match(line).hasMatch()) << line.toStdString();
    }
    EXPECT_TRUE(QString::fromLatin1(lines[0] + '\n')
                    .endsWith(expectedTail(QStringLiteral("id1"), QStringLiteral("Core"),
                                           QStringLiteral("hello"))));
    // A longer id is not cut; it pushes the following columns right.
    EXPECT_TRUE(QString::fromLatin1(lines[1] + '\n')
                    .endsWith(QStringLiteral("| %1 | %2 | x\r\n")
                                  .arg(longId, QStringLiteral("addr").leftJustified(20))));
    // Latin-1 on disk: é is one byte, characters outside Latin-1 become one '?' each.
    EXPECT_TRUE(lines[2].endsWith(QByteArray("| caf\xe9 ?" "?!\r")));
}

TEST_F(QCoreLogTest, MessageIsSplitIntoLinesAndKeptInMemory)
{
    auto log = makeLog();
    log->write(QStringLiteral("first\nsecond\r\n"), QStringLiteral("id"), QStringLiteral("Core"));
    QStringList out;
    // CR LF counts as one break, and the break at the end opens a third, empty line. Each of the
    // three gets its own time, id and address.
    EXPECT_EQ(log->lines(out, 0), 3);
    ASSERT_EQ(out.size(), 3);
    EXPECT_TRUE(out[0].endsWith(expectedTail(QStringLiteral("id"), QStringLiteral("Core"),
                                             QStringLiteral("first"))));
    EXPECT_TRUE(out[1].endsWith(expectedTail(QStringLiteral("id"), QStringLiteral("Core"),
                                             QStringLiteral("second"))));
    EXPECT_TRUE(out[2].endsWith(expectedTail(QStringLiteral("id"), QStringLiteral("Core"), QString())));
    EXPECT_TRUE(TimePrefix.match(out[2]).hasMatch());
}

TEST_F(QCoreLogTest, MemoryKeepsLastHundredLinesWithRunningNumbers)
{
    auto log = makeLog();
    for (int i = 0; i < 150; ++i)
        log->write(QStringLiteral("m%1").arg(i), QString(), QStringLiteral("Core"));

    QStringList out;
    // The return value counts all 150 lines ever written, though only 100 are kept. Asking from 0
    // therefore starts at the oldest one left, 150 - 100 = 50, which is m50.
    EXPECT_EQ(log->lines(out, 0), 150);
    ASSERT_EQ(out.size(), 100);
    EXPECT_TRUE(out.first().endsWith(QStringLiteral("| m50\r\n")));
    EXPECT_TRUE(out.last().endsWith(QStringLiteral("| m149\r\n")));

    out.clear();
    // The total from one call works as the start of the next: from 150 there is nothing new.
    EXPECT_EQ(log->lines(out, 150), 150);
    EXPECT_TRUE(out.isEmpty());

    out.clear();
    // The start is a running number, not a position in the kept list: 150 - 140 gives the ten
    // lines m140 to m149.
    EXPECT_EQ(log->lines(out, 140), 150);
    ASSERT_EQ(out.size(), 10);
    EXPECT_TRUE(out.first().endsWith(QStringLiteral("| m140\r\n")));
}

TEST_F(QCoreLogTest, RotationFillsFourFilesThenShiftsDown)
{
    auto log = makeLog();
    log->setLogSize(0); // every write rotates before writing
    // m1, m2 and m3 fill log2 to log4. m4 finds log4 in use, so the empty log1 goes, the rest move
    // down and m4 takes log4. m5 does the same and pushes m1 out, which leaves m2 to m5.
    for (int i = 1; i <= 5; ++i)
        log->write(QStringLiteral("m%1").arg(i), QString(), QStringLiteral("Core"));
    log->setLogPath(path()); // closes (and flushes) the current file

    // m1 went to log2 (log1 was empty); once log4 was full, log1 was dropped
    // and the others moved down, so log4 always holds the newest line.
    const QStringList expected = {QStringLiteral("m2"), QStringLiteral("m3"),
                                  QStringLiteral("m4"), QStringLiteral("m5")};
    for (int i = 1; i <= 4; ++i) {
        const QByteArray content = readFile(logFile(i));
        // Exactly one line per file shows that a shift moves files whole and copies no line twice.
        EXPECT_EQ(content.count('\n'), 1) << i;
        EXPECT_TRUE(content.endsWith("| " + expected[i - 1].toLatin1() + "\r\n")) << i;
    }
    EXPECT_FALSE(QFile::exists(logFile(5)));
}

TEST_F(QCoreLogTest, FileGrowsPastRotationSizeByAtMostOneMessage)
{
    auto log = makeLog();
    // Gives the length of one line. The time stamp has a fixed width and the text is plain ASCII,
    // so every line written below has this many bytes on disk.
    const QString line = QCoreLog::formatLine(QString(), QStringLiteral("Core"), QStringLiteral("0123456789"));
    // The size is compared before a line is added. With a line of n bytes the limit is n + 1:
    // after the first line the file holds n, so the second still fits in and makes it 2n; the
    // third write then finds the limit passed and goes to log2.
    log->setLogSize(line.size() + 1);
    for (int i = 0; i < 3; ++i)
        log->write(QStringLiteral("0123456789"), QString(), QStringLiteral("Core"));
    log->setLogPath(path());
    EXPECT_EQ(readFile(logFile(1)).size(), 2 * line.size());
    EXPECT_EQ(readFile(logFile(2)).size(), line.size());
}

TEST_F(QCoreLogTest, RestartContinuesInHighestExistingFile)
{
    // log2 is left out on purpose: the log must pick the highest number in use, not the first free
    // one.
    for (int i : {1, 3}) {
        QFile f(logFile(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    {
        auto log = makeLog();
        log->write(QStringLiteral("new"), QString(), QStringLiteral("Core"));
    }
    EXPECT_EQ(readFile(logFile(1)), QByteArray("old\r\n"));
    const QByteArray three = readFile(logFile(3));
    // The old content is still in front, so the file was opened for appending and not emptied.
    EXPECT_TRUE(three.startsWith("old\r\n"));
    EXPECT_TRUE(three.endsWith("| new\r\n"));
    EXPECT_FALSE(QFile::exists(logFile(2)));
    EXPECT_FALSE(QFile::exists(logFile(4)));
}

TEST_F(QCoreLogTest, FailedRotationKeepsTheLineInMemory)
{
    const QString folder = filePath(QStringLiteral("logs"));
    // Creates the folder and opens log1.txt in it, so the rename below happens under an open file.
    QCoreLog opened(false, folder);
    auto *log = &opened;
    // The folder replaced by a file makes opening log2.txt fail.
    ASSERT_TRUE(QDir().rename(folder, filePath(QStringLiteral("moved"))));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The raw pointer is for reading calls, while hold keeps a reference until the end of the
    // test.
    CountingCallback *cb = new CountingCallback;
    QIfPtr<IfCallback> hold(cb);
    log->notifier()->add(cb, 1);
    // With a limit of 0 both writes below try to rotate, and both fail to open the next file.
    log->setLogSize(0);
    log->write(QStringLiteral("lost?"), QString(), QStringLiteral("Core"));
    log->write(QStringLiteral("after"), QString(), QStringLiteral("Core"));
    QStringList out;
    EXPECT_EQ(log->lines(out, 0), 2);
    EXPECT_TRUE(out[0].endsWith(QStringLiteral("| lost?\r\n")));
    // A write whose rotation failed still notifies its listeners.
    EXPECT_EQ(cb->calls, 2);
    log->notifier()->remove(cb, 1);
    // The log's open file moved along with the renamed folder. It stays empty: a line that cannot
    // go into the next file is not put into the old one instead.
    EXPECT_EQ(readFile(filePath(QStringLiteral("moved/log1.txt"))), QByteArray());
}

TEST_F(QCoreLogTest, MissingFolderIsCreatedAndUnusableFolderFallsBackToMemory)
{
    const QString nested = filePath(QStringLiteral("a/b/logs"));
    {
        QCoreLog log(false, nested);
        // Three folder levels had to be made, and the log keeps the path exactly as given.
        EXPECT_EQ(log.logDir(), nested);
        log.write(QStringLiteral("x"), QString(), QStringLiteral("Core"));
    }
    EXPECT_TRUE(QFile::exists(nested + QStringLiteral("/log1.txt")));

    // A file where the folder should be: no log file, lines still in memory.
    QFile blocker(filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path that leads through a regular file cannot be created whatever rights the test runs
    // with, so this fails even for root.
    QCoreLog log(false, filePath(QStringLiteral("blocker/logs")));
    log.write(QStringLiteral("still here"), QString(), QStringLiteral("Core"));
    QStringList out;
    EXPECT_EQ(log.lines(out, 0), 1);
}

// Log lines name recorders and logins: the log files are 0600 whatever the
// umask, new ones (a fresh folder, a rotation) and those of an older run
// alike, and so is the folder when it is the program's own or made by it. A
// folder a person named (it may be /tmp) keeps its mode, and so does
// everything in it but the log files.
TEST_F(QCoreLogTest, FolderAndFilesArePrivate)
{
    // Gives the permission bits, or -1 when the path cannot be read, which equals no real mode.
    // stat() follows links.
    const auto mode = [](const QString &p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // With this mask new files would normally get 0644 and new folders 0755, so the 0600 and 0700
    // expected below must come from the log itself. The mask belongs to the whole process and is
    // put back further down.
    const mode_t oldMask = ::umask(022);
    for (const bool defaultFolder : {false, true}) {
        SCOPED_TRACE(defaultFolder ? "default folder" : "named folder");
        const QString older = filePath(defaultFolder ? QStringLiteral("own") : QStringLiteral("named"));
        ASSERT_TRUE(QDir().mkpath(older + QStringLiteral("/other")));
        // Two real log names, one that merely begins like them, and a file one level deeper. All
        // start out as 0644.
        for (const QString name : {"log1.txt", "log2.txt", "logbook.txt", "other/site.ini"}) {
            QFile file(older + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old\r\n");
        }
        // Qt's permission flags have one hex digit each for owner, user, group and others, so
        // 0x7755 is mode 0755.
        ASSERT_TRUE(QFile::setPermissions(older, QFileDevice::Permissions(0x7755)));
        {
            QCoreLog log(false, older);
            // The constructor has already opened the folder as one named by a person; setting the
            // same path with true makes it count as the program's own.
            if (defaultFolder)
                log.setLogPath(older, true);
            log.setLogSize(0); // log2.txt goes on in log3.txt
            log.write(QStringLiteral("x"), QString(), QStringLiteral("Core"));
        }
        EXPECT_EQ(mode(older), defaultFolder ? 0700 : 0755);
        for (const QString name : {"log1.txt", "log2.txt", "log3.txt"})
            EXPECT_EQ(mode(older + QLatin1Char('/') + name), 0600) << qPrintable(name);
        // Directly inside the program's own folder even this file is made private, while in a
        // named folder it keeps its mode. The subfolder and its content are left alone in both
        // cases.
        EXPECT_EQ(mode(older + QStringLiteral("/logbook.txt")), defaultFolder ? 0600 : 0644);
        EXPECT_EQ(mode(older + QStringLiteral("/other")), 0755);
        EXPECT_EQ(mode(older + QStringLiteral("/other/site.ini")), 0644);
    }

    // A folder the log makes is private, named or not.
    const QString fresh = filePath(QStringLiteral("new/logs"));
    {
        QCoreLog log(false, fresh);
        log.write(QStringLiteral("x"), QString(), QStringLiteral("Core"));
    }
    ::umask(oldMask);
    // Both levels the log had to create are private, not only the innermost one.
    for (const QString &folder : {fresh, filePath(QStringLiteral("new"))})
        EXPECT_EQ(mode(folder), 0700) << qPrintable(folder);
    EXPECT_EQ(mode(fresh + QStringLiteral("/log1.txt")), 0600);
}

// A log folder others can write may hold links planted at the log file
// names (dangling ones too). Nothing is written, emptied, created, moved or
// removed through them, at opening or at rotation: the log says so once per
// folder on stderr and in its own lines, and goes on in the names left, or in
// memory and the echo when none is left.
TEST_F(QCoreLogTest, LinksAtLogFileNamesAreNeverWrittenNorMoved)
{
    // Static because a message handler is a plain function pointer: the lambda may capture
    // nothing, but it can reach a static. It outlives the test, hence the clear() that follows.
    static QStringList warnings;
    warnings.clear();
    // Takes the place of the silent handler from SetUp and keeps warnings only, not the echoed log
    // lines.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg)
            warnings.append(text);
    });
    // Uses lstat, which looks at a link itself, so a link left at a log name would not pass for
    // the file it points to.
    const auto mode = [](const QString &p) {
        struct stat st {};
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const QString outside = filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    QStringList targets;
    for (int i = 1; i <= 4; ++i) {
        targets.append(outside + QStringLiteral("/precious%1").arg(i));
        QFile file(targets.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("precious ") + QByteArray::number(i) + "\n");
        file.close();
        // 0640 is neither the 0600 the log sets nor the usual mode of a new file, so a change of
        // mode made through a link would be seen.
        ASSERT_EQ(::chmod(QFile::encodeName(targets.last()).constData(), 0640), 0);
    }
    const QString dangling = outside + QStringLiteral("/none");
    // Makes a folder that everyone may write to and puts the links in it. A failing ASSERT in here
    // ends the lambda, not the test.
    const auto plant = [&](const QString &folder, const QList<std::pair<int, QString>> &links) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        for (const auto &[index, target] : links)
            ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/log%1.txt").arg(index)));
    };
    // Compares content and mode of the four targets, then the links themselves: one that was
    // moved, removed or replaced by a real file no longer gives its old target.
    const auto expectUntouched = [&](const QString &folder,
                                     const QList<std::pair<int, QString>> &links) {
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(readFile(targets[i - 1]),
                      QByteArray("precious ") + QByteArray::number(i) + "\n");
            EXPECT_EQ(mode(targets[i - 1]), 0640) << i;
        }
        // Opening the dangling link for writing would have created this file.
        EXPECT_FALSE(QFileInfo::exists(dangling));
        for (const auto &[index, target] : links)
            EXPECT_EQ(QFileInfo(folder + QStringLiteral("/log%1.txt").arg(index)).symLinkTarget(),
                      target);
    };

    // Every name linked: lines go to memory and the echo only.
    const QString all = filePath(QStringLiteral("all"));
    const QList<std::pair<int, QString>> allLinks = {
        {1, targets[0]}, {2, targets[1]}, {3, targets[2]}, {4, targets[3]}};
    plant(all, allLinks);
    {
        QCoreLog log(false, all);
        log.write(QStringLiteral("first"), QString(), QStringLiteral("Core"));
        log.setLogSize(0);
        for (int i = 0; i < 6; ++i)
            log.write(QStringLiteral("m%1").arg(i), QString(), QStringLiteral("Core"));
        log.setLogPath(all);
        log.write(QStringLiteral("after"), QString(), QStringLiteral("Core"));
        QStringList out;
        // One line with the warning, "first", the six of the loop and "after" make nine. Setting
        // the same path again adds no second warning line.
        EXPECT_EQ(log.lines(out, 0), 9);
        EXPECT_TRUE(out.first().contains(QStringLiteral("not written"))) << qPrintable(out.first());
        EXPECT_TRUE(out.last().endsWith(QStringLiteral("| after\r\n")));
    }
    expectUntouched(all, allLinks);
    // A single warning covers the opening, all the attempts to rotate and the second setLogPath,
    // and it names each of the four files.
    ASSERT_EQ(warnings.size(), 1) << qPrintable(warnings.join(u'\n'));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("log%1.txt").arg(i))) << i;

    // Two names linked, one of them dangling: the log goes on in the two
    // others, and its first file says why.
    warnings.clear();
    const QString some = filePath(QStringLiteral("some"));
    // log1 and log3 stay free for the log to use.
    const QList<std::pair<int, QString>> someLinks = {{2, targets[1]}, {4, dangling}};
    plant(some, someLinks);
    {
        QCoreLog log(false, some);
        log.write(QStringLiteral("first"), QString(), QStringLiteral("Core"));
    }
    const QList<QByteArray> first = readFile(some + QStringLiteral("/log1.txt")).split('\n');
    // The warning, "first" and the empty rest after the last LF.
    EXPECT_EQ(first.size(), 3);
    EXPECT_TRUE(first.size() == 3 && first[0].contains("not written")
                && first[1].endsWith("| first\r"))
        << readFile(some + QStringLiteral("/log1.txt")).constData();
    {
        QCoreLog log(false, some);
        // Only log1 and log3 take part in rotation here. m0 goes to log3; from then on each write
        // moves log3 down to log1 and starts a new log3, so after m4 the two hold m3 and m4.
        log.setLogSize(0);
        for (int i = 0; i < 5; ++i)
            log.write(QStringLiteral("m%1").arg(i), QString(), QStringLiteral("Core"));
    }
    expectUntouched(some, someLinks);
    EXPECT_TRUE(readFile(some + QStringLiteral("/log1.txt")).endsWith("| m3\r\n"));
    EXPECT_TRUE(readFile(some + QStringLiteral("/log3.txt")).endsWith("| m4\r\n"));
    EXPECT_EQ(mode(some + QStringLiteral("/log3.txt")), 0600);
    // Once per log: the second log of the folder warned once more.
    EXPECT_EQ(warnings.size(), 2) << qPrintable(warnings.join(u'\n'));
    // Back to the silent handler, so nothing more is added to warnings; TearDown then restores the
    // one from before the test.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

TEST_F(QCoreLogTest, CheckTraceFilterAndNotifier)
{
    auto log = makeLog();
    CountingCallback *cb = new CountingCallback;
    QIfPtr<IfCallback> hold(cb);
    log->notifier()->add(cb, 7);

    // A check that holds writes nothing. One that fails writes its text as a line, and both return
    // the condition they were given.
    EXPECT_TRUE(log->check(true, "nothing"));
    EXPECT_FALSE(log->check(false, "x"));
    // Tracing is off until setTrace(true), so this call leaves no line. The overload without
    // arguments only reports the setting.
    log->trace("hidden", "", "Core");
    EXPECT_FALSE(log->trace());
    log->setTrace(true);
    EXPECT_TRUE(log->trace());
    log->trace("shown", "tid", "Core");

    RejectingFilter filter;
    log->setFilter(&filter);
    log->write(QStringLiteral("drop me"), QString(), QStringLiteral("Core"));
    log->write(QStringLiteral("keep me"), QString(), QStringLiteral("Core"));
    // log was declared before filter and so outlives it; the pointer has to be taken out before
    // filter goes out of scope.
    log->setFilter(nullptr);

    QStringList out;
    EXPECT_EQ(log->lines(out, 0), 3);
    ASSERT_EQ(out.size(), 3);
    EXPECT_TRUE(out[0].endsWith(expectedTail(QString(), QStringLiteral("Core"), QStringLiteral("x"))));
    EXPECT_TRUE(out[1].endsWith(expectedTail(QStringLiteral("tid"), QStringLiteral("Core"),
                                             QStringLiteral("shown"))));
    EXPECT_TRUE(out[2].endsWith(QStringLiteral("| keep me\r\n")));
    // One notification per write call, the filtered one included.
    EXPECT_EQ(cb->calls, 4);
    // Takes the same pair of callback and number that add() was given.
    log->notifier()->remove(cb, 7);
}

TEST_F(QCoreLogTest, NotificationsQueueUpTo250UntilReceiverIsSet)
{
    auto log = makeLog();
    EXPECT_FALSE(log->hasNotificationReceiver());
    // One more than the queue holds.
    for (int i = 0; i < 251; ++i)
        log->notifyMessage(QStringLiteral("src"), QStringLiteral("n%1").arg(i));

    QStringList out;
    log->lines(out, 0);
    // The queue was already full for n250, yet the line is there: a notification is written to the
    // log whether or not it can be queued.
    EXPECT_TRUE(out.last().endsWith(expectedTail(QStringLiteral("CSNotification"),
                                                 QStringLiteral("src"), QStringLiteral("n250"))));

    RecordingReceiver receiver;
    log->setNotificationReceiver(&receiver);
    EXPECT_TRUE(log->hasNotificationReceiver());
    // The waiting notifications are delivered, oldest first, before setNotificationReceiver
    // returns. A full queue turns away the newest: n0 is still there and n250 is not.
    ASSERT_EQ(receiver.texts.size(), 250);
    EXPECT_EQ(receiver.texts.first(), QStringLiteral("n0"));
    EXPECT_EQ(receiver.texts.last(), QStringLiteral("n249"));

    log->notifyEvent(QStringLiteral("src"), QStringLiteral("direct"), 5, 6);
    // With a receiver set, the record arrives during the notify call itself.
    EXPECT_EQ(receiver.texts.last(), QStringLiteral("direct"));

    log->setNotificationReceiver(nullptr);
    log->notifyMessage(QStringLiteral("src"), QStringLiteral("queued again"));
    RecordingReceiver second;
    log->setNotificationReceiver(&second);
    // Only what was queued since the first receiver left; what that one has already been given is
    // not sent again.
    EXPECT_EQ(second.texts, QStringList{QStringLiteral("queued again")});
    // The receivers are locals declared after the log and are destroyed before it, so the log must
    // not keep a pointer to them.
    log->setNotificationReceiver(nullptr);
}

TEST_F(QCoreLogTest, NotificationRecordContents)
{
    auto log = makeLog();
    QCoreNotification record;
    record.reserved = 42;
    record.text = QStringLiteral("old");
    log->initNotification(&record, 7, 8);
    // Filling in a record clears its old text but leaves reserved as the caller set it.
    EXPECT_EQ(record.reserved, 42u);
    EXPECT_TRUE(record.text.isEmpty());
    EXPECT_EQ(record.id, -1);
    EXPECT_EQ(record.kind, 7);
    EXPECT_EQ(record.level, 8);
    EXPECT_GT(record.firstTime, 0);
    // The two times may be equal, so only their order is checked.
    EXPECT_GE(record.secondTime, record.firstTime);

    struct Capture : QUnknownInterface<IfAppLogNotificationReceiver>
    {
        // Copies the whole record, so the checks after the call do not depend on how long the log
        // keeps its own.
        void receive(QCoreNotification *r) override { last = *r; }
        QCoreNotification last;
    } capture;
    log->setNotificationReceiver(&capture);

    log->notifyEvent(QStringLiteral("s"), QStringLiteral("t"), 11, 12);
    EXPECT_EQ(capture.last.kind, 11);
    EXPECT_EQ(capture.last.level, 12);
    log->notifyMessage(QStringLiteral("s"), QStringLiteral("t"));
    // notifyMessage takes no kind or level from the caller; it always reports 3 and 2, whatever
    // the event before it used.
    EXPECT_EQ(capture.last.kind, 3);
    EXPECT_EQ(capture.last.level, 2);

    auto *msg = new FakeMsg;
    QIfPtr<IfMsgBase> holdMsg(msg);
    auto *context = new TextContext;
    msg->setContext(context);
    log->notifyConfigurationChanged(QStringLiteral("s"), msg, QStringLiteral("Changed: "), QString());
    EXPECT_EQ(capture.last.kind, 1);
    EXPECT_EQ(capture.last.level, 1);
    // The text is the given prefix, a fixed phrase, and the type name of the message in brackets
    // with a space after it.
    EXPECT_EQ(capture.last.text, QStringLiteral("Changed: Configuration changed (FakeMsg) "));
    // No details were passed, so the text of the message's context is used. The next call passes
    // some, and those win over the context.
    EXPECT_EQ(capture.last.details, QStringLiteral("context text"));
    log->notifyConfigurationChanged(QStringLiteral("s"), msg, QString(), QStringLiteral("given"));
    EXPECT_EQ(capture.last.details, QStringLiteral("given"));
    log->notifyConfigurationChanged(QStringLiteral("s"), nullptr, QStringLiteral("plain"), QString());
    // Without a message there is no type name and no context, so the prefix alone is the text and
    // the details stay empty.
    EXPECT_EQ(capture.last.text, QStringLiteral("plain"));
    EXPECT_TRUE(capture.last.details.isEmpty());
    log->setNotificationReceiver(nullptr);
}
