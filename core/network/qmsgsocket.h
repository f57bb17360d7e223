#pragma once

#include "core/network/ifmsgsocket.h"

#include <memory>

namespace boost::asio {
class io_context;
}

// The one TCP transport of the system (see IfMsgSocket). Made only by the
// socket factory (outgoing) and the network server (accepted). Lives on the
// network thread: every pending asynchronous operation holds a reference, so
// a socket stays alive until its operations have ended, and an observer may
// release its last reference from inside a call. What it reads is
// acknowledged at once (see acknowledgePromptly).
class QMsgSocket final : public QUnknownObject<IfMsgSocket>
{
public:
    static constexpr qint64 SendBufferCapacity = 4194304;
    // The high notice is given once this much waits in the send buffer.
    static constexpr qint64 SendBufferHighWater = 2097152;
    // Least system receive-buffer size of every outgoing connection.
    static constexpr int ConnectReceiveBufferSize = 64000;
    // Most bytes of a frame body asked of the stream at once: the body buffer
    // grows with what arrives, not with the length the header declares.
    static constexpr size_t ReceiveChunkSize = 65536;
    // Body buffer kept between frames; a larger one is released after its frame.
    static constexpr qint64 ReceiveKeepCapacity = 1048576;

    QMsgSocket(int id, boost::asio::io_context &io, IfMsgSocketObserver *observer);
    ~QMsgSocket() override;

    int id() override;
    int state() override;
    QString errorText() override;
    QString peerAddress() override;
    int peerPort() override;
    qint64 receiveIdleMs() override;
    void setObserver(IfMsgSocketObserver *observer, int id) override;
    void setSendBufferSize(int bytes) override;
    void setReceiveBufferSize(int bytes) override;
    bool send(int type, const char *data, int length) override;
    void connectToHost(const char *host, quint16 port) override;
    void setReadingEnabled(bool enabled) override;
    void setCongestionObserver(IfMsgSocketCongestionObserver *observer) override;
    void disconnect() override;
    void close() override;

    // Used by the network server: takes over an accepted connection (a
    // native stream handle of the given family) and starts it (state 2,
    // writer and reader running). False, with the handle closed and the
    // socket in state 4, when the handle cannot be taken over.
    bool startAccepted(bool ipv6, int nativeHandle);

    // Bytes held for the frame body under read (network thread only).
    qint64 receiveBufferCapacity() const;
    // The system receive-buffer size of the stream as the system reports it;
    // -1 without a stream (network thread only).
    int systemReceiveBufferSize() const;

private:
    struct Private;

    void setState(int state);
    // Sets the system receive buffer to bytes unless it is that large already.
    void ensureReceiveBufferSize(int bytes);
    void handleError(const QString &text);
    void fail(const QString &text);
    void startResolve(const QByteArray &host, const QByteArray &service);
    void connectNext();
    // Re-arms the system's quick acknowledgement of what arrived (one call
    // per read completion; nothing where the system has no such option).
    void acknowledgePromptly();
    // Bytes arrived: notes when, for receiveIdleMs.
    void noteReceived();
    void readHeader();
    void onHeader(bool ok, const QString &error);
    void readBody();
    void onBody(bool ok, const QString &error, size_t received);
    void deliverFrame(const char *data, int length);
    void pumpWrites();
    void onWritten(bool ok, const QString &error, qint64 written);

    std::unique_ptr<Private> d;
};
