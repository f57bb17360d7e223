/*
 * Exercises callbacks that link a notifier to a member function of an observer, either directly on
 * the notifying thread or as tasks posted to a queue. A registry creates the callbacks, and
 * disconnecting, clearing or destroying it detaches them. The observers record each call with its
 * thread, arguments and order, and the tests compare that record with what was notified. Manual
 * queues let a test hold runs back and count them, while real schedulers and a thread pool bring
 * in true concurrency. Frame counts on the allocator and reference counts show that callbacks let
 * go of what they held.
 */
#include "core/app/qcorecallback.h"

#include "core/app/qcoretaskscheduler.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/app/qcorethreadpool.h"
#include "core/app/qmediaframeallocator.h"
#include "core/app/qnotify.h"
#include "tests/core/manualtaskqueue.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// A counted object that answers only IfTask.
class SomeTask : public QUnknownObject<IfTask>
{
public:
    void run() override {}
};

// One recorded member call. The bytes member puts its payload into the name, giving for example
// "bytes:cmd".
struct Call
{
    std::string member;
    // Not counted, so the object may be gone by the time a test looks; use it only to compare
    // addresses.
    IfUnknownObject *object = nullptr;
    // For frame members this is the frame's time, or -1 when the member was given null.
    qint64 value = 0;
    qint64 datum = 0;
    QThread *thread = nullptr;
};

// The observer: records every member call.
class Observer
{
public:
    void onEmpty() { record({"empty"}); }
    void onDatum(int datum) { record({"datum", nullptr, 0, datum}); }
    void onBytes(const QByteArray &datum) { record({"bytes:" + datum.toStdString()}); }
    void onValue(IfUnknownObject *object, qint64 value) { record({"value", object, value}); }
    void onValueDatum(IfUnknownObject *object, qint64 value, qint64 datum)
    {
        record({"valueDatum", object, value, datum});
    }
    void onObject(IfUnknownObject *object) { record({"object", object}); }
    void onTask(IfTask *task, qint64 value) { record({"task", task, value}); }
    void onFrame(IfFrame *frame, int datum)
    {
        record({"frame", frame, frame ? frame->meta()->time() : -1, datum});
    }

    // Returns a copy taken under the lock, so a test can walk it while other threads go on
    // recording.
    std::vector<Call> calls() const
    {
        QMutexLocker locker(&m_lock);
        return m_calls;
    }
    int count() const
    {
        QMutexLocker locker(&m_lock);
        return int(m_calls.size());
    }

protected:
    // Stamps the call with the thread that runs the member, which is how the tests tell direct
    // delivery from queued delivery.
    void record(Call call)
    {
        call.thread = QThread::currentThread();
        QMutexLocker locker(&m_lock);
        m_calls.push_back(std::move(call));
    }

private:
    mutable QMutex m_lock;
    std::vector<Call> m_calls;
};

// Runs `fn` on a new thread and waits for it.
void onOtherThread(const std::function<void()> &fn)
{
    std::unique_ptr<QThread> thread(QThread::create(fn));
    thread->start();
    // Joining here keeps the caller's captured references valid and makes everything the function
    // wrote visible to the caller.
    thread->wait();
}

// The time set here identifies the frame in later checks. The caller gets the only reference kept
// by this helper, so a temporary passed to notify lives on only if a callback holds it.
QIfPtr<IfFrame> makeFrame(QMediaFrameAllocator &pool, qint64 time, quint8 key = 0)
{
    QIfPtr<IfFrame> frame;
    EXPECT_TRUE(pool.allocate(32, frame.put()));
    frame->meta()->setTime(time);
    frame->meta()->setFormat(FrameFormat::H264);
    frame->meta()->setKeyFrame(key);
    return frame;
}

TEST(QCoreCallback, DirectMembersRunInsideTheNotification)
{
    QNotify notifier;
    Observer observer;
    // Without a queue the registry makes direct callbacks; given one, it makes queued callbacks.
    QCoreCallback registry;
    registry.connect(&notifier, &observer, &Observer::onEmpty);
    registry.connect(&notifier, &observer, &Observer::onDatum, 7);
    registry.connect(&notifier, &observer, &Observer::onBytes, QByteArray("cmd"));
    registry.connect(&notifier, &observer, &Observer::onValue);
    // Bit 40 lies outside 32 bits, so a datum cut down to int on the way would arrive as 0.
    registry.connect(&notifier, &observer, &Observer::onValueDatum, qint64(1) << 40);
    registry.connect(&notifier, &observer, &Observer::onObject);
    EXPECT_EQ(registry.count(), 6);

    QIfPtr<IfUnknownObject> object(new SomeTask);
    QThread *notifying = nullptr;
    onOtherThread([&] {
        notifying = QThread::currentThread();
        notifier.notify(object, 42);
        EXPECT_EQ(observer.count(), 6); // before notify returned
    });

    const std::vector<Call> calls = observer.calls();
    ASSERT_EQ(calls.size(), 6u);
    // Members of one notifier are expected in the order in which they were connected.
    const char *order[] = {"empty", "datum", "bytes:cmd", "value", "valueDatum", "object"};
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].member, order[i]);
        EXPECT_EQ(calls[i].thread, notifying);
    }
    EXPECT_EQ(calls[1].datum, 7);
    EXPECT_EQ(calls[3].object, object.get());
    EXPECT_EQ(calls[3].value, 42);
    EXPECT_EQ(calls[4].datum, qint64(1) << 40);
    EXPECT_EQ(calls[5].object, object.get());
    EXPECT_EQ(object->refCount(), 1); // the member's reference was released
}

TEST(QCoreCallback, FacesShareOneCount)
{
    QNotify notifier;
    Observer observer;
    kivtest::ManualTaskQueue queue;
    // Constructing a proxy already enters it in the notifier, which takes a reference of its own.
    QIfPtr<IfCallbackProxy> direct(new QCoreCallbackDirectEmpty<Observer>(&notifier, &observer,
                                                                          &Observer::onEmpty));
    QIfPtr<IfCallbackProxy> queued(new QCoreCallbackQueuedEmpty<Observer>(
        &notifier, &observer, &queue, &Observer::onEmpty));
    EXPECT_EQ(direct->refCount(), 2); // the notifier's entry and ours
    EXPECT_EQ(notifier.count(), 2);

    // Only the queued proxy has a task face, because it is itself the object that a queue runs.
    EXPECT_FALSE(QIfPtr<IfTask>::query(direct));
    QIfPtr<IfTask> task = QIfPtr<IfTask>::query(queued);
    ASSERT_TRUE(task);
    QIfPtr<IfCallback> callback = QIfPtr<IfCallback>::query(queued);
    QIfPtr<IfUnknownObject> root = QIfPtr<IfUnknownObject>::query(queued);
    EXPECT_EQ(root.get(), static_cast<IfUnknownObject *>(callback.get())); // the primary face
    // The five are the notifier's entry and the pointers queued, task, callback and root. All
    // faces raise the same count.
    EXPECT_EQ(queued->refCount(), 5);
    task.clear();
    callback.clear();
    root.clear();

    direct->detach();
    queued->detach();
    queued->detach(); // the source is forgotten: nothing left to do
    EXPECT_EQ(notifier.count(), 0);
    EXPECT_EQ(direct->refCount(), 1);
    EXPECT_EQ(queued->refCount(), 1);
    // This direct proxy still names its notifier after detach, so a source that is not null does
    // not prove that it is attached.
    EXPECT_EQ(direct->source(), &notifier);
    EXPECT_EQ(queued->source(), nullptr);
}

TEST(QCoreCallback, ObjectThatLacksTheInterfaceCallsNothing)
{
    QMediaFrameAllocator pool;
    QIfPtr<IfFrame> frame = makeFrame(pool, 5);
    QNotify notifier;
    QNotify uncounted; // answers no counted interface at all

    // Both kinds must filter alike. The frame reaches only onValue, the uncounted notifier reaches
    // neither member, and null reaches both, which makes three calls in all.
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued);
        kivtest::ManualTaskQueue queue;
        Observer observer;
        QCoreCallback registry(queued ? &queue : nullptr);
        registry.connect(&notifier, &observer, &Observer::onTask);  // wants IfTask
        registry.connect(&notifier, &observer, &Observer::onValue); // wants IfUnknownObject

        notifier.notify(frame, 1);      // a frame is no task
        notifier.notify(&uncounted, 2); // not counted
        // The interface is checked when the notification arrives, not when the task runs: of the
        // four possible runs so far, only the one for onValue with the frame was posted.
        EXPECT_EQ(queue.pending(), queued ? 1 : 0);
        notifier.notify(nullptr, 3); // null is passed on
        queue.runAll();

        const std::vector<Call> calls = observer.calls();
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].member, "value");
        EXPECT_EQ(calls[0].object, static_cast<IfUnknownObject *>(frame.get()));
        EXPECT_EQ(calls[1].member, "task");
        EXPECT_EQ(calls[1].object, nullptr);
        EXPECT_EQ(calls[2].member, "value");
        EXPECT_EQ(calls[2].value, 3);
    }
    // Back to the test's own reference, so neither kind of callback kept the frame after its
    // calls.
    EXPECT_EQ(frame->refCount(), 1);
}

TEST(QCoreCallback, QueuedToGuiSchedulerRunLaterInOrder)
{
    QCoreTaskScheduler2 gui;
    QNotify notifier;
    Observer observer;
    QCoreCallback registry(&gui);
    registry.connect(&notifier, &observer, &Observer::onValue);
    registry.connect(&notifier, &observer, &Observer::onEmpty);

    // Keeps the objects alive to the end, so their addresses stay distinct and can be compared
    // with the recorded ones.
    std::vector<QIfPtr<IfUnknownObject>> objects;
    for (int i = 0; i < 3; ++i)
        objects.emplace_back(new SomeTask);
    onOtherThread([&] {
        for (int i = 0; i < 3; ++i)
            notifier.notify(objects[i], 100 + i);
    });
    // This scheduler runs its tasks on the test's thread, which has had no chance to do so yet.
    // They run during the wait that follows.
    EXPECT_EQ(observer.count(), 0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return observer.count() == 6; }, 5000));

    // The two members are counted separately, so the test fixes the order of the values but not
    // how the two callbacks interleave.
    int valueCalls = 0;
    int emptyCalls = 0;
    for (const Call &call : observer.calls()) {
        EXPECT_EQ(call.thread, QThread::currentThread());
        if (call.member == "value") {
            EXPECT_EQ(call.object, objects[valueCalls].get());
            EXPECT_EQ(call.value, 100 + valueCalls);
            ++valueCalls;
        } else {
            ++emptyCalls; // one per notification, none merged
        }
    }
    EXPECT_EQ(valueCalls, 3);
    EXPECT_EQ(emptyCalls, 3);
}

TEST(QCoreCallback, DisconnectDetachesOnlyThatNotifier)
{
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued);
        kivtest::ManualTaskQueue queue;
        QNotify a;
        QNotify b;
        Observer observer;
        QCoreCallback registry(queued ? &queue : nullptr);
        registry.connect(&a, &observer, &Observer::onDatum, 1);
        registry.connect(&b, &observer, &Observer::onDatum, 2);
        registry.connect(&a, &observer, &Observer::onEmpty);

        a.notify();
        registry.disconnect(&a); // also stops the run a posted
        EXPECT_EQ(registry.count(), 1);
        EXPECT_EQ(a.count(), 0);
        a.notify();
        b.notify();
        queue.runAll();

        const std::vector<Call> calls = observer.calls();
        // Queued: both runs posted for a are void after the disconnect, which leaves only b's
        // datum 2. In either mode the second notification from a reaches nobody.
        const size_t expected = queued ? 1 : 3; // direct: a's two ran before the disconnect
        ASSERT_EQ(calls.size(), expected);
        EXPECT_EQ(calls.back().member, "datum");
        EXPECT_EQ(calls.back().datum, 2);
    }
}

TEST(QCoreCallback, ClearAndDestructionStopPostedRuns)
{
    QMediaFrameAllocator pool;
    kivtest::ManualTaskQueue queue;
    QNotify notifier;
    Observer observer;
    auto registry = std::make_unique<QCoreCallback>(&queue);
    registry->connect(&notifier, &observer, &Observer::onEmpty);
    registry->connect(&notifier, &observer, &Observer::onValue);
    registry->connect(&notifier, &observer, &Observer::onFrame, 0);

    QIfPtr<IfFrame> frame = makeFrame(pool, 1);
    notifier.notify(frame, 1);
    // Drops the test's own reference, so the frame counted below is kept alive by the callbacks
    // alone. The empty member takes no object and holds nothing.
    frame.clear();
    EXPECT_EQ(queue.pending(), 3);
    EXPECT_EQ(pool.frameCount(), 1); // held by two pending lists

    registry->clear();
    EXPECT_EQ(notifier.count(), 0);
    EXPECT_EQ(pool.frameCount(), 0);
    notifier.notify();
    // Runs posted before the clear may still be in the queue, and they must find nothing to do.
    queue.runAll();
    EXPECT_EQ(observer.count(), 0);

    // A cleared registry can be connected again. The second half repeats the check with
    // destruction in place of clear.
    registry->connect(&notifier, &observer, &Observer::onEmpty);
    notifier.notify();
    registry.reset();
    EXPECT_EQ(notifier.count(), 0);
    queue.runAll();
    EXPECT_EQ(observer.count(), 0);
}

// Disconnects its own notifier from inside its queued member.
class SelfDisconnecting : public Observer
{
public:
    QCoreCallback *registry = nullptr;
    IfNotify *source = nullptr;
    // Hides the base member rather than overriding it, so it is reached only because the test
    // connects this class's own member pointer.
    void onEmpty()
    {
        record({"self"});
        // Runs on the worker, inside the very call that a detach would normally wait for. Waiting
        // here would mean waiting for itself.
        registry->disconnect(source);
    }
};

TEST(QCoreCallback, QueuedMemberMayDisconnectItself)
{
    QCoreTaskScheduler worker;
    worker.start();
    QNotify notifier;
    SelfDisconnecting observer;
    QCoreCallback registry(&worker);
    observer.registry = &registry;
    observer.source = &notifier;
    registry.connect(&notifier, &observer, &SelfDisconnecting::onEmpty);

    QElapsedTimer timer;
    timer.start();
    notifier.notify();
    notifier.notify(); // its run is already posted and must do nothing
    // The notifier's count falls while disconnect is still at work on the worker, so the worker is
    // stopped before the registry is read.
    ASSERT_TRUE(kivtest::waitUntil([&] { return notifier.count() == 0; }, 20000));
    worker.stop();
    // A generous limit: it only has to show that the disconnect did not get stuck behind its own
    // member.
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(observer.count(), 1);
    EXPECT_EQ(registry.count(), 0);
}

// Blocks in its member until released.
class Blocking : public Observer
{
public:
    QSemaphore entered;
    QSemaphore release;
    // Signals that it has been entered, then waits for a permit. The call is recorded only
    // afterwards, so a blocked call does not show in count().
    void onValue(IfUnknownObject *object, qint64 value)
    {
        entered.release();
        release.acquire();
        record({"value", object, value});
    }
};

TEST(QCoreCallback, DirectCallbackWithOwnLockDetachWaitsForTheMember)
{
    QNotify notifier;
    Blocking observer;
    // The last argument gives the callback its own lock, the mode in which detach waits for a
    // member that is running on another thread.
    QIfPtr<IfCallbackProxy> callback(new QCoreCallbackDirect<Blocking, IfUnknownObject, int>(
        &notifier, &observer, &Blocking::onValue, true));
    EXPECT_EQ(callback->source(), &notifier);

    std::unique_ptr<QThread> notifying(QThread::create([&] { notifier.notify(nullptr, 1); }));
    notifying->start();
    // From here on the member is known to be running, so the detach below cannot slip in ahead of
    // it.
    ASSERT_TRUE(observer.entered.tryAcquire(1, 5000));

    std::atomic<bool> detached{false};
    std::unique_ptr<QThread> detaching(QThread::create([&] {
        callback->detach();
        detached = true;
    }));
    detaching->start();
    // A timeout is the wanted result: the detaching thread must still be blocked after 100 ms.
    EXPECT_FALSE(detaching->wait(100)); // the member is still running
    EXPECT_FALSE(detached);
    observer.release.release();
    ASSERT_TRUE(detaching->wait(5000));
    ASSERT_TRUE(notifying->wait(5000));
    EXPECT_EQ(observer.count(), 1);

    // The single permit has been used, so if the member were called again this notify would block
    // instead of returning.
    notifier.notify(nullptr, 2);
    EXPECT_EQ(observer.count(), 1);
    EXPECT_EQ(notifier.count(), 0);
}

TEST(QCoreCallback, QueuedDetachGivesUpWaitingAfterTheSeam)
{
    QCoreTaskScheduler worker;
    worker.start();
    QNotify notifier;
    Blocking observer;
    QCoreCallback registry(&worker);
    // Shortens the wait for a running member to 50 ms, so clear() returns although the member
    // stays blocked.
    registry.setDetachWait(50);
    registry.connect(&notifier, &observer, &Blocking::onValue);

    notifier.notify(nullptr, 1);
    ASSERT_TRUE(observer.entered.tryAcquire(1, 5000));
    notifier.notify(nullptr, 2); // pending behind the running member

    QElapsedTimer timer;
    timer.start();
    registry.clear();
    // The lower bound sits a little under the 50 ms wait to allow for timer rounding, and shows
    // that clear() did wait.
    EXPECT_GE(timer.elapsed(), 40);
    EXPECT_LT(timer.elapsed(), 20000); // gave up after the detach wait

    // More permits than there are notifications, so an unwanted extra call would be recorded below
    // rather than hang the worker.
    observer.release.release(10);
    notifier.notify(nullptr, 3);
    worker.stop();
    const std::vector<Call> calls = observer.calls();
    // Value 2 was dropped from the pending list by clear(), and value 3 was sent when no callback
    // was attached.
    ASSERT_EQ(calls.size(), 1u); // only the call that was already running
    EXPECT_EQ(calls[0].value, 1);
}

TEST(QCoreCallback, FramesDirectAndQueuedInOrder)
{
    QMediaFrameAllocator pool;
    QNotify notifier;
    QIfPtr<IfUnknownObject> notAFrame(new SomeTask);

    // Direct: the member gets the frame, or null for anything else.
    {
        Observer observer;
        QCoreCallback registry;
        // The datum is 9 and the last argument is the time window. Both notifications still reach
        // the member, the second as a null frame recorded with time -1.
        registry.connect(&notifier, &observer, &Observer::onFrame, 9, 100);
        notifier.notify(makeFrame(pool, 10), 0);
        notifier.notify(notAFrame, 0);
        const std::vector<Call> calls = observer.calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].value, 10);
        EXPECT_EQ(calls[0].datum, 9);
        EXPECT_EQ(calls[1].object, nullptr);
    }

    // Queued on a serial queue: one run per frame, oldest first; no frame, no run.
    {
        kivtest::ManualTaskQueue queue;
        Observer observer;
        QCoreCallback registry(&queue);
        registry.connect(&notifier, &observer, &Observer::onFrame, 3);
        for (qint64 t = 0; t < 5; ++t)
            notifier.notify(makeFrame(pool, t * 10), 0);
        notifier.notify(notAFrame, 0);
        // Five frames give five runs. The task object adds none, unlike the direct case, where it
        // produced a call with null.
        EXPECT_EQ(queue.pending(), 5);
        queue.runAll();
        const std::vector<Call> calls = observer.calls();
        ASSERT_EQ(calls.size(), 5u);
        for (qint64 t = 0; t < 5; ++t) {
            EXPECT_EQ(calls[t].value, t * 10);
            EXPECT_EQ(calls[t].datum, 3);
        }
    }
    // The frames were passed as temporaries, so zero shows that both callbacks released them after
    // use.
    EXPECT_EQ(pool.frameCount(), 0);
}

TEST(QCoreCallback, QueuedFramesDropTheBacklogOfTheirWindow)
{
    QMediaFrameAllocator pool;
    QNotify notifier;
    kivtest::ManualTaskQueue queue;
    Observer observer;
    QCoreCallback registry(&queue);
    registry.connect(&notifier, &observer, &Observer::onFrame, 0, 200);

    // Times 0, 50, 100, 150 and 200 span exactly the window of 200, so all five stay pending with
    // one run each.
    for (qint64 t = 0; t <= 200; t += 50)
        notifier.notify(makeFrame(pool, t), 0);
    notifier.notify(makeFrame(pool, 201, 1), 0); // key frame: older frames go
    EXPECT_EQ(queue.pending(), 5);               // no run added for it
    // The first of the five runs delivers frame 201, and the other four find the list empty and
    // call nothing.
    queue.runAll();
    // With no backlog left, a frame that is not a key frame is delivered as usual.
    notifier.notify(makeFrame(pool, 300), 0);
    queue.runAll();

    const std::vector<Call> calls = observer.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].value, 201);
    EXPECT_EQ(calls[1].value, 300);
    EXPECT_EQ(pool.frameCount(), 0);
}

// Tracks how many of its member calls overlap.
class Overlap : public Observer
{
public:
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    void onFrame(IfFrame *frame, int datum)
    {
        const int now = ++running;
        int seen = maxRunning;
        // Raises the maximum without a lock. A failed exchange reloads the value seen, so the loop
        // ends once this thread has stored its number or another has stored one at least as high.
        while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {}
        // Stretches each call so that two runs at once on the pool would very likely overlap and
        // be noticed.
        QThread::msleep(2);
        Observer::onFrame(frame, datum);
        --running;
    }
};

TEST(QCoreCallback, FramesOnAThreadPoolRunOneAtATimeInOrder)
{
    QMediaFrameAllocator pool;
    QCoreThreadPool threads;
    // Several threads are needed here, since a pool of one could never show an overlap.
    threads.setMaxThreadCount(4);
    QNotify notifier;
    Overlap observer;
    {
        QCoreCallback registry(&threads);
        // The window is far wider than the times 0 to 9, so no frame is dropped as backlog and all
        // ten must arrive.
        registry.connect(&notifier, &observer, &Overlap::onFrame, 0, 100000);
        for (qint64 t = 0; t < 10; ++t)
            notifier.notify(makeFrame(pool, t), 0);
        ASSERT_TRUE(kivtest::waitUntil([&] { return observer.count() == 10; }, 5000));
    }
    // The tenth call is recorded before its member has returned, so wait for the pool before
    // reading the results or letting the observer go.
    threads.waitForDone();
    EXPECT_EQ(observer.maxRunning.load(), 1);
    const std::vector<Call> calls = observer.calls();
    for (qint64 t = 0; t < 10; ++t)
        EXPECT_EQ(calls[t].value, t);
    EXPECT_EQ(pool.frameCount(), 0);
}

TEST(QCoreCallback, ConcurrentQueueKeepsOneRunInFlight)
{
    QMediaFrameAllocator pool;
    // The argument makes the queue report itself as concurrent. Posting one run per frame could
    // then deliver frames out of order, so the callback keeps a single run in flight.
    kivtest::ManualTaskQueue queue(true);
    QNotify notifier;
    Observer observer;
    QCoreCallback registry(&queue);
    registry.connect(&notifier, &observer, &Observer::onFrame, 0);
    for (qint64 t = 0; t < 4; ++t)
        notifier.notify(makeFrame(pool, t), 0);
    EXPECT_EQ(queue.pending(), 1);
    queue.runAll(); // each run posts the next while frames remain
    EXPECT_EQ(observer.count(), 4);
    // Once the list has drained, a new frame must post a run again; otherwise delivery would stop
    // after the first batch.
    notifier.notify(makeFrame(pool, 9), 0);
    EXPECT_EQ(queue.pending(), 1);
    queue.runAll();
    EXPECT_EQ(observer.count(), 5);
}

} // namespace
