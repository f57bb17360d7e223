/*
 * Runs QPluginManager against real plug-in libraries, copied into a temporary directory, and
 * against objects registered by hand. Both kinds append their init, exit and deletion to one
 * string list, kept as a dynamic property of the application object, while the manager's messages
 * go to a recording log. The tests compare these two records with exact expected sequences. A test
 * that loads and then exits has to clear the list in between to see the exit events alone.
 */
#include "client/app/qpluginmanager.h"
#include "clientcorehelpers.h"
#include "fakekiv.h"
#include "tests/support/kivtest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QPointer>

using clientcore::RecordingLog;

namespace {

// The list lives on the application object because loaded libraries share that object with the
// test, while a variable in this anonymous namespace would be out of their reach. A cleared
// property reads as an empty list.
QStringList events()
{
    return QCoreApplication::instance()->property("kivtest.guiplugins").toStringList();
}

void recordEvent(const QString &event)
{
    // A property is handed out as a copy, so the longer list has to be written back as a whole.
    QCoreApplication::instance()->setProperty("kivtest.guiplugins", events() << event);
}

} // namespace

// An object the client registers itself; records like the library plug-ins.
class ClientObject : public QObject, public KivPluginInterface
{
    Q_OBJECT
    Q_INTERFACES(KivPluginInterface)

public:
    ClientObject(const QString &name, bool initResult) : m_initResult(initResult)
    {
        setObjectName(name);
    }
    // The QObject part is still alive while this body runs, so the name can be read.
    ~ClientObject() override { recordEvent("deleted:" + objectName()); }
    bool init(const QString &, KivInterface *) override
    {
        // Only the name is recorded. The events of the library plug-ins also carry the module path
        // and end in ":kiv".
        recordEvent("init:" + objectName());
        return m_initResult;
    }
    void exit() override { recordEvent("exit:" + objectName()); }

private:
    const bool m_initResult;
};

namespace {

class PluginManagerTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        // The application object outlives the single test, so events of an earlier test would
        // otherwise be counted here.
        QCoreApplication::instance()->setProperty("kivtest.guiplugins", QVariant());
        kiv.setLog(&log);
    }

    // Copies a built test library into the module directory.
    void install(const QString &target, const QString &fileName)
    {
        // Target "kivtest_gui_alpha" is found as "testguiplugins/libkivtest_gui_alpha.so" beside
        // the test program. The copy gets its own name, so one library can be installed under
        // several names.
        const QString built = QCoreApplication::applicationDirPath() + "/testguiplugins/lib"
                              + target + ".so";
        // QFile::copy() does not overwrite, so a file name can be used once per test. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QFile::copy(built, filePath(fileName))) << built.toStdString();
    }

    // Joins text and id, as in "Plugin exited [beta]", so that one comparison covers both.
    QStringList logLines() const
    {
        QStringList result;
        for (const auto &line : log.lines())
            result.append(line.text + " [" + line.id + "]");
        return result;
    }

    // The order matters at destruction: the manager goes first, while the client and the log it
    // was given still exist.
    RecordingLog log;
    FakeKiv kiv;
    QPluginManager manager;
};

TEST_F(PluginManagerTest, RegistryRefusesBadEntriesAndDeletesRemovedObjects)
{
    EXPECT_FALSE(manager.addPlugin(nullptr));
    EXPECT_FALSE(manager.addPlugin("x", nullptr));
    // Without a name there is no key to register under. The refused object still belongs to the
    // test, which has to delete it.
    auto *unnamed = new QObject;
    EXPECT_FALSE(manager.addPlugin(unnamed));
    delete unnamed;

    auto *first = new QObject;
    first->setObjectName("ShortcutsKeyboard");
    ASSERT_TRUE(manager.addPlugin(first));
    EXPECT_EQ(first->parent(), &manager);
    // The name is taken, so this object is refused and gets no parent. Ownership stays with the
    // test, which is why it can live on the stack.
    QObject second;
    EXPECT_FALSE(manager.addPlugin("ShortcutsKeyboard", &second));
    EXPECT_EQ(second.parent(), nullptr);

    EXPECT_FALSE(manager.isRegistered("Snapshots"));
    EXPECT_EQ(manager.object("Snapshots"), nullptr);
    EXPECT_FALSE(manager.removePlugin("Snapshots"));
    EXPECT_EQ(manager.plugins().size(), 1);

    // Reachable by name through the meta-object as well.
    QObject *found = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(&manager, "object", Q_RETURN_ARG(QObject *, found),
                                          Q_ARG(QString, "ShortcutsKeyboard")));
    EXPECT_EQ(found, first);
    bool registered = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(&manager, "isRegistered", Q_RETURN_ARG(bool, registered),
                                          Q_ARG(QString, "ShortcutsKeyboard")));
    EXPECT_TRUE(registered);

    // A QPointer turns null when its object is destroyed, so the check shows that the removal
    // deletes at once and does not wait for the event loop.
    QPointer<QObject> watch(first);
    EXPECT_TRUE(manager.removePlugin("ShortcutsKeyboard"));
    EXPECT_TRUE(watch.isNull());
    EXPECT_FALSE(manager.isRegistered("ShortcutsKeyboard"));
    EXPECT_TRUE(manager.plugins().isEmpty());
}

TEST_F(PluginManagerTest, LoadsLibrariesWhoseNameContainsPlugin)
{
    install("kivtest_gui_alpha", "a_plugin.so");
    install("kivtest_gui_beta", "b_plugin.so");
    install("kivtest_gui_alpha2", "c_plugin.so"); // same object name as a_plugin
    install("kivtest_gui_refuse", "d_plugin.so");
    install("kivtest_gui_notqt", "e_plugin.so");
    // Were this file loaded, its object would clash with the one of b_plugin.so and leave the line
    // "Unable to add plugin [beta]".
    install("kivtest_gui_beta", "beta_without_the_word.so");
    {
        QFile junk(filePath("f_plugin.so"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a library");
    }
    ASSERT_TRUE(QFile::link(filePath("b_plugin.so"), filePath("g_plugin.so")));

    manager.loadPlugins(path(), &kiv);

    // The order is that of the file names. The files e, f and g leave no line.
    EXPECT_EQ(logLines(), (QStringList{
                              "Plugin was successfully loaded [alpha]",
                              "Plugin was successfully loaded [beta]",
                              "Unable to add plugin [alpha]",
                              "Plugin init() returned false [refuse]",
                          }));
    const QString init = ":" + path() + ":kiv";
    // The name is checked before init(): the second alpha goes without an init event, while refuse
    // is initialised first and deleted for returning false.
    EXPECT_EQ(events(), (QStringList{
                            "init:alpha" + init,
                            "init:beta" + init,
                            "deleted:alpha", // the second "alpha", unloaded
                            "init:refuse" + init,
                            "deleted:refuse",
                        }));
    EXPECT_TRUE(manager.isRegistered("alpha"));
    EXPECT_TRUE(manager.isRegistered("beta"));
    EXPECT_FALSE(manager.isRegistered("refuse"));
    EXPECT_EQ(manager.plugins().size(), 2);
    EXPECT_TRUE(qobject_cast<KivPluginInterface *>(manager.object("beta")));

    manager.exitPlugins();
}

TEST_F(PluginManagerTest, ClientObjectsAreInitialisedAndKeptWhenTheyRefuse)
{
    ASSERT_TRUE(manager.addPlugin(new ClientObject("QuickAccessManager", false)));
    auto *plain = new QObject;
    plain->setObjectName("ShortcutsKeyboard");
    ASSERT_TRUE(manager.addPlugin(plain));

    manager.loadPlugins(QString(), &kiv);
    // The plain QObject does not implement KivPluginInterface, so it has no init() to call, yet it
    // is logged as loaded.
    EXPECT_EQ(events(), QStringList{"init:QuickAccessManager"});
    QStringList lines = logLines();
    // Sorted, so the test does not depend on the order in which client objects are handled.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"Plugin init() returned false [QuickAccessManager]",
                                  "Plugin was successfully loaded [ShortcutsKeyboard]"}));
    EXPECT_TRUE(manager.isRegistered("QuickAccessManager"));
}

TEST_F(PluginManagerTest, ExitsLibrariesInReverseOrderBeforeClientObjects)
{
    install("kivtest_gui_alpha", "a_plugin.so");
    install("kivtest_gui_beta", "b_plugin.so");
    ASSERT_TRUE(manager.addPlugin(new ClientObject("QuickAccessManager", true)));
    manager.loadPlugins(path(), &kiv);
    QCoreApplication::instance()->setProperty("kivtest.guiplugins", QVariant());
    // The log is not cleared like the events, so the lines of the loading are skipped by their
    // count.
    const int linesBefore = log.lines().size();

    manager.exitPlugins();
    // Alpha was loaded before beta, so beta leaves first. Each plug-in is exited and deleted
    // before the next one is touched.
    EXPECT_EQ(events(), (QStringList{"exit:beta", "deleted:beta", "exit:alpha", "deleted:alpha",
                                     "exit:QuickAccessManager", "deleted:QuickAccessManager"}));
    const QStringList exitLines = logLines().mid(linesBefore);
    EXPECT_EQ(exitLines, (QStringList{"Plugin exited [beta]", "Plugin exited [alpha]",
                                      "Plugin exited [QuickAccessManager]"}));
    EXPECT_TRUE(manager.plugins().isEmpty());
}

TEST_F(PluginManagerTest, RemovedLibraryPluginIsNotExitedLater)
{
    install("kivtest_gui_alpha", "a_plugin.so");
    manager.loadPlugins(path(), &kiv);
    ASSERT_TRUE(manager.removePlugin("alpha"));
    QCoreApplication::instance()->setProperty("kivtest.guiplugins", QVariant());
    // The library's object is gone by now; a pointer kept in a list of loaded libraries would be
    // used after its deletion here.
    manager.exitPlugins();
    EXPECT_TRUE(events().isEmpty());
}

} // namespace

#include "tst_qpluginmanager.moc"
