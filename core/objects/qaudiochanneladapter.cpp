/*
 * Ends the decode path: the channel receives each block within the decoder's own push call.
 */
#include "core/objects/qaudiochanneladapter.h"

QAudioChannelAdapter::QAudioChannelAdapter(IfAudioChannelService *service) : m_service(service) {}

bool QAudioChannelAdapter::push(IfFrame *frame)
{
    if (frame && m_service)
        m_service->setDecodedFrame(frame);
    return true;
}
