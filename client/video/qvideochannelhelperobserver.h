#pragma once

class IfFrame;

// Receiver of the frames a QVideoChannelHelper follows (the video display).
class QVideoChannelHelperObserver
{
public:
    virtual ~QVideoChannelHelperObserver() = default;

    // A frame of `stream` for `tile`, on the helper's queue thread. Borrowed:
    // a receiver that keeps it adds a reference.
    virtual void frame(IfFrame *frame, int stream, int tile) = 0;
};
