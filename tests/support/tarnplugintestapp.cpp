/*
 * Wraps a core application for tests that reach the plug-in through core objects and commands. The
 * constructor builds the application and registers the plug-in before init starts the core;
 * connectProfile and the command helpers come after that. Commands travel through an object's
 * proxy and are waited for, while onNetworkThread runs code directly on the network scheduler.
 * exit closes the profile and stops the core, and the destructor calls it too.
 */
#include "tests/support/tarnplugintestapp.h"

#include "core/app/ifapplog.h"
#include "core/app/ifconnectionmanager.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcorefunction.h"
#include "core/messaging/qcmdwait.h"
#include "core/network/qnetworkmanager.h"
#include "core/objects/ifobjectproxy.h"
#include "plugins/tarn/qplugincoredevicetarn.h"
#include "plugins/tarn/qtarnconnectionmanager.h"

namespace {
// Gives a std::function the shape of an object with a bool member function, which is what
// QCoreFunction::call is handed here.
struct Work
{
    std::function<void()> work;
    bool run()
    {
        work();
        return true;
    }
};
} // namespace

TarnPluginTestApp::TarnPluginTestApp(const QString &folder, const QString &ownerName,
                                     const QStringList &extraArgs)
{
    const QStringList args
        = QStringList {QStringLiteral("kiv_tarn_tests"), QStringLiteral("-log_path"),
                       folder + QStringLiteral("/logs"), QStringLiteral("-settings_path"), folder}
        + extraArgs;
    m_app = std::make_unique<QApp>(folder, args, false);
    m_plugin = new QPluginCoreDeviceTarn(ownerName);
    auto *plugins = static_cast<QCorePluginManager *>(m_app->pluginManager());
    // A refused plug-in has no other owner, so it is deleted here and plugin() and manager() then
    // answer null.
    if (!plugins->addPlugin(m_plugin)) {
        delete m_plugin;
        m_plugin = nullptr;
    }
    // With the owner name "kiv" this is "object.TarnConnectionManager..kiv", the object
    // executeOnManager sends to.
    m_objectName = QStringLiteral("object.TarnConnectionManager..") + ownerName;
}

TarnPluginTestApp::~TarnPluginTestApp()
{
    exit();
}

QTarnConnectionManager *TarnPluginTestApp::manager() const
{
    return m_plugin ? m_plugin->manager() : nullptr;
}

void TarnPluginTestApp::init()
{
    m_app->init();
}

bool TarnPluginTestApp::connectProfile(const QString &name)
{
    return m_app->connectionManager()->connect(name, QString(), QString());
}

bool TarnPluginTestApp::disconnectProfile()
{
    return m_app->connectionManager()->disconnect();
}

void TarnPluginTestApp::exit()
{
    if (!m_app || m_exited)
        return;
    // Set before the shutdown steps, so a second call, such as the destructor's after an explicit
    // exit, returns at once.
    m_exited = true;
    // Closing the profile first ends the recorder connections, so the
    // network thread has nothing left to wait for when it stops.
    if (m_app->connectionManager()->isConnected())
        disconnectProfile();
    m_app->exit();
    // Plug-ins are deleted by the stop sequence (or with the core).
    m_plugin = nullptr;
}

QIfPtr<IfObjectProxy> TarnPluginTestApp::object(const QString &name) const
{
    QIfPtr<IfObjectProxy> out;
    m_app->objectManager()->queryObject(name, IfObjectProxy::IID,
                                        reinterpret_cast<void **>(out.put()));
    return out;
}

bool TarnPluginTestApp::createItem(const GUID &iid, IfMsgBase **out) const
{
    return m_app->ioManager()->create(iid, out) && *out;
}

int TarnPluginTestApp::execute(const QString &objectName, IfCmd *cmd, unsigned timeoutMs) const
{
    const QIfPtr<IfObjectProxy> proxy = object(objectName);
    // -1 means that nothing was sent, either for want of the object or of the command.
    if (!proxy || !cmd)
        return -1;
    proxy->sendCommand(cmd);
    QCmdWait::execute(cmd, nullptr, timeoutMs);
    return cmd->resultCode();
}

int TarnPluginTestApp::executeOnManager(IfCmd *cmd, unsigned timeoutMs) const
{
    return execute(m_objectName, cmd, timeoutMs);
}

void TarnPluginTestApp::onNetworkThread(const std::function<void()> &work) const
{
    // runner lives on this stack frame, which is sound because the call returns after the work is
    // done.
    Work runner {work};
    QCoreFunction function(m_app->coreNetworkManager()->scheduler());
    function.call(&runner, &Work::run);
}

QStringList TarnPluginTestApp::logMessages() const
{
    QStringList lines;
    m_app->log()->lines(lines, 0);
    return lines;
}
