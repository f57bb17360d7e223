#pragma once

#include "client/base/settingsinterface.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QObject>

class QNotifyObject;
class QSettingsGroup;

// A settings object on a global group of the connected profile.
//
// States: new (not valid), valid (its owner loaded it), lock holder (a change
// is pending), deleted (no profile, invalid name, profile closed or group
// removed; final). Writes need valid + lock holder + not deleted; refused
// writes only produce a warning on the debug output. Reads always come from
// the group's store.
//
// A change (setModified) takes the group's write lock and has the observer
// save once, the save delay after the first change of a burst. unlock after
// a save makes every other object on the group reload once in a later turn of
// the event loop. GUI thread only; the group outlives the object.
class QSettingsGlobal : public QObject, public GlobalSettingsInterface
{
    Q_OBJECT
    Q_INTERFACES(SettingsInterface GlobalSettingsInterface)

public:
    QSettingsGlobal(QSettingsGroup *group, bool deleted, QObject *parent = nullptr);
    ~QSettingsGlobal() override;

    // SettingsInterface
    void setParent(QObject *parent) override;
    void removeGroup(const QString &name) override;
    void setValue(const QString &key, const QVariant &value) override;
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const override;
    void setValues(const QHash<QString, QVariant> &values) override;
    QHash<QString, QVariant> values() const override;

    // GlobalSettingsInterface
    void setObserver(PersistentObjectInterface *observer) override;
    GlobalSettingsInterface *childSettings(const QString &name) override;
    void save() override;
    void load() override;
    bool setModified() override;
    void validate() override;
    bool hasWriteLock() const override;
    bool isDeleted() const override;
    bool lockForWrite() override;
    bool unlock() override;
    bool canLockForWrite() const override;
    bool isWriteLocked() const override;
    QStringList allKeys() const override;

    // Called by the group.
    virtual void invalidate();
    virtual void setDelete();

    bool isValid() const { return m_valid; }
    QSettingsGroup *group() const { return m_group; }
    // When the pending save falls due; Forever while none is pending.
    QDeadlineTimer saveDeadline() const
    {
        return m_saveTimer.isActive() ? m_saveDue : QDeadlineTimer(QDeadlineTimer::Forever);
    }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool canWrite() const;

    bool m_valid = false;
    bool m_deleted;
    QSettingsGroup *const m_group;
    QBasicTimer m_saveTimer;
    QDeadlineTimer m_saveDue;
    QNotifyObject *m_notifier;
    PersistentObjectInterface *m_observer = nullptr;
};
