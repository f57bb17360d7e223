/*
 * Passes uncoded frames on and hands coded ones to a single cached codec decoder. process()
 * compares each frame's format and size with the cached values, replaces the decoder when they
 * differ, and delegates the decoding. dropDecoder() clears decoder and cached values together, so
 * they never describe different streams.
 */
#include "core/media/qdecoder.h"

#include "core/media/qvideodecoderh264.h"
#include "core/media/qvideodecodermjpeg.h"
#include "core/media/qvideodecodermpeg4.h"

QDecoder::QDecoder(IfFrameAllocator *allocator)
    : m_allocator(allocator)
{
}

QDecoder::~QDecoder()
{
    dropDecoder();
}

void QDecoder::deleteThis()
{
    delete this;
}

void QDecoder::dropDecoder()
{
    if (m_decoder)
        m_decoder->deleteThis();
    m_decoder = nullptr;
    m_format = 0;
    m_width = 0;
    m_height = 0;
}

bool QDecoder::process(IfFrame *in, IfFrame **out)
{
    if (!in)
        return false;
    IfFrameMeta *meta = in->meta();
    const int format = meta->format();
    if (format == FrameFormat::Yuv420 || format == FrameFormat::Audio
        || format == FrameFormat::Text) {
        dropDecoder();
        if (!out)
            return false;
        // The caller receives a reference of its own, separate from the one it holds on the input.
        in->addRef();
        *out = in;
        return true;
    }

    if (format != m_format || meta->width() != m_width || meta->height() != m_height) {
        dropDecoder();
        // Returning here leaves the cached values at zero, so the following coded frame differs
        // again and gets the same key frame test.
        if (meta->keyFrame() != 1)
            return false;
        switch (format) {
        case FrameFormat::Mpeg4:
            m_decoder = new QVideoDecoderMPEG4(m_allocator);
            break;
        case FrameFormat::Mjpeg:
            m_decoder = new QVideoDecoderMjpeg(m_allocator);
            break;
        case FrameFormat::H264:
            m_decoder = new QVideoDecoderH264(m_allocator);
            break;
        default:
            break;
        }
        // Cached even without a decoder: frames of an unknown type and this
        // size are then refused until the type or size changes.
        m_format = format;
        m_width = meta->width();
        m_height = meta->height();
    }
    return m_decoder && m_decoder->process(in, out);
}
