#pragma once

#include "core/app/ifunknown.h"

#include <atomic>

// Implements the counted root for a service whose owner deletes it directly:
// the count is diagnostic, and reaching 0 never destroys the object.
// queryInterface answers Face (that interface alone, not its parents) and
// IfUnknownObject, adding one reference. addRef and release are safe from any
// thread.
template<class Face> class QUnknownOwnedObject : public Face, public IfUnknownObject
{
public:
    bool queryInterface(const GUID &iid, void **out) override
    {
        if (!out)
            return false;
        if (iid == Face::IID) {
            *out = static_cast<Face *>(this);
        } else if (iid == IfUnknownObject::IID) {
            *out = static_cast<IfUnknownObject *>(this);
        } else {
            *out = nullptr;
            return false;
        }
        addRef();
        return true;
    }

    bool addRef() override
    {
        m_refs.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    // Answers 0 when the count reaches 0, though nothing is destroyed.
    int release() override { return m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1 ? 0 : 1; }

    int refCount() override { return m_refs.load(std::memory_order_relaxed); }

protected:
    QUnknownOwnedObject() = default;
    QUnknownOwnedObject(const QUnknownOwnedObject &) = delete;
    QUnknownOwnedObject &operator=(const QUnknownOwnedObject &) = delete;

private:
    std::atomic<int> m_refs {0};
};
