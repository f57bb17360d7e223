#pragma once

#include "core/app/ifframe.h"
#include "core/app/qifptr.h"

#include <QtCore/QList>
#include <QtCore/QMutex>

struct AVCodecContext;
struct AVFrame;

// Direct rendering: lets FFmpeg decode straight into pictures of the frame
// pool, so that a decoded picture is handed on without a copy.
//
// Installed on a codec context before it is opened. Every buffer FFmpeg asks
// for is a pool picture wrapped in an AVBuffer whose free callback gives the
// pool's reference back; the decoder looks decoded pictures up by their data
// pointer. Formats other than 8-bit YUV 4:2:0 fall back to FFmpeg's own
// buffers (the decoder then converts into a new picture).
//
// Lifetime: must outlive every codec context it is installed on (the decoder
// frees its contexts first). Used on the decoding thread; the lock only
// guards against FFmpeg calling back from a thread of its own.
class QDecoderFramePool
{
public:
    explicit QDecoderFramePool(IfFrameAllocator *allocator);
    ~QDecoderFramePool();

    QDecoderFramePool(const QDecoderFramePool &) = delete;
    QDecoderFramePool &operator=(const QDecoderFramePool &) = delete;

    // Sets the context's get_buffer2 callback and opaque to this pool.
    void install(AVCodecContext *context);

    // The pool picture that `decoded` lives in, with one reference for the
    // caller; null when FFmpeg used a buffer of its own, or when the picture
    // was already handed out once (FFmpeg repeats a picture for frames that
    // code no change, and a picture once handed on is only read).
    QIfPtr<IfFrame> takePicture(const AVFrame *decoded);

    // Pictures currently lent to FFmpeg.
    int lentCount() const;

private:
    struct Lent
    {
        QIfPtr<IfFrame> frame;
        bool handedOut = false;
    };

    static int getBuffer(AVCodecContext *context, AVFrame *frame, int flags);
    static void freeBuffer(void *opaque, quint8 *data);
    int lend(AVCodecContext *context, AVFrame *frame, int flags);
    void giveBack(const quint8 *data);

    IfFrameAllocator *m_allocator;
    mutable QMutex m_lock;
    QList<Lent> m_lent;
};
