/*
 * Runs the network event loop on a thread of its own and takes the network plug-ins through init,
 * start, stop and exit there. Other threads change the plug-in list and the flags under m_lock and
 * hand the plug-in calls to the loop as tasks; while the thread is not running they only set what
 * run() will read. m_running tells whether tasks can be handed over, m_disconnected whether the
 * plug-ins are kept stopped. The thread must have ended before the loop is destroyed, which the
 * destructor sees to through exit().
 */
#include "core/network/qnetworkmanager.h"

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"
#include "core/app/qcorefunction.h"
#include "core/network/qnetworkscheduler.h"
#include "core/network/qnetworkserverfactory.h"
#include "core/network/qnetworksocketfactory.h"

#include <boost/asio.hpp>

#include <optional>

namespace asio = boost::asio;

namespace {
constexpr const char *LogId = "NetworkPlugins";
}

struct QNetworkManager::Private
{
    explicit Private(QNetworkManager *thread, IfIoManager *ioManager)
        : io(std::make_unique<asio::io_context>()),
          scheduler(std::make_unique<QNetworkScheduler>(*io, thread)), call0(scheduler.get()),
          call1(scheduler.get()),
          sockets(std::make_unique<QNetworkSocketFactory>(*io, ioManager, scheduler.get())),
          servers(std::make_unique<QNetworkServerFactory>(*io, ioManager, scheduler.get()))
    { }

    ~Private()
    {
        // The timer goes before the event loop; handlers still held by the
        // loop release their sockets while it is destroyed, and those may
        // still hand tasks to the (stopped) scheduler.
        scheduler->shutdown();
        sockets.reset();
        servers.reset();
        io.reset();
        scheduler.reset();
    }

    // Members are made in this order: the scheduler and both factories take the loop by reference,
    // so it comes first.
    std::unique_ptr<asio::io_context> io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::unique_ptr<QNetworkScheduler> scheduler;
    QCoreFunction call0; // members without argument
    QCoreFunction call1; // members with one plug-in argument
    std::unique_ptr<QNetworkSocketFactory> sockets;
    std::unique_ptr<QNetworkServerFactory> servers;
};

QNetworkManager::QNetworkManager(IfApp *app, QObject *parent) : QThread(parent), m_app(app)
{
    setObjectName(QStringLiteral("QNetworkManager"));
    m_log = app ? app->log() : nullptr;
    d = std::make_unique<Private>(this, app ? app->ioManager() : nullptr);
}

QNetworkManager::~QNetworkManager()
{
    // The thread must have ended before d goes, since run() uses its loop until then.
    if (isRunning())
        exit();
    d.reset();
}

bool QNetworkManager::queryInterface(const GUID &iid, void **out)
{
    if (!out)
        return false;
    if (iid == IfUnknownInterface::IID || iid == IfNetworkManager::IID) {
        *out = static_cast<IfNetworkManager *>(this);
        return true;
    }
    *out = nullptr;
    return false;
}

IfTaskScheduler *QNetworkManager::scheduler() const
{
    return d->scheduler.get();
}

IfNetworkSocketFactory *QNetworkManager::socketFactory() const
{
    return d->sockets.get();
}

IfNetworkServerFactory *QNetworkManager::serverFactory() const
{
    return d->servers.get();
}

void QNetworkManager::log(const char *message, const char *id, const char *address)
{
    if (m_log)
        m_log->write(message, id, address);
}

// Matching the flag as well makes this a test that a plug-in is still listed and in the expected
// state. The pointer holds only until the list changes.
QNetworkManager::PluginEntry *QNetworkManager::findEntry(IfNetworkPlugin *plugin, bool initialised)
{
    for (PluginEntry &entry : m_plugins) {
        if (entry.plugin == plugin && entry.initialised == initialised)
            return &entry;
    }
    return nullptr;
}

// ---- network thread ----

void QNetworkManager::run()
{
    {
        QMutexLocker locker(&m_lock);
        m_running = true;
        // A loop that has stopped or run out of work returns from run() at once unless restarted,
        // so this lets the thread be started again. The work guard then keeps it running while
        // nothing is pending.
        d->io->restart();
        d->work.emplace(d->io->get_executor());
        // Iterates over a copy, as an init may add or remove plug-ins; initEntry looks each one up
        // in the live list.
        const QList<PluginEntry> plugins = m_plugins;
        for (const PluginEntry &entry : plugins)
            initEntry(entry.plugin);
    }

    try {
        d->io->run();
    } catch (const std::exception &e) {
        // An exception from a handler ends the loop but not the clean-up: the plug-ins below are
        // still stopped and exited.
        log(e.what(), LogId);
    }

    QMutexLocker locker(&m_lock);
    m_running = false;
    d->work.reset();
    const QList<PluginEntry> plugins = m_plugins;
    for (const PluginEntry &copy : plugins) {
        // A plug-in may have removed others (or itself) meanwhile.
        PluginEntry *entry = findEntry(copy.plugin, true);
        if (!entry)
            continue;
        // Cleared before the calls below, which may change the list and leave entry dangling; a
        // later run of the thread then initialises the plug-in again.
        entry->initialised = false;
        IfNetworkPlugin *plugin = copy.plugin;
        if (!m_disconnected)
            plugin->stop();
        log("Network plugin exited", plugin->name());
        plugin->exit();
    }
}

void QNetworkManager::initEntry(IfNetworkPlugin *plugin)
{
    // Under the lock, on the network thread.
    PluginEntry *entry = findEntry(plugin, false);
    if (!entry)
        return;
    entry->initialised = true;
    plugin->init(d->scheduler.get(), d->sockets.get(), d->servers.get());
    log("Network plugin was initialized", plugin->name());
    if (!m_disconnected)
        plugin->start();
}

// An empty task for start(): the loop reaches it only after run() has initialised the listed
// plug-ins.
bool QNetworkManager::nothing()
{
    return true;
}

bool QNetworkManager::initPlugin(IfNetworkPlugin *plugin)
{
    QMutexLocker locker(&m_lock);
    if (m_running)
        initEntry(plugin);
    return true;
}

bool QNetworkManager::exitPlugin(IfNetworkPlugin *plugin)
{
    // removePlugin has taken the entry off the list, so there is no flag to test here and run()
    // will not exit the plug-in a second time.
    QMutexLocker locker(&m_lock);
    if (!m_disconnected)
        plugin->stop();
    log("Network plugin exited", plugin->name());
    plugin->exit();
    return true;
}

bool QNetworkManager::startAll()
{
    QMutexLocker locker(&m_lock);
    if (!m_disconnected)
        return true;
    // Marked first, so that a plug-in added from inside a start is started too.
    m_disconnected = false;
    const QList<PluginEntry> plugins = m_plugins;
    for (const PluginEntry &entry : plugins) {
        if (findEntry(entry.plugin, true))
            entry.plugin->start();
    }
    return true;
}

bool QNetworkManager::stopAll()
{
    QMutexLocker locker(&m_lock);
    if (m_disconnected)
        return true;
    m_disconnected = true;
    const QList<PluginEntry> plugins = m_plugins;
    // Stopped in reverse of the list order: plug-ins started as A, B, C stop as C, B, A. The
    // lookup skips one that an earlier stop removed.
    for (auto it = plugins.crbegin(); it != plugins.crend(); ++it) {
        if (findEntry(it->plugin, true))
            it->plugin->stop();
    }
    return true;
}

// ---- callers' threads ----

void QNetworkManager::addPlugin(IfNetworkPlugin *plugin)
{
    if (!plugin)
        return;
    bool running;
    {
        QMutexLocker locker(&m_lock);
        m_plugins.append(PluginEntry {plugin, false});
        running = m_running;
    }
    // Outside the lock, as initPlugin takes the same lock on the network thread.
    if (running)
        d->call1.call(this, &QNetworkManager::initPlugin, plugin);
}

void QNetworkManager::removePlugin(IfNetworkPlugin *plugin)
{
    bool wasInitialised = false;
    bool running;
    {
        QMutexLocker locker(&m_lock);
        for (qsizetype i = 0; i < m_plugins.size(); ++i) {
            if (m_plugins.at(i).plugin == plugin) {
                wasInitialised = m_plugins.at(i).initialised;
                m_plugins.removeAt(i);
                break;
            }
        }
        running = m_running;
    }
    // A plug-in that is not initialised needs no stop or exit, so taking it off the list is
    // enough.
    if (running && wasInitialised)
        d->call1.call(this, &QNetworkManager::exitPlugin, plugin);
}

void QNetworkManager::start()
{
    QThread::start(QThread::InheritPriority);
    d->call0.call(this, &QNetworkManager::nothing);
}

bool QNetworkManager::connectPlugins()
{
    log("Connecting network plugins...", LogId);
    bool running;
    {
        QMutexLocker locker(&m_lock);
        running = m_running;
        if (!running)
            m_disconnected = false; // the thread starts them after their init
    }
    const bool ok = !running || d->call0.call(this, &QNetworkManager::startAll);
    log(ok ? "Network plugins connected sucessfully." : "Connecting error !", LogId);
    return ok;
}

bool QNetworkManager::disconnectPlugins()
{
    log("Disconnecting network plugins ...", LogId, "Core");
    bool running;
    {
        QMutexLocker locker(&m_lock);
        running = m_running;
        if (!running)
            m_disconnected = true;
    }
    const bool ok = !running || d->call0.call(this, &QNetworkManager::stopAll);
    log(ok ? "Network plugins disconnected sucessfully." : "Disconnecting error !", LogId);
    return ok;
}

void QNetworkManager::exit()
{
    {
        QMutexLocker locker(&m_lock);
        // From here on addPlugin and removePlugin only change the list and hand no more tasks to a
        // loop that is about to end.
        m_running = false;
    }
    d->scheduler->stop();
    {
        QMutexLocker locker(&m_lock);
        // Without the guard the loop returns once no handler is left.
        d->work.reset();
    }
    if (QThread::currentThread() == this)
        return; // the loop ends once this task has returned
    if (!wait(QDeadlineTimer(m_exitGraceMs))) {
        // Connections still open keep the loop busy: end it, so that the
        // thread can stop and exit its plug-ins.
        d->io->stop();
        wait();
    }
}
