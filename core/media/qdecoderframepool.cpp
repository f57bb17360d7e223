/*
 * Lends allocator pictures to FFmpeg as decoding buffers and finds them again by address.
 * install() routes buffer requests through getBuffer() to lend(), which wraps a picture in an
 * AVBuffer and records it in m_lent. takePicture() matches a decoded frame to its record, and
 * freeBuffer() removes the record once FFmpeg drops its last reference. Both sides may hold the
 * same picture, so its memory lives until the last of them lets go.
 */
#include "core/media/qdecoderframepool.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/macros.h>
}

QDecoderFramePool::QDecoderFramePool(IfFrameAllocator *allocator)
    : m_allocator(allocator)
{
}

QDecoderFramePool::~QDecoderFramePool()
{
    QMutexLocker locker(&m_lock);
    m_lent.clear();
}

void QDecoderFramePool::install(AVCodecContext *context)
{
    context->opaque = this;
    context->get_buffer2 = &QDecoderFramePool::getBuffer;
}

int QDecoderFramePool::getBuffer(AVCodecContext *context, AVFrame *frame, int flags)
{
    auto *pool = static_cast<QDecoderFramePool *>(context->opaque);
    if (!pool)
        return AVERROR(EINVAL);
    return pool->lend(context, frame, flags);
}

int QDecoderFramePool::lend(AVCodecContext *context, AVFrame *frame, int flags)
{
    const bool planar420 =
        frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
    // Buffers from the default allocator get no entry in m_lent, so takePicture() later answers
    // null for them.
    if (!m_allocator || !planar420 || !(context->codec->capabilities & AV_CODEC_CAP_DR1))
        return avcodec_default_get_buffer2(context, frame, flags);

    // FFmpeg's decoders write whole blocks past the visible edge and need
    // aligned lines: size the picture as FFmpeg would size its own buffer.
    int width = frame->width;
    int height = frame->height;
    int lineAlign[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(context, &width, &height, lineAlign);
    // With an align of 32, a width of 1296 is rounded up to 1344, the next multiple of 64; half of
    // that, 672, is still a multiple of 32.
    const int align = std::max({32, lineAlign[0], lineAlign[1], lineAlign[2]});
    // Twice the alignment so that the halved chroma stride is aligned too.
    width = FFALIGN(width, 2 * align);

    IfFrame *picture = nullptr;
    if (!m_allocator->allocatePicture(&picture, width, height, 0))
        return AVERROR(ENOMEM);
    // Takes over the reference from allocatePicture(), so each early return below releases the
    // picture.
    QIfPtr<IfFrame> held = QIfPtr<IfFrame>::adopt(picture);

    IfFrameRaw *raw = picture->raw();
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        frame->data[i] = nullptr;
        frame->linesize[i] = 0;
    }
    for (int i = 0; i < 3; ++i) {
        frame->data[i] = picture->data() + raw->planeOffset(i);
        frame->linesize[i] = raw->stride(i);
        if (reinterpret_cast<quintptr>(frame->data[i]) % quintptr(align) != 0
            || frame->linesize[i] % align != 0) {
            // The pool cannot give what this decoder needs here.
            for (int k = 0; k < 3; ++k)
                frame->data[k] = nullptr;
            return avcodec_default_get_buffer2(context, frame, flags);
        }
    }
    // The buffer starts at picture->data() because that address is the key giveBack() and
    // takePicture() search for. The AVBuffer itself holds no reference to the picture; the entry
    // in m_lent does.
    frame->buf[0] = av_buffer_create(picture->data(), size_t(picture->capacity()),
                                     &QDecoderFramePool::freeBuffer, this, 0);
    if (!frame->buf[0]) {
        for (int i = 0; i < 3; ++i)
            frame->data[i] = nullptr;
        return AVERROR(ENOMEM);
    }
    frame->extended_data = frame->data;

    QMutexLocker locker(&m_lock);
    // Recorded only after the buffer exists, so a failed request leaves no entry that no callback
    // would remove.
    m_lent.append({held, false});
    return 0;
}

void QDecoderFramePool::freeBuffer(void *opaque, quint8 *data)
{
    static_cast<QDecoderFramePool *>(opaque)->giveBack(data);
}

void QDecoderFramePool::giveBack(const quint8 *data)
{
    QIfPtr<IfFrame> released;
    QMutexLocker locker(&m_lock);
    const auto it = std::find_if(m_lent.begin(), m_lent.end(),
                                 [data](const Lent &l) { return l.frame->data() == data; });
    if (it == m_lent.end())
        return;
    // Released after the lock: the frame may go back to its pool class.
    released = std::move(it->frame);
    m_lent.erase(it);
    locker.unlock();
}

QIfPtr<IfFrame> QDecoderFramePool::takePicture(const AVFrame *decoded)
{
    if (!decoded || !decoded->buf[0])
        return {};
    const quint8 *data = decoded->buf[0]->data;
    QMutexLocker locker(&m_lock);
    for (Lent &l : m_lent) {
        if (l.frame->data() == data) {
            if (l.handedOut)
                return {};
            // The entry stays in the list after this, because FFmpeg may still read the picture as
            // a reference for later ones.
            l.handedOut = true;
            return l.frame;
        }
    }
    return {};
}

int QDecoderFramePool::lentCount() const
{
    QMutexLocker locker(&m_lock);
    return int(m_lent.size());
}
