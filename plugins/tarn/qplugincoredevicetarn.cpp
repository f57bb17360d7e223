#include "plugins/tarn/qplugincoredevicetarn.h"

#include "core/app/ifapp.h"
#include "core/network/ifnetworkmanager.h"
#include "messages/qposmessages.h"
#include "messages/qtarnmessages.h"
#include "plugins/tarn/qtarnconnectionmanager.h"

QPluginCoreDeviceTarn::QPluginCoreDeviceTarn(const QString &ownerName)
    : m_name(QStringLiteral("Tarn")), m_ownerName(ownerName)
{ }

QPluginCoreDeviceTarn::~QPluginCoreDeviceTarn() = default;

bool QPluginCoreDeviceTarn::queryInterface(const GUID &iid, void **out)
{
    if (!out)
        return false;
    // The whole chain of IfPlugin: the plug-in manager deletes plug-ins
    // through their IfUnknownDeleteable face.
    if (kiv::detail::interfaceMatches<IfPlugin>(iid)) {
        *out = static_cast<IfPlugin *>(this);
        return true;
    }
    *out = nullptr;
    return false;
}

void QPluginCoreDeviceTarn::deleteThis()
{
    delete this;
}

QString QPluginCoreDeviceTarn::name()
{
    return m_name;
}

bool QPluginCoreDeviceTarn::init(IfApp *app, const QString &folder)
{
    Q_UNUSED(folder);
    if (!app || m_manager)
        return false;
    m_app = app;
    m_manager = std::make_unique<QTarnConnectionManager>(app, m_ownerName);
    if (IfNetworkManager *network = app->networkManager())
        network->addPlugin(m_manager.get());
    registerTarnMessages(app->ioManager());
    registerPosMessages(app->ioManager());
    return true;
}

void QPluginCoreDeviceTarn::start() { }

void QPluginCoreDeviceTarn::load() { }

void QPluginCoreDeviceTarn::save() { }

void QPluginCoreDeviceTarn::stop() { }

void QPluginCoreDeviceTarn::exit()
{
    if (!m_manager)
        return;
    // The network thread has ended by now; taking the manager out of the
    // network manager's list keeps it from ever calling a deleted plug-in.
    if (m_app && m_app->networkManager())
        m_app->networkManager()->removePlugin(m_manager.get());
    m_manager.reset();
}
