/*
 * These tests check how dotted settings names map to INI files and sections, and when a settings
 * object may be used. A manager hands out reference-counted objects in three families (plain,
 * global, local), each bound to the profile that was current when it was made. load() opens a
 * profile and save() closes it; between the two the objects work, outside them reads give defaults
 * and writes are dropped. Objects on one file share their data, and sync() or the last release
 * brings it to disk, where the tests look at contents and file modes.
 */
#include "core/app/qcoresettings.h"
#include "core/app/qcoresettingsmanager.h"
#include "core/app/qifptr.h"

#include "tests/support/kivtest.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own manager on a fresh temporary folder. Settings objects are locals of the
// test body, so they are released before the manager member is destroyed.
class QCoreSettingsTest : public kivtest::TempDir
{
protected:
    // Sets just the path. No profile is open yet, so a test that wants working objects has to call
    // load() first.
    void SetUp() override { manager.setSettingsPath(path()); }

    using Open = bool (QCoreSettingsManager::*)(const QString &, IfSettings **);

    // The family is picked by a pointer to a manager method, plain settings by default. The call
    // is expected to succeed even without a profile; the object is then merely invalid.
    QIfPtr<IfSettings> open(const QString &name, Open family = &QCoreSettingsManager::settings)
    {
        QIfPtr<IfSettings> s;
        // put() passes the pointer's own slot, so the smart pointer takes over the one reference
        // the manager hands out.
        EXPECT_TRUE((manager.*family)(name, s.put()));
        return s;
    }

    static QIfPtr<IfSettings> child(IfSettings *parent, const QString &name)
    {
        QIfPtr<IfSettings> s;
        // The name is relative to the parent: "d" below "a.b.c" gives "a.b.c.d".
        EXPECT_TRUE(parent->childSettings(name, s.put()));
        return s;
    }

    // What another reader finds in the file on disk.
    QVariant onDisk(const QString &relativeFile, const QString &key)
    {
        // A key such as "a.b.c/k" means entry k in section [a.b.c]: QSettings splits at the slash,
        // while the dots are plain characters of the section name.
        QSettings file(filePath(relativeFile), QSettings::IniFormat);
        return file.value(key);
    }

    // For results whose order is not part of what is tested.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    // Shared by the helpers above. Its current profile decides whether the objects they return are
    // valid.
    QCoreSettingsManager manager;
};

// The part before the first dot names the file and the whole name is the section, so "a.b.c" and
// "a.b.c.d" are two sections of a.ini. Global and local settings add a folder for the family and
// one for the profile.
TEST_F(QCoreSettingsTest, NameChoosesFileAndSection)
{
    manager.load(QStringLiteral("site1"));
    {
        // The inner scope ends before the files are read, because the release of the objects is
        // what writes them here.
        QIfPtr<IfSettings> abc = open(QStringLiteral("a.b.c"));
        EXPECT_EQ(abc->group(), QStringLiteral("a.b.c"));
        abc->setValue(QStringLiteral("k"), 1);
        QIfPtr<IfSettings> d = child(abc, QStringLiteral("d"));
        EXPECT_EQ(d->group(), QStringLiteral("a.b.c.d"));
        d->setValue(QStringLiteral("k"), 2);

        // The temporary pointer lives to the end of the statement, so the value is set and the
        // object released in one go.
        open(QStringLiteral("net.server"), &QCoreSettingsManager::globalSettings)
            ->setValue(QStringLiteral("port"), 3);
        open(QStringLiteral("net"), &QCoreSettingsManager::localSettings)
            ->setValue(QStringLiteral("port"), 4);
    }
    // Releasing the objects wrote their changes.
    EXPECT_EQ(onDisk("core/a.ini", "a.b.c/k").toInt(), 1);
    EXPECT_EQ(onDisk("core/a.ini", "a.b.c.d/k").toInt(), 2);
    // "net.server" and "net" both map to net.ini, yet ports 3 and 4 don't meet, because the family
    // folder differs.
    EXPECT_EQ(onDisk("core/global/site1/net.ini", "net.server/port").toInt(), 3);
    EXPECT_EQ(onDisk("core/local/site1/net.ini", "net/port").toInt(), 4);

    QFile file(filePath("core/a.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Reads the raw text as well, to pin the section headers themselves: the dots must be stored
    // unescaped.
    EXPECT_TRUE(text.contains("[a.b.c]")) << text.constData();
    EXPECT_TRUE(text.contains("[a.b.c.d]")) << text.constData();
    EXPECT_EQ(manager.settingsPath(), path());
}

// Follows the reference count with a raw pointer, since a smart pointer would add its own calls.
TEST_F(QCoreSettingsTest, HandsOutOneReferenceAndNothingForNullOut)
{
    manager.load(QStringLiteral("p"));
    IfSettings *raw = nullptr;
    ASSERT_TRUE(manager.settings(QStringLiteral("x"), &raw));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->refCount(), 1);

    void *face = nullptr;
    EXPECT_TRUE(raw->queryInterface(IfSettings::IID, &face));
    EXPECT_EQ(face, static_cast<void *>(raw));
    EXPECT_TRUE(raw->queryInterface(IfUnknownObject::IID, &face));
    // One reference from settings() plus one for each of the two successful queries.
    EXPECT_EQ(raw->refCount(), 3);
    EXPECT_FALSE(raw->queryInterface(IfUnknownInterface::IID, &face));
    // A failed query sets the out pointer to null and takes no reference, so two releases bring
    // the count back to 1 and the third ends the object.
    EXPECT_EQ(face, nullptr);
    raw->release();
    raw->release();
    EXPECT_EQ(raw->release(), 0);

    // With no place to put the object, each function returns false instead of creating one that
    // nobody could release.
    EXPECT_FALSE(manager.settings(QStringLiteral("x"), nullptr));
    EXPECT_FALSE(manager.localSettings(QStringLiteral("x"), nullptr));
    EXPECT_FALSE(manager.globalSettings(QStringLiteral("x"), nullptr));
    QIfPtr<IfSettings> s = open(QStringLiteral("x"));
    EXPECT_FALSE(s->childSettings(QStringLiteral("y"), nullptr));
}

// Without an open profile the manager still returns an object, so callers need no null check. The
// object just swallows writes and answers reads with the given default or something empty.
TEST_F(QCoreSettingsTest, BeforeFirstProfileEveryFamilyIsInvalid)
{
    for (Open family : {Open(&QCoreSettingsManager::settings), Open(&QCoreSettingsManager::localSettings),
                        Open(&QCoreSettingsManager::globalSettings)}) {
        QIfPtr<IfSettings> s = open(QStringLiteral("x.y"), family);
        EXPECT_FALSE(s->isValid());
        s->setValue(QStringLiteral("k"), 1);
        s->setValues({{QStringLiteral("m"), 2}});
        EXPECT_EQ(s->value(QStringLiteral("k"), 7).toInt(), 7);
        EXPECT_TRUE(s->values().isEmpty());
        EXPECT_TRUE(s->group().isEmpty());
        EXPECT_TRUE(s->childGroups().isEmpty());
        // A marker address, compared but never dereferenced. Unlike queryInterface(), a failed
        // childSettings() leaves the caller's pointer untouched.
        IfSettings *untouched = reinterpret_cast<IfSettings *>(this);
        EXPECT_FALSE(s->childSettings(QStringLiteral("z"), &untouched));
        EXPECT_EQ(untouched, reinterpret_cast<IfSettings *>(this));
        s->sync();

        // Opening a profile later does not adopt objects made without one,
        // not even the profile with the empty name.
        for (const QString &profile : {QStringLiteral(""), QStringLiteral("p")}) {
            // The empty name is tried because "no profile" could otherwise be mistaken for a
            // profile called "".
            manager.load(profile);
            EXPECT_FALSE(s->isValid());
            s->setValue(QStringLiteral("k"), 1);
            EXPECT_EQ(s->value(QStringLiteral("k"), 7).toInt(), 7);
            // Closes the profile again, so the next family in the outer loop also starts without
            // one.
            manager.save();
        }
    }
    // Nothing was written anywhere.
    EXPECT_FALSE(QFileInfo::exists(filePath("core")));
}

// filePath() is static and only builds the string, so neither a manager with an open profile nor
// the file is needed. The empty profile name leaves its path part empty, hence the double slash.
TEST_F(QCoreSettingsTest, GlobalWithoutProfileUsesEmptyProfileFolder)
{
    EXPECT_EQ(QCoreSettingsManager::filePath(path(), QCoreSettingsManager::Family::Global,
                                             QString(), QStringLiteral("x")),
              path() + QStringLiteral("/core/global//x.ini"));
    EXPECT_EQ(QCoreSettingsManager::filePath(path(), QCoreSettingsManager::Family::Local,
                                             QStringLiteral("p"), QStringLiteral("x.y.z")),
              path() + QStringLiteral("/core/local/p/x.ini"));
}

// Walks through p, no profile, q and p again. Validity depends on the name of the profile an
// object was made under, not on its file: plain becomes invalid under q even though both profiles
// use the same core/a.ini.
TEST_F(QCoreSettingsTest, ValidOnlyWhileOpeningProfileIsCurrent)
{
    manager.load(QStringLiteral("p"));
    QIfPtr<IfSettings> plain = open(QStringLiteral("a"));
    QIfPtr<IfSettings> global = open(QStringLiteral("a"), &QCoreSettingsManager::globalSettings);
    QIfPtr<IfSettings> nested = child(plain, QStringLiteral("b"));
    plain->setValue(QStringLiteral("k"), 1);
    global->setValue(QStringLiteral("k"), 2);
    nested->setValue(QStringLiteral("k"), 3);

    // Closing the profile invalidates every object at once, children included.
    manager.save();
    // The stored values are 1, 2 and 3, so an answer of -1 proves that the default is returned
    // instead of the data.
    for (IfSettings *s : {plain.get(), global.get(), nested.get()}) {
        EXPECT_FALSE(s->isValid());
        EXPECT_EQ(s->value(QStringLiteral("k"), -1).toInt(), -1);
        s->setValue(QStringLiteral("k"), 99);   // dropped
    }
    // A fresh object made now is invalid too.
    QIfPtr<IfSettings> between = open(QStringLiteral("a"));
    // Made while nothing was open, so it belongs to no profile and stays invalid even when p
    // returns below.
    EXPECT_FALSE(between->isValid());

    // Another profile leaves the objects of "p" invalid; its own objects work
    // on its own global files.
    manager.load(QStringLiteral("q"));
    EXPECT_FALSE(plain->isValid());
    EXPECT_FALSE(between->isValid());
    QIfPtr<IfSettings> globalQ = open(QStringLiteral("a"), &QCoreSettingsManager::globalSettings);
    EXPECT_TRUE(globalQ->isValid());
    // Reads core/global/q/a.ini, where k was never set; the 2 went to the file of p.
    EXPECT_EQ(globalQ->value(QStringLiteral("k"), -1).toInt(), -1);
    QIfPtr<IfSettings> plainQ = open(QStringLiteral("a"));
    EXPECT_EQ(plainQ->value(QStringLiteral("k"), -1).toInt(), 1);   // plain files are shared
    plainQ.clear();

    // The same name again revives them, with the values written while valid.
    manager.save();
    // Objects still held from the first time come back to life without being opened again. plain
    // gives 1 and not 99, since the write made while it was invalid was dropped rather than
    // delayed.
    manager.load(QStringLiteral("p"));
    EXPECT_TRUE(plain->isValid());
    EXPECT_TRUE(nested->isValid());
    EXPECT_FALSE(between->isValid());
    EXPECT_EQ(plain->value(QStringLiteral("k")).toInt(), 1);
    EXPECT_EQ(global->value(QStringLiteral("k")).toInt(), 2);
    EXPECT_EQ(nested->value(QStringLiteral("k")).toInt(), 3);
    EXPECT_EQ(globalQ->value(QStringLiteral("k"), -1).toInt(), -1);
}

// Closing a profile stops further access but must not lose what was set before. The value is read
// back after sync() on the invalid object and again after its release.
TEST_F(QCoreSettingsTest, WritesMadeWhileValidSurviveInvalidation)
{
    manager.load(QStringLiteral("p"));
    QIfPtr<IfSettings> s = open(QStringLiteral("keep"), &QCoreSettingsManager::localSettings);
    s->setValue(QStringLiteral("k"), QStringLiteral("v"));
    manager.save();
    s->sync();   // sync works also on an invalid object
    EXPECT_EQ(onDisk("core/local/p/keep.ini", "keep/k").toString(), QStringLiteral("v"));
    s.clear();
    EXPECT_EQ(onDisk("core/local/p/keep.ini", "keep/k").toString(), QStringLiteral("v"));
}

// The state is changed on one thread and read on another. Each join() finishes before validThere
// is read or the profile changes, so the flag needs no lock.
TEST_F(QCoreSettingsTest, InvalidationIsSeenByOtherThreads)
{
    manager.load(QStringLiteral("p"));
    QIfPtr<IfSettings> s = open(QStringLiteral("t"));
    manager.save();
    // Starts as the opposite of the expected result, so the check can't pass unless the thread has
    // stored its answer.
    bool validThere = true;
    std::thread([&] { validThere = s->isValid(); }).join();
    EXPECT_FALSE(validThere);
    manager.load(QStringLiteral("p"));
    std::thread([&] { validThere = s->isValid(); }).join();
    EXPECT_TRUE(validThere);
}

// An empty name opens a real profile whose objects store values and become invalid on save(), just
// as with any other name.
TEST_F(QCoreSettingsTest, EmptyProfileNameIsAProfile)
{
    manager.load(QStringLiteral(""));
    QIfPtr<IfSettings> s = open(QStringLiteral("e"), &QCoreSettingsManager::globalSettings);
    EXPECT_TRUE(s->isValid());
    s->setValue(QStringLiteral("k"), 5);
    EXPECT_EQ(s->value(QStringLiteral("k")).toInt(), 5);
    manager.save();
    EXPECT_FALSE(s->isValid());
}

// Separators and dot names must be changed before they enter a path, so that a profile is exactly
// one folder directly below its family's folder.
TEST_F(QCoreSettingsTest, ProfileNameCannotLeaveItsFolder)
{
    const QString globalRoot = QDir(path() + QStringLiteral("/core/global")).absolutePath();
    for (const QString &profile : {QStringLiteral("../../escape"), QStringLiteral(".."),
                                   QStringLiteral("a/b"), QStringLiteral("a\\b")}) {
        SCOPED_TRACE(qPrintable(profile));
        const QString file = QCoreSettingsManager::filePath(
            path(), QCoreSettingsManager::Family::Global, profile, QStringLiteral("x"));
        // Cleaning resolves any ".." left in the path. If "../../escape" were used unchanged,
        // core/global/../../escape/x.ini would become escape/x.ini below the settings path, and
        // its grandparent would no longer be core/global.
        const QFileInfo info(QDir::cleanPath(file));
        // Two steps up from x.ini. This also catches "a/b" used unchanged, which would lie one
        // level too deep.
        EXPECT_EQ(QFileInfo(info.absolutePath()).absolutePath(), globalRoot);
        EXPECT_NE(info.dir().dirName(), QStringLiteral(".."));
    }
    // Ordinary names, spaces and dots included, are used as they are.
    EXPECT_EQ(QCoreSettingsManager::filePath(path(), QCoreSettingsManager::Family::Local,
                                             QStringLiteral("Office 1.2"), QStringLiteral("x")),
              path() + QStringLiteral("/core/local/Office 1.2/x.ini"));
}

// Different names never share a folder, "%" included.
TEST_F(QCoreSettingsTest, ProfileNamesMapOneToOneToFolders)
{
    // The list pairs names with possible escaped forms of them. If "/" became "%2F" while "%"
    // stayed as it is, the profiles "/" and "%2F" would share a folder, so the escape character
    // has to be escaped too.
    const QStringList names = {QStringLiteral("/"),      QStringLiteral("%2F"),
                               QStringLiteral("%252F"),  QStringLiteral("%"),
                               QStringLiteral("%25"),    QStringLiteral("."),
                               QStringLiteral("%2E"),    QStringLiteral("a/b"),
                               QStringLiteral("a%2Fb"),  QStringLiteral("plain")};
    QStringList folders;
    for (const QString &name : names) {
        const QString file = QCoreSettingsManager::filePath(
            path(), QCoreSettingsManager::Family::Global, name, QStringLiteral("x"));
        // Takes just the profile's folder from the path, without cleaning it first, since cleaning
        // would make an unescaped "." vanish.
        folders.append(QFileInfo(file).dir().dirName());
    }
    QStringList unique = folders;
    unique.removeDuplicates();
    // Ten names must give ten folders. On failure the folder list is printed to show which ones
    // met.
    EXPECT_EQ(unique.size(), names.size()) << qPrintable(folders.join(QLatin1Char(' ')));
}

// A name that cannot become a folder is refused: no profile is current, so
// nothing claims to be written.
TEST_F(QCoreSettingsTest, ProfileNameThatCannotBeStoredIsRefused)
{
    // Longer than the 255 bytes a file name may have on common Linux file systems.
    const QString tooLong(300, QLatin1Char('p'));
    // The NUL is appended as a QChar because it would end a C string, and so a path, after the
    // "a".
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    for (const QString &name : {tooLong, withNul}) {
        EXPECT_FALSE(manager.load(name));
        QIfPtr<IfSettings> s = open(QStringLiteral("g"), &QCoreSettingsManager::globalSettings);
        // After a refused load() the manager has no current profile, so objects are invalid
        // instead of accepting values that could not be stored.
        EXPECT_FALSE(s->isValid());
    }
    // 255 bytes still fit.
    EXPECT_TRUE(manager.load(QString(255, QLatin1Char('p'))));
    // Goes on to write a file, which shows that the accepted length works on the real file system
    // and not just in the check of the name.
    QIfPtr<IfSettings> s = open(QStringLiteral("g"), &QCoreSettingsManager::globalSettings);
    s->setValue(QStringLiteral("k"), 1);
    s->sync();
    EXPECT_TRUE(QFileInfo::exists(path() + QStringLiteral("/core/global/")
                                  + QString(255, QLatin1Char('p')) + QStringLiteral("/g.ini")));
}

// Settings hold passwords: files 0600 and folders 0700 whatever the umask,
// and files written earlier with a wider mode are tightened on the next write.
// The settings path, named by a person here, keeps its mode.
TEST_F(QCoreSettingsTest, FilesAndFoldersArePrivate)
{
    // With this mask new files would normally get 0644 and new folders 0755, so stricter modes
    // must come from the settings code. The mask belongs to the whole process and is therefore
    // restored.
    const mode_t oldMask = ::umask(022);
    const QString old = path() + QStringLiteral("/core/local/p/old.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(old).path()));
    {
        // Creates an empty file with the wide mode and closes it before the manager writes to it.
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Qt keeps its permission flags in hex digits for owner, user, group and other, so 0x7755
    // stands for mode 0755.
    QFile::setPermissions(path(), QFileDevice::Permissions(0x7755));
    manager.load(QStringLiteral("p"));
    for (const auto &[name, family] :
         {std::pair {QStringLiteral("plain.a"), &QCoreSettingsManager::settings},
          std::pair {QStringLiteral("glob.a"), &QCoreSettingsManager::globalSettings},
          std::pair {QStringLiteral("old.a"), &QCoreSettingsManager::localSettings}}) {
        QIfPtr<IfSettings> s = open(name, family);
        s->setValue(QStringLiteral("password"), QStringLiteral("secret"));
        // The file is written here, and the object released at the end of the pass, both still
        // under the wide mask.
        s->sync();
    }
    ::umask(oldMask);

    const auto mode = [](const QString &p) {
        struct stat st {};
        // A failed stat() gives -1, which equals no expected mode, so a missing entry fails the
        // comparison.
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    int files = 0;
    EXPECT_EQ(mode(path()), 0755);
    // Hidden entries are included so that a leftover helper file with a dot name would be checked
    // and counted too.
    QDirIterator it(path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        SCOPED_TRACE(qPrintable(entry));
        if (QFileInfo(entry).isDir()) {
            EXPECT_EQ(mode(entry), 0700);
        } else {
            ++files;
            EXPECT_EQ(mode(entry), 0600);
        }
    }
    // One file per family: core/plain.ini, core/global/p/glob.ini and core/local/p/old.ini. The
    // count also proves that the loop really met files.
    EXPECT_EQ(files, 3);
    EXPECT_EQ(onDisk(QStringLiteral("core/local/p/old.ini"), QStringLiteral("old.a/password")),
              QStringLiteral("secret"));
}

// A file of an older run (the recorder plug-in's holds the recorder password)
// stays readable by others unless tightened: setting the path makes every
// existing file and folder of the core's settings private before anything is
// written. What lies beside "core" is not the core's and is left alone, and
// so is the path itself when a person named it; nothing is changed through a
// link.
TEST_F(QCoreSettingsTest, ExistingFilesAndFoldersAreTightenedAtStart)
{
    const mode_t oldMask = ::umask(022);
    // Paths relative to the settings path, one for each family.
    const QStringList ours = {QStringLiteral("core/plain.ini"),
                              QStringLiteral("core/global/p/tarn.ini"),
                              QStringLiteral("core/local/p/devices.ini")};
    // Three kinds of neighbour: a file in another folder, one directly in the settings path, and
    // one that can be reached from inside core through the link made below.
    const QStringList others = {QStringLiteral("gui/readme.txt"), QStringLiteral("site.ini"),
                                QStringLiteral("elsewhere/shared.ini")};
    for (const QString &name : ours + others) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(filePath(name)).path()));
        QFile file(filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::symlink(QFile::encodeName(filePath(QStringLiteral("elsewhere"))).constData(),
                        QFile::encodeName(filePath(QStringLiteral("core/linked"))).constData()),
              0);
    ::umask(oldMask);

    const auto mode = [](const QString &p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // With a default folder the path itself and the files directly in it are private as well; with
    // a named one they keep their modes. Other subfolders are left alone in both rounds.
    for (const bool defaultFolder : {false, true}) {
        SCOPED_TRACE(defaultFolder ? "default folder" : "named folder");
        // The path and site.ini are set back to wide modes each time, so that each round shows its
        // own effect on them.
        ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::Permissions(0x7755)));
        ASSERT_TRUE(QFile::setPermissions(filePath(QStringLiteral("site.ini")),
                                          QFileDevice::Permissions(0x6644)));

        QCoreSettingsManager next;
        // No profile is loaded and nothing is written: setting the path alone has to tighten the
        // modes.
        next.setSettingsPath(path(), defaultFolder);

        EXPECT_EQ(mode(path()), defaultFolder ? 0700 : 0755);
        EXPECT_EQ(mode(filePath(QStringLiteral("site.ini"))), defaultFolder ? 0600 : 0644);
        for (const QString &name : ours) {
            SCOPED_TRACE(qPrintable(name));
            EXPECT_EQ(mode(filePath(name)), 0600);
            // Climbs through the parent folders: for core/global/p/tarn.ini it checks
            // core/global/p, core/global and core, then stops at ".", which stands for the
            // settings path checked above.
            for (QString folder = QFileInfo(name).path(); folder != QLatin1String(".");
                 folder = QFileInfo(folder).path())
                EXPECT_EQ(mode(filePath(folder)), 0700) << qPrintable(folder);
        }
        EXPECT_EQ(mode(filePath(QStringLiteral("gui/readme.txt"))), 0644);
        EXPECT_EQ(mode(filePath(QStringLiteral("gui"))), 0755);
        // Following core/linked would have made this folder and the file in it private.
        EXPECT_EQ(mode(filePath(QStringLiteral("elsewhere"))), 0755);
        EXPECT_EQ(mode(filePath(QStringLiteral("elsewhere/shared.ini"))), 0644);
    }
}

// Fills one file with sections whose names differ by little, then checks that values() and
// childGroups() tell them apart.
TEST_F(QCoreSettingsTest, ValuesAndChildGroupsStayWithinTheirGroup)
{
    manager.load(QStringLiteral("p"));
    QIfPtr<IfSettings> a = open(QStringLiteral("a"));
    a->setValues({{QStringLiteral("x"), 1}, {QStringLiteral("y"), QStringLiteral("two")}});
    child(a, QStringLiteral("b"))->setValue(QStringLiteral("k"), 1);
    // A dotted child name reaches down two levels at once and gives the section a.b.c.
    child(a, QStringLiteral("b.c"))->setValue(QStringLiteral("k"), 1);
    child(a, QStringLiteral("bc"))->setValue(QStringLiteral("k"), 1);
    open(QStringLiteral("ab"))->setValue(QStringLiteral("k"), 1);   // same file, not a child
    open(QStringLiteral("a"), &QCoreSettingsManager::localSettings)
        ->setValue(QStringLiteral("local"), 1);                    // other file

    const QHash<QString, QVariant> values = a->values();
    // Just the two keys of section [a]: neither those of its child groups nor the local one from
    // the other file.
    EXPECT_EQ(values.size(), 2);
    EXPECT_EQ(values.value(QStringLiteral("x")).toInt(), 1);
    EXPECT_EQ(values.value(QStringLiteral("y")).toString(), QStringLiteral("two"));

    // All descendants are listed, not just direct children, with names relative to the parent.
    // Section ab shares the first letter but lacks the dot after "a", so it is not among them.
    EXPECT_EQ(sorted(a->childGroups()),
              (QStringList{QStringLiteral("b"), QStringLiteral("b.c"), QStringLiteral("bc")}));
    // The same section a.b.c is "b.c" when seen from a and "c" when seen from a.b.
    EXPECT_EQ(child(a, QStringLiteral("b"))->childGroups(), QStringList{QStringLiteral("c")});
    EXPECT_TRUE(child(a, QStringLiteral("zz"))->childGroups().isEmpty());
}

// Removing "b" below a must take the sections a.b and a.b.c. Comparing bare prefixes would also
// take a.bc, so the match has to end at a dot or at the end of the name.
TEST_F(QCoreSettingsTest, RemoveGroupTakesDescendantsButNotSiblingsWithSharedPrefix)
{
    manager.load(QStringLiteral("p"));
    QIfPtr<IfSettings> a = open(QStringLiteral("a"));
    a->setValue(QStringLiteral("k"), 1);
    for (const char *name : {"b", "b.c", "bc"})
        child(a, QString::fromLatin1(name))->setValue(QStringLiteral("k"), 1);

    // Opened before the removal, to show that an existing object doesn't keep an old copy of the
    // values.
    QIfPtr<IfSettings> b = child(a, QStringLiteral("b"));
    a->removeGroup(QStringLiteral("b"));
    EXPECT_EQ(a->childGroups(), QStringList{QStringLiteral("bc")});
    EXPECT_EQ(a->value(QStringLiteral("k")).toInt(), 1);
    EXPECT_FALSE(b->value(QStringLiteral("k")).isValid());   // seen by other objects at once
    // Writes the removal to disk, so the checks below cover the file as well as the shared data.
    a->sync();
    EXPECT_FALSE(onDisk("core/a.ini", "a.b/k").isValid());
    EXPECT_FALSE(onDisk("core/a.ini", "a.b.c/k").isValid());
    EXPECT_EQ(onDisk("core/a.ini", "a.bc/k").toInt(), 1);
    EXPECT_EQ(onDisk("core/a.ini", "a/k").toInt(), 1);
}

// The same removal as with removeGroup(), but started from the group itself: b clears its own
// section and everything below it, while the parent and a.bc stay.
TEST_F(QCoreSettingsTest, RemoveAllTakesOwnSectionAndDescendants)
{
    manager.load(QStringLiteral("p"));
    QIfPtr<IfSettings> a = open(QStringLiteral("a"));
    a->setValue(QStringLiteral("k"), 1);
    for (const char *name : {"b", "b.c", "bc"})
        child(a, QString::fromLatin1(name))->setValue(QStringLiteral("k"), 1);

    QIfPtr<IfSettings> b = child(a, QStringLiteral("b"));
    b->removeAll();
    // Syncing a is enough to write what b removed, since both objects work on the data of one
    // file.
    a->sync();
    EXPECT_FALSE(onDisk("core/a.ini", "a.b/k").isValid());
    EXPECT_FALSE(onDisk("core/a.ini", "a.b.c/k").isValid());
    EXPECT_EQ(onDisk("core/a.ini", "a.bc/k").toInt(), 1);
    EXPECT_EQ(onDisk("core/a.ini", "a/k").toInt(), 1);

    // An invalid object removes nothing.
    manager.save();
    // Dropped like any other write while no profile is open. Loading p again and syncing must then
    // find both remaining values on disk, so the removal was not merely put off.
    a->removeAll();
    manager.load(QStringLiteral("p"));
    a->sync();
    EXPECT_EQ(onDisk("core/a.ini", "a/k").toInt(), 1);
    EXPECT_EQ(onDisk("core/a.ini", "a.bc/k").toInt(), 1);
}

// The worker thread opens, writes and releases its own objects while the main thread waits in
// join(), with one object on the same file still open.
TEST_F(QCoreSettingsTest, ObjectsOnOneFileShareDataAcrossThreads)
{
    manager.load(QStringLiteral("p"));
    QIfPtr<IfSettings> here = open(QStringLiteral("shared.main"));
    here->setValue(QStringLiteral("k"), 1);
    std::thread([&] {
        // Made, used and released on a thread without an event loop.
        QIfPtr<IfSettings> there = open(QStringLiteral("shared.worker"));
        there->setValue(QStringLiteral("k"), 2);
        QIfPtr<IfSettings> peer = open(QStringLiteral("shared.main"));
        // here has neither been synced nor released, so the 1 reaches the new object through the
        // shared data.
        EXPECT_EQ(peer->value(QStringLiteral("k")).toInt(), 1);
    }).join();
    // Back on the main thread, the worker's section is reached as child "worker" of "shared",
    // which names the same section as opening "shared.worker" directly.
    EXPECT_EQ(child(open(QStringLiteral("shared")), QStringLiteral("worker"))
                  ->value(QStringLiteral("k")).toInt(),
              2);
    // Releases the object held since before the thread ran. Both threads' values must be in the
    // file afterwards, so neither has overwritten the other's section.
    here.clear();
    EXPECT_EQ(onDisk("core/shared.ini", "shared.worker/k").toInt(), 2);
    EXPECT_EQ(onDisk("core/shared.ini", "shared.main/k").toInt(), 1);
}

} // namespace
