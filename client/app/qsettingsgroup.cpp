/*
 * Maintains a tree of settings groups in which descendants share their ancestor's ini file, each
 * using the section named by its full dotted name. A group knows the objects open on it and which
 * of them holds the write lock, and it passes invalidation, saving and deletion on to them. child
 * creates groups on demand, and detach and removeChild prune those left without objects or
 * children. Top-level groups have no parent and are not pruned, so their creator must delete them.
 */
#include "client/app/qsettingsgroup.h"

#include "client/app/qsettingsglobal.h"

#include "core/app/qcoreprivatefile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>

QSettingsGroup::QSettingsGroup(QSettingsGroup *parent, const QString &fileName,
                               const QString &name, int saveDelayMs)
    : QObject(parent), m_name(name), m_fileName(fileName), m_parent(parent),
      m_saveDelayMs(saveDelayMs)
{
    m_children.owner = this;
    // An empty file name makes the placeholder, which stays without a store. Otherwise beginGroup
    // makes keys relative to the section, so key "port" in group "net.proxy" is stored under
    // [net.proxy].
    if (!m_fileName.isEmpty()) {
        m_store = std::make_unique<QSettings>(m_fileName, QSettings::IniFormat);
        m_store->setFallbacksEnabled(false);
        m_store->beginGroup(m_name);
    }
    qDebug(" settings: create group '%s'", qPrintable(m_name));
}

QSettingsGroup::~QSettingsGroup()
{
    // Children first, so that the toolkit's own child deletion finds none.
    const auto children = std::exchange(m_children.groups, {});
    qDeleteAll(children);
    if (m_store)
        m_store->endGroup();
    qDebug(" settings: delete group '%s'", qPrintable(m_name));
    // QSettings writes out changes not yet synced when it is destroyed.
    m_store.reset();
}

QSettings *QSettingsGroup::writableStore()
{
    // Profile files lie in <settings>/<profile>/: both folders are made
    // private. QSettings keeps an existing file's mode when it writes.
    if (m_store && !m_prepared) {
        // For "/s/p/net.ini" the second argument is "/s/p/..", the settings folder. m_prepared is
        // set only on success, so a failure is tried again at the next write; the store is
        // returned either way.
        const QFileInfo file(m_fileName);
        m_prepared = QCorePrivateFile::prepare(m_fileName, file.dir().absoluteFilePath(
                                                               QStringLiteral("..")));
        if (!m_prepared)
            qWarning(" settings: cannot make %s private", qPrintable(m_fileName));
    }
    return m_store.get();
}

bool QSettingsGroup::isValidName(const QString &name)
{
    // The whole name must match: "net-1" passes, while "1net", "a.b" and the empty name fail.
    // Refusing the dot keeps it free as the separator in full names.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z{}][a-zA-Z0-9_\\-{}]*")));
    return pattern.match(name).hasMatch();
}

QString QSettingsGroup::validName(const QString &name)
{
    // The characters isValidName allows after the first one.
    static const QRegularExpression notAllowed(QStringLiteral("[^a-zA-Z0-9_\\-{}]"));
    // "1 net" becomes "1_net", still fails on its first character and ends as "w1_net"; an empty
    // name becomes "w".
    QString valid = name;
    valid.replace(notAllowed, QStringLiteral("_"));
    // Only an empty name or its first character can still be wrong.
    if (!isValidName(valid))
        valid.prepend(QLatin1Char('w'));
    return valid;
}

bool QSettingsGroup::canGrantLock(const QSettingsGlobal *object) const
{
    return !m_fileName.isEmpty() && (m_holder == nullptr || m_holder == object);
}

bool QSettingsGroup::grantLock(QSettingsGlobal *object)
{
    if (!canGrantLock(object))
        return false;
    m_holder = object;
    return true;
}

void QSettingsGroup::releaseLock(const QSettingsGlobal *object)
{
    // Does nothing for an object that is not the holder, so callers need not check first.
    if (m_holder == object)
        m_holder = nullptr;
}

void QSettingsGroup::attach(QSettingsGlobal *object)
{
    if (!m_attached.contains(object))
        m_attached.append(object);
}

void QSettingsGroup::detach(QSettingsGlobal *object)
{
    // The lock is dropped first so that m_holder cannot point to a destroyed object.
    releaseLock(object);
    m_attached.removeAll(object);
    if (isUnused() && m_parent)
        prune(m_parent, this); // may delete this group
}

void QSettingsGroup::prune(QSettingsGroup *parent, QSettingsGroup *child)
{
    while (parent && child) {
        auto it = parent->m_children.groups.find(child->m_name);
        // The entry is erased before the delete, so the registry never holds a dangling pointer.
        // If the last object on "net.proxy.auth" goes and "net.proxy" has no objects or other
        // children, both are deleted, while top-level "net" stays.
        if (it != parent->m_children.groups.end() && it.value() == child && child->isUnused()) {
            parent->m_children.groups.erase(it);
            delete child;
        }
        if (!parent->isUnused() || !parent->m_parent)
            return;
        child = parent;
        parent = parent->m_parent;
    }
}

QSettingsGroup *QSettingsGroup::child(const QString &name)
{
    const bool valid = isValidName(name);
    const QString fullName = valid ? m_name + QLatin1Char('.') + name : QString();
    // A reference into the hash, so the assignment below registers the new group; creating it does
    // not touch this hash. All invalid names share the entry under the empty key.
    QSettingsGroup *&entry = m_children.groups[fullName];
    if (!entry)
        entry = new QSettingsGroup(this, valid ? m_fileName : QString(), fullName, m_saveDelayMs);
    return entry;
}

void QSettingsGroup::invalidateAll(bool recursive)
{
    if (!m_fileName.isEmpty()) {
        // Loops over a copy, so a call that changes the attached list cannot disturb the
        // iteration.
        const auto objects = m_attached;
        for (QSettingsGlobal *object : objects)
            object->invalidate();
    }
    if (recursive) {
        const auto children = m_children.groups;
        for (QSettingsGroup *group : children)
            group->invalidateAll(true);
    }
}

void QSettingsGroup::saveHolder(bool recursive)
{
    // Only the holder can have a pending change, so no other object is asked to save.
    if (!m_fileName.isEmpty() && m_holder)
        m_holder->save();
    if (recursive) {
        const auto children = m_children.groups;
        for (QSettingsGroup *group : children)
            group->saveHolder(true);
    }
}

void QSettingsGroup::deleteAll(bool recursive)
{
    if (!m_fileName.isEmpty()) {
        const auto objects = m_attached;
        // Objects are only marked, not destroyed: they stay attached until their owners delete
        // them.
        for (QSettingsGlobal *object : objects)
            object->setDelete();
    }
    if (recursive) {
        const auto children = m_children.groups;
        for (QSettingsGroup *group : children)
            group->deleteAll(true);
    }
}

void QSettingsGroup::removeChild(const QString &name)
{
    // Creates the group if it is not open, so that data on file can be removed without any object
    // on it. The objects are marked deleted before the file is touched, so none can write the data
    // back.
    QSettingsGroup *target = child(name);
    target->deleteAll(true);
    if (!target->m_fileName.isEmpty()) {
        // Other stores on the file share its cache; flush ours first.
        target->writableStore();
        m_store->sync();
        // m_store sees only its own section; a store without beginGroup is needed to list all
        // sections of the file.
        QSettings file(target->m_fileName, QSettings::IniFormat);
        file.setFallbacksEnabled(false);
        // The dot in the prefix limits the match: removing "proxy" from "net" takes "net.proxy"
        // and "net.proxy.auth" but leaves "net.proxy2".
        const QString prefix = target->m_name + QLatin1Char('.');
        const QStringList sections = file.childGroups();
        for (const QString &section : sections) {
            if (section == target->m_name || section.startsWith(prefix)) {
                file.remove(section);
                qDebug(" settings: removed group '%s'", qPrintable(section));
            }
        }
        file.sync();
    }
    // Has no effect on the target while objects are still attached to it.
    prune(this, target);
}

void QSettingsGroup::dump() const
{
    qDebug("group %s", qPrintable(m_name));
    for (int i = 0; i < m_attached.size(); ++i)
        qDebug("    settings ?");
    for (const QSettingsGroup *group : m_children.groups)
        group->dump();
}
