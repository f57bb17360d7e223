#pragma once

#include "core/app/qcorecallbackbase.h"
#include "core/app/qifptr.h"

#include <QtCore/QMutex>

#include <memory>

// A callback whose member runs at once on the notifying thread, inside the
// notification and under the notifier's lock.
//
// The optional own lock is held around the member call and while detach
// clears the target, so a detach from another thread waits for a call in
// progress. A member must not detach its own callback when it has one.
template <class T>
class QCoreCallbackDirectBase : public QCoreCallbackBase<T>
{
public:
    void detach() override
    {
        {
            QMutexLocker locker(m_ownLock.get()); // does nothing without an own lock
            this->clearTarget();
        }
        this->unregisterFromSource();
    }

protected:
    QCoreCallbackDirectBase(IfNotify *source, T *target, bool ownLock)
        : QCoreCallbackBase<T>(source, target),
          m_ownLock(ownLock ? std::make_unique<QMutex>() : nullptr)
    {}

    // Calls `call(target)` unless detached.
    template <class Call>
    void deliver(Call &&call)
    {
        // The member may drop every other reference (by disconnecting itself).
        QIfPtr<IfCallback> self(this);
        QMutexLocker locker(m_ownLock.get());
        if (T *t = this->target())
            call(t);
    }

private:
    std::unique_ptr<QMutex> m_ownLock;
};
