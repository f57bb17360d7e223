#include "core/media/qvideodecoderh264.h"

#include "core/media/qnovideoaccelerator.h"
#include "core/media/qvideoacceleration.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

QVideoDecoderH264::QVideoDecoderH264(IfFrameAllocator *allocator)
    : QVideoDecoderFfmpeg(allocator, AV_CODEC_ID_H264, true)
{
}

QVideoDecoderH264::~QVideoDecoderH264()
{
    // The context may use the accelerator until it is freed.
    closeCodec();
}

bool QVideoDecoderH264::configure(AVCodecContext *context)
{
    // A new context (first frame or a new size) gets a new accelerator,
    // unless the user chose software decoding.
    m_accelerator.reset();
    if (!QVideoAcceleration::isEnabled())
        return true;
    m_accelerator = std::make_unique<QNoVideoAccelerator>();
    if (!m_accelerator->attach(context))
        m_accelerator.reset();
    return !m_accelerator;
}

bool QVideoDecoderH264::copyOut(const AVFrame *decoded, IfFrame *picture)
{
    if (m_accelerator)
        return m_accelerator->copyOut(decoded, picture);
    return QVideoDecoderFfmpeg::copyOut(decoded, picture);
}
