#pragma once

#include "core/app/iftask.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutex>
#include <QtCore/QWaitCondition>

#include <algorithm>
#include <climits>
#include <tuple>
#include <type_traits>
#include <utility>

// One call of a member function, run on a queue's thread and awaited by the
// caller on another. Counted: the caller and the queue each hold a
// reference. The target is not counted and must outlive the run.
template <class R>
class QCoreFunctionTaskBase : public QUnknownObject<IfTaskCancellable>
{
public:
    // Passed as the time-out: wait without limit.
    static constexpr unsigned long NoTimeout = ULONG_MAX;

    // Calls the member under the task's lock (unless cancelled), then marks
    // the call done and wakes every waiter.
    void run() override
    {
        QMutexLocker locker(&m_lock);
        if (!m_cancelled)
            m_result = invokeMember();
        m_done = true;
        m_wake.wakeAll();
    }

    // A later run no longer calls the member; a caller already waiting is
    // woken and receives its default.
    void cancel() override
    {
        QMutexLocker locker(&m_lock);
        m_cancelled = true;
        m_wake.wakeAll();
    }

    // The member's result once it has run; `def` when cancelled or when
    // `timeoutMs` passed first.
    virtual R wait(unsigned long timeoutMs, const R &def)
    {
        QMutexLocker locker(&m_lock);
        QDeadlineTimer deadline = timeoutMs == NoTimeout
            ? QDeadlineTimer(QDeadlineTimer::Forever)
            : QDeadlineTimer(qint64(std::min<unsigned long>(timeoutMs, LLONG_MAX)));
        while (!m_cancelled && !m_done) {
            if (!m_wake.wait(&m_lock, deadline))
                break;
        }
        if (m_cancelled || !m_done)
            return def;
        return m_result;
    }

    virtual bool isDone()
    {
        QMutexLocker locker(&m_lock);
        return m_done;
    }

protected:
    QCoreFunctionTaskBase() = default;

    virtual R invokeMember() = 0;

private:
    QMutex m_lock;
    bool m_done = false;
    bool m_cancelled = false;
    R m_result{};
    QWaitCondition m_wake;
};

namespace kiv::detail {
// The function task for a member taking Args..., holding copies of the
// arguments (references are stored as values).
template <class R, class T, class... Args>
class QCoreFunctionTaskN : public QCoreFunctionTaskBase<R>
{
public:
    using Member = R (T::*)(Args...);

    template <class... Values>
    QCoreFunctionTaskN(T *target, Member member, Values &&...values)
        : m_target(target), m_member(member), m_args(std::forward<Values>(values)...)
    {
    }

protected:
    R invokeMember() override
    {
        return std::apply([this](auto &...args) { return (m_target->*m_member)(args...); },
                          m_args);
    }

private:
    T *m_target;
    Member m_member;
    std::tuple<std::remove_cvref_t<Args>...> m_args;
};
} // namespace kiv::detail

// R (T::*)()
template <class R, class T>
class QCoreFunctionTask0 : public kiv::detail::QCoreFunctionTaskN<R, T>
{
public:
    using kiv::detail::QCoreFunctionTaskN<R, T>::QCoreFunctionTaskN;
};

// R (T::*)(A1)
template <class R, class T, class A1>
class QCoreFunctionTask1 : public kiv::detail::QCoreFunctionTaskN<R, T, A1>
{
public:
    using kiv::detail::QCoreFunctionTaskN<R, T, A1>::QCoreFunctionTaskN;
};

// R (T::*)(A1, A2, A3)
template <class R, class T, class A1, class A2, class A3>
class QCoreFunctionTask3 : public kiv::detail::QCoreFunctionTaskN<R, T, A1, A2, A3>
{
public:
    using kiv::detail::QCoreFunctionTaskN<R, T, A1, A2, A3>::QCoreFunctionTaskN;
};
