/*
 * Accepts TCP connections one at a time and hands each to the observer as a started socket.
 * listenOn opens and binds the acceptor and starts the first accept; the accept handler wraps the
 * connection, reports it and starts the next accept while the server is still listening. State
 * changes reach the observer at once, inside the call that causes them. Nothing here locks, so
 * calls belong on the thread that runs the event loop.
 */
#include "core/network/qnetworkserver.h"

#include "core/app/qifptr.h"
#include "core/network/qcmdsocket.h"
#include "core/network/qmsgsocket.h"

#include <boost/asio.hpp>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct QNetworkServer::Private
{
    explicit Private(asio::io_context &io) : io(io), acceptor(io) { }

    asio::io_context &io;
    tcp::acceptor acceptor;
    // Counts listen calls, so that an accept of an earlier listen that ends
    // late is not taken for one of the current listen.
    int generation = 0;
};

QNetworkServer::QNetworkServer(int id, asio::io_context &io, IfIoManager *ioManager,
                               IfTaskScheduler *scheduler, IfNetworkServerObserver *observer,
                               IfMsgSocketObserver *msgObserver, IfCmdSocketObserver *cmdObserver,
                               Kind kind)
    : m_id(id), m_ioManager(ioManager), m_scheduler(scheduler), m_observer(observer), m_kind(kind),
      m_msgObserver(kind == Kind::Message ? msgObserver : nullptr),
      m_cmdObserver(kind == Kind::Command ? cmdObserver : nullptr), d(std::make_unique<Private>(io))
{ }

QNetworkServer::~QNetworkServer()
{
    boost::system::error_code ignored;
    d->acceptor.close(ignored);
}

int QNetworkServer::id()
{
    return m_id;
}

quint16 QNetworkServer::port()
{
    return m_port;
}

int QNetworkServer::state()
{
    return m_state;
}

const char *QNetworkServer::errorText()
{
    return m_errorText.constData();
}

void QNetworkServer::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    if (m_observer)
        m_observer->onStateChanged(m_id, state);
}

// The text is stored before the state changes, so an observer can read errorText from inside
// onStateChanged. A second error replaces the text without another notification.
void QNetworkServer::handleError(const QByteArray &text)
{
    m_errorText = text;
    if (m_state != QNetworkServerState::Error)
        setState(QNetworkServerState::Error);
}

bool QNetworkServer::listen(quint16 port)
{
    m_port = port;
    return listenOn(nullptr, port);
}

bool QNetworkServer::listenOn(const char *address, quint16 port)
{
    // Holds the server while observer calls run, since an observer may release the last outside
    // reference from inside one.
    QIfPtr<QNetworkServer> self(this);
    m_port = port;
    if (m_state == QNetworkServerState::Listening) {
        m_errorText = "Already listening";
        return false;
    }
    boost::system::error_code ec;
    // After an accept failure the acceptor is still open.
    d->acceptor.close(ec);
    ++d->generation;

    // Without an address the server binds to all IPv4 interfaces; a parsed address decides between
    // IPv4 and IPv6 through endpoint.protocol().
    tcp::endpoint endpoint(tcp::v4(), port);
    if (address) {
        const asio::ip::address parsed = asio::ip::make_address(address, ec);
        if (ec) {
            handleError(QByteArray::fromStdString(ec.message()));
            return false;
        }
        endpoint = tcp::endpoint(parsed, port);
    }
    auto fail = [this](const boost::system::error_code &error) {
        boost::system::error_code ignored;
        d->acceptor.close(ignored);
        handleError(QByteArray::fromStdString(error.message()));
        return false;
    };
    d->acceptor.open(endpoint.protocol(), ec);
    if (ec)
        return fail(ec);
    // Before bind, where the option has its effect.
    d->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (ec)
        return fail(ec);
    d->acceptor.bind(endpoint, ec);
    if (ec)
        return fail(ec);
    // Port 0 lets the system choose, so the bound number is read back: a request for 0 may leave
    // m_port at, say, 50123.
    if (port == 0) {
        const tcp::endpoint bound = d->acceptor.local_endpoint(ec);
        if (!ec)
            m_port = bound.port();
    }
    setState(QNetworkServerState::Listening);
    d->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return fail(ec);
    acceptNext();
    return true;
}

// The socket is built, and its id spent, before a connection arrives: if the socket with id 1
// fails to start, the next connection gets id 2. The handler's reference keeps the server alive
// while an accept is pending, until stop closes the acceptor.
void QNetworkServer::acceptNext()
{
    auto socket = QIfPtr<QMsgSocket>(
        new QMsgSocket(m_nextSocketId++, d->io, m_kind == Kind::Message ? m_msgObserver : nullptr));
    QIfPtr<QNetworkServer> self(this);
    // stop and listenOn both raise the generation: an accept started under 1 that ends late finds
    // 2 after a stop, or 3 after another listen, and returns.
    const int generation = d->generation;
    d->acceptor.async_accept([self, socket, generation](const boost::system::error_code &ec,
                                                        tcp::socket peer) {
        Private *d = self->d.get();
        // A stopped server reports nothing more; a connection that raced the
        // stop is dropped with `peer`.
        if (self->m_state == QNetworkServerState::Stopped || generation != d->generation)
            return;
        if (ec) {
            self->handleError(QByteArray::fromStdString(ec.message()));
            return;
        }
        // A connection that cannot be taken over is skipped and accepting goes on, whereas an
        // accept error above ends in the Error state.
        boost::system::error_code failed;
        const bool ipv6 = peer.local_endpoint(failed).protocol() == tcp::v6();
        const int handle = failed ? -1 : peer.release(failed);
        if (failed || !socket->startAccepted(ipv6, handle)) {
            self->acceptNext();
            return;
        }
        if (self->m_kind == Kind::Command) {
            QIfPtr<QCmdSocket> cmdSocket(
                new QCmdSocket(self->m_ioManager, socket, self->m_scheduler, self->m_cmdObserver));
            self->onAccepted(static_cast<IfCmdSocket *>(cmdSocket.get()));
        } else {
            self->onAccepted(static_cast<IfMsgSocket *>(socket.get()));
        }
        // The observer may have called stop from inside onAccepted; then no further accept is
        // started.
        if (d->acceptor.is_open() && self->m_state == QNetworkServerState::Listening)
            self->acceptNext();
    });
}

// With a count of 1 before the observer's call, 2 afterwards means that it kept the socket. The
// static casts rely on the caller passing the interface that matches m_kind.
void QNetworkServer::onAccepted(IfUnknownObject *socket)
{
    // The caller and the socket's own pending reads hold references; an
    // observer that keeps the socket takes one more.
    const int before = socket->refCount();
    if (m_observer)
        m_observer->onAccepted(m_id, socket);
    if (socket->refCount() > before)
        return;
    // Nobody kept it: end the connection instead of leaving it open unobserved.
    if (m_kind == Kind::Command)
        static_cast<IfCmdSocket *>(socket)->close();
    else
        static_cast<IfMsgSocket *>(socket)->close();
}

void QNetworkServer::stop()
{
    QIfPtr<QNetworkServer> self(this);
    boost::system::error_code ec;
    d->acceptor.close(ec);
    ++d->generation;
    if (ec)
        handleError(QByteArray::fromStdString(ec.message()));
    else
        setState(QNetworkServerState::Stopped);
    // Cleared after the final notification, so the server itself calls no observer once stop has
    // returned. Sockets already handed out are not closed here.
    m_observer = nullptr;
    m_msgObserver = nullptr;
    m_cmdObserver = nullptr;
}
