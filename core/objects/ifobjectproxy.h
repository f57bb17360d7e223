#pragma once

// Object proxies: a named device object (camera, input, output, door, ...)
// that stays valid while its device comes and goes. Clients use the client
// face (IfObjectProxy and the type's interface); the device plug-in serves the
// proxy through the service face by attaching a provider while the device is
// connected.
//
// Lifetime: counted; both faces share one count. The object manager's
// registration, the clients and an attached provider hold references.
// Threading: every operation is safe from any thread. Notifiers fire on the
// calling thread after the proxy's own lock has been released, so an
// observer may call back into the proxy.

#include "core/app/ifunknown.h"

class IfMsgBase;
class IfNotify;
class IfObjectProxyObserver;

class IfObjectProxy : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{05C9881E-EE64-4896-9FD1-E4084225135E}"_guid;

    // Whether a provider is attached.
    virtual bool isConnected() = 0;
    // Fires (no object, 0) after every attach and detach that succeeded.
    virtual IfNotify *connectionNotify() = 0;
    // Hands a command or message to the provider. Without a provider the item
    // fails with code 10 before this returns (a message ignores that); a null
    // item is ignored. The caller keeps its own reference.
    virtual void sendCommand(IfMsgBase *item) = 0;
    // Fires (item, 0) for every item the provider passes on to the clients.
    virtual IfNotify *messageNotify() = 0;
};

class IfObjectProxyService : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{797B2B58-FEE8-4B14-8B1A-83856F85290A}"_guid;

    // Stores the provider (no reference is taken); false for null or while
    // another provider is attached.
    virtual bool attach(IfObjectProxyObserver *provider) = 0;
    // Clears the provider; false while none is attached.
    virtual bool detach() = 0;
    // Fires the message notifier with the item; false for a null item.
    virtual bool notifyClients(IfMsgBase *item) = 0;
};
