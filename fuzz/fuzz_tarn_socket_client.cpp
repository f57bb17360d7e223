// Fuzz target: the receive path of the recorder plug-in's message-socket
// clients (QTarnSocketClient): whatever a recorder sends before and after its
// answer to the login. The input's first byte picks the client by its low two
// bits:
//   0 (and 3) a probe client that answers the login as every client does and
//     stops the run when a frame other than the login reply reaches it before
//     the recorder has accepted the login (or the login reply as another
//     frame); bit 3 gives it the second socket's login (reply frame 21)
//   1 a direct live stream of stream index 0, 2 one of stream index 1: after
//     the login, media frames go through the stream's frame parser
// The rest of the input arrives from the recorder's end of a connected socket
// pair, framed by the real message socket; what the client sends (login,
// subscriptions) is read and dropped. Then the recorder ends its stream, or,
// with bit 4 of the first byte, keeps it open while a minute passes on the
// scheduler's clock (a login that got no answer times out). A minute more lets
// any reconnect fall due; the factory makes no second socket.

#include "fuzz/fuzzseeds.h"

#include "core/app/qcoretimeutils.h"
#include "core/app/qmediaframeallocator.h"
#include "core/network/ifnetworkmanager.h"
#include "core/network/qmsgsocket.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarnsocketclient.h"
#include "plugins/tarn/qtarnvideodirectstream.h"
#include "plugins/tarn/tarnprotocol.h"
#include "tests/core/fakeapp.h"
#include "tests/core/manualscheduler.h"

#include <QtCore/QtEndian>

#include <boost/asio/io_context.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum Client { Probe, DirectStream0, DirectStream1 };
constexpr quint8 ClientBits = 0x03;
constexpr quint8 SecondSocketLogin = 0x08;
constexpr quint8 KeepOpen = 0x10;
// Longer than any time-out or reconnect delay of the clients.
constexpr qint64 AMinuteMs = 60000;

QMediaFrameAllocator &allocator()
{
    static QMediaFrameAllocator pool;
    return pool;
}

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

class ProbeClient final : public QTarnSocketClient
{
public:
    ProbeClient(IfTaskScheduler *scheduler, const QTarnServer &server, TarnLogin::Kind kind)
        : QTarnSocketClient(scheduler, server, kind)
    { }
    ~ProbeClient() override { closeSocket(); }

    void start(IfNetworkSocketFactory *factory) { startSocket(factory, 0); }
    void onStateChanged(int, int state) override { applySocketState(state); }

private:
    void reconnect() override { }
    void onLoginReply(const char *data, int length) override
    {
        applyLoginResult(TarnLoginReply::resultOf(data, length));
    }
    void onLoggedInFrame(int type, const char *, int) override
    {
        if (!isLoggedIn() || type == loginReplyType())
            std::abort(); // a frame the client must never see
    }
};

const QTarnServer &server()
{
    static const QTarnServer recorder {QStringLiteral("recorder"), 4000, QStringLiteral("oper"),
                                       QStringLiteral("secret")};
    return recorder;
}

// One run: the client on one end of a socket pair, the recorder's bytes
// written to the other end. Everything runs on the caller's thread.
class Run
{
public:
    explicit Run(quint8 selector)
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            std::abort();
        m_peer = fds[1];
        ::fcntl(m_peer, F_SETFL, ::fcntl(m_peer, F_GETFL) | O_NONBLOCK);
        m_factory = std::make_unique<PairFactory>(m_io, fds[0]);
        switch (selector & ClientBits) {
        case DirectStream0:
        case DirectStream1: {
            auto stream = std::make_unique<QTarnVideoDirectStream>(
                &m_app, &m_scheduler, m_factory.get(), server(), 3, nullptr,
                (selector & ClientBits) == DirectStream0 ? 0 : 1);
            stream->open();
            m_client = std::move(stream);
            break;
        }
        default: {
            auto probe = std::make_unique<ProbeClient>(
                &m_scheduler, server(),
                selector & SecondSocketLogin ? TarnLogin::SecondSocket : TarnLogin::Media);
            probe->start(m_factory.get());
            m_client = std::move(probe);
            break;
        }
        }
    }
    ~Run()
    {
        m_client.reset();
        m_io.restart();
        m_io.poll(); // the aborted operations end and drop their references
        m_scheduler.clear();
        m_factory.reset();
        ::close(m_peer);
    }

    bool ended() const { return !m_factory->socket() || m_factory->socket()->ended(); }

    // Runs what is ready on the client's side; drops what reached the peer.
    void pump()
    {
        m_io.restart();
        m_io.poll();
        m_scheduler.advance(0);
        char buffer[4096];
        while (::read(m_peer, buffer, sizeof buffer) > 0) { }
    }

    // Writes `bytes` to the client's side, ends the peer's stream (after a
    // minute when `keepOpen`) and runs until the client's socket has ended;
    // then lets another minute pass.
    void feed(const char *data, qsizetype size, bool keepOpen)
    {
        qsizetype done = 0;
        while (done < size && !ended()) {
            const ssize_t n = ::send(m_peer, data + done, size_t(size - done), MSG_NOSIGNAL);
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                break; // the client's side has gone
            pump();
        }
        if (keepOpen) {
            pump();
            m_scheduler.advance(AMinuteMs);
            pump();
        }
        ::shutdown(m_peer, SHUT_WR);
        while (!ended()) {
            m_io.restart();
            if (m_io.run_one() == 0)
                break; // nothing left that could end it (the client closed it)
            pump();
        }
        m_scheduler.advance(AMinuteMs);
        pump();
    }

private:
    boost::asio::io_context m_io;
    kivtest::ManualScheduler m_scheduler;
    kivtest::FakeApp m_app {{.frameAllocator = &allocator()}};
    std::unique_ptr<PairFactory> m_factory;
    std::unique_ptr<IfMsgSocketObserver> m_client;
    int m_peer = -1;
};

QByteArray frame(int type, const QByteArray &body)
{
    QByteArray bytes(IfMsgSocket::HeaderSize, '\0');
    qToLittleEndian<qint32>(type, bytes.data());
    qToLittleEndian<qint32>(qint32(body.size()), bytes.data() + 4);
    return bytes + body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Run run(data[0]);
    run.pump();
    run.feed(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1, data[0] & KeepOpen);
    return 0;
}

// Conversations of each client: frames before the login reply, an accepted
// and a refused login, media frames after it, a short reply and a truncated
// frame at the end.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    TarnLoginReply accepted;
    accepted.liveCameraMask = 0xF;
    accepted.recorderName = QStringLiteral("Recorder");
    TarnLoginReply refused = accepted;
    refused.result = TarnLoginReply::AccessDenied;

    const QByteArray coded("\0\0\0\x01\x67\x42\x00\x1e\0\0\0\x01\x65\x88\x84", 15);
    auto media = [&](quint8 flags, const QByteArray &payload) {
        TarnFrameHeader header;
        header.time = (QCoreTimeUtils::FileTimeEpochOffsetMSecs + 5000) * 10000LL;
        header.channel = 3;
        header.flags = flags;
        header.payloadLength = int(payload.size());
        return frame(TarnFrameType::MediaFrame, header.toBytes() + payload);
    };
    const QByteArray picture
        = media(TarnFrameHeader::FlagKey1, TarnMediaPart::build(5, 320, 256, 7, coded));
    const QByteArray text = media(TarnFrameHeader::FlagText, TarnMediaPart::buildText("Motion"));
    const QByteArray login = frame(TarnFrameType::LoginReply, accepted.toBody());
    const QByteArray before = picture + frame(TarnFrameType::StatusText, QByteArray(8, 'x'));

    const QByteArray probe(1, char(Probe));
    const QByteArray stream0(1, char(DirectStream0));
    const QByteArray stream1(1, char(DirectStream1));
    return {
        {QStringLiteral("probe-before-and-after"), probe + before + login + picture},
        {QStringLiteral("probe-second-socket"),
         QByteArray(1, char(Probe | SecondSocketLogin)) + login
             + frame(TarnFrameType::LoginReply2, accepted.toBody()) + picture},
        {QStringLiteral("probe-refused"),
         probe + login + frame(TarnFrameType::LoginReply, refused.toBody()) + picture},
        {QStringLiteral("stream0-live"), stream0 + before + login + picture + text + picture},
        {QStringLiteral("stream1-live"), stream1 + login + text + picture.left(picture.size() - 5)},
        {QStringLiteral("stream0-short-reply"),
         stream0 + frame(TarnFrameType::LoginReply, QByteArray(4, '\0')) + picture},
        {QStringLiteral("stream1-no-answer"),
         QByteArray(1, char(DirectStream1 | KeepOpen)) + before},
        {QStringLiteral("probe-no-answer"), QByteArray(1, char(Probe | KeepOpen)) + picture},
    };
}
