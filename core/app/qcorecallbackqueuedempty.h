#pragma once

#include "core/app/qcorecallbackqueuedbase.h"

#include <functional>
#include <type_traits>
#include <utility>

// Queued callback whose member ignores the notification: every notification
// posts one run, and every run calls member() or member(datum) on the queue's
// thread. Nothing is merged: n notifications give n calls.
template <class T, class U = int>
class QCoreCallbackQueuedEmpty : public QCoreCallbackQueuedBase<T>
{
public:
    using Datum = std::remove_cvref_t<U>;
    using Member = void (T::*)();
    using MemberDatum = void (T::*)(U);

    QCoreCallbackQueuedEmpty(IfNotify *source, T *target, IfTaskQueue *queue, Member member)
        : QCoreCallbackQueuedBase<T>(source, target, queue), m_member(member)
    {
        this->registerWithSource();
    }
    QCoreCallbackQueuedEmpty(IfNotify *source, T *target, IfTaskQueue *queue, MemberDatum member,
                             Datum datum)
        : QCoreCallbackQueuedBase<T>(source, target, queue),
          m_memberDatum(member),
          m_datum(std::move(datum))
    {
        this->registerWithSource();
    }

    void invoke(int, IfUnknownInterface *, qint64) override { this->postRun(); }

    void run() override
    {
        this->runMember([this](T *target) {
            if (m_member)
                std::invoke(m_member, target);
            else if (m_memberDatum)
                std::invoke(m_memberDatum, target, m_datum);
        });
    }

    void detach() override
    {
        this->unregisterFromSource();
        this->forgetSource(); // a second detach leaves the notifier alone
        this->stopCalls();
    }

private:
    const Member m_member = nullptr;
    const MemberDatum m_memberDatum = nullptr;
    const Datum m_datum{};
};
