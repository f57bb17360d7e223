/*
 * Decodes H.264 directly through libavcodec, as a plain yardstick for other decode paths. Each
 * padded packet is sent to the decoder and every picture then ready is received, scaled if a
 * target size was given, and released. With a PlainPicturePool the picture memory comes from
 * reusable buffers that can outlive a single decoder; the pool must exist for as long as a decoder
 * using it decodes.
 */
#include "bench/support/plaindecoder.h"

#include <cstdint>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace kivbench {

// libavcodec may read past the end of a packet, so the copy carries zeroed padding that size()
// should not include.
PaddedPacket::PaddedPacket(const QByteArray &data, bool key)
    : m_bytes(size_t(data.size()) + AV_INPUT_BUFFER_PADDING_SIZE, 0), m_size(int(data.size())),
      m_key(key)
{
    std::memcpy(m_bytes.data(), data.constData(), size_t(data.size()));
}

namespace {

constexpr int Alignment = 64; // line and plane alignment, as libavcodec's own buffers

// Every plane of the picture in one pool buffer, laid out as libavcodec's
// default allocator lays them out (aligned dimensions, aligned lines).
int getPoolBuffer(AVCodecContext *context, AVFrame *frame, int flags)
{
    auto *pool = static_cast<PlainPicturePool *>(context->opaque);
    if (context->codec_type != AVMEDIA_TYPE_VIDEO)
        return avcodec_default_get_buffer2(context, frame, flags);
    int width = frame->width;
    int height = frame->height;
    int lineAlign[AV_NUM_DATA_POINTERS];
    // Raises width and height to what the codec needs, since it may write beyond the visible
    // picture.
    avcodec_align_dimensions2(context, &width, &height, lineAlign);
    const auto format = AVPixelFormat(frame->format);
    int linesizes[4] {};
    if (av_image_fill_linesizes(linesizes, format, width) < 0)
        return AVERROR(EINVAL);
    ptrdiff_t lines[4] {};
    for (int i = 0; i < 4; ++i) {
        // Rounds up to a multiple of 64: a line of 360 bytes becomes 384, one of 1920 stays.
        linesizes[i] = (linesizes[i] + Alignment - 1) / Alignment * Alignment;
        lines[i] = linesizes[i];
    }
    size_t planes[4] {};
    if (av_image_fill_plane_sizes(planes, format, height, lines) < 0)
        return AVERROR(EINVAL);
    // The extra 64 bytes leave room to move the first plane up to an aligned address.
    size_t total = Alignment;
    for (size_t plane : planes)
        total += (plane + 16 + Alignment - 1) / Alignment * Alignment;
    frame->buf[0] = pool->get(total);
    if (!frame->buf[0])
        return AVERROR(ENOMEM);
    auto address = reinterpret_cast<std::uintptr_t>(frame->buf[0]->data);
    address = (address + Alignment - 1) / Alignment * Alignment;
    // Stops at the first empty plane. The step must match the sum above, or the planes would run
    // past the buffer: a plane of 1000 bytes takes 1024 in both places.
    for (int i = 0; i < 4 && planes[i]; ++i) {
        frame->data[i] = reinterpret_cast<uint8_t *>(address);
        frame->linesize[i] = linesizes[i];
        address += (planes[i] + 16 + Alignment - 1) / Alignment * Alignment;
    }
    frame->extended_data = frame->data;
    return 0;
}

} // namespace

PlainPicturePool::~PlainPicturePool()
{
    // Buffers still out free themselves when released.
    for (auto &[size, pool] : m_pools)
        av_buffer_pool_uninit(&pool);
}

AVBufferRef *PlainPicturePool::get(std::size_t size)
{
    // A new size starts as a null entry, and so does one whose pool could not be made, which is
    // tried again on the next call.
    AVBufferPool *&pool = m_pools[size];
    if (!pool)
        pool = av_buffer_pool_init(size, av_buffer_alloc);
    return pool ? av_buffer_pool_get(pool) : nullptr;
}

PlainDecoder::PlainDecoder(int scaleWidth, int scaleHeight, PlainPicturePool *pool)
    : m_scaleWidth(scaleWidth), m_scaleHeight(scaleHeight)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec)
        return;
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    // A null m_context marks a decoder that could not be set up; decode() then returns 0.
    if (!m_context || !m_frame || !m_packet) {
        avcodec_free_context(&m_context);
        return;
    }
    m_context->thread_count = 1;
    m_context->thread_type = 0;
    if (pool) {
        // The opaque pointer is how getPoolBuffer finds the pool, so both are set before the codec
        // is opened.
        m_context->opaque = pool;
        m_context->get_buffer2 = getPoolBuffer;
    }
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
    // One packet may yield no picture or several; the loop ends when the decoder wants more input
    // or fails.
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        scale();
        // Drops this reference, so the buffer can return to its pool once the decoder no longer
        // needs it either.
        av_frame_unref(m_frame);
        ++pictures;
    }
    return pictures;
}

void PlainDecoder::scale()
{
    if (!m_scaled)
        return;
    // Reuses the context while size and format stay the same and replaces it when they change.
    m_sws = sws_getCachedContext(m_sws, m_frame->width, m_frame->height,
                                 AVPixelFormat(m_frame->format), m_scaleWidth, m_scaleHeight,
                                 AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (m_sws)
        sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, m_scaled->data,
                  m_scaled->linesize);
}

} // namespace kivbench
