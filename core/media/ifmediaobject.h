#pragma once

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

class IfFrame;

// A stage that turns one media frame into another (the video decoders).
//
// Single owner, not counted: the owner destroys it with deleteThis().
// One thread at a time; the object keeps state from frame to frame.
class IfMediaObject : public IfUnknownDeleteable
{
public:
    using Base = IfUnknownDeleteable;
    static constexpr GUID IID = "{8A81FB3D-CB93-42BF-9B7D-5DA82E2EEAB3}"_guid;

    // Processes `in`; on success *out receives the result with one reference
    // for the caller. False when nothing came out (or out is null).
    virtual bool process(IfFrame *in, IfFrame **out) = 0;
};
