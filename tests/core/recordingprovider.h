#pragma once

// A device object's provider for tests that keeps what it is sent.

#include "core/app/qifptr.h"
#include "core/messaging/ifmsg.h"
#include "core/objects/ifobjectproxyobserver.h"

#include <vector>

namespace kivtest {

// Keeps every item posted to it, in order; attaches to nothing. Not
// thread-safe.
class RecordingProvider : public IfObjectProxyObserver
{
public:
    void post(IfMsgBase *item) override { posted.emplace_back(item); }
    bool attachService(IfObjectProxyService *) override { return false; }
    bool attach(IfObjectManager *, const QString &) override { return false; }
    bool detach() override { return false; }

    std::vector<QIfPtr<IfMsgBase>> posted;
};

} // namespace kivtest
