#pragma once

#include "core/app/ifframe.h"
#include "core/app/qcorecallbackqueuedbase.h"
#include "core/app/qframequeue.h"
#include "core/app/qifptr.h"

#include <QtCore/QMutex>

#include <functional>
#include <type_traits>
#include <utility>

// Queued callback whose member takes a media frame: member(frame, datum) on
// the queue's thread, frames in the order notified, one frame per run. Frames
// wait in a frame queue whose window drops a backlog the member cannot keep
// up with. On a thread pool at most one run is in flight (a run posts the next
// while frames remain); on a serial queue there is one run per queued frame.
template <class T, class U = int>
class QCoreCallbackQueuedFrame : public QCoreCallbackQueuedBase<T>
{
public:
    using Datum = std::remove_cvref_t<U>;
    using Member = void (T::*)(IfFrame *, U);

    QCoreCallbackQueuedFrame(IfNotify *source, T *target, IfTaskQueue *queue, Member member,
                             Datum datum, int windowMs)
        : QCoreCallbackQueuedBase<T>(source, target, queue),
          m_member(member),
          m_datum(std::move(datum)),
          m_concurrent(queue->isConcurrent())
    {
        m_frames.setWindow(windowMs);
        this->registerWithSource();
    }

    void invoke(int, IfUnknownInterface *object, qint64) override
    {
        QIfPtr<IfFrame> frame = QIfPtr<IfFrame>::query(object);
        if (!frame)
            return;
        bool post = false;
        {
            QMutexLocker locker(&m_pendingLock);
            m_frames.push(frame);
            if (m_concurrent) {
                post = m_outstanding == 0;
                if (post)
                    m_outstanding = 1;
            } else if (m_outstanding < m_frames.count()) {
                ++m_outstanding;
                post = true;
            }
        }
        if (post)
            this->postRun();
    }

    void run() override
    {
        QIfPtr<IfFrame> frame;
        {
            QMutexLocker locker(&m_pendingLock);
            m_frames.pop(frame.put());
            if (!m_concurrent)
                --m_outstanding;
        }
        if (frame) {
            this->runMember([&](T *target) {
                if (m_member)
                    std::invoke(m_member, target, frame.get(), m_datum);
            });
        }
        if (m_concurrent) {
            bool again = false;
            {
                QMutexLocker locker(&m_pendingLock);
                if (--m_outstanding == 0 && !m_frames.isEmpty()) {
                    m_outstanding = 1;
                    again = true;
                }
            }
            if (again)
                this->postRun();
        }
    }

    void detach() override
    {
        this->unregisterFromSource();
        {
            QMutexLocker locker(&m_pendingLock);
            m_frames.clear();
        }
        this->stopCalls();
    }

private:
    const Member m_member;
    const Datum m_datum;
    const bool m_concurrent;
    QMutex m_pendingLock;
    int m_outstanding = 0; // runs posted and not yet finished
    QFrameQueue m_frames;
};
