#pragma once

// Live pictures for the media connections of the simulated recorder: the
// direct video streams and the panorama creation. Every connection that
// logged in with flag 0xC0, switched sending on (frame 11) and asked for a
// channel (frame 13) receives that channel's pictures as frames 14, one per
// period, cycling through the channel's list from its first picture for each
// new connection.
//
// Threading: configuration and queries are safe from any thread; a feeder
// thread of its own hands the frames to the simulator's thread.

#include "tools/tarnsim/tarnsim.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

class TarnSimDirect
{
public:
    struct Picture
    {
        QByteArray coded;
        bool key = false;
    };

    // The simulator must outlive this object.
    explicit TarnSimDirect(TarnSim *sim);
    ~TarnSimDirect();
    TarnSimDirect(const TarnSimDirect &) = delete;
    TarnSimDirect &operator=(const TarnSimDirect &) = delete;

    // The pictures of a channel (codec format 1, 2 or 5 of the media part).
    void setPictures(int channel, const QList<Picture> &pictures, int format, int width,
                     int height);
    // Starts or stops the feeder; start with a running feeder only changes the period.
    void start(int periodMs = 40);
    void stop();

    // Media connections that currently receive the channel.
    QList<TarnSimSessionInfo> streamingSessions(int channel) const;
    // Frames per second asked for on the channel with frame 45, in order.
    QList<int> frameRates(int channel) const;

private:
    struct Feed
    {
        QList<Picture> pictures;
        int format = 5;
        int width = 0;
        int height = 0;
    };

    void run();
    void tick();

    TarnSim *const m_sim;
    mutable QMutex m_lock;
    std::map<int, Feed> m_feeds; // by channel
    std::map<std::pair<int, int>, int> m_next; // (session, channel) -> next picture
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    std::thread m_thread;
    int m_periodMs = 40;
    bool m_stopping = false;
};
