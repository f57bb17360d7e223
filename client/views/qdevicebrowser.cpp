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

#include <algorithm>

namespace {

// Whether the device has an object in a live mask (a connected recorder
// does; the client's own entry has types but no objects).
bool hasLiveObjects(IfDeviceInfo *info)
{
    const QStringList types = info->typeIds();
    return std::any_of(types.cbegin(), types.cend(), [info](const QString &type) {
        return !info->objectKeys(type, -1).isEmpty();
    });
}

} // namespace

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
    const QString chosen = m_devices->selectedObject();
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    const QString currentDevice = current ? current->device() : QString();
    IfDeviceManager *devices = deviceManager(m_application);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    if (devices)
        devices->fillDeviceMenu(QString(), root, false);
    m_devices->setContent(root, true);

    // The earlier choice while it is still connected, else the client's
    // current device, else the first device with objects to show (a recorder
    // rather than the client's own entry), so that a connected recorder is
    // on view whenever the view was made.
    QStringList listed;
    for (QDomElement item = root.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item")))
        listed << item.attribute(QStringLiteral("object"));
    QString selected;
    if (!chosen.isEmpty() && listed.contains(chosen))
        selected = chosen;
    else if (!currentDevice.isEmpty() && listed.contains(currentDevice))
        selected = currentDevice;
    for (qsizetype i = 0; selected.isEmpty() && devices && i < listed.size(); ++i) {
        IfDeviceInfo *info = nullptr;
        if (!devices->deviceInfo(listed[i], &info) || !info)
            continue;
        if (hasLiveObjects(QIfPtr<IfDeviceInfo>::adopt(info).get()))
            selected = listed[i];
    }
    if (selected.isEmpty()) {
        // Nothing to choose (the chosen device went away): no stale tree.
        m_tree->clear();
        return;
    }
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
