/*
 * Blends planar YCbCr pictures, whose chroma has half the resolution both ways, into an RGB mosaic
 * and hands it out as four-byte pixels. addFrame places a picture, weights its samples by their
 * distance from the picture's edges and passes them one by one to blend, which keeps a running
 * weighted mean per pixel. The planes hold the finished mean after each call, so copyImage needs
 * no closing step.
 */
#include "plugins/tarn/qptzpanoramacreator.h"

#include <algorithm>
#include <limits>

QPtzPanoramaCreator::QPtzPanoramaCreator(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    m_width = width;
    m_height = height;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    m_red.assign(pixels, 0);
    m_green.assign(pixels, 0);
    m_blue.assign(pixels, 0);
    m_weight.assign(pixels, 0);
}

QPtzPanoramaCreator::~QPtzPanoramaCreator() = default;

// In a 5 x 5 picture the centre (2, 2) gets d = 3 and weight 9, a corner d = 1 and weight 1.
// Inside the picture the weight is at least 1, so blend's total is never zero.
qint32 QPtzPanoramaCreator::featherWeight(int row, int column, int width, int height)
{
    const int dr = std::min(row, height - 1 - row);
    const int dj = std::min(column, width - 1 - column);
    const qint32 d = std::min(dr, dj) + 1;
    return d * d;
}

void QPtzPanoramaCreator::blend(std::size_t pixel, int luma, int cb, int cr, qint32 weight)
{
    // Full-range (JPEG) YCbCr to RGB, each truncated towards zero.
    const int colour[3] = {
        int(luma + 1.402 * cr - 179.456),
        int(luma - 0.34414 * cb - 0.71414 * cr + 135.45984),
        int(luma + 1.772 * cb - 226.816),
    };
    const qint64 old = m_weight[pixel];
    // Saturate rather than wrap: only the ratio of the weights matters.
    const qint64 sum = std::min<qint64>(old + weight, std::numeric_limits<qint32>::max());
    m_weight[pixel] = qint32(sum);
    const double oldWeight = double(old);
    // What was really added, less than `weight` once the sum saturates, so that the two shares
    // still add up to one. A value of 100 at weight 1 and a new 200 at weight 9 give 10 + 180 =
    // 190.
    const double newWeight = double(sum - old);
    const double total = double(sum);
    quint8 *planes[3] = {&m_red[pixel], &m_green[pixel], &m_blue[pixel]};
    for (int c = 0; c < 3; ++c) {
        const double value = *planes[c] * oldWeight / total + colour[c] * newWeight / total;
        *planes[c] = quint8(std::clamp(value, 0.0, 255.0));
    }
}

void QPtzPanoramaCreator::addFrame(const quint8 *y, const quint8 *u, const quint8 *v, int yStride,
                                   int uvStride, int width, int height, int x, int yPos)
{
    if (!y || !u || !v || m_width <= 0 || yStride <= 0 || uvStride <= 0 || height <= 0)
        return;
    width = std::min(width, yStride);
    if (width <= 0 || yPos < 0 || yPos >= m_height)
        return;

    // One mask per frame: the weights depend on the position in the frame only.
    std::vector<qint32> mask(std::size_t(width) * std::size_t(height));
    for (int r = 0; r < height; ++r)
        for (int j = 0; j < width; ++j)
            mask[std::size_t(r) * width + j] = featherWeight(r, j, width, height);

    const int rows = std::min(m_height - yPos, height);
    const int columns = std::min(width, uvStride * 2);
    for (int i = 0; i < rows; i += 2) {
        const quint8 *uRow = u + std::size_t(i / 2) * uvStride;
        const quint8 *vRow = v + std::size_t(i / 2) * uvStride;
        // Two luma rows share one chroma row; the second is left out below the mosaic's bottom or
        // past the end of a picture of odd height.
        const bool secondRow = yPos + i + 1 < m_height && i + 1 < height;
        for (int j = 0; j < columns; ++j) {
            const int cb = uRow[j / 2];
            const int cr = vRow[j / 2];
            // Frames wrap around horizontally: the panorama covers a full turn.
            int column = (x + j) % m_width;
            // The remainder keeps the sign of x + j: with a width of 10, -3 becomes column 7.
            if (column < 0)
                column += m_width;
            for (int r = i; r <= (secondRow ? i + 1 : i); ++r) {
                const int luma = y[std::size_t(r) * yStride + j];
                blend(index(column, yPos + r), luma, cb, cr, mask[std::size_t(r) * width + j]);
            }
        }
    }
}

int QPtzPanoramaCreator::imageSize()
{
    return m_width * m_height * 4;
}

int QPtzPanoramaCreator::copyImage(quint8 *destination, int length)
{
    if (!destination || length < 4)
        return 0;
    // Whole pixels only: a length of 10 gives two pixels and returns 8.
    const std::size_t pixels = std::min<std::size_t>(m_red.size(), std::size_t(length) / 4);
    quint8 *out = destination;
    for (std::size_t k = 0; k < pixels; ++k) {
        *out++ = m_blue[k];
        *out++ = m_green[k];
        *out++ = m_red[k];
        *out++ = 255;
    }
    return int(pixels * 4);
}
