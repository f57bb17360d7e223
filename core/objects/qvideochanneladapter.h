#pragma once

#include "core/app/qifptr.h"
#include "core/media/ifmediaobjectasync.h"
#include "core/objects/ifvideochannel.h"

// The sink of a stream's asynchronous decoder: every decoded picture (or
// passed-through status text) becomes the stream's picture. Called on a CPU
// pool thread. Holds the channel's service face, so a decoder that outlives
// its observer's detach still has somewhere to put its last picture.
class QVideoChannelAdapter final : public QUnknownObject<IfMediaObjectAsync>
{
public:
    QVideoChannelAdapter(int streamIndex, IfVideoChannelService *service);

    // The channel's setDecodedFrame for the adapter's stream; null frames are
    // ignored. Always true.
    bool push(IfFrame *frame) override;
    // Nothing is queued here.
    void clear() override {}

    int streamIndex() const { return m_streamIndex; }

private:
    const int m_streamIndex;
    const QIfPtr<IfVideoChannelService> m_service;
};
