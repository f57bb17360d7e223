/*
 * Keeps allocators in two hash tables, by interface id and by name, and creates objects through
 * whichever one a lookup finds. The ready flag is separate state that no lookup consults.
 */
#include "core/app/qiomanager.h"

#include "core/app/ifmsgbase.h"

QIoManager::~QIoManager()
{
    // Each allocator sits once in each table.
    qDeleteAll(m_byId);
}

QList<QByteArray> QIoManager::typeNames()
{
    QMutexLocker locker(&m_lock);
    return m_byName.keys();
}

void QIoManager::registerAllocator(const GUID &iid, const char *name, IfIoAllocator *allocator)
{
    if (!allocator)
        return;
    const QByteArray key(name ? name : "");
    {
        QMutexLocker locker(&m_lock);
        // Both keys must be new before either table changes. An allocator present in only one
        // table would break the pairing that lets the destructor delete through m_byId alone.
        if (!key.isEmpty() && !m_byId.contains(iid) && !m_byName.contains(key)) {
            m_byId.insert(iid, allocator);
            m_byName.insert(key, allocator);
            return;
        }
    }
    // The registering side never looks at the outcome, so a refused allocator
    // would otherwise be lost.
    delete allocator;
}

bool QIoManager::createByName(const char *name, IfMsgBase **out)
{
    IfIoAllocator *allocator = nullptr;
    {
        QMutexLocker locker(&m_lock);
        // A null name becomes the empty key, which registration refuses, so the lookup yields null
        // and the call returns false.
        allocator = m_byName.value(QByteArray(name ? name : ""));
    }
    return allocator && allocator->create(out);
}

bool QIoManager::create(const GUID &iid, IfMsgBase **out)
{
    IfIoAllocator *allocator = nullptr;
    {
        QMutexLocker locker(&m_lock);
        allocator = m_byId.value(iid);
    }
    // The pointer stays valid after unlocking because entries are not removed before destruction.
    return allocator && allocator->create(out);
}

void QIoManager::init()
{
    m_ready = true;
}

void QIoManager::exit()
{
    m_ready = false;
}

bool QIoManager::isReady() const
{
    return m_ready;
}
