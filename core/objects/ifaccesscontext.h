#pragma once

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QString>

// The access rights of whoever sent a command or message, attached to the
// item as its context (IfMsgBase::setContext) by the component that accepted
// it from the sender. Proxy observer handlers with an access requirement ask
// it before they serve the item; an item without such a context passes.
//
// Counted; the answers must not change while the item is in flight.
class IfAccessContext : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{69782F4C-0782-4520-B98A-E6A8FA73F40B}"_guid;

    // May the sender use the device at all.
    virtual bool canUseDevice(const QString &deviceName) = 0;
    // May the sender change the device's configuration.
    virtual bool canConfigureDevice(const QString &deviceName) = 0;
    // May the sender use object `index` of `objectType` ("video", "output", ...).
    virtual bool canUseObject(const QString &deviceName, const QString &objectType, int index) = 0;
};
