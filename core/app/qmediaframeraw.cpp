/*
 * Stores an offset and a stride for three planes. Indexes outside 0 to 2 are ignored on writing
 * and read as 0; copyFrom copies this layout, not the samples, and leaves it unchanged for a null
 * source.
 */
#include "core/app/qmediaframeraw.h"

void QMediaFrameRaw::setPlaneOffset(int plane, int offset)
{
    if (isPlane(plane))
        m_offset[plane] = offset;
}

int QMediaFrameRaw::planeOffset(int plane)
{
    return isPlane(plane) ? m_offset[plane] : 0;
}

void QMediaFrameRaw::setStride(int plane, int stride)
{
    if (isPlane(plane))
        m_stride[plane] = stride;
}

int QMediaFrameRaw::stride(int plane)
{
    return isPlane(plane) ? m_stride[plane] : 0;
}

bool QMediaFrameRaw::copyFrom(IfFrameRaw *other)
{
    if (!other)
        return false;
    for (int i = 0; i < PlaneCount; ++i) {
        m_offset[i] = other->planeOffset(i);
        m_stride[i] = other->stride(i);
    }
    return true;
}
