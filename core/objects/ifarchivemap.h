#pragma once

#include "core/app/ifnotify.h"

// Recording occupancy of a time range in a fixed row of cells. The recorder
// plug-in writes through IfArchiveMapEx, the client reads through IfArchiveMap.
// Cell values and times are opaque to the map.
//
// Threading: every operation is safe from any thread; the change notifier fires
// on the thread that called update, after the map's lock is released.
class IfArchiveMap : public IfUnknownObject
{
public:
    static constexpr GUID IID = "{8701CBC4-8B20-4A40-B8B1-1D84F47BE56A}"_guid;
    using Base = IfUnknownObject;

    // Fills out[0..count) with the cells re-projected onto count slots; entries
    // that fall outside the cells are left as the caller had them.
    virtual void resample(int *out, int count) = 0;
    virtual qint64 begin() = 0;
    virtual qint64 end() = 0;
    // Fires with a null object and the value 0; no reference is handed out.
    virtual IfNotify *changeNotify() = 0;
};

class IfArchiveMapEx : public IfArchiveMap
{
public:
    static constexpr GUID IID = "{8EF8B563-BDAB-4248-BC3D-B392465A42C0}"_guid;
    using Base = IfArchiveMap;

    // `values` describe [subBegin, subEnd] of the range [rangeBegin, rangeEnd] in
    // `count` equal slots. Another range re-projects the stored cells first.
    virtual void update(qint64 rangeBegin, qint64 rangeEnd, qint64 subBegin, qint64 subEnd,
                        const int *values, int count)
        = 0;
};
