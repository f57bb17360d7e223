#pragma once

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// The registry of the core's named objects, reached through IfApp::objectManager.
//
// Names are made of A-Z, a-z, 0-9, "." and "_"; the dot separates sections and
// the parent of a name is the name without its last section. A name nobody
// registered is created on first lookup by the factory registered under its
// nearest ancestor. Registrations are never removed.
//
// Lifetime: owned by the core application. Threading: every operation may be
// called from any thread.
class IfObjectManager : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{AEA7E39D-E516-4900-B178-37474253F7D8}"_guid;

    virtual QStringList objectNames() = 0;
    // Whether exactly this name is registered (a factory-made name only after its first lookup).
    virtual bool hasObject(const QString &name) = 0;
    // The registry keeps one reference. False for a taken name, a name with a
    // character outside the allowed set, or a null object.
    virtual bool registerObject(const QString &name, IfUnknownObject *object) = 0;
    // On success *out holds the asked face with one reference for the caller.
    virtual bool queryObject(const QString &name, const GUID &iid, void **out) = 0;
};

// Makes the object for a full name below the name the factory is registered under.
// Called on the looking-up thread.
class IfObjectFactory : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{01251B07-53F4-400E-9AD4-0EAEB90930BB}"_guid;

    // Hands the new object out with one reference.
    virtual bool create(const QString &name, IfUnknownObject **out) = 0;
};
