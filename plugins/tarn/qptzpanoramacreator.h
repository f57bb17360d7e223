#pragma once

#include "plugins/tarn/ifptzpanorama.h"

#include <vector>

// The panorama mosaic: one byte plane per colour and the running sum of the
// feather weights per pixel, all allocated once at construction. A picture is
// converted from full-range YCbCr to RGB and blended into every pixel it
// covers in proportion to its feather weight against the weights already
// there, so a pixel covered once takes that picture's colour exactly.
//
// One thread at a time; no lock.
class QPtzPanoramaCreator final : public IfPtzPanoramaCreator
{
public:
    // A mosaic of width x height pixels, black, with no weight anywhere.
    // Non-positive sizes make an empty mosaic.
    QPtzPanoramaCreator(int width, int height);
    ~QPtzPanoramaCreator() override;

    QPtzPanoramaCreator(const QPtzPanoramaCreator &) = delete;
    QPtzPanoramaCreator &operator=(const QPtzPanoramaCreator &) = delete;

    void addFrame(const quint8 *y, const quint8 *u, const quint8 *v, int yStride, int uvStride,
                  int width, int height, int x, int yPos) override;
    int imageSize() override;
    int copyImage(quint8 *destination, int length) override;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The blended colour and weight of a pixel (for diagnostics and tests).
    quint8 red(int x, int y) const { return m_red[index(x, y)]; }
    quint8 green(int x, int y) const { return m_green[index(x, y)]; }
    quint8 blue(int x, int y) const { return m_blue[index(x, y)]; }
    qint32 weight(int x, int y) const { return m_weight[index(x, y)]; }

    // The feather weight of sample (row, column) of a picture of
    // width x height: (min(distance to the nearest edge row, to the nearest
    // edge column) + 1) squared.
    static qint32 featherWeight(int row, int column, int width, int height);

private:
    std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(m_width) + x; }
    void blend(std::size_t pixel, int luma, int cb, int cr, qint32 weight);

    std::vector<quint8> m_red;
    std::vector<quint8> m_green;
    std::vector<quint8> m_blue;
    std::vector<qint32> m_weight;
    int m_width = 0;
    int m_height = 0;
};
