#pragma once

#include "core/app/qcorecallbackdirectbase.h"
#include "core/app/qifptr.h"

#include <functional>
#include <type_traits>
#include <utility>

// Direct callback whose member takes the notifying object as interface I
// (IfUnknownObject as a rule): member(object, value), member(object, value,
// datum) or member(object), called at once on the notifying thread. A
// notification whose object does not answer I calls nothing; a null object
// is passed on as null.
template <class T, class I = IfUnknownObject, class U = int>
class QCoreCallbackDirect : public QCoreCallbackDirectBase<T>
{
    static_assert(std::is_base_of_v<IfUnknownObject, I>);

public:
    using Datum = std::remove_cvref_t<U>;
    using MemberValue = void (T::*)(I *, qint64);
    using MemberValueDatum = void (T::*)(I *, qint64, U);
    using MemberObject = void (T::*)(I *);

    QCoreCallbackDirect(IfNotify *source, T *target, MemberValue member, bool ownLock = false)
        : QCoreCallbackDirectBase<T>(source, target, ownLock), m_memberValue(member)
    {
        this->registerWithSource();
    }
    QCoreCallbackDirect(IfNotify *source, T *target, MemberValueDatum member, Datum datum,
                        bool ownLock = false)
        : QCoreCallbackDirectBase<T>(source, target, ownLock),
          m_memberValueDatum(member),
          m_datum(std::move(datum))
    {
        this->registerWithSource();
    }
    QCoreCallbackDirect(IfNotify *source, T *target, MemberObject member, bool ownLock = false)
        : QCoreCallbackDirectBase<T>(source, target, ownLock), m_memberObject(member)
    {
        this->registerWithSource();
    }

    void invoke(int, IfUnknownInterface *object, qint64 value) override
    {
        QIfPtr<I> obj;
        if (object) {
            obj = QIfPtr<I>::query(object);
            if (!obj)
                return;
        }
        this->deliver([&](T *target) {
            if (m_memberValue)
                std::invoke(m_memberValue, target, obj.get(), value);
            else if (m_memberValueDatum)
                std::invoke(m_memberValueDatum, target, obj.get(), value, m_datum);
            else if (m_memberObject)
                std::invoke(m_memberObject, target, obj.get());
        });
    }

private:
    const MemberValue m_memberValue = nullptr;
    const MemberValueDatum m_memberValueDatum = nullptr;
    const MemberObject m_memberObject = nullptr;
    const Datum m_datum{};
};
