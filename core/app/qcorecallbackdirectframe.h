#pragma once

#include "core/app/ifframe.h"
#include "core/app/qcorecallbackdirectbase.h"
#include "core/app/qifptr.h"

#include <functional>
#include <type_traits>
#include <utility>

// Direct callback whose member takes a media frame: member(frame, datum),
// called at once on the notifying thread with the notifying object as IfFrame
// (null when it is null or no frame).
template <class T, class U = int>
class QCoreCallbackDirectFrame : public QCoreCallbackDirectBase<T>
{
public:
    using Datum = std::remove_cvref_t<U>;
    using Member = void (T::*)(IfFrame *, U);

    QCoreCallbackDirectFrame(IfNotify *source, T *target, Member member, Datum datum,
                             bool ownLock = false)
        : QCoreCallbackDirectBase<T>(source, target, ownLock),
          m_member(member),
          m_datum(std::move(datum))
    {
        this->registerWithSource();
    }

    void invoke(int, IfUnknownInterface *object, qint64) override
    {
        QIfPtr<IfFrame> frame = QIfPtr<IfFrame>::query(object);
        this->deliver([&](T *target) {
            if (m_member)
                std::invoke(m_member, target, frame.get(), m_datum);
        });
    }

private:
    const Member m_member;
    const Datum m_datum;
};
