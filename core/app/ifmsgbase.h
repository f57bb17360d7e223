#pragma once

// The face of messages and commands that the application's services (IO
// manager, log) handle without knowing the concrete types; the full
// interfaces are in core/messaging/ifmsg.h.

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QString>

// Common face of messages and commands.
class IfMsgBase : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{626A37E4-D56D-44C1-9F1D-87A6CB18CA1C}"_guid;

    // The GUID of the concrete interface: the item's type.
    virtual const GUID &interfaceId() const = 0;
    // The registration name of the concrete type ("PtzMoveMsg").
    virtual const char *typeName() const = 0;
    // Holds the context with a reference; false (and no change) when one is
    // already held. Null is accepted and leaves the item without a context.
    virtual bool setContext(IfUnknownObject *context) = 0;
    // No new reference.
    virtual IfUnknownObject *context() const = 0;
    // Stores the address only while the stored one is empty; false otherwise.
    virtual bool setPeerAddress(const QString &address) = 0;
    virtual QString peerAddress() const = 0;
    virtual bool isCommand() const = 0;
    // A message is always pending; a command while its result code is 0.
    virtual bool isPending() const = 0;
    // The three result changes below are ignored by messages and, on a command,
    // succeed only while the code is 0; a successful change fires the command's
    // notifier synchronously with no object and the value 0.
    virtual void cancel() = 0;
    virtual void fail(int code) = 0;
    virtual void complete(bool succeeded) = 0;
};

// Makes the items of one concrete type. Not counted: owned by the IO manager.
class IfIoAllocator : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{DF321B72-C5AC-4F10-81FD-347AEA6F5148}"_guid;

    // A new item with exactly one reference for the caller; false (and no
    // lasting item) when out is null.
    virtual bool create(IfMsgBase **out) = 0;
};
