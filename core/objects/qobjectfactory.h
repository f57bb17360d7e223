#pragma once

#include "core/app/ifobjectmanager.h"
#include "core/app/qifptr.h"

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

// Registers a factory of T under `type`; the object manager ends up holding
// the only reference. A refused registration (name taken) is ignored.
template <class T>
void registerObjectFactory(IfObjectManager *objects, IfApp *app, const char *type)
{
    QIfPtr<IfUnknownObject> factory(new QObjectFactory<T>(app));
    objects->registerObject(QString::fromLatin1(type), factory.get());
}

// The factories of the objects a device plug-in attaches its providers to:
// "object" (a plain proxy), "video", "audio", "input" and "output".
void registerDeviceObjectFactories(IfObjectManager *objects, IfApp *app);
