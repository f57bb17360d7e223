/*
 * Builds small panoramas from pictures of a single colour, so that the colour and weight of a
 * pixel can be worked out by hand. A Picture fills its three planes and adds itself to a creator
 * at a position, and the test then reads single pixels or the copied image back. The last test
 * checks the observer's settings name and frame size calculations on their own.
 */
#include "plugins/tarn/qptzpanoramacreator.h"
#include "plugins/tarn/qtarnptzpanoramacreatorobserver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A uniform picture in planar YUV 4:2:0 with padded lines.
struct Picture
{
    // Both chroma planes have half the stride and half the height, so these should be even. A
    // picture 8 wide and 6 high with stride 16 has 96 luma bytes and 24 in each chroma plane.
    Picture(int width, int height, int stride, quint8 y, quint8 u, quint8 v)
        : width(width), height(height), stride(stride), luma(std::size_t(stride) * height, y),
          cb(std::size_t(stride / 2) * (height / 2), u),
          cr(std::size_t(stride / 2) * (height / 2), v)
    { }

    void addTo(QPtzPanoramaCreator &creator, int x, int y) const
    {
        creator.addFrame(luma.data(), cb.data(), cr.data(), stride, stride / 2, width, height, x,
                         y);
    }

    int width;
    int height;
    int stride;
    std::vector<quint8> luma;
    std::vector<quint8> cb;
    std::vector<quint8> cr;
};

} // namespace

TEST(QPtzPanoramaCreator, ConvertsFullRangeYCbCrAndLimitsColours)
{
    struct Case
    {
        quint8 y, u, v;
        int red, green, blue;
    };
    // Green stays in range in the last two rows: 255 - 0.344 * 127 - 0.714 * 127 is about 120.6,
    // and 0 + 0.344 * 128 + 0.714 * 128 about 135.5, both truncated.
    const Case cases[] = {
        {100, 100, 200, 200, 58, 50}, // 200.944, 58.218, 50.384 truncated
        {255, 255, 255, 255, 120, 255}, // above 255 is limited
        {0, 0, 0, 0, 135, 0}, // below 0 is limited
    };
    for (const Case &c : cases) {
        // A new panorama for each case, as a second picture in the same one would be blended with
        // the first.
        QPtzPanoramaCreator creator(8, 4);
        Picture(8, 4, 8, c.y, c.u, c.v).addTo(creator, 0, 0);
        SCOPED_TRACE(int(c.y));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                // Covered once: the picture's colour exactly, whatever the weight.
                EXPECT_EQ(creator.red(x, y), c.red);
                EXPECT_EQ(creator.green(x, y), c.green);
                EXPECT_EQ(creator.blue(x, y), c.blue);
            }
    }
}

TEST(QPtzPanoramaCreator, BlendsOverlapsByFeatherWeight)
{
    // The weights are the square of the distance to the nearest edge, counted from 1: (3, 6) is 2
    // from an edge and gives 4, (3, 2) is 3 away and gives 9.
    EXPECT_EQ(QPtzPanoramaCreator::featherWeight(0, 0, 8, 8), 1);
    EXPECT_EQ(QPtzPanoramaCreator::featherWeight(3, 6, 8, 8), 4);
    EXPECT_EQ(QPtzPanoramaCreator::featherWeight(3, 2, 8, 8), 9);
    EXPECT_EQ(QPtzPanoramaCreator::featherWeight(3, 4, 8, 8), 16);

    QPtzPanoramaCreator creator(16, 8);
    Picture(8, 8, 8, 100, 100, 200).addTo(creator, 0, 0); // red 200
    Picture(8, 8, 8, 50, 128, 128).addTo(creator, 4, 0); // red int(50 + 179.456 - 179.456)
    // Read back rather than written as 50, because the floating-point sum may land just below 50
    // and truncate to 49.
    const int secondRed = creator.red(10, 3); // covered by the second picture only
    // Pixel (6, 3): weight 4 from the first picture, 9 from the second.
    EXPECT_EQ(creator.weight(6, 3), 13);
    EXPECT_EQ(creator.red(6, 3), int(200.0 * 4 / 13 + secondRed * 9.0 / 13));
    EXPECT_EQ(creator.red(2, 3), 200);
    // Column 11 is the last one of the second picture, so its corner has weight 1; column 12 is
    // covered by neither.
    EXPECT_EQ(creator.weight(11, 0), 1);
    EXPECT_EQ(creator.weight(12, 0), 0);
}

TEST(QPtzPanoramaCreator, WrapsHorizontallyAndStopsAtTheBottom)
{
    QPtzPanoramaCreator creator(16, 8);
    // Line padding beyond the picture's width is not part of the picture.
    Picture picture(8, 6, 16, 100, 100, 200);
    // Only the padding stays 0 after the next loop. If it were read as picture, red would come out
    // near 100 instead of 200.
    std::fill(picture.luma.begin(), picture.luma.end(), 0);
    for (int r = 0; r < 6; ++r)
        std::fill_n(picture.luma.begin() + r * 16, 8, 100);
    // From column 12 of 16 the picture's columns 4 to 7 wrap to 0 to 3. Panorama pixel (1, 7) is
    // therefore column 5, row 3 of the picture, and featherWeight takes the row first.
    picture.addTo(creator, 12, 4);

    for (int x : {12, 15, 0, 3})
        EXPECT_GT(creator.weight(x, 4), 0) << x;
    for (int x : {4, 11})
        EXPECT_EQ(creator.weight(x, 4), 0) << x;
    EXPECT_EQ(creator.red(0, 7), 200);
    EXPECT_EQ(creator.weight(0, 3), 0);
    // Rows 4 to 7 only: the picture's last two rows lie below the panorama.
    EXPECT_EQ(creator.weight(1, 7), QPtzPanoramaCreator::featherWeight(3, 5, 8, 6));
}

TEST(QPtzPanoramaCreator, CopiesWholeArgbPixels)
{
    QPtzPanoramaCreator creator(2, 2);
    ASSERT_EQ(creator.imageSize(), 16);
    Picture(2, 2, 2, 100, 100, 200).addTo(creator, 0, 0);

    // The filler 0xEE shows which bytes the copy left alone.
    std::vector<quint8> out(16, 0xEE);
    EXPECT_EQ(creator.copyImage(out.data(), 16), 16);
    // Bytes run blue, green, red, alpha.
    const std::vector<quint8> pixel = {50, 58, 200, 255};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(std::vector<quint8>(out.begin() + 4 * k, out.begin() + 4 * k + 4), pixel);

    std::fill(out.begin(), out.end(), 0xEE);
    // Ten bytes hold two whole pixels, so 8 are written and the third pixel is not begun.
    EXPECT_EQ(creator.copyImage(out.data(), 10), 8);
    EXPECT_EQ(out[7], 255);
    EXPECT_EQ(out[8], 0xEE);
}

TEST(QTarnPtzPanoramaCreatorObserver, NamesAndFrameSizes)
{
    // The dot of the device name becomes an underscore in the settings name.
    EXPECT_EQ(QTarnPtzPanoramaCreatorObserver::settingsName(QStringLiteral("tarn.001"), 3),
              QStringLiteral("PtzPanorama_tarn_001_3"));
    // With the default options: 2048 / 7 -> 292 -> 296, 512 / 3.5 -> 146 -> 152.
    EXPECT_EQ(QTarnPtzPanoramaCreatorObserver::frameSize(2048, 1.0 / 7.0), 296);
    EXPECT_EQ(QTarnPtzPanoramaCreatorObserver::frameSize(512, 1.0 / 3.5), 152);
    // 32 is already a multiple of 8 and is not raised to the next one.
    EXPECT_EQ(QTarnPtzPanoramaCreatorObserver::frameSize(64, 0.5), 32);
}
