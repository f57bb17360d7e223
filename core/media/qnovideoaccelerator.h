#pragma once

#include "core/media/ifvideoaccelerator.h"

// The accelerator of platforms without hardware video decoding: it is never
// offered, so H.264 decodes in software with direct rendering.
class QNoVideoAccelerator final : public IfVideoAccelerator
{
public:
    bool attach(AVCodecContext *context) override;
    bool copyOut(const AVFrame *decoded, IfFrame *picture) override;
};
