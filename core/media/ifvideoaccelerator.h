#pragma once

struct AVCodecContext;
struct AVFrame;
class IfFrame;

// Hardware decoding behind the H.264 decoder. An accelerator binds itself to a
// codec context before the context is opened and, once bound, owns the decoded
// surfaces: the decoder asks it to copy each decoded surface into a picture.
// When none is offered the decoder stays in software. A change of frame size
// re-creates the codec context, and with it a fresh accelerator.
//
// Owned by the decoder it serves and used on that decoder's thread only.
class IfVideoAccelerator
{
public:
    virtual ~IfVideoAccelerator() = default;

    // Sets up on `context` (not yet opened); false when hardware decoding is
    // not offered, leaving the context untouched.
    virtual bool attach(AVCodecContext *context) = 0;
    // Copies a decoded surface into `picture` (YUV 4:2:0 at the picture's size).
    virtual bool copyOut(const AVFrame *decoded, IfFrame *picture) = 0;
};
