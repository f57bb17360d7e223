/*
 * Tests the path a notification takes from QNotify through QCallbackQueue to the callback signal
 * of QCallback. The queue holds a bounded number of entries with their object references and posts
 * events to its target; QCallback turns the entries into signals on the receiving thread. Some
 * tests work the queue directly to check capacity, rejection reports and reference counts, while
 * others use QCallback to check thread crossing, order and shutdown.
 */
#include "client/app/qcallback.h"
#include "client/app/qcallbackqueue.h"
#include "clientcorehelpers.h"
#include "core/app/qnotify.h"
#include "tests/support/kivtest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <memory>

using clientcore::RecordingLog;

// A receiver whose slot takes no argument, connected by signature.
class SlotReceiver : public QObject
{
    Q_OBJECT
public slots:
    void onCallback() { ++calls; }

public:
    int calls = 0;
};

namespace {

// Plain reference-counted payload; its refCount() reveals whether the queue took, kept or gave
// back a reference.
class Counted : public QUnknownObject<IfUnknownObject>
{
};

// Counts the events the queue posts to it.
class EventSink : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QCallbackQueue::EventType) {
            ++posted;
            // Returning without taking the entry leaves it in the queue, so the test alone decides
            // when room appears.
            return true;
        }
        return QObject::event(event);
    }
    int posted = 0;
};

TEST(CallbackQueueTest, RefusesBeyondCapacityAndReportsLater)
{
    RecordingLog log;
    EventSink sink;
    QIfPtr<QCallbackQueue> queue(new QCallbackQueue(QCallbackQueue::DefaultCapacity, &log, 200));
    queue->setTarget(&sink);
    QNotify notify;
    notify.add(queue.get(), 0);

    for (int i = 0; i < QCallbackQueue::DefaultCapacity; ++i)
        notify.notify(nullptr, i);
    EXPECT_EQ(queue->pendingCount(), 1000);
    notify.notify(nullptr, 1000); // the 1001st
    EXPECT_EQ(queue->pendingCount(), 1000);
    EXPECT_TRUE(log.lines().isEmpty());

    // A refusal is reported only by a later notification, once the interval passed.
    QCallbackArgs args;
    // Taking one entry makes room, so the next notification is accepted rather than counted as
    // another refusal.
    ASSERT_TRUE(queue->take(args));
    EXPECT_EQ(args.value, 0);
    notify.notify(nullptr, 1001); // too early for a report, and accepted
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(queue->pendingCount(), 1000);
    // Waiting 250 ms outlasts the 200 ms interval given above and also delivers the posted events:
    // 1000 from the loop plus the one with value 1001. The refused notification posted nothing.
    kivtest::pumpFor(250);
    EXPECT_EQ(sink.posted, 1001);
    ASSERT_TRUE(queue->take(args));
    notify.notify(nullptr, 1002);
    EXPECT_EQ(log.texts(), QStringList{"QCallbackQueue: 1 events were rejected"});
    notify.notify(nullptr, 1003); // nothing more to report
    EXPECT_EQ(log.lines().size(), 1);
    notify.remove(queue.get(), 0);
}

TEST(CallbackQueueTest, RefusedNotificationReleasesItsObject)
{
    QIfPtr<Counted> object(new Counted);
    QIfPtr<QCallbackQueue> queue(new QCallbackQueue(1, nullptr));
    queue->invoke(0, object.get(), 1);
    // One reference belongs to the test and one to the queued entry; the refused call below must
    // leave the count at 2.
    EXPECT_EQ(object->refCount(), 2);
    queue->invoke(0, object.get(), 2);
    EXPECT_EQ(object->refCount(), 2);
    QCallbackArgs args;
    ASSERT_TRUE(queue->take(args));
    EXPECT_EQ(args.value, 1);
    EXPECT_FALSE(queue->take(args));
}

TEST(CallbackTest, DeliversNotificationsFromOtherThreadsInOrder)
{
    RecordingLog log;
    QNotify notify;
    QIfPtr<Counted> object(new Counted);
    QObject owner;
    QList<qint64> values;
    QList<IfUnknownObject *> objects;
    auto *callback = new QCallback(&owner, &log);
    QObject::connect(callback, &QCallback::callback, &owner, [&](QCallbackArgs *args) {
        values.append(args->value);
        objects.append(args->object.get());
    });
    callback->addNotifier(&notify);

    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int i = 0; i < 50; ++i)
            notify.notify(i % 2 ? object.get() : nullptr, i);
    }));
    worker->start();
    // This thread is blocked until the worker has sent everything, so the first callback runs when
    // waitUntil() starts processing events.
    ASSERT_TRUE(worker->wait(5000));
    ASSERT_TRUE(kivtest::waitUntil([&] { return values.size() == 50; }, 2000));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(values[i], i);
        EXPECT_EQ(objects[i], i % 2 ? object.get() : nullptr);
    }
    EXPECT_EQ(object->refCount(), 1); // every delivered reference went back

    callback->removeNotifiers();
    notify.notify(nullptr, 99);
    kivtest::pumpFor(20);
    EXPECT_EQ(values.size(), 50);
}

TEST(CallbackTest, SignatureConstructorRegistersAndConnects)
{
    QNotify notify;
    SlotReceiver receiver;
    // The receiver is the callback's parent and is declared after notify, so both are destroyed
    // while the notifier still exists.
    auto *callback = new QCallback(&receiver, SLOT(onCallback()), &notify, nullptr, 1000);
    EXPECT_EQ(callback->parent(), &receiver);
    notify.notify(nullptr, 1);
    notify.notify(nullptr, 2);
    ASSERT_TRUE(kivtest::waitUntil([&] { return receiver.calls == 2; }, 2000));
}

TEST(CallbackTest, AfterDestructionNotificationsAreQueuedButNeverDelivered)
{
    RecordingLog log;
    QIfPtr<QCallbackQueue> queue;
    int delivered = 0;
    {
        QCallback callback(nullptr, &log, 3);
        QObject::connect(&callback, &QCallback::callback, [&] { ++delivered; });
        queue = callback.queue(); // as a notifier would still hold it
    }
    QIfPtr<Counted> object(new Counted);
    for (int i = 0; i < 5; ++i)
        queue->invoke(0, object.get(), i);
    // Of the five calls the capacity of 3 admits three; their object references stay with the
    // queue until it is freed.
    EXPECT_EQ(queue->pendingCount(), 3);
    kivtest::pumpFor(20);
    EXPECT_EQ(delivered, 0);
    queue.clear(); // the last reference frees the pending entries
    EXPECT_EQ(object->refCount(), 1);
}

TEST(CallbackTest, OtherEventsReachTheObject)
{
    QPointer<QCallback> callback(new QCallback(nullptr, nullptr));
    callback->deleteLater();
    // Deferred deletion arrives as an event too, so it works just if QCallback passes on events
    // that aren't its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(callback.isNull());
}

} // namespace

#include "tst_qcallback.moc"
