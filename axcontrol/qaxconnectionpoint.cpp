#include "axcontrol/qaxconnectionpoint.h"

#include "axcontrol/qaxservermodule.h"

QAxConnectionPoint::QAxConnectionPoint(const GUID &connectionInterface, const GUID &sinkInterface)
    : m_interface(connectionInterface), m_sinkInterface(sinkInterface)
{
    QAxServerModule::objectCreated();
}

QAxConnectionPoint::~QAxConnectionPoint()
{
    clear();
    QAxServerModule::objectDestroyed();
}

int QAxConnectionPoint::advise(IfUnknownObject *sink, quint32 *cookie)
{
    if (!cookie)
        return QAxResult::Pointer;
    *cookie = 0;
    if (!sink)
        return QAxResult::Pointer;
    void *face = nullptr;
    if (!sink->queryInterface(m_sinkInterface, &face) || !face)
        return QAxResult::CannotConnect;
    // The face carries the reference the query added. Every sink interface
    // derives from IfUnknownObject alone, so its root sits at the face's address.
    auto *counted = static_cast<IfUnknownObject *>(face);
    m_sinks.append({m_nextCookie, QIfPtr<IfUnknownObject>::adopt(counted)});
    *cookie = m_nextCookie++;
    return QAxResult::Ok;
}

int QAxConnectionPoint::unadvise(quint32 cookie)
{
    for (qsizetype i = 0; i < m_sinks.size(); ++i) {
        if (m_sinks.at(i).first == cookie) {
            // Released after leaving the list, so a sink that unadvises from
            // its own destructor finds a consistent list.
            QIfPtr<IfUnknownObject> sink = std::move(m_sinks[i].second);
            m_sinks.removeAt(i);
            return QAxResult::Ok;
        }
    }
    return QAxResult::NoConnection;
}

void QAxConnectionPoint::clear()
{
    const auto sinks = std::exchange(m_sinks, {});
    Q_UNUSED(sinks);
}
