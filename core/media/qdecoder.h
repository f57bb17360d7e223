#pragma once

#include "core/app/ifframe.h"
#include "core/media/ifmediaobject.h"

// Decodes one video stream: turns coded frames (MPEG-4 part 2, Motion JPEG,
// H.264) into pictures (format 20) and passes pictures, audio and text frames
// through unchanged.
//
// It keeps one codec decoder for the current (codec type, width, height) and
// creates it only at a key frame: frames after a change of codec or size give
// no picture until the next key frame, and so do all frames of a codec type
// it cannot decode. A text, audio or picture frame drops the codec decoder,
// so decoding restarts at the next key frame.
//
// Single owner (deleteThis); one thread at a time. The frame pool is not
// owned and must outlive the decoder and the pictures it hands out.
class QDecoder final : public QUnknownInterface<IfMediaObject>
{
public:
    explicit QDecoder(IfFrameAllocator *allocator);
    ~QDecoder() override;

    QDecoder(const QDecoder &) = delete;
    QDecoder &operator=(const QDecoder &) = delete;

    void deleteThis() override;
    bool process(IfFrame *in, IfFrame **out) override;

    // The cached (codec type, width, height); zeros while none is cached.
    int format() const { return m_format; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The codec decoder in use, or null; owned by this object.
    IfMediaObject *codecDecoder() const { return m_decoder; }

private:
    void dropDecoder();

    IfFrameAllocator *m_allocator;
    int m_format = 0;
    int m_width = 0;
    int m_height = 0;
    IfMediaObject *m_decoder = nullptr;
};
