/*
 * Passes a control's property requests and notices on to its client; without one, requests are
 * granted and notices dropped.
 */
#include "axcontrol/qaxbindable.h"

QAxBindable::QAxBindable() = default;

QAxBindable::~QAxBindable() = default;

IfUnknownObject *QAxBindable::createAggregate()
{
    return nullptr;
}

bool QAxBindable::requestPropertyChange(const char *property)
{
    return !m_client || m_client->requestPropertyChange(property);
}

void QAxBindable::propertyChanged(const char *property)
{
    if (m_client)
        m_client->propertyChanged(property);
}
