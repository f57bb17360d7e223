#pragma once

// Short ways from the client to the core's services.

#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifmsgbase.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qifptr.h"

class IfDeviceManager;

// The core's device manager, or null without a client or a core.
inline IfDeviceManager *deviceManager(KivInterface *application)
{
    IfApp *core = application ? application->core() : nullptr;
    return core ? core->deviceManager() : nullptr;
}

// The object registered under the name, as interface I; null without a
// client, a core or such an object.
template<class I> QIfPtr<I> findObject(KivInterface *application, const QString &name)
{
    IfApp *core = application ? application->core() : nullptr;
    IfObjectManager *objects = core ? core->objectManager() : nullptr;
    void *out = nullptr;
    if (!objects || !objects->queryObject(name, I::IID, &out))
        return {};
    return QIfPtr<I>::adopt(static_cast<I *>(out));
}

// A new item (command or message) of the interface id from the IO manager;
// null without an IO manager or a class for the id.
inline QIfPtr<IfMsgBase> createItem(IfIoManager *io, const GUID &iid)
{
    IfMsgBase *raw = nullptr;
    if (!io || !io->create(iid, &raw) || !raw)
        return {};
    return QIfPtr<IfMsgBase>::adopt(raw);
}

// The same from the core's IO manager; null also without a client or a core.
inline QIfPtr<IfMsgBase> createItem(KivInterface *application, const GUID &iid)
{
    IfApp *core = application ? application->core() : nullptr;
    return createItem(core ? core->ioManager() : nullptr, iid);
}

// A new item of interface I, as I.
template<class I> QIfPtr<I> createItem(KivInterface *application)
{
    return QIfPtr<I>::query(createItem(application, I::IID).get());
}
