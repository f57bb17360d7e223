/*
 * Puts each decoded picture on one fixed stream; a null frame leaves that stream's picture
 * unchanged.
 */
#include "core/objects/qvideochanneladapter.h"

QVideoChannelAdapter::QVideoChannelAdapter(int streamIndex, IfVideoChannelService *service)
    : m_streamIndex(streamIndex), m_service(service)
{}

bool QVideoChannelAdapter::push(IfFrame *frame)
{
    if (frame && m_service)
        m_service->setDecodedFrame(unsigned(m_streamIndex), frame);
    return true;
}
