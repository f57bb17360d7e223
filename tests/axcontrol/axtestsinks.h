/*
 * Connects a test to the connection points of a control and keeps what arrives there for later
 * comparison. A test creates a sink, passes it to advise with the interface id of the point it
 * wants, and ends the connection with unadvise and the cookie it got. The sinks only append to
 * their lists, in the order of the calls; clearing them between steps is up to the test.
 */
#pragma once

// Sinks a test host connects to a control: they record what they receive.

#include "axcontrol/ifaxserver.h"
#include "core/app/qifptr.h"

#include <QtCore/QList>
#include <QtCore/QPair>

#include <functional>

namespace axtest {

struct Event
{
    int dispId = 0;
    QString name;
    QVariantList arguments;
};

class EventSink : public QUnknownObject<IfAxEventSink>
{
public:
    void event(int dispId, const QString &name, const QVariantList &arguments) override
    {
        // Appended before onEvent runs, so the callback finds this event as the last entry.
        events.append({dispId, name, arguments});
        if (onEvent)
            onEvent();
    }

    QList<Event> events;
    std::function<void()> onEvent;
};

class PropertySink : public QUnknownObject<IfAxPropertyNotifySink>
{
public:
    int requestEdit(int dispId) override
    {
        // Noted even when the answer is False, so a test can tell a refused change from one the
        // control never asked about.
        requests.append(dispId);
        return allow ? QAxResult::Ok : QAxResult::False;
    }
    void changed(int dispId) override { changes.append(dispId); }

    bool allow = true;
    QList<int> requests;
    QList<int> changes;
};

// A sink that answers no sink interface.
class PlainObject : public QUnknownObject<IfUnknownObject>
{
};

// Connects `sink` to the point of `iid`; the cookie, or 0.
inline quint32 advise(IfAxConnectionPointContainer *container, const GUID &iid,
                      IfUnknownObject *sink, int *result = nullptr)
{
    QIfPtr<IfAxConnectionPoint> point;
    // Stays 0 when the lookup fails, because the point's advise is then not called; the failure
    // code goes to result.
    quint32 cookie = 0;
    int r = container->findConnectionPoint(iid, point.put());
    if (QAxResult::succeeded(r))
        r = point->advise(sink, &cookie);
    if (result)
        *result = r;
    return cookie;
}

inline int unadvise(IfAxConnectionPointContainer *container, const GUID &iid, quint32 cookie)
{
    QIfPtr<IfAxConnectionPoint> point;
    const int r = container->findConnectionPoint(iid, point.put());
    return QAxResult::succeeded(r) ? point->unadvise(cookie) : r;
}

template <class I>
QIfPtr<I> query(IfUnknownInterface *object)
{
    return QIfPtr<I>::query(object);
}

} // namespace axtest
