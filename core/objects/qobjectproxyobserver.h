#pragma once

#include "core/app/guid.h"
#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"
#include "core/objects/ifobjectproxy.h"
#include "core/objects/ifobjectproxyobserver.h"
#include "core/objects/qobjectproxyobserverhandler.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <deque>
#include <type_traits>

class IfMsgBase;
class IfTaskScheduler;

// The device plug-in's provider for one object proxy. Commands and messages
// that clients send to the proxy are queued and handed, one at a time on the
// plug-in's task scheduler, to the handler registered for the item's
// interface id; failing that, commands go to the IfCmdBase handler and then
// any item to the IfMsgBase handler; an item nobody takes fails with code 9.
// Detaching cancels what is still queued (code 3).
//
// Threading: post may be called from any thread (the proxy calls it under its
// own lock). Everything else - attach, detach, handler registration,
// notifyClients, the subclasses' media and state calls, and destruction -
// belongs to the scheduler's thread (or to a time when that thread runs
// nothing of this observer). The observer lock guards the pending queue and
// the handler table only and is never held while a handler, the service or a
// task runs, so handlers may post again and the proxy may call back.
class QObjectProxyObserver : public IfObjectProxyObserver
{
public:
    // The scheduler must outlive the observer; observerId is handed to every
    // handler (the plug-in's index of the served object).
    QObjectProxyObserver(IfTaskScheduler *scheduler, const QString &name, int observerId);
    ~QObjectProxyObserver() override;

    QObjectProxyObserver(const QObjectProxyObserver &) = delete;
    QObjectProxyObserver &operator=(const QObjectProxyObserver &) = delete;

    // IfObjectProxyObserver
    // Queues the item (also while detached) and requests one dispatch run on
    // the scheduler. The run is always queued, never made inside this call:
    // the caller may hold the proxy's lock, and a handler calling back into
    // the proxy must not meet it.
    void post(IfMsgBase *item) override;
    bool attachService(IfObjectProxyService *service) override;
    bool attach(IfObjectManager *objects, const QString &name) override;
    bool detach() override;

    // Passes a message to the proxy's clients; while detached the item is
    // cancelled and the answer is false.
    bool notifyClients(IfMsgBase *item);

    // Registers the handler for items of interface id `iid`; the observer
    // owns it in every case. An id already taken (or a null handler) is
    // refused: false, the table stays as it was and the new handler is
    // deleted.
    bool addHandler(const GUID &iid, IfObjectProxyObserverHandler *handler);

    // Registers member(observerId, item) of `owner` for items of IfX.
    template <class IfX, class T, class C>
        requires std::is_base_of_v<C, T> && std::is_base_of_v<IfMsgBase, IfX>
    bool addHandler(T *owner, void (C::*member)(int, IfX *),
                    const QObjectProxyObserverAccess &access = {})
    {
        return addHandler(IfX::IID, new QObjectProxyObserverHandler<C, IfX>(owner, member, access));
    }

    bool hasHandler(const GUID &iid);
    bool isAttached() const { return !m_service.isNull(); }
    int observerId() const { return m_observerId; }
    QString name() const { return m_name; }
    // Items waiting for dispatch.
    int pendingCount();

protected:
    // The attached proxy's service face (no new reference); null while detached.
    IfObjectProxyService *service() const { return m_service.get(); }
    IfTaskScheduler *scheduler() const { return m_scheduler; }

private:
    void dispatch();
    IfObjectProxyObserverHandler *findHandler(IfMsgBase *item);
    void cancelPending();

    QMutex m_lock;
    const int m_observerId;
    const QString m_name;
    QCoreTask m_dispatch;
    IfTaskScheduler *const m_scheduler; // not counted
    QHash<GUID, IfObjectProxyObserverHandler *> m_handlers; // owned
    std::deque<QIfPtr<IfMsgBase>> m_pending;                // oldest first
    QIfPtr<IfObjectProxyService> m_service;
};
