/*
 * Keeps a table of named objects and passes the core's init, start, stop and exit on to those that
 * offer IfManagedObject. Each pass copies the table and changes its state flag under one lock,
 * then calls the objects from the copy with the lock released. Registration reads the same flags,
 * so an object added while the core runs catches up by itself. Looking up a missing name can
 * create the object through a factory registered under one of its parent names, and the result is
 * then registered like any other.
 */
#include "core/app/qcoreobjectmanager.h"

#include "core/app/ifapp.h"

#include <algorithm>

QCoreObjectManager::~QCoreObjectManager()
{
    QHash<QString, QIfPtr<IfUnknownObject>> objects;
    {
        QMutexLocker locker(&m_lock);
        objects.swap(m_objects);
    }
    // Released outside the lock: an object's destructor may still look around.
    objects.clear();
}

QString QCoreObjectManager::parentName(const QString &name)
{
    return name.section(QLatin1Char('.'), 0, -2);
}

bool QCoreObjectManager::isValidName(const QString &name)
{
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
               || u == u'.' || u == u'_';
    });
}

QStringList QCoreObjectManager::objectNames()
{
    QMutexLocker locker(&m_lock);
    return m_objects.keys();
}

bool QCoreObjectManager::hasObject(const QString &name)
{
    QMutexLocker locker(&m_lock);
    return m_objects.contains(name);
}

// The caller holds m_lock. The counted pointer returned keeps the object alive after the lock is
// released.
QIfPtr<IfUnknownObject> QCoreObjectManager::findLocked(const QString &name) const
{
    return m_objects.value(name);
}

// The caller holds m_lock. Entries hold counted references, so an object stays alive for the whole
// pass even if the table changes meanwhile. The order is that of the hash, not of registration.
QList<QCoreObjectManager::Entry> QCoreObjectManager::snapshotLocked() const
{
    QList<Entry> entries;
    entries.reserve(m_objects.size());
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it)
        entries.append({it.key(), it.value()});
    return entries;
}

bool QCoreObjectManager::registerObject(const QString &name, IfUnknownObject *object)
{
    if (!object)
        return false;
    bool initialised = false;
    bool started = false;
    {
        QMutexLocker locker(&m_lock);
        if (m_objects.contains(name) || !isValidName(name))
            return false;
        m_objects.insert(name, QIfPtr<IfUnknownObject>(object));
        // Read under the same lock as the insertion: an object missed by the snapshot in
        // initObjects therefore sees m_initialised set and is initialised here, and one in the
        // snapshot is not initialised twice.
        initialised = m_initialised;
        started = m_started;
    }
    // A late-comer joins the running core at once.
    if (initialised) {
        if (auto managed = QIfPtr<IfManagedObject>::query(object)) {
            managed->init(this, name);
            if (started)
                managed->start();
        }
    }
    return true;
}

bool QCoreObjectManager::queryObject(const QString &name, const GUID &iid, void **out)
{
    QIfPtr<IfUnknownObject> found;
    {
        QMutexLocker locker(&m_lock);
        found = findLocked(name);
    }
    if (found)
        return found->queryInterface(iid, out);

    // The nearest registered ancestor that is a factory and succeeds makes it.
    for (QString candidate = parentName(name); !candidate.isEmpty();
         candidate = parentName(candidate)) {
        QIfPtr<IfUnknownObject> ancestor;
        {
            QMutexLocker locker(&m_lock);
            ancestor = findLocked(candidate);
        }
        const auto factory = QIfPtr<IfObjectFactory>::query(ancestor);
        if (!factory)
            continue;
        IfUnknownObject *raw = nullptr;
        const bool made = factory->create(name, &raw);
        // Takes over the reference handed out by create without adding another, so it is released
        // even when the attempt is rejected below.
        auto created = QIfPtr<IfUnknownObject>::adopt(raw);
        if (!made || !created)
            continue;
        if (!registerObject(name, created)) {
            // Another thread registered the name first: everyone shares its object.
            QMutexLocker locker(&m_lock);
            if (auto winner = findLocked(name))
                created = winner;
        }
        // queryInterface runs before the local reference goes away; the table's own reference
        // keeps a registered object alive afterwards.
        return created->queryInterface(iid, out);
    }
    return false;
}

void QCoreObjectManager::initObjects()
{
    QList<Entry> entries;
    {
        QMutexLocker locker(&m_lock);
        entries = snapshotLocked();
        m_initialised = true;
    }
    for (const Entry &e : entries) {
        if (auto managed = QIfPtr<IfManagedObject>::query(e.second))
            managed->init(this, e.first);
    }
}

void QCoreObjectManager::startObjects()
{
    QList<Entry> entries;
    {
        QMutexLocker locker(&m_lock);
        entries = snapshotLocked();
        m_started = true;
    }
    for (const Entry &e : entries) {
        if (auto managed = QIfPtr<IfManagedObject>::query(e.second))
            managed->start();
    }
}

void QCoreObjectManager::stopObjects()
{
    QList<Entry> entries;
    {
        QMutexLocker locker(&m_lock);
        entries = snapshotLocked();
        m_started = false;
    }
    std::for_each(entries.crbegin(), entries.crend(), [](const Entry &e) {
        if (auto managed = QIfPtr<IfManagedObject>::query(e.second))
            managed->stop();
    });
}

void QCoreObjectManager::exitObjects()
{
    // isStarted has released the lock by the time stopObjects takes it, which matters because
    // m_lock is not recursive.
    if (isStarted())
        stopObjects();
    QList<Entry> entries;
    {
        QMutexLocker locker(&m_lock);
        // A fresh snapshot rather than the one used for stopping, so that objects registered
        // during the stop pass also get their exit.
        entries = snapshotLocked();
        m_initialised = false;
    }
    std::for_each(entries.crbegin(), entries.crend(), [](const Entry &e) {
        if (auto managed = QIfPtr<IfManagedObject>::query(e.second))
            managed->exit();
    });
}

bool QCoreObjectManager::isInitialised() const
{
    QMutexLocker locker(&m_lock);
    return m_initialised;
}

bool QCoreObjectManager::isStarted() const
{
    QMutexLocker locker(&m_lock);
    return m_started;
}
