#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>

// The client options: "kiv.ini" (section "KIV") in the application directory,
// overridden by the process arguments ("-name value"). Filled once at start and
// unchanged afterwards. Values are texts that readers convert (an option given
// without a value is the empty text, which reads as false and 0).
// GUI thread only; owned by the application object.
class CmdLineInterface
{
public:
    virtual ~CmdLineInterface() = default;

    // A copy of the whole table.
    virtual QHash<QString, QVariant> options() const = 0;
    // The option's value, or `defaultValue` when the name is absent.
    virtual QVariant value(const QString &name, const QVariant &defaultValue = QVariant()) const = 0;
};
