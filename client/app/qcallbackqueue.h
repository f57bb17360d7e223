#pragma once

#include "client/app/qcallbackargs.h"
#include "core/app/ifnotify.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QMutex>

#include <deque>

class AppLogInterface;
class QObject;

// Bounded road from a core notifier (any thread) to one GUI-thread object:
// each accepted notification is kept (oldest first) and announced to the
// target by one posted event. At most `capacity` entries wait; further ones
// are refused and counted, and the count is written to the log by a later
// notification once the report interval has passed.
//
// Counted; registered with notifiers, which hold references. The mutex guards
// the target, the entries, the counter and the clock; events are posted
// under it. take() runs on the target's thread.
class QCallbackQueue final : public QUnknownObject<IfCallback>
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(1001);
    static constexpr int DefaultCapacity = 1000;
    static constexpr int RejectReportIntervalMs = 5000;

    // `log` (not owned, may be null) receives the refusal reports.
    QCallbackQueue(int capacity, AppLogInterface *log,
                   int reportIntervalMs = RejectReportIntervalMs);

    void setTarget(QObject *target);
    // Forgets the target and the log: later notifications are kept (up to
    // the capacity) but go nowhere.
    void detach();

    void invoke(int cookie, IfUnknownInterface *object, qint64 value) override;
    // Takes the oldest entry; false when none waits.
    bool take(QCallbackArgs &out);

    int pendingCount();

private:
    ~QCallbackQueue() override = default;
    bool push(QCallbackArgs &&args);

    QMutex m_mutex;
    QObject *m_target = nullptr;
    const int m_capacity;
    int m_rejected = 0;
    const int m_reportIntervalMs;
    QElapsedTimer m_reportClock;
    std::deque<QCallbackArgs> m_pending;
    AppLogInterface *m_log;
};
