#pragma once

#include "core/app/iftask.h"

#include <atomic>

// A task that calls one member function of one object. The target is not
// counted: its owner cancels the task (on the thread that runs it, or after
// that thread has stopped) before destroying the target. Queue entries that
// outlive the cancel are dropped harmlessly because run then does nothing.
template <class T>
class QCoreTaskMethod : public QUnknownObject<IfTaskCancellable>
{
public:
    using Member = void (T::*)();

    QCoreTaskMethod(T *target, Member member) : m_target(target), m_member(member) {}

    void run() override
    {
        if (!m_cancelled.load(std::memory_order_acquire))
            (m_target->*m_member)();
    }

    // Does not wait for a run in progress.
    void cancel() override { m_cancelled.store(true, std::memory_order_release); }

private:
    T *m_target;
    Member m_member;
    std::atomic<bool> m_cancelled{false};
};
