/*
 * These tests drive a plug-in manager through its whole life and compare what it and the plug-ins
 * did, line by line, from a log. Plug-ins come from two sources: objects made here and handed to
 * addPlugin(), and shared libraries copied into a temporary folder that loadPlugins() scans. Both
 * kinds write to the one log held by LoggingApp, so takeLines() gives a single ordered trace of
 * manager and plug-in calls. The fixture owns the app and each test owns its manager, which is
 * therefore destroyed first, while plug-ins can still log from their destructors.
 */
#include "core/app/ifapp.h"
#include "core/app/qcorelog.h"
#include "core/app/qcorepluginmanager.h"
#include "tests/core/fakeapp.h"
#include "tests/support/kivtest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

// Only the log is real; the plug-in manager and the test plug-ins use nothing else.
class LoggingApp final : public kivtest::FakeApp
{
public:
    // The service pointer refers to a member of this object. The base class is built before m_log,
    // so the pointer is set in the body, when both exist.
    explicit LoggingApp(const QString &logFolder) : m_log(false, logFolder) { services.log = &m_log; }

    // New log lines since the last call, as "id|address|message".
    QStringList takeLines()
    {
        // The position returned by lines() is kept in m_next, which makes each call start where
        // the last one ended. A test can thus call this just to discard earlier lines.
        QStringList raw;
        m_next = m_log.lines(raw, m_next);
        QStringList out;
        for (const QString &line : std::as_const(raw)) {
            // Cuts the fixed 20-character front and the two closing characters before splitting,
            // then drops two more characters from the first column. value() yields an empty string
            // for a column that is absent, so a short line shows up as a mismatch instead of an
            // index failure.
            const QStringList cols = line.mid(20).chopped(2).split(QStringLiteral(" | "));
            out.append(QStringLiteral("%1|%2|%3")
                           .arg(cols.value(0).mid(2).trimmed(), cols.value(1).trimmed(),
                                cols.value(2)));
        }
        return out;
    }

private:
    QCoreLog m_log;
    qint32 m_next = 0;
};

// A built-in plug-in that writes its calls to the log like the library ones.
class BuiltinPlugin final : public QUnknownInterface<IfPlugin>
{
public:
    // The app must outlive the plug-in, since even the destructor logs through it. The optional
    // flag lets a test see the deletion after the object is gone.
    BuiltinPlugin(IfApp *app, QString name, bool *deleted = nullptr)
        : m_app(app), m_name(std::move(name)), m_deleted(deleted)
    {}
    ~BuiltinPlugin() override
    {
        note(QStringLiteral("deleted"));
        if (m_deleted)
            *m_deleted = true;
    }
    // Works only for objects made with new. Instances on the stack may be offered to the manager
    // only where it is expected to refuse them.
    void deleteThis() override { delete this; }
    QString name() override { return m_name; }
    bool init(IfApp *, const QString &folder) override
    {
        // Logs just the last part of the path, for example "init coreplugins" for
        // "/x/y/coreplugins", so expected lines don't depend on the temporary folder.
        note(QStringLiteral("init ") + folder.section(QLatin1Char('/'), -1));
        return true;
    }
    void start() override { note(QStringLiteral("start")); }
    void load() override { note(QStringLiteral("load")); }
    void save() override { note(QStringLiteral("save")); }
    void stop() override { note(QStringLiteral("stop")); }
    void exit() override { note(QStringLiteral("exit")); }

private:
    // The message goes in first but comes out last: takeLines() returns this entry as
    // "name|Test|what". The fixed "Test" tells plug-in lines from the manager's own, which carry
    // "Core".
    void note(const QString &what) { m_app->log()->write(what, m_name, QStringLiteral("Test")); }

    IfApp *m_app;
    QString m_name;
    bool *m_deleted;
};

QString builtPlugin(const char *target)
{
    // Libraries are looked up beside the test program, not in the working directory, so the tests
    // can be started from anywhere.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/testplugins/lib")
           + QLatin1String(target) + QStringLiteral(".so");
}

} // namespace

class QCorePluginManagerTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        m_app = std::make_unique<LoggingApp>(filePath(QStringLiteral("logs")));
        m_folder = filePath(QStringLiteral("coreplugins"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }

    void install(const char *target, const QString &fileName)
    {
        // Checked apart from the copy so that a library that was not built is reported with its
        // path. QFile::copy() doesn't overwrite, so a file name can be installed once per test.
        ASSERT_TRUE(QFile::exists(builtPlugin(target))) << builtPlugin(target).toStdString();
        ASSERT_TRUE(QFile::copy(builtPlugin(target), m_folder + QLatin1Char('/') + fileName));
    }

    std::unique_ptr<LoggingApp> m_app;
    QString m_folder;
};

// Covers what addPlugin() refuses: null, a name already taken, and anything after loading. A
// refused plug-in stays with the caller, which is why twin and late can live on the stack, while a
// and b pass to the manager.
TEST_F(QCorePluginManagerTest, AddPluginRules)
{
    QCorePluginManager manager(m_app.get());
    EXPECT_FALSE(manager.addPlugin(nullptr));
    auto *b = new BuiltinPlugin(m_app.get(), QStringLiteral("b"));
    auto *a = new BuiltinPlugin(m_app.get(), QStringLiteral("a"));
    BuiltinPlugin twin(m_app.get(), QStringLiteral("b"));
    EXPECT_TRUE(manager.addPlugin(b));
    EXPECT_TRUE(manager.addPlugin(a));
    EXPECT_FALSE(manager.addPlugin(&twin));
    // Names come back sorted, not in the order of adding, which was b, a.
    EXPECT_EQ(manager.pluginNames(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(manager.plugin(QStringLiteral("b")), b);
    EXPECT_EQ(manager.plugin(QStringLiteral("c")), nullptr);

    // A marker that is never dereferenced. It shows that a query for an unknown plug-in name
    // leaves the caller's pointer as it was.
    void *out = reinterpret_cast<void *>(1);
    EXPECT_FALSE(manager.queryPlugin(QStringLiteral("c"), IfPlugin::IID, &out));
    EXPECT_EQ(out, reinterpret_cast<void *>(1));
    EXPECT_TRUE(manager.queryPlugin(QStringLiteral("a"), IfPlugin::IID, &out));
    // The cast compares against the address of the IfPlugin part, which is what a caller asking
    // for that interface must receive.
    EXPECT_EQ(out, static_cast<IfPlugin *>(a));
    EXPECT_FALSE(manager.queryPlugin(QStringLiteral("a"), IfApp::IID, &out));

    // Loading closes the list to new plug-ins even when no folder is given.
    manager.loadPlugins(QString());
    BuiltinPlugin late(m_app.get(), QStringLiteral("late"));
    EXPECT_FALSE(manager.addPlugin(&late));
    // Deletes a and b, so neither may be used from here on, and returns the manager to its
    // unloaded state.
    manager.exitPlugins();
    EXPECT_TRUE(manager.pluginNames().isEmpty());
    EXPECT_FALSE(manager.isLoaded());
}

// File names are chosen to run against plug-in names: zeta sits in aplugin.so and alpha in
// zplugin.so. The order zeta, alpha seen below therefore follows the files, not the names.
TEST_F(QCorePluginManagerTest, LoadsLibrariesAndRunsPassesInOrder)
{
    install("kivtest_zeta", QStringLiteral("aplugin.so"));     // name "zeta", init fails
    install("kivtest_builtin", QStringLiteral("dupplugin.so")); // clashes with the built-in
    install("kivtest_noentry", QStringLiteral("noentryplugin.so"));
    install("kivtest_null", QStringLiteral("nullplugin.so"));
    install("kivtest_alpha", QStringLiteral("zplugin.so"));     // name "alpha"
    install("kivtest_alpha", QStringLiteral("other.so"));       // no "plugin" in the name
    // The link, the folder, the text file and other.so must each be passed over without a log
    // line.
    ASSERT_TRUE(QFile::link(m_folder + QStringLiteral("/zplugin.so"),
                            m_folder + QStringLiteral("/linkplugin.so")));
    ASSERT_TRUE(QDir(m_folder).mkdir(QStringLiteral("dirplugin.so")));
    QFile text(m_folder + QStringLiteral("/readme_plugin.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library");
    text.close();

    QCorePluginManager manager(m_app.get());
    ASSERT_TRUE(manager.addPlugin(new BuiltinPlugin(m_app.get(), QStringLiteral("builtin"))));
    // Discards what was logged so far, so that the next comparison starts at loadPlugins().
    m_app->takeLines();

    manager.loadPlugins(m_folder);
    // Two phases show here: first every library is opened and its plug-in added, then every
    // plug-in is initialized. The built-in comes first in the second phase because it was added
    // before the scan.
    EXPECT_EQ(m_app->takeLines(),
              (QStringList{
                  QStringLiteral("aplugin.so|Core|Plugin was successfully loaded"),
                  QStringLiteral("dupplugin.so|Core|Plugin can't add plugin"),
                  QStringLiteral("noentryplugin.so|Core|Unable to resolve function pluginObject()"),
                  QStringLiteral("nullplugin.so|Core|pluginObject() returned NULL"),
                  QStringLiteral("zplugin.so|Core|Plugin was successfully loaded"),
                  QStringLiteral("builtin|Test|init coreplugins"),
                  QStringLiteral("builtin|Core|Plugin was successfully loaded"),
                  QStringLiteral("zeta|Test|init coreplugins"),
                  QStringLiteral("zeta|Core|Plugin could not be initialized"),
                  QStringLiteral("alpha|Test|init coreplugins"),
                  QStringLiteral("alpha|Core|Plugin was successfully loaded"),
              }));
    // A failed init doesn't remove zeta, whereas the three libraries that gave no usable plug-in
    // leave no name behind.
    EXPECT_EQ(manager.pluginNames(), (QStringList{QStringLiteral("alpha"), QStringLiteral("builtin"),
                                                  QStringLiteral("zeta")}));
    ASSERT_NE(manager.plugin(QStringLiteral("alpha")), nullptr);
    EXPECT_EQ(manager.plugin(QStringLiteral("alpha"))->name(), QStringLiteral("alpha"));

    // A plug-in whose init failed still takes part in the passes.
    manager.startPlugins();
    // Start and load run in the order of adding (builtin, zeta, alpha), save and stop in reverse,
    // so a plug-in is stopped before those added ahead of it.
    manager.loadPluginSettings();
    manager.savePluginSettings();
    manager.stopPlugins();
    EXPECT_EQ(m_app->takeLines(),
              (QStringList{
                  QStringLiteral("builtin|Test|start"), QStringLiteral("zeta|Test|start"),
                  QStringLiteral("alpha|Test|start"),   QStringLiteral("builtin|Test|load"),
                  QStringLiteral("zeta|Test|load"),     QStringLiteral("alpha|Test|load"),
                  QStringLiteral("alpha|Test|save"),    QStringLiteral("zeta|Test|save"),
                  QStringLiteral("builtin|Test|save"),  QStringLiteral("alpha|Test|stop"),
                  QStringLiteral("zeta|Test|stop"),     QStringLiteral("builtin|Test|stop"),
              }));

    manager.exitPlugins();
    QStringList expected;
    // Two loops because the passes are separate: all three plug-ins have exited before the first
    // is deleted, still in reverse order.
    for (const char *name : {"alpha", "zeta", "builtin"}) {
        expected << QStringLiteral("%1|Core|Plugin exiting").arg(QLatin1String(name))
                 << QStringLiteral("%1|Test|exit").arg(QLatin1String(name))
                 << QStringLiteral("%1|Core|Plugin exited").arg(QLatin1String(name));
    }
    for (const char *name : {"alpha", "zeta", "builtin"}) {
        expected << QStringLiteral("%1|Core|Deleting plugin").arg(QLatin1String(name))
                 << QStringLiteral("%1|Test|deleted").arg(QLatin1String(name));
    }
    // Libraries are unloaded last, since the destructors that logged "deleted" are code inside
    // them. Only the two libraries whose plug-ins were kept appear, here with their full path.
    expected << m_folder + QStringLiteral("/aplugin.so|Core|Unloading plugin")
             << m_folder + QStringLiteral("/zplugin.so|Core|Unloading plugin");
    EXPECT_EQ(m_app->takeLines(), expected);
    EXPECT_TRUE(manager.pluginNames().isEmpty());

    // Open again: a built-in plug-in can be added once more.
    EXPECT_TRUE(manager.addPlugin(new BuiltinPlugin(m_app.get(), QStringLiteral("again"))));
}

// A folder that doesn't exist adds no log line of its own and doesn't keep built-in plug-ins from
// being initialized with that path.
TEST_F(QCorePluginManagerTest, MissingFolderIsSilent)
{
    QCorePluginManager manager(m_app.get());
    manager.addPlugin(new BuiltinPlugin(m_app.get(), QStringLiteral("builtin")));
    m_app->takeLines();
    manager.loadPlugins(filePath(QStringLiteral("nowhere/coreplugins")));
    EXPECT_EQ(m_app->takeLines(), (QStringList{QStringLiteral("builtin|Test|init coreplugins"),
                                               QStringLiteral("builtin|Core|Plugin was successfully loaded")}));
    manager.exitPlugins();
}

TEST_F(QCorePluginManagerTest, UnstartedBuiltinPluginIsDeletedWithTheManager)
{
    // Declared outside the inner scope because the plug-in writes to it while the manager is being
    // destroyed.
    bool deleted = false;
    {
        QCorePluginManager manager(m_app.get());
        // Neither loadPlugins() nor exitPlugins() is called, so the deletion can come only from
        // the manager's destructor.
        manager.addPlugin(new BuiltinPlugin(m_app.get(), QStringLiteral("builtin"), &deleted));
    }
    EXPECT_TRUE(deleted);
}
