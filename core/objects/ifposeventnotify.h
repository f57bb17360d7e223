#pragma once

#include "core/messaging/ifmsg.h"
#include "core/objects/qposeventnotifydata.h"

// The recorder's point-of-sale event message. It adds nothing to IfMsg:
// IfMsg::data points at its QPosEventNotifyData record. An item that does not
// answer this interface is not a point-of-sale event.
class IfPosEventNotify : public IfMsg
{
public:
    using Base = IfMsg;
    static constexpr GUID IID = "{3963F555-B0CE-4278-8E20-DEB1F5403DF7}"_guid;
};
