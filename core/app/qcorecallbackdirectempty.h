#pragma once

#include "core/app/qcorecallbackdirectbase.h"

#include <functional>
#include <type_traits>
#include <utility>

// Direct callback whose member ignores the notification: member() or
// member(datum), called at once on the notifying thread.
template <class T, class U = int>
class QCoreCallbackDirectEmpty : public QCoreCallbackDirectBase<T>
{
public:
    using Datum = std::remove_cvref_t<U>;
    using Member = void (T::*)();
    using MemberDatum = void (T::*)(U);

    // Registers with `source` (cookie 0); the notifier holds the first reference.
    QCoreCallbackDirectEmpty(IfNotify *source, T *target, Member member, bool ownLock = false)
        : QCoreCallbackDirectBase<T>(source, target, ownLock), m_member(member)
    {
        this->registerWithSource();
    }
    QCoreCallbackDirectEmpty(IfNotify *source, T *target, MemberDatum member, Datum datum,
                             bool ownLock = false)
        : QCoreCallbackDirectBase<T>(source, target, ownLock),
          m_memberDatum(member),
          m_datum(std::move(datum))
    {
        this->registerWithSource();
    }

    void invoke(int, IfUnknownInterface *, qint64) override
    {
        this->deliver([this](T *target) {
            if (m_member)
                std::invoke(m_member, target);
            else if (m_memberDatum)
                std::invoke(m_memberDatum, target, m_datum);
        });
    }

private:
    const Member m_member = nullptr;
    const MemberDatum m_memberDatum = nullptr;
    const Datum m_datum{};
};
