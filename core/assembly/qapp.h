#pragma once

#include "core/app/ifapp.h"
#include "core/app/iftask.h"
#include "core/app/qcoreconnectionmanagerobserver.h"
#include "core/app/qcorelog.h"
#include "core/app/qcorepluginmanager.h"
#include "core/app/qcoresettingsmanager.h"
#include "core/app/qiomanager.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>

class QCoreArchive;
class QCoreCmdLine;
class QCoreConnectionManager;
class QCoreObjectManager;
class QCoreTask;
class QCoreTaskScheduler;
class QCoreThreadPoolCpu;
class QCoreThreadPoolTask;
class QDeviceManager;
class QMediaFrameAllocator;
class QNetworkCmdDispatcher;
class QNetworkManager;
class QSchedulerItemFactory;

// The core application: owns every service of the core, builds them in a
// fixed order, fills the registries (message and command allocators, object
// factories, scheduler item catalogue), runs the start and stop sequences on
// the core task-scheduler thread, loads and saves the core's state when the
// core connection manager opens and closes a connection profile, and runs
// the periodic report task (frame pool trim, optional allocation report).
//
// Use: construct; add built-in plug-ins (pluginManager(), then
// QCorePluginManager::addPlugin); init(); use the services; exit(); delete.
//
// Lifetime: not counted; the embedding program owns it. Threading: the
// embedding program's thread constructs, destroys and calls init and exit
// (both block it); the core task-scheduler thread runs the sequences, load,
// save and the report task, one at a time. The IfApp accessors take no lock:
// every service is fixed before init, except the network command dispatcher,
// which only the start and stop sequences change.
class QApp : public QUnknownInterface<IfApp>,
             public IfTaskSchedulerObserver,
             public QCoreConnectionManagerObserver
{
public:
    // Period of the report task; also the frame pool's trim period.
    static constexpr qint64 ReportIntervalMs = 10000;

    // `arguments` are the process arguments with the program's path first.
    // `echo` copies every log line to the standard output instead of the
    // debug output.
    QApp(const QString &moduleDir, const QStringList &arguments, bool echo);
    ~QApp() override;

    QApp(const QApp &) = delete;
    QApp &operator=(const QApp &) = delete;

    // IfApp
    IfCmdLine *cmdLine() override;
    IfAppLog *log() override;
    IfPluginManager *pluginManager() override;
    IfObjectManager *objectManager() override;
    IfTaskQueue *cpuThreadPool() override;
    IfTaskQueue *taskThreadPool() override;
    IfTaskScheduler *taskScheduler() override;
    IfFrameAllocator *frameAllocator() override;
    IfConnectionManager *connectionManager() override;
    IfSettingsManager *settingsManager() override;
    IfIoManager *ioManager() override;
    IfDeviceManager *deviceManager() override;
    IfSchedulerItemFactory *schedulerItemFactory() override;
    IfNetworkManager *networkManager() override;
    IfArchive *archive() override;
    IfNetworkCmdDispatcher *networkCmdDispatcher() override;

    // The concrete core task-scheduler thread and network thread.
    virtual QCoreTaskScheduler *coreTaskScheduler();
    virtual QNetworkManager *coreNetworkManager();

    // Starts the core task-scheduler thread and returns once it has run the
    // start sequence. Only the first call does anything.
    void init();
    // Stops the core task-scheduler thread, which runs the stop sequence as
    // its last act, and returns once it has ended.
    void exit();

    // Test seam: the report task's period; takes effect when it is next armed
    // (set it before init).
    void setReportIntervalMs(qint64 ms);

    // IfTaskSchedulerObserver: the start and stop sequences.
    void taskSchedulerStarted() override;
    void taskSchedulerStopping() override;

    // QCoreConnectionManagerObserver: a connection profile was opened / is
    // being closed.
    void load() override;
    void save() override;

    // The body of the periodic report task.
    void reportTask();

private:
    void write(const QString &message);
    void registerObjectFactories();

    const QString m_moduleDir;
    QString m_dataDir;
    std::unique_ptr<QCoreCmdLine> m_cmdLine;
    QCoreLog m_log;
    QCorePluginManager m_pluginManager;
    std::unique_ptr<QCoreObjectManager> m_objectManager;
    std::unique_ptr<QCoreConnectionManager> m_connectionManager;
    QCoreSettingsManager m_settingsManager;
    std::unique_ptr<QCoreTaskScheduler> m_taskScheduler;
    std::unique_ptr<QCoreThreadPoolCpu> m_cpuThreadPool;
    std::unique_ptr<QCoreThreadPoolTask> m_taskThreadPool;
    std::unique_ptr<QMediaFrameAllocator> m_frameAllocator;
    QIoManager m_ioManager;
    std::unique_ptr<QNetworkManager> m_networkManager;
    std::unique_ptr<QDeviceManager> m_deviceManager;
    std::unique_ptr<QSchedulerItemFactory> m_schedulerItemFactory;
    std::unique_ptr<QCoreArchive> m_archive;
    // Written only by the start and stop sequences; read from any thread.
    std::atomic<QNetworkCmdDispatcher *> m_networkCmdDispatcher{nullptr};
    std::unique_ptr<QCoreTask> m_reportTask;
    std::atomic<qint64> m_reportIntervalMs{ReportIntervalMs};
    bool m_initCalled = false;
};
