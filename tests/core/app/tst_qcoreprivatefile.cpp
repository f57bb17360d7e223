#include "core/app/qcoreprivatefile.h"

#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

int mode(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A folder with a folder and a file of another owner's modes outside it, and
// links to both inside: nothing reached through a link may change.
class PrivateFileTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        m_mask = ::umask(022);
        makeFolder("outside");
        makeFile("outside/shared.ini");
        makeFolder("ours");
        ASSERT_EQ(::symlink(QFile::encodeName(filePath("outside")).constData(),
                            QFile::encodeName(filePath("ours/linked")).constData()),
                  0);
        ASSERT_EQ(::symlink(QFile::encodeName(filePath("outside/shared.ini")).constData(),
                            QFile::encodeName(filePath("ours/linked.ini")).constData()),
                  0);
    }
    void TearDown() override { ::umask(m_mask); }

    void makeFolder(const QString &name, int folderMode = 0755)
    {
        ASSERT_TRUE(QDir().mkpath(filePath(name)));
        ASSERT_EQ(::chmod(QFile::encodeName(filePath(name)).constData(), mode_t(folderMode)), 0);
    }
    void makeFile(const QString &name, int fileMode = 0644)
    {
        QFile file(filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(filePath(name)).constData(), mode_t(fileMode)), 0);
    }
    void expectOutsideUntouched()
    {
        EXPECT_EQ(mode(filePath("outside")), 0755);
        EXPECT_EQ(mode(filePath("outside/shared.ini")), 0644);
    }

    mode_t m_mask = 0;
};

TEST_F(PrivateFileTest, TightenChangesOnlyWhatItFindsWithoutFollowingLinks)
{
    makeFolder("ours/sub");
    makeFile("ours/a.ini");
    makeFile("ours/sub/b.ini");
    makeFile("ours/notes.txt");
    makeFile("ours/sealed.ini", 0200); // not even readable by its owner

    EXPECT_TRUE(QCorePrivateFile::tighten(filePath("ours"), {QStringLiteral("*.ini")}));
    for (const auto &[name, expected] : {std::pair {"ours", 0700}, {"ours/sub", 0700},
                                         {"ours/a.ini", 0600}, {"ours/sub/b.ini", 0600},
                                         {"ours/sealed.ini", 0600}, {"ours/notes.txt", 0644}})
        EXPECT_EQ(mode(filePath(name)), expected) << name;
    expectOutsideUntouched();

    // A link where a folder of ours should be is refused, not followed;
    // without the folder itself, its target is only read.
    EXPECT_FALSE(QCorePrivateFile::tighten(filePath("ours/linked")));
    EXPECT_TRUE(QCorePrivateFile::tighten(filePath("ours/linked"), {QStringLiteral("none")}, 0,
                                          false));
    EXPECT_FALSE(QCorePrivateFile::tightenFile(filePath("ours/linked.ini")));
    expectOutsideUntouched();

    // Missing is no failure.
    EXPECT_TRUE(QCorePrivateFile::tighten(filePath("missing")));
    EXPECT_TRUE(QCorePrivateFile::tightenFile(filePath("missing.ini")));
}

// The root of a prepared file may be a folder a person named: it keeps its
// mode; the folders below it are the program's and become private; anything
// made is private whatever the umask.
TEST_F(PrivateFileTest, PrepareKeepsTheRootAndTightensBelowIt)
{
    makeFolder("ours/core/global");
    ASSERT_TRUE(QCorePrivateFile::prepare(filePath("ours/core/global/p/a.ini"), filePath("ours")));
    for (const auto &[name, expected] :
         {std::pair {"ours", 0755}, {"ours/core", 0700}, {"ours/core/global", 0700},
          {"ours/core/global/p", 0700}, {"ours/core/global/p/a.ini", 0600}})
        EXPECT_EQ(mode(filePath(name)), expected) << name;

    // Without a root the file's own folder is the root.
    makeFile("ours/kiv.ini");
    ASSERT_TRUE(QCorePrivateFile::prepare(filePath("ours/kiv.ini")));
    EXPECT_EQ(mode(filePath("ours")), 0755);
    EXPECT_EQ(mode(filePath("ours/kiv.ini")), 0600);

    // A missing root and what is missing above it are made private.
    ASSERT_TRUE(QCorePrivateFile::prepare(filePath("new/settings/core/a.ini"),
                                          filePath("new/settings")));
    for (const char *name : {"new", "new/settings", "new/settings/core"})
        EXPECT_EQ(mode(filePath(name)), 0700) << name;

    // A link below the root is written through but its target keeps its mode;
    // a link in the file's place is refused.
    EXPECT_TRUE(QCorePrivateFile::prepare(filePath("ours/linked/x.ini"), filePath("ours")));
    EXPECT_EQ(mode(filePath("outside/x.ini")), 0600);
    EXPECT_FALSE(QCorePrivateFile::prepare(filePath("ours/linked.ini"), filePath("ours")));
    expectOutsideUntouched();
}

// A log is appended through openForAppend: a link of either kind in the
// file's place, a dangling one too, is never written, created through or
// changed, and neither is a folder; a regular file of one name is tightened
// and appended to, or emptied when asked.
TEST_F(PrivateFileTest, OpenForAppendWritesOnlyAFileOfItsOwn)
{
    makeFile("ours/own.txt");
    ASSERT_TRUE(QFile::link(filePath("outside/none"), filePath("ours/dangling.txt")));
    ASSERT_EQ(::link(QFile::encodeName(filePath("outside/shared.ini")).constData(),
                     QFile::encodeName(filePath("ours/hard.txt")).constData()),
              0);
    makeFolder("ours/folder.txt");
    const struct
    {
        const char *name;
        int error; // 0: opens
    } cases[] = {
        {"ours/linked.ini", ELOOP}, {"ours/dangling.txt", ELOOP}, {"ours/hard.txt", EMLINK},
        {"ours/folder.txt", EISDIR}, {"ours/own.txt", 0},         {"ours/new.txt", 0},
    };
    // Appended twice, then emptied and written once more.
    for (const auto &[truncate, expected] : {std::pair {false, "x"}, {false, "xx"}, {true, "x"}}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            errno = 0;
            const int fd = QCorePrivateFile::openForAppend(filePath(c.name), truncate);
            EXPECT_EQ(fd < 0 ? errno : 0, c.error);
            if (fd < 0)
                continue;
            EXPECT_EQ(::write(fd, "x", 1), 1);
            ::close(fd);
            EXPECT_EQ(mode(filePath(c.name)), 0600);
            QFile file(filePath(c.name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray(expected));
        }
    }
    expectOutsideUntouched();
    EXPECT_FALSE(QFile::exists(filePath("outside/none")));
    QFile shared(filePath("outside/shared.ini"));
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    EXPECT_TRUE(shared.readAll().isEmpty());
}

// An entry replaced between the look and the opening by one of another kind
// is a failure, not an entry that vanished: errno is set for it, whatever an
// earlier call left there (ENOENT here, which callers read as "gone").
TEST_F(PrivateFileTest, AnEntryReplacedByAnotherKindIsAFailure)
{
    enum class Swap { Folder, Pipe };
    static Swap swap;
    static const char *target;
    QCorePrivateFile::setBeforeOpenHook([](int dirFd, const char *name) {
        if (!target || !QByteArray(name).endsWith(target))
            return;
        target = nullptr;
        ASSERT_EQ(::unlinkat(dirFd, name, 0), 0);
        const int made = swap == Swap::Folder ? ::mkdirat(dirFd, name, 0755)
                                              : ::mkfifoat(dirFd, name, 0644);
        ASSERT_EQ(made, 0);
        errno = ENOENT;
    });
    const struct
    {
        const char *name;
        Swap swap;
        bool wholeFolder; // tighten the folder, or the file alone
    } cases[] = {
        {"folder_for_a_file", Swap::Folder, false},
        {"pipe_for_a_file", Swap::Pipe, false},
        {"folder_for_a_file_in_a_tightened_folder", Swap::Folder, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeFolder(c.name, 0700);
        const QString file = QStringLiteral("%1/a.ini").arg(QLatin1String(c.name));
        makeFile(file);
        swap = c.swap;
        target = "a.ini";
        EXPECT_FALSE(c.wholeFolder ? QCorePrivateFile::tighten(filePath(c.name))
                                   : QCorePrivateFile::tightenFile(filePath(file)));
        EXPECT_EQ(target, nullptr);
        EXPECT_EQ(mode(filePath(file)), c.swap == Swap::Folder ? 0755 : 0644);
    }
    QCorePrivateFile::setBeforeOpenHook(nullptr);
}

} // namespace
