#pragma once

#include "core/app/qnotify.h"
#include "core/messaging/ifmsg.h"
#include "core/objects/ifobjectproxy.h"
#include "core/objects/ifobjectproxyobserver.h"
#include "core/objects/qobjectkey.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <atomic>
#include <type_traits>

// The common part of every object proxy: the client face IfClient (an
// IfObjectProxy) and the service face IfService (an IfObjectProxyService),
// one reference count shared by both, the proxy lock, the connection and
// message notifiers and the attached provider.
//
// The proxy lock guards the provider and the fields of the concrete type.
// Operations store under it, release it and only then fire their notifiers.
// The one call made under it is the provider's post (lock order: proxy
// before provider).
template <class IfClient, class IfService>
class QObjectProxyBase : public IfClient, public IfService
{
    static_assert(std::is_base_of_v<IfObjectProxy, IfClient>);
    static_assert(std::is_base_of_v<IfObjectProxyService, IfService>);

public:
    QObjectProxyBase(const QObjectProxyBase &) = delete;
    QObjectProxyBase &operator=(const QObjectProxyBase &) = delete;

    // Either face: IfUnknownObject and the client interfaces give the client
    // face, the service interfaces the service face; one reference is added.
    bool queryInterface(const GUID &iid, void **out) override
    {
        if (!out)
            return false;
        void *face = nullptr;
        if (iid == IfUnknownObject::IID || iid == IfClient::IID)
            face = clientFace();
        else if (iid == IfService::IID)
            face = serviceFace();
        else if (iid == IfObjectProxy::IID)
            face = static_cast<IfObjectProxy *>(clientFace());
        else if (iid == IfObjectProxyService::IID)
            face = static_cast<IfObjectProxyService *>(serviceFace());
        *out = face;
        if (!face)
            return false;
        addRef();
        return true;
    }

    bool addRef() override
    {
        m_refs.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    int release() override
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
            return 0;
        }
        return 1;
    }

    int refCount() override { return m_refs.load(std::memory_order_relaxed); }

    // IfObjectProxy
    bool isConnected() override
    {
        QMutexLocker locker(&m_lock);
        return m_provider != nullptr;
    }

    IfNotify *connectionNotify() override { return &m_connectionNotify; }

    void sendCommand(IfMsgBase *item) override
    {
        if (!item)
            return;
        bool handedOver = false;
        {
            QMutexLocker locker(&m_lock);
            if (m_provider) {
                m_provider->post(item);
                handedOver = true;
            }
        }
        if (!handedOver)
            item->fail(QCmdResult::NoDestination);
    }

    IfNotify *messageNotify() override { return &m_messageNotify; }

    // IfObjectProxyService. No reference is taken on the provider, and the
    // proxy's destruction neither detaches nor notifies.
    bool attach(IfObjectProxyObserver *provider) override
    {
        bool attached = false;
        {
            QMutexLocker locker(&m_lock);
            if (provider && !m_provider) {
                m_provider = provider;
                attached = true;
            }
        }
        if (attached)
            m_connectionNotify.notify(nullptr, 0);
        return attached;
    }

    bool detach() override
    {
        bool detached = false;
        {
            QMutexLocker locker(&m_lock);
            if (m_provider) {
                m_provider = nullptr;
                detached = true;
            }
        }
        if (detached)
            m_connectionNotify.notify(nullptr, 0);
        return detached;
    }

    bool notifyClients(IfMsgBase *item) override
    {
        if (!item)
            return false;
        m_messageNotify.notify(item, 0);
        return true;
    }

    IfClient *clientFace() { return this; }
    IfService *serviceFace() { return this; }

    virtual ~QObjectProxyBase() = default;

protected:
    QObjectProxyBase() = default;

    // A default name ("Input %1") numbered from 1 by the object index in the
    // object name; a name that is not an object key counts as index 0.
    static QString defaultName(const char *pattern, const QString &objectName)
    {
        return QString::fromLatin1(pattern).arg(QObjectKey(objectName).index + 1);
    }

    QMutex m_lock;
    QNotify m_connectionNotify;
    QNotify m_messageNotify;
    IfObjectProxyObserver *m_provider = nullptr;

private:
    std::atomic<int> m_refs{0};
};
