/*
 * Keeps an array of callback and cookie pairs and calls them in order under a recursive lock.
 * Removal leaves holes instead of shifting entries, so the index of a running notify stays valid;
 * add reuses those holes.
 */
#include "core/app/qnotify.h"

QNotify::~QNotify()
{
    QMutexLocker locker(&m_lock);
    m_entries.clear();
}

bool QNotify::queryInterface(const GUID &iid, void **out)
{
    if (!out)
        return false;
    // No reference is added: the pointer is good only as long as the notifier's owner.
    if (iid == IfUnknownInterface::IID || iid == IfNotify::IID) {
        *out = static_cast<IfNotify *>(this);
        return true;
    }
    *out = nullptr;
    return false;
}

bool QNotify::add(IfCallback *callback, int cookie)
{
    if (!callback)
        return false;
    QIfPtr<IfCallback> hold(callback);
    QMutexLocker locker(&m_lock);
    // Duplicates are not looked for, so a pair added twice is called twice and needs two removals.
    for (Entry &e : m_entries) {
        if (e.isEmpty()) {
            e.callback = std::move(hold);
            e.cookie = cookie;
            return true;
        }
    }
    // Grows 3, 6, 12 and so on.
    if (m_entries.size() == m_entries.capacity())
        m_entries.reserve(m_entries.capacity() * 2);
    m_entries.append(Entry{std::move(hold), cookie});
    return true;
}

bool QNotify::remove(IfCallback *callback, int cookie)
{
    QIfPtr<IfCallback> dropped; // released after the lock, outside the array
    QMutexLocker locker(&m_lock);
    qsizetype i = 0;
    for (; i < m_entries.size(); ++i) {
        if (m_entries[i].cookie == cookie && m_entries[i].callback.get() == callback)
            break;
    }
    if (i == m_entries.size())
        return false;
    dropped = std::move(m_entries[i].callback);
    // isEmpty also tests the cookie, so without this the hole would never be reused.
    m_entries[i].cookie = 0;
    // With A, B, C, removing B leaves a hole and size 3; removing C then trims both, leaving size
    // 1.
    if (i == m_entries.size() - 1) {
        while (!m_entries.isEmpty() && m_entries.last().isEmpty())
            m_entries.removeLast();
    }
    locker.unlock();
    return true;
}

bool QNotify::clear()
{
    QMutexLocker locker(&m_lock);
    const qsizetype capacity = m_entries.capacity();
    m_entries.clear();
    m_entries.reserve(capacity);
    return true;
}

void QNotify::notify(IfUnknownInterface *object, qint64 value)
{
    QMutexLocker locker(&m_lock);
    // Size and storage are read again on every step: a callback may add or remove
    // entries while it runs. The local reference keeps a callback that removes
    // itself alive until its invoke has returned.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        QIfPtr<IfCallback> callback = m_entries[i].callback;
        if (callback)
            callback->invoke(m_entries[i].cookie, object, value);
    }
}

int QNotify::count() const
{
    QMutexLocker locker(&m_lock);
    return int(m_entries.size());
}

int QNotify::capacity() const
{
    QMutexLocker locker(&m_lock);
    return int(m_entries.capacity());
}
