/*
 * Waits that keep the calling thread's Qt events running, and the environment's factor for
 * stretching timeouts.
 */
#include "tests/support/kivtest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

namespace kivtest {

int timeScale()
{
    // Read once per process; unset, non-numeric, zero or negative gives 1.
    static const int scale = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("KIV_TEST_TIME_SCALE", &ok);
        return ok && value > 0 ? value : 1;
    }();
    return scale;
}

void pumpFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(qint64(timeoutMs) * timeScale());
    for (;;) {
        // Tested before the deadline, so even a timeout of 0 checks once, and events from the last
        // round still count.
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

} // namespace kivtest
