#pragma once

#include "core/app/qcorecallback.h"
#include "core/app/qcoretask.h"
#include "plugins/tarn/qtarnsocketclient.h"
#include "plugins/tarn/tarnframeparser.h"
#include "plugins/tarn/tarnrecordingsafter.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class IfTarnGetFramesMsg;
class IfTarnSeekMsg;
class QObjectProxyObserver;
class QTarnArchive;
class QTarnArchiveStream;

// The playback connection of one recorder and one stream index. It owns the
// archive media stream of that index, adds it to the archive reader's second
// aggregate and serves it: while the reader shows a time range it keeps a
// message socket to the recorder (base port + 1, or the relay at the base
// port), serves the stream's seek and frame requests that arrive through the
// reader object "object.tarnArchiveReader.<device>.<reader>.<stream>" and
// hands the recorder's replies and frames back to the stream.
//
// A range, seek or frame request that the recorder stops answering
// (QTarnLink's answer bound) is probed with the range request. A recorder
// that answers it is there, which says nothing about the data: a seek it has
// not answered is sent once more (unanswered again, the recorder counts as
// silent). For frames that stopped coming the probe's answer, the recorded
// range, is read: when it ends within the last frame's own span
// (TarnRecordingsAfter), the data end there at once; otherwise the map
// connection is asked whether a recording of the stream's channels begins
// after that span (QTarnArchiveConnectionMap::askRecordings), and none ends
// the data at once. The range and the map are asked at a stall's first
// bound and then with each recovery, at its growing interval; the bounds in
// between ask nothing (waitsUnasked). Frames that stop at the recorded end as last known (the
// live edge) are not waited for a bound (the range asks are): the range is
// asked every LiveEdgeDelayMs while the next picture may be there, by what
// the asks have found, until it is surely there by the recorder's present as
// its pictures show it, and then ever less often, down to once per frame
// interval (startLiveEdgeWatch). A range that has grown since the first of those
// answers, or past the last frame's span, has a new picture: the stream
// seeks on at once (QTarnArchiveStream::seekOn), counting no stall; so does
// a range that ends after the last frame but within its span (a recorder
// that counts the frame's own span, or one more picture of one that does
// not), once per last frame. A range within the span that has not grown
// after a frame interval, whose end is the last frame or whose seek on
// brought nothing, is the recorder's word that the recordings end there,
// once a camera that stopped can be told from one that slowed: not grown
// for LiveEdgeQuietMs and two frame intervals since the last picture came,
// or that picture long before the recorder's present as its pictures and
// ranges show it, whatever the viewer's wall clock says (liveEdgeEnds); a
// frame stall whose probe finds the range ending there is held to the same
// rule (onStall); a range
// past the steady span (the least interval's) is read with the map.
// Meanwhile, and while recordings follow, the archive side is
// busy: the frames are asked for again on the same connection
// (QTarnArchiveStream::recover, one recovery at a time): a seek to just after
// the last frame received, whose reply says whether anything comes after it;
// found, the frames go on from there, none twice and none skipped (also
// those that a superseded request brings late). The data end only where the
// recorder says so: its end marker (of the current seek), a seek reply that
// found nothing, its range or its map; never a stall. While
// StallBounds bounds in a row bring no new frame (the recorder answering),
// the stream reports its frames overdue (-5) once those received are played:
// the player waits for data, its other streams play on, and the tiles keep
// the last picture; the first new frame clears that. Only a recorder that
// does not answer the probe is silent: it fails the connection like a drop,
// it reconnects and the stream resumes after the last frame received, and
// once its frames are played the stream reports -4. Until the recorder
// answers again the tiles say that it does not answer, whatever the socket
// reports while reconnecting. A connection that fails before its login is answered (the
// recorder is away: refused, no answer, restarting) leaves the stream waiting
// for the recorder (-3), so that a playing player goes on once it is back, and
// the tiles say that the recorder is not available until a login is answered.
//
// Runs on the network thread: socket handlers, the reconnect task, the range
// subscription and the proxy observer's handlers. Owned by QTarnArchive.
class QTarnArchiveConnection2 : public QTarnSocketClient
{
public:
    // A seek sent longer than this after the last range request asks again.
    static constexpr qint64 RefreshIntervalMs = 3600000;
    // Bounds in a row without a new frame (the recorder answering the probe)
    // after which the stream's frames are overdue: it holds back no other
    // stream of the player.
    static constexpr int StallBounds = 2;
    // Times a seek is sent before its going unanswered (while the probe is
    // answered) counts as silence.
    static constexpr int SeekAsks = 2;
    // Frames that stop at the recorded end as last known (the live edge of a
    // camera that records on) are waited for this long before the range is
    // asked whether the recordings have grown; later asks follow at the
    // channel's frame interval, never closer than this.
    static constexpr qint64 LiveEdgeDelayMs = 1000;
    // The next picture of a camera at the live edge is asked for this long
    // after it is due (its recorder's clock and the viewer's agreeing), so
    // that its delay does not depend on when the last one arrived.
    static constexpr qint64 LiveEdgeMarginMs = 250;
    // Range asks of the live edge under way at most: a recorder that answers
    // seconds late is asked on meanwhile, so that a new picture is seen a
    // delay after it is there, not a delay after the ask before it came back.
    // Asks unanswered for an answer bound (lost, most likely) do not count:
    // a lost ask's reply is told from the others' only two bounds on, and
    // meanwhile the replies after it are matched to the asks before theirs,
    // so that asks already answered would seem under way. More than one
    // bound's asks (one a LiveEdgeDelayMs): a limit, never a pace.
    static constexpr int LiveEdgeAsksUnderWay = 32;
    // Seeks on per last frame that bring nothing new, at most: past them the
    // polls stop, and the answer bound (the probe, the range and the map)
    // tells whether the recordings of the stream's channels go on (a range
    // that grows by other cameras' recordings says nothing of these).
    static constexpr int LiveEdgeSeeks = 3;
    // A camera at the live edge is asked at least this often, so that a new
    // picture of a slow camera (or one whose rate dropped) is not left
    // waiting longer. A slower camera is asked more often than it records.
    static constexpr qint64 LiveEdgeMaxPollMs = 10000;
    // A camera whose range has not grown for this long and two of its frame
    // intervals since its last picture came (on the steady clock)
    // has stopped: one whose rate drops at the present, to one picture in
    // 20 s (TarnRecordingsAfter::MaxIntervalMs) or slower, has recorded more
    // by then, whatever the recorder's clock says. A rate not known yet
    // counts as MaxIntervalMs.
    static constexpr qint64 LiveEdgeQuietMs = 60000;
    // A last picture this long (and a frame interval, at least
    // MaxIntervalMs) before the recorder's present can be followed by
    // nothing more, whatever the camera's rate. The recorder's present is
    // known only as far as its pictures and ranges show it: at least the
    // steady clock less the least delay they came with (recorderBehind).
    static constexpr qint64 LiveEdgeStaleMs = 60000;

    QTarnArchiveConnection2(QTarnArchive *owner, int streamIndex, const QString &readerObjectName);
    ~QTarnArchiveConnection2() override;

    QTarnArchiveConnection2(const QTarnArchiveConnection2 &) = delete;
    QTarnArchiveConnection2 &operator=(const QTarnArchiveConnection2 &) = delete;

    // IfMsgSocketObserver
    void onStateChanged(int socketId, int state) override;

    void setChannelWanted(int channel, bool wanted);
    // Frame 1021: at once while logged in, else after the next accepted
    // login; every login sends the last size of each channel again.
    void sendPictureSize(int channel, const QSize &size);

    int streamIndex() const { return m_streamIndex; }
    QString readerObjectName() const { return m_readerObjectName; }
    QTarnArchiveStream *stream() const { return m_stream.get(); }

    // Test seam: the viewer's wall clock (milliseconds since 1970), which
    // times the range refresh. The live edge reads it once, when set (and at
    // construction), to place the connection's own steady clock: the wall
    // clock may be set or stepped while playing (NTP, a user), and only the
    // steady clock and what the recorder shows time the live edge and the
    // end of the recordings.
    void setClock(std::function<qint64()> clock);
    // Test seam: LiveEdgeDelayMs (at least 1). The connection's steady clock
    // runs LiveEdgeDelayMs / ms times as fast from now on, and every wait of
    // the live edge scales with it, for a recorder whose clock runs fast.
    void setLiveEdgeDelay(qint64 ms);
    // Test seam: LiveEdgeQuietMs (at least 1), on the steady clock.
    void setLiveEdgeQuiet(qint64 ms) { m_liveEdgeQuietMs = qMax<qint64>(1, ms); }

private:
    // QTarnSocketClient
    void reconnect() override;
    void onLoginReply(const char *data, int length) override;
    void onLoggedInFrame(int type, const char *data, int length) override;
    void onProbeAnswered() override;
    // QTarnLink: a bound of a recovery whose turn has not come passes
    // unasked (no probe, no range, no map), and counts for the stall.
    bool waitsUnasked() override;
    // QTarnSocketClient: the range, and at the live edge a seek on too.
    bool sendProbe() override;

    void onRangeChanged();
    void openSocket();
    void closeSocket();
    void logState();

    void onRange(const char *data, int length);
    void onSeekReply(const char *data, int length);
    void onFrames(const char *data, int length);

    // Whether the stream's seek counter has moved on past `requestId`'s.
    bool superseded(qint32 requestId) const;
    void onSeek(int observerId, IfTarnSeekMsg *msg);
    void onGetFrames(int observerId, IfTarnGetFramesMsg *msg);

    void sendPictureSizes();
    // The tiles' text: the state text, or while the recorder is away that it
    // is not available and the connection waits for it.
    QString statusText() const;
    // Shows `text` on the tiles of the stream index.
    void pushStatusText(const QString &text);
    // A reply or frame arrived: the answer bound goes on while anything is
    // still awaited; the first answer after a time-out ends the silence and
    // clears the tiles' text.
    void onAnswer();
    // Whether the stream's frames are overdue follows the stream's stall
    // count (no silence, no text: the recorder answers).
    void updateStall();
    // Frames stopped and the recorder answered the probe with its range
    // (`recordedEnd`, milliseconds; 0 when it has none): ends the data where
    // the recorder says nothing is recorded after the last frame, otherwise
    // recovers (one recovery at a time), asks the map with the recovery and
    // waits another bound. Bounds between two recoveries ask nothing
    // (waitsUnasked): the range and the map are asked at the recovery's
    // growing interval.
    void onStall(qint64 recordedEnd);
    // The recorder said that nothing is recorded after `last` on the
    // stream's channels.
    void endRecorded(qint64 last);
    // A recovering stream awaits its frames as much as a request does, and
    // a watched live edge an answer from the last one on.
    bool awaitsAnswer() const;
    // A frame arrived: when it is a new last frame at the recorded end as
    // last known (nothing begins after its span by the range), the live edge
    // is watched (startLiveEdgeWatch); otherwise the watch ends.
    void watchLiveEdge();
    // Asks the range about the last frame: every LiveEdgeDelayMs from when
    // the next picture may be there by what the asks have found (at once
    // while that is not known) until it is surely there by what the pictures
    // have shown (m_liveEdgeDueAt), then backing off, twice the wait each
    // time, to once per frame interval (liveEdgePollInterval).
    void startLiveEdgeWatch();
    // The watch ends (a newer frame elsewhere, a seek, a recovery): frames
    // still awaited are bounded again.
    void stopLiveEdgeWatch();
    // The live edge is watched: the frames the last request still owes are
    // not awaited (a camera records at its own rate); an answer to the
    // watch's asks is, from the last answer on.
    bool watchingLiveEdge() const { return m_liveEdgeTask.isSet(); }
    // The task runs `clockMs` on the steady clock from now.
    void startLiveEdgeTask(qint64 clockMs);
    // No new frame since: the range is asked (no stall, no recovery), also
    // while earlier asks are under way, and asked again as
    // startLiveEdgeWatch says.
    void onLiveEdgeTask();
    // The range request just sent asks about the last frame: it joins the
    // asks under way.
    void noteLiveEdgeAsk();
    // The wait between two asks once the next picture is overdue: the last
    // frame's interval, LiveEdgeDelayMs to LiveEdgeMaxPollMs (steady clock).
    qint64 liveEdgePollInterval();
    // Seeks on from just after the last frame, up to LiveEdgeSeeks times per
    // last frame; past that the polls stop. One not `counted` (the answer
    // bound's probe) neither counts nor stops them.
    void seekOnAtLiveEdge(bool counted = true);
    // Its answer (to the ask sent at `sentAt`): a new picture (the range grown since the first
    // answer, or past the last frame's span; or a range after the last frame within its span, once)
    // seeks on from just after the last frame; a range that has not grown in a frame interval and
    // has nothing after the last frame (its end there, or a seek on that brought nothing) ends the
    // data.
    void onLiveEdgeRange(qint64 recordedEnd, qint64 sentAt);
    // Whether `requestId` (a seek's or its frame request's) is the live
    // edge's last seek on.
    bool isLiveEdgeSeekOn(qint32 requestId) const;
    // A seek on from the last frame is awaited: it brings what the range had
    // shown when it was sought.
    bool seekingOnAtLiveEdge() const;
    // Whether a range that shows nothing more after the last frame may end
    // the data now: the last picture lies long before the recorder's present
    // as its pictures and ranges show it, or the range has not grown for
    // LiveEdgeQuietMs and two frame intervals since the last picture came
    // (steady clock).
    bool liveEdgeEnds();
    // A picture or range end of the recorder's time came: the recorder's
    // clock is at least that time now, so it lies at most the steady clock
    // less that time behind the steady clock (times more than a day off are
    // no measure).
    void noteRecorderTime(qint64 recorderMs, qint64 earlyMs);
    // The recorder's clock is at most `behind` behind the steady clock.
    void noteBehindAtMost(qint64 behind);
    // The recorder's present by the steady clock, as its pictures and
    // ranges show it (the steady clock while nothing came).
    qint64 recorderNow() const;
    // The connection's steady clock (milliseconds; placed at the wall clock
    // when set): it never steps.
    qint64 now() const;
    // The first new picture after the live edge's asks: what they found, or
    // found nothing, says when a picture of `time` was there to be asked for.
    // The bounds narrow down the next picture's due time; where they cross
    // (the recorder now writes its pictures later, or sooner: its clock was
    // set) the newer word holds.
    void noteLiveEdgeFound(qint64 time);

    const int m_streamIndex;
    const QString m_readerObjectName;
    QTarnArchive *const m_owner; // not owned
    std::unique_ptr<QObjectProxyObserver> m_proxyObserver;
    std::unique_ptr<QTarnArchiveStream> m_stream;
    QCoreCallback m_callbacks;
    qint64 m_lastRefresh = 0;
    TarnFrameParser m_parser;
    std::function<qint64()> m_clock;
    // The steady clock: now() is m_steadyBase plus the time since the timer
    // started, at the delay seam's rate.
    qint64 m_steadyBase = 0;
    QElapsedTimer m_steadyTimer;
    // The picture size last asked for, by channel.
    QMap<int, QSize> m_pictureSizes;
    // What the recorder still owes: the reply to the last seek, the frames of
    // the last frame request (up to number m_framesCount - 1). A seek voids
    // what an earlier request still owed, a request what the one before owed.
    bool m_seekAwaited = false;
    qint32 m_seekId = 0;
    // The last seek as sent, for asking it again, and how often it was sent.
    QByteArray m_seekBody;
    int m_seekAsks = 0;
    // Frames have not come for StallBounds bounds: they are overdue.
    bool m_stalled = false;
    bool m_framesAwaited = false;
    qint32 m_framesId = 0;
    qint32 m_framesCount = 0;
    // The recorder stopped answering: the tiles say so until it answers again.
    bool m_unanswered = false;
    // The probe of stopped frames was answered: its range reply decides.
    bool m_stallAnswered = false;
    // The error of a connection that failed before its login was answered;
    // empty once a login is answered.
    QString m_awayReason;
    // The live edge: the task, its delay, the last frame it watches, the
    // range end of the first answer since that frame (0: none yet) and the
    // seeks on since that frame.
    QCoreTask m_liveEdgeTask;
    qint64 m_liveEdgeDelayMs = LiveEdgeDelayMs;
    qint64 m_liveEdgeQuietMs = LiveEdgeQuietMs;
    qint64 m_liveEdgeLast = 0;
    qint64 m_liveEdgeBase = 0;
    int m_liveEdgeSeeks = 0;
    // The request id of the last seek on (its reading is the live edge's).
    qint32 m_liveEdgeSeekId = 0;
    bool m_liveEdgeSeeking = false;
    // When the last frame came (steady clock; 0: none), and whether the map
    // was asked about it.
    qint64 m_liveEdgeArrivedAt = 0;
    bool m_liveEdgeMapAsked = false;
    // The watch began before any range was known.
    bool m_liveEdgeRangeUnknown = false;
    // The live edge's range asks under way: the range request's number on
    // the socket (rangeRequestsSent), the last frame asked about and when
    // (steady clock, and the answer bound's clock).
    struct LiveEdgeAsk
    {
        int number = 0;
        qint64 last = 0;
        qint64 sentAt = 0;
        qint64 sentClock = 0;
    };
    std::deque<LiveEdgeAsk> m_liveEdgeAsks;
    // The last frame the last seek on went on from, and the range end it was
    // sought for.
    qint64 m_liveEdgeSeekFrom = 0;
    qint64 m_liveEdgeSeekOnEnd = 0;
    // The least of the steady clock less the recorder's time of a picture
    // or range as it came, since the login (none: nothing came yet). The
    // recorder's clock and the viewer's may be minutes or hours apart (a
    // recorder in another zone, or whose clock was never set).
    std::optional<qint64> m_recorderBehind;
    // The greatest steady clock less a picture's time at which an ask of
    // the live edge found it not there yet (none: no such ask).
    std::optional<qint64> m_pictureAfterLeast;
    // The steady clock when the last ask that found nothing new went out,
    // and when the answer came of one that found a new picture (0: none
    // since the last picture).
    qint64 m_liveEdgeMissSent = 0;
    qint64 m_liveEdgeHitAnswered = 0;
    // When the ask went out whose answer started the last seek on (0: none).
    qint64 m_liveEdgeSeekOnSent = 0;
    // The steady clock's times of the asks about the last frame: from when
    // they come every LiveEdgeDelayMs, until when, and when the next picture
    // is surely there to be asked for (0: not known); then the wait between
    // two asks doubles up to the poll interval (m_liveEdgeGap).
    qint64 m_liveEdgeQuickFrom = 0;
    qint64 m_liveEdgeQuickUntil = 0;
    qint64 m_liveEdgeDueAt = 0;
    qint64 m_liveEdgeGap = 0;
};
