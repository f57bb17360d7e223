#pragma once

#include "core/network/ifnetworkmanager.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <memory>

class IfApp;
class IfAppLog;
class IfIoManager;
class QNetworkScheduler;

Q_DECLARE_INTERFACE(IfNetworkManager, "IfNetworkManager")

// The network thread: runs the socket library's event loop, the network
// scheduler's tasks and every network plug-in call. Made by the core
// application, which starts it at "> Network start", connects and
// disconnects its plug-ins when a profile is loaded and saved, and exits it
// at "> Network exit". Not counted.
//
// Threading: start, exit, connectPlugins, disconnectPlugins, addPlugin and
// removePlugin are called from other threads (the core task-scheduler
// thread) and wait without limit for the plug-in calls they cause on the
// network thread; on the network thread itself those calls run at once. The
// lock guards the plug-in list and the flags; it is not held while waiting
// for the network thread, so a plug-in may add or remove plug-ins from
// inside its own calls.
class QNetworkManager : public QThread, public IfNetworkManager
{
    Q_OBJECT
    Q_INTERFACES(IfNetworkManager)

public:
    // How long exit lets outstanding socket operations end on their own
    // before it stops the event loop.
    static constexpr int ExitGraceMs = 5000;

    explicit QNetworkManager(IfApp *app, QObject *parent = nullptr);
    ~QNetworkManager() override;

    // IfUnknownInterface: answers IfUnknownInterface and IfNetworkManager
    // without a reference.
    bool queryInterface(const GUID &iid, void **out) override;
    void addPlugin(IfNetworkPlugin *plugin) override;
    void removePlugin(IfNetworkPlugin *plugin) override;

    // Starts the thread (inherited priority) and returns once its event loop runs.
    void start();
    // Starts every plug-in on the network thread; false only when the call
    // could not run there.
    bool connectPlugins();
    // Stops every plug-in in reverse order on the network thread.
    bool disconnectPlugins();
    // Drops queued scheduler tasks unrun, lets the event loop end and waits
    // for the thread, which stops (when connected) and exits the plug-ins.
    void exit();

    // The network thread's scheduler and factories, also handed to every
    // plug-in in init. Valid while the manager exists.
    IfTaskScheduler *scheduler() const;
    IfNetworkSocketFactory *socketFactory() const;
    IfNetworkServerFactory *serverFactory() const;

    // Test seam: the grace period of exit.
    void setExitGraceMs(int ms) { m_exitGraceMs = ms; }

protected:
    void run() override;

private:
    struct Private;
    struct PluginEntry
    {
        IfNetworkPlugin *plugin = nullptr;
        bool initialised = false;
    };

    bool nothing();
    bool initPlugin(IfNetworkPlugin *plugin);
    bool exitPlugin(IfNetworkPlugin *plugin);
    bool startAll();
    bool stopAll();
    void initEntry(IfNetworkPlugin *plugin);
    PluginEntry *findEntry(IfNetworkPlugin *plugin, bool initialised);
    void log(const char *message, const char *id, const char *address = "");

    bool m_running = false;
    IfApp *m_app;
    IfAppLog *m_log = nullptr;
    QRecursiveMutex m_lock;
    QList<PluginEntry> m_plugins;
    bool m_disconnected = true;
    int m_exitGraceMs = ExitGraceMs;
    std::unique_ptr<Private> d;
};
