#include "core/network/qmsgsocket.h"

#include "core/app/qifptr.h"
#include "core/network/qmsgsendbuffer.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QtEndian>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio.hpp>

#include <vector>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {
QString systemText(const boost::system::error_code &ec)
{
    return QString::fromLocal8Bit(ec.message().c_str());
}
} // namespace

struct QMsgSocket::Private
{
    explicit Private(asio::io_context &io)
        : stream(io), resolver(io), sendBuffer(SendBufferCapacity)
    { }

    int id = 0;
    QString errorText;
    int state = QMsgSocketState::Idle;
    bool writeIdle = true;
    bool readingEnabled = true;
    bool readInFlight = false;
    IfMsgSocketObserver *observer = nullptr;
    IfMsgSocketCongestionObserver *congestionObserver = nullptr;
    tcp::socket stream;
    tcp::resolver resolver;
    QMsgSendBuffer sendBuffer;
    bool congestionNotified = false;
    // The header under read: type and length.
    char header[IfMsgSocket::HeaderSize] = {};
    int currentType = 0;
    // The body under read: it grows with the bytes that arrive, never ahead
    // of them by more than one chunk, whatever length the header declared.
    std::vector<char> receiveBuffer;
    size_t bodyLength = 0;
    size_t bodyReceived = 0;
    // Started when bytes last arrived; invalid before any did.
    QElapsedTimer lastReceived;
    // Endpoints of the connection attempt; the next one is tried on failure.
    tcp::resolver::results_type endpoints;
    tcp::resolver::results_type::const_iterator nextEndpoint;
    // Set by a disconnect before the stream was open: the attempt may finish,
    // but the connection is not kept.
    bool abandoned = false;
    // The peer, read once when the connection is made: every received
    // command and message carries its address.
    QString peerAddress;
    int peerPort = 0;

    void rememberPeer()
    {
        boost::system::error_code ec;
        const tcp::endpoint ep = stream.remote_endpoint(ec);
        if (ec)
            return;
        peerAddress = QString::fromStdString(ep.address().to_string(ec));
        peerPort = ep.port();
    }
};

QMsgSocket::QMsgSocket(int id, asio::io_context &io, IfMsgSocketObserver *observer)
    : d(std::make_unique<Private>(io))
{
    d->id = id;
    d->observer = observer;
}

QMsgSocket::~QMsgSocket()
{
    boost::system::error_code ignored;
    d->stream.close(ignored);
}

int QMsgSocket::id()
{
    return d->id;
}

int QMsgSocket::state()
{
    return d->state;
}

QString QMsgSocket::errorText()
{
    return d->errorText;
}

QString QMsgSocket::peerAddress()
{
    return d->stream.is_open() ? d->peerAddress : QString();
}

int QMsgSocket::peerPort()
{
    return d->stream.is_open() ? d->peerPort : 0;
}

void QMsgSocket::setObserver(IfMsgSocketObserver *observer, int id)
{
    d->observer = observer;
    d->id = id;
}

void QMsgSocket::setState(int state)
{
    if (state == d->state)
        return;
    d->state = state;
    if (d->observer)
        d->observer->onStateChanged(d->id, state);
}

void QMsgSocket::fail(const QString &text)
{
    // Ends the stream (the peer sees the close) and reports a failure, so the
    // owner reconnects as after any other failure.
    QIfPtr<QMsgSocket> self(this);
    d->congestionObserver = nullptr;
    boost::system::error_code ignored;
    d->stream.close(ignored);
    d->resolver.cancel();
    handleError(text);
}

qint64 QMsgSocket::receiveBufferCapacity() const
{
    return qint64(d->receiveBuffer.capacity());
}

int QMsgSocket::systemReceiveBufferSize() const
{
    boost::system::error_code ec;
    asio::socket_base::receive_buffer_size size;
    d->stream.get_option(size, ec);
    return ec ? -1 : size.value();
}

void QMsgSocket::handleError(const QString &text)
{
    // Completions that arrive after close are ignored, and so are those
    // aborted by the failure already reported: its text is the cause.
    if (d->state == QMsgSocketState::Closed || d->state == QMsgSocketState::Error)
        return;
    d->errorText = text;
    setState(QMsgSocketState::Error);
}

void QMsgSocket::setSendBufferSize(int bytes)
{
    QIfPtr<QMsgSocket> self(this);
    boost::system::error_code ec;
    d->stream.set_option(asio::socket_base::send_buffer_size(bytes), ec);
    if (ec)
        handleError(systemText(ec));
}

void QMsgSocket::ensureReceiveBufferSize(int bytes)
{
    // Only ever raised: a fixed size also ends the system's own growing of
    // the buffer with the traffic, and a window smaller than the largest
    // segment (64 KiB on a local link) stalls the peer for a probe timeout
    // at every burst, such as sixteen cameras' key pictures at once.
    if (systemReceiveBufferSize() < bytes)
        setReceiveBufferSize(bytes);
}

void QMsgSocket::setReceiveBufferSize(int bytes)
{
    QIfPtr<QMsgSocket> self(this);
    boost::system::error_code ec;
    d->stream.set_option(asio::socket_base::receive_buffer_size(bytes), ec);
    if (ec)
        handleError(systemText(ec));
}

// ---- connecting ----

void QMsgSocket::connectToHost(const char *host, quint16 port)
{
    // A socket serves one connection: a second attempt, or one after the
    // socket has ended, is not made.
    if (d->state != QMsgSocketState::Idle)
        return;
    QIfPtr<QMsgSocket> self(this);
    setState(QMsgSocketState::Connecting);
    if (d->state != QMsgSocketState::Connecting)
        return; // the observer ended the socket from inside the notice
    startResolve(QByteArray(host ? host : "").trimmed(), QByteArray::number(port));
}

void QMsgSocket::startResolve(const QByteArray &host, const QByteArray &service)
{
    QIfPtr<QMsgSocket> self(this);
    d->resolver.async_resolve(
        host.toStdString(), service.toStdString(),
        [self](const boost::system::error_code &ec, tcp::resolver::results_type results) {
            Private *d = self->d.get();
            if (d->state != QMsgSocketState::Connecting)
                return;
            if (ec) {
                self->handleError(systemText(ec));
                return;
            }
            if (d->abandoned) {
                self->close();
                return;
            }
            d->endpoints = std::move(results);
            d->nextEndpoint = d->endpoints.begin();
            self->connectNext();
        });
}

void QMsgSocket::connectNext()
{
    if (d->nextEndpoint == d->endpoints.end()) {
        // Only reachable with an empty resolver answer.
        handleError(systemText(asio::error::host_not_found));
        return;
    }
    const tcp::endpoint endpoint = *d->nextEndpoint;
    ++d->nextEndpoint;
    QIfPtr<QMsgSocket> self(this);
    d->stream.async_connect(endpoint, [self](const boost::system::error_code &ec) {
        Private *d = self->d.get();
        if (d->state != QMsgSocketState::Connecting)
            return;
        if (ec) {
            if (d->nextEndpoint != d->endpoints.end()) {
                boost::system::error_code ignored;
                d->stream.close(ignored);
                self->connectNext();
            } else {
                self->handleError(systemText(ec));
            }
            return;
        }
        d->endpoints = {};
        if (d->abandoned) {
            self->close();
            return;
        }
        d->rememberPeer();
        self->ensureReceiveBufferSize(ConnectReceiveBufferSize);
        if (d->state == QMsgSocketState::Error)
            return;
        self->setState(QMsgSocketState::Connected);
        self->pumpWrites();
        self->readHeader();
    });
}

bool QMsgSocket::startAccepted(bool ipv6, int nativeHandle)
{
    QIfPtr<QMsgSocket> self(this);
    boost::system::error_code ec;
    d->stream.assign(ipv6 ? tcp::v6() : tcp::v4(), nativeHandle, ec);
    if (ec) {
        ::close(nativeHandle);
        handleError(systemText(ec));
        return false;
    }
    d->rememberPeer();
    setState(QMsgSocketState::Connected);
    pumpWrites();
    readHeader();
    return true;
}

// ---- reading ----

void QMsgSocket::setReadingEnabled(bool enabled)
{
    if (enabled == d->readingEnabled)
        return;
    d->readingEnabled = enabled;
    if (!d->readInFlight)
        readHeader();
}

void QMsgSocket::readHeader()
{
    if (!d->stream.is_open() || d->state != QMsgSocketState::Connected || !d->readingEnabled) {
        d->readInFlight = false;
        return;
    }
    d->readInFlight = true;
    QIfPtr<QMsgSocket> self(this);
    asio::async_read(d->stream, asio::buffer(d->header, sizeof d->header),
                     [self](const boost::system::error_code &ec, std::size_t) {
                         self->onHeader(!ec, ec ? systemText(ec) : QString());
                     });
}

void QMsgSocket::acknowledgePromptly()
{
#ifdef TCP_QUICKACK
    // The system leaves quick acknowledgement again on its own (whenever
    // this end answers soon after receiving), so it is set anew after every
    // read: a delayed acknowledgement holds back a sender that keeps Nagle's
    // algorithm on, and the tail of its burst of pictures then arrives a
    // delayed-acknowledgement time late, with the next burst.
    const int on = 1;
    ::setsockopt(d->stream.native_handle(), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

void QMsgSocket::noteReceived()
{
    d->lastReceived.start();
}

qint64 QMsgSocket::receiveIdleMs()
{
    return d->lastReceived.isValid() ? d->lastReceived.elapsed() : -1;
}

void QMsgSocket::onHeader(bool ok, const QString &error)
{
    if (!ok) {
        d->readInFlight = false;
        handleError(error);
        return;
    }
    if (d->state != QMsgSocketState::Connected) {
        // A write failed meanwhile: nothing more is reported.
        d->readInFlight = false;
        return;
    }
    acknowledgePromptly();
    noteReceived();
    const int type = qFromLittleEndian<qint32>(d->header);
    const int length = qFromLittleEndian<qint32>(d->header + 4);
    if (type < 0 || type > MaxFrameType || length < 0 || length > MaxFrameLength) {
        // The peer does not speak this protocol (or lost its framing): a
        // failure like a broken stream, so the connection is made anew.
        d->readInFlight = false;
        fail(QStringLiteral("Invalid frame header (type %1, length %2)").arg(type).arg(length));
        return;
    }
    d->currentType = type;
    d->receiveBuffer.clear();
    d->bodyLength = size_t(length);
    d->bodyReceived = 0;
    if (!d->stream.is_open()) {
        d->readInFlight = false;
        return;
    }
    if (length == 0) {
        // Still marked in flight while the observer runs, so that it cannot
        // start a second reader by toggling setReadingEnabled.
        deliverFrame(nullptr, 0);
        d->currentType = 0;
        readHeader();
        return;
    }
    readBody();
}

void QMsgSocket::readBody()
{
    const size_t chunk = std::min<size_t>(d->bodyLength - d->bodyReceived, ReceiveChunkSize);
    // resize grows the capacity geometrically with what has arrived.
    d->receiveBuffer.resize(d->bodyReceived + chunk);
    QIfPtr<QMsgSocket> self(this);
    d->stream.async_read_some(
        asio::buffer(d->receiveBuffer.data() + d->bodyReceived, chunk),
        [self](const boost::system::error_code &ec, std::size_t received) {
            self->onBody(!ec, ec ? systemText(ec) : QString(), received);
        });
}

void QMsgSocket::onBody(bool ok, const QString &error, size_t received)
{
    if (!ok) {
        d->readInFlight = false;
        handleError(error);
        d->currentType = 0;
        return;
    }
    if (d->state != QMsgSocketState::Connected) {
        d->readInFlight = false;
        d->currentType = 0;
        return;
    }
    acknowledgePromptly();
    noteReceived();
    d->bodyReceived += received;
    d->receiveBuffer.resize(d->bodyReceived); // keeps the capacity
    if (d->bodyReceived < d->bodyLength) {
        readBody();
        return;
    }
    deliverFrame(d->receiveBuffer.data(), int(d->bodyLength));
    d->currentType = 0;
    // One large frame does not hold its memory for the socket's life.
    if (d->receiveBuffer.capacity() > size_t(ReceiveKeepCapacity))
        std::vector<char>().swap(d->receiveBuffer);
    readHeader();
}

void QMsgSocket::deliverFrame(const char *data, int length)
{
    if (d->observer)
        d->observer->onMessage(d->id, d->currentType, data, length);
}

// ---- writing ----

bool QMsgSocket::send(int type, const char *data, int length)
{
    if (d->state == QMsgSocketState::Closed || d->state == QMsgSocketState::Error)
        return false;
    if (length < 0 || (length > 0 && !data))
        return false;
    QIfPtr<QMsgSocket> self(this);
    const qint64 total = qint64(length) + HeaderSize;
    if (!d->sendBuffer.reserve(total)) {
        // The peer does not read: a failure, so the connection is made anew.
        fail(QStringLiteral("Send buffer full"));
        return false;
    }
    char header[HeaderSize];
    qToLittleEndian<qint32>(type, header);
    qToLittleEndian<qint32>(length, header + 4);
    d->sendBuffer.append(header, HeaderSize);
    d->sendBuffer.append(data, length);
    if (d->congestionObserver && !d->congestionNotified
        && d->sendBuffer.used() >= SendBufferHighWater) {
        d->congestionNotified = true;
        d->congestionObserver->onSendBufferHigh(d->id);
    }
    pumpWrites();
    return true;
}

void QMsgSocket::pumpWrites()
{
    if (d->sendBuffer.readable() <= 0 || !d->stream.is_open() || !d->writeIdle
        || d->state != QMsgSocketState::Connected)
        return;
    d->writeIdle = false;
    QIfPtr<QMsgSocket> self(this);
    asio::async_write(d->stream,
                      asio::buffer(d->sendBuffer.readPointer(), size_t(d->sendBuffer.readable())),
                      [self](const boost::system::error_code &ec, std::size_t written) {
                          self->onWritten(!ec, ec ? systemText(ec) : QString(), qint64(written));
                      });
}

void QMsgSocket::onWritten(bool ok, const QString &error, qint64 written)
{
    if (!ok) {
        // The writer stays busy: nothing more is written on a failed stream.
        handleError(error);
        return;
    }
    d->sendBuffer.consume(written);
    if (d->congestionObserver && d->congestionNotified && d->sendBuffer.used() == 0) {
        d->congestionNotified = false;
        d->congestionObserver->onSendBufferEmpty(d->id);
    }
    d->writeIdle = true;
    pumpWrites();
}

void QMsgSocket::setCongestionObserver(IfMsgSocketCongestionObserver *observer)
{
    d->congestionObserver = observer;
}

// ---- ending ----

void QMsgSocket::disconnect()
{
    QIfPtr<QMsgSocket> self(this);
    if (!d->stream.is_open()) {
        d->observer = nullptr;
        d->abandoned = true;
        return;
    }
    boost::system::error_code ec;
    d->stream.shutdown(tcp::socket::shutdown_both, ec);
    if (ec)
        handleError(systemText(ec));
    close();
}

void QMsgSocket::close()
{
    QIfPtr<QMsgSocket> self(this);
    d->congestionObserver = nullptr;
    boost::system::error_code ec;
    d->stream.close(ec);
    d->resolver.cancel();
    if (d->state != QMsgSocketState::Error) {
        if (ec)
            handleError(systemText(ec));
        else
            setState(QMsgSocketState::Closed);
    }
    d->observer = nullptr;
}
