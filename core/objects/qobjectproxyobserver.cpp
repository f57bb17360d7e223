/*
 * Queues items under the observer lock and schedules a dispatch run for each; a run takes the
 * oldest item, finds its handler and calls it with the lock released. Attaching makes this
 * observer the provider of a proxy, whose commands then arrive through post(). Detaching breaks
 * that link before it cancels the queue, and the destructor does the same before deleting the
 * handlers.
 */
#include "core/objects/qobjectproxyobserver.h"

#include "core/app/ifobjectmanager.h"
#include "core/app/iftask.h"
#include "core/messaging/ifmsg.h"

#include <utility>

QObjectProxyObserver::QObjectProxyObserver(IfTaskScheduler *scheduler, const QString &name,
                                           int observerId)
    : m_observerId(observerId), m_name(name), m_dispatch(scheduler), m_scheduler(scheduler)
{
    m_dispatch.setMethod(this, &QObjectProxyObserver::dispatch);
}

QObjectProxyObserver::~QObjectProxyObserver()
{
    // Detached first, so that no client posts while the task goes away.
    QObjectProxyObserver::detach();
    // Runs still scheduled must be gone before the handlers they would call are deleted.
    m_dispatch.cancel();
    // Items posted while detached would otherwise stay pending for ever.
    cancelPending();
    qDeleteAll(m_handlers);
    m_handlers.clear();
}

void QObjectProxyObserver::post(IfMsgBase *item)
{
    if (!item)
        return;
    {
        QMutexLocker locker(&m_lock);
        m_pending.emplace_back(item);
    }
    // One run per item; a due-now schedule never runs inside this call.
    m_dispatch.start(0);
}

bool QObjectProxyObserver::attachService(IfObjectProxyService *service)
{
    if (!service || m_service)
        return false;
    // The proxy can refuse, for example when it already has a provider. m_service is set only
    // after success, so a refusal leaves this observer detached and free to try again.
    if (!service->attach(this))
        return false;
    m_service = service;
    return true;
}

// Looks the proxy up by name, asks for its service interface and leaves the rest to
// attachService(); a failed lookup changes nothing here.
bool QObjectProxyObserver::attach(IfObjectManager *objects, const QString &name)
{
    if (m_service || !objects)
        return false;
    QIfPtr<IfObjectProxyService> service;
    if (!objects->queryObject(name, IfObjectProxyService::IID,
                              reinterpret_cast<void **>(service.put())))
        return false;
    return service && attachService(service);
}

bool QObjectProxyObserver::detach()
{
    if (!m_service)
        return false;
    // The proxy lets go first, so it can post nothing more once the queue is emptied; in the
    // reverse order a command arriving in between would stay queued.
    m_service->detach();
    cancelPending();
    m_service.clear();
    return true;
}

bool QObjectProxyObserver::notifyClients(IfMsgBase *item)
{
    if (!item)
        return false;
    if (!m_service) {
        item->cancel();
        return false;
    }
    return m_service->notifyClients(item);
}

bool QObjectProxyObserver::addHandler(const GUID &iid, IfObjectProxyObserverHandler *handler)
{
    if (!handler)
        return false;
    {
        QMutexLocker locker(&m_lock);
        if (!m_handlers.contains(iid)) {
            m_handlers.insert(iid, handler);
            return true;
        }
    }
    // Reached only when the id was already taken; the lock is released by now, so the handler's
    // destructor runs outside it.
    delete handler;
    return false;
}

bool QObjectProxyObserver::hasHandler(const GUID &iid)
{
    QMutexLocker locker(&m_lock);
    return m_handlers.contains(iid);
}

int QObjectProxyObserver::pendingCount()
{
    QMutexLocker locker(&m_lock);
    return int(m_pending.size());
}

void QObjectProxyObserver::dispatch()
{
    QIfPtr<IfMsgBase> item;
    {
        QMutexLocker locker(&m_lock);
        if (m_pending.empty())
            return; // cancelled by a detach
        // Moving the pointer out keeps the item referenced after it has left the queue, until the
        // handler returns.
        item = std::move(m_pending.front());
        m_pending.pop_front();
    }
    // An item may have been settled while it waited; it is dropped without reaching a handler.
    if (!item->isPending())
        return;
    if (IfObjectProxyObserverHandler *handler = findHandler(item))
        handler->handle(m_observerId, item);
    else
        item->fail(QCmdResult::NotSupported);
}

// The result is used after the lock is released, which works because a handler stays in the table
// until the destructor. A missing id yields null.
IfObjectProxyObserverHandler *QObjectProxyObserver::findHandler(IfMsgBase *item)
{
    QMutexLocker locker(&m_lock);
    if (IfObjectProxyObserverHandler *handler = m_handlers.value(item->interfaceId()))
        return handler;
    if (item->isCommand()) {
        if (IfObjectProxyObserverHandler *handler = m_handlers.value(IfCmdBase::IID))
            return handler;
    }
    return m_handlers.value(IfMsgBase::IID);
}

void QObjectProxyObserver::cancelPending()
{
    std::deque<QIfPtr<IfMsgBase>> cancelled;
    {
        QMutexLocker locker(&m_lock);
        // Swapping leaves an empty queue behind, so items posted while the old ones are being
        // cancelled are not part of this pass.
        cancelled.swap(m_pending);
    }
    // Outside the lock: cancelling fires the command's notifier, whose
    // observers may post again.
    for (const QIfPtr<IfMsgBase> &item : cancelled)
        item->cancel();
}
