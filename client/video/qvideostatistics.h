#pragma once

#include <QtCore/QString>

#include <atomic>
#include <cstdint>

// Picture and tick counts of the video displays, cumulative since start:
// pictures delivered to a display (decoded), handed to the layers at a tick
// (uploaded), shown on the window (drawn), replaced by a newer one or dropped
// with their tile before a tick took them (dropped); render ticks and the
// ticks that drew (painted). Written by the video thread, read anywhere.
struct QVideoStatistics
{
    std::atomic<std::uint64_t> decoded{0};
    std::atomic<std::uint64_t> uploaded{0};
    std::atomic<std::uint64_t> drawn{0};
    std::atomic<std::uint64_t> dropped{0};
    std::atomic<std::uint64_t> ticks{0};
    std::atomic<std::uint64_t> painted{0};

    static void add(std::atomic<std::uint64_t> &counter, std::uint64_t n = 1)
    {
        counter.fetch_add(n, std::memory_order_relaxed);
    }

    // "kiv video: decoded=<n> uploaded=<n> drawn=<n> dropped=<n> ticks=<n> painted=<n>"
    QString line() const
    {
        auto n = [](const std::atomic<std::uint64_t> &c) {
            return QString::number(c.load(std::memory_order_relaxed));
        };
        return QStringLiteral("kiv video: decoded=%1 uploaded=%2 drawn=%3 dropped=%4 ticks=%5 "
                              "painted=%6")
            .arg(n(decoded), n(uploaded), n(drawn), n(dropped), n(ticks), n(painted));
    }
};
