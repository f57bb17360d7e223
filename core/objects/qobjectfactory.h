#pragma once

#include "core/app/ifobjectmanager.h"

#include <QtCore/QString>

class IfApp;

// Makes objects of type T, constructed as T(app, objectName), for the object
// manager, which registers what it makes. Counted; lives as long as its own
// registration holds it.
template <class T>
class QObjectFactory final : public QUnknownObject<IfObjectFactory>
{
public:
    explicit QObjectFactory(IfApp *app) : m_app(app) {}

    // Hands the new object out as IfUnknownObject with one reference; false
    // (and the object destroyed) when out is null.
    bool create(const QString &name, IfUnknownObject **out) override
    {
        T *object = new T(m_app, name);
        object->addRef();
        const bool ok = object->queryInterface(IfUnknownObject::IID, reinterpret_cast<void **>(out));
        object->release();
        return ok;
    }

private:
    IfApp *m_app; // not counted
};
