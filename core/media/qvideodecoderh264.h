#pragma once

#include "core/media/ifvideoaccelerator.h"
#include "core/media/qvideodecoderffmpeg.h"

#include <memory>

// H.264 decoder. Uses hardware decoding when an accelerator is offered and
// otherwise decodes in software straight into pool pictures.
class QVideoDecoderH264 final : public QVideoDecoderFfmpeg
{
public:
    explicit QVideoDecoderH264(IfFrameAllocator *allocator);
    ~QVideoDecoderH264() override;

    // Whether the current codec context decodes in hardware.
    bool isAccelerated() const { return m_accelerator != nullptr; }

protected:
    bool configure(AVCodecContext *context) override;
    bool copyOut(const AVFrame *decoded, IfFrame *picture) override;

private:
    std::unique_ptr<IfVideoAccelerator> m_accelerator;
};
