#pragma once

#include "core/app/ifframe.h"

#include <array>

class QMediaFrameAllocatedList;

// The core's frame pool: 15 size classes of power-of-two blocks from 1 KiB to
// 16 MiB whose frames are recycled instead of freed, and unpooled frames for
// larger sizes up to 128 MiB. Idle frames are freed by trim(), which the core
// application calls every TrimIntervalMs.
//
// Not counted; owned by the core application. Thread-safe: each class has its
// own lock and the class list never changes. Frames still out when the pool is
// destroyed stay valid; their class goes away when the last of them returns.
class QMediaFrameAllocator final : public QUnknownInterface<IfFrameAllocator>
{
public:
    static constexpr int ClassCount = 15;
    static constexpr int MinBlockSize = 1024;
    static constexpr int MaxPooledSize = MinBlockSize << (ClassCount - 1); // 16 MiB
    static constexpr int MaxFrameSize = 128 * 1024 * 1024;
    // Period of the trim run by the core application's report task.
    static constexpr int TrimIntervalMs = 10000;

    QMediaFrameAllocator();
    ~QMediaFrameAllocator() override;

    QMediaFrameAllocator(const QMediaFrameAllocator &) = delete;
    QMediaFrameAllocator &operator=(const QMediaFrameAllocator &) = delete;

    // The size class serving `size` bytes (1..MaxPooledSize), -1 otherwise.
    static int sizeClass(int size);

    bool allocate(int size, IfFrame **out) override;
    bool allocatePicture(IfFrame **out, int width, int height, int border) override;
    bool allocateAudio(IfFrame **out, int samples, int audioParam) override;
    bool allocateText(IfFrame **out, const QString &text) override;
    int frameCount() override;
    int freeFrameCount() override;
    qint64 allocatedBytes() override;
    void trim() override;

private:
    std::array<QMediaFrameAllocatedList *, ClassCount> m_classes{};
};
