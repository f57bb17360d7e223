/*
 * Hands out settings objects and keeps the groups behind the global ones, in one registry for each
 * profile name. connected selects the registry that globalSettings uses, and disconnected saves
 * pending changes, marks the profile's objects deleted and deselects it. Groups stay registered
 * afterwards, so a later connection to the same profile finds them again. The settings path is
 * built into a group's file name when the group is made, so it has to be set before.
 */
#include "client/app/qsettingsmanager.h"

#include "client/app/qconnectionaddressbook.h"
#include "client/app/qsettingsglobal.h"
#include "client/app/qsettingslocal.h"

#include "core/app/qcoreprivatefile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

QSettingsManager::QSettingsManager(QObject *parent) : QObject(parent) {}

QSettingsManager::~QSettingsManager()
{
    for (auto reg = m_registries.begin(); reg != m_registries.end(); ++reg) {
        auto &groups = reg.value().groups;
        for (auto it = groups.begin(); it != groups.end();) {
            QSettingsGroup *group = it.value();
            // Top-level groups have no QObject parent, so nothing else would delete them. One with
            // objects or child groups is still in use and is kept.
            if (group->attached().isEmpty() && group->children().groups.isEmpty()) {
                it = groups.erase(it);
                delete group;
            } else {
                ++it;
            }
        }
        if (!groups.isEmpty()) {
            // Objects still open on these groups keep pointing at them: they
            // are left alone rather than deleted under their users.
            qDebug("non-empty groups in %s", qPrintable(reg.key()));
            for (const QSettingsGroup *group : groups)
                group->dump();
        }
    }
}

QString QSettingsManager::defaultSettingsPath()
{
    return QDir::homePath() + QLatin1Char('/') + QCoreApplication::applicationName()
           + QStringLiteral("/gui");
}

void QSettingsManager::setSettingsPath(const QString &path, bool defaultFolder)
{
    // Stored first because localFileName and storedProfiles below both build on it.
    m_path = path;
    if (path.isEmpty())
        return;
    // Files of older runs (or of older versions) may still be readable by
    // others: "kiv.ini" and every profile's files are tightened now, not only
    // when this run first writes them.
    bool ok = true;
    if (defaultFolder) {
        ok = QCorePrivateFile::tighten(path, {QStringLiteral("*.ini")}, 1);
    } else {
        // A folder a person named may be a home folder: only what is ours.
        ok = QCorePrivateFile::tightenFile(localFileName());
        for (const QString &profile : storedProfiles()) {
            // The call stands left of "&& ok" so that it runs for each profile, even after an
            // earlier one failed.
            ok = QCorePrivateFile::tighten(path + QLatin1Char('/') + profile,
                                           {QStringLiteral("*.ini")}, 0)
                 && ok;
        }
    }
    if (!ok)
        qWarning(" settings: cannot make %s private", qPrintable(path));
}

QStringList QSettingsManager::storedProfiles() const
{
    QStringList names;
    for (const QConnectionAddress &address :
         QConnectionAddressBook::storedAddresses(localFileName())) {
        // The name becomes a folder in a path, so one such as "../x" is refused. Duplicates are
        // dropped so that no folder is handled twice.
        if (QSettingsGroup::isValidName(address.name) && !names.contains(address.name))
            names.append(address.name);
    }
    return names;
}

QString QSettingsManager::localFileName() const
{
    return m_path.isEmpty() ? QString() : m_path + QStringLiteral("/kiv.ini");
}

void QSettingsManager::connected(const QString &profile)
{
    // A second profile is ignored until disconnected has cleared the first.
    if (!m_profile.isEmpty() || !QSettingsGroup::isValidName(profile))
        return;
    m_profile = profile;
    qDebug(" settings manager: connected to %s", qPrintable(m_profile));
}

void QSettingsManager::disconnected()
{
    if (m_profile.isEmpty())
        return;
    // A copy, since observers called below may open further groups and so change the registry. The
    // pointers stay good because top-level groups are not pruned.
    const auto groups = m_registries.value(m_profile).groups;
    // Pending changes reach the profile's files before the objects close.
    for (QSettingsGroup *group : groups) {
        if (!group->fileName().isEmpty())
            group->saveHolder(true);
    }
    qDebug(" settings manager: setDelete() to all groups ");
    // Must follow the save pass: a deleted object refuses writes, so pending changes would be
    // lost.
    for (QSettingsGroup *group : groups) {
        if (!group->fileName().isEmpty())
            group->deleteAll(true);
    }
    // Cleared last, so that settings requested by an observer during the save still belong to this
    // profile.
    m_profile.clear();
    qDebug(" settings manager: disconnected  ");
}

LocalSettingsInterface *QSettingsManager::localSettings(const QString &group)
{
    return new QSettingsLocal(localFileName(), group);
}

GlobalSettingsInterface *QSettingsManager::globalSettings(const QString &group)
{
    const bool valid = QSettingsGroup::isValidName(group);
    const bool deleted = m_profile.isEmpty() || !valid || m_path.isEmpty();
    // Without a connection this is the registry under the empty profile name, kept apart from
    // those of real profiles.
    QSettingsGroupRegistry &registry = m_registries[m_profile];
    const QString name = valid ? group : QString();
    QSettingsGroup *&entry = registry.groups[name];
    if (!entry) {
        // Path "/s", profile "p" and group "net" give "/s/p/net.ini". An invalid group name gives
        // no file and so the placeholder.
        const QString file = valid && !m_path.isEmpty()
                                 ? m_path + QLatin1Char('/') + m_profile + QLatin1Char('/')
                                       + group + QStringLiteral(".ini")
                                 : QString();
        entry = new QSettingsGroup(registry.owner, file, name, m_saveDelayMs);
    }
    // Each call returns a new object without a parent, owned by the caller. Objects for the same
    // group share one entry, which is what lets them exclude each other from writing.
    return new QSettingsGlobal(entry, deleted);
}
