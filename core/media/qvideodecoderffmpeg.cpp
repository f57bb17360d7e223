/*
 * Takes a coded frame through one FFmpeg decoder to a finished picture. process() opens the codec
 * when needed, sends one packet, keeps the newest picture received and passes it to deliver().
 * That takes the pool picture FFmpeg decoded into, or allocates one and has copyOut() fill it.
 * Subclasses steer this through configure(), which runs before the codec is opened, and through
 * copyOut().
 */
#include "core/media/qvideodecoderffmpeg.h"

#include "core/app/qifptr.h"
#include "core/media/mediafunctions.h"
#include "core/media/qdecoderframepool.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

QVideoDecoderFfmpeg::QVideoDecoderFfmpeg(IfFrameAllocator *allocator, int codecId,
                                         bool directRendering)
    : m_allocator(allocator)
    , m_codecId(codecId)
    , m_directRendering(directRendering)
{
}

QVideoDecoderFfmpeg::~QVideoDecoderFfmpeg()
{
    closeCodec();
    av_packet_free(&m_packet);
    sws_freeContext(m_sws);
    // Every FFmpeg buffer is gone now; the pool gives back what it still holds.
    m_framePool.reset();
}

void QVideoDecoderFfmpeg::deleteThis()
{
    delete this;
}

int QVideoDecoderFfmpeg::lentPictures() const
{
    return m_framePool ? m_framePool->lentCount() : 0;
}

bool QVideoDecoderFfmpeg::configure(AVCodecContext *)
{
    return m_directRendering;
}

bool QVideoDecoderFfmpeg::open(int width, int height)
{
    m_width = width;
    m_height = height;
    m_codec = avcodec_find_decoder(AVCodecID(m_codecId));
    if (!m_codec)
        return false;
    m_context = avcodec_alloc_context3(m_codec);
    m_frame = av_frame_alloc();
    m_scratch = av_frame_alloc();
    // closeCodec() leaves the packet alone, so it is allocated once and reused when the codec is
    // reopened.
    if (!m_packet)
        m_packet = av_packet_alloc();
    if (!m_context || !m_frame || !m_scratch || !m_packet) {
        closeCodec();
        return false;
    }
    m_context->coded_width = width;
    m_context->coded_height = height;
    m_context->pix_fmt = AV_PIX_FMT_YUV420P;
    // Streams decode in parallel on the CPU pool; each decoder uses only the
    // calling thread.
    m_context->thread_count = 1;
    m_context->thread_type = 0;

    // configure() comes first in the condition so that it runs for each new context, whatever the
    // allocator and codec allow.
    if (configure(m_context) && m_allocator && (m_codec->capabilities & AV_CODEC_CAP_DR1)) {
        if (!m_framePool)
            m_framePool = std::make_unique<QDecoderFramePool>(m_allocator);
        m_framePool->install(m_context);
    }
    if (avcodec_open2(m_context, m_codec, nullptr) < 0) {
        closeCodec();
        return false;
    }
    m_opened = true;
    return true;
}

// May be called repeatedly, also after a partly failed open(): FFmpeg's free functions accept null
// and reset the pointers they are given.
void QVideoDecoderFfmpeg::closeCodec()
{
    av_frame_free(&m_frame);
    av_frame_free(&m_scratch);
    avcodec_free_context(&m_context);
    m_opened = false;
}

bool QVideoDecoderFfmpeg::process(IfFrame *in, IfFrame **out)
{
    if (!in)
        return false;
    IfFrameMeta *meta = in->meta();
    if (m_opened && (meta->width() != m_width || meta->height() != m_height))
        closeCodec();
    if (!m_opened && !open(meta->width(), meta->height()))
        return false;

    const int size = in->size();
    const int capacity = in->capacity();
    // Must precede the memset: with a size above the capacity, the difference would turn into a
    // huge unsigned length.
    if (size <= 0 || size > capacity)
        return false;
    // FFmpeg reads a little past the end of its input: the rest of the
    // buffer must be zero.
    std::memset(in->data() + size, 0, size_t(capacity - size));

    if (capacity - size >= AV_INPUT_BUFFER_PADDING_SIZE) {
        // The packet only borrows the input's bytes here, so av_packet_unref() below clears its
        // fields without freeing them.
        m_packet->data = in->data();
        m_packet->size = size;
    } else {
        // No room for FFmpeg's padding: decode from a padded copy.
        if (av_new_packet(m_packet, size) < 0)
            return false;
        std::memcpy(m_packet->data, in->data(), size_t(size));
    }
    if (meta->keyFrame() != 0)
        m_packet->flags |= AV_PKT_FLAG_KEY;
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    // EAGAIN means FFmpeg wants its finished pictures collected first, which the loop below does.
    if (sent < 0 && sent != AVERROR(EAGAIN))
        return false;

    // One picture per call: keep the newest FFmpeg has ready.
    av_frame_unref(m_frame);
    bool got = false;
    while (avcodec_receive_frame(m_context, m_scratch) == 0) {
        // av_frame_move_ref() overwrites its target without releasing it, so the older picture has
        // to be dropped first.
        av_frame_unref(m_frame);
        av_frame_move_ref(m_frame, m_scratch);
        got = true;
    }
    if (!got)
        return false;
    const bool delivered = deliver(in, out);
    // Drops this decoder's hold on the FFmpeg buffer; a delivered pool picture lives on through
    // its own reference.
    av_frame_unref(m_frame);
    return delivered;
}

bool QVideoDecoderFfmpeg::deliver(IfFrame *in, IfFrame **out)
{
    if (!out)
        return false;
    QIfPtr<IfFrame> picture;
    const bool planar420 =
        m_frame->format == AV_PIX_FMT_YUV420P || m_frame->format == AV_PIX_FMT_YUVJ420P;
    // A picture decoded at another size cannot be handed on as it is, so it takes the copying path
    // below.
    if (m_framePool && planar420 && m_frame->width == m_width && m_frame->height == m_height)
        picture = m_framePool->takePicture(m_frame);
    if (!picture) {
        if (!m_allocator || m_width < 1 || m_height < 1)
            return false;
        // Even sizes, so that odd pictures have room for their last chroma row.
        IfFrame *fresh = nullptr;
        // Rounds up to even: 175 becomes 176, while 176 stays 176.
        if (!m_allocator->allocatePicture(&fresh, (m_width + 1) & ~1, (m_height + 1) & ~1, 0))
            return false;
        picture = QIfPtr<IfFrame>::adopt(fresh);
        if (!copyOut(m_frame, picture))
            return false;
    }
    // A lent picture was allocated with padded dimensions, so the visible size has to come from
    // the input's metadata.
    picture->meta()->copyFrom(in->meta());
    picture->meta()->setFormat(FrameFormat::Yuv420);
    return picture.copyTo(out);
}

bool QVideoDecoderFfmpeg::copyOut(const AVFrame *decoded, IfFrame *picture)
{
    return convert(decoded, picture);
}

bool QVideoDecoderFfmpeg::convert(const AVFrame *decoded, IfFrame *picture)
{
    PicturePlanes dst;
    if (!picturePlanes(picture, dst) || decoded->width < 1 || decoded->height < 1)
        return false;
    // YUVJ420P does not match here even at the same size: its samples use the full range, and it
    // goes through the scaler.
    if (decoded->format == AV_PIX_FMT_YUV420P && decoded->width == m_width
        && decoded->height == m_height) {
        av_image_copy(dst.data, dst.linesize, const_cast<const uint8_t **>(decoded->data),
                      decoded->linesize, AV_PIX_FMT_YUV420P, m_width, m_height);
        return true;
    }
    m_sws = sws_getCachedContext(m_sws, decoded->width, decoded->height,
                                 AVPixelFormat(decoded->format), m_width, m_height,
                                 AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr,
                                 nullptr);
    if (!m_sws)
        return false;
    // The row count is that of the decoded frame, not of the target, so the scaler stays within
    // the rows FFmpeg produced.
    sws_scale(m_sws, decoded->data, decoded->linesize, 0, decoded->height, dst.data,
              dst.linesize);
    return true;
}
