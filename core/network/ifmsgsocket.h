#pragma once

// The framed TCP transport of the network thread. A frame is a 32-bit type,
// a 32-bit body length (both little-endian) and the body.
//
// Threading: every operation is called on the network thread, and every
// completion and observer call runs there; only the reference count may be
// touched from other threads.

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// States of a message socket (and of a command socket, which follows it).
namespace QMsgSocketState {
enum : int {
    Idle = 0, // made, not connected
    Connecting = 1, // resolving the host or connecting
    Connected = 2, // frames flow
    Closed = 3, // closed by close or disconnect
    Error = 4, // an operation failed, a header was outside the limits or the send
               // buffer was full (the stream is closed then); errorText says which
};
} // namespace QMsgSocketState

// Receives the frames and state changes of one socket, on the network
// thread. Not counted by the socket. Observers must not block.
class IfMsgSocketObserver
{
public:
    virtual ~IfMsgSocketObserver() = default;

    // One received frame; `data` is valid only during the call and null for
    // an empty body.
    virtual void onMessage(int socketId, int type, const char *data, int length) = 0;
    // The socket entered `state`.
    virtual void onStateChanged(int socketId, int state) = 0;
};

// Lets a sender pause before the send buffer fills up.
class IfMsgSocketCongestionObserver
{
public:
    virtual ~IfMsgSocketCongestionObserver() = default;

    // At least HighWaterBytes wait in the send buffer.
    virtual void onSendBufferHigh(int socketId) = 0;
    // The send buffer has drained completely after a high notice.
    virtual void onSendBufferEmpty(int socketId) = 0;
};

class IfMsgSocket : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{210C2985-95EB-4B5B-AE51-AB9DB0C43A73}"_guid;

    // A received header outside these limits ends the connection with state 4.
    // A body is read into a buffer that grows with the bytes that arrive.
    static constexpr int MaxFrameType = 100000;
    static constexpr int MaxFrameLength = 104857600;
    // Size of a frame header on the wire.
    static constexpr int HeaderSize = 8;

    virtual int id() = 0;
    virtual int state() = 0;
    // The system's message for the last failure; empty until one happened.
    virtual QString errorText() = 0;
    // Empty / 0 when the remote end cannot be obtained.
    virtual QString peerAddress() = 0;
    virtual int peerPort() = 0;
    // Milliseconds since bytes last arrived from the peer (any part of a
    // frame, also of one still arriving); -1 before any did. Lets a reader
    // tell a slow peer from a silent one while a large frame trickles in.
    virtual qint64 receiveIdleMs() = 0;

    // Sets the observer (not counted, may be null) and the id passed back to it.
    virtual void setObserver(IfMsgSocketObserver *observer, int id) = 0;
    // System buffer sizes of the stream; a failure puts the socket into state 4.
    virtual void setSendBufferSize(int bytes) = 0;
    virtual void setReceiveBufferSize(int bytes) = 0;

    // Queues one frame; true means queued, not sent. A frame that does not fit
    // into the send buffer ends the connection with state 4 and answers false.
    virtual bool send(int type, const char *data, int length) = 0;
    // Starts an outgoing connection; `host` is a local 8-bit host name or address.
    virtual void connectToHost(const char *host, quint16 port) = 0;
    // Pauses or resumes the frame reader; a frame already being read is still
    // delivered.
    virtual void setReadingEnabled(bool enabled) = 0;
    // Not counted; null removes it.
    virtual void setCongestionObserver(IfMsgSocketCongestionObserver *observer) = 0;
    // Graceful end of the connection (shutdown, then close).
    virtual void disconnect() = 0;
    // Immediate end of the connection. Nothing is reported afterwards.
    virtual void close() = 0;
};
