#pragma once

// The recorder's archive for the simulated recorder: a list of recorded
// frames that the archive connections play. Add it to a TarnSim as an
// extension before the simulator starts.
//
// Served frames:
// - on sessions that logged in with frame 20 (or the relay record with flag 0):
//   26 -> 27 (the recorded range), 1001 -> 1002 (the seek), 1003 -> that many
//   1004 frames of the seek's channels from the seek's starting point on
//   (fewer at the end of the seek's recordings, and then, with the end marker
//   on, a 1004 frame of time 0 that says that nothing more comes);
// - on sessions that logged in with flag 0xC0: 16 -> 17 (the recording map of
//   the asked range, or of the range setMapRange makes of it, 1500 cells), and
//   26 -> 27 as on the others.
// Frames 1000, 15 and 1021 only appear in the simulator's frame record.
//
// A seek starts at the latest key frame of the seek's channels at or before the
// seek time (the first frame after it when there is none), so a player sees
// the frames up to the seek time first, as a recorder sends them. In a loop
// whose cameras record at different rates it starts at the earliest of the
// seek channels' latest key pictures, so that each channel begins at one.
//
// In place of the stored recordings the archive can play a loop: a short
// picture sequence repeated on several channels from a start time up to the
// clock's time, made frame by frame as it is asked for, so that hours of
// recordings take no memory and the recording grows while the simulator runs.
//
// Threading: configuration calls are safe from any thread; the frames are
// served on the simulator's thread.

#include "tools/tarnsim/tarnsim.h"

#include "plugins/tarn/tarnarchiveprotocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QStringList>

#include <array>
#include <functional>
#include <map>
#include <limits>
#include <optional>

class TarnSimArchive final : public TarnSimExtension
{
public:
    struct Recording
    {
        int channel = 0;
        qint64 timeMs = 0; // milliseconds since 1970 UTC
        qint32 kind = 0; // TarnArchiveFrameHeader::Kind, 0 for a delta frame
        QByteArray payload; // the media part followed by the metadata block
        qint32 metaLength = 0;
    };

    struct Picture
    {
        QByteArray coded;
        bool key = false;
    };

    // The longest wait of an open request before the clock is looked at again.
    static constexpr qint64 OpenRequestLookMs = 100;

    TarnSimArchive();

    // A coded picture on `channel` at `timeMs` (key frames of kind 1).
    void addPicture(int channel, qint64 timeMs, bool key, const QByteArray &coded = {},
                    const QStringList &metadata = {}, int format = 5, int width = 320,
                    int height = 240);
    // A frame as given; recordings stay sorted by time (stable).
    void addRecording(const Recording &recording);
    void clearRecordings();

    // Records `pictures` (coded in `format`, `width` x `height`) on every
    // channel of `channelMask`, one every `periodMs` from `beginMs` on,
    // starting over after the last, up to the clock's time. While a loop is
    // set it takes the stored recordings' place in the range, maps, seeks
    // and frame requests. No pictures or no channel clear the loop.
    void setLoop(quint32 channelMask, const QList<Picture> &pictures, int format, int width,
                 int height, qint64 beginMs, int periodMs);
    // A recent archive: setLoop from `hours` before now on, this archive
    // added to `sim` (before its start), and `sim` reporting `liveMask` as
    // live and `channelMask` as recorded cameras. `onLoopGrid` moves the
    // begin back to a whole number of loops since 1970, so that a simulator
    // restarted with the same loop serves the same pictures at the same
    // times, as a recorder keeps its recordings across a restart (the
    // tarnsim program). Returns the loop's begin (milliseconds since 1970
    // UTC).
    qint64 serveRecentLoop(TarnSim &sim, quint32 liveMask, quint32 channelMask,
                           const QList<Picture> &pictures, int format, int width, int height,
                           int periodMs, int hours, bool onLoopGrid = false);
    // Test seam: the time (milliseconds since 1970) up to which the loop is
    // recorded; the wall clock by default.
    void setClock(std::function<qint64()> clock);
    // The loop's recordings of `channel` end at `endMs` (milliseconds since
    // 1970; 0: they go on with the others): its pictures after it are not
    // served, and the recording map shows none of them, though the
    // recorder's range goes on with the other channels.
    void setLoopChannelEnd(int channel, qint64 endMs);

    // The loop's rate drops: its pictures come at its period up to
    // `lastFastMs` (the last one at or before it) and then one every
    // `periodMs` after that last one, on every channel, as for a camera that
    // records fast on motion and slowly otherwise. 0: one rate throughout.
    void setLoopSlowAfter(qint64 lastFastMs, int periodMs);

    // The loop's recordings of `channel` begin at `beginMs` (milliseconds
    // since 1970; 0: with the others): its pictures before it are not
    // served nor mapped, as for a camera that began recording later.
    void setLoopChannelBegin(int channel, qint64 beginMs);

    // Camera `channel` of the loop records one picture every `periodMs` (0:
    // at the loop's period), as cameras of one recorder set to different
    // rates: a whole number of the loop's periods (rounded down, at least
    // one), every that many of the loop's times from its begin on, and the
    // camera's n-th picture is the sequence's n-th, so that each camera runs
    // through the sequence (and its key pictures) at its own pace. Kept for
    // the next loop too; set before serveRecentLoop, whose grid it widens.
    void setLoopChannelPeriod(int channel, int periodMs);

    // An archive side that is busy or stuck while the recorder answers: once
    // a playback or export session has been sent `afterFrames` archive
    // frames, the archive frames it is to be sent next are held for
    // `holdMs` and then sent, in order (a negative `holdMs`: until
    // endHolds), while range requests and seeks are answered at once as
    // always. Frames asked for after the hold go out as usual. One hold per
    // session; 0 frames (the default) holds nothing.
    void setHold(int afterFrames, int holdMs);
    // Ends the holds of a negative `holdMs` (those begun later end at once),
    // so that a test lets them go once it has seen them.
    void endHolds();
    // Holds of setHold ended so far, on every session; a frame sent to the
    // session afterwards reaches it after the held ones.
    int holdsEnded() const;

    // A slow region of the archive side (a slow disk spot) while the recorder
    // answers: a playback or export session's reading stops before the first
    // frame at or after `timeMs` (of the session's seek channels), the frame
    // request under way and any asked for meanwhile wait for `holdMs`, and
    // then the reading goes on from there for them, in order. After a seek
    // the reading holds again there, up to `times` holds per session in all
    // (0 ends the region). A seek during a hold abandons the held reading
    // (its requests get nothing more), unless `answerLate`: then the held
    // requests are answered when the hold ends, under their own request ids,
    // from wherever the later seek has put the reading on.
    // A negative `holdMs` holds until releaseSlowHolds.
    void setSlowRegion(qint64 timeMs, int holdMs, int times, bool answerLate = false);
    // Holds of the slow region begun so far, on every session.
    int slowHolds() const;
    // Ends the slow region's holds under way that wait for it (a negative
    // `holdMs`), on every session; the holds begun later wait for the next.
    void releaseSlowHolds();
    // The slow region's reading holds after `frames` frames of its first
    // millisecond (`timeMs` of setSlowRegion) rather than before them (0, the
    // default): a hold between frames that share a millisecond.
    void setSlowRegionWithin(int frames);
    // With answerLate: the held requests are answered, once the hold ends,
    // from where their own reading held (as a recorder whose readings run
    // apart), not from where the later seek has put the reading on (off by
    // default). Without a seek during the hold they go on as always.
    void setLateFromHeldReading(bool own);

    // A second frame of one millisecond in the loop: each channel's picture
    // at `timeMs` (milliseconds since 1970) comes with a text event of
    // `text` or, when `text` is empty, with the same picture once more;
    // before it when `first`, after it otherwise. `timeMs` 0 ends it.
    void setLoopCompanion(qint64 timeMs, const QString &text, bool first);
    // The loop's clock stands still at `timeMs` (milliseconds since 1970)
    // for `frames` pictures: each channel's picture there is followed by the
    // `frames - 1` pictures after it in the sequence, all at that time and
    // each different (trailing zero bytes); the loop goes on at its own
    // times after them. `frames` below 2 ends it.
    void setLoopStandstill(qint64 timeMs, int frames);

    // The seek reply names the time asked for rather than the time of the
    // seek's first frame (the key frame at or before it), whenever the seek
    // found recordings, as some recorders answer (off by default).
    void setSeekReplyNamesTimeAsked(bool named);

    // The first frame request after a session's `seek`-th seek (1 for its
    // first) gets no answer, as if lost, while everything else is answered
    // (0, the default: none).
    void setLoseRequestAfterSeek(int seek);

    // The range of frame 27; without one, that of the recordings.
    void setRange(qint64 beginMs, qint64 endMs);

    // The recording map sent for every request: the decoded cells of the three
    // arrays (bit i for channel i). Without one the map is made from the
    // recordings: a channel's bit in array 1 for every cell that holds one of
    // its frames.
    void setMapCells(const QList<qint32> &cells1, const QList<qint32> &cells2,
                     const QList<qint32> &cells3);
    // The map is made from the recordings again.
    void clearMapCells();
    // The covered part of the range as a fraction 0..1 from its begin (default 1).
    void setMapCoverage(double fraction);
    // Replaces the flags word of the map reply (default bit 31 only).
    void setMapFlags(quint32 flags);
    // Map replies hold no cells (three empty arrays; the flags as set, valid
    // by default), as from a recorder that answers a map it has not made.
    // Off by default.
    void setMapsWithoutCells(bool empty);
    // Map replies go out this long after their request (default 0), as from
    // a recorder that takes long to make a map.
    void setMapDelay(int ms);
    // Range, seek and map replies go out this long after their request
    // (default 0; a map's after its own delay too), telling what the
    // recorder had when asked, as from a recorder slow to answer; frames go
    // out as always. Takes effect for the requests that come after it.
    void setAnswerDelay(int ms);
    // Range replies of playback sessions go out this long later still
    // (default 0), telling what the recorder had when asked, while seeks,
    // maps and frames are answered as set above: a recorder whose range
    // question alone is slow.
    void setRangeDelay(int ms);
    // Every `every`-th range request of a playback session gets no answer
    // (counted over all sessions; 0, the default: none), as a recorder that
    // loses one now and then while it answers the rest.
    void setLoseRangeRequestsEvery(int every);
    // The next `count` range requests of playback sessions get no answer.
    void loseRangeRequests(int count);
    // Range replies of playback sessions go out twice (off by default).
    void setRangeRepliesTwice(bool twice);
    // Range requests of playback sessions received, answered or not.
    int rangeRequestsReceived() const;
    // The next `count` map requests get no answer, as if lost, while
    // everything else is answered (default 0).
    void setLoseMapRequests(int count);
    // The range a map reply names (and maps, its covered part too): the one
    // asked for (the default), that range widened to whole seconds, or that
    // range with its end clipped to the recordings' (the recorded range as
    // the range request tells it), as recorders answer that do not echo the
    // range asked for.
    enum class MapRange { AsAsked, WholeSeconds, ClippedToRecordings };
    void setMapRange(MapRange range);
    // When off, requests get no answer (default on).
    void setAnswerMaps(bool answer);
    void setAnswerSeeks(bool answer);
    void setAnswerFrameRequests(bool answer);
    // Drops a playback connection once it has been sent `frames` archive
    // frames (0, the default: never), as a connection that keeps dropping
    // would: a frame header no viewer accepts follows the last frame, so that
    // every frame sent before arrives, and the session gets nothing more.
    void setDropEvery(int frames);
    // Archive frames sent so far, on every session.
    int framesSent() const;
    // The frames at `timeMs` (every channel; stored ones without metadata or
    // the loop's) go out with `padBytes` zero bytes after their picture, in
    // `pieces` parts `intervalMs` apart: a large frame over a thin link.
    // `pieces` 0 ends it.
    void setSlowFrame(qint64 timeMs, int padBytes, int pieces, int intervalMs);

    // The end marker: a frame request that reaches the end of the recordings
    // (or of the loop's recording) with frames still to give gets, after
    // the frames there are, a frame header without payload whose time is 0,
    // as a recorder ends its data. Off by default: the request gets only the
    // frames there are.
    void setEndMarker(bool send);
    // Puts a text event cut short inside its 4-byte prefix (2 bytes of media
    // part) after every `frames` archive frames a session is sent (0, the
    // default: none). It takes the time and channel of the frame before it
    // and counts as one of the request's frames, as a stored event would.
    void setShortTextEvery(int frames);

    // Each frame is recorded for `ms` after its time (0, the default: an
    // instant), as a recorder that counts a frame's own span: the range ends
    // `ms` after the last frame (the loop's or the stored recordings'), and
    // the map made from the recordings marks every cell that the span of one
    // of a channel's frames reaches into. Frames are served as always (no
    // end marker unless setEndMarker).
    void setFrameSpan(int ms);

    // A frame request of the loop that reaches the recorded end with frames
    // still to give is kept open: the frames are sent as they are recorded
    // (the clock is looked at every loop period, at most OpenRequestLookMs
    // apart) until the request has its
    // count or the session seeks or asks again, as a recorder that serves
    // its live edge. Off by default: the request gets what there is.
    void setOpenRequestsAtLiveEdge(bool open);

    // The cells the map is made of for a range (recordings or set cells).
    QList<qint32> mapCells(int array, qint64 beginMs, qint64 endMs) const;

    // TarnSimExtension
    void onFrame(TarnSimSession &session, int type, const QByteArray &body) override;
    void onClosed(TarnSimSession &session) override;

private:
    struct Cursor
    {
        qsizetype next = 0; // index into the recordings
        quint32 mask = 0;
        qint64 step = 0; // the loop's picture number
        int channel = 0; // the next channel to look at in that step
        int sinceText = 0; // frames sent since the last short text event
        int part = 0; // frames sent of a loop picture's millisecond (companion, standstill)
        int atStop = 0; // frames of the slow region's first millisecond read since the seek
        int seeks = 0; // of the session
        int requestsSinceSeek = 0;
    };

    struct Companion
    {
        qint64 timeMs = 0;
        QString text; // empty: the picture once more
        bool first = false;
    };

    struct Loop
    {
        quint32 mask = 0;
        QList<QByteArray> payloads; // media parts
        QList<int> keys; // numbers of the key pictures, ascending
        qint64 beginMs = 0;
        qint64 periodMs = 1;
        std::array<qint64, 32> channelEnd{}; // 0: no end of its own
        std::array<qint64, 32> channelBegin{}; // 0: no begin of its own
        std::array<qint64, 32> channelSteps{}; // steps per picture, 0 as 1
        // Steps from slowStep on come slowPeriodMs apart (setLoopSlowAfter).
        qint64 slowStep = std::numeric_limits<qint64>::max();
        qint64 slowPeriodMs = 1;
    };

    struct SlowFrame
    {
        qint64 timeMs = 0;
        int padBytes = 0;
        int pieces = 0;
        int intervalMs = 0;
    };

    struct SlowRegion
    {
        qint64 timeMs = 0;
        int holdMs = 0;
        int times = 0;
        bool answerLate = false;
    };

    // A session's reading at the slow region.
    struct SlowRead
    {
        int holds = 0; // begun so far
        bool passed = false; // read past the region since the last seek
        bool holding = false;
        // The held reading, and whether a seek came during the hold.
        Cursor heldCursor;
        bool sought = false;
        int heldBeforeSeek = 0; // requests held when it came
        quint64 generation = 0; // of the hold under way
        // Requests waiting, with the number of their next frame.
        QList<std::pair<TarnArchiveFrameRequest, qint32>> held;
    };

    struct Hold
    {
        int sent = 0; // archive frames sent before the hold
        bool holding = false;
        bool over = false;
        QList<QByteArray> held;
    };

    void onSeek(TarnSimSession &session, const QByteArray &body);
    // An answer goes out `delayMs` late (at once without a delay), never
    // before one of its kind the session was sent earlier.
    void sendAnswer(TarnSimSession &session, int delayMs, int type, const QByteArray &body);
    // Sends `frame` (an archive frame) or holds it (setHold).
    void sendOrHold(TarnSimSession &session, const QByteArray &frame, int pieces, int intervalMs);
    void endHold(TarnSimSession &session);
    // A hold of a negative `holdMs`: ends once endHolds was called.
    void awaitHoldsEnd(TarnSimSession &session);
    void onFrameRequest(TarnSimSession &session, const QByteArray &body);
    // Reads `request` from the session's cursor on, its frames numbered from
    // `firstNumber`, and sends them; `mayHold`: the reading stops at the slow
    // region (setSlowRegion) and the rest of the request waits there.
    // `from`: the reading to serve from instead of the session's (its held
    // reading).
    void serveRequest(TarnSimSession &session, const TarnArchiveFrameRequest &request,
                      qint32 firstNumber, bool mayHold, Cursor *from = nullptr);
    // Whether the reading stops at a frame at `timeMs` (the slow region at
    // `stopMs`, 0: none); counts the frames of the region's millisecond.
    bool stopsAt(Cursor &cursor, qint64 timeMs, qint64 stopMs) const;
    void countRead(Cursor &cursor, qint64 timeMs) const;
    // The slow region's hold of a session ends (unless a seek abandoned it:
    // `generation` is older).
    void endSlowHold(TarnSimSession &session, quint64 generation);
    // A hold that waits for releaseSlowHolds ends once the releases counted
    // have passed `released`.
    void awaitSlowRelease(TarnSimSession &session, quint64 generation, int released);
    // An open request at the live edge goes on (unless the session sought or
    // asked again since: `generation` is older).
    void serveOpenRequest(TarnSimSession &session, const TarnArchiveFrameRequest &request,
                          qint32 next, quint64 generation);
    void onMapRequest(TarnSimSession &session, const QByteArray &body);
    // The recorded range the range request tells, in ticks ({0, 0} when
    // nothing is recorded); called under m_lock.
    TarnArchiveRange recordedRange() const;
    // The loop's side, called under m_lock with a loop set.
    // The last recorded step by the clock (-1 before the loop's begin).
    qint64 lastStep() const;
    // The time of the loop's step, the last step at or before a time (-1
    // before the loop) and the first at or after it; the period that the
    // step's picture is recorded at.
    qint64 timeOfStep(qint64 step) const;
    qint64 stepAtOrBefore(qint64 timeMs) const;
    qint64 stepAtOrAfter(qint64 timeMs) const;
    qint64 periodAt(qint64 step) const;
    // The last recorded step of any channel of `mask` (-1 when none).
    qint64 lastStepOf(quint32 mask) const;
    // Whether `channel` has a picture at `step`.
    bool recordedAt(int channel, qint64 step) const;
    // Steps from one picture of `channel` to its next (setLoopChannelPeriod).
    qint64 stepsPerPicture(int channel) const;
    // The latest step at or before `step` at which `channel` records a key
    // picture; -1 when there is none.
    qint64 keyStepAtOrBefore(int channel, qint64 step) const;
    QList<qint32> loopCells(qint64 beginMs, qint64 endMs) const;
    // Puts the cursor on the seek's first frame and sets the reply's position.
    void seekLoop(Cursor &cursor, qint64 timeMs, TarnArchiveSeekReply &reply) const;
    // Up to the request's count of frames from the cursor on, as frames 1004
    // numbered on from `number`; none at or after `stopMs` (0: no stop).
    // True when the reading stopped there.
    bool readLoop(Cursor &cursor, const TarnArchiveFrameRequest &request, qint32 &number,
                  qint64 stopMs, QList<QByteArray> &frames) const;
    // Appends the frame of `header` and `payload` and, when one is due after
    // it and the request has room, a short text event; `number` counts both.
    void appendFrame(Cursor &cursor, const TarnArchiveFrameRequest &request,
                     TarnArchiveFrameHeader header, const QByteArray &payload, qint32 &number,
                     QList<QByteArray> &frames) const;

    mutable QMutex m_lock;
    QList<Recording> m_recordings; // by time
    std::optional<std::pair<qint64, qint64>> m_range;
    std::optional<std::array<QList<qint32>, 3>> m_mapCells;
    double m_coverage = 1.0;
    quint32 m_mapFlags = TarnRecordingMap::FlagValid;
    bool m_mapsWithoutCells = false;
    bool m_answerMaps = true;
    int m_mapDelayMs = 0;
    int m_answerDelayMs = 0;
    int m_rangeDelayMs = 0;
    int m_loseRangeEvery = 0;
    int m_loseRanges = 0;
    int m_rangeRequests = 0; // of playback sessions
    bool m_rangeTwice = false;
    // By session id and answer type: when its last answer goes out (m_steady).
    std::map<std::pair<int, int>, qint64> m_answerDue;
    QElapsedTimer m_steady;
    MapRange m_mapRange = MapRange::AsAsked;
    bool m_answerSeeks = true;
    bool m_answerFrameRequests = true;
    std::map<int, Cursor> m_cursors; // by session id
    int m_dropEvery = 0;
    std::map<int, int> m_sentBySession; // archive frames, while dropping
    int m_framesSent = 0;
    bool m_endMarker = false;
    int m_shortTextEvery = 0;
    std::optional<Loop> m_loop;
    std::array<qint64, 32> m_channelEnds{}; // kept for the next loop too
    std::array<qint64, 32> m_channelBegins{}; // the same
    std::array<int, 32> m_channelPeriods{}; // ms, 0: the loop's; the same
    int m_holdAfter = 0;
    int m_holdMs = 0;
    bool m_holdsEndCalled = false;
    int m_holdsEnded = 0;
    std::map<int, Hold> m_holds; // by session id
    int m_loseMapRequests = 0;
    std::optional<SlowRegion> m_slowRegion;
    int m_slowWithin = 0;
    bool m_lateFromHeld = false;
    std::optional<Companion> m_companion;
    std::optional<std::pair<qint64, int>> m_standstill; // time, frames
    int m_loseAfterSeek = 0;
    bool m_replyNamesTimeAsked = false;
    std::map<int, SlowRead> m_slowReads; // by session id
    int m_slowHolds = 0;
    int m_slowReleases = 0;
    std::optional<SlowFrame> m_slowFrame;
    std::function<qint64()> m_clock;
    int m_frameSpanMs = 0;
    bool m_openAtLiveEdge = false;
    // By session id: the generation of its open request at the live edge
    // (a seek or a new request moves it on).
    std::map<int, quint64> m_openRequests;
};
