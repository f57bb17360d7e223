#pragma once

#include "core/app/iftask.h"
#include "core/app/qcorefunctiontask.h"
#include "core/app/qifptr.h"

#include <utility>

// Lets callers on any thread run a member function of a service on the
// service's own queue and wait for its boolean result. Embedded by value in
// the service; the queue must outlive it.
//
// A call made on the queue's own thread runs at once, so it cannot deadlock
// on itself. The wait has no time-out: never call towards a scheduler whose
// thread has stopped or whose queue has been cleared.
class QCoreFunction
{
public:
    explicit QCoreFunction(IfTaskQueue *queue) : m_queue(queue) {}
    virtual ~QCoreFunction() = default;

    IfTaskQueue *queue() const { return m_queue; }

    // Runs target->member() on the queue's thread and returns its result.
    template <class T>
    bool call(T *target, bool (T::*member)())
    {
        return callTask(new QCoreFunctionTask0<bool, T>(target, member));
    }

    template <class T, class P1, class A1>
    bool call(T *target, bool (T::*member)(P1), A1 &&a1)
    {
        return callTask(new QCoreFunctionTask1<bool, T, P1>(target, member, std::forward<A1>(a1)));
    }

    template <class T, class P1, class P2, class P3, class A1, class A2, class A3>
    bool call(T *target, bool (T::*member)(P1, P2, P3), A1 &&a1, A2 &&a2, A3 &&a3)
    {
        return callTask(new QCoreFunctionTask3<bool, T, P1, P2, P3>(
            target, member, std::forward<A1>(a1), std::forward<A2>(a2), std::forward<A3>(a3)));
    }

    // Hands target->member(args) to the queue without waiting: it runs at
    // once on the queue's thread, later otherwise; its result is dropped.
    template <class T, class... Ps, class... As>
    bool execute(T *target, bool (T::*member)(Ps...), As &&...args)
    {
        QIfPtr<IfTask> task(new kiv::detail::QCoreFunctionTaskN<bool, T, Ps...>(
            target, member, std::forward<As>(args)...));
        return m_queue && m_queue->execute(task);
    }

private:
    bool callTask(QCoreFunctionTaskBase<bool> *raw)
    {
        QIfPtr<QCoreFunctionTaskBase<bool>> task(raw);
        if (!m_queue)
            return false;
        m_queue->execute(task);
        return task->wait(QCoreFunctionTaskBase<bool>::NoTimeout, false);
    }

    IfTaskQueue *m_queue;
};
