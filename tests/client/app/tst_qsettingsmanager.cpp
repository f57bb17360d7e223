/*
 * Covers the settings classes behind QSettingsManager: who may write, when changes are saved, what
 * reaches the ini files and which modes these get. A global settings object belongs to a group of
 * the connected profile and is valid, invalid or deleted; to write, it must be valid and hold the
 * group's lock, which one object at a time can have. setModified() takes that lock and starts a
 * delay, after which the observer is asked to save and the group's other objects reload through
 * the event loop. Local settings share one "kiv.ini" and need neither profile nor lock.
 */
#include "client/app/qsettingsglobal.h"
#include "client/app/qsettingsgroup.h"
#include "client/app/qsettingsmanager.h"
#include "client/base/persistentobjectinterface.h"
#include "clientcorehelpers.h"
#include "tests/support/kivtest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSettings>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using clientcore::MessageCapture;

namespace {

// Owner of a global settings object that follows the owner protocol: loads
// key "k" into `loaded` and validates; saves `value` under "k".
class Owner : public PersistentObjectInterface
{
public:
    // Takes over the settings object and registers itself as its observer, so load() and a due
    // save come back to the two methods below. In the body `settings` means the parameter, not the
    // member.
    explicit Owner(GlobalSettingsInterface *settings) : settings(settings)
    {
        settings->setObserver(this);
    }

    void saveSettings(SettingsInterface *s) override
    {
        // Counted before the lock is tried, so a save that is refused the lock still counts.
        ++saves;
        // Milliseconds since the test started the clock, or -1 if it never did.
        saveTimer = clock.isValid() ? clock.elapsed() : -1;
        auto *global = dynamic_cast<GlobalSettingsInterface *>(s);
        // After setModified() the object holds the lock already, and asking again succeeds. In a
        // direct save it is taken here.
        if (!global->lockForWrite())
            return;
        global->setValue(QStringLiteral("k"), value);
        // Frees the group for other objects and makes this one valid again, so it does not reload
        // what it has just written.
        global->unlock();
    }
    void loadSettings(SettingsInterface *s) override
    {
        ++loads;
        loaded = s->value(QStringLiteral("k"));
        // Confirms that the values were taken over. Until then the object is invalid and gets no
        // write lock.
        dynamic_cast<GlobalSettingsInterface *>(s)->validate();
    }

    std::unique_ptr<GlobalSettingsInterface> settings;
    QVariant value;
    QVariant loaded;
    int saves = 0;
    int loads = 0;
    QElapsedTimer clock;
    qint64 saveTimer = -1;
};

class SettingsTest : public kivtest::TempDir
{
protected:
    // Milliseconds; short enough for a test to sit out a delayed save.
    static constexpr int Delay = 150;

    void SetUp() override
    {
        manager.setSettingsPath(path());
        manager.setSaveDelay(Delay);
    }

    // Profile "p" and group "g" give "p/g.ini" below the settings path.
    QString profileFile(const QString &profile, const QString &group) const
    {
        return path() + QLatin1Char('/') + profile + QLatin1Char('/') + group
               + QStringLiteral(".ini");
    }

    // Reads a key of a section straight from an ini file.
    static QVariant fileValue(const QString &file, const QString &section, const QString &key)
    {
        QSettings ini(file, QSettings::IniFormat);
        return ini.value(section + QLatin1Char('/') + key);
    }

    // Child groups are joined with a dot and not with the slash QSettings splits at, so "g.child"
    // is listed beside "g" and not hidden inside it.
    static QStringList sections(const QString &file)
    {
        QSettings ini(file, QSettings::IniFormat);
        return ini.childGroups();
    }

    QSettingsManager manager;
};

TEST_F(SettingsTest, GlobalSettingsBeforeConnectIsDeletedAndRefusesWrites)
{
    MessageCapture capture;
    // With no profile connected the manager still returns an object, one that is deleted from the
    // start, so callers need no null check.
    std::unique_ptr<GlobalSettingsInterface> settings(manager.globalSettings("layoutManager"));
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isDeleted());
    EXPECT_TRUE(capture.hasWarning(" settings: deleted object created: layoutManager "));

    // Validating does not revive a deleted object: the write is dropped with a warning and the
    // read gives an invalid QVariant.
    settings->validate();
    settings->setValue("a", 1);
    EXPECT_TRUE(capture.hasWarning(" settings: Trying to write to deleted group layoutManager "));
    EXPECT_FALSE(settings->value("a").isValid());
    EXPECT_FALSE(settings->setModified());
    EXPECT_FALSE(settings->lockForWrite());
    EXPECT_FALSE(settings->canLockForWrite());
    EXPECT_TRUE(capture.hasWarning(" settings: group modification 'layoutManager' failed !"));
}

TEST_F(SettingsTest, GroupAndProfileNamesFollowThePattern)
{
    // The accepted names begin with a letter or "{", while digits, "_" and "-" stand further in. A
    // dot is refused; in section names it separates a group from its child.
    const struct
    {
        const char *name;
        bool valid;
    } cases[] = {
        {"layoutManager", true}, {"{abc}", true}, {"a-b_c9", true}, {"", false},
        {"a.b", false},          {"a b", false},  {"9abc", false},  {"_x", false},
        {"ä", false},
    };
    // With a profile connected, a deleted object can only be due to its name.
    manager.connected("default");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QSettingsGroup::isValidName(QString::fromUtf8(c.name)), c.valid);
        std::unique_ptr<GlobalSettingsInterface> s(
            manager.globalSettings(QString::fromUtf8(c.name)));
        EXPECT_EQ(s->isDeleted(), !c.valid);
        // Even a validated object on the placeholder never gets the lock.
        s->validate();
        EXPECT_EQ(s->lockForWrite(), c.valid);
        // Gives back a lock that was granted, so the object is not destroyed while holding it.
        s->unlock();
    }
}

TEST_F(SettingsTest, ConnectIgnoresSecondProfileAndInvalidNames)
{
    manager.connected("");
    EXPECT_TRUE(manager.profile().isEmpty());
    // A profile name follows the same pattern as a group name, so the leading digit is refused and
    // no profile is connected.
    manager.connected("1profile");
    EXPECT_TRUE(manager.profile().isEmpty());
    manager.connected("first");
    EXPECT_EQ(manager.profile(), "first");
    // Ignored while a profile is connected; changing profiles takes a disconnect first.
    manager.connected("second");
    EXPECT_EQ(manager.profile(), "first");
    manager.disconnected();
    EXPECT_TRUE(manager.profile().isEmpty());
    manager.disconnected(); // no profile: nothing happens
    manager.connected("second");
    EXPECT_EQ(manager.profile(), "second");
}

TEST_F(SettingsTest, SavedValueLandsInProfileFileOfTheGroup)
{
    manager.connected("default");
    Owner owner(manager.globalSettings("layoutManager"));
    // Calls the observer at once, which validates the object. Without that it could not get the
    // lock for the change below.
    owner.settings->load();
    EXPECT_EQ(owner.loads, 1);
    owner.value = 42;
    // Only takes the lock and starts the delay of 150 ms. The value is written by
    // Owner::saveSettings() when the delay ends.
    ASSERT_TRUE(owner.settings->setModified());
    ASSERT_TRUE(kivtest::waitUntil([&] { return owner.saves == 1; }, 2000));
    EXPECT_FALSE(owner.settings->isWriteLocked());
    EXPECT_EQ(fileValue(profileFile("default", "layoutManager"), "layoutManager", "k").toInt(),
              42);
    EXPECT_EQ(owner.settings->value("k").toInt(), 42);
    EXPECT_EQ(owner.settings->allKeys(), QStringList{"k"});
}

TEST_F(SettingsTest, WriteNeedsValidObjectAndLock)
{
    MessageCapture capture;
    manager.connected("p");
    std::unique_ptr<GlobalSettingsInterface> s(manager.globalSettings("MainView"));
    // Never loaded or validated, so the object is still invalid: the write is dropped and the lock
    // refused.
    s->setValue("a", 1);
    EXPECT_TRUE(capture.hasWarning(" settings: Trying to write to invalid group MainView "));
    EXPECT_FALSE(s->lockForWrite());

    s->validate();
    // Valid now, but being valid is not enough; the warning changes to the missing lock.
    s->setValue("a", 1);
    EXPECT_TRUE(
        capture.hasWarning(" settings: Trying to write to group MainView without write lock"));
    // Writing several values at once obeys the same rule, so the group stays empty.
    s->setValues({{"a", 1}, {"b", 2}});
    EXPECT_TRUE(s->values().isEmpty());

    ASSERT_TRUE(s->lockForWrite());
    EXPECT_TRUE(s->hasWriteLock());
    s->setValues({{"a", 1}, {"b", 2}});
    const QHash<QString, QVariant> expected{{"a", 1}, {"b", 2}};
    auto values = s->values();
    EXPECT_EQ(values.value("a").toInt(), 1);
    EXPECT_EQ(values.value("b").toInt(), 2);
    EXPECT_EQ(values.size(), 2);
    EXPECT_TRUE(s->unlock());
    // The result tells whether a lock was given back, so a second call returns false.
    EXPECT_FALSE(s->unlock());
}

TEST_F(SettingsTest, SaveByOneObjectReloadsTheOthersOnNextTurn)
{
    MessageCapture capture;
    manager.connected("p");
    Owner a(manager.globalSettings("Toolbox"));
    Owner b(manager.globalSettings("Toolbox"));
    a.settings->load();
    b.settings->load();
    // Each load() above counted once; from here on only reloads are counted.
    a.loads = b.loads = 0;

    a.value = "from a";
    ASSERT_TRUE(a.settings->setModified());
    // A's setModified() holds the lock of the shared group, so B can neither lock nor announce a
    // change of its own until A has saved.
    EXPECT_FALSE(b.settings->canLockForWrite());
    EXPECT_FALSE(b.settings->lockForWrite());
    EXPECT_FALSE(b.settings->setModified());
    EXPECT_TRUE(capture.hasWarning(" settings: group modification 'Toolbox' failed !"));

    // Saving (here at once instead of after the delay) invalidates B; B's
    // reload waits for the next turn of the event loop.
    a.settings->save();
    EXPECT_EQ(a.saves, 1);
    auto *bGlobal = static_cast<QSettingsGlobal *>(b.settings.get());
    EXPECT_FALSE(bGlobal->isValid());
    EXPECT_EQ(b.loads, 0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return b.loads == 1; }, 1000));
    EXPECT_EQ(b.loaded.toString(), "from a");
    EXPECT_TRUE(bGlobal->isValid());
    // A, validated again by its unlock, does not reload; nor is it saved
    // again when its timer would have expired.
    kivtest::pumpFor(2 * Delay);
    EXPECT_EQ(a.loads, 0);
    EXPECT_EQ(a.saves, 1);
    EXPECT_EQ(b.loads, 1);
    EXPECT_EQ(b.saves, 0);
    // Now B may write.
    EXPECT_TRUE(b.settings->lockForWrite());
    b.settings->unlock();
}

TEST_F(SettingsTest, BurstOfChangesSavesOnceAfterFirstChange)
{
    static constexpr int BurstDelay = 600;
    // Long enough for two more changes, about 20 ms apart, to fall well inside the delay of the
    // first one.
    manager.setSaveDelay(BurstDelay);
    manager.connected("p");
    Owner owner(manager.globalSettings("Shortcuts"));
    auto *global = dynamic_cast<QSettingsGlobal *>(owner.settings.get());
    ASSERT_NE(global, nullptr);
    owner.settings->load();
    // Started before the first change, so the measured time covers the whole delay.
    owner.clock.start();
    // A deadline of forever means that no save is planned. It is so before the first change and
    // again after the save.
    EXPECT_TRUE(global->saveDeadline().isForever());
    ASSERT_TRUE(owner.settings->setModified());
    const QDeadlineTimer due = global->saveDeadline();
    ASSERT_FALSE(due.isForever());
    // Later changes of the burst keep the save time of the first one.
    for (int i = 0; i < 2; ++i) {
        kivtest::pumpFor(20);
        if (owner.saves > 0)
            break; // a very busy machine; the save came already
        ASSERT_TRUE(owner.settings->setModified());
        EXPECT_EQ(global->saveDeadline(), due);
    }
    ASSERT_TRUE(kivtest::waitUntil([&] { return owner.saves > 0; }, 20000));
    // Coarse timers may fire up to 5 % early (plus rounding).
    EXPECT_GE(owner.saveTimer, BurstDelay * 90 / 100);
    EXPECT_TRUE(global->saveDeadline().isForever());
    // Waits one more full delay, in which a save planned by the later changes would show up.
    kivtest::pumpFor(BurstDelay);
    EXPECT_EQ(owner.saves, 1);
}

TEST_F(SettingsTest, DisconnectSavesPendingChangesThenDeletesEveryObject)
{
    manager.setSaveDelay(QSettingsManager::SaveDelayMs); // never expires in this test
    manager.connected("default");
    Owner owner(manager.globalSettings("browserFavorites"));
    owner.settings->load();
    // A child object has its own group, so it shows that the disconnect reaches below the top
    // level.
    std::unique_ptr<GlobalSettingsInterface> child(owner.settings->childSettings("sub"));
    owner.value = "pending";
    ASSERT_TRUE(owner.settings->setModified());
    EXPECT_EQ(owner.saves, 0);

    // Runs the waiting save itself and only then marks the objects deleted. In the opposite order
    // the write would be dropped as one to a deleted group.
    manager.disconnected();
    EXPECT_EQ(owner.saves, 1);
    EXPECT_EQ(fileValue(profileFile("default", "browserFavorites"), "browserFavorites", "k")
                  .toString(),
              "pending");
    EXPECT_TRUE(owner.settings->isDeleted());
    EXPECT_TRUE(child->isDeleted());
    EXPECT_FALSE(owner.settings->setModified());

    // After a reconnect the old object stays deleted; a new one works.
    manager.connected("default");
    EXPECT_TRUE(owner.settings->isDeleted());
    Owner fresh(manager.globalSettings("browserFavorites"));
    // Reads back what the disconnect wrote, which shows that the pending change survived the
    // session.
    fresh.settings->load();
    EXPECT_EQ(fresh.loaded.toString(), "pending");
    EXPECT_TRUE(fresh.settings->setModified());
    // Gives back the lock taken by setModified(), so the object is not destroyed with unsaved
    // settings.
    fresh.settings->unlock();
}

TEST_F(SettingsTest, DestroyingLockHolderWarnsAndFreesTheLock)
{
    MessageCapture capture;
    manager.connected("p");
    Owner other(manager.globalSettings("MainView"));
    other.settings->load();
    {
        // Leaves the block while its change is still waiting, so it is destroyed as the holder of
        // the lock.
        Owner holder(manager.globalSettings("MainView"));
        holder.settings->load();
        ASSERT_TRUE(holder.settings->setModified());
        EXPECT_FALSE(other.settings->canLockForWrite());
    }
    EXPECT_TRUE(capture.hasWarning(" settings: deleting object with unsaved settings: MainView "));
    // Without this release the group would stay blocked for every other object, as nobody is left
    // to unlock it.
    EXPECT_TRUE(other.settings->canLockForWrite());
}

TEST_F(SettingsTest, GlobalRemoveGroupRemovesChildSectionsAndDeletesItsObjects)
{
    manager.connected("prof");
    Owner owner(manager.globalSettings("g"));
    owner.settings->load();
    std::unique_ptr<GlobalSettingsInterface> child(owner.settings->childSettings("child"));
    std::unique_ptr<GlobalSettingsInterface> grandChild(child->childSettings("x"));
    // Begins with the same letters as "child" but is no child of it; a plain prefix comparison
    // would remove it as well.
    std::unique_ptr<GlobalSettingsInterface> sibling(owner.settings->childSettings("children"));
    for (GlobalSettingsInterface *s : {owner.settings.get(), child.get(), grandChild.get(),
                                       sibling.get()}) {
        // The child objects were never loaded, so they have to be validated before they can get
        // the lock.
        s->validate();
        ASSERT_TRUE(s->lockForWrite());
        s->setValue("v", 1);
        s->unlock();
        s->validate();
    }
    const QString file = profileFile("prof", "g");
    // The four sections are "g", "g.child", "g.child.x" and "g.children".
    EXPECT_EQ(sections(file).size(), 4);

    // Works without the write lock. It takes "g.child" and what follows "g.child.", so "g.child.x"
    // goes and "g.children" stays.
    owner.settings->removeGroup("child");
    EXPECT_TRUE(child->isDeleted());
    EXPECT_TRUE(grandChild->isDeleted());
    EXPECT_FALSE(sibling->isDeleted());
    EXPECT_FALSE(owner.settings->isDeleted());
    QStringList remaining = sections(file);
    remaining.sort();
    EXPECT_EQ(remaining, (QStringList{"g", "g.children"}));
}

TEST_F(SettingsTest, UnusedChildGroupsArePrunedTopLevelGroupsStay)
{
    manager.connected("p");
    std::unique_ptr<GlobalSettingsInterface> top(manager.globalSettings("layoutManager"));
    // Kept to look at the list of child groups and, at the end, to compare it with the group of a
    // new object.
    QSettingsGroup *group = static_cast<QSettingsGlobal *>(top.get())->group();
    {
        std::unique_ptr<GlobalSettingsInterface> child(top->childSettings("a"));
        std::unique_ptr<GlobalSettingsInterface> grandChild(child->childSettings("b"));
        // Detached because the parent object would delete it in child.reset(), and the unique_ptr
        // would then delete it a second time.
        grandChild->setParent(nullptr); // outlives its parent object here
        // Only direct children are listed: "a" is here, while "b" is in the list of "a".
        EXPECT_EQ(group->children().groups.size(), 1);
        child.reset(); // its group stays while the grandchild uses a child of it
        EXPECT_EQ(group->children().groups.size(), 1);
    }
    // With the grandchild object gone, "b" is unused, and then "a" has neither an object nor a
    // child group left, so both are pruned.
    EXPECT_TRUE(group->children().groups.isEmpty());

    // A top-level group survives its last object and is reused.
    top.reset();
    std::unique_ptr<GlobalSettingsInterface> again(manager.globalSettings("layoutManager"));
    EXPECT_EQ(static_cast<QSettingsGlobal *>(again.get())->group(), group);
}

TEST_F(SettingsTest, DeletedObjectDoesNotRemoveGroups)
{
    manager.connected("p");
    Owner owner(manager.globalSettings("g"));
    owner.settings->load();
    std::unique_ptr<GlobalSettingsInterface> child(owner.settings->childSettings("c"));
    child->validate();
    ASSERT_TRUE(child->lockForWrite());
    child->setValue("v", 1);
    child->unlock();
    // Marks the objects deleted but leaves the file as it is, with the section "g.c" written
    // above.
    manager.disconnected();
    // Called on a deleted object, this must not touch the file, or an old object could remove
    // settings after its session has ended.
    owner.settings->removeGroup("c");
    EXPECT_TRUE(sections(profileFile("p", "g")).contains("g.c"));
}

TEST_F(SettingsTest, LocalSettingsShareKivIniAndRemoveSubGroups)
{
    std::unique_ptr<LocalSettingsInterface> top(manager.localSettings("grp"));
    // Local settings are written directly, with no connect, validate or lock before it.
    top->setValues({{"a", 1}, {"b", "two"}});
    std::unique_ptr<LocalSettingsInterface> child(top->childSettings("c"));
    child->setValue("x", 3);
    std::unique_ptr<LocalSettingsInterface> grandChild(child->childSettings("d"));
    grandChild->setValue("y", 4);
    std::unique_ptr<LocalSettingsInterface> sibling(top->childSettings("cc"));
    sibling->setValue("z", 5);
    EXPECT_EQ(top->values().size(), 2);
    EXPECT_EQ(top->values().value("b").toString(), "two");

    // The empty group looks for sections beginning with "." only.
    std::unique_ptr<LocalSettingsInterface> root(manager.localSettings(QString()));
    root->removeGroup("grp");
    const QString file = path() + "/kiv.ini";
    // The call on the empty group removed nothing: "grp", "grp.c", "grp.c.d" and "grp.cc" are all
    // there.
    EXPECT_EQ(sections(file).size(), 4);

    top->removeGroup("c");
    QStringList remaining = sections(file);
    remaining.sort();
    // The group "c" took its child "grp.c.d" along, while "grp.cc" merely begins with the same
    // letters.
    EXPECT_EQ(remaining, (QStringList{"grp", "grp.cc"}));
    EXPECT_EQ(fileValue(file, "grp", "a").toInt(), 1);
}

// The files hold passwords: after a run every file under the settings folder
// is 0600 and every folder below it 0700, whatever the umask; a file written
// earlier with a wider mode is tightened on the next write. The settings
// folder itself, named by a person here, keeps its mode.
TEST_F(SettingsTest, SettingsFilesAndFoldersArePrivate)
{
    // With this mask new files would get 0644 and new folders 0755, so private modes can only come
    // from the settings code.
    const mode_t oldMask = ::umask(022);
    {
        // The file written earlier with a wider mode: empty and 0644.
        QFile old(path() + "/kiv.ini");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    // Qt's flags use one hex digit each for owner, user, group and other, so 0x7755 is mode 0755.
    QFile::setPermissions(path(), QFileDevice::Permissions(0x7755));
    manager.connected("default");
    {
        Owner owner(manager.globalSettings("layoutManager"));
        owner.settings->load();
        owner.value = 7;
        ASSERT_TRUE(owner.settings->setModified());
        ASSERT_TRUE(kivtest::waitUntil([&] { return owner.saves == 1; }));
        std::unique_ptr<LocalSettingsInterface> local(manager.localSettings("grp"));
        local->setValue("password", "secret");
    }
    manager.disconnected();
    ::umask(oldMask);

    // Gives the permission bits of a path, or -1 if it cannot be read, which equals no expected
    // mode.
    const auto mode = [](const QString &p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    EXPECT_EQ(mode(path()), 0755);
    QStringList files;
    // Hidden entries are included, so a lock or temporary file left behind would also be found.
    QDirIterator it(path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        SCOPED_TRACE(qPrintable(entry));
        const bool folder = QFileInfo(entry).isDir();
        EXPECT_EQ(mode(entry), folder ? 0700 : 0600);
        if (!folder)
            files.append(QDir(path()).relativeFilePath(entry));
    }
    files.sort();
    // The exact list makes sure that both files were written and checked, and that nothing else
    // was left in the folder.
    EXPECT_EQ(files, (QStringList {"default/layoutManager.ini", "kiv.ini"}));
    EXPECT_EQ(fileValue(path() + "/kiv.ini", "grp", "password").toString(), "secret");
}

// Files of an older run stay readable by others unless tightened: setting the
// path makes "kiv.ini", the folders of the address book's profiles and their
// files private before anything is written. A folder a person named (a home
// folder, say) keeps its mode and so does all else in it; the program's
// default folder is its own throughout. Nothing changes through a link.
TEST_F(SettingsTest, ExistingFilesAndFoldersAreTightenedAtStart)
{
    const QString settingsPath = path() + "/settings";
    const QString outside = path() + "/elsewhere";
    const mode_t oldMask = ::umask(022);
    for (const QString folder : {"/settings/Office", "/settings/other", "/elsewhere"})
        ASSERT_TRUE(QDir().mkpath(path() + folder));
    {
        // The address book names three profiles: a real folder, a link that leads outside, and an
        // id with ".." in it. The folder "other" is left out on purpose. Leaving the block
        // destroys the QSettings, which writes the file before the manager needs it.
        QSettings book(settingsPath + "/kiv.ini", QSettings::IniFormat);
        book.setValue("connectionAddressBook/addressList",
                      QVariantList {QVariantHash {{"id", "Office"}},
                                    QVariantHash {{"id", "linked"}},
                                    QVariantHash {{"id", "../escape"}}});
    }
    // Empty files are enough, since only their modes are compared.
    for (const QString name :
         {"/settings/Office/layoutManager.ini", "/settings/other/site.ini", "/elsewhere/x.ini"}) {
        QFile old(path() + name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    // A mode changed through this link would land on "elsewhere", which is checked at the end of
    // each pass.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(settingsPath + "/linked").constData()),
              0);
    ::umask(oldMask);

    const auto mode = [](const QString &p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // Both passes use the same tree. The first one tightens part of it, so the wide modes are set
    // again at the start of each pass.
    for (const bool defaultFolder : {false, true}) {
        SCOPED_TRACE(defaultFolder ? "default folder" : "named folder");
        for (const QString name : {"", "/Office", "/other"})
            ASSERT_TRUE(
                QFile::setPermissions(settingsPath + name, QFileDevice::Permissions(0x7755)));
        for (const QString name : {"/kiv.ini", "/Office/layoutManager.ini", "/other/site.ini"})
            ASSERT_TRUE(
                QFile::setPermissions(settingsPath + name, QFileDevice::Permissions(0x6644)));

        // A new manager that is given the path and nothing more: with no connect and no write, the
        // modes can only come from setSettingsPath().
        QSettingsManager next;
        next.setSettingsPath(settingsPath, defaultFolder);

        EXPECT_EQ(mode(settingsPath + "/kiv.ini"), 0600);
        EXPECT_EQ(mode(settingsPath + "/Office"), 0700);
        EXPECT_EQ(mode(settingsPath + "/Office/layoutManager.ini"), 0600);
        // Here the two passes differ. A named folder keeps its 0755, and so does "other", with
        // 0644 for its file; in the default folder all three become private.
        EXPECT_EQ(mode(settingsPath), defaultFolder ? 0700 : 0755);
        EXPECT_EQ(mode(settingsPath + "/other"), defaultFolder ? 0700 : 0755);
        EXPECT_EQ(mode(settingsPath + "/other/site.ini"), defaultFolder ? 0600 : 0644);
        EXPECT_EQ(mode(outside), 0755);
        EXPECT_EQ(mode(outside + "/x.ini"), 0644);
    }
}

TEST_F(SettingsTest, ManagerWithoutSettingsPathWritesNoFile)
{
    // Not the fixture's manager, which was given a path in SetUp().
    QSettingsManager bare;
    bare.connected("p");
    std::unique_ptr<GlobalSettingsInterface> s(bare.globalSettings("layoutManager"));
    // Connecting alone is not enough: without a path there is no place for the profile, so the
    // object is deleted from the start.
    EXPECT_TRUE(s->isDeleted());
    EXPECT_TRUE(bare.localFileName().isEmpty());
    // The default path is only offered by this static function. The manager does not fall back on
    // it, as the empty file name above shows.
    EXPECT_EQ(QSettingsManager::defaultSettingsPath(),
              QDir::homePath() + "/" + QCoreApplication::applicationName() + "/gui");
}

} // namespace
