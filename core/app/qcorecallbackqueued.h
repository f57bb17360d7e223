/*
 * Carries notifications from the notifying thread over to a task queue's thread. invoke converts
 * and stores on the first, run takes one stored entry and calls the member on the second, and the
 * two share only a deque with its own lock. The base class then decides, by its run lock and
 * target, whether the member is still called. Registration ends construction, and detach undoes it
 * first.
 */
#pragma once

#include "core/app/qcorecallbackqueuedbase.h"
#include "core/app/qifptr.h"

#include <QtCore/QMutex>

#include <deque>
#include <functional>
#include <type_traits>
#include <utility>

// Queued callback whose member takes the notifying object as interface I: each
// notification is kept ({object, value}, the object referenced) and posts one
// run; each run calls the member with the oldest kept notification on the
// queue's thread. A notification whose object does not answer I is neither
// kept nor posted.
template <class T, class I = IfUnknownObject, class U = int>
class QCoreCallbackQueued : public QCoreCallbackQueuedBase<T>
{
    static_assert(std::is_base_of_v<IfUnknownObject, I>);

public:
    using Datum = std::remove_cvref_t<U>;
    using MemberValue = void (T::*)(I *, qint64);
    using MemberValueDatum = void (T::*)(I *, qint64, U);
    using MemberObject = void (T::*)(I *);

    QCoreCallbackQueued(IfNotify *source, T *target, IfTaskQueue *queue, MemberValue member)
        : QCoreCallbackQueuedBase<T>(source, target, queue), m_memberValue(member)
    {
        this->registerWithSource();
    }
    QCoreCallbackQueued(IfNotify *source, T *target, IfTaskQueue *queue, MemberValueDatum member,
                        Datum datum)
        : QCoreCallbackQueuedBase<T>(source, target, queue),
          m_memberValueDatum(member),
          m_datum(std::move(datum))
    {
        this->registerWithSource();
    }
    QCoreCallbackQueued(IfNotify *source, T *target, IfTaskQueue *queue, MemberObject member)
        : QCoreCallbackQueuedBase<T>(source, target, queue), m_memberObject(member)
    {
        this->registerWithSource();
    }

    void invoke(int, IfUnknownInterface *object, qint64 value) override
    {
        QIfPtr<I> obj;
        // A null object skips this test: it is kept and reaches the member as null.
        if (object) {
            obj = QIfPtr<I>::query(object);
            if (!obj)
                return;
        }
        {
            QMutexLocker locker(&m_pendingLock);
            m_pending.push_back(Entry{std::move(obj), value});
        }
        // Posted only once the entry is in the deque: a run that started earlier could find
        // nothing, return, and leave the entry without a run of its own.
        this->postRun();
    }

    void run() override
    {
        // Declared outside the locked block so that its reference keeps the object alive through
        // the member call, while notifiers can go on adding entries.
        Entry entry;
        bool taken = false;
        {
            QMutexLocker locker(&m_pendingLock);
            if (!m_pending.empty()) {
                entry = std::move(m_pending.front());
                m_pending.pop_front();
                taken = true;
            }
        }
        // Runs posted before a detach can still arrive: if three are waiting when the deque is
        // emptied, all three end here.
        if (!taken)
            return;
        this->runMember([&](T *target) {
            if (m_memberValue)
                std::invoke(m_memberValue, target, entry.object.get(), entry.value);
            else if (m_memberValueDatum)
                std::invoke(m_memberValueDatum, target, entry.object.get(), entry.value, m_datum);
            else if (m_memberObject)
                std::invoke(m_memberObject, target, entry.object.get());
        });
    }

    void detach() override
    {
        // Comes first because it waits for notifications in progress: afterwards no invoke can add
        // an entry behind the swap below.
        this->unregisterFromSource();
        std::deque<Entry> dropped; // released outside the lock
        {
            QMutexLocker locker(&m_pendingLock);
            dropped.swap(m_pending);
        }
        this->stopCalls();
    }

private:
    struct Entry
    {
        QIfPtr<I> object;
        qint64 value = 0;
    };

    // A constructor sets one of these three and the others stay null, which is how run knows the
    // arguments to pass.
    const MemberValue m_memberValue = nullptr;
    const MemberValueDatum m_memberValueDatum = nullptr;
    const MemberObject m_memberObject = nullptr;
    const Datum m_datum{};
    QMutex m_pendingLock;
    std::deque<Entry> m_pending;
};
