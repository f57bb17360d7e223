/*
 * Fills planar 4:2:0 pictures from a sampling function, wraps text in frames and works out the RGB
 * a sample should be drawn as. A test can paint a picture from a Yuv value and compare the drawn
 * pixel with expectedRgb for that same value.
 */
#include "tests/client/video/videotesthelpers.h"

#include <QtCore/QtMath>



namespace videotest {

QIfPtr<IfFrame> makePicture(IfFrameAllocator *pool, int width, int height,
                            const std::function<Yuv(int x, int y)> &sample)
{
    QIfPtr<IfFrame> frame;
    // A failed allocation gives a null pointer, so callers check the result before they use it.
    if (!pool->allocatePicture(frame.put(), width, height, 16))
        return {};
    IfFrameRaw *raw = frame->raw();
    uchar *data = frame->data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Yuv s = sample(x, y);
            data[raw->planeOffset(0) + y * raw->stride(0) + x] = uchar(s.y);
            // Pixel (2, 2) lands in row 1, column 1 of both chroma planes. An odd width of 5 still
            // writes chroma columns 0 to 2.
            if (x % 2 == 0 && y % 2 == 0) {
                data[raw->planeOffset(1) + (y / 2) * raw->stride(1) + x / 2] = uchar(s.u);
                data[raw->planeOffset(2) + (y / 2) * raw->stride(2) + x / 2] = uchar(s.v);
            }
        }
    }
    return frame;
}

QIfPtr<IfFrame> makeText(IfFrameAllocator *pool, const QString &text)
{
    QIfPtr<IfFrame> frame;
    pool->allocateText(frame.put(), text);
    return frame;
}

QColor expectedRgb(const Yuv &s)
{
    // The default sample 16, 128, 128 gives (1, 0, 1) and not pure black, because 128 / 255 lies
    // just above 0.5.
    const double y = s.y / 255.0 - 0.0625, u = s.u / 255.0 - 0.5, v = s.v / 255.0 - 0.5;
    auto channel = [](double c) { return qBound(0, qRound(c * 255), 255); };
    return QColor(channel(y + 1.403 * v), channel(y - 0.344 * u - 0.714 * v),
                  channel(y + 1.770 * u));
}

} // namespace videotest
