/*
 * Checks the conversion of flat YUV pictures into RGB memory owned by the caller, and the check of
 * plane tables that guards it. Each test takes a picture from the fixture's pool and converts it
 * into a vector, often prefilled with a marker so that stray writes show. Pictures are then
 * spoiled through their size, metadata or strides, and both the conversion and picturePlanes()
 * must refuse them.
 */
#include "core/app/qmediaframeallocator.h"
#include "core/media/mediafunctions.h"
#include "tests/support/mediatesthelpers.h"

#include <gtest/gtest.h>

#include <vector>

using mediatest::flatPicture;

namespace {

class MediaFunctionsTest : public ::testing::Test
{
protected:
    // Outlives the pictures, which are locals of the test bodies and are released before the
    // fixture is destroyed.
    QMediaFrameAllocator pool;
};

TEST_F(MediaFunctionsTest, RgbConversionsFillPackedRows)
{
    // Mid-grey: luma 128 and neutral chroma is about (130, 130, 130).
    QIfPtr<IfFrame> picture = flatPicture(pool, 6, 4, 128);
    std::vector<uchar> rgba(6 * 4 * 4, 0);
    ASSERT_TRUE(frameToRgba(picture, rgba.data()));
    for (int i = 0; i < 6 * 4; ++i) {
        EXPECT_NEAR(rgba[size_t(i * 4)], 130, 3);
        EXPECT_NEAR(rgba[size_t(i * 4 + 2)], 130, 3);
        EXPECT_EQ(rgba[size_t(i * 4 + 3)], 255);
    }

    // Rows at a caller's stride.
    const int stride = 6 * 3 + 2;
    // Each row has 18 bytes of pixels and 2 of padding, so stride is 20.
    std::vector<uchar> rgb(size_t(stride * 4), 7);
    ASSERT_TRUE(frameToRgb24(picture, rgb.data(), stride));
    for (int y = 0; y < 4; ++y) {
        EXPECT_NEAR(rgb[size_t(y * stride)], 130, 3);
        // Byte 17 is the last byte of the sixth pixel, so the row is filled to its end.
        EXPECT_NEAR(rgb[size_t(y * stride + 17)], 130, 3);
    }

    // A stride of 17 cannot hold the 18 bytes of a row.
    EXPECT_FALSE(frameToRgb24(picture, rgb.data(), 6 * 3 - 1));
    EXPECT_FALSE(frameToRgba(nullptr, rgba.data()));
    EXPECT_FALSE(frameToRgba(picture, nullptr));
    picture->setSize(0);
    EXPECT_FALSE(frameToRgba(picture, rgba.data()));
}

TEST_F(MediaFunctionsTest, RgbConversionsNeverWritePastTheLastRow)
{
    // FFmpeg's converters work in blocks of pixels; widths that are not a
    // multiple of the block must not spill past the caller's buffer.
    for (int bytesPerPixel : {3, 4}) {
        std::vector<int> widths{128, 200};
        for (int width = 1; width <= 70; ++width)
            widths.push_back(width);
        for (int width : widths) {
            for (int height : {1, 2, 3, 7}) {
                for (int padding : {0, 3, 256}) {
                    QIfPtr<IfFrame> picture = flatPicture(pool, width, height, 128);
                    const int line = width * bytesPerPixel + padding;
                    // The last row counts without its padding, because a caller may not have
                    // allocated it. Width 5 at 3 bytes with padding 3 and height 2 gives 18 * 1 +
                    // 15 = 33 bytes.
                    const size_t used = size_t(line) * size_t(height - 1)
                                      + size_t(width * bytesPerPixel);
                    std::vector<uchar> buffer(used + 256, 7);
                    // Without padding the stride is passed as 0, which must give the same tightly
                    // packed rows that line describes.
                    const bool ok = bytesPerPixel == 4
                                      ? frameToRgba(picture, buffer.data(), padding ? line : 0)
                                      : frameToRgb24(picture, buffer.data(), padding ? line : 0);
                    ASSERT_TRUE(ok);
                    for (size_t i = used; i < buffer.size(); ++i)
                        ASSERT_EQ(buffer[i], 7) << width << "x" << height << " bpp "
                                                << bytesPerPixel << " at +" << i - used;
                    for (int y = 0; y < height; ++y) {
                        const size_t last = size_t(y * line + (width - 1) * bytesPerPixel);
                        ASSERT_NEAR(buffer[size_t(y * line)], 130, 3) << width << "x" << height;
                        ASSERT_NEAR(buffer[last], 130, 3) << width << "x" << height;
                    }
                }
            }
        }
    }
}

TEST_F(MediaFunctionsTest, PlaneTablesPointingOutsideTheBufferAreRefused)
{
    QIfPtr<IfFrame> picture = flatPicture(pool, 64, 48, 90);
    PicturePlanes planes;
    ASSERT_TRUE(picturePlanes(picture, planes));
    EXPECT_EQ(planes.width, 64);

    // Metadata claiming a larger picture than the buffer holds.
    picture->meta()->setHeight(100000);
    EXPECT_FALSE(picturePlanes(picture, planes));
    // This holds 25600 bytes, a thousandth of what the claimed height would need, so the refusal
    // has to come before anything is written.
    std::vector<uchar> rgba(64 * 100000 * 4 / 1000);
    EXPECT_FALSE(frameToRgba(picture, rgba.data()));

    picture->meta()->setHeight(48);
    // The height is valid again, so the stride alone is wrong: 8 bytes cannot hold the 32 chroma
    // samples in a row of a 64-wide 4:2:0 picture.
    picture->raw()->setStride(1, 8);
    EXPECT_FALSE(picturePlanes(picture, planes));
}

} // namespace
