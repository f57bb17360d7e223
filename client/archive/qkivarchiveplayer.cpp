#include "client/archive/qkivarchiveplayer.h"

#include "client/base/connectionmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/iftask.h"
#include "core/objects/ifarchive.h"

#include <QtCore/QThread>

#include <algorithm>
#include <chrono>

namespace {

qint64 steadyMSecs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

QKivArchivePlayer::QKivArchivePlayer(KivInterface *app, IfTaskScheduler *archiveQueue, int index,
                                     QObject *parent)
    : QObject(parent), m_app(app), m_index(index), m_queue(archiveQueue),
      m_archiveThread(dynamic_cast<QThread *>(archiveQueue)),
      m_guiQueue(app ? app->guiThread() : nullptr), m_clock(steadyMSecs)
{
    IfApp *core = app ? app->core() : nullptr;
    IfArchive *archive = core ? core->archive() : nullptr;
    m_reader = archive ? archive->reader(index) : nullptr;
    m_stream = m_reader ? m_reader->secondStream() : nullptr;
    if (m_stream)
        m_stream->setObserver(this);

    // Whatever happens to the connection, playback of the old one stops.
    if (QObject *connection = app ? dynamic_cast<QObject *>(app->connection()) : nullptr)
        QObject::connect(connection, SIGNAL(connectionStateChanged(bool)), this,
                         SLOT(onConnectionStateChanged(bool)));
}

QKivArchivePlayer::~QKivArchivePlayer()
{
    // After removeObserver the stream no longer calls in; reports it handed
    // over earlier are queued before the shutdown below and run first.
    if (m_stream)
        m_stream->removeObserver(this);
    if (!callOnArchiveThread(new QCoreFunctionTask0<bool, QKivArchivePlayer>(
            this, &QKivArchivePlayer::shutdownHandler)))
        shutdownHandler(); // the archive thread does not run: nothing else touches the player
    QMutexLocker locker(&m_noticeLock);
    if (m_stateNotice)
        m_stateNotice->cancel();
    if (m_syncingNotice)
        m_syncingNotice->cancel();
}

QString QKivArchivePlayer::name()
{
    return m_reader ? m_reader->name() : QString();
}

bool QKivArchivePlayer::isSyncing()
{
    QMutexLocker locker(&m_mutex);
    return m_syncing;
}

int QKivArchivePlayer::state()
{
    QMutexLocker locker(&m_mutex);
    return m_state;
}

bool QKivArchivePlayer::isSourceAway()
{
    QMutexLocker locker(&m_mutex);
    return m_sourceAway;
}

bool QKivArchivePlayer::isSourceSilent()
{
    QMutexLocker locker(&m_mutex);
    return m_sourceAway && m_sourceSilent;
}

qint64 QKivArchivePlayer::position()
{
    QMutexLocker locker(&m_mutex);
    return m_position;
}

qint64 QKivArchivePlayer::minTime()
{
    return m_stream ? m_stream->begin() : 0;
}

qint64 QKivArchivePlayer::maxTime()
{
    return m_stream ? m_stream->end() : 0;
}

bool QKivArchivePlayer::seek(qint64 time)
{
    emit seeking(time);
    return callOnArchiveThread(new QCoreFunctionTask1<bool, QKivArchivePlayer, qint64>(
        this, &QKivArchivePlayer::seekHandler, time));
}

#define KIV_ARCHIVE_COMMAND(command)                                                               \
    bool QKivArchivePlayer::command()                                                              \
    {                                                                                              \
        return callOnArchiveThread(new QCoreFunctionTask0<bool, QKivArchivePlayer>(                \
            this, &QKivArchivePlayer::command##Handler));                                          \
    }

KIV_ARCHIVE_COMMAND(stepForw)
KIV_ARCHIVE_COMMAND(stepBack)
KIV_ARCHIVE_COMMAND(playX1)
KIV_ARCHIVE_COMMAND(playX2)
KIV_ARCHIVE_COMMAND(playMax)
KIV_ARCHIVE_COMMAND(playBack)
KIV_ARCHIVE_COMMAND(stop)

#undef KIV_ARCHIVE_COMMAND

void QKivArchivePlayer::setMapRange(qint64 from, qint64 to)
{
    if (to <= from || to - from >= MaxMapRangeMs || !m_reader)
        return;
    m_reader->setTimeRange(from, to);
    emit mapRangeChanged(from, to);
}

qint64 QKivArchivePlayer::mapBegin()
{
    return m_reader ? m_reader->begin() : 0;
}

qint64 QKivArchivePlayer::mapEnd()
{
    return m_reader ? m_reader->end() : 0;
}

void QKivArchivePlayer::addEvents(const QList<ArchiveEvent> &events)
{
    m_events += events;
    emit eventListChanged();
}

void QKivArchivePlayer::removeEvents(int key)
{
    m_events.removeIf([key](const ArchiveEvent &e) { return e.key == key; });
    emit eventListChanged();
}

QList<ArchiveEvent> QKivArchivePlayer::events(const QString &object)
{
    QList<ArchiveEvent> result;
    for (const ArchiveEvent &e : std::as_const(m_events)) {
        if (e.object == object)
            result.append(e);
    }
    return result;
}

bool QKivArchivePlayer::streamChanged(IfMediaStream *, qint64 value)
{
    // Never waits: the stream may hold its lock, which the archive thread
    // may be waiting for inside playNextFrame.
    if (m_queue) {
        QIfPtr<IfTask> task(new QCoreFunctionTask1<bool, QKivArchivePlayer, qint64>(
            this, &QKivArchivePlayer::streamChangedHandler, value));
        m_queue->execute(task.get());
    }
    return true;
}

void QKivArchivePlayer::onConnectionStateChanged(bool)
{
    stop();
}

bool QKivArchivePlayer::onArchiveThread() const
{
    return m_archiveThread && QThread::currentThread() == m_archiveThread;
}

bool QKivArchivePlayer::archiveThreadRunning() const
{
    return !m_archiveThread || m_archiveThread->isRunning();
}

bool QKivArchivePlayer::callOnArchiveThread(QCoreFunctionTaskBase<bool> *raw)
{
    QIfPtr<QCoreFunctionTaskBase<bool>> task(raw);
    if (!m_queue)
        return false;
    // A stopped thread would never run the task: refuse instead of hanging.
    if (!onArchiveThread() && !archiveThreadRunning())
        return false;
    m_queue->execute(task.get());
    for (;;) {
        // Read before isDone: a thread seen stopped cannot finish the task later.
        const bool running = archiveThreadRunning();
        if (task->isDone())
            break;
        if (!running) {
            task->cancel();
            return false;
        }
        task->wait(ThreadCheckMs, false);
    }
    return task->wait(QCoreFunctionTaskBase<bool>::NoTimeout, false);
}

bool QKivArchivePlayer::playHandler(int state, int direction, int divisor)
{
    forgetShown();
    // Nothing sought or played yet (a freshly opened archive browser has no
    // cursor): the stream would wait for a seek that nobody sends.
    if (m_stream && m_stream->position() <= 0) {
        if (const qint64 start = startTime(direction); start > 0)
            seekHandler(start);
    }
    setState(state);
    if (m_stream) {
        m_stream->setDirection(direction);
        const qint64 next = m_stream->nextFrameTime();
        const bool ended = next == IfMediaStream::NoFrame || next == IfMediaStream::NotAvailable;
        const qint64 position = m_stream->position();
        if (direction == IfMediaStream::Forward) {
            // Ended forward, at the end of what was recorded then: a recorder
            // that records on may have more by now, and only a seek asks it
            // again. From the position on, so that playback goes on from
            // there or ends again.
            if (position > 0 && ended)
                seekHandler(position);
        } else if (ended) {
            // Backward from a stream that already reads its end: a stream
            // tells only changes, and the direction it already plays in (the
            // same button pressed again after Stop) is none, so no report
            // would end this playback.
            streamChangedHandler(next);
        }
    }
    m_divisor = divisor;
    restart();
    return true;
}

bool QKivArchivePlayer::stopHandler()
{
    setState(Stopped);
    resetPacing();
    forgetShown();
    return true;
}

bool QKivArchivePlayer::seekHandler(qint64 time)
{
    setPosition(time);
    // A seek leaves the end: the player stands stopped at the new position,
    // which its views show, and nothing is delivered, as at the end.
    if (state() == EndOfStream)
        setState(Stopped);
    // The stream brings the picture at the new position itself once its
    // frames come: the next one is paced from it.
    forgetShown();
    m_seekPictureComing = true;
    if (m_stream)
        m_stream->seek(time);
    // Always, so that views re-read the position even in an unchanged state.
    handNotice(m_stateNotice, &QKivArchivePlayer::emitStateChanged);
    restart();
    return true;
}

bool QKivArchivePlayer::streamChangedHandler(qint64 value)
{
    if (value == IfMediaStream::SourceAway || value == IfMediaStream::SourceSilent) {
        // The source keeps trying: playback keeps its state and goes on from
        // its position when the stream is back, unless a command ends it.
        resetPacing();
        setSourceAway(true, value == IfMediaStream::SourceSilent);
        return true;
    }
    if (value > 0 && m_stream) {
        // First: the end of a wait below restarts delivery.
        const qint64 position = m_stream->position();
        setPosition(position);
        // The stream brought a picture of its own since the one this player
        // showed last (a seek's, or where its sources stand after seeking
        // again by themselves): the next one is paced from it.
        const bool past = m_stream->direction() == IfMediaStream::Backward
                              ? position < m_shownTime
                              : position > m_shownTime;
        if (position > 0 && (m_seekPictureComing || (m_shownTime > 0 && past))) {
            m_seekPictureComing = false;
            m_shownTime = position;
            m_shownClock = m_clock();
        }
    }
    setSourceAway(false, false);
    if (value == IfMediaStream::NoFrame || value == IfMediaStream::NotAvailable) {
        resetPacing();
        int state;
        {
            QMutexLocker locker(&m_mutex);
            state = m_state;
        }
        // Only playback ends with the stream; a stopped player stays stopped.
        // The data end where a source says so (-1), or, playing backward,
        // where no source plays that way (-2). Forward, -2 says only that no
        // source has anything to show now: no camera of this player's is on
        // screen (a hidden archive browser lets its tiles go) or none is
        // connected. Playback keeps its state then, and goes on from its
        // position once a frame is ready.
        const bool backward = state == PlayBack || state == StepBack;
        if (state < Stopped && (value == IfMediaStream::NoFrame || backward))
            setState(EndOfStream);
        // Nothing is coming: no longer waiting for data.
        setSyncing(false);
    } else if (value == IfMediaStream::FrameAwaited) {
        // Nothing sought or played yet (the stream reads -1 until then): a
        // source that has logged in waits for the first seek, which is no
        // data being awaited.
        if (!m_stream || m_stream->position() > 0)
            setSyncing(true);
    } else {
        // A frame is ready: delivery goes on, also when nothing was being
        // awaited any more (an end or a refusal that a seek or a login undid).
        if (!setSyncing(false))
            restart();
    }
    return true;
}

qint64 QKivArchivePlayer::startTime(int direction)
{
    const qint64 from = m_reader ? m_reader->begin() : 0;
    const qint64 to = m_reader ? m_reader->end() : 0;
    if (from <= 0 || to <= from)
        return 0;
    // The recorded range, once a source has reported it; the recorder itself
    // goes on to the next recorded picture.
    const qint64 first = m_stream->begin();
    const qint64 last = m_stream->end();
    if (direction == IfMediaStream::Backward)
        return last > from ? std::min(to, last) : to;
    return first > 0 && first < to ? std::max(from, first) : from;
}

bool QKivArchivePlayer::shutdownHandler()
{
    resetPacing();
    return true;
}

void QKivArchivePlayer::resetPacing()
{
    m_anchorTime = 0;
    m_anchorClock = 0;
    if (m_frameTask) {
        m_frameTask->cancel();
        m_frameTask.clear();
    }
}

void QKivArchivePlayer::restart()
{
    resetPacing();
    deliverFrame();
}

bool QKivArchivePlayer::isIdle()
{
    QMutexLocker locker(&m_mutex);
    return m_syncing || m_sourceAway || m_state == Stopped || m_state == EndOfStream;
}

void QKivArchivePlayer::deliverFrame()
{
    if (isIdle() || !m_stream)
        return;
    const int state = this->state();
    // The core stream reads -1 until its first seek or frame.
    if (m_stream->position() <= 0)
        return;
    // After a wait, not at once while the picture shown last is still due
    // to stay (MinShownMs): frames that come one by one would each replace
    // the one before it at once.
    if (m_anchorTime == 0 && m_divisor != 0 && state != StepForward && state != StepBack) {
        const qint64 next = m_stream->nextFrameTime();
        if (next > 0 && waitFor(next) > 0) {
            scheduleFrame(next);
            return;
        }
    }
    // Without a frame the next stream report restarts delivery.
    if (!m_stream->playNextFrame())
        return;
    const qint64 played = m_stream->position();
    setPosition(played);
    const qint64 now = m_clock();
    m_shownTime = played;
    m_shownClock = now;
    // Delivery (re)starts with this frame; the later ones are paced from it,
    // so that they keep their recorded spacing to it also after a wait in a
    // gap of the recordings or at the end of what has come.
    if (m_anchorTime == 0) {
        m_anchorTime = played;
        m_anchorClock = now;
    }
    if (state == StepForward || state == StepBack) {
        stopHandler(); // one frame per step
        return;
    }
    const qint64 next = m_stream->nextFrameTime();
    if (next > 0)
        scheduleFrame(next);
}

bool QKivArchivePlayer::scheduleFrame(qint64 time)
{
    if (m_anchorTime == 0 && m_shownTime == 0)
        return false;
    if (!m_frameTask)
        m_frameTask = new FrameTask(this, &QKivArchivePlayer::onFrameTimer);
    if (m_divisor == 0) {
        // Posted rather than run in place, so that back-to-back frames do
        // not nest and commands get their turn between them.
        m_queue->post(m_frameTask.get());
        return true;
    }
    // A frame further ahead than one step is waited for in steps: the anchor
    // stays, so the frames keep their recorded spacing whatever it is.
    const qint64 wait = (waitFor(time) + m_clockRate - 1) / m_clockRate;
    m_queue->schedule(std::clamp<qint64>(wait, 0, MaxPacedWaitMs), m_frameTask.get());
    return true;
}

qint64 QKivArchivePlayer::waitFor(qint64 time)
{
    if (m_anchorTime != 0)
        return m_anchorClock + (time - m_anchorTime) / m_divisor - m_clock();
    if (m_shownTime == 0)
        return 0;
    const qint64 spacing = std::min((time - m_shownTime) / m_divisor, MinShownMs);
    return m_shownClock + spacing - m_clock();
}

void QKivArchivePlayer::forgetShown()
{
    m_shownTime = 0;
    m_seekPictureComing = false;
}

void QKivArchivePlayer::onFrameTimer()
{
    // A step of a longer wait: the frame is not due yet, wait on. Read again
    // from the stream, whose next frame may have changed meanwhile.
    if (m_divisor != 0 && m_stream && !isIdle()) {
        const qint64 next = m_stream->nextFrameTime();
        if (next > 0 && waitFor(next) > 0) {
            scheduleFrame(next);
            return;
        }
    }
    deliverFrame();
}

void QKivArchivePlayer::setState(int state)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_state == state)
            return;
        m_state = state;
    }
    handNotice(m_stateNotice, &QKivArchivePlayer::emitStateChanged);
}

bool QKivArchivePlayer::setSyncing(bool syncing)
{
    return setWaitFlag(m_syncing, syncing);
}

void QKivArchivePlayer::setSourceAway(bool away, bool silent)
{
    bool told = false;
    {
        QMutexLocker locker(&m_mutex);
        told = m_sourceAway && away && m_sourceSilent != silent;
        m_sourceSilent = silent;
    }
    // Still away, for another reason: only the views need to hear of it.
    if (!setWaitFlag(m_sourceAway, away) && told)
        handNotice(m_syncingNotice, &QKivArchivePlayer::emitSyncingChanged);
}

bool QKivArchivePlayer::setWaitFlag(bool &flag, bool value)
{
    {
        QMutexLocker locker(&m_mutex);
        if (flag == value)
            return false;
        flag = value;
    }
    // Done waiting: delivery goes on from a fresh anchor.
    restart();
    handNotice(m_syncingNotice, &QKivArchivePlayer::emitSyncingChanged);
    return true;
}

void QKivArchivePlayer::setPosition(qint64 position)
{
    QMutexLocker locker(&m_mutex);
    m_position = position;
}

void QKivArchivePlayer::handNotice(QIfPtr<NoticeTask> &holder, void (QKivArchivePlayer::*emitter)())
{
    if (!m_guiQueue) {
        (this->*emitter)();
        return;
    }
    QIfPtr<NoticeTask> task(new NoticeTask(this, emitter));
    {
        QMutexLocker locker(&m_noticeLock);
        if (holder)
            holder->cancel();
        holder = task;
    }
    // Outside the lock: on the GUI thread the notice runs right here.
    m_guiQueue->execute(task.get());
}
