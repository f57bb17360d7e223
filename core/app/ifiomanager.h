#pragma once

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

class IfIoAllocator;
class IfMsgBase;

// The factory of every message and command type: each type registers one
// allocator under its interface GUID and its type name, and items are created
// only through it.
//
// Lifetime: owned by the core application, not counted; queryInterface adds
// nothing. Threading: every operation may be called from any thread.
class IfIoManager : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{49D2DD50-BCE5-4BCF-91EA-FDDAF086FC88}"_guid;

    // Every registered type name.
    virtual QList<QByteArray> typeNames() = 0;
    // Stores the allocator under both keys when neither the GUID nor the name is
    // registered yet; otherwise nothing changes. The manager takes the allocator
    // either way: a refused one is deleted at once.
    virtual void registerAllocator(const GUID &iid, const char *name, IfIoAllocator *allocator) = 0;
    // A new item with one reference for the caller; false (out untouched) when no
    // type has that name. Null is looked up as the empty name.
    virtual bool createByName(const char *name, IfMsgBase **out) = 0;
    // The same by interface GUID.
    virtual bool create(const GUID &iid, IfMsgBase **out) = 0;
};
