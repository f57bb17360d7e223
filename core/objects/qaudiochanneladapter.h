#pragma once

#include "core/app/qifptr.h"
#include "core/media/ifmediaobjectasync.h"
#include "core/objects/ifaudiochannel.h"

// The sink of an audio channel's asynchronous decoder: every decoded block
// goes to the channel's decoded listeners. Called on a CPU pool thread.
class QAudioChannelAdapter final : public QUnknownObject<IfMediaObjectAsync>
{
public:
    explicit QAudioChannelAdapter(IfAudioChannelService *service);

    // The channel's setDecodedFrame; null frames are ignored. Always true.
    bool push(IfFrame *frame) override;
    // Nothing is queued here.
    void clear() override {}

private:
    const QIfPtr<IfAudioChannelService> m_service;
};
