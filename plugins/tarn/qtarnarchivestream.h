#pragma once

#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"
#include "core/objects/ifmediastream.h"
#include "core/objects/ifobjectproxy.h"
#include "plugins/tarn/tarnrecordingsafter.h"
#include "plugins/tarn/tarnrecoveryschedule.h"
#include "plugins/tarn/tarnresendfilter.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <array>
#include <deque>
#include <vector>

class IfFrame;
class QTarnArchive;

// The archive media stream of one recorder and one stream index: it plays the
// recordings of every channel whose archive tiles want this stream index.
// The core archive reader's aggregate seeks it and plays it frame by frame;
// the stream asks its playback connection for seeks and frames with
// QTarnSeekMsg and QTarnGetFramesMsg sent through the reader object proxy, and
// the connection answers by calling onSeekReply, onFrame and endOfData.
//
// Request ids: (seek counter << 16) | request number. A reply belongs to the
// current seek when its upper 16 bits match the seek counter. Replies of an
// older seek are dropped, but for frames of the stream's own last seek and
// the recoveries since (the same position) that are new to their channel,
// and for frames of earlier requests that the recorder sends from the reading
// the stream's own last seek started (see onFrame).
//
// Threading: used from the archive player's thread (through the aggregate),
// the network thread (the connection and the reseek task) and the core
// task-scheduler thread; one recursive lock serialises every operation. The
// aggregate's observer face only queues work, so it is called under the lock.
// Lifetime: owned by its playback connection, which removes it from the
// reader before deleting it; destroyed on the network thread.
//
// Lifecycle. The connection (Link) is Down (before the first login, or a
// login refused), Connected, Reconnecting (a serving connection failed) or
// Away (its reconnect found the recorder away). The data are not sought,
// awaited (0; -5 overdue, -4 silent), playing (a queue), playing out before
// an end (the queue, then -1) or ended (-1). What each event does, by state
// (setLink, seek and the end handlers carry it out):
//   - a seek: connected, it is sent (awaited, whatever the data were);
//     down, reconnecting or away, the position is kept and the next login
//     seeks to the player's position at that login (reseek): the stream
//     waits as its link says (-2, 0/-4, -3), never ended. An end is left
//     only by a seek (the player's Play after an end seeks), a change of
//     channels or frames that come after it.
//   - a drop (Reconnecting): the queue plays on; awaited once it has played,
//     and the next login resumes after the last frame received. Data that
//     end after the queue play it out, then -1; ended data stay ended.
//   - the recorder away (Away): the queue goes and the stream waits for the
//     recorder (-3); the next login seeks back to the position, showing
//     nothing up to it twice. A queue that the data end after is kept and
//     plays out (it needs no recorder), then -1; ended data stay ended.
//   - a login back (Connected): resumes, seeks back to the position the
//     tiles show or seeks to a position sought meanwhile (after
//     ReseekDelayMs); ended data ask nothing. Whatever the data and the
//     player do, every channel told a text since its last item shows that
//     item again after the texts of the reconnect (the rule below).
//   - an end marker, a seek reply that found nothing, a range that ends
//     (endRecorded): the queue plays, then -1. They come only while
//     connected. At -1 the rule below shows what a text covered (nothing
//     else follows the text).
//   - silence (setSilent): waiting, -4 and "No answer from the recorder";
//     not waiting, the notice at once once nothing is queued. Its end:
//     waiting, 0; after the connection's text, the rule below.
//   - a status text: the next picture of each channel brings its key lead
//     first; the rule below shows the last item at once where no picture
//     follows soon.
//   - a recorded text event is an item of its own: it restarts the tiles'
//     decoders as a status text does, and it is what shows again.
// The rule (showLastPicturesAgain): once connected and the recorder
// answering, every channel whose tiles were told a status text since its
// last item (picture or recorded text) shows that item again: its last
// picture with the pictures since its key picture, whether pictures of it
// are queued or its next one is not due for long, or its recorded text.
//   - a change of channels: read again for them (not connected: at the
//     next login, waiting as the link says meanwhile).
// "Ended" is one state (m_ended): set by the recorder's word, left only by
// a seek, a change of channels or frames that come after it; the stream
// reports -1 once the queue has played. Everything that asks whether the
// data ended reads it (hasEnded).
class QTarnArchiveStream : public IfMediaStream
{
public:
    // Frames asked for by a refill.
    static constexpr int RefillFrames = 99;
    // A refill is sent only while fewer frames than this are still expected.
    static constexpr int RefillOutstandingLimit = 49;
    // Below this span the queue counts as short, above the long span as long.
    static constexpr qint64 ShortQueueMs = 1000;
    static constexpr qint64 LongQueueMs = 4000;
    static constexpr int LongQueueFrames = 4;
    // Delay of the seek that follows a login or a change of channels.
    static constexpr qint64 ReseekDelayMs = 500;
    // The longest interval, in bounds, between two recoveries of one stall.
    static constexpr int MaxRecoveryInterval = TarnRecoverySchedule::MaxInterval;
    // Pictures since a channel's last key picture kept for a decoder that a
    // status text restarted, at most (a longer run is not kept: its next
    // pictures wait for a key picture, as the decoder does).
    static constexpr int MaxKeyLeadPictures = 600;
    static constexpr qint64 MaxKeyLeadBytes = 32 * 1024 * 1024;

    QTarnArchiveStream(QTarnArchive *owner, int streamIndex, const QString &readerObjectName);
    ~QTarnArchiveStream() override;

    QTarnArchiveStream(const QTarnArchiveStream &) = delete;
    QTarnArchiveStream &operator=(const QTarnArchiveStream &) = delete;

    // IfMediaStream
    bool setObserver(IfMediaStreamObserver *observer) override;
    bool removeObserver(IfMediaStreamObserver *observer) override;
    bool hasObserver() override;
    qint64 begin() override;
    qint64 end() override;
    qint64 position() override;
    void setDirection(int direction) override;
    int direction() override;
    // True when a seek message was sent.
    bool seek(qint64 time) override;
    // -2 while the direction is not forward.
    qint64 nextFrameTime() override;
    bool playNextFrame() override;

    // The recorded range in milliseconds, as the recorder reports it.
    virtual void setRange(qint64 begin, qint64 end);

    // Called by the playback connection on the network thread.
    // Connected restarts the stream (once; ended data stay ended), and the
    // tiles told a text show their last items again (see the lifecycle);
    // not connected (a login
    // refused) drops the queue and leaves the stream without frames (-2),
    // but for a queue that the data end after, which plays out.
    void setConnected(bool connected);
    // The connection failed before its login was answered and tries again
    // (the recorder is away): as not connected, but while a channel is wanted
    // the stream reports -3, so that a player waits for it rather than ending.
    // After a serving connection failed (setReconnecting), the seek back to
    // the position after the next login shows nothing up to the position a
    // second time.
    void setUnreachable();
    // The connection failed while serving and reconnects: not connected, but
    // the frames already received stay queued and play on; once they are
    // played (or when there are none), while a channel is wanted, the stream
    // waits for its frames (0) rather than reporting none, so that the player
    // holds its position. The reseek after the next login continues after
    // the last frame received (or, when none was, goes back to the player's
    // position), and what the recorder sends again up to there is dropped
    // (TarnResendFilter, per channel), until the channel's first frame past
    // its last one received.
    void setReconnecting();
    // The recorder stopped answering (true; the connection reconnects and
    // asks again) or answered again (false). While it is silent a stream that
    // waits for its frames reports -4 instead of 0, so that a player waits
    // for the recorder, says why and holds back no other stream. The stream
    // tells its tiles "No answer from the recorder" whenever it starts
    // reporting -4, that is once the frames received before are played, and
    // at once when it has none left to play but does not wait (ended, or
    // not yet sought); the connection tells them when the recorder answers
    // again, before this call, after which the tiles show their last items
    // again (see the lifecycle).
    void setSilent(bool silent);
    // A status text on the tiles of this stream index ("Connecting...", "No
    // answer from the recorder", ...). A text restarts each tile's decoder:
    // its next picture must be a key picture. So before the next picture of
    // a channel that is not one, the stream hands that channel's decoders
    // again the pictures shown since its last key picture (not its coded
    // subscribers: they had them), which show again at once, as a seek
    // shows them, and the picture after them decodes whole. Under the
    // stream's lock: in order with the frames it delivers.
    void pushStatusText(const QString &text);
    // The frames stopped while the recorder answers (its range, its map) and
    // the recovery under way has brought none for long (true), or the wait
    // is over (false; a new frame, a seek, an end or the connection's loss
    // also end it). A stream that waits for its frames then reports -5
    // instead of 0: the player waits for data, its other streams play on,
    // and the tiles keep the last picture (no text); silence comes first.
    void setOverdue(bool overdue);
    // A change of channels seeks again for them (after the reseek delay);
    // while the connection reconnects or the recorder is away they wait as
    // the link says (0 or -4, -3), and its next login seeks.
    void setChannelWanted(int channel, bool wanted);
    // The recorder's reply to a seek; `found` false when it found nothing at
    // or after the time asked for: the data end there (as at the end
    // marker) and no frames are asked for. Otherwise the seek's frames are
    // asked for (RefillFrames), whichever seek it answers (the stream's own,
    // a recovery's, a resumed one, going on at the live edge) and whatever
    // position it names, unless a refill of that seek went out already.
    // `foundTime`: the position found, in milliseconds, where the recorder's
    // reading now starts, or the time asked for (0: not told).
    void onSeekReply(qint32 requestId, bool found = true, qint64 foundTime = 0);
    // What recover did.
    enum class Recovery {
        None, // nothing to recover (not connected, no channel)
        Asked, // a seek went out to just after the last frame received
        Waiting, // the recovery asked for before is still unanswered
    };
    // The frames asked for stopped coming although the recorder is there
    // (it answers the range request): its archive side is busy, or lost the
    // request. Counts the stall and asks the recorder again, as after a
    // reconnect but on the same connection: a seek to just after the last
    // frame received on this seek (to the seek's own time when none was),
    // whose reply says whether anything comes after it; on each channel what
    // the recorder sends again up to there is dropped, and the queue, the
    // position and the seek's phase stay. One recovery at a time: while the
    // last one has brought no new frame it is waited for; it is asked again
    // (superseding it) only at a growing interval, after 2, 4, 8 ... bounds
    // up to MaxRecoveryInterval (TarnRecoverySchedule), in case the recorder
    // lost it.
    // A stall is never an end: only the recorder's word ends the data (its
    // end marker, a seek reply that found nothing, endRecorded). A seek of
    // the stream's own supersedes a recovery.
    Recovery recover();
    // A bound passed while a recovery is under way: when the next one is not
    // due at it (TarnRecoverySchedule), counts the bound as recover would
    // and returns true: nothing is asked now. False when a recovery is due
    // (recover asks it) or none is under way.
    bool passBound();
    // recover calls in a row that got no new frame (0 once one came or the
    // stream sought).
    int stallCount();
    // A recovery is under way: frames stopped and no new one came since.
    bool isRecovering();
    // The latest time of a frame received on the current seek, any channel
    // (0 when none): where the recorder is asked whether anything comes after.
    qint64 lastReceived();
    // That frame's own span (TarnRecordingsAfter::spanOf its channel's frame
    // interval, TarnFrameInterval): recordings within it are not more
    // recordings.
    qint64 lastSpan();
    // That frame's span at the least of its channel's last intervals
    // (TarnFrameInterval::least): recorded time within it is that frame's
    // own span however the rate went; between it and lastSpan it may be a
    // recording after a pause (the map tells).
    qint64 lastSteadySpan();
    // That frame's channel's frame interval (0 while unknown).
    qint64 lastInterval();
    // Playback has reached the recorded end as last known (the live edge of a
    // camera that records on) and the recorder's range has grown past the
    // last frame's span since: a seek to just after the last frame received,
    // as a recovery's but counting no stall, and what comes again is dropped;
    // its frames are asked for at once, behind the seek.
    // False when there is nothing to go on from (not connected, no channel,
    // no frame received, a recovery under way).
    bool seekOn();
    // The recorder said that nothing is recorded on the stream's channels
    // after `after` (the last frame received when asked): while that is still
    // the last frame received on the current seek, the data end there at once (after the queued frames), and what
    // the recorder still sends for the requests made so far is dropped.
    // True when it ended the data.
    bool endRecorded(qint64 after);
    // `frame` stays the caller's; the stream takes its own reference.
    // A recorder reads one position per connection: a request sent before
    // the stream's own last seek and answered after that seek's reply may be
    // answered from the reading the seek started (the new position's first
    // frames then come only under the earlier request's id), or from where
    // that request's own reading stood. The new reading begins at the key
    // picture at or before the time asked for, and the reply names either
    // that picture's time or the time asked for; the old reading goes on
    // after the last frame it sent. So an earlier request's frame after the
    // reply, of a wanted channel, while nothing of the new position has come,
    // starts the new reading when it lies at the position found, or when it
    // is a key picture at or before that position that does not follow,
    // within its channel's frame span (TarnRecordingsAfter::spanOf), the
    // latest picture of the old reading that came since the seek, nor share
    // its instant on another channel (the old reading going on, also through
    // key pictures before the new position). It shows that
    // the recorder answers earlier requests from its current reading, and
    // their frames of wanted channels are the new position's from then on
    // (new to their channel or dropped, as a superseded request's). Any other
    // frame of an earlier request is dropped. (A reading that begins at the
    // very picture after the old position is the same recordings either way.)
    void onFrame(qint32 requestId, IfFrame *frame, int frameNumber);
    // Nothing more comes for request `requestId`: when it belongs to the
    // current seek, once the frames received have played, the stream has no
    // frame (-1). An older seek's end says nothing about the current one.
    void endOfData(qint32 requestId);

    // State for diagnostics and tests.
    int streamIndex() const { return m_streamIndex; }
    qint32 currentRequestId();
    int outstanding();
    int lastRequested();
    int queuedFrames();
    quint32 channelMask();
    bool isConnected();
    bool isSeeking();
    bool isReseekPending();
    // Whether the current seek continues an earlier one after a reconnect
    // and drops, on some channel, what the recorder sends again.
    bool isResuming();
    bool isSilent();
    bool isOverdue();
    // A status text reached the channel's tiles since its last picture
    // (handed or handed again): they show the text.
    bool textSinceLastPicture(int channel);
    // The data ended (no frame, or none once the queue has played): nothing
    // more is asked of the recorder until a seek.
    bool hasEnded();

private:
    // The connection, as the stream sees it (see the lifecycle above).
    enum class Link {
        Down, // not logged in: before the first login, or refused
        Connected,
        Reconnecting, // a serving connection failed and comes back
        Away, // its reconnect failed before a login was answered
    };
    bool connected() const { return m_link == Link::Connected; }
    // What a stream waits with while its link is not connected: -2 when
    // down or without a channel, -3 away, 0 (-4 silent) reconnecting.
    qint64 waitingForLink() const;
    // The one place where the link changes (setConnected, setReconnecting,
    // setUnreachable).
    void setLink(Link link);
    qint32 requestId() const;
    bool belongsToSeek(qint32 requestId) const;
    void setNextFrameTime(qint64 value);
    // "No answer from the recorder" on the tiles of this stream index.
    void tellSilence();
    // What a stream that waits for its frames reports: 0, -5 while they are
    // overdue, or -4 while the recorder is silent.
    qint64 awaited() const;
    // Whether `nextFrameTime` is one of those.
    static bool isAwaiting(qint64 nextFrameTime);
    void requestFrames(int count);
    void restart();
    // Not connected: the queue goes and the stream reports `nextFrameTime`;
    // data that ended stay ended, a queue that they end after plays out.
    void disconnect(qint64 nextFrameTime);
    // The data end here: after the queued frames, -1.
    void endAfterQueue();
    // The one rule for what the tiles show once the texts are said (a login
    // back, the recorder answering again, the data ending after a text):
    // connected and the recorder answering, every channel told a status
    // text since its last item shows that item again, in every state of
    // the data and the player: its key lead up to its last picture (also
    // where pictures of it are still queued, or its next one is not due for
    // long), or its last recorded text. Nothing while the link is down or
    // the recorder silent: their texts stay.
    void showLastPicturesAgain();
    // Some channel showed a picture of the current position.
    bool anyShown() const;
    void scheduleReseek();
    void reseek();
    // The seek after a reconnect: from the last frame received on, keeping
    // the queue, the position and the seek's phase.
    void resume();
    // Asks the playback connection to seek to `time` on the stream's channels,
    // under the stream's current request id.
    void sendSeek(qint64 time);
    // A new reading on the same position: a seek to just after the last
    // frame received (to the seek's own time when none was), dropping what
    // comes again (a recovery, or going on at the live edge).
    void seekAfterReceived();
    // Forgets the frames received: the current seek starts afresh.
    void forgetReceived();
    bool hasReceived() const;
    // The latest time received on any channel (0 when none).
    qint64 latestReceived() const;
    // The frame interval of the channel of the latest frame received (none
    // while nothing came). Under the lock.
    const TarnFrameInterval *lastChannelInterval() const;
    // The reading (seek counter, in the 16 bits the ids carry) of a request.
    static qint32 readingOf(qint32 requestId);
    // The current seek starts a new reading that sends again, on each
    // channel, what was received (a recovery's or a resumed seek); returns
    // the latest time received on any channel (0 when none).
    qint64 armFilters();
    // Whether some channel's filter still drops what comes again.
    bool anyResending() const;
    void clearQueue();
    qint64 queueSpan() const;
    bool queueShort() const;
    bool queueLong() const;
    // Hands a frame to its channel's tiles (its key lead, see
    // pushStatusText, first when a text came since).
    void deliver(IfFrame *frame);
    // The channel's pictures since its last key picture, with it, as
    // delivered; a text since them restarted the tiles' decoders.
    struct KeyLead
    {
        std::vector<QIfPtr<IfFrame>> pictures;
        qint64 bytes = 0;
        // A text, said or recorded, restarted the tiles' decoders since the
        // last picture: the next picture that is no key picture brings the
        // lead first.
        bool restarted = false;
        // A status text was said over the channel's last item since it
        // showed: it shows again once the texts are said
        // (showLastPicturesAgain).
        bool toldSince = false;
        // The channel's last item is a recorded text event: that is what
        // shows again, never the pictures before it.
        QIfPtr<IfFrame> lastText;
        // Too long to keep, or the channel was left: nothing to hand again
        // until its next key picture.
        bool broken = false;
        void restart(bool isBroken)
        {
            pictures.clear();
            bytes = 0;
            lastText.clear();
            broken = isBroken;
        }
    };
    // Hands the key lead to the channel's decoders again.
    void handKeyLeadAgain(int channel);
    void keepKeyLead(int channel, IfFrame *frame);
    // What the stream knows of one channel.
    struct Channel
    {
        // The frames of the current position received (delivered or
        // queued) and what a recovery's, a resumed or a superseded seek's
        // reading sends again of them (frame times are whole milliseconds).
        TarnResendFilter filter;
        // Its frame interval (from its pictures; kept across seeks, as the
        // channel's rate).
        TarnFrameInterval interval;
        KeyLead keyLead;
        // The time of the last frame shown (0: none). A seek forgets it, but
        // the seek back to the position shown before the recorder went away
        // (it skips up to it); so does leaving the channel.
        qint64 lastShown = 0;
        // While the seek back to the position shown before the recorder went
        // away brings them, the frames up to this time, shown already, are
        // not shown again (0: none); the channel's first frame past it ends
        // that.
        qint64 skipUpTo = 0;
    };

    QRecursiveMutex m_lock;
    bool m_seeking = false;
    const int m_streamIndex;
    bool m_noChannel = true;
    Link m_link = Link::Down;
    bool m_silent = false;
    // The frames of the recovery under way are overdue (setOverdue).
    bool m_overdue = false;
    qint32 m_seekCounter = 0;
    // Every seek, sent or not: a reseek that reads the aggregate's position
    // steps aside for a seek made while it read.
    quint64 m_seeks = 0;
    qint32 m_requestNumber = 0;
    qint64 m_seekTime = 0;
    qint64 m_position = 0;
    // The position the tiles show when a serving connection's recorder
    // turned out to be away (setUnreachable), or when a login reads it
    // again, where the reseek after the login seeks back to: that seek
    // skips on each channel what it showed (Channel::skipUpTo). Any other
    // seek forgets it (0: none).
    qint64 m_shownBeforeAway = 0;
    std::array<Channel, 32> m_channels{};
    qint64 m_nextFrameTime = NotAvailable;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    quint32 m_channelMask = 0;
    int m_direction = Forward;
    int m_outstanding = 0;
    int m_lastRequested = 0;
    QTarnArchive *const m_owner; // not owned
    std::deque<QIfPtr<IfFrame>> m_queue; // arrival order
    // The data ended: nothing more is read until a seek, and no frame comes
    // once the queued ones have played.
    bool m_ended = false;
    IfMediaStreamObserver *m_observer = nullptr;
    QIfPtr<IfObjectProxy> m_proxy;
    QCoreTask m_reseekTask;
    bool m_reseekPending = false;
    // The next reseek resumes, or a channel's filter drops what comes again.
    bool m_resuming = false;
    // Frames stopped and no new one came since: the bounds counted and the
    // recoveries asked for.
    TarnRecoverySchedule m_recovery;
    // The seek counter of the stream's own last seek (not a recovery's or a
    // resumed one's): replies of every seek from it on are of the same
    // position, and frames of an earlier request among them that are new to
    // a channel are used.
    qint32 m_ownSeekCounter = 0;
    // Whether `id` is a reply to a seek from the stream's own last one on.
    // Frames of an earlier request among them are used when they are new to
    // their channel (its filter), and then what the current request sends
    // again up to them is dropped.
    bool belongsToPosition(qint32 id) const;
    // Where the reading of the stream's own last seek begins, as its reply
    // said (0 while the reply has not come or did not say).
    qint64 m_ownFoundTime = 0;
    // The recorder answers the requests sent before the stream's own last
    // seek from the reading that seek started.
    bool m_earlierOnCurrentReading = false;
    // The latest picture of an earlier request dropped since the stream's
    // own last seek (0: none), where the old reading stands, and the
    // channels of its pictures of that instant.
    qint64 m_oldReadingLast = 0;
    quint32 m_oldReadingChannels = 0;
    void noteOldReading(qint64 time, int channel);
    // Whether a picture at `time` on `channel` follows the old reading's
    // latest picture (see onFrame).
    bool continuesOldReading(qint64 time, int channel) const;
    // Whether `frame`, of a request sent before the stream's own last seek,
    // comes from the reading that seek started (see onFrame).
    bool ofCurrentReading(IfFrame *frame);
    // Ends a recovery (and with it a wait for overdue frames): a new frame
    // came, or the stream sought or ended.
    void endRecovery();
    // The recorder said that its data end where the stream stands (a seek
    // that found nothing): no resumed seek, no filter, the end once the
    // queue has played. Under m_lock.
    void endDataHere();
};
