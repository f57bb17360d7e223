#pragma once

#include "core/media/qvideodecoderffmpeg.h"

// Motion JPEG decoder. FFmpeg decodes into its own buffers; each picture is
// copied (or converted to YUV 4:2:0) into a new pool picture.
class QVideoDecoderMjpeg final : public QVideoDecoderFfmpeg
{
public:
    explicit QVideoDecoderMjpeg(IfFrameAllocator *allocator);
};
