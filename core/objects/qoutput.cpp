/*
 * Holds the output's name under the proxy lock and its state in an atomic, and fires the matching
 * notifier after each store.
 */
#include "core/objects/qoutput.h"

QOutput::QOutput(IfApp *, const QString &objectName)
    : m_name(defaultName("Output %1", objectName))
{}

QString QOutput::name()
{
    QMutexLocker locker(&m_lock);
    return m_name;
}

bool QOutput::isActive()
{
    return m_active.load(std::memory_order_acquire);
}

void QOutput::setName(const QString &name)
{
    {
        QMutexLocker locker(&m_lock);
        m_name = name;
    }
    // Fired after the lock is released, because an observer calling name() from here would
    // otherwise deadlock on the non-recursive mutex.
    m_nameNotify.notify(nullptr, 0);
}

void QOutput::setState(bool active)
{
    m_active.store(active, std::memory_order_release);
    m_stateNotify.notify(nullptr, 0);
}
