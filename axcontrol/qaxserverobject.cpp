/*
 * Presents a widget as a reference-counted dispatch object. Calls come in by id and go through the
 * meta table to the widget; its signals come back through the relay to fireEvent and on to the
 * event sinks. Property requests and changes use a second connection point, so a sink can follow
 * either without the other. Methods that can run sink code first take a reference to this object.
 */
#include "axcontrol/qaxserverobject.h"

#include "axcontrol/qaxconnectionpoint.h"
#include "axcontrol/qaxservermodule.h"
#include "axcontrol/qaxsignalrelay.h"

#include <QtWidgets/QWidget>

// The ids are read from m_table, and m_eventPoint is built from m_eventsId, so the members must
// stay declared in this order.
QAxServerObject::QAxServerObject(std::shared_ptr<const QAxMetaDispatch> table, QWidget *control)
    : m_table(std::move(table)),
      m_classId(m_table->classInfoId("ClassID")),
      m_interfaceId(m_table->classInfoId("InterfaceID")),
      m_eventsId(m_table->classInfoId("EventsID")),
      m_control(control),
      m_bindable(dynamic_cast<QAxBindable *>(control)),
      m_eventPoint(new QAxConnectionPoint(m_eventsId, IfAxEventSink::IID)),
      m_propertyPoint(new QAxConnectionPoint(IfAxPropertyNotifySink::IID,
                                             IfAxPropertyNotifySink::IID))
{
    QAxServerModule::objectCreated();
    // The client is set first, so the control can already reach it while it builds its aggregate.
    if (m_bindable) {
        m_bindable->setClient(this);
        m_aggregate = m_bindable->createAggregate();
    }
    if (control) {
        m_relay = std::make_unique<QAxSignalRelay>(
            control, m_table.get(),
            [this](int dispId, const QString &name, const QVariantList &arguments) {
                fireEvent(dispId, name, arguments);
            });
    }
}

QAxServerObject::~QAxServerObject()
{
    // No event or property notice reaches a sink while the control goes.
    m_relay.reset();
    m_eventPoint->clear();
    m_propertyPoint->clear();
    // m_control turns null when the widget was deleted elsewhere. m_bindable is a plain pointer
    // into that same widget and would then dangle, so it is used only inside this check.
    if (m_control) {
        if (m_bindable)
            m_bindable->setClient(nullptr);
        delete m_control.data();
    }
    m_aggregate.clear();
    QAxServerModule::objectDestroyed();
}

bool QAxServerObject::queryInterface(const GUID &iid, void **out)
{
    if (!out)
        return false;
    // A class without an interface id must not match a null iid. The aggregate is asked last, so
    // it cannot replace an interface this object answers itself.
    if (!m_interfaceId.isNull() && iid == m_interfaceId) {
        *out = static_cast<IfAxDispatch *>(this);
        addRef();
        return true;
    }
    if (QUnknownObject::queryInterface(iid, out))
        return true;
    if (m_aggregate && m_aggregate->queryInterface(iid, out))
        return true;
    *out = nullptr;
    return false;
}

int QAxServerObject::idOfName(const QString &name)
{
    return m_table->idOfName(name);
}

QString QAxServerObject::nameOfId(int dispId)
{
    return m_table->nameOfId(dispId);
}

QStringList QAxServerObject::memberNames()
{
    QStringList names;
    for (const auto &m : m_table->members())
        names.append(m.name);
    return names;
}

int QAxServerObject::invoke(int dispId, int flags, const QVariantList &arguments, QVariant *result)
{
    if (!m_control)
        return QAxResult::Fail;
    // The control may release this object from inside the call (a sink
    // reacting to an event); keep it until the call returns.
    QIfPtr<IfAxDispatch> self(this);
    return m_table->invoke(m_control, dispId, flags, arguments, result);
}

int QAxServerObject::findConnectionPoint(const GUID &iid, IfAxConnectionPoint **out)
{
    if (!out)
        return QAxResult::Pointer;
    *out = nullptr;
    QAxConnectionPoint *point = nullptr;
    if (!m_eventsId.isNull() && iid == m_eventsId)
        point = m_eventPoint.get();
    else if (iid == IfAxPropertyNotifySink::IID)
        point = m_propertyPoint.get();
    if (!point)
        return QAxResult::NoConnection;
    // This reference belongs to the caller, who must release it.
    point->addRef();
    *out = point;
    return QAxResult::Ok;
}

QList<GUID> QAxServerObject::connectionInterfaces()
{
    QList<GUID> ids;
    if (!m_eventsId.isNull())
        ids.append(m_eventsId);
    ids.append(IfAxPropertyNotifySink::IID);
    return ids;
}

bool QAxServerObject::requestPropertyChange(const char *property)
{
    const int dispId = m_table->idOfName(QString::fromLatin1(property));
    QIfPtr<IfAxDispatch> self(this);
    // The first sink to answer False refuses the change and later sinks are not asked. Any other
    // answer counts as consent, as does having no sinks.
    for (const auto &sink : m_propertyPoint->sinks<IfAxPropertyNotifySink>()) {
        if (sink->requestEdit(dispId) == QAxResult::False)
            return false;
    }
    return true;
}

void QAxServerObject::propertyChanged(const char *property)
{
    const int dispId = m_table->idOfName(QString::fromLatin1(property));
    QIfPtr<IfAxDispatch> self(this);
    for (const auto &sink : m_propertyPoint->sinks<IfAxPropertyNotifySink>())
        sink->changed(dispId);
}

void QAxServerObject::fireEvent(int dispId, const QString &name, const QVariantList &arguments)
{
    // A sink may drop the last outside reference while the loop still runs.
    QIfPtr<IfAxDispatch> self(this);
    for (const auto &sink : m_eventPoint->sinks<IfAxEventSink>())
        sink->event(dispId, name, arguments);
}
