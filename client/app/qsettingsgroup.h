#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class QSettings;
class QSettingsGlobal;
class QSettingsGroup;

// The groups registered under one owner: the top-level groups of a profile
// (owner null) or the child groups of a group. Owns its groups.
struct QSettingsGroupRegistry
{
    QSettingsGroup *owner = nullptr;
    // Full dotted name -> group; the placeholder for invalid names is under "".
    QHash<QString, QSettingsGroup *> groups;
};

// One global settings group of one ini file, shared by every QSettingsGlobal
// open on it. Holds the group's store, its write lock (a cooperative token,
// not a thread lock) and its child groups. The placeholder used for invalid
// names has no file and no store: it reads defaults and never grants the lock.
// GUI thread only.
class QSettingsGroup : public QObject
{
    Q_OBJECT

public:
    // The save delay given to the objects of this group and its children.
    QSettingsGroup(QSettingsGroup *parent, const QString &fileName, const QString &name,
                   int saveDelayMs);
    ~QSettingsGroup() override;

    const QString &name() const { return m_name; }
    const QString &fileName() const { return m_fileName; }
    // Null for the placeholder.
    QSettings *store() const { return m_store.get(); }
    // The store, with its file and folders made private first (see
    // QCorePrivateFile); null for the placeholder.
    QSettings *writableStore();
    QSettingsGroup *parentGroup() const { return m_parent; }
    QSettingsGroupRegistry &children() { return m_children; }
    int saveDelay() const { return m_saveDelayMs; }

    // Write lock.
    bool canGrantLock(const QSettingsGlobal *object) const;
    bool grantLock(QSettingsGlobal *object);
    void releaseLock(const QSettingsGlobal *object);
    QSettingsGlobal *lockHolder() const { return m_holder; }

    const QList<QSettingsGlobal *> &attached() const { return m_attached; }
    void attach(QSettingsGlobal *object);
    // Leaves the attached list; may prune (delete) this group and empty
    // ancestors, so the caller must not touch the group afterwards.
    void detach(QSettingsGlobal *object);

    // The child group for `name` (full name: this name, ".", name), made on
    // first use; the child placeholder for an invalid name.
    QSettingsGroup *child(const QString &name);

    // Group-wide passes over groups with a file, optionally over all
    // descendants too.
    void invalidateAll(bool recursive);
    void saveHolder(bool recursive);
    void deleteAll(bool recursive);

    // Deletes the objects of the child group `name` and removes its data from
    // the file.
    void removeChild(const QString &name);

    // Debug output of the group, its objects and its children.
    void dump() const;

    // Removes and deletes `child` from `parent`'s registry when it is unused,
    // then continues upwards while the parent is unused and not top-level.
    static void prune(QSettingsGroup *parent, QSettingsGroup *child);

    static bool isValidName(const QString &name);
    // The name made valid: every character isValidName refuses becomes "_",
    // and a "w" goes first when the first character may not.
    static QString validName(const QString &name);

private:
    bool isUnused() const { return m_attached.isEmpty() && m_children.groups.isEmpty(); }

    const QString m_name;
    const QString m_fileName;
    std::unique_ptr<QSettings> m_store;
    bool m_prepared = false;
    QSettingsGroup *const m_parent;
    QSettingsGroupRegistry m_children;
    QSettingsGlobal *m_holder = nullptr;
    QList<QSettingsGlobal *> m_attached;
    const int m_saveDelayMs;
};
