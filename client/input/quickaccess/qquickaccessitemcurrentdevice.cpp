/*
 * Lets the device manager write the entries, and maps a chosen number back to a device name. No
 * list is kept in between: invoke() fetches the names afresh, so it relies on fillDeviceMenu() and
 * deviceNames() using the same order.
 */
#include "client/input/quickaccess/qquickaccessitemcurrentdevice.h"

#include "client/app/kivcore.h"
#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/objects/ifdevicemanager.h"

#include <QtCore/QDebug>

QString QQuickAccessItemCurrentDevice::title()
{
    return QObject::tr("Set current device");
}

QString QQuickAccessItemCurrentDevice::iconName()
{
    return QStringLiteral("server");
}

void QQuickAccessItemCurrentDevice::fillItems(QDomNode node)
{
    if (IfDeviceManager *devices = deviceManager(m_application))
        devices->fillDeviceMenu(QString(), node.toElement(), false);
}

bool QQuickAccessItemCurrentDevice::invoke(int n)
{
    IfDeviceManager *devices = deviceManager(m_application);
    const QStringList names = devices ? devices->deviceNames() : QStringList();
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    // A missing device manager leaves the list empty, so the range test rejects every n.
    if (n < 0 || n >= names.size() || !current)
        return false;
    qDebug() << names.at(n);
    current->setDevice(names.at(n));
    return true;
}
