/*
 * Checks scaling and cropping of YUV pictures and the arithmetic that turns a crop rectangle into
 * pixels. Rectangles are given in ten-thousandths of the picture with both corners included, so 0
 * to 9999 covers all of it. Flat pictures show that scaling keeps sample values, and a picture
 * with one bright block shows that cropping reads the right place. A successful call returns a
 * reference that the test must release or adopt, even when the result is the input picture itself.
 */
#include "core/app/qmediaframeallocator.h"
#include "core/media/qframeconverter.h"
#include "tests/support/mediatesthelpers.h"

#include <gtest/gtest.h>

using mediatest::flatPicture;
using mediatest::sample;

namespace {

class QFrameConverterTest : public ::testing::Test
{
protected:
    // A 640 x 480 picture whose luma is 200 inside the 2 x 2 block at
    // (320, 240) and 50 elsewhere.
    QIfPtr<IfFrame> markedPicture()
    {
        QIfPtr<IfFrame> picture = flatPicture(pool, 640, 480, 50);
        IfFrameRaw *raw = picture->raw();
        // Only luma is written, at offsets built from the stride, because a row in memory may be
        // longer than 640 bytes.
        for (int y = 240; y < 242; ++y) {
            for (int x = 320; x < 322; ++x)
                picture->data()[raw->planeOffset(0) + y * raw->stride(0) + x] = 200;
        }
        return picture;
    }

    QMediaFrameAllocator pool;
    QFrameConverter converter;
};

TEST_F(QFrameConverterTest, ScaleKeepsOrMakesPictureOfRequestedSize)
{
    QIfPtr<IfFrame> picture = flatPicture(pool, 640, 480, 90);
    picture->meta()->setTime(1234);

    IfFrame *out = nullptr;
    // The size is already right, so no new picture is made and the input comes back with an added
    // reference.
    ASSERT_TRUE(converter.scale(picture, &pool, &out, 640, 480));
    EXPECT_EQ(out, picture.get());
    out->release();

    ASSERT_TRUE(converter.scale(picture, &pool, &out, 320, 180));
    QIfPtr<IfFrame> scaled = QIfPtr<IfFrame>::adopt(out);
    EXPECT_NE(scaled.get(), picture.get());
    EXPECT_EQ(scaled->meta()->format(), FrameFormat::Yuv420);
    EXPECT_EQ(scaled->meta()->width(), 320);
    EXPECT_EQ(scaled->meta()->height(), 180);
    EXPECT_EQ(scaled->meta()->time(), 1234);
    EXPECT_NEAR(sample(scaled, 0, 160, 90), 90, 2);
    // Chroma planes have half the size, so (80, 45) is the centre of a 160 x 90 plane.
    EXPECT_NEAR(sample(scaled, 1, 80, 45), 128, 2);

    // An odd source scales too.
    QIfPtr<IfFrame> odd = flatPicture(pool, 33, 17, 70);
    // The source may have odd sides, while the requested size must be even. (65, 33) is the last
    // pixel of the result, where the odd edge matters.
    ASSERT_TRUE(converter.scale(odd, &pool, &out, 66, 34));
    EXPECT_NEAR(sample(out, 0, 65, 33), 70, 2);
    out->release();
}

TEST_F(QFrameConverterTest, ScaleAndCropRefuseBadArguments)
{
    QIfPtr<IfFrame> picture = flatPicture(pool, 64, 48, 90);
    IfFrame *coded = nullptr;
    ASSERT_TRUE(pool.allocate(100, &coded));
    QIfPtr<IfFrame> notPicture = QIfPtr<IfFrame>::adopt(coded);
    notPicture->meta()->setFormat(FrameFormat::H264);
    const QRect whole(QPoint(0, 0), QPoint(9999, 9999));

    // Stays null through the whole test, which shows that a refused call stores nothing in it.
    IfFrame *out = nullptr;
    struct Case
    {
        const char *name;
        IfFrame *picture;
        IfFrameAllocator *pool;
        IfFrame **out;
        int width;
        int height;
    };
    const Case cases[] = {
        {"odd width", picture, &pool, &out, 33, 24},
        {"odd height", picture, &pool, &out, 32, 25},
        {"zero width", picture, &pool, &out, 0, 24},
        {"negative height", picture, &pool, &out, 32, -2},
        {"null picture", nullptr, &pool, &out, 32, 24},
        {"null pool", picture, nullptr, &out, 32, 24},
        {"null out", picture, &pool, nullptr, 32, 24},
        {"not a picture", notPicture, &pool, &out, 32, 24},
    };
    // scale() and cropAndScale() must refuse the same arguments, so one table serves both. The
    // rectangle is valid here and cannot be the cause.
    for (const Case &c : cases) {
        EXPECT_FALSE(converter.scale(c.picture, c.pool, c.out, c.width, c.height)) << c.name;
        EXPECT_FALSE(converter.cropAndScale(c.picture, c.pool, c.out, c.width, c.height, whole))
            << c.name;
        EXPECT_EQ(out, nullptr) << c.name;
    }

    // In turn: right edge left of the left edge, bottom just above the top, an edge beyond 9999,
    // and a negative edge. A single point such as 5000 to 5000 is allowed, but 6000 to 5999 is
    // empty.
    for (const QRect &bad : {QRect(QPoint(5000, 0), QPoint(4000, 9999)),
                             QRect(QPoint(0, 6000), QPoint(9999, 5999)),
                             QRect(QPoint(0, 0), QPoint(10000, 9999)),
                             QRect(QPoint(-1, 0), QPoint(9999, 9999))}) {
        EXPECT_FALSE(converter.cropAndScale(picture, &pool, &out, 32, 24, bad));
    }
    // A picture too small to crop 2 x 2 from.
    QIfPtr<IfFrame> tiny = flatPicture(pool, 1, 1, 90);
    EXPECT_FALSE(converter.cropAndScale(tiny, &pool, &out, 2, 2,
                                        QRect(QPoint(0, 0), QPoint(5000, 5000))));
    EXPECT_EQ(out, nullptr);
}

TEST_F(QFrameConverterTest, CropAndScaleFollowsRectangle)
{
    QIfPtr<IfFrame> picture = markedPicture();
    const QRect whole(QPoint(0, 0), QPoint(9999, 9999));
    IfFrame *out = nullptr;

    // The whole picture at its own size is the picture itself.
    ASSERT_TRUE(converter.cropAndScale(picture, &pool, &out, 640, 480, whole));
    EXPECT_EQ(out, picture.get());
    out->release();

    // The whole picture at another size is scaled.
    ASSERT_TRUE(converter.cropAndScale(picture, &pool, &out, 320, 240, whole));
    EXPECT_NE(out, picture.get());
    EXPECT_EQ(out->meta()->width(), 320);
    EXPECT_NEAR(sample(out, 0, 10, 10), 50, 2);
    out->release();

    // A point-sized rectangle crops the 2 x 2 block at (320, 240).
    ASSERT_TRUE(converter.cropAndScale(picture, &pool, &out, 64, 48,
                                       QRect(QPoint(5000, 5000), QPoint(5000, 5000))));
    QIfPtr<IfFrame> zoomed = QIfPtr<IfFrame>::adopt(out);
    // Both far corners and the middle must be bright. If the scaler read past the 2 x 2 block, the
    // surrounding 50 would darken the edges.
    for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {32, 24}})
        EXPECT_NEAR(sample(zoomed, 0, x, y), 200, 4) << x << "," << y;

    // The same size as the cropped region is a plain copy.
    ASSERT_TRUE(converter.cropAndScale(picture, &pool, &out, 2, 2,
                                       QRect(QPoint(5000, 5000), QPoint(5000, 5000))));
    // Compared exactly, since a copy without scaling changes no sample.
    EXPECT_EQ(sample(out, 0, 0, 0), 200);
    EXPECT_EQ(sample(out, 0, 1, 1), 200);
    out->release();
}

TEST(QFrameConverterRegion, EdgesRoundDownToEvenPixels)
{
    struct Case
    {
        int width, height;
        QRect rect;
        QRect expected;
    };
    // Positions are scaled and rounded down to even. In the 100 x 100 case, left 1234 is 12.34 and
    // gives 12, top 3456 is 34.56 and gives 34, and the span of 4445 is 44.45 and gives 44. A
    // region is at least 2 x 2, so the point at 5000 becomes two pixels from 320. In the 3 x 3
    // case, fitting two pixels inside moves the left edge to 1, which is odd.
    const Case cases[] = {
        {640, 480, QRect(QPoint(0, 0), QPoint(9999, 9999)), QRect(0, 0, 640, 480)},
        {640, 480, QRect(QPoint(5000, 5000), QPoint(5000, 5000)), QRect(320, 240, 2, 2)},
        {640, 480, QRect(QPoint(2500, 2500), QPoint(7499, 7499)), QRect(160, 120, 320, 240)},
        // Odd spans and offsets round down to even.
        {641, 481, QRect(QPoint(15, 15), QPoint(5015, 5015)), QRect(0, 0, 320, 240)},
        {100, 100, QRect(QPoint(1234, 3456), QPoint(5678, 7890)), QRect(12, 34, 44, 44)},
        // A degenerate region at the last pixel moves back inside.
        {640, 480, QRect(QPoint(9999, 9999), QPoint(9999, 9999)), QRect(638, 478, 2, 2)},
        {3, 3, QRect(QPoint(9999, 0), QPoint(9999, 0)), QRect(1, 0, 2, 2)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QFrameConverter::cropRegion(c.width, c.height, c.rect), c.expected)
            << c.width << "x" << c.height << " " << c.rect.left() << "," << c.rect.top();
    }
    // A picture one pixel wide has no room for the smallest region, and an invalid rectangle
    // reports that.
    EXPECT_FALSE(QFrameConverter::cropRegion(1, 480, QRect(0, 0, 100, 100)).isValid());
}

} // namespace
