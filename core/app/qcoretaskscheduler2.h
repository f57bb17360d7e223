#pragma once

#include "core/app/iftask.h"
#include "core/app/qcoretaskqueue.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QTimer>

class QThread;

// Lets qobject_cast and a cast by the name "IfTaskScheduler" find the face.
Q_DECLARE_INTERFACE(IfTaskScheduler, "IfTaskScheduler")

// The GUI thread's task scheduler: runs tasks on the thread that created it,
// from that thread's event loop, through posted events (immediate tasks) and
// one single-shot timer (timed tasks), one task at a time.
//
// Not counted; the owner (the client application object) hands out its
// IfTaskScheduler face. post, schedule and execute are safe from any thread;
// other threads only touch the queue under the lock and post events. It must
// be destroyed on its own thread, and no other thread may post to it then.
class QCoreTaskScheduler2 : public QObject, public IfTaskScheduler
{
    Q_OBJECT
    Q_INTERFACES(IfTaskScheduler)

public:
    // Timer interval used when nothing is due (only reached with no entry).
    static constexpr qint64 IdleWaitMs = 30000;

    explicit QCoreTaskScheduler2(QObject *parent = nullptr);
    ~QCoreTaskScheduler2() override;

    // IfUnknownInterface: answers IfUnknownInterface and IfTaskScheduler with
    // the scheduler face, without a reference.
    bool queryInterface(const GUID &iid, void **out) override;

    // IfTaskQueue / IfTaskScheduler
    bool isConcurrent() override { return false; }
    bool execute(IfTask *task) override;
    bool post(IfTask *task) override;
    bool schedule(qint64 delayMs, IfTask *task) override;

protected:
    bool event(QEvent *event) override;

private slots:
    void runTimerTask();

private:
    void runImmediateTasks();

    QThread *m_creatorThread;
    QCoreTaskQueue m_queue;
    QTimer m_timer;
    QMutex m_lock;
};
