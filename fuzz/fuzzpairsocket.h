#pragma once

// A message socket over one end of a connected socket pair, and a factory
// that hands out exactly one, for fuzz targets that drive a recorder client
// through the real message socket without a network.

#include "core/network/ifnetworkmanager.h"
#include "core/network/qmsgsocket.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarnlink.h"
#include "plugins/tarn/tarnprotocol.h"
#include "tests/core/manualscheduler.h"

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace kivfuzz {

// A message socket whose connect takes over one end of a socket pair that is
// connected already: the real socket's framing and states, no network.
class PairSocket final : public QUnknownObject<IfMsgSocket>, public IfMsgSocketObserver
{
public:
    PairSocket(int id, boost::asio::io_context &io, IfMsgSocketObserver *observer, int handle)
        : m_inner(new QMsgSocket(id, io, this)), m_observer(observer), m_id(id), m_handle(handle)
    { }
    ~PairSocket() override
    {
        m_inner->setObserver(nullptr, 0);
        m_inner->close();
        if (m_handle >= 0)
            ::close(m_handle);
    }

    bool ended() const { return m_ended; }

    int id() override { return m_id; }
    int state() override { return m_inner->state(); }
    QString errorText() override { return m_inner->errorText(); }
    QString peerAddress() override { return m_inner->peerAddress(); }
    int peerPort() override { return m_inner->peerPort(); }
    // The run's time is the scheduler's clock, not the wall clock the real
    // socket measures: only whole frames count as answers here.
    qint64 receiveIdleMs() override { return -1; }
    void setObserver(IfMsgSocketObserver *observer, int id) override
    {
        m_observer = observer;
        m_id = id;
    }
    void setSendBufferSize(int bytes) override { m_inner->setSendBufferSize(bytes); }
    void setReceiveBufferSize(int bytes) override { m_inner->setReceiveBufferSize(bytes); }
    bool send(int type, const char *data, int length) override
    {
        return m_inner->send(type, data, length);
    }
    void connectToHost(const char *, quint16) override
    {
        if (m_handle < 0)
            return;
        onStateChanged(m_id, QMsgSocketState::Connecting);
        m_inner->startAccepted(false, std::exchange(m_handle, -1));
    }
    void setReadingEnabled(bool enabled) override { m_inner->setReadingEnabled(enabled); }
    void setCongestionObserver(IfMsgSocketCongestionObserver *observer) override
    {
        m_inner->setCongestionObserver(observer);
    }
    void disconnect() override { m_inner->disconnect(); }
    void close() override
    {
        m_ended = true;
        m_inner->close();
    }

    // IfMsgSocketObserver: from the real socket, passed on.
    void onMessage(int, int type, const char *data, int length) override
    {
        if (m_observer)
            m_observer->onMessage(m_id, type, data, length);
    }
    void onStateChanged(int, int state) override
    {
        if (state == QMsgSocketState::Closed || state == QMsgSocketState::Error)
            m_ended = true;
        if (m_observer)
            m_observer->onStateChanged(m_id, state);
    }

private:
    const QIfPtr<QMsgSocket> m_inner;
    IfMsgSocketObserver *m_observer;
    int m_id;
    int m_handle;
    bool m_ended = false;
};

// The recorder the fuzzed clients log in to.
inline const QTarnServer &recorder()
{
    static const QTarnServer server {QStringLiteral("recorder"), 4000, QStringLiteral("oper"),
                                     QStringLiteral("secret")};
    return server;
}

// Hands out one pair socket; every later request fails, as a factory that
// cannot make a socket does.
class PairFactory final : public IfNetworkSocketFactory
{
public:
    PairFactory(boost::asio::io_context &io, int handle) : m_io(io), m_handle(handle) { }
    ~PairFactory() override
    {
        if (m_handle >= 0)
            ::close(m_handle);
    }

    PairSocket *socket() const { return m_socket.get(); }

    bool createCmdSocket(int, IfCmdSocketObserver *, IfCmdSocket **out, bool) override
    {
        if (out)
            *out = nullptr;
        return false;
    }
    bool createMsgSocket(int id, IfMsgSocketObserver *observer, IfMsgSocket **out, bool) override
    {
        if (!out)
            return false;
        *out = nullptr;
        if (m_handle < 0)
            return false;
        m_socket
            = QIfPtr<PairSocket>(new PairSocket(id, m_io, observer, std::exchange(m_handle, -1)));
        IfMsgSocket *socket = m_socket.get();
        socket->addRef();
        *out = socket;
        return true;
    }

private:
    boost::asio::io_context &m_io;
    int m_handle;
    QIfPtr<PairSocket> m_socket;
};

// Longer than any time-out or reconnect delay of the clients.
constexpr qint64 AMinuteMs = 60000;

inline QByteArray frame(int type, const QByteArray &body)
{
    QByteArray bytes(IfMsgSocket::HeaderSize, '\0');
    qToLittleEndian<qint32>(type, bytes.data());
    qToLittleEndian<qint32>(qint32(body.size()), bytes.data() + 4);
    return bytes + body;
}

// The recorder's end of one run: the pair, the factory that hands the
// client's end to the first socket asked for, the scheduler (its clock is
// the run's) and the loop of the client's socket. A harness makes its client
// on `factory` and `scheduler`, and lets go of it before this is destroyed.
// Everything runs on the caller's thread.
class PairRun
{
public:
    PairRun()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            std::abort();
        m_peer = fds[1];
        ::fcntl(m_peer, F_SETFL, ::fcntl(m_peer, F_GETFL) | O_NONBLOCK);
        factory = std::make_unique<PairFactory>(io, fds[0]);
    }
    ~PairRun()
    {
        io.restart();
        io.poll(); // the aborted operations end and drop their references
        scheduler.clear();
        factory.reset();
        ::close(m_peer);
    }
    PairRun(const PairRun &) = delete;
    PairRun &operator=(const PairRun &) = delete;

    bool ended() const { return !factory->socket() || factory->socket()->ended(); }

    // Runs what is ready on the client's side; drops what reached the peer
    // after checking that the client's first frame is its login.
    void pump()
    {
        io.restart();
        io.poll();
        scheduler.advance(0);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_peer, buffer, sizeof buffer)) > 0) {
            for (ssize_t i = 0; i < n && m_firstHeader.size() < 4; ++i)
                m_firstHeader.append(buffer[i]);
        }
        if (m_firstHeader.size() == 4 && !m_loginChecked) {
            m_loginChecked = true;
            const int type = qFromLittleEndian<qint32>(m_firstHeader.constData());
            if (type != TarnFrameType::Login && type != TarnFrameType::Login2)
                std::abort(); // the login goes first, whatever was sent before
        }
        if (afterPump)
            afterPump();
    }

    // Runs after each pump (a harness's own step between two reads: asking
    // its client something, as its users would).
    std::function<void()> afterPump;

    // Writes `bytes` to the client's side, ends the peer's stream (after a
    // minute when `keepOpen`) and runs until the client's socket has ended;
    // then lets another minute pass. With `pauseAt` at 0 or more, the answer
    // bound passes after that many bytes.
    void feed(const char *data, qsizetype size, bool keepOpen, qsizetype pauseAt = -1)
    {
        qsizetype done = 0;
        while (done < size && !ended()) {
            const qsizetype until = pauseAt > done ? std::min(pauseAt, size) : size;
            const ssize_t n = ::send(m_peer, data + done, size_t(until - done), MSG_NOSIGNAL);
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                break; // the client's side has gone
            pump();
            if (done == pauseAt) {
                scheduler.advance(QTarnLink::AnswerTimeoutMs);
                pump();
            }
        }
        if (keepOpen) {
            pump();
            scheduler.advance(AMinuteMs);
            pump();
        }
        ::shutdown(m_peer, SHUT_WR);
        while (!ended()) {
            io.restart();
            if (io.run_one() == 0)
                break; // nothing left that could end it (the client closed it)
            pump();
        }
        scheduler.advance(AMinuteMs);
        pump();
    }

    // One input: its first byte is the harness's selector; with `pause` the
    // second byte says after how many bytes of the rest the answer bound
    // passes. The rest is the recorder's.
    void run(const uint8_t *data, size_t size, bool keepOpen, bool pause)
    {
        pump();
        if (pause && size < 2)
            return;
        const size_t skip = pause ? 2 : 1;
        feed(reinterpret_cast<const char *>(data) + skip, qsizetype(size - skip), keepOpen,
             pause ? qsizetype(data[1]) : -1);
    }

    boost::asio::io_context io;
    kivtest::ManualScheduler scheduler;
    std::unique_ptr<PairFactory> factory;

private:
    int m_peer = -1;
    QByteArray m_firstHeader;
    bool m_loginChecked = false;
};

} // namespace kivfuzz
