#pragma once

#include <QtCore/QEvent>

// Event that a QCoreTaskScheduler2 posts to itself. `due` -1 asks it to run
// its immediate tasks; any other value (0 included) is the due time, on the
// scheduler's queue clock, of what was then the first timed entry.
class QTaskEvent : public QEvent
{
public:
    static constexpr qint64 RunImmediate = -1;

    explicit QTaskEvent(qint64 due);

    qint64 due() const { return m_due; }

    // Registered with Qt once, on first use, for the life of the process.
    static QEvent::Type eventType();

private:
    qint64 m_due;
};
