#pragma once

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

// The core options: start-up values read once while the core application is
// built (group "CORE" of "core.ini" in the module directory, overridden by
// the process arguments "-key value"). Every service reads its tuning values
// here with a default of its own; values from the file and the arguments are
// usually texts that the caller converts.
//
// Not counted; owned by the core application. Filled before any reader runs
// and unchanged afterwards, so reading needs no lock and is safe from any
// thread.
class IfCmdLine : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{9A626B41-79B6-4DE5-99B4-8B21CB36E650}"_guid;

    // Keys are compared exactly (case matters).
    virtual bool contains(const QString &key) = 0;
    // The stored value, unconverted, when the key is present; else `defaultValue`.
    virtual QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) = 0;
};
