#pragma once

#include <QtCore/QtGlobal>

class IfMediaStreamObserver;

// A source of recorded media that a player steps through frame by frame, in
// either direction. Plain interface: no query, not counted; whoever creates a
// stream owns it and removes it from its observer before destroying it.
// The slot order below is fixed: plug-ins and the client call it by position.
//
// Next frame time (nextFrameTime, streamChanged):
//   > 0  a frame is ready at that time; playNextFrame would deliver it now
//     0  a frame is awaited but not there yet (for example just after a seek)
//    -1  no frame
//    -2  not available (for example not in the current direction)
//    -3  not available for now: the source has lost its recorder and keeps
//        trying; it reports again once it is back (a player waits for it)
//    -4  as -3, but the recorder is there and has stopped answering
//    -5  as 0, but the frame is overdue: the source is there and answers, yet
//        its frames have not come for long (a recorder busy reading its
//        archive, or one that cannot tell whether more is recorded); it
//        reports again once they come (a player waits for it as for 0, while
//        the other streams play on)
class IfMediaStream
{
public:
    static constexpr qint64 FrameAwaited = 0;
    static constexpr qint64 NoFrame = -1;
    static constexpr qint64 NotAvailable = -2;
    static constexpr qint64 SourceAway = -3;
    static constexpr qint64 SourceSilent = -4;
    static constexpr qint64 FrameOverdue = -5;

    static constexpr int Forward = 0;
    static constexpr int Backward = 1;

    // One observer per stream: false when one is already set.
    virtual bool setObserver(IfMediaStreamObserver *observer) = 0;
    // False unless `observer` is the one set.
    virtual bool removeObserver(IfMediaStreamObserver *observer) = 0;
    virtual bool hasObserver() = 0;
    // Earliest and latest time the stream can deliver.
    virtual qint64 begin() = 0;
    virtual qint64 end() = 0;
    // Time of the last delivered frame.
    virtual qint64 position() = 0;
    // 0 forward, 1 backward.
    virtual void setDirection(int direction) = 0;
    virtual int direction() = 0;
    virtual bool seek(qint64 time) = 0;
    virtual qint64 nextFrameTime() = 0;
    // Delivers the next frame to the stream's channel; true when one was delivered.
    virtual bool playNextFrame() = 0;

    virtual ~IfMediaStream() = default;
};

// Told by a stream that its next frame time may have changed. Streams call it
// from their own threads; an implementation must not block the caller on a
// lock that the caller's stream may be waiting for.
class IfMediaStreamObserver
{
public:
    virtual bool streamChanged(IfMediaStream *stream, qint64 nextFrameTime) = 0;

    virtual ~IfMediaStreamObserver() = default;
};
