#pragma once

#include <QtCore/QString>

class IfMsgBase;

// What the sender of an item must be allowed to do before a proxy observer
// handler serves it. The default requirement is empty and grants everything.
struct QObjectProxyObserverAccess
{
    // The sender must hold the configuration right on the device.
    bool configurationRight = false;
    QString deviceName;
    // When not empty: the sender must hold the right on object (type, index).
    QString objectType;
    int objectIndex = -1;

    static QObjectProxyObserverAccess configuration(const QString &device);
    static QObjectProxyObserverAccess object(const QString &device, const QString &type,
                                             int index);

    bool isEmpty() const
    {
        return !configurationRight && deviceName.isEmpty() && objectType.isEmpty();
    }

    // Whether the item's context grants the requirement: the configuration
    // right when asked for, else the object right when a type is given, else
    // the device right when a device is named. Items without a context that
    // answers IfAccessContext pass, and so does every item when the
    // requirement is empty.
    bool grants(IfMsgBase *item) const;
};
