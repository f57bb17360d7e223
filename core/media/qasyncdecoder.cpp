/*
 * Gives the base codec a new QDecoder, which it then owns.
 */
#include "core/media/qasyncdecoder.h"

#include "core/media/qdecoder.h"

QAsyncDecoder::QAsyncDecoder(IfFrameAllocator *pool, IfTaskQueue *queue, IfMediaObjectAsync *sink)
    : QAsyncCodec(pool, queue, sink, new QDecoder(pool))
{}
