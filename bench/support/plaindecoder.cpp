#include "bench/support/plaindecoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace kivbench {

PaddedPacket::PaddedPacket(const QByteArray &data, bool key)
    : m_bytes(size_t(data.size()) + AV_INPUT_BUFFER_PADDING_SIZE, 0), m_size(int(data.size())),
      m_key(key)
{
    std::memcpy(m_bytes.data(), data.constData(), size_t(data.size()));
}

PlainDecoder::PlainDecoder(int scaleWidth, int scaleHeight)
    : m_scaleWidth(scaleWidth), m_scaleHeight(scaleHeight)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec)
        return;
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_context || !m_frame || !m_packet) {
        avcodec_free_context(&m_context);
        return;
    }
    m_context->thread_count = 1;
    m_context->thread_type = 0;
    if (avcodec_open2(m_context, codec, nullptr) < 0)
        avcodec_free_context(&m_context);
    if (m_scaleWidth > 0 && m_scaleHeight > 0) {
        m_scaled = av_frame_alloc();
        m_scaled->format = AV_PIX_FMT_YUV420P;
        m_scaled->width = m_scaleWidth;
        m_scaled->height = m_scaleHeight;
        if (av_frame_get_buffer(m_scaled, 32) < 0)
            av_frame_free(&m_scaled);
    }
}

PlainDecoder::~PlainDecoder()
{
    sws_freeContext(m_sws);
    av_frame_free(&m_scaled);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_context);
}

int PlainDecoder::decode(const PaddedPacket &packet)
{
    if (!m_context)
        return 0;
    m_packet->data = const_cast<uint8_t *>(packet.data());
    m_packet->size = packet.size();
    m_packet->flags = packet.key() ? AV_PKT_FLAG_KEY : 0;
    if (avcodec_send_packet(m_context, m_packet) < 0)
        return 0;
    int pictures = 0;
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        scale();
        av_frame_unref(m_frame);
        ++pictures;
    }
    return pictures;
}

void PlainDecoder::scale()
{
    if (!m_scaled)
        return;
    m_sws = sws_getCachedContext(m_sws, m_frame->width, m_frame->height,
                                 AVPixelFormat(m_frame->format), m_scaleWidth, m_scaleHeight,
                                 AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (m_sws)
        sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, m_scaled->data,
                  m_scaled->linesize);
}

} // namespace kivbench
