/*
 * Gives protocol tests a plain TCP peer on the loopback address. Either listen and accept or
 * connectTo fills m_conn, and the transfer calls use it until close sets it back to -1. Each
 * transfer call makes one deadline and polls before touching the socket, so its waits share a
 * single time-out instead of starting a new one per piece.
 */
#include "tests/support/kivtest.h"

#include <QtCore/QDeadlineTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kivtest {
namespace {

bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    // A signal restarts the poll with the time that is left. True can also mean an error or
    // hang-up, which the caller's next socket call reports.
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(deadline.remainingTime()));
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

} // namespace

LoopbackPeer::~LoopbackPeer()
{
    close();
    if (m_listen >= 0)
        ::close(m_listen);
}

bool LoopbackPeer::listen()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return false;
    sockaddr_in a = loopback(0);
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || ::listen(m_listen, 8) != 0)
        return false;
    // Binding to port 0 let the kernel pick a free port; it is read back here for port().
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
    m_port = ntohs(a.sin_port);
    return true;
}

bool LoopbackPeer::accept(int timeoutMs)
{
    if (m_listen < 0 || !waitFor(m_listen, POLLIN, QDeadlineTimer(timeoutMs)))
        return false;
    // The earlier connection is dropped only when a new client is waiting; a time-out leaves it
    // open.
    close();
    m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    return m_conn >= 0;
}

bool LoopbackPeer::connectTo(quint16 port, int timeoutMs)
{
    close();
    // Non-blocking, so that the connection attempt can be bounded by the time-out; blocking mode
    // is restored afterwards.
    m_conn = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_conn < 0)
        return false;
    sockaddr_in a = loopback(port);
    if (::connect(m_conn, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        int err = 0;
        socklen_t len = sizeof err;
        // Becoming writable only means that the attempt is over; SO_ERROR tells whether it
        // succeeded.
        if (errno != EINPROGRESS || !waitFor(m_conn, POLLOUT, QDeadlineTimer(timeoutMs))
            || ::getsockopt(m_conn, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            close();
            return false;
        }
    }
    ::fcntl(m_conn, F_SETFL, ::fcntl(m_conn, F_GETFL) & ~O_NONBLOCK);
    int one = 1;
    ::setsockopt(m_conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

bool LoopbackPeer::send(const QByteArray &bytes, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    qsizetype done = 0;
    while (m_conn >= 0 && done < bytes.size()) {
        if (!waitFor(m_conn, POLLOUT, deadline))
            return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test program.
        const ssize_t n = ::send(m_conn, bytes.constData() + done, size_t(bytes.size() - done),
                                 MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0)
            done += n;
    }
    // An empty array counts as sent, even without a connection.
    return done == bytes.size();
}

QByteArray LoopbackPeer::receive(qsizetype size, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QByteArray out;
    char buf[65536];
    while (m_conn >= 0 && out.size() < size) {
        if (!waitFor(m_conn, POLLIN, deadline))
            break;
        // Asks for no more than is missing, so later bytes stay in the socket for the next call:
        // with 4 of 10 bytes read, it asks for 6.
        const ssize_t n
            = ::recv(m_conn, buf, size_t(qMin<qsizetype>(sizeof buf, size - out.size())), 0);
        if (n == 0 || (n < 0 && errno != EINTR))
            break;
        if (n > 0)
            out.append(buf, n);
    }
    return out;
}

QByteArray LoopbackPeer::receiveAll(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QByteArray out;
    char buf[65536];
    // While the other side keeps the connection open, this takes the full timeoutMs.
    while (m_conn >= 0 && waitFor(m_conn, POLLIN, deadline)) {
        const ssize_t n = ::recv(m_conn, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EINTR))
            break;
        if (n > 0)
            out.append(buf, n);
    }
    return out;
}

bool LoopbackPeer::waitForClose(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    char buf[4096];
    while (m_conn >= 0 && waitFor(m_conn, POLLIN, deadline)) {
        // Data that arrives before the close is read and thrown away; a reset counts as a close
        // too.
        const ssize_t n = ::recv(m_conn, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EINTR))
            return true;
    }
    return false;
}

void LoopbackPeer::close()
{
    if (m_conn >= 0) {
        ::close(m_conn);
        m_conn = -1;
    }
}

} // namespace kivtest
