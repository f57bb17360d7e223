#pragma once

#include "axcontrol/ifaxserver.h"
#include "axcontrol/qaxglobal.h"
#include "core/app/qifptr.h"

#include <QtCore/QList>
#include <QtCore/QPair>

// One outgoing interface of a control: the sinks connected to it.
//
// A sink is kept by one reference to its face `sinkInterface` (which it must
// answer) until it is unadvised or the point goes. Cookies count up from 1
// and are never reused by one point. GUI thread only.
class KIV_AX_EXPORT QAxConnectionPoint : public QUnknownObject<IfAxConnectionPoint>
{
public:
    // `connectionInterface` is the id the host finds the point by;
    // `sinkInterface` the face asked of every sink.
    QAxConnectionPoint(const GUID &connectionInterface, const GUID &sinkInterface);
    ~QAxConnectionPoint() override;

    GUID connectionInterface() override { return m_interface; }
    int advise(IfUnknownObject *sink, quint32 *cookie) override;
    int unadvise(quint32 cookie) override;

    // The sinks at this moment (each face as asked), safe to call while sinks
    // advise or unadvise.
    template <class Sink>
    QList<QIfPtr<Sink>> sinks() const
    {
        QList<QIfPtr<Sink>> out;
        for (const auto &entry : m_sinks)
            out.append(QIfPtr<Sink>(static_cast<Sink *>(entry.second.get())));
        return out;
    }
    int sinkCount() const { return int(m_sinks.size()); }
    // Releases every sink.
    void clear();

private:
    const GUID m_interface;
    const GUID m_sinkInterface;
    quint32 m_nextCookie = 1;
    QList<QPair<quint32, QIfPtr<IfUnknownObject>>> m_sinks;
};
