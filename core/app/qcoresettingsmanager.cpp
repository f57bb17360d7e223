#include "core/app/qcoresettingsmanager.h"

#include "core/app/qcoreprivatefile.h"
#include "core/app/qcoresettings.h"
#include "core/app/qifptr.h"

#include <QtCore/QUrl>

namespace {

// Longest folder name the file system takes, in bytes.
constexpr qsizetype MaxFolderNameBytes = 255;

// A profile name becomes one folder name, one to one. A name that could leave
// its folder ("..", ".", or one with a path separator) or that holds "%" is
// percent-encoded into a single plain folder name; every other name is used
// as it is. An encoded name always holds "%", a plain one never does.
QString folderName(const QString &name)
{
    if (name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1Char('%')))
        return name;
    return QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray(), "."));
}

} // namespace

void QCoreSettingsManager::setSettingsPath(const QString &path, bool defaultFolder)
{
    {
        QMutexLocker lock(&m_lock);
        m_settingsPath = path;
    }
    // Files of older runs (or of older versions) may still be readable by
    // others: every existing settings file and folder is tightened now, not
    // only when this run first writes it. Only "core" below the path is ours
    // throughout; the path itself may hold other programs' folders, and a
    // path a person named (a home folder, say) keeps its mode.
    if (path.isEmpty())
        return;
    bool ok = QCorePrivateFile::tighten(path + QLatin1String("/core"));
    if (defaultFolder)
        ok = QCorePrivateFile::tighten(path, {QStringLiteral("*.ini")}, 0) && ok;
    if (!ok)
        qWarning("Core settings: cannot make %s private", qPrintable(path));
}

bool QCoreSettingsManager::isStorableProfile(const QString &profile)
{
    return !profile.contains(QChar(0))
        && folderName(profile).toUtf8().size() <= MaxFolderNameBytes;
}

bool QCoreSettingsManager::load(const QString &profile)
{
    QMutexLocker lock(&m_lock);
    if (!isStorableProfile(profile)) {
        // Its settings could not be written: no profile is current rather
        // than one whose writes would vanish.
        m_profile = QString();
        return false;
    }
    // A null name would mean "no profile"; an empty name is a profile.
    m_profile = profile.isNull() ? QString(QLatin1String("")) : profile;
    return true;
}

void QCoreSettingsManager::save()
{
    QMutexLocker lock(&m_lock);
    m_profile = QString();
}

bool QCoreSettingsManager::isCurrentProfile(const QString &profile)
{
    // QString compares a null text equal to an empty one; an object made while
    // no profile was current must not come alive when the empty profile opens.
    if (profile.isNull())
        return false;
    QMutexLocker lock(&m_lock);
    return !m_profile.isNull() && m_profile == profile;
}

bool QCoreSettingsManager::settings(const QString &name, IfSettings **out)
{
    return open(Family::Plain, name, out);
}

bool QCoreSettingsManager::localSettings(const QString &name, IfSettings **out)
{
    return open(Family::Local, name, out);
}

bool QCoreSettingsManager::globalSettings(const QString &name, IfSettings **out)
{
    return open(Family::Global, name, out);
}

QString QCoreSettingsManager::settingsPath()
{
    QMutexLocker lock(&m_lock);
    return m_settingsPath;
}

QString QCoreSettingsManager::filePath(const QString &settingsPath, Family family,
                                       const QString &profile, const QString &name)
{
    const QString file = name.section(QLatin1Char('.'), 0, 0) + QLatin1String(".ini");
    QString folder = settingsPath + QLatin1String("/core/");
    switch (family) {
    case Family::Plain:
        break;
    case Family::Global:
        folder += QLatin1String("global/") + folderName(profile) + QLatin1Char('/');
        break;
    case Family::Local:
        folder += QLatin1String("local/") + folderName(profile) + QLatin1Char('/');
        break;
    }
    return folder + file;
}

bool QCoreSettingsManager::open(Family family, const QString &name, IfSettings **out)
{
    QString path;
    QString profile;
    {
        QMutexLocker lock(&m_lock);
        path = filePath(m_settingsPath, family, m_profile, name);
        profile = m_profile;
    }
    // The object is bound to the profile read above; a save() racing with this
    // call leaves it invalid, exactly as if it had been made before the save.
    QIfPtr<IfSettings> object(new QCoreSettings(this, path, profile, name));
    if (!out)
        return false;
    return object.copyTo(out);
}
