#pragma once

#include "core/app/ifunknown.h"

class IfFrame;
class IfNotify;

// One of the four streams of a video channel: its subscribers and the
// largest picture size they want, its last decoded picture, coded-frame and
// picture notifications and its rate statistics.
//
// Lifetime: not counted; embedded in its channel and valid as long as the
// channel is held. queryInterface adds no reference.
// Threading: every operation is safe from any thread. Notifiers fire on the
// thread that pushes the frame or makes the change, after the stream's lock
// has been released.
class IfVideoStream : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{319C3C17-6A0C-4464-86F9-64E079B25D50}"_guid;

    // Registers a client that wants decoded pictures (or coded frames only)
    // of at most that size; false when the client id is already registered.
    virtual bool subscribeDecoded(int clientId, int width, int height) = 0;
    virtual bool subscribeCoded(int clientId, int width, int height) = 0;
    // Changes the size of a registered client; false for an unknown id.
    virtual bool updateSubscription(int clientId, int width, int height) = 0;
    // Removes a client, naming the kind it subscribed with; false for an
    // unknown id or when no subscription of that kind is counted.
    virtual bool unsubscribeDecoded(int clientId) = 0;
    virtual bool unsubscribeCoded(int clientId) = 0;
    virtual bool hasDecodedSubscribers() = 0;
    virtual bool hasCodedSubscribers() = 0;
    virtual bool hasSubscribers() = 0;
    // The largest width and the largest height any subscriber asked for
    // (0 by 0 without subscribers); a null pointer is skipped.
    virtual void requestedSize(int *width, int *height) = 0;
    // Size of the last picture (0 by 0 without one), format of the last coded
    // frame, frames and bytes per second over the last complete 2000 ms
    // window (0 when the stream went quiet).
    virtual void statistics(int *width, int *height, int *format, int *frameRate,
                            qint64 *bitrate) = 0;
    // Fires (frame, 0) for every coded frame.
    virtual IfNotify *codedFrameNotify() = 0;
    // Fires (picture, 0) for every picture set, status texts included.
    virtual IfNotify *frameNotify() = 0;
    // The last picture with one reference for the caller; false without one.
    virtual bool lastFrame(IfFrame **out) = 0;
    virtual bool flag() = 0;
    // Fires (no object, 0) when the flag changes.
    virtual IfNotify *flagNotify() = 0;
};
