#pragma once

// Whether a recorder has recordings after the last frame received: the one
// rule that playback and the export use when frames stop coming, from the
// recorder's range and from its recording map.
//
// A frame is not an instant: recorders count the last frame's own span (up
// to the next frame) as recorded, so their range may end a frame interval
// after it and their map may mark that interval. Recorded time within the
// last frame's span is therefore no "more recordings"; what counts is a
// recording that begins after it. The span is twice the interval between
// the last two frames of the channel (so a frame of jitter, or one frame
// more, is no reason to read on), at least MinSpanMs and at most MaxSpanMs;
// MaxSpanMs while no interval is known.
//
// Plain functions of values; safe from any thread.

#include "plugins/tarn/tarnarchiveprotocol.h"

#include <QtCore/QtGlobal>

class TarnRecordingsAfter
{
public:
    using Recordings = TarnRecordingMap::Recordings;

    static constexpr qint64 MinSpanMs = 100;
    static constexpr qint64 MaxSpanMs = 1000;
    static constexpr int SpanIntervals = 2;

    // The last frame's span for frames `intervalMs` apart (0 or below: unknown).
    static qint64 spanOf(qint64 intervalMs);

    // The recorder's range says that nothing begins after the last frame
    // (`lastMs`, with its span `spanMs`): it ends within that span, or before.
    // A range end of 0 or below (no recordings) says so too.
    static bool rangeEnds(qint64 lastMs, qint64 spanMs, qint64 rangeEndMs);

    // What a map of the time after the last frame says (its range beginning
    // just after `lastMs`, as TarnMapRequest::after asks it) about the
    // channels of `channelMask`: Some when a marked cell begins after the
    // last frame's span (a cell that begins within it may hold no more than
    // that frame's own span, however long the recorder's cells are); None
    // when the cells cover the time after the span and none of them is
    // marked; Unknown for an invalid map, or one whose covered part leaves
    // out some of the time after the span.
    static Recordings ofMap(const TarnRecordingMap &map, quint32 channelMask, qint64 lastMs,
                            qint64 spanMs);
};
