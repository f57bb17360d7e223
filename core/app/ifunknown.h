#pragma once

#include "core/app/guid.h"

#include <atomic>
#include <type_traits>

// Root interfaces of the core's component model.
//
// Every interface carries its identifier as `static constexpr GUID IID` and names
// the interface it derives from as `using Base = ...`, so that the implementation
// templates below can answer queryInterface for the whole chain of each face.
// Counted chains stop at IfUnknownObject: counted objects answer IfUnknownObject
// but not IfUnknownInterface.
//
// Ownership: a pointer delivered through an out-parameter (queryInterface, create
// operations, QIfPtr::copyTo) carries one reference the receiver releases; a pointer
// returned as a plain result carries none.

class IfUnknownInterface
{
public:
    static constexpr GUID IID = "{5493647E-DB2F-4354-BB97-C88B2E47C5F2}"_guid;

    virtual ~IfUnknownInterface() = default;

    // Writes the face of `iid` into *out and answers true; otherwise writes null
    // (when out is not null) and answers false. Counted objects add one reference
    // to the face they return.
    virtual bool queryInterface(const GUID &iid, void **out) = 0;
};

// Reference-counted root. A new object starts at 0; the first holder brings it to 1
// and the last release destroys it. addRef and release are safe from any thread.
class IfUnknownObject : public IfUnknownInterface
{
public:
    static constexpr GUID IID = "{F1070548-60BD-4852-B135-0A4D061E1FCD}"_guid;

    virtual bool addRef() = 0;
    // Answers 0 when this call destroyed the object, 1 otherwise.
    virtual int release() = 0;
    // Diagnostic only.
    virtual int refCount() = 0;
};

// Root of single-owner objects destroyed through the interface.
class IfUnknownDeleteable : public IfUnknownInterface
{
public:
    static constexpr GUID IID = "{9555E2E8-3EE2-4F2D-9F4F-105908098F66}"_guid;
    using Base = IfUnknownInterface;

    virtual void deleteThis() = 0;
};

namespace kiv::detail {
// True when `iid` names I or one of the interfaces it derives from (through Base).
template <class I>
constexpr bool interfaceMatches(const GUID &iid)
{
    if (iid == I::IID)
        return true;
    if constexpr (requires { typename I::Base; }) {
        if constexpr (!std::is_same_v<typename I::Base, I>)
            return interfaceMatches<typename I::Base>(iid);
    }
    return false;
}

template <class Self, class... Faces>
void *findFace(Self *self, const GUID &iid)
{
    void *face = nullptr;
    // || stops at the first face, in the order given, that answers iid.
    ((interfaceMatches<Faces>(iid) && (face = static_cast<Faces *>(self), true)) || ...);
    return face;
}
} // namespace kiv::detail

// Implements the counted root for an object with one or more interface faces.
// A class answering more interfaces overrides queryInterface and falls back to
// QUnknownObject::queryInterface.
template <class... Faces>
class QUnknownObject : public Faces...
{
    static_assert(sizeof...(Faces) > 0);
    static_assert((std::is_base_of_v<IfUnknownObject, Faces> && ...),
                  "QUnknownObject faces must be counted interfaces");

public:
    bool queryInterface(const GUID &iid, void **out) override
    {
        if (!out)
            return false;
        *out = kiv::detail::findFace<QUnknownObject, Faces...>(this, iid);
        if (!*out)
            return false;
        addRef();
        return true;
    }

    bool addRef() override
    {
        m_refs.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    int release() override
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            destroyObject();
            return 0;
        }
        return 1;
    }

    int refCount() override { return m_refs.load(std::memory_order_relaxed); }

protected:
    QUnknownObject() = default;
    QUnknownObject(const QUnknownObject &) = delete;
    QUnknownObject &operator=(const QUnknownObject &) = delete;

    // Called when the count reaches 0; pooled objects recycle themselves instead.
    virtual void destroyObject() { delete this; }

    // For pools, which hand out objects that nobody references: gives an
    // object at 0 its first reference without a locked instruction.
    void setFirstReference() { m_refs.store(1, std::memory_order_relaxed); }
    // Drops the caller's reference when it is the only one (nobody else can
    // add one then) without a locked instruction; false when there are others.
    bool releaseSoleReference()
    {
        if (m_refs.load(std::memory_order_acquire) != 1)
            return false;
        m_refs.store(0, std::memory_order_relaxed);
        return true;
    }

private:
    std::atomic<int> m_refs{0};
};

// Implements queryInterface for an uncounted object (services, notifiers, the
// single-owner IfUnknownDeleteable objects). No reference is added.
template <class... Faces>
class QUnknownInterface : public Faces...
{
    static_assert(sizeof...(Faces) > 0);

public:
    bool queryInterface(const GUID &iid, void **out) override
    {
        if (!out)
            return false;
        *out = kiv::detail::findFace<QUnknownInterface, Faces...>(this, iid);
        return *out != nullptr;
    }

protected:
    QUnknownInterface() = default;
};

// Asks an uncounted object for interface I; no reference is involved.
template <class I>
I *queryUncounted(IfUnknownInterface *object)
{
    static_assert(!std::is_base_of_v<IfUnknownObject, I>, "use QIfPtr<I>::query");
    void *out = nullptr;
    if (!object || !object->queryInterface(I::IID, &out))
        return nullptr;
    return static_cast<I *>(out);
}
