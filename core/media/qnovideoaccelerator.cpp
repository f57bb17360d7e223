/*
 * Declines all work: attaching and copying out both return false.
 */
#include "core/media/qnovideoaccelerator.h"

bool QNoVideoAccelerator::attach(AVCodecContext *)
{
    return false;
}

bool QNoVideoAccelerator::copyOut(const AVFrame *, IfFrame *)
{
    return false;
}
