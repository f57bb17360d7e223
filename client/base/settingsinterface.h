#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class PersistentObjectInterface;

// Key/value access to one settings group. Two kinds exist: local settings
// (a group of "kiv.ini" in the settings path, belonging to the workstation)
// and global settings (a group of the connected profile, one ini file per
// top-level group). Sub-groups are named by the parent group's name, "." and
// the child's name, and are sections of their own in the file.
//
// Lifetime: made by SettingsManagerInterface; the caller owns the object
// (usually by giving it a toolkit parent with setParent). GUI thread only.
class SettingsInterface
{
public:
    // Toolkit parent ownership: the parent deletes the settings object.
    virtual void setParent(QObject *parent) = 0;
    // Removes the sub-group `name` and every sub-group below it.
    virtual void removeGroup(const QString &name) = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const = 0;
    virtual void setValues(const QHash<QString, QVariant> &values) = 0;
    virtual QHash<QString, QVariant> values() const = 0;
    virtual ~SettingsInterface() = default;
};

// A group of the workstation's "kiv.ini". Writes always succeed (as far as the
// file can be written).
class LocalSettingsInterface : public SettingsInterface
{
public:
    // A new object on the sub-group `name`; no parent, the caller owns it.
    virtual LocalSettingsInterface *childSettings(const QString &name) = 0;
};

// A group of the connected profile, shared cooperatively by every object
// open on it: one write lock per group, a deferred save after a change and a
// reload of the other objects after a save (see PersistentObjectInterface).
// While no profile is connected, or after the profile was closed, the object
// is deleted: it reads but refuses every write for the rest of its life.
class GlobalSettingsInterface : public SettingsInterface
{
public:
    // Not owned; called back for deferred saves and reloads.
    virtual void setObserver(PersistentObjectInterface *observer) = 0;
    // A new object on the sub-group `name`, deleted together with this one.
    virtual GlobalSettingsInterface *childSettings(const QString &name) = 0;
    // Has the observer save now, but only while a change is pending (this
    // object holds the write lock).
    virtual void save() = 0;
    // Has the observer load now.
    virtual void load() = 0;
    // Takes the write lock and schedules a save; false when the lock cannot
    // be had.
    virtual bool setModified() = 0;
    // Marks the values as loaded; writes are refused before.
    virtual void validate() = 0;
    virtual bool hasWriteLock() const = 0;
    virtual bool isDeleted() const = 0;
    virtual bool lockForWrite() = 0;
    // Releases the lock; every other object on the group reloads.
    virtual bool unlock() = 0;
    virtual bool canLockForWrite() const = 0;
    virtual bool isWriteLocked() const = 0;
    virtual QStringList allKeys() const = 0;
};

// A stored list read back as a list. A lone value counts as a list of one: an
// ini file gives a one-entry string list back as the bare string, and a
// hand-edited or older file may hold a bare entry too.
inline QVariantList settingsList(const QVariant &value)
{
    if (!value.isValid())
        return {};
    const int type = value.typeId();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList)
        return value.toList();
    return QVariantList{value};
}

// Factory of both kinds of settings objects; never answers null.
class SettingsManagerInterface
{
public:
    virtual ~SettingsManagerInterface() = default;

    virtual LocalSettingsInterface *localSettings(const QString &group) = 0;
    virtual GlobalSettingsInterface *globalSettings(const QString &group) = 0;
};

#define SettingsInterface_iid "com.tesmo.Kiv.SettingsInterface/1.0"
#define LocalSettingsInterface_iid "com.tesmo.Kiv.LocalSettingsInterface/1.0"
#define GlobalSettingsInterface_iid "com.tesmo.Kiv.GlobalSettingsInterface/1.0"
#define SettingsManagerInterface_iid "com.tesmo.Kiv.SettingsManagerInterface/1.0"
Q_DECLARE_INTERFACE(SettingsInterface, SettingsInterface_iid)
Q_DECLARE_INTERFACE(LocalSettingsInterface, LocalSettingsInterface_iid)
Q_DECLARE_INTERFACE(GlobalSettingsInterface, GlobalSettingsInterface_iid)
Q_DECLARE_INTERFACE(SettingsManagerInterface, SettingsManagerInterface_iid)
