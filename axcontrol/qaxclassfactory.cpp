/*
 * Turns a class entry into controls: the dispatch table is built once with the factory and shared
 * by the server objects it makes, and the factory itself counts as a live module object until it
 * is destroyed.
 */
#include "axcontrol/qaxclassfactory.h"

#include "axcontrol/qaxservermodule.h"
#include "axcontrol/qaxserverobject.h"

#include <QtWidgets/QWidget>

QAxClassFactory::QAxClassFactory(const QAxClassEntry &entry)
    : m_entry(entry), m_table(std::make_shared<QAxMetaDispatch>(entry.metaObject))
{
    QAxServerModule::objectCreated();
}

QAxClassFactory::~QAxClassFactory()
{
    QAxServerModule::objectDestroyed();
}

int QAxClassFactory::createInstance(IfUnknownObject *outer, const GUID &iid, void **out)
{
    if (!out)
        return QAxResult::Pointer;
    *out = nullptr;
    if (outer)
        return QAxResult::NoAggregation;
    if (!m_entry.create)
        return QAxResult::Fail;
    QWidget *control = m_entry.create();
    if (!control)
        return QAxResult::Fail;
    // Held here so that a refused interface deletes the object (and the control).
    QIfPtr<QAxServerObject> object(new QAxServerObject(m_table, control));
    // A successful query adds the caller's reference, which keeps the object alive after the local
    // holder lets go.
    return object->queryInterface(iid, out) ? QAxResult::Ok : QAxResult::NoInterface;
}

int QAxClassFactory::lockServer(bool lock)
{
    if (lock)
        QAxServerModule::lock();
    else
        QAxServerModule::unlock();
    return QAxResult::Ok;
}
