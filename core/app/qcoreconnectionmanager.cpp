#include "core/app/qcoreconnectionmanager.h"

#include "core/app/qcoreconnectionmanagerobserver.h"

QCoreConnectionManager::QCoreConnectionManager(IfTaskQueue *queue,
                                               QCoreConnectionManagerObserver *observer)
    : m_queue(queue), m_function(queue), m_observer(observer)
{}

QCoreConnectionManager::~QCoreConnectionManager() = default;

bool QCoreConnectionManager::queryInterface(const GUID &iid, void **out)
{
    if (!out)
        return false;
    if (iid == IfConnectionManager::IID)
        *out = static_cast<IfConnectionManager *>(this);
    else if (iid == IfUnknownObject::IID)
        *out = static_cast<IfUnknownObject *>(this);
    else {
        *out = nullptr;
        return false;
    }
    addRef();
    return true;
}

bool QCoreConnectionManager::addRef()
{
    m_refs.fetch_add(1, std::memory_order_relaxed);
    return true;
}

int QCoreConnectionManager::release()
{
    // The owner deletes the manager; the count never destroys it.
    return m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1 ? 0 : 1;
}

int QCoreConnectionManager::refCount()
{
    return m_refs.load(std::memory_order_relaxed);
}

bool QCoreConnectionManager::connect(const QString &name, const QString &text2,
                                     const QString &text3)
{
    return m_function.call(this, &QCoreConnectionManager::connectStep, name, text2, text3);
}

bool QCoreConnectionManager::disconnect()
{
    return m_function.call(this, &QCoreConnectionManager::disconnectStep);
}

bool QCoreConnectionManager::connectStep(const QString &name, const QString &text2,
                                         const QString &text3)
{
    {
        QMutexLocker locker(&m_lock);
        if (m_state != Disconnected)
            return false;
        // Readers on other threads see the connected state while load runs.
        m_state = Connected;
        m_name = name;
        m_text2 = text2;
        m_text3 = text3;
    }
    if (m_observer)
        m_observer->load();
    m_connectedNotify.notify(nullptr, 0);
    m_stateNotify.notify(nullptr, 0);
    return true;
}

bool QCoreConnectionManager::disconnectStep()
{
    {
        QMutexLocker locker(&m_lock);
        if (m_state != Connected)
            return false;
    }
    // Listeners and save still see the connected state.
    m_disconnectingNotify.notify(nullptr, 0);
    if (m_observer)
        m_observer->save();
    {
        QMutexLocker locker(&m_lock);
        m_state = Disconnected;
        m_name.clear();
    }
    m_stateNotify.notify(nullptr, 0);
    return true;
}

bool QCoreConnectionManager::isConnected()
{
    QMutexLocker locker(&m_lock);
    return m_state == Connected;
}

int QCoreConnectionManager::state()
{
    QMutexLocker locker(&m_lock);
    return m_state;
}

QString QCoreConnectionManager::connectionName()
{
    QMutexLocker locker(&m_lock);
    return m_name;
}

QString QCoreConnectionManager::connectionText2()
{
    QMutexLocker locker(&m_lock);
    return m_text2;
}

QString QCoreConnectionManager::connectionText3()
{
    QMutexLocker locker(&m_lock);
    return m_text3;
}

IfNotify *QCoreConnectionManager::stateNotifier()
{
    return &m_stateNotify;
}

IfNotify *QCoreConnectionManager::connectedNotifier()
{
    return &m_connectedNotify;
}

IfNotify *QCoreConnectionManager::disconnectingNotifier()
{
    return &m_disconnectingNotify;
}
