/*
 * Checks how a frame is scaled and converted for an RGB texture, and how a painter fills a texture
 * through an image. Recording textures replace GL ones: they count uploads and keep the last
 * image, so results are read back without a context.
 */
#include "client/video/qvideopainter.h"
#include "client/video/qvideoutils.h"
#include "core/app/qmediaframeallocator.h"

#include "tests/client/video/videotesthelpers.h"

#include <gtest/gtest.h>

using videotest::RecordingTexture;
using videotest::Yuv;

namespace {

const QRect WholePicture(0, 0, 10000, 10000);

class VideoUtilsTest : public ::testing::Test
{
protected:
    QIfPtr<IfFrame> picture(int width, int height, Yuv left = {}, Yuv right = {})
    {
        // The split lies at half of the width, so a zoom on one half yields a single colour.
        return videotest::makePicture(&pool, width, height, [&](int x, int) {
            return x < width / 2 ? left : right;
        });
    }

    QMediaFrameAllocator pool;
    // Declared after the pool because it is given the pool's address.
    QVideoUtils utils{&pool};
};

} // namespace

TEST_F(VideoUtilsTest, ScaledSizeFollowsZoomEvennessAndTexture)
{
    auto frame = picture(704, 576);
    struct Case
    {
        QRect zoom;
        QSize texture;
        QSize expected;
    };
    const Case cases[] = {
        {WholePicture, {400, 300}, {400, 300}},                   // limited by the texture
        {QRect(2500, 2500, 5000, 5000), {1024, 1024}, {352, 288}}, // half of the picture
        {QRect(0, 0, 1, 1), {1024, 1024}, {2, 2}},                 // never below 2 x 2
        {WholePicture, {401, 301}, {400, 300}},                    // texture side rounded to even
        {QRect(0, 0, 5001, 10000), {1024, 1024}, {352, 576}},      // 352.07 -> 352
        {QRect(0, 0, 5015, 10000), {1024, 1024}, {352, 576}},      // 353.05 -> 353 -> even 352
    };
    for (const Case &c : cases) {
        RecordingTexture texture(c.texture);
        // Each side is the zoomed part of the picture, limited by the texture, rounded down to
        // even and at least 2. The sides are limited separately, so 704 x 576 becomes 400 x 300
        // and does not keep its shape.
        EXPECT_EQ(utils.scaledSize(frame, c.zoom, &texture), c.expected)
            << c.zoom.x() << "," << c.zoom.width() << " into " << c.texture.width();
    }
}

TEST_F(VideoUtilsTest, RgbTextureGetsTheZoomedPartConverted)
{
    // Left half black, right half white; zooming on the right half gives white only.
    auto frame = picture(64, 32, Yuv{16, 128, 128}, Yuv{235, 128, 128});
    RecordingTexture texture({64, 64});
    ASSERT_TRUE(utils.toRgbTexture(frame, WholePicture, &texture));
    EXPECT_EQ(texture.picture, QSize(64, 32));
    // Rows are as long as the scaled picture, at 4 bytes per pixel.
    EXPECT_EQ(texture.lastBytesPerLine, 64 * 4);
    EXPECT_LT(texture.pixel(4, 10).red(), 20);
    EXPECT_GT(texture.pixel(60, 10).red(), 235);
    EXPECT_EQ(texture.pixel(60, 10).alpha(), 255);

    ASSERT_TRUE(utils.toRgbTexture(frame, QRect(5000, 0, 5000, 10000), &texture));
    // Half of 64 is 32 and the height is unchanged; the size follows the zoom although the texture
    // stays 64 x 64.
    EXPECT_EQ(texture.picture, QSize(32, 32));
    EXPECT_GT(texture.pixel(2, 2).green(), 235);
    EXPECT_EQ(texture.uploads, 2);
}

TEST_F(VideoUtilsTest, FramesThatAreNoPicturesAreRefused)
{
    RecordingTexture texture({64, 64});
    auto text = videotest::makeText(&pool, QStringLiteral("Camera not connected"));
    EXPECT_FALSE(utils.toRgbTexture(nullptr, WholePicture, &texture));
    EXPECT_FALSE(utils.toRgbTexture(text, WholePicture, &texture));
    // A refusal must come before the upload, so the texture keeps what it showed.
    EXPECT_EQ(texture.uploads, 0);
}

TEST(QVideoPainter, PaintsIntoATransparentImageOfTheTextureSizeAndUploadsAtTheEnd)
{
    RecordingTexture texture({32, 16});
    {
        // The inner scope ends the painter's life before the checks, since its destructor does the
        // upload.
        QVideoPainter painter(&texture);
        painter.fillRect(QRect(0, 0, 8, 8), Qt::red);
        EXPECT_EQ(texture.uploads, 0); // nothing before the end
        // Destroyed without endTexture: still uploaded.
    }
    ASSERT_EQ(texture.uploads, 1);
    EXPECT_EQ(texture.lastImage.size(), QSize(32, 16));
    EXPECT_EQ(texture.lastImage.format(), QImage::Format_ARGB32);
    EXPECT_EQ(texture.lastImage.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(texture.lastImage.pixelColor(20, 10), QColor(0, 0, 0, 0));
}

TEST(QVideoPainter, BeginOnAnotherTextureFinishesTheFirst)
{
    RecordingTexture first({8, 8});
    RecordingTexture second({4, 4});
    QVideoPainter painter;
    painter.beginTexture(&first);
    painter.fill(QColor(0, 0, 255, 128));
    painter.beginTexture(&second);
    // The painter works on one texture at a time, so switching uploads the finished one first;
    // otherwise its drawing would be lost.
    EXPECT_EQ(first.uploads, 1);
    EXPECT_EQ(first.lastImage.pixelColor(7, 7), QColor(0, 0, 255, 128));
    EXPECT_EQ(second.uploads, 0);
    painter.endTexture();
    // The first call let go of the texture, which makes a repeated call harmless and keeps the
    // count at 1.
    painter.endTexture(); // nothing more to upload
    EXPECT_EQ(second.uploads, 1);
    EXPECT_EQ(second.lastImage.size(), QSize(4, 4));
}
