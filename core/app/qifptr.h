#pragma once

#include "core/app/ifunknown.h"

#include <utility>

// Holder of one counted interface pointer: adds a reference on copy and releases it
// on destruction. Not thread-safe itself (like any value); the count is.
template <class T>
class QIfPtr
{
public:
    QIfPtr() = default;
    QIfPtr(std::nullptr_t) {}
    QIfPtr(T *p) : m_p(p)
    {
        if (m_p)
            m_p->addRef();
    }
    QIfPtr(const QIfPtr &other) : QIfPtr(other.m_p) {}
    QIfPtr(QIfPtr &&other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U *, T *>
    QIfPtr(const QIfPtr<U> &other) : QIfPtr(static_cast<T *>(other.get()))
    {}
    ~QIfPtr() { clear(); }

    QIfPtr &operator=(const QIfPtr &other)
    {
        reset(other.m_p);
        return *this;
    }
    QIfPtr &operator=(QIfPtr &&other) noexcept
    {
        if (this != &other) {
            T *old = std::exchange(m_p, std::exchange(other.m_p, nullptr));
            if (old)
                old->release();
        }
        return *this;
    }
    QIfPtr &operator=(T *p)
    {
        reset(p);
        return *this;
    }

    // Adds a reference to the new pointer before releasing the old one;
    // assigning the pointer already held does nothing.
    void reset(T *p = nullptr)
    {
        if (p == m_p)
            return;
        if (p)
            p->addRef();
        T *old = std::exchange(m_p, p);
        if (old)
            old->release();
    }

    void clear()
    {
        if (T *old = std::exchange(m_p, nullptr))
            old->release();
    }

    // Writes the held pointer (possibly null) into *out with one reference for the
    // receiver; false when out is null.
    bool copyTo(T **out) const
    {
        if (!out)
            return false;
        *out = m_p;
        if (m_p)
            m_p->addRef();
        return true;
    }

    // Takes over a pointer that already carries one reference (an out-parameter result).
    static QIfPtr adopt(T *p)
    {
        QIfPtr r;
        r.m_p = p;
        return r;
    }

    // Releases what is held and returns the slot for an out-parameter that
    // delivers one reference.
    T **put()
    {
        clear();
        return &m_p;
    }

    // Asks `object` for interface T; the reference the query adds is adopted.
    static QIfPtr query(IfUnknownInterface *object)
    {
        void *out = nullptr;
        if (!object || !object->queryInterface(T::IID, &out))
            return {};
        return adopt(static_cast<T *>(out));
    }

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    T &operator*() const { return *m_p; }
    operator T *() const { return m_p; }
    bool isNull() const { return m_p == nullptr; }

private:
    T *m_p = nullptr;
};
