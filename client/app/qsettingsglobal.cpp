/*
 * Runs the one-writer protocol for objects sharing a settings group. setModified takes the group's
 * lock and starts the save timer, and when it fires the observer is asked to write through
 * setValue while the lock is still held. unlock then flushes the store and invalidates the objects
 * on the group. An invalidated object posts itself an event that comes back through timerEvent and
 * asks its observer to load again. Loading does not make an object writable: that takes a call to
 * validate.
 */
#include "client/app/qsettingsglobal.h"

#include "client/app/qnotifyobject.h"
#include "client/app/qsettingsgroup.h"
#include "client/base/persistentobjectinterface.h"

#include <QtCore/QSettings>
#include <QtCore/QTimerEvent>

QSettingsGlobal::QSettingsGlobal(QSettingsGroup *group, bool deleted, QObject *parent)
    : QObject(parent), m_deleted(deleted), m_group(group), m_notifier(new QNotifyObject(this))
{
    // Attaching comes first so that the group's invalidate and delete passes reach this object
    // from now on.
    m_group->attach(this);
    if (QSettings *store = m_group->store())
        store->sync();
    if (m_deleted)
        qWarning(" settings: deleted object created: %s ", qPrintable(m_group->name()));
}

// A pending change is reported here, not saved. detach has to stay last because it may delete
// m_group, which the lock test and the warning still read. Child objects still parented here go
// later, in QObject's destructor, and their groups keep this one registered until then.
QSettingsGlobal::~QSettingsGlobal()
{
    if (isWriteLocked())
        qWarning(" settings: deleting object with unsaved settings: %s ",
                 qPrintable(m_group->name()));
    m_saveTimer.stop();
    m_group->detach(this); // releases the lock; may prune the group
}

void QSettingsGlobal::setParent(QObject *parent)
{
    QObject::setParent(parent);
}

void QSettingsGlobal::removeGroup(const QString &name)
{
    // Removing data is a write: a deleted object no longer touches the file.
    if (m_deleted) {
        qWarning(" settings: Trying to write to deleted group %s ", qPrintable(m_group->name()));
        return;
    }
    m_group->removeChild(name);
}

bool QSettingsGlobal::canWrite() const
{
    // Keeps the converted bytes alive, since name points into them for the warnings below.
    const QByteArray nameBytes = m_group->name().toLocal8Bit();
    const char *name = nameBytes.constData();
    if (m_deleted) {
        qWarning(" settings: Trying to write to deleted group %s ", name);
        return false;
    }
    if (!m_valid) {
        qWarning(" settings: Trying to write to invalid group %s ", name);
        return false;
    }
    if (!isWriteLocked()) {
        qWarning(" settings: Trying to write to group %s without write lock", name);
        return false;
    }
    return true;
}

void QSettingsGlobal::setValue(const QString &key, const QVariant &value)
{
    if (canWrite())
        m_group->writableStore()->setValue(key, value);
}

QVariant QSettingsGlobal::value(const QString &key, const QVariant &defaultValue) const
{
    // Reads check neither validity nor deletion. Only the placeholder group has no store, and then
    // the default is returned.
    QSettings *store = m_group->store();
    return store ? store->value(key, defaultValue) : defaultValue;
}

void QSettingsGlobal::setValues(const QHash<QString, QVariant> &values)
{
    // One check covers the whole batch, so either all values are passed to the store or none.
    if (!canWrite())
        return;
    QSettings *store = m_group->writableStore();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store->setValue(it.key(), it.value());
}

QHash<QString, QVariant> QSettingsGlobal::values() const
{
    QHash<QString, QVariant> result;
    const QStringList keys = allKeys();
    for (const QString &key : keys)
        result.insert(key, value(key));
    return result;
}

QStringList QSettingsGlobal::allKeys() const
{
    QSettings *store = m_group->store();
    return store ? store->allKeys() : QStringList();
}

void QSettingsGlobal::setObserver(PersistentObjectInterface *observer)
{
    m_observer = observer;
}

GlobalSettingsInterface *QSettingsGlobal::childSettings(const QString &name)
{
    // The child inherits the deleted state and is owned by this object. An invalid name under a
    // live object yields the placeholder group, which refuses the lock, so setModified fails
    // there.
    return new QSettingsGlobal(m_group->child(name), m_deleted, this);
}

void QSettingsGlobal::save()
{
    if (isWriteLocked() && m_observer)
        m_observer->saveSettings(this);
}

void QSettingsGlobal::load()
{
    if (m_observer)
        m_observer->loadSettings(this);
}

bool QSettingsGlobal::setModified()
{
    // Calling this again while holding the lock succeeds, because the group grants the lock to its
    // present holder.
    if (m_deleted || !lockForWrite()) {
        qWarning(" settings: group modification '%s' failed !", qPrintable(m_group->name()));
        return false;
    }
    // The first change of a burst fixes the save time.
    if (!m_saveTimer.isActive()) {
        m_notifier->cancel();
        m_saveDue = QDeadlineTimer(m_group->saveDelay());
        m_saveTimer.start(m_group->saveDelay(), this);
    }
    qDebug(" settings: modified group '%s'", qPrintable(m_group->name()));
    return true;
}

void QSettingsGlobal::validate()
{
    if (m_deleted || m_valid)
        return;
    // The owner has current data now, so a reload still waiting would be redundant.
    m_notifier->cancel();
    m_valid = true;
    qDebug(" settings: validating object: %s", qPrintable(m_group->name()));
}

bool QSettingsGlobal::hasWriteLock() const
{
    return isWriteLocked();
}

bool QSettingsGlobal::isDeleted() const
{
    return m_deleted;
}

bool QSettingsGlobal::lockForWrite()
{
    if (m_deleted || !m_valid)
        return false;
    return m_group->grantLock(this);
}

bool QSettingsGlobal::unlock()
{
    if (!isWriteLocked())
        return false;
    // The lock goes before the timer stops and the data is flushed; no save can fire in between,
    // as all of this runs in one turn of the event loop.
    m_group->releaseLock(this);
    m_saveTimer.stop();
    // Writes are complete: put them on disk before the others reload.
    if (QSettings *store = m_group->store())
        store->sync();
    // This pass also invalidates the object itself and posts its reload. The validate call that
    // follows undoes both, so it must come after.
    m_group->invalidateAll(false);
    validate();
    return true;
}

bool QSettingsGlobal::canLockForWrite() const
{
    return !m_deleted && m_valid && m_group->canGrantLock(this);
}

bool QSettingsGlobal::isWriteLocked() const
{
    return m_group->lockHolder() == this;
}

void QSettingsGlobal::invalidate()
{
    // An object already invalid has its reload posted, so several saves in a row still cause one
    // reload.
    if (m_deleted || !m_valid)
        return;
    m_valid = false;
    m_saveTimer.stop();
    m_notifier->post();
    m_group->releaseLock(this);
    qDebug(" settings: invalidating object: %s", qPrintable(m_group->name()));
}

void QSettingsGlobal::setDelete()
{
    if (m_deleted)
        return;
    m_deleted = true;
    // Every path that gives up the lock also stops the timer, so a save never fires for an object
    // that is not the holder.
    m_saveTimer.stop();
    m_notifier->cancel();
    m_group->releaseLock(this);
    qDebug(" settings: deleting group: %s ", qPrintable(m_group->name()));
}

void QSettingsGlobal::timerEvent(QTimerEvent *event)
{
    // The deferred reload arrives as a timer event too and is recognised by its address, before
    // any timer id is compared.
    if (event == m_notifier->storedEvent()) {
        // Deferred reload after another object's save.
        if (m_observer && !m_deleted && !m_valid)
            m_observer->loadSettings(this);
        return;
    }
    if (event->timerId() == m_saveTimer.timerId()) {
        // QBasicTimer repeats until stopped; without this, an observer that does not unlock would
        // be called again after each delay.
        m_saveTimer.stop();
        if (m_observer)
            m_observer->saveSettings(this);
        return;
    }
    QObject::timerEvent(event);
}
