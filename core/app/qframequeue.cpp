#include "core/app/qframequeue.h"

#include <limits>
#include <utility>

std::atomic<int> QFrameQueue::s_defaultWindow {QFrameQueue::DefaultWindowMs};

QFrameQueue::~QFrameQueue() = default;

void QFrameQueue::setDefaultWindow(int ms)
{
    s_defaultWindow.store(ms, std::memory_order_relaxed);
}

bool QFrameQueue::dropsBacklog(IfFrame *frame)
{
    if (m_frames.empty())
        return false;
    IfFrameMeta *meta = frame->meta();
    const int format = meta->format();
    // Text frames carry key-frame kind 1 but never replace pictures.
    const bool standsAlone = format == FrameFormat::Yuv420 || format == FrameFormat::Audio
                             || (meta->keyFrame() == 1 && format != FrameFormat::Text);
    if (!standsAlone)
        return false;
    // Times come from the device: saturate instead of overflowing.
    qint64 age = 0;
    if (__builtin_sub_overflow(meta->time(), m_frames.front()->meta()->time(), &age))
        age = meta->time() > 0 ? std::numeric_limits<qint64>::max()
                               : std::numeric_limits<qint64>::min();
    return age > m_window;
}

void QFrameQueue::push(IfFrame *frame)
{
    if (!frame)
        return;
    if (dropsBacklog(frame))
        clear();
    m_frames.emplace_back(frame);
}

bool QFrameQueue::pop(IfFrame **out)
{
    if (m_frames.empty())
        return false;
    QIfPtr<IfFrame> oldest = std::move(m_frames.front());
    m_frames.pop_front();
    return oldest.copyTo(out);
}

void QFrameQueue::clear()
{
    // Swapped out first: releasing a frame must not meet a half-cleared queue.
    std::deque<QIfPtr<IfFrame>> dropped;
    dropped.swap(m_frames);
}
