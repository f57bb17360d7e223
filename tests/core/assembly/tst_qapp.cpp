/*
 * Runs the assembled core application in a temporary folder and judges it largely by its own log.
 * The fixture builds an app whose log and settings lie in that folder, later reads the log files
 * back and picks out the core's lines, so that a test can compare the order of start and stop
 * steps with a list. Tests of the shutdown destroy the app before reading. Others check the
 * services filled in at construction, the command-line options, the periodic pool trim, and what
 * opening and closing a profile does to settings and plug-ins.
 */
#include "core/assembly/qapp.h"

#include "core/app/ifcmdline.h"
#include "core/app/ifconnectionmanager.h"
#include "core/app/ifframe.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcoretaskscheduler.h"
#include "core/app/qifptr.h"
#include "core/network/qnetworkmanager.h"
#include "core/objects/ifarchive.h"
#include "core/objects/ifvideochannel.h"
#include "core/scheduler/ifscheduler.h"

#include "tests/support/kivtest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtXml/QDomDocument>

#include <memory>

namespace {

// One parsed log line. The first column of the file is dropped.
struct LogLine
{
    QString id;
    QString address;
    QString message;
};

// A built-in plug-in that records the passes it takes part in.
class RecordingPlugin final : public QUnknownInterface<IfPlugin>
{
public:
    explicit RecordingPlugin(QStringList *calls) : m_calls(calls) {}

    // The manager ends a plug-in's life through this call, so an added plug-in has to come from
    // new. The entry is written first because no member may be used after the delete.
    void deleteThis() override
    {
        *m_calls << QStringLiteral("delete");
        delete this;
    }
    QString name() override { return QStringLiteral("recorder"); }
    bool init(IfApp *app, const QString &folder) override
    {
        initApp = app;
        initFolder = folder;
        *m_calls << QStringLiteral("init");
        return true;
    }
    void start() override { *m_calls << QStringLiteral("start"); }
    void load() override { *m_calls << QStringLiteral("load"); }
    void save() override { *m_calls << QStringLiteral("save"); }
    void stop() override { *m_calls << QStringLiteral("stop"); }
    void exit() override { *m_calls << QStringLiteral("exit"); }

    IfApp *initApp = nullptr;
    QString initFolder;

private:
    // Points to a list of the test, which must outlive the plug-in because even deleteThis()
    // writes to it.
    QStringList *m_calls;
};

class QAppTest : public kivtest::TempDir
{
protected:
    QString logDir() const { return path() + QStringLiteral("/logs"); }
    QString settingsDir() const { return path() + QStringLiteral("/settings"); }
    // The folder the core names in its settings-path line, whatever -settings_path says.
    static QString dataDir()
    {
        return QDir::homePath() + QLatin1Char('/') + QCoreApplication::applicationName();
    }

    // Log and settings go to the temporary folder, never the home directory.
    std::unique_ptr<QApp> makeApp(const QStringList &extra = {})
    {
        QStringList args{QStringLiteral("kiv_core_tests"), QStringLiteral("-log_path"), logDir(),
                         QStringLiteral("-settings_path"), settingsDir()};
        return std::make_unique<QApp>(path(), args + extra, false);
    }

    // Every line of the log files, oldest first.
    QList<LogLine> readLog() const
    {
        QList<LogLine> out;
        for (int i = 1; i <= 4; ++i) {
            // Missing files are skipped, so a short run with a single log file works as well.
            QFile file(logDir() + QStringLiteral("/log%1.txt").arg(i));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // The split leaves an empty string after the last line break; it has fewer than four
            // columns and is dropped below.
            const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
            for (const QString &line : lines) {
                const QStringList parts = line.split(QStringLiteral(" | "));
                if (parts.size() < 4)
                    continue;
                // The message may contain the separator itself, so everything from the fourth
                // column is joined again: columns "a" and "b" become "a | b". It is not trimmed,
                // which is why some expected messages begin with a space.
                out.append({parts.at(1).trimmed(), parts.at(2).trimmed(),
                            parts.mid(3).join(QStringLiteral(" | "))});
            }
        }
        return out;
    }

    // The messages of the core's own lines (empty id, address "Core").
    QStringList coreMessages() const
    {
        QStringList out;
        for (const LogLine &line : readLog()) {
            if (line.id.isEmpty() && line.address == QStringLiteral("Core"))
                out << line.message;
        }
        return out;
    }

    // Every expected message appears among `actual`, in this order.
    static ::testing::AssertionResult inOrder(const QStringList &actual, const QStringList &expected)
    {
        // Other lines may lie between the expected ones. The search goes on behind the last hit,
        // so a message listed twice needs two separate lines: the dashes above and below " Core
        // app initialized" cannot be met by one.
        qsizetype at = 0;
        for (const QString &message : expected) {
            const qsizetype found = actual.indexOf(message, at);
            if (found < 0)
                return ::testing::AssertionFailure()
                       << "missing or out of order: \"" << message.toStdString() << "\" in\n"
                       << actual.join(QLatin1Char('\n')).toStdString();
            at = found + 1;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(QAppTest, StartAndStopWriteTheCoreLinesInOrder)
{
    auto app = makeApp();
    EXPECT_EQ(app->networkCmdDispatcher(), nullptr);
    EXPECT_FALSE(app->coreTaskScheduler()->isRunning());

    app->init();
    EXPECT_NE(app->networkCmdDispatcher(), nullptr);
    EXPECT_TRUE(app->coreTaskScheduler()->isRunning());
    EXPECT_TRUE(app->coreNetworkManager()->isRunning());

    app->exit();
    EXPECT_EQ(app->networkCmdDispatcher(), nullptr);
    EXPECT_FALSE(app->coreTaskScheduler()->isRunning());
    EXPECT_FALSE(app->coreNetworkManager()->isRunning());
    // The app is destroyed before the log is read, so lines written during its destruction are
    // included.
    app.reset();

    // The stop half mirrors the start half: plug-ins start before objects and stop after them, and
    // the network, which comes up after the I/O manager, goes down before it.
    const QStringList expected{
        QStringLiteral("----------------------"),
        QStringLiteral(" Core app initialized"),
        QStringLiteral("----------------------"),
        QStringLiteral("> Init application"),
        QStringLiteral("> Starting core app ..."),
        QStringLiteral("Settings path: \"%1\"").arg(dataDir()),
        QStringLiteral("> Plugins init"),
        QStringLiteral("> Objects init"),
        QStringLiteral("> Io manager init"),
        QStringLiteral("> Network start"),
        QStringLiteral("> Plugins start"),
        QStringLiteral("> Objects start"),
        QStringLiteral("> Core app started."),
        QStringLiteral("> Exit application"),
        QStringLiteral("> Stopping core app ..."),
        QStringLiteral("> Objects stop"),
        QStringLiteral("> Plugins stop"),
        QStringLiteral("> Threads stop"),
        QStringLiteral("> Network exit"),
        QStringLiteral("> Io manager exit"),
        QStringLiteral("> Objects exit"),
        QStringLiteral("> Plugins exit"),
        QStringLiteral("Core app stopped ..."),
        QStringLiteral("-----------------"),
        QStringLiteral(" Core app exited"),
        QStringLiteral("-----------------"),
    };
    // The mid(3, 20) below covers the entries from "> Init application" to "Core app stopped ...".
    // The banners are left out, as their dashed lines appear twice.
    const QStringList core = coreMessages();
    EXPECT_TRUE(inOrder(core, expected));
    EXPECT_EQ(core.first(), expected.first());
    EXPECT_EQ(core.last(), expected.last());
    // Each of the sequences' lines is written once.
    for (const QString &message : expected.mid(3, 20))
        EXPECT_EQ(core.count(message), 1) << message.toStdString();
}

TEST_F(QAppTest, ExitWithoutInitRunsNoStopSequence)
{
    auto app = makeApp();
    // exit() still logs that it was called, but with no started core there is nothing to stop.
    app->exit();
    EXPECT_EQ(app->networkCmdDispatcher(), nullptr);
    app.reset();

    const QStringList core = coreMessages();
    EXPECT_TRUE(inOrder(core, {QStringLiteral(" Core app initialized"), QStringLiteral("> Exit application"),
                               QStringLiteral(" Core app exited")}));
    EXPECT_FALSE(core.contains(QStringLiteral("> Starting core app ...")));
    EXPECT_FALSE(core.contains(QStringLiteral("> Stopping core app ...")));
    EXPECT_FALSE(core.contains(QStringLiteral("Core app stopped ...")));
}

TEST_F(QAppTest, DestroyingARunningCoreStopsItFirst)
{
    auto app = makeApp();
    app->init();
    // No exit() call here: destruction itself must run the stop sequence and end with the exited
    // banner.
    app.reset();

    EXPECT_TRUE(inOrder(coreMessages(), {QStringLiteral("> Core app started."), QStringLiteral("> Exit application"),
                                         QStringLiteral("Core app stopped ..."), QStringLiteral(" Core app exited")}));
}

TEST_F(QAppTest, ServicesAndRegistriesAreFilledAtConstruction)
{
    auto app = makeApp();
    IfApp *face = app.get();

    void *out = nullptr;
    EXPECT_TRUE(face->queryInterface(IfApp::IID, &out));
    EXPECT_EQ(out, static_cast<void *>(face));
    EXPECT_TRUE(face->queryInterface(IfUnknownInterface::IID, &out));
    EXPECT_EQ(out, static_cast<void *>(face));
    EXPECT_FALSE(face->queryInterface(IfTaskScheduler::IID, &out));
    // A refused query also resets the pointer, which still held the app from the query before.
    EXPECT_EQ(out, nullptr);

    EXPECT_NE(face->cmdLine(), nullptr);
    EXPECT_NE(face->log(), nullptr);
    EXPECT_NE(face->pluginManager(), nullptr);
    EXPECT_NE(face->cpuThreadPool(), nullptr);
    EXPECT_NE(face->taskThreadPool(), nullptr);
    EXPECT_NE(face->cpuThreadPool(), face->taskThreadPool());
    EXPECT_EQ(face->taskScheduler(), static_cast<IfTaskScheduler *>(app->coreTaskScheduler()));
    EXPECT_EQ(face->networkManager(), static_cast<IfNetworkManager *>(app->coreNetworkManager()));
    EXPECT_NE(face->frameAllocator(), nullptr);
    EXPECT_NE(face->connectionManager(), nullptr);
    EXPECT_NE(face->settingsManager(), nullptr);
    EXPECT_NE(face->deviceManager(), nullptr);

    // The 33 core message and command types.
    EXPECT_EQ(face->ioManager()->typeNames().size(), 33);

    ASSERT_NE(face->archive(), nullptr);
    ASSERT_EQ(face->archive()->count(), 2);
    EXPECT_EQ(face->archive()->reader(0)->name(), QStringLiteral("Remote archives"));
    EXPECT_EQ(face->archive()->reader(1)->name(), QStringLiteral("Local archives"));

    // The scheduler item catalogue lists its groups.
    ASSERT_NE(face->schedulerItemFactory(), nullptr);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("menu"));
    ASSERT_TRUE(face->schedulerItemFactory()->fillMenu(root, QString(), IfSchedulerEventFactory::KindEvent));
    EXPECT_GT(root.childNodes().count(), 0);
    // A second menu element, so that the action count cannot be met by the event entries.
    QDomElement actions = document.createElement(QStringLiteral("menu"));
    ASSERT_TRUE(face->schedulerItemFactory()->fillMenu(actions, QString(), IfSchedulerActionFactory::KindAction));
    EXPECT_GT(actions.childNodes().count(), 0);

    IfObjectManager *objects = face->objectManager();
    for (const char *type : {"object", "video", "audio", "input", "output", "door", "scheduler",
                             "tarn", "map", "serial", "pos", "app"})
        EXPECT_TRUE(objects->hasObject(QString::fromLatin1(type))) << type;

    // A missing device object is made by the factory of its parent name.
    const QString name = QStringLiteral("video.live..tarn.001..3");
    EXPECT_FALSE(objects->hasObject(name));
    QIfPtr<IfVideoChannel> channel;
    // The query both creates the channel and enters it under its name, which is why hasObject()
    // changes from false to true.
    ASSERT_TRUE(objects->queryObject(name, IfVideoChannel::IID, reinterpret_cast<void **>(channel.put())));
    EXPECT_NE(channel.get(), nullptr);
    EXPECT_TRUE(objects->hasObject(name));

    QIfPtr<IfUnknownObject> none;
    EXPECT_FALSE(objects->queryObject(QStringLiteral("nothing.here"), IfUnknownObject::IID,
                                      reinterpret_cast<void **>(none.put())));
    EXPECT_EQ(none.get(), nullptr);
}

TEST_F(QAppTest, OptionsPlaceTheLogAndTheSettings)
{
    struct Case
    {
        QStringList args;
        qint64 logSize;
    };
    // 2097152 is the default of 2 * 1024 * 1024 bytes, used when the option is absent or unusable.
    const QList<Case> cases{
        {{}, 2097152},
        {{QStringLiteral("-log_size"), QStringLiteral("1000")}, 1000},
        // No usable size: rotating before every line would lose the log.
        {{QStringLiteral("-log_size"), QStringLiteral("abc")}, 2097152},
        {{QStringLiteral("-log_size"), QStringLiteral("0")}, 2097152},
    };
    for (const Case &c : cases) {
        auto app = makeApp(c.args);
        const auto *log = static_cast<QCoreLog *>(app->log());
        EXPECT_EQ(log->logSize(), c.logSize) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(app->log()->logDir(), QDir(logDir()).absolutePath());
        EXPECT_EQ(app->settingsManager()->settingsPath(), settingsDir());
    }
    // The settings-path line names the data directory even with "settings_path",
    // which names another folder.
    ASSERT_NE(settingsDir(), dataDir());
    auto app = makeApp();
    app->init();
    app->exit();
    app.reset();
    // Both checks can hold together only because the two folders differ, which the assertion above
    // makes sure of.
    EXPECT_TRUE(coreMessages().contains(QStringLiteral("Settings path: \"%1\"").arg(dataDir())));
    EXPECT_FALSE(coreMessages().contains(QStringLiteral("Settings path: \"%1\"").arg(settingsDir())));
}

TEST_F(QAppTest, LogPathWithoutValueMeansLogsBesideTheApplication)
{
    // Built directly because makeApp() gives -log_path a value. Here the option is the last
    // argument, so nothing follows it that could be taken as one.
    QApp app(path(),
             {QStringLiteral("kiv_core_tests"), QStringLiteral("-settings_path"), settingsDir(),
              QStringLiteral("-log_path")},
             false);
    EXPECT_EQ(app.log()->logDir(),
              QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/logs")).absolutePath());
}

TEST_F(QAppTest, ReportTaskTrimsThePoolAndReportsOnlyWhenAsked)
{
    EXPECT_EQ(QApp::ReportIntervalMs, 10000);
    const QString prefix = QStringLiteral("Media frame buffer: Allocated ");

    for (const bool reports : {false, true}) {
        SCOPED_TRACE(reports);
        // The two runs share the folder, so the old log goes first and each run is judged by its
        // own lines.
        QFile::remove(logDir() + QStringLiteral("/log1.txt"));
        QStringList extra;
        if (reports)
            extra << QStringLiteral("-allocator.logReports") << QStringLiteral("1");
        auto app = makeApp(extra);
        // Set before init(), while the scheduler is not yet running, and short enough for several
        // periods in a fraction of a second.
        app->setReportIntervalMs(40);
        IfFrameAllocator *frames = app->frameAllocator();

        // One idle frame for the trim and one held frame of 2 MiB for the report.
        // The idle one is larger than the frames a thread keeps for itself,
        // which the trim on the scheduler's thread does not reach.
        QIfPtr<IfFrame> idle;
        // 131072 bytes are exactly class 7, so the frame is pooled and counts as idle after
        // clear().
        ASSERT_TRUE(frames->allocate(128 * 1024, idle.put()));
        idle.clear();
        ASSERT_EQ(frames->freeFrameCount(), 1);
        QIfPtr<IfFrame> held;
        ASSERT_TRUE(frames->allocate(2 * 1024 * 1024, held.put()));

        app->init();
        // This takes two periods: the first trim starts the idle period and the second frees the
        // frame.
        EXPECT_TRUE(kivtest::waitUntil([&] { return frames->freeFrameCount() == 0; }, 3000));
        const qint64 megabytes = frames->allocatedBytes() / 1024 / 1024;
        EXPECT_GE(megabytes, 2);
        if (reports) {
            const QString line = prefix + QStringLiteral("%1 MB").arg(megabytes);
            EXPECT_TRUE(kivtest::waitUntil([&] { return coreMessages().count(line) >= 3; }, 3000));
        } else {
            // Several periods pass without a report.
            kivtest::pumpFor(200);
        }
        app->exit();
        held.clear();
        app.reset();

        // Any amount counts, since only the prefix is compared. Without the option not one report
        // line may appear.
        bool reported = false;
        for (const QString &message : coreMessages())
            reported = reported || message.startsWith(prefix);
        EXPECT_EQ(reported, reports);
    }
}

TEST_F(QAppTest, ProfileLoadAndSaveDriveSettingsAndPlugins)
{
    // Declared before the app, so that it still exists if a failed assertion ends the test early
    // and the plug-in logs its deletion.
    QStringList calls;
    auto app = makeApp();
    auto *plugins = static_cast<QCorePluginManager *>(app->pluginManager());
    auto *plugin = new RecordingPlugin(&calls);
    // From here on the manager ends the plug-in with deleteThis(); the test keeps the pointer only
    // to look at it while the app lives.
    ASSERT_TRUE(plugins->addPlugin(plugin));

    app->init();
    EXPECT_EQ(plugin->initApp, static_cast<IfApp *>(app.get()));
    EXPECT_EQ(plugin->initFolder, path() + QStringLiteral("/coreplugins"));
    // Built-in plug-ins come before the core starts.
    RecordingPlugin late(&calls);
    // The object lives on the stack, which works only because it is refused: an accepted plug-in
    // is deleted by deleteThis().
    EXPECT_FALSE(plugins->addPlugin(&late));

    QIfPtr<IfSettings> settings;
    ASSERT_TRUE(app->settingsManager()->globalSettings(QStringLiteral("core.test"), settings.put()));
    EXPECT_FALSE(settings->isValid());

    // Connecting opens the profile and gives the plug-ins their load pass; disconnecting gives
    // them save.
    ASSERT_TRUE(app->connectionManager()->connect(QStringLiteral("profile1"), QStringLiteral("user"),
                                                  QStringLiteral("secret")));
    // Made before the profile existed: still invalid; a new one is valid.
    QIfPtr<IfSettings> current;
    ASSERT_TRUE(app->settingsManager()->globalSettings(QStringLiteral("core.test"), current.put()));
    ASSERT_TRUE(current->isValid());
    current->setValue(QStringLiteral("key"), 7);
    EXPECT_EQ(current->value(QStringLiteral("key"), 0).toInt(), 7);

    ASSERT_TRUE(app->connectionManager()->disconnect());
    EXPECT_FALSE(current->isValid());
    // Without an open profile a read returns the given default, and the write of 8 is dropped, as
    // the 7 read after reconnecting shows.
    EXPECT_EQ(current->value(QStringLiteral("key"), 0).toInt(), 0);
    current->setValue(QStringLiteral("key"), 8);

    // The same profile again: the value written while it was open is back.
    ASSERT_TRUE(app->connectionManager()->connect(QStringLiteral("profile1"), QString(), QString()));
    // The object was made while the profile was open, so it becomes valid again by itself; no new
    // one is needed.
    EXPECT_TRUE(current->isValid());
    EXPECT_EQ(current->value(QStringLiteral("key"), 0).toInt(), 7);
    ASSERT_TRUE(app->connectionManager()->disconnect());
    current.clear();
    settings.clear();

    app->exit();
    app.reset();

    // load and save appear twice, once for each connection, and the refused plug-in left no entry.
    EXPECT_EQ(calls, (QStringList{"init", "start", "load", "save", "load", "save", "stop", "exit",
                                  "delete"}));
    EXPECT_TRUE(inOrder(coreMessages(), {QStringLiteral("> Core app started."), QStringLiteral("> load"),
                                         QStringLiteral("> save"), QStringLiteral("> load"),
                                         QStringLiteral("> save"), QStringLiteral("> Exit application")}));
}

} // namespace
