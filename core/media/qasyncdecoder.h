#pragma once

#include "core/media/qasynccodec.h"

// The asynchronous video decoder of one stream: a QAsyncCodec whose
// processor is a QDecoder drawing its pictures from the frame pool. Pictures,
// audio blocks and status texts pass through to the sink unchanged, in order
// with the decoded pictures around them.
class QAsyncDecoder : public QAsyncCodec
{
public:
    QAsyncDecoder(IfFrameAllocator *pool, IfTaskQueue *queue, IfMediaObjectAsync *sink);
};
