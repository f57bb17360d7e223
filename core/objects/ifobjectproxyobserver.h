#pragma once

#include <QtCore/QString>

class IfMsgBase;
class IfObjectManager;
class IfObjectProxyService;

// The provider of one object proxy: the device plug-in's side of the proxy.
// Not counted: the plug-in owns it and deletes it through the destructor.
class IfObjectProxyObserver
{
public:
    // Queues an item a client sent to the proxy; takes its own reference.
    // Called with the proxy's lock held: it must not call back into the
    // proxy's locking operations.
    virtual void post(IfMsgBase *item) = 0;

    virtual ~IfObjectProxyObserver() = default;

    // Attaches to a proxy given by its service face.
    virtual bool attachService(IfObjectProxyService *service) = 0;
    // Looks the proxy up by name (a missing one is made by its factory) and
    // attaches to it.
    virtual bool attach(IfObjectManager *objects, const QString &name) = 0;
    virtual bool detach() = 0;
};
