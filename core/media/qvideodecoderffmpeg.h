#pragma once

#include "core/app/ifframe.h"
#include "core/media/ifmediaobject.h"

#include <memory>

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
class QDecoderFramePool;

// Common body of the codec decoders: one FFmpeg decoder for one frame size,
// fed one coded frame per call and answering at most one picture (format 20,
// planar YUV 4:2:0 from the frame pool, carrying the input's metadata).
//
// The decoder opens on its first frame with that frame's size; a frame of
// another size re-creates the codec context. A failed opening is tried again
// with the next frame. Pictures always have the size stated in the input's
// metadata: when FFmpeg decodes another size or pixel format, the picture is
// converted from what FFmpeg decoded and never read outside of it.
//
// Single owner (deleteThis); one thread at a time.
class QVideoDecoderFfmpeg : public QUnknownInterface<IfMediaObject>
{
public:
    void deleteThis() override;
    bool process(IfFrame *in, IfFrame **out) override;

    bool isOpen() const { return m_opened; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pool pictures FFmpeg holds for direct rendering (0 without it).
    int lentPictures() const;

protected:
    // `codecId` is an AVCodecID; with `directRendering` FFmpeg decodes into
    // pool pictures (when the codec supports it).
    QVideoDecoderFfmpeg(IfFrameAllocator *allocator, int codecId, bool directRendering);
    ~QVideoDecoderFfmpeg() override;

    // Adjusts a fresh context before it is opened. Answers whether pool
    // pictures may be used for direct rendering with this context.
    virtual bool configure(AVCodecContext *context);
    // Fills `picture` (allocated at the metadata size) from a decoded frame
    // that does not already live in a pool picture.
    virtual bool copyOut(const AVFrame *decoded, IfFrame *picture);

    // A conversion with the decoder's cached scaler context.
    bool convert(const AVFrame *decoded, IfFrame *picture);
    // Frees the codec context; a subclass whose state the context uses calls
    // it from its own destructor.
    void closeCodec();

private:
    bool open(int width, int height);
    bool deliver(IfFrame *in, IfFrame **out);

    IfFrameAllocator *m_allocator;
    const int m_codecId;
    const bool m_directRendering;
    const AVCodec *m_codec = nullptr;
    AVCodecContext *m_context = nullptr;
    AVFrame *m_frame = nullptr;   // the last picture decoded from the current input
    AVFrame *m_scratch = nullptr; // receives pictures from FFmpeg
    AVPacket *m_packet = nullptr;
    SwsContext *m_sws = nullptr;
    // Declared after the context pointers but freed explicitly before them:
    // contexts release their buffers into this pool.
    std::unique_ptr<QDecoderFramePool> m_framePool;
    int m_width = 0;
    int m_height = 0;
    bool m_opened = false;
};
