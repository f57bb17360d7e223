/*
 * Builds access requirements and checks them against the context an item carries. A proxy observer
 * handler calls grants() before it passes the item to its owner.
 */
#include "core/objects/qobjectproxyobserveraccess.h"

#include "core/app/qifptr.h"
#include "core/messaging/ifmsg.h"
#include "core/objects/ifaccesscontext.h"

QObjectProxyObserverAccess QObjectProxyObserverAccess::configuration(const QString &device)
{
    QObjectProxyObserverAccess access;
    // The flag alone makes the requirement non-empty, so grants() consults the context even when
    // the device name is empty.
    access.configurationRight = true;
    access.deviceName = device;
    return access;
}

// With an empty type the index is ignored and grants() falls back to the device right.
QObjectProxyObserverAccess QObjectProxyObserverAccess::object(const QString &device,
                                                              const QString &type, int index)
{
    QObjectProxyObserverAccess access;
    access.deviceName = device;
    access.objectType = type;
    access.objectIndex = index;
    return access;
}

bool QObjectProxyObserverAccess::grants(IfMsgBase *item) const
{
    if (!item || isEmpty())
        return true;
    const auto context = QIfPtr<IfAccessContext>::query(item->context());
    if (!context)
        return true;
    // Only the first matching requirement is tested: with this flag set, an object type given as
    // well is not looked at.
    if (configurationRight)
        return context->canConfigureDevice(deviceName);
    if (!objectType.isEmpty())
        return context->canUseObject(deviceName, objectType, objectIndex);
    return context->canUseDevice(deviceName);
}
