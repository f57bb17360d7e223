#pragma once

#include "core/app/ifcmdline.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

// The core options (IfCmdLine): the group "CORE" of "core.ini" in the module
// directory, then the process arguments, which override the file.
//
// Arguments are read as pairs "-key value"; an argument that begins with "-"
// is always a key, so a value cannot begin with a minus sign, and a key
// without a value holds an empty text.
//
// Filled once by load() on the constructing thread; read-only afterwards.
class QCoreCmdLine final : public QUnknownInterface<IfCmdLine>
{
public:
    static constexpr const char *DefaultsFileName = "core.ini";
    static constexpr const char *DefaultsGroup = "CORE";

    // `arguments` are the process arguments with the program's path first.
    QCoreCmdLine(const QString &moduleDir, const QStringList &arguments);

    // Fills the table: the defaults file first, then the arguments.
    void load();

    bool contains(const QString &key) override;
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) override;

private:
    void loadDefaults();
    void loadArguments();

    const QString m_moduleDir;
    const QStringList m_arguments;
    QHash<QString, QVariant> m_options;
};
