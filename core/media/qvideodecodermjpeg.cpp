/*
 * Selects FFmpeg's Motion JPEG codec and turns direct rendering off.
 */
#include "core/media/qvideodecodermjpeg.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

QVideoDecoderMjpeg::QVideoDecoderMjpeg(IfFrameAllocator *allocator)
    : QVideoDecoderFfmpeg(allocator, AV_CODEC_ID_MJPEG, false)
{
}
