#pragma once

#include <QtCore/QDateTime>

#include <functional>

// When and against which clock the clock-driven events check: the first
// check follows creation (or a Set) after firstCheckMs, later checks come
// every recheckMs. Tests shorten the periods and pin the clock.
struct QSchedulerCheckClock
{
    static constexpr qint64 FirstCheckMs = 1000;
    static constexpr qint64 RecheckMs = 30000;

    qint64 firstCheckMs = FirstCheckMs;
    qint64 recheckMs = RecheckMs;
    // The wall clock; null means the system's.
    std::function<QDateTime()> now;

    QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTime(); }
};
