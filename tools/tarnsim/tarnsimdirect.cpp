/*
 * Plays each channel's picture list over and over to the sessions streaming that channel, on a
 * thread of its own. start launches the thread, run waits out the period and calls tick, and tick
 * sends one picture per channel and session. m_wakeLock guards the period and the stop flag,
 * m_lock the feeds; stop wakes the thread and joins it.
 */
#include "tools/tarnsim/tarnsimdirect.h"

#include "core/app/qcoretimeutils.h"
#include "tools/tarnsim/tarnsimwire.h"

#include <QtCore/QDateTime>

#include <chrono>

TarnSimDirect::TarnSimDirect(TarnSim *sim) : m_sim(sim) { }

TarnSimDirect::~TarnSimDirect()
{
    stop();
}

void TarnSimDirect::setPictures(int channel, const QList<Picture> &pictures, int format, int width,
                                int height)
{
    QMutexLocker locker(&m_lock);
    Feed &feed = m_feeds[channel];
    feed.pictures = pictures;
    feed.format = format;
    feed.width = width;
    feed.height = height;
}

void TarnSimDirect::start(int periodMs)
{
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_periodMs = qMax(1, periodMs);
        m_stopping = false;
    }
    // While the thread runs, another start only changes the period; run reads it anew for the next
    // wait, and the wait under way keeps the old one.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void TarnSimDirect::stop()
{
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TarnSimDirect::run()
{
    std::unique_lock<std::mutex> guard(m_wakeLock);
    while (!m_stopping) {
        const auto period = std::chrono::milliseconds(m_periodMs);
        if (m_wake.wait_for(guard, period, [this] { return m_stopping; }))
            break;
        // Released during the tick so that stop can set its flag meanwhile; its join still waits
        // for the tick to end.
        guard.unlock();
        tick();
        guard.lock();
    }
}

QList<TarnSimSessionInfo> TarnSimDirect::streamingSessions(int channel) const
{
    QList<TarnSimSessionInfo> result;
    if (channel < 0 || channel >= TarnProtocol::ChannelCount)
        return result;
    for (const TarnSimSessionInfo &info : m_sim->sessions()) {
        if (info.role == TarnSimRole::Media && info.loggedIn && info.sending
            && (info.channelMask >> channel) & 1u)
            result.append(info);
    }
    return result;
}

QList<int> TarnSimDirect::frameRates(int channel) const
{
    QList<int> rates;
    for (const TarnSimFrame &frame : m_sim->frames(TarnFrameType::FrameRate)) {
        if (frame.role == TarnSimRole::Media && TarnSimWire::word(frame.body, 0) == channel)
            rates.append(TarnSimWire::word(frame.body, 1));
    }
    return rates;
}

void TarnSimDirect::tick()
{
    const qint64 now = QCoreTimeUtils::mSecsToLocalFileTime(QDateTime::currentMSecsSinceEpoch());
    QMutexLocker locker(&m_lock);
    for (auto &[channel, feed] : m_feeds) {
        // An empty list would make the modulo below divide by zero.
        if (feed.pictures.isEmpty())
            continue;
        for (const TarnSimSessionInfo &info : streamingSessions(channel)) {
            // Each session has its own place per channel, starting at 0, so one that joins late
            // still begins with the first picture. With 3 pictures, a count of 4 picks picture 1;
            // the modulo also keeps the index valid after setPictures puts in a shorter list.
            int &next = m_next[{info.id, channel}];
            const Picture &picture = feed.pictures[next % feed.pictures.size()];
            ++next;
            const QByteArray payload
                = TarnSimWire::mediaPart(feed.format, feed.width, feed.height, picture.coded);
            TarnFrameHeader header;
            header.time = now;
            header.channel = quint8(channel);
            header.flags = picture.key ? TarnFrameHeader::FlagKey1 : 0;
            header.payloadLength = qint32(payload.size());
            m_sim->sendTo(info.id, TarnFrameType::MediaFrame,
                          TarnSimWire::liveHeader(header) + payload);
        }
    }
}
