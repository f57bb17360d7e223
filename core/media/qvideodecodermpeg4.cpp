#include "core/media/qvideodecodermpeg4.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

QVideoDecoderMPEG4::QVideoDecoderMPEG4(IfFrameAllocator *allocator)
    : QVideoDecoderFfmpeg(allocator, AV_CODEC_ID_MPEG4, true)
{
}

bool QVideoDecoderMPEG4::configure(AVCodecContext *context)
{
    // Live video: every picture comes out with its own frame.
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    return true;
}
