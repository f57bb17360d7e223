/*
 * Posts its own event type to itself and, once the event loop delivers it, sends the one stored
 * timer event straight to the parent, leaving other event types to QObject.
 */
#include "client/app/qnotifyobject.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimerEvent>

QNotifyObject::QNotifyObject(QObject *parent)
    : QObject(parent), m_timerEvent(std::make_unique<QTimerEvent>(0))
{
}

QNotifyObject::~QNotifyObject() = default;

void QNotifyObject::post()
{
    QCoreApplication::postEvent(this, new QEvent(NotifyEvent));
}

void QNotifyObject::cancel()
{
    QCoreApplication::removePostedEvents(this, NotifyEvent);
}

bool QNotifyObject::event(QEvent *event)
{
    if (event->type() != NotifyEvent)
        return QObject::event(event);
    if (QObject *target = parent())
        QCoreApplication::sendEvent(target, m_timerEvent.get());
    event->ignore();
    return true;
}
