#pragma once

#include "core/media/qvideodecoderffmpeg.h"

// MPEG-4 part 2 decoder, low delay, decoding straight into pool pictures.
class QVideoDecoderMPEG4 final : public QVideoDecoderFfmpeg
{
public:
    explicit QVideoDecoderMPEG4(IfFrameAllocator *allocator);

protected:
    bool configure(AVCodecContext *context) override;
};
