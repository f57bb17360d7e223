#pragma once

// Whether a recorder has recordings after the last frame received: the one
// rule that playback and the export use when frames stop coming, from the
// recorder's range and from its recording map.
//
// A frame is not an instant: recorders count the last frame's own span (up
// to the next frame) as recorded, so their range may end a frame interval
// after it and their map may mark that interval. Recorded time within the
// last frame's span is therefore no "more recordings"; what counts is a
// recording that begins after it. The span is one and a half of the
// channel's frame intervals (TarnFrameInterval): a range or map that counts
// the last frame's own interval, with up to half an interval of jitter,
// ends there, while one more frame recorded (its own interval counted too)
// reaches past it, so a camera that records on at the present is read on at
// every rate, 30 pictures a second included. At least MinSpanMs (whole
// milliseconds) and at most MaxSpanMs; UnknownSpanMs while no interval is
// known.
//
// MaxSpanMs is one and a half MaxIntervalMs: the end of cameras that record
// one picture in 20 s or faster is found, whichever way their recorder
// counts the last picture's span. A slower camera's last picture is given no
// more than 30 s: a recorder that counts its whole span (its range or map
// ending more than 30 s after it) reads as having more recordings, so
// playback waits at the last picture (asking again at the recovery's growing
// interval) and the export ends after its bounds as incomplete, with every
// picture in its file. A longer span would pass over recordings that begin
// within it: the next picture of a camera that records one picture per
// event, the next clip after a short pause.
//
// Plain functions of values; safe from any thread.

#include "plugins/tarn/tarnarchiveprotocol.h"

#include <QtCore/QtGlobal>

#include <array>

// The frame interval of one channel, from the times of its pictures as they
// come (in one unit, whichever the caller uses): the middle one of the
// intervals between its last four pictures of different times (the least of
// two while only three came). One long interval among them, a pause in the
// recordings (a camera that records on motion, a clip that begins after a
// gap), does not pass for a slow rate; two in a row are the channel's rate
// now (a camera whose rate drops in its last pictures). Text events are no
// pictures: the caller leaves them out.
//
// Not thread-safe: its owner serialises the calls.
class TarnFrameInterval
{
public:
    // The intervals kept (between the last Intervals + 1 pictures).
    static constexpr int Intervals = 3;

    // A picture at `time`; one at or before the last picture's time adds
    // nothing.
    void add(qint64 time);
    // The interval, in the unit of the times; 0 while fewer than two
    // pictures came.
    qint64 interval() const;
    // The least of the intervals kept (0 while fewer than two pictures came):
    // the rate the last pictures came at before any pause among them. A
    // recorder that counts the last picture's span at that rate is told from
    // one that recorded more after a pause only where both agree.
    qint64 least() const;
    // A new reading (a seek elsewhere): its first picture begins no
    // interval; those known stay, as the channel's rate.
    void restart() { m_hasLast = false; }
    void reset() { *this = {}; }

private:
    qint64 m_last = 0;
    bool m_hasLast = false;
    std::array<qint64, Intervals> m_intervals{};
    int m_count = 0;
    int m_next = 0;
};

class TarnRecordingsAfter
{
public:
    using Recordings = TarnRecordingMap::Recordings;

    static constexpr qint64 MinSpanMs = 1;
    // The span in frame intervals: SpanHalfIntervals halves.
    static constexpr int SpanHalfIntervals = 3;
    // The slowest recording rate whose end is found: one picture in 20 s.
    static constexpr qint64 MaxIntervalMs = 20000;
    static constexpr qint64 MaxSpanMs = MaxIntervalMs * SpanHalfIntervals / 2;
    // While no interval is known (a single picture): a second, as for a
    // camera that records a picture a second or faster.
    static constexpr qint64 UnknownSpanMs = 1000;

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
    // that frame's own span, however long the recorder's cells are), or
    // when a marked cell that begins after `steadySpanMs` (the span at the
    // least of the last intervals; below 0: `spanMs`) follows an unmarked
    // cell after the last frame (a recording that begins after a gap: the
    // last frame's own span, as a recorder marks it, runs on unbroken from
    // that frame, so a clip after pauses is told from the span of a camera
    // whose rate dropped); None
    // when the cells cover the time after the span and none of them is
    // marked; Unknown for an invalid map, one without cells (it shows
    // nothing, which is not "nothing recorded"), one whose range runs
    // backwards, one that ends at or before the last frame (it says nothing
    // of what follows), or one whose range or covered part leaves out some
    // of the time after the span. Defined for any header a recorder may send (any
    // range, cells and covered part).
    static Recordings ofMap(const TarnRecordingMap &map, quint32 channelMask, qint64 lastMs,
                            qint64 spanMs, qint64 steadySpanMs = -1);
};
