#include "core/app/qcoresettings.h"

#include "core/app/qcoreprivatefile.h"
#include "core/app/qcoresettingsmanager.h"
#include "core/app/qifptr.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

namespace {

// Every top-level section of the file, seen through a second object that
// shares the file's data (unsynced changes included).
QStringList sectionsOf(const QString &filePath)
{
    QSettings file(filePath, QSettings::IniFormat);
    file.setFallbacksEnabled(false);
    return file.childGroups();
}

} // namespace

QCoreSettings::QCoreSettings(QCoreSettingsManager *manager, const QString &fileName,
                             const QString &profile, const QString &group)
    : QSettings(fileName, QSettings::IniFormat),
      m_profile(profile),
      m_filePath(fileName),
      m_manager(manager)
{
    setFallbacksEnabled(false);
    // Detached from every event loop: QSettings would otherwise post itself an
    // update event on its creating thread, and the object may be released on
    // another thread while that event is delivered.
    moveToThread(nullptr);
    QSettings::beginGroup(group);
}

QCoreSettings::~QCoreSettings()
{
    QSettings::endGroup();
}

bool QCoreSettings::isValid()
{
    return m_manager->isCurrentProfile(m_profile);
}

QString QCoreSettings::group()
{
    return isValid() ? QSettings::group() : QString();
}

QStringList QCoreSettings::childGroups()
{
    if (!isValid())
        return {};
    const QString prefix = QSettings::group() + QLatin1Char('.');
    QStringList children;
    const QStringList sections = sectionsOf(m_filePath);
    for (const QString &section : sections) {
        if (section.startsWith(prefix))
            children.append(section.mid(prefix.size()));
    }
    return children;
}

bool QCoreSettings::childSettings(const QString &name, IfSettings **out)
{
    if (!isValid())
        return false;
    QIfPtr<IfSettings> child(new QCoreSettings(
        m_manager, m_filePath, m_profile, QSettings::group() + QLatin1Char('.') + name));
    if (!out)
        return false;
    return child.copyTo(out);
}

void QCoreSettings::removeGroup(const QString &name)
{
    if (isValid())
        removeSections(QSettings::group() + QLatin1Char('.') + name);
}

void QCoreSettings::removeAll()
{
    if (isValid())
        removeSections(QSettings::group());
}

void QCoreSettings::setValue(const QString &key, const QVariant &value)
{
    if (!isValid())
        return;
    prepareWrite();
    QSettings::setValue(key, value);
}

QVariant QCoreSettings::value(const QString &key, const QVariant &defaultValue)
{
    return isValid() ? QSettings::value(key, defaultValue) : defaultValue;
}

void QCoreSettings::setValues(const QHash<QString, QVariant> &values)
{
    if (!isValid())
        return;
    prepareWrite();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QSettings::setValue(it.key(), it.value());
}

QHash<QString, QVariant> QCoreSettings::values()
{
    QHash<QString, QVariant> result;
    if (!isValid())
        return result;
    const QStringList keys = QSettings::allKeys();
    for (const QString &key : keys)
        result.insert(key, QSettings::value(key, QVariant()));
    return result;
}

void QCoreSettings::sync()
{
    QSettings::sync();
}

void QCoreSettings::prepareWrite()
{
    // Done before the first change: QSettings keeps an existing file's mode
    // when it writes, so the file stays private.
    if (m_prepared)
        return;
    m_prepared = QCorePrivateFile::prepare(m_filePath, m_manager->settingsPath());
    if (!m_prepared)
        qWarning("Core settings: cannot make %s private", qPrintable(m_filePath));
}

void QCoreSettings::removeSections(const QString &target)
{
    if (QFileInfo::exists(m_filePath))
        prepareWrite();
    const QString below = target + QLatin1Char('.');
    // A second object without a group sees the whole file; this object's own
    // unsynced changes are visible to it because both share the file's data.
    QSettings file(m_filePath, QSettings::IniFormat);
    file.setFallbacksEnabled(false);
    const QStringList sections = file.childGroups();
    for (const QString &section : sections) {
        if (section != target && !section.startsWith(below))
            continue;
        file.beginGroup(section);
        file.remove(QString());
        file.endGroup();
        qDebug("Core settings: removed group %s", section.toLocal8Bit().constData());
    }
    // Destroying `file` writes the removal.
}
