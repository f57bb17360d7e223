#pragma once

#include "core/app/ifframe.h"

#include <array>

// The plane table embedded in a media frame. Not counted, not locked: it is
// written by the frame's producer before the frame is handed on.
class QMediaFrameRaw final : public QUnknownInterface<IfFrameRaw>
{
public:
    static constexpr int PlaneCount = 3;

    void setPlaneOffset(int plane, int offset) override;
    int planeOffset(int plane) override;
    void setStride(int plane, int stride) override;
    int stride(int plane) override;
    bool copyFrom(IfFrameRaw *other) override;

private:
    static bool isPlane(int plane) { return plane >= 0 && plane < PlaneCount; }

    std::array<int, PlaneCount> m_offset{};
    std::array<int, PlaneCount> m_stride{};
};
