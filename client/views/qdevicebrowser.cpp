#include "client/views/qdevicebrowser.h"

#include "client/app/kivcore.h"
#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qitemcontext.h"
#include "client/views/qdevicetreewidget.h"
#include "client/views/qxmlcombobox.h"
#include "core/app/qcorecallback.h"
#include "core/app/qifptr.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"

#include <QtXml/QDomDocument>

QDeviceBrowser::QDeviceBrowser(KivInterface *application, QXmlComboBox *devices,
                               QDeviceTreeWidget *tree, const QItemContext &context)
    : m_application(application), m_devices(devices), m_tree(tree), m_context(context),
      m_callbacks(std::make_unique<QCoreCallback>(application ? application->guiThread() : nullptr))
{
}

QDeviceBrowser::~QDeviceBrowser()
{
    // No device change may reach a view that is going away.
    m_callbacks.reset();
}

void QDeviceBrowser::followDevices()
{
    if (IfDeviceManager *devices = deviceManager(m_application))
        m_callbacks->connect(devices->deviceNotify(), this, &QDeviceBrowser::onDevicesChanged);
}

void QDeviceBrowser::refreshDeviceList()
{
    QString selected = m_devices->selectedObject();
    if (selected.isEmpty()) {
        if (CurrentItemInterface *current = m_application ? m_application->current() : nullptr)
            selected = current->device();
    }
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    if (IfDeviceManager *devices = deviceManager(m_application))
        devices->fillDeviceMenu(QString(), root, false);
    m_devices->setContent(root, true);
    m_devices->setSelectedObject(selected);
}

bool QDeviceBrowser::showDevice(const QString &device)
{
    if (device.isEmpty()) {
        m_tree->clear();
        return false;
    }
    IfDeviceManager *devices = deviceManager(m_application);
    IfDeviceInfo *info = nullptr;
    if (!devices || !devices->deviceInfo(device, &info) || !info)
        return false;
    const QIfPtr<IfDeviceInfo> description = QIfPtr<IfDeviceInfo>::adopt(info);
    m_tree->rebuild(description.get(), m_context.archNumber());
    return true;
}

void QDeviceBrowser::onDevicesChanged(IfUnknownObject *device, qint64 flags)
{
    if (flags
        & (IfDeviceInfo::ChangedDescription | IfDeviceManager::DeviceRemoved
           | IfDeviceInfo::ConnectionChanged)) {
        refreshDeviceList();
        return;
    }
    if (!(flags & IfDeviceInfo::ChangedObjects))
        return;
    const QIfPtr<IfDeviceInfo> info = QIfPtr<IfDeviceInfo>::query(device);
    const QString selected = m_devices->selectedObject();
    if (info && !selected.isEmpty() && info->name() == selected)
        m_tree->rebuild(info.get(), m_context.archNumber());
}
