#pragma once

#include "client/base/cmdlineinterface.h"

#include <QtCore/QStringList>

// The client's option table: the keys of section "KIV" of "kiv.ini" in the
// application directory, then the process arguments, which override them.
// An argument beginning with "-" is a name; the argument after it is its
// value (an option without a value gets the empty text). GUI thread only.
class QCmdLine : public CmdLineInterface
{
public:
    // Reads the application's directory and arguments.
    QCmdLine();
    // Reads `directory`/kiv.ini and `arguments` (the first is the program).
    QCmdLine(const QString &directory, const QStringList &arguments);

    // Fills the table; called once.
    void load();

    QHash<QString, QVariant> options() const override;
    QVariant value(const QString &name, const QVariant &defaultValue = QVariant()) const override;

private:
    const QString m_directory;
    const QStringList m_arguments;
    QHash<QString, QVariant> m_options;
};
