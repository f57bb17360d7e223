/*
 * Carries notifications from the firing thread to the target's thread. invoke packs the arguments,
 * push stores them and posts one event, and take removes the oldest entry when the target handles
 * that event. Refused entries are only counted until a later push reports them.
 */
#include "client/app/qcallbackqueue.h"

#include "client/base/apploginterface.h"

#include <QtCore/QCoreApplication>

QCallbackQueue::QCallbackQueue(int capacity, AppLogInterface *log, int reportIntervalMs)
    : m_capacity(capacity), m_reportIntervalMs(reportIntervalMs), m_log(log)
{
    if (m_log)
        m_reportClock.start();
}

void QCallbackQueue::setTarget(QObject *target)
{
    QMutexLocker locker(&m_mutex);
    m_target = target;
}

void QCallbackQueue::detach()
{
    QMutexLocker locker(&m_mutex);
    m_target = nullptr;
    m_log = nullptr; // the log may go before the notifiers let the queue go
}

void QCallbackQueue::invoke(int, IfUnknownInterface *object, qint64 value)
{
    QCallbackArgs args;
    args.object = QIfPtr<IfUnknownObject>::query(object);
    args.value = value;
    push(std::move(args));
}

bool QCallbackQueue::push(QCallbackArgs &&args)
{
    AppLogInterface *reportLog = nullptr;
    int reported = 0;
    bool accepted = false;
    {
        QMutexLocker locker(&m_mutex);
        // hasExpired asks for more than the given time, so one is subtracted to let a report
        // through at exactly 5000 ms with the default interval. The clock is started only when a
        // log was given, hence the log is tested first.
        if (m_log && m_rejected > 0 && m_reportClock.hasExpired(m_reportIntervalMs - 1)) {
            reportLog = m_log;
            reported = m_rejected;
            m_reportClock.restart();
            m_rejected = 0;
        }
        if (static_cast<int>(m_pending.size()) < m_capacity) {
            m_pending.push_back(std::move(args));
            // Posting under the lock means that once detach has returned, no thread can still post
            // to the old target.
            if (m_target)
                QCoreApplication::postEvent(m_target, new QEvent(EventType));
            accepted = true;
        } else {
            ++m_rejected; // the arguments and their reference go with them
        }
    }
    // Written outside the lock: the log may notify this very queue.
    if (reportLog)
        reportLog->write(QStringLiteral("QCallbackQueue: %1 events were rejected").arg(reported));
    return accepted;
}

bool QCallbackQueue::take(QCallbackArgs &out)
{
    QMutexLocker locker(&m_mutex);
    if (m_pending.empty())
        return false;
    out = std::move(m_pending.front());
    m_pending.pop_front();
    return true;
}

int QCallbackQueue::pendingCount()
{
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(m_pending.size());
}
