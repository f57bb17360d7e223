#pragma once

#include "client/base/archiveinterface.h"
#include "core/app/qcorefunctiontask.h"
#include "core/app/qcoretaskmethod.h"
#include "core/app/qifptr.h"
#include "core/objects/ifmediastream.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>

#include <algorithm>
#include <functional>

class IfArchiveReader;
class IfTaskScheduler;
class KivInterface;
class QThread;

// Plays the second aggregate stream of one core archive reader (see
// ArchivePlayerInterface). Frames go from the stream to its channels; the
// player only chooses the direction and paces the deliveries against a clock.
// Pacing: delivery (re)starts (a command, the end of a wait for data) with
// the next frame at once and anchors that frame's time to the clock of then;
// each later frame is delivered when its stream time is due from that anchor
// (at half the spacing for x2), however far apart the frames were recorded.
// A late frame goes at once and the anchor stays, so the frames after it
// catch up with the anchor's line.
//
// Threading: every command handler, every timed delivery and every handling
// of a stream report runs on the archive thread, one at a time; so the pacing
// members need no lock. The mutex guards state, syncing and position, which
// the getters read from any thread. Stream reports arrive on the stream's
// thread, often while it holds its own lock: they are handed to the archive
// thread without waiting (at once when already on it).
// A command waits for its handler without time-out while the archive thread
// runs; it gives up (false) when that thread is not running or stops.
//
// The stream's next frame time drives the player: a ready frame ends syncing
// and restarts delivery, 0 is syncing, -1 (the data ended) ends playback (end
// of stream), and so does -2 playing backward (nothing plays that way);
// -2 playing forward (nothing to show now, for example while no camera of
// the player's is on screen), -3 (the recorder is away) and -4 (it does not
// answer) pause it without a change of state, so that playback goes on by
// itself once the stream is back.
// Playing forward from a stream that has ended (-1 or -2) seeks again from the
// position: a recorder that records on may have more by then. Playing
// backward from a stream that already reads -1 or -2 ends at once, as if the
// stream had reported it. A seek at the end of the stream leaves it: the
// player stands stopped at the new position.
class QKivArchivePlayer : public QObject,
                          public ArchivePlayerInterface,
                          public IfMediaStreamObserver
{
    Q_OBJECT
    Q_INTERFACES(ArchivePlayerInterface)
    Q_CLASSINFO("ClassID", "{C0A1CD97-2351-48e4-816E-16F605ECD2D7}")
    Q_CLASSINFO("InterfaceID", "{47D8A5F5-DCEC-48d8-B210-B034B02FB343}")
    Q_CLASSINFO("EventsID", "{DB237290-5A87-4b4a-A8DF-EBCFD7A86EDA}")

public:
    // Longest single wait of the pacing: a frame further ahead is waited for
    // in steps of at most this, each of which only looks again, so that no
    // command queues behind a long timer. Nothing is delivered early.
    static constexpr qint64 MaxPacedWaitMs = 1500;
    // A picture handed out after a wait stays at least this long (or its
    // recorded spacing at the speed, when shorter) before the next one that
    // comes after a wait replaces it: pictures that come one by one after a
    // pause are shown each, not handed out together, and a tile behind the
    // present still catches up.
    static constexpr qint64 MinShownMs = 500;
    // How often a waiting command looks whether the archive thread still runs.
    static constexpr int ThreadCheckMs = 100;

    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    // `archiveQueue` is the archive thread's scheduler; when it is a thread
    // (QCoreTaskScheduler) waiting commands watch it. Reader `index` of the
    // core archive of `app` is played.
    QKivArchivePlayer(KivInterface *app, IfTaskScheduler *archiveQueue, int index,
                      QObject *parent = nullptr);
    // Stops observing the stream and, on the archive thread, cancels the
    // pending delivery.
    ~QKivArchivePlayer() override;

    // Test seam: the clock that paces the deliveries, running `rate` times as
    // fast as the archive queue's timers (a simulated recorder's fast clock).
    void setClock(Clock clock, int rate = 1)
    {
        m_clock = std::move(clock);
        m_clockRate = std::max(rate, 1);
    }

    int index() override { return m_index; }
    QString name() override;
    bool isSyncing() override;
    int state() override;
    qint64 position() override;
    Q_INVOKABLE qint64 minTime() override;
    Q_INVOKABLE qint64 maxTime() override;
    Q_INVOKABLE bool seek(qint64 time) override;
    Q_INVOKABLE bool stepForw() override;
    Q_INVOKABLE bool stepBack() override;
    Q_INVOKABLE bool playX1() override;
    Q_INVOKABLE bool playX2() override;
    Q_INVOKABLE bool playMax() override;
    Q_INVOKABLE bool playBack() override;
    Q_INVOKABLE bool stop() override;
    void setMapRange(qint64 from, qint64 to) override;
    qint64 mapBegin() override;
    qint64 mapEnd() override;
    void addEvents(const QList<ArchiveEvent> &events) override;
    void removeEvents(int key) override;
    QList<ArchiveEvent> events(const QString &object) override;
    bool isSourceAway() override;
    bool isSourceSilent() override;

    // IfMediaStreamObserver
    bool streamChanged(IfMediaStream *stream, qint64 value) override;

signals:
    void stateChanged();
    void mapRangeChanged(qint64 time1, qint64 time2);
    void eventListChanged();
    void syncingChanged();
    void seeking(qint64 time);

public slots:
    void onConnectionStateChanged(bool connected);

private:
    using FrameTask = QCoreTaskMethod<QKivArchivePlayer>;
    using NoticeTask = QCoreTaskMethod<QKivArchivePlayer>;

    // Runs the task on the archive thread and waits for it (see class comment).
    bool callOnArchiveThread(QCoreFunctionTaskBase<bool> *task);
    bool onArchiveThread() const;
    bool archiveThreadRunning() const;

    // Command handlers (archive thread).
    bool playHandler(int state, int direction, int divisor);
    bool playX1Handler() { return playHandler(PlayX1, IfMediaStream::Forward, 1); }
    bool playX2Handler() { return playHandler(PlayX2, IfMediaStream::Forward, 2); }
    bool playMaxHandler() { return playHandler(PlayMax, IfMediaStream::Forward, 0); }
    bool playBackHandler() { return playHandler(PlayBack, IfMediaStream::Backward, -1); }
    bool stepForwHandler() { return playHandler(StepForward, IfMediaStream::Forward, 0); }
    bool stepBackHandler() { return playHandler(StepBack, IfMediaStream::Backward, 0); }
    bool stopHandler();
    bool seekHandler(qint64 time);
    bool streamChangedHandler(qint64 value);
    // Play with no position yet: where the map range (the archive browser)
    // stands, in `direction`; 0 without a map range.
    qint64 startTime(int direction);
    bool shutdownHandler();

    // Pacing (archive thread).
    void resetPacing();
    void restart();
    // The frame task: delivers the next frame once it is due, else waits on.
    void onFrameTimer();
    void deliverFrame();
    bool scheduleFrame(qint64 time);
    // Milliseconds until the frame at stream time `time` is due: on the
    // anchor's line, or unanchored (after a wait) after the picture shown
    // last (see MinShownMs).
    qint64 waitFor(qint64 time);
    // A command: the next frame goes at once, whatever was shown last.
    void forgetShown();

    void setState(int state);
    // True when it changed (delivery then restarts).
    bool setSyncing(bool syncing);
    // `silent`: away because the recorder does not answer.
    void setSourceAway(bool away, bool silent);
    // Sets syncing or source away under the mutex; on a change restarts
    // delivery and tells the views.
    bool setWaitFlag(bool &flag, bool value);
    void setPosition(qint64 position);
    bool isIdle(); // syncing, source away, stopped or at the end

    // Hands a GUI-thread notice, cancelling the previous one of its kind.
    void handNotice(QIfPtr<NoticeTask> &holder, void (QKivArchivePlayer::*emitter)());
    void emitStateChanged() { emit stateChanged(); }
    void emitSyncingChanged() { emit syncingChanged(); }

    QMutex m_mutex; // state, syncing, source away and silent, position
    KivInterface *m_app;
    int m_state = Stopped;
    const int m_index;
    bool m_syncing = false;
    bool m_sourceAway = false;
    bool m_sourceSilent = false;
    qint64 m_position = 0;
    IfArchiveReader *m_reader = nullptr;
    IfMediaStream *m_stream = nullptr;
    IfTaskScheduler *m_queue;
    QThread *m_archiveThread; // m_queue as a thread, when it is one
    IfTaskScheduler *m_guiQueue;

    QMutex m_noticeLock; // the two notice holders
    QIfPtr<NoticeTask> m_stateNotice;
    QIfPtr<NoticeTask> m_syncingNotice;

    // Pacing, archive thread only.
    int m_divisor = 1;
    qint64 m_anchorTime = 0;
    qint64 m_anchorClock = 0;
    // The picture shown last, at its stream time and the clock (time 0:
    // none to wait for): the last frame delivered, or once frames are ready,
    // a picture the stream brought itself (a seek's, or where its sources
    // stand after seeking again by themselves).
    qint64 m_shownTime = 0;
    qint64 m_shownClock = 0;
    bool m_seekPictureComing = false;
    QIfPtr<FrameTask> m_frameTask;
    Clock m_clock;
    int m_clockRate = 1;

    QList<ArchiveEvent> m_events; // GUI thread only
};
