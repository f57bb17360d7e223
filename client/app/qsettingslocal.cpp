/*
 * Reads and writes one section of an ini file directly through the QSettings base, without locks
 * or reloads. Children are sections of the same file with dotted names, not nested groups, so
 * removing one means scanning the section names. Before a value is written the file is made
 * private, and that step is repeated until it succeeds once.
 */
#include "client/app/qsettingslocal.h"

#include "core/app/qcoreprivatefile.h"

#include <QtCore/QFileInfo>

QSettingsLocal::QSettingsLocal(const QString &fileName, const QString &group, QObject *parent)
    : QSettings(fileName, QSettings::IniFormat, parent), m_group(group)
{
    setFallbacksEnabled(false);
    if (!m_group.isEmpty())
        beginGroup(m_group);
}

QSettingsLocal::~QSettingsLocal()
{
    if (!m_group.isEmpty())
        endGroup();
}

void QSettingsLocal::setParent(QObject *parent)
{
    QObject::setParent(parent);
}

void QSettingsLocal::removeGroup(const QString &name)
{
    const QString full = m_group + QLatin1Char('.') + name;
    const QString prefix = full + QLatin1Char('.');
    if (QFileInfo::exists(fileName()))
        prepareWrite();
    // Stores on one file share its cache; flush ours before the other reads.
    sync();
    // This object is confined to its own section, hence a second store at the top level. For group
    // "ui", removing "main" takes "ui.main" and "ui.main.x" but not "ui.mainbar". The removal is
    // written when this store is destroyed on return.
    QSettings file(fileName(), QSettings::IniFormat);
    file.setFallbacksEnabled(false);
    const QStringList sections = file.childGroups();
    for (const QString &section : sections) {
        if (section == full || section.startsWith(prefix)) {
            file.remove(section);
            qDebug(" local settings: removed group %s", qPrintable(section));
        }
    }
}

void QSettingsLocal::setValue(const QString &key, const QVariant &value)
{
    prepareWrite();
    // The qualified name is needed: an unqualified call would recurse into this method.
    QSettings::setValue(key, value);
}

void QSettingsLocal::prepareWrite()
{
    // The file lies directly in the settings folder. QSettings keeps an
    // existing file's mode when it writes.
    if (m_prepared || fileName().isEmpty())
        return;
    m_prepared = QCorePrivateFile::prepare(fileName());
    if (!m_prepared)
        qWarning(" local settings: cannot make %s private", qPrintable(fileName()));
}

QVariant QSettingsLocal::value(const QString &key, const QVariant &defaultValue) const
{
    return QSettings::value(key, defaultValue);
}

void QSettingsLocal::setValues(const QHash<QString, QVariant> &values)
{
    // Goes through this class's setValue, so the file is prepared here too.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        setValue(it.key(), it.value());
}

QHash<QString, QVariant> QSettingsLocal::values() const
{
    QHash<QString, QVariant> result;
    const QStringList keys = allKeys();
    for (const QString &key : keys)
        result.insert(key, value(key));
    return result;
}

LocalSettingsInterface *QSettingsLocal::childSettings(const QString &name)
{
    // Made without a parent, so the caller must delete it.
    return new QSettingsLocal(fileName(), m_group + QLatin1Char('.') + name);
}
