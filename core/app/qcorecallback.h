#pragma once

#include "core/app/ifcallback.h"
#include "core/app/iftask.h"
#include "core/app/qcorecallbackdirect.h"
#include "core/app/qcorecallbackdirectempty.h"
#include "core/app/qcorecallbackdirectframe.h"
#include "core/app/qcorecallbackqueued.h"
#include "core/app/qcorecallbackqueuedempty.h"
#include "core/app/qcorecallbackqueuedframe.h"
#include "core/app/qframequeue.h"
#include "core/app/qifptr.h"

#include <QtCore/QList>

#include <type_traits>
#include <utility>

// An observer's callback registry: connects notifiers to the observer's member
// functions and remembers every callback it made so that they can be detached
// by notifier, or all at once, before the observer dies.
//
// Built without a task queue, members run at once on the notifying thread
// (direct delivery); built with one, they run later on that queue's thread
// (queued delivery). The member shapes: no argument (optionally a datum given
// at connect), the notifying object as a counted interface I (with the value,
// optionally a datum, or alone), or a media frame with a datum.
//
// Single-threaded: used from its owner's thread only. The queue must outlive
// the registry. Destruction detaches everything, waiting for a queued member
// call in progress.
class QCoreCallback
{
public:
    explicit QCoreCallback(IfTaskQueue *queue = nullptr);
    virtual ~QCoreCallback();

    QCoreCallback(const QCoreCallback &) = delete;
    QCoreCallback &operator=(const QCoreCallback &) = delete;

    IfTaskQueue *queue() const { return m_queue; }

    // member()
    template <class T, class C>
        requires std::is_base_of_v<C, T>
    void connect(IfNotify *source, T *target, void (C::*member)())
    {
        if (m_queue)
            add(new QCoreCallbackQueuedEmpty<C>(source, target, m_queue, member));
        else
            add(new QCoreCallbackDirectEmpty<C>(source, target, member));
    }

    // member(datum)
    template <class T, class C, class U, class D>
        requires std::is_base_of_v<C, T>
    void connect(IfNotify *source, T *target, void (C::*member)(U), D &&datum)
    {
        if (m_queue)
            add(new QCoreCallbackQueuedEmpty<C, U>(source, target, m_queue, member,
                                                   std::forward<D>(datum)));
        else
            add(new QCoreCallbackDirectEmpty<C, U>(source, target, member,
                                                   std::forward<D>(datum)));
    }

    // member(object, value)
    template <class T, class C, class I>
        requires std::is_base_of_v<C, T> && std::is_base_of_v<IfUnknownObject, I>
    void connect(IfNotify *source, T *target, void (C::*member)(I *, qint64))
    {
        if (m_queue)
            add(new QCoreCallbackQueued<C, I>(source, target, m_queue, member));
        else
            add(new QCoreCallbackDirect<C, I>(source, target, member));
    }

    // member(object, value, datum)
    template <class T, class C, class I, class U, class D>
        requires std::is_base_of_v<C, T> && std::is_base_of_v<IfUnknownObject, I>
    void connect(IfNotify *source, T *target, void (C::*member)(I *, qint64, U), D &&datum)
    {
        if (m_queue)
            add(new QCoreCallbackQueued<C, I, U>(source, target, m_queue, member,
                                                 std::forward<D>(datum)));
        else
            add(new QCoreCallbackDirect<C, I, U>(source, target, member,
                                                 std::forward<D>(datum)));
    }

    // member(object)
    template <class T, class C, class I>
        requires std::is_base_of_v<C, T> && std::is_base_of_v<IfUnknownObject, I>
                 && (!std::is_same_v<I, IfFrame>)
    void connect(IfNotify *source, T *target, void (C::*member)(I *))
    {
        if (m_queue)
            add(new QCoreCallbackQueued<C, I>(source, target, m_queue, member));
        else
            add(new QCoreCallbackDirect<C, I>(source, target, member));
    }

    // member(frame, datum); queued frames older than `windowMs` behind a newer
    // stand-alone frame are dropped (direct delivery has no queue).
    template <class T, class C, class U, class D>
        requires std::is_base_of_v<C, T>
    void connect(IfNotify *source, T *target, void (C::*member)(IfFrame *, U), D &&datum,
                 int windowMs = QFrameQueue::DefaultWindowMs)
    {
        if (m_queue)
            add(new QCoreCallbackQueuedFrame<C, U>(source, target, m_queue, member,
                                                   std::forward<D>(datum), windowMs));
        else
            add(new QCoreCallbackDirectFrame<C, U>(source, target, member,
                                                   std::forward<D>(datum)));
    }

    // Detaches and forgets every callback registered with `source`.
    void disconnect(IfNotify *source);
    // Detaches and forgets every callback (the same as clear()).
    void disconnect() { clear(); }
    // Detaches every callback in connect order and forgets them.
    void clear();

    // Callbacks currently kept.
    int count() const { return int(m_callbacks.size()); }

    // Test seam: how long detaching a queued callback waits for a member call
    // in progress (default CallbackDetachWaitMs); applies
    // to callbacks connected afterwards.
    void setDetachWait(int ms) { m_detachWaitMs = ms; }

private:
    template <class Callback>
    void add(Callback *callback)
    {
        if constexpr (std::is_base_of_v<IfTask, Callback>)
            callback->setDetachWait(m_detachWaitMs);
        m_callbacks.append(QIfPtr<IfCallbackProxy>(callback));
    }

    IfTaskQueue *const m_queue;
    QList<QIfPtr<IfCallbackProxy>> m_callbacks; // in connect order
    int m_detachWaitMs = CallbackDetachWaitMs;
};
