/*
 * Builds one table of options from an ini file and the process arguments and answers lookups from
 * it. Both loaders insert into the same hash, where a later insert replaces an earlier one, so the
 * order of loading decides which source wins.
 */
#include "core/app/qcorecmdline.h"

#include <QtCore/QSettings>

QCoreCmdLine::QCoreCmdLine(const QString &moduleDir, const QStringList &arguments)
    : m_moduleDir(moduleDir), m_arguments(arguments)
{
}

void QCoreCmdLine::load()
{
    loadDefaults();
    loadArguments();
}

bool QCoreCmdLine::contains(const QString &key)
{
    return m_options.contains(key);
}

QVariant QCoreCmdLine::value(const QString &key, const QVariant &defaultValue)
{
    const auto it = m_options.constFind(key);
    // A key stored with an empty text counts as present, so it yields that text and not the
    // default.
    return it != m_options.cend() ? it.value() : defaultValue;
}

void QCoreCmdLine::loadDefaults()
{
    QSettings file(m_moduleDir + QLatin1Char('/') + QLatin1String(DefaultsFileName),
                   QSettings::IniFormat);
    file.setFallbacksEnabled(false);
    file.beginGroup(QLatin1String(DefaultsGroup));
    const QStringList keys = file.childKeys();
    for (const QString &key : keys)
        m_options.insert(key, file.value(key));
}

void QCoreCmdLine::loadArguments()
{
    // The first argument is the program's path. An empty pending key means
    // none is pending.
    QString pendingKey;
    // For example, -a 1 -b -c 2 stores a as 1, b as an empty text and c as 2.
    for (qsizetype i = 1; i < m_arguments.size(); ++i) {
        const QString &argument = m_arguments.at(i);
        if (argument.startsWith(QLatin1Char('-'))) {
            if (!pendingKey.isEmpty())
                m_options.insert(pendingKey, QString(QLatin1String("")));
            // Only one dash is cut: --x gives the key -x.
            pendingKey = argument.mid(1);
        } else {
            // A value without a key before it belongs to the empty key.
            m_options.insert(pendingKey, argument);
            pendingKey.clear();
        }
    }
    if (!pendingKey.isEmpty())
        m_options.insert(pendingKey, QString(QLatin1String("")));
}
