#pragma once

#include "client/app/qsettingsgroup.h"
#include "client/base/settingsinterface.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Factory of the client's settings objects.
//
// Local settings live in "kiv.ini" in the settings path; global settings in
// "<settings path>/<profile>/<group>.ini" for the connected profile. Without a
// profile (or without a settings path, or for an invalid group name) global
// objects are made deleted: they read defaults and refuse writes. The group
// registry of a profile, with its top-level groups, lives until the manager is
// destroyed, so a reconnect reuses them.
//
// GUI thread only. Diagnostics go to the toolkit's debug output.
class QSettingsManager : public QObject, public SettingsManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(SettingsManagerInterface)

public:
    // Delay between the first change of a burst and the deferred save.
    static constexpr int SaveDelayMs = 3000;

    explicit QSettingsManager(QObject *parent = nullptr);
    ~QSettingsManager() override;

    // The settings path used when the option "settings_path" is absent: the
    // home directory, the application name and "gui".
    static QString defaultSettingsPath();

    // Set once, before the first settings object is made. Tightens the
    // existing "kiv.ini" and the folders of the profiles its address book
    // names, with their files (see QCorePrivateFile::tighten). The path
    // itself, with everything in it, only when it is the program's own
    // default folder (`defaultFolder`): a folder a person named keeps its
    // mode and what else it holds.
    void setSettingsPath(const QString &path, bool defaultFolder = false);
    QString settingsPath() const { return m_path; }
    QString localFileName() const;

    // Test seam: the save delay of global groups made from now on.
    void setSaveDelay(int ms) { m_saveDelayMs = ms; }

    // Profile changes, from the connection manager.
    void connected(const QString &profile);
    void disconnected();
    QString profile() const { return m_profile; }

    LocalSettingsInterface *localSettings(const QString &group) override;
    GlobalSettingsInterface *globalSettings(const QString &group) override;

private:
    // The valid profile names of the stored address book.
    QStringList storedProfiles() const;

    QString m_path;
    QString m_profile;
    QHash<QString, QSettingsGroupRegistry> m_registries;
    int m_saveDelayMs = SaveDelayMs;
};
