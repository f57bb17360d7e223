#pragma once

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

class IfFrame;

// A stage that takes media frames one by one and deals with them later or
// elsewhere: the asynchronous decoders and the channel adapters that put
// decoded frames into a channel.
//
// Counted. push and clear are safe from any thread.
class IfMediaObjectAsync : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{B7CEDEF6-B64F-4408-A3B5-FE80A4A35BD6}"_guid;

    // Hands a frame on; the object takes a reference of its own when it keeps
    // it. A null frame is ignored.
    virtual bool push(IfFrame *frame) = 0;
    // Drops what was pushed and not yet dealt with.
    virtual void clear() = 0;
};
