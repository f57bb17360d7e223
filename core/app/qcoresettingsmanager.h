#pragma once

#include "core/app/ifsettings.h"

#include <QtCore/QMutex>

// The core settings manager (IfSettingsManager). The core application sets the
// settings path once while it is built, opens a profile with load() when a
// connection profile is opened and closes it with save(). Every settings object
// stays bound to the profile that was current when it was made and is valid
// only while a profile of that name is current: before the first load and
// after save every object answers defaults and drops writes.
//
// Path and profile are guarded by one lock; every operation is safe from any
// thread. Must outlive every settings object it handed out.
class QCoreSettingsManager final : public QUnknownInterface<IfSettingsManager>
{
public:
    enum class Family { Plain, Global, Local };

    QCoreSettingsManager() = default;
    ~QCoreSettingsManager() override = default;
    QCoreSettingsManager(const QCoreSettingsManager &) = delete;
    QCoreSettingsManager &operator=(const QCoreSettingsManager &) = delete;

    // Also tightens the existing settings files and folders (see
    // QCorePrivateFile::tighten): the "core" tree below the path always, the
    // path itself and its "*.ini" files only when it is the program's own
    // default folder (`defaultFolder`); a folder a person named keeps its mode.
    void setSettingsPath(const QString &path, bool defaultFolder = false);
    // Makes `profile` the current profile. False, with no profile current,
    // for a name that cannot be stored as a folder (see isStorableProfile).
    bool load(const QString &profile);
    // Closes the current profile: every settings object becomes invalid.
    void save();
    // False for a name with NUL or whose folder name exceeds 255 bytes.
    static bool isStorableProfile(const QString &profile);
    // True when a profile is current and its name equals `profile`.
    bool isCurrentProfile(const QString &profile);

    bool settings(const QString &name, IfSettings **out) override;
    bool localSettings(const QString &name, IfSettings **out) override;
    bool globalSettings(const QString &name, IfSettings **out) override;
    QString settingsPath() override;

    // The file that holds the dotted `name` of a family under `profile`.
    static QString filePath(const QString &settingsPath, Family family, const QString &profile,
                            const QString &name);

private:
    bool open(Family family, const QString &name, IfSettings **out);

    QMutex m_lock;
    QString m_settingsPath;
    QString m_profile;   // null: no profile
};
