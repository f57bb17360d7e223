/*
 * Stands between core notifiers and a Qt signal: the queue is what notifiers call, and each event
 * it posts brings one entry back here to be emitted.
 */
#include "client/app/qcallback.h"

#include "client/app/qcallbackqueue.h"
#include "core/app/ifnotify.h"

QCallback::QCallback(QObject *parent, AppLogInterface *log, int capacity)
    : QObject(parent), m_log(log), m_queue(new QCallbackQueue(capacity, log))
{
    // The reference held by this object, given back in the destructor.
    m_queue->addRef();
    m_queue->setTarget(this);
}

QCallback::QCallback(QObject *receiver, const char *member, IfNotify *notifier,
                     AppLogInterface *log, int capacity)
    : QCallback(receiver, log, capacity)
{
    addNotifier(notifier);
    if (receiver && member)
        connect(this, SIGNAL(callback(QCallbackArgs*)), receiver, member, Qt::AutoConnection);
}

QCallback::~QCallback()
{
    // Detached first, so notifications arriving while the notifiers are being removed post nothing
    // to this dying object.
    m_queue->detach();
    removeNotifiers();
    m_queue->release();
}

void QCallback::addNotifier(IfNotify *notifier)
{
    if (!notifier)
        return;
    m_notifiers.append(notifier);
    notifier->add(m_queue, 0);
}

void QCallback::removeNotifiers()
{
    for (IfNotify *notifier : std::as_const(m_notifiers))
        notifier->remove(m_queue, 0);
    // Entries already queued stay and are still delivered.
    m_notifiers.clear();
}

bool QCallback::event(QEvent *event)
{
    if (event->type() != QCallbackQueue::EventType)
        return QObject::event(event);
    QCallbackArgs args;
    if (!m_queue->take(args))
        return false;
    emit callback(&args);
    return true; // the object's reference goes with args
}
