#pragma once

// An object registry for tests that place objects by hand.

#include "core/app/ifobjectmanager.h"
#include "core/app/ifunknown.h"
#include "core/app/qifptr.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace kivtest {

// Finds exactly what the test registered, by exact name, and makes nothing
// on lookup (no factories). A second object under a taken name and a null
// object are refused. Tests may also fill `objects` directly.
class FakeObjectManager : public QUnknownInterface<IfObjectManager>
{
public:
    QHash<QString, QIfPtr<IfUnknownObject>> objects;

    QStringList objectNames() override { return objects.keys(); }
    bool hasObject(const QString &name) override { return objects.contains(name); }
    bool registerObject(const QString &name, IfUnknownObject *object) override
    {
        if (!object || objects.contains(name))
            return false;
        objects.insert(name, QIfPtr<IfUnknownObject>(object));
        return true;
    }
    bool queryObject(const QString &name, const GUID &iid, void **out) override
    {
        const QIfPtr<IfUnknownObject> object = objects.value(name);
        if (!object) {
            if (out)
                *out = nullptr;
            return false;
        }
        return object->queryInterface(iid, out);
    }
};

} // namespace kivtest
