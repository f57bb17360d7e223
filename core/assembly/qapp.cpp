/*
 * Assembles the core's services and drives them through their life. The constructor builds and
 * registers everything without starting a thread; init then starts the scheduler, whose thread
 * calls taskSchedulerStarted, and exit makes it call taskSchedulerStopping. In between, load and
 * save follow the connection profile, and reportTask keeps re-arming itself. The accessors hand
 * out borrowed pointers that stay owned here.
 */
#include "core/assembly/qapp.h"

#include "core/app/qcorecmdline.h"
#include "core/app/qcoreconnectionmanager.h"
#include "core/app/qcoreobjectmanager.h"
#include "core/app/qcoreprocessglobals.h"
#include "core/app/qcoretask.h"
#include "core/app/qcoretaskscheduler.h"
#include "core/app/qcorethreadpoolcpu.h"
#include "core/app/qcorethreadpooltask.h"
#include "core/app/qifptr.h"
#include "core/app/qmediaframeallocator.h"
#include "core/messaging/qcoremessages.h"
#include "core/network/qnetworkcmddispatcher.h"
#include "core/network/qnetworkmanager.h"
#include "core/objects/qcorearchive.h"
#include "core/objects/qcorearchivemap.h"
#include "core/objects/qdevicemanager.h"
#include "core/objects/qdoor.h"
#include "core/objects/qobjectfactory.h"
#include "core/objects/qobjectproxy.h"
#include "core/objects/qposchannel.h"
#include "core/scheduler/qschedulercoreitems.h"
#include "core/scheduler/qscheduleritemfactory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QObject>

namespace {

const QString CoreAddress = QStringLiteral("Core");

} // namespace

// The plug-in manager receives `this` before the members declared after it exist, so its
// constructor must not use the accessors for those services.
QApp::QApp(const QString &moduleDir, const QStringList &arguments, bool echo)
    // An empty folder: "logs" under the application directory until the
    // options name the real one.
    : m_moduleDir(moduleDir), m_log(echo, QString()), m_pluginManager(this)
{
    // Paired with the release in the destructor.
    QCoreProcessGlobals::acquire();

    // Loaded before the rest because the log, the settings path and both thread pools take options
    // from it.
    m_cmdLine = std::make_unique<QCoreCmdLine>(m_moduleDir, arguments);
    m_cmdLine->load();

    // The program should have set its application name by now; Qt otherwise falls back to the
    // executable's name. With home /home/user and name core, logs go to /home/user/core/logs.
    m_dataDir = QDir::homePath() + QLatin1Char('/') + QCoreApplication::applicationName();

    // A folder named by an option keeps its mode; the default ones are ours.
    m_log.setLogPath(
        m_cmdLine->value(QStringLiteral("log_path"), m_dataDir + QStringLiteral("/logs")).toString(),
        !m_cmdLine->contains(QStringLiteral("log_path")));
    if (m_cmdLine->contains(QStringLiteral("log_size"))) {
        // A size that is no positive number would rotate before every line
        // and so throw the log away: keep the default then.
        bool ok = false;
        // "10MB" fails to parse and "-5" parses but is not positive, so both end in the message
        // below.
        const qint64 size = m_cmdLine->value(QStringLiteral("log_size")).toString().toLongLong(&ok);
        if (ok && size > 0)
            m_log.setLogSize(size);
        else
            write(QStringLiteral("Invalid log_size \"%1\" ignored")
                      .arg(m_cmdLine->value(QStringLiteral("log_size")).toString()));
    }

    write(QStringLiteral("----------------------\n Core app initialized\n----------------------"));

    m_networkManager = std::make_unique<QNetworkManager>(this, nullptr);

    m_settingsManager.setSettingsPath(
        m_cmdLine->value(QStringLiteral("settings_path"), m_dataDir).toString(),
        !m_cmdLine->contains(QStringLiteral("settings_path")));

    m_frameAllocator = std::make_unique<QMediaFrameAllocator>();
    m_objectManager = std::make_unique<QCoreObjectManager>();
    m_taskScheduler = std::make_unique<QCoreTaskScheduler>(this);
    // Borrowed by the device manager, the connection manager and the report task, so the scheduler
    // has to be built before them and destroyed after them.
    IfTaskScheduler *scheduler = m_taskScheduler.get();
    m_deviceManager = std::make_unique<QDeviceManager>(scheduler);
    m_cpuThreadPool = std::make_unique<QCoreThreadPoolCpu>(m_cmdLine.get());
    m_taskThreadPool = std::make_unique<QCoreThreadPoolTask>(m_cmdLine.get());
    m_connectionManager = std::make_unique<QCoreConnectionManager>(scheduler, this);
    m_schedulerItemFactory = std::make_unique<QSchedulerItemFactory>(this);
    m_archive = std::make_unique<QCoreArchive>(this, 2);

    m_archive->reader(0)->setName(QObject::tr("Remote archives"));
    m_archive->reader(1)->setName(QObject::tr("Local archives"));

    // Only prepared here; the end of the start sequence arms it for the first time.
    m_reportTask = std::make_unique<QCoreTask>(scheduler);
    m_reportTask->setMethod(this, &QApp::reportTask);

    // The registries are filled before init, so they are complete when the start sequence loads
    // plug-ins. The managers they belong to must already exist.
    registerCoreMessages(&m_ioManager);
    registerObjectFactories();
    registerCoreSchedulerItems(m_schedulerItemFactory.get(), this);
}

QApp::~QApp()
{
    // Services go away below while the core thread would still use them.
    if (m_taskScheduler->isRunning())
        exit();

    QCoreProcessGlobals::release();

    // Explicit resets, because the declaration order would destroy the scheduler before the
    // connection manager, which holds a pointer to it. A new service that borrows the scheduler
    // belongs above its reset.
    m_reportTask.reset();
    m_archive.reset();
    m_schedulerItemFactory.reset();
    m_connectionManager.reset();
    m_taskThreadPool.reset();
    m_cpuThreadPool.reset();
    m_deviceManager.reset();
    m_taskScheduler.reset();
    m_networkManager.reset();
    m_objectManager.reset();
    m_frameAllocator.reset();
    m_cmdLine.reset();

    // Still possible here because the log is a direct member and outlives this body.
    write(QStringLiteral("-----------------\n Core app exited\n-----------------"));
    // The member services follow in reverse order of declaration.
}

void QApp::write(const QString &message)
{
    m_log.write(message, QString(), CoreAddress);
}

// Binds each object name to the class created for it. The names scheduler, tarn, serial and app
// share QObjectProxy, yet each needs its own registration.
void QApp::registerObjectFactories()
{
    IfObjectManager *objects = m_objectManager.get();
    registerDeviceObjectFactories(objects, this);
    registerObjectFactory<QDoor>(objects, this, "door");
    registerObjectFactory<QObjectProxy>(objects, this, "scheduler");
    registerObjectFactory<QObjectProxy>(objects, this, "tarn");
    registerObjectFactory<QCoreArchiveMap>(objects, this, "map");
    registerObjectFactory<QObjectProxy>(objects, this, "serial");
    registerObjectFactory<QPosChannel>(objects, this, "pos");
    registerObjectFactory<QObjectProxy>(objects, this, "app");
}

IfCmdLine *QApp::cmdLine()
{
    return m_cmdLine.get();
}

IfAppLog *QApp::log()
{
    return &m_log;
}

IfPluginManager *QApp::pluginManager()
{
    return &m_pluginManager;
}

IfObjectManager *QApp::objectManager()
{
    return m_objectManager.get();
}

IfTaskQueue *QApp::cpuThreadPool()
{
    return m_cpuThreadPool.get();
}

IfTaskQueue *QApp::taskThreadPool()
{
    return m_taskThreadPool.get();
}

IfTaskScheduler *QApp::taskScheduler()
{
    return m_taskScheduler.get();
}

IfFrameAllocator *QApp::frameAllocator()
{
    return m_frameAllocator.get();
}

IfConnectionManager *QApp::connectionManager()
{
    return m_connectionManager.get();
}

IfSettingsManager *QApp::settingsManager()
{
    return &m_settingsManager;
}

IfIoManager *QApp::ioManager()
{
    return &m_ioManager;
}

IfDeviceManager *QApp::deviceManager()
{
    return m_deviceManager.get();
}

IfSchedulerItemFactory *QApp::schedulerItemFactory()
{
    return m_schedulerItemFactory.get();
}

IfNetworkManager *QApp::networkManager()
{
    return m_networkManager.get();
}

IfArchive *QApp::archive()
{
    return m_archive.get();
}

// Null until the start sequence reaches the network step and again once the stop sequence has
// taken the dispatcher away, so callers must test the result. The acquire pairs with the release
// store, which makes the dispatcher's construction visible to the reading thread.
IfNetworkCmdDispatcher *QApp::networkCmdDispatcher()
{
    return m_networkCmdDispatcher.load(std::memory_order_acquire);
}

QCoreTaskScheduler *QApp::coreTaskScheduler()
{
    return m_taskScheduler.get();
}

QNetworkManager *QApp::coreNetworkManager()
{
    return m_networkManager.get();
}

void QApp::init()
{
    if (m_initCalled)
        return;
    // Stays set after exit(), so an application that was stopped cannot be started again.
    m_initCalled = true;
    write(QStringLiteral("> Init application"));
    // Returns once the thread has run taskSchedulerStarted.
    m_taskScheduler->start();
}

void QApp::exit()
{
    write(QStringLiteral("> Exit application"));
    // The thread runs taskSchedulerStopping as its last act; a thread that
    // never ran has nothing to stop.
    m_taskScheduler->stop();
}

// The value is read only when the task is armed; a change made while a run is pending applies from
// the following one. Relaxed order is enough as no other data depends on it.
void QApp::setReportIntervalMs(qint64 ms)
{
    m_reportIntervalMs.store(ms, std::memory_order_relaxed);
}

// Works in two phases: plug-ins are loaded and objects initialised first, then the network,
// plug-ins and objects are started. Plug-ins precede objects in both phases, and the stop sequence
// reverses that.
void QApp::taskSchedulerStarted()
{
    write(QStringLiteral("> Starting core app ..."));
    // The data directory, whatever "settings_path" says: the line has always
    // named it, and readers of the log rely on that.
    write(QStringLiteral("Settings path: \"%1\"").arg(m_dataDir));

    write(QStringLiteral("> Plugins init"));
    m_pluginManager.loadPlugins(m_moduleDir + QStringLiteral("/coreplugins"));

    write(QStringLiteral("> Objects init"));
    m_objectManager->initObjects();

    write(QStringLiteral("> Io manager init"));
    m_ioManager.init();

    write(QStringLiteral("> Network start"));
    // The dispatcher adds its plug-in to the network manager, which
    // initialises it once the thread runs.
    m_networkCmdDispatcher.store(new QNetworkCmdDispatcher(this), std::memory_order_release);
    m_networkManager->start();

    write(QStringLiteral("> Plugins start"));
    m_pluginManager.startPlugins();

    write(QStringLiteral("> Objects start"));
    m_objectManager->startObjects();

    write(QStringLiteral("> Core app started."));
    // Armed last, so the first trim comes one full interval after startup, 10 seconds by default.
    m_reportTask->start(m_reportIntervalMs.load(std::memory_order_relaxed));
}

// Stops objects before plug-ins, drains the remaining work, and only then lets the services exit,
// again objects before plug-ins.
void QApp::taskSchedulerStopping()
{
    write(QStringLiteral("> Stopping core app ..."));

    write(QStringLiteral("> Objects stop"));
    m_objectManager->stopObjects();

    write(QStringLiteral("> Plugins stop"));
    m_pluginManager.stopPlugins();

    write(QStringLiteral("> Threads stop"));
    // The pools are drained before the scheduler is cleared, so a task posted by a job that is
    // just finishing is dropped too.
    m_cpuThreadPool->waitForDone();
    m_taskThreadPool->waitForDone();
    // Drops the report task's next run with everything else still queued.
    m_taskScheduler->clear();

    write(QStringLiteral("> Network exit"));
    // The network goes first because the dispatcher's plug-in is registered with it; deleting the
    // dispatcher earlier would leave the network using it.
    m_networkManager->exit();
    // Taken off the field first, so no reader picks up a dying dispatcher.
    delete m_networkCmdDispatcher.exchange(nullptr, std::memory_order_acq_rel);

    write(QStringLiteral("> Io manager exit"));
    m_ioManager.exit();

    write(QStringLiteral("> Objects exit"));
    m_objectManager->exitObjects();

    write(QStringLiteral("> Plugins exit"));
    m_pluginManager.exitPlugins();

    write(QStringLiteral("Core app stopped ..."));
}

// Opens the profile's settings first, since the plug-ins read theirs next. save runs the same four
// steps in exactly the opposite order.
void QApp::load()
{
    write(QStringLiteral("> load"));
    // A failure is only logged; the remaining steps still run.
    if (!m_settingsManager.load(m_connectionManager->connectionName()))
        write(QStringLiteral("Error: the profile name cannot be stored; its settings are not kept"));
    m_pluginManager.loadPluginSettings();
    m_networkManager->connectPlugins();
    m_schedulerItemFactory->load();
}

void QApp::save()
{
    write(QStringLiteral("> save"));
    // Scheduler items and plug-ins have to save before the settings manager does, because that
    // last step ends the use of the settings objects.
    m_schedulerItemFactory->save();
    m_networkManager->disconnectPlugins();
    m_pluginManager.savePluginSettings();
    // Every settings object of the core is invalid from here on.
    m_settingsManager.save();
}

// Each run arms the next one, so a return placed before the start call would end the trimming for
// good.
void QApp::reportTask()
{
    m_frameAllocator->trim();
    // Re-armed before the report, so the period is the interval plus the trim.
    m_reportTask->start(m_reportIntervalMs.load(std::memory_order_relaxed));

    // Looked up on every run, and after re-arming, so trimming goes on while reports are off.
    if (!m_cmdLine->value(QStringLiteral("allocator.logReports"), false).toBool())
        return;
    // Integer division rounds down: 1572864 bytes are reported as 1 MB, anything below 1048576 as
    // 0. Unpooled frames are not part of the figure.
    const qint64 megabytes = m_frameAllocator->allocatedBytes() / 1024 / 1024;
    write(QStringLiteral("Media frame buffer: Allocated %1 MB").arg(megabytes));
}
