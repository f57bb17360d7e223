/*
 * Builds one option table from two sources, the ini section first and the arguments second, so
 * that a later insert under the same name replaces the earlier value.
 */
#include "client/app/qcmdline.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>

QCmdLine::QCmdLine()
    : QCmdLine(QCoreApplication::applicationDirPath(), QCoreApplication::arguments())
{
}

QCmdLine::QCmdLine(const QString &directory, const QStringList &arguments)
    : m_directory(directory), m_arguments(arguments)
{
}

void QCmdLine::load()
{
    {
        QSettings file(m_directory + QStringLiteral("/kiv.ini"), QSettings::IniFormat);
        // Without this, keys from other settings locations could appear beside those of this file.
        file.setFallbacksEnabled(false);
        file.beginGroup(QStringLiteral("KIV"));
        const QStringList keys = file.childKeys();
        for (const QString &key : keys)
            m_options.insert(key, file.value(key));
    }

    // Holds a name still waiting for its value. The arguments "-a 1 -b -c 2" give a = 1, b = empty
    // text and c = 2. A negative number such as "-5" is read as a name.
    QString pending;
    for (qsizetype i = 1; i < m_arguments.size(); ++i) {
        const QString &argument = m_arguments.at(i);
        if (argument.startsWith(QLatin1Char('-'))) {
            if (!pending.isEmpty())
                m_options.insert(pending, QString(""));
            pending = argument.mid(1);
        } else {
            // A value without a name lands under the empty name.
            m_options.insert(pending, argument);
            pending.clear();
        }
    }
    if (!pending.isEmpty())
        m_options.insert(pending, QString(""));
}

QHash<QString, QVariant> QCmdLine::options() const
{
    return m_options;
}

QVariant QCmdLine::value(const QString &name, const QVariant &defaultValue) const
{
    return m_options.value(name, defaultValue);
}
