#pragma once

#include "core/app/ifiomanager.h"
#include "core/messaging/ifmsg.h"

// The allocator of one concrete message or command type T. Stateless and not
// counted: the IO manager owns it once registered.
template<class T> class QIoAllocator : public IfIoAllocator
{
public:
    bool queryInterface(const GUID &iid, void **out) override { return queryInterface2(iid, out); }

    bool create(IfMsgBase **out) override
    {
        if (!out)
            return false;
        T *item = new T;
        item->addRef();
        *out = item;
        return true;
    }

    // Answers IfUnknownInterface and IfIoAllocator with the allocator itself.
    virtual bool queryInterface2(const GUID &iid, void **out)
    {
        if (!out)
            return false;
        const bool known = iid == IfUnknownInterface::IID || iid == IfIoAllocator::IID;
        *out = known ? static_cast<IfIoAllocator *>(this) : nullptr;
        return known;
    }
};

// Registers T under its interface GUID and type name. The outcome is not
// examined: the first registration of a GUID or name stays.
template<class T> void qRegisterIoType(IfIoManager *io)
{
    io->registerAllocator(T::IID, T::TypeName, new QIoAllocator<T>);
}
