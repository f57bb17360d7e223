#pragma once

#include "core/objects/ifobjectproxy.h"
#include "core/objects/qposeventnotifydata.h"

#include <QtCore/QList>

// Client face of a point-of-sale channel: the events of the latest earlier
// receipt group followed by those of the current one. Its service face is the
// plain IfObjectProxyService.
class IfPosChannel : public IfObjectProxy
{
public:
    using Base = IfObjectProxy;
    static constexpr GUID IID = "{B8C69490-E2CF-401B-B70B-FD19EA359F2D}"_guid;

    virtual QList<QPosEventNotifyData> records() = 0;
};
