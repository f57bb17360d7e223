/*
 * Carries a due time in a Qt event whose type is registered once.
 */
#include "core/app/qtaskevent.h"

QTaskEvent::QTaskEvent(qint64 due) : QEvent(eventType()), m_due(due) {}

QEvent::Type QTaskEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
