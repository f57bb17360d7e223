// Command round trips between two command sockets of this system on
// loopback (one made by the socket factory, one accepted by a command
// server, both on the network thread), against a minimal Boost.Asio echo
// that exchanges frames of the same sizes on its own event-loop thread.
// Each iteration is a chain of round trips, one command in flight at a time;
// the time is wall time, since the work is spread over threads.
#include "core/messaging/qgeneralmessages.h"
#include "core/network/ifnetworkserver.h"
#include "core/network/qnetworkscheduler.h"
#include "tests/core/network/networktesthelpers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <boost/asio.hpp>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

constexpr int ChainLength = 200;
const QString ObjectName = QStringLiteral("output.1");

// Polls from the calling thread: up to 20000 checks with a 500 microsecond sleep after each, so a
// condition that stays false costs at least 10 seconds. The last call catches a condition that
// turned true during the final sleep.
bool waitFor(const std::function<bool()> &condition)
{
    for (int i = 0; i < 20000 && !condition(); ++i)
        QThread::usleep(500);
    return condition();
}

// Completes every received command at once.
class CompletingObserver : public IfCmdSocketObserver
{
public:
    void onCommand(int, const QString &, IfCmd *cmd) override { cmd->complete(true); }
    void onFrame(int, int, const char *, int) override { }
    void onMessage(int, const QString &, IfMsg *) override { }
    void onStateChanged(int, int state) override { lastState = state; }

    // Written by the socket's callback and polled by the benchmark thread in waitFor, hence
    // atomic; -1 stands until the first state is reported.
    std::atomic<int> lastState {-1};
};

class AcceptObserver : public IfNetworkServerObserver
{
public:
    // The socket is stored before the flag is set, so whoever sees ready as true can also see
    // accepted.
    void onAccepted(int, IfUnknownObject *socket) override
    {
        accepted = QIfPtr<IfCmdSocket>::query(socket);
        ready = true;
    }
    void onStateChanged(int, int) override { }

    QIfPtr<IfCmdSocket> accepted;
    std::atomic<bool> ready {false};
};

// Sends the next command from the completion of the previous one, on the
// network thread.
class RoundTrips final : public QUnknownObject<IfCallback>
{
public:
    // The socket is kept as a plain pointer, so the caller must hold its own reference for as long
    // as commands may be sent.
    explicit RoundTrips(IfCmdSocket *socket) : m_socket(socket) { }

    // Network thread.
    void start(int count)
    {
        m_remaining = count;
        sendNext();
    }
    // Called on the benchmark thread; takes the one permit that a finished chain releases and
    // gives up after 20 seconds.
    bool wait() { return m_done.tryAcquire(1, 20000); }
    bool failed() const { return m_failed; }

    void invoke(int, IfUnknownInterface *, qint64) override
    {
        // A notification may find the command still unfinished; only a finished one moves the
        // chain on.
        if (!m_current || !m_current->isFinished())
            return;
        if (!m_current->isSucceeded())
            m_failed = true;
        // With a count of 200, start() sends the first command and this branch the other 199; the
        // 200th completion brings the counter to 0. A failed command ends the chain early but
        // still releases the semaphore, so wait() returns at once instead of timing out.
        if (--m_remaining > 0 && !m_failed) {
            sendNext();
            return;
        }
        m_done.release();
    }

private:
    void sendNext()
    {
        // The finished command is still notifying: it is let go one round later.
        m_previous = m_current;
        m_current = new QSetOutput;
        static_cast<QSetOutputRequest *>(m_current->request())->on = true;
        // The observer is added before the command is sent, since the completion may come at any
        // moment after that and would otherwise be missed.
        m_current->notifier()->add(this, 0);
        m_socket->sendCommand(ObjectName, m_current);
    }

    IfCmdSocket *m_socket;
    QIfPtr<QSetOutput> m_current;
    QIfPtr<QSetOutput> m_previous;
    int m_remaining = 0;
    bool m_failed = false;
    QSemaphore m_done;
};

void BM_CommandRoundTrip(benchmark::State &state)
{
    nettest::NetworkFixture net;
    CompletingObserver serverSide;
    CompletingObserver clientSide;
    AcceptObserver acceptor;
    QIfPtr<IfNetworkServer> server;
    QIfPtr<IfCmdSocket> client;
    quint16 port = 0;
    // Server and client are made on the network thread. Listening on port 0 lets the system choose
    // a free port, which is read back for the client; port stays 0 if the server could not be set
    // up.
    net.run([&] {
        if (!net.manager->serverFactory()->createCmdServer(1, &acceptor, &serverSide, server.put(),
                                                           false)
            || !server->listenOn("127.0.0.1", 0))
            return;
        port = server->port();
        if (net.manager->socketFactory()->createCmdSocket(2, &clientSide, client.put(), false))
            client->connectToHost("127.0.0.1", port);
    });
    // The wait is skipped when setup has already failed. Otherwise both ends must be ready: the
    // server has accepted and the client reports itself connected.
    if (!port || !client || !waitFor([&] {
            return acceptor.ready && clientSide.lastState == QMsgSocketState::Connected;
        })) {
        state.SkipWithError("no connection");
        return;
    }
    QIfPtr<RoundTrips> chain(new RoundTrips(client));
    for (auto _ : state) {
        // Only the start of the chain is handed to the network thread; the benchmark thread then
        // sleeps in wait() while the completions drive the remaining commands.
        net.run([&] { chain->start(ChainLength); });
        if (!chain->wait() || chain->failed()) {
            state.SkipWithError("round trips failed");
            break;
        }
    }
    // Counts commands, not chains: 3 iterations give 600 items, so the reported rate is round
    // trips per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * ChainLength);
    // Teardown runs on the network thread too. Sockets and server are shut down before their
    // references are dropped, and the chain goes before the client because it holds only a plain
    // pointer to it.
    net.run([&] {
        client->close();
        if (acceptor.accepted)
            acceptor.accepted->close();
        server->stop();
        chain.clear();
        client.clear();
        acceptor.accepted.clear();
        server.clear();
    });
}
BENCHMARK(BM_CommandRoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

// The frames a round trip of the command above puts on the wire: a request
// (1502: request id, type id, object name, request record) and a completion
// (1503: request id, result code, response record).
int requestBodySize()
{
    QIfPtr<QSetOutput> cmd(new QSetOutput);
    // The name "output.1" has 8 UTF-16 units, thus 16 bytes, which makes 16 + 16 + 4 + 16 = 52
    // bytes ahead of the request record.
    return 16 + 16 + 4 + 2 * int(ObjectName.size()) + cmd->requestBinarySize();
}
int completionBodySize()
{
    QIfPtr<QSetOutput> cmd(new QSetOutput);
    return 16 + 4 + cmd->responseBinarySize();
}

// A client and an echo server on one Asio event loop; each side reads a
// frame header, then the body, then writes its own frame.
class AsioEcho
{
public:
    AsioEcho(int requestSize, int replySize)
        : m_acceptor(m_io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), m_server(m_io),
          m_client(m_io), m_request(frame(1502, requestSize)), m_reply(frame(1503, replySize))
    {
        // The blocking connect can finish before accept is called, because the listening socket
        // queues the connection. The loop thread starts only when both sockets are connected, so
        // from then on they are used on that thread alone.
        m_client.connect(m_acceptor.local_endpoint());
        m_acceptor.accept(m_server);
        m_thread = std::thread([this] { m_io.run(); });
        asio::post(m_io, [this] { serverReadHeader(); });
    }
    ~AsioEcho()
    {
        // Without the guard the loop ends once its work runs out. Closing the sockets on the loop
        // thread cancels the server's pending read, whose handler returns on the error without
        // starting another, so run() returns and the join completes.
        m_guard.reset();
        asio::post(m_io, [this] {
            boost::system::error_code ec;
            m_client.close(ec);
            m_server.close(ec);
        });
        m_thread.join();
    }

    bool run(int count)
    {
        // The counter is set on the loop thread, where the handlers change it. The caller waits up
        // to 20 seconds and reads m_failed only after taking the permit, hence after finish() has
        // written it.
        asio::post(m_io, [this, count] {
            m_remaining = count;
            clientSend();
        });
        return m_done.tryAcquire(1, 20000) && !m_failed;
    }

private:
    // Builds an 8-byte header, type at offset 0 and body size at offset 4 in host byte order,
    // followed by a zeroed body. A body of 52 bytes gives a frame of 60.
    static std::vector<char> frame(int type, int bodySize)
    {
        std::vector<char> bytes(size_t(8 + bodySize), 0);
        std::memcpy(bytes.data(), &type, 4);
        std::memcpy(bytes.data() + 4, &bodySize, 4);
        return bytes;
    }

    void serverReadHeader()
    {
        // async_read completes only when the whole 8-byte header has arrived, or with an error.
        // The body buffer is sized from the header before its own read starts and must not be
        // resized until that read ends.
        asio::async_read(m_server, asio::buffer(m_serverHeader),
                         [this](const boost::system::error_code &ec, std::size_t) {
                             if (ec)
                                 return;
                             int length = 0;
                             std::memcpy(&length, m_serverHeader + 4, 4);
                             m_serverBody.resize(size_t(length));
                             asio::async_read(
                                 m_server, asio::buffer(m_serverBody),
                                 [this](const boost::system::error_code &ec, std::size_t) {
                                     if (!ec)
                                         serverReply();
                                 });
                         });
    }
    void serverReply()
    {
        // The next header is read only after the reply is fully written, so the server has one
        // operation pending at a time. An error simply ends its loop.
        asio::async_write(m_server, asio::buffer(m_reply),
                          [this](const boost::system::error_code &ec, std::size_t) {
                              if (!ec)
                                  serverReadHeader();
                          });
    }
    void clientSend()
    {
        // The same request bytes are sent each round; they live in a member because the buffer
        // must outlast the asynchronous write.
        asio::async_write(m_client, asio::buffer(m_request),
                          [this](const boost::system::error_code &ec, std::size_t) {
                              // Unlike the server, the client reports errors through finish(), so
                              // that run() wakes up.
                              if (ec)
                                  return finish(true);
                              clientReadHeader();
                          });
    }
    void clientReadHeader()
    {
        asio::async_read(m_client, asio::buffer(m_clientHeader),
                         [this](const boost::system::error_code &ec, std::size_t) {
                             if (ec)
                                 return finish(true);
                             int length = 0;
                             std::memcpy(&length, m_clientHeader + 4, 4);
                             m_clientBody.resize(size_t(length));
                             asio::async_read(
                                 m_client, asio::buffer(m_clientBody),
                                 [this](const boost::system::error_code &ec, std::size_t) {
                                     if (ec)
                                         return finish(true);
                                     // The round trip counts once the reply body is in. With a
                                     // count of 200 the 200th reply brings the counter to 0 and
                                     // ends the run.
                                     if (--m_remaining > 0)
                                         clientSend();
                                     else
                                         finish(false);
                                 });
                         });
    }
    void finish(bool failed)
    {
        // The result is written before the release, which makes it visible to the thread waiting
        // in run().
        m_failed = failed;
        m_done.release();
    }

    // Declared first and so destroyed last: the guard, the acceptor and the sockets all refer to
    // it.
    asio::io_context m_io;
    // Keeps run() from returning while the loop has nothing to do, as between the thread's start
    // and the first post.
    asio::executor_work_guard<asio::io_context::executor_type> m_guard {m_io.get_executor()};
    tcp::acceptor m_acceptor;
    tcp::socket m_server;
    tcp::socket m_client;
    std::vector<char> m_request;
    std::vector<char> m_reply;
    char m_serverHeader[8] {};
    char m_clientHeader[8] {};
    std::vector<char> m_serverBody;
    std::vector<char> m_clientBody;
    int m_remaining = 0;
    bool m_failed = false;
    QSemaphore m_done;
    std::thread m_thread;
};

void BM_CommandRoundTrip_Baseline(benchmark::State &state)
{
    // Built outside the timed loop, so connecting and starting the thread are not measured.
    AsioEcho echo(requestBodySize(), completionBodySize());
    for (auto _ : state) {
        if (!echo.run(ChainLength)) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * ChainLength);
}
BENCHMARK(BM_CommandRoundTrip_Baseline)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

} // namespace
