/*
 * Renders with a real OpenGL context into a small framebuffer object and compares pixels read back
 * from it, with some tolerance because conversion and blending round. The fixture creates the
 * renderer through its factory, makes the context current and only then initialises it, binds the
 * target and clears it to black. The tests upload pictures, draw shapes or set clips through the
 * renderer and read single pixels at chosen places. Others check what is refused and which GL
 * state an upload leaves.
 */
#include "client/video/qvideoglwidget.h"
#include "client/video/qvideorenderergl.h"
#include "client/video/qvideorendererglfactory.h"
#include "client/video/qvideorenderergltexturergb.h"
#include "core/app/qmediaframeallocator.h"

#include "tests/client/video/videotesthelpers.h"
#include "tests/support/kivtest.h"

#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtOpenGL/QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <memory>

using videotest::Yuv;

namespace {

constexpr int Side = 64;

// Draws on the GUI thread into a framebuffer object of Side x Side and reads
// pixels back, top-left origin.
class RendererGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVideoRendererGlFactory factory;
        // The cast holds because the widget is a QVideoGlWidget, for which the factory makes this
        // renderer type. A failed assertion in SetUp keeps the test body from running, so the
        // tests use renderer and fbo unchecked.
        renderer.reset(static_cast<QVideoRendererGl *>(factory.create(&widget)));
        ASSERT_TRUE(renderer) << "no OpenGL context";
        ASSERT_TRUE(renderer->makeCurrent());
        kivtest::pinMesaModules();
        renderer->init();
        ASSERT_TRUE(renderer->hasShaders());
        // The framebuffer object needs a current context to be created, and stays bound so that
        // the drawing of the tests lands in it and not in the widget.
        fbo = std::make_unique<QOpenGLFramebufferObject>(Side, Side);
        ASSERT_TRUE(fbo->bind());
        renderer->resize(QSize(Side, Side));
        renderer->clear(Qt::black);
    }

    void TearDown() override
    {
        // Deleting the framebuffer object frees GL names and needs its context current. The
        // renderer is null if SetUp failed early.
        if (renderer && renderer->makeCurrent()) {
            fbo.reset();
            renderer->doneCurrent();
        }
    }

    // RGBA of the pixel at (x, y) counted from the top-left corner.
    QColor pixel(int x, int y)
    {
        uchar p[4] = {0, 0, 0, 0};
        // GL counts rows from the bottom, so y 0 reads row 63.
        renderer->gl()->glReadPixels(x, Side - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return QColor(p[0], p[1], p[2], p[3]);
    }

    static bool near(const QColor &a, const QColor &b, int tolerance = 3)
    {
        // Alpha is left out: clear() leaves it at 0, so it would not match an opaque colour.
        return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
               && qAbs(a.blue() - b.blue()) <= tolerance;
    }

    // Members are destroyed in reverse order, so the widget, whose context the renderer draws
    // with, goes last.
    QVideoGlWidget widget;
    std::unique_ptr<QVideoRendererGl> renderer;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    QMediaFrameAllocator pool;
};

} // namespace

TEST(QVideoRendererGlFactory, MakesRenderersOnlyForVideoGlWidgets)
{
    QVideoRendererGlFactory factory;
    EXPECT_EQ(factory.name(), QStringLiteral("OpenGL"));
    QWidget plain;
    EXPECT_EQ(factory.create(&plain), nullptr);
    EXPECT_EQ(factory.create(nullptr), nullptr);
    QVideoGlWidget gl;
    ASSERT_NE(gl.context(), nullptr);
    std::unique_ptr<VideoRendererInterface> renderer(factory.create(&gl));
    // Creating a renderer leaves the current context alone; the view has no valid size until
    // resize() is called.
    ASSERT_NE(renderer, nullptr);
    // Nothing drawn or made current yet.
    EXPECT_NE(QOpenGLContext::currentContext(), gl.context());
    EXPECT_FALSE(renderer->size().isValid());
}

TEST_F(RendererGlTest, YuvPictureFromThePoolShowsItsColoursInPlace)
{
    // Four quadrants: black, grey, the documented (0.5625, 0.5, 0.75) and a red.
    const Yuv quadrant[4] = {{16, 128, 128}, {143, 128, 128}, {143, 128, 191}, {81, 90, 240}};
    auto frame = videotest::makePicture(&pool, Side, Side, [&](int x, int y) {
        // Index 0 is top left, 1 top right, 2 bottom left and 3 bottom right. The pixels read
        // below lie in the middle of their quadrants, away from blended borders.
        return quadrant[(y < Side / 2 ? 0 : 2) + (x < Side / 2 ? 0 : 1)];
    });
    std::unique_ptr<VideoRendererTextureYUVInterface> texture(
        renderer->createTextureYUV(Side, Side));
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->setFrame(frame));
    // The picture counts 2 px less each way than the frame, yet it is drawn over the whole target
    // rectangle.
    EXPECT_EQ(texture->pictureSize(), QSize(Side - 2, Side - 2));
    ASSERT_TRUE(texture->draw(QRect(0, 0, Side, Side), 1.0));

    EXPECT_TRUE(near(pixel(16, 16), QColor(0, 0, 0)));
    // Luma 16 is black and is subtracted without stretching the rest: 143 - 16 = 127.
    EXPECT_TRUE(near(pixel(48, 16), QColor(127, 127, 127)));
    // V at 191 lies above its neutral 128, which raises red from 127 to 217 and lowers green to
    // 82; U is neutral, so blue stays.
    EXPECT_TRUE(near(pixel(16, 48), QColor(217, 82, 128))) << pixel(16, 48).name().toStdString();
    EXPECT_TRUE(near(pixel(48, 48), videotest::expectedRgb(quadrant[3])))
        << pixel(48, 48).name().toStdString();
}

TEST_F(RendererGlTest, YuvTextureRefusesWhatItCannotHold)
{
    std::unique_ptr<VideoRendererTextureYUVInterface> texture(renderer->createTextureYUV(704, 576));
    ASSERT_NE(texture, nullptr);
    auto wide = videotest::makePicture(&pool, 720, 576, [](int, int) { return Yuv{}; });
    auto text = videotest::makeText(&pool, QStringLiteral("Camera not connected"));
    EXPECT_FALSE(texture->setFrame(wide));
    EXPECT_FALSE(texture->setFrame(text));
    EXPECT_FALSE(texture->setFrame(nullptr));
    auto fits = videotest::makePicture(&pool, 704, 576, [](int, int) { return Yuv{}; });
    // The refusals before this leave the texture usable.
    EXPECT_TRUE(texture->setFrame(fits));
    EXPECT_EQ(texture->pictureSize(), QSize(702, 574));

    renderer->resize(QSize(0, 0));
    // Without an area to draw on, draw() reports failure even though a frame is loaded.
    EXPECT_FALSE(texture->draw(QRect(0, 0, 10, 10), 1.0));
}

TEST_F(RendererGlTest, RgbTextureIsDrawnWhereAsked)
{
    std::unique_ptr<VideoRendererTextureRGBInterface> texture(renderer->createTextureRGB(16, 16));
    ASSERT_NE(texture, nullptr);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(texture->setImage(red));
    ASSERT_TRUE(texture->draw(QRect(40, 8, 16, 16), 1.0));
    // The picture covers x 40 to 55 and y 8 to 23. The next two points lie left of it and below
    // it, which would catch a flipped or stretched placement.
    EXPECT_TRUE(near(pixel(48, 16), QColor(255, 0, 0)));
    EXPECT_TRUE(near(pixel(20, 16), QColor(0, 0, 0)));
    EXPECT_TRUE(near(pixel(48, 40), QColor(0, 0, 0)));

    // Half alpha blends over what lies below.
    QImage blue(16, 16, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(texture->setImage(blue));
    renderer->fillRect(QRect(0, 40, 16, 16), Qt::white);
    ASSERT_TRUE(texture->draw(QRect(0, 40, 16, 16), 0.5));
    // Half of blue over white: red and green become 0.5 * 0 + 0.5 * 255 = 127, while blue is 255
    // in both.
    EXPECT_TRUE(near(pixel(8, 48), QColor(127, 127, 255), 4)) << pixel(8, 48).name().toStdString();
}

TEST_F(RendererGlTest, RgbUploadChecksRowsAndPicksTheUnpackAlignment)
{
    std::unique_ptr<VideoRendererTextureRGBInterface> texture(renderer->createTextureRGB(704, 576));
    ASSERT_NE(texture, nullptr);
    const QByteArray pixels(2816 * 576, '\x40');
    const auto *data = reinterpret_cast<const uchar *>(pixels.constData());
    GLint alignment = 0;

    EXPECT_FALSE(texture->setData(data, 2800, QSize(704, 576))); // two pixels short
    EXPECT_TRUE(texture->setData(data, 2816, QSize(704, 576)));
    renderer->gl()->glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // A row of 2816 bytes divides by 8, one of 2812 only by 4. GL derives where the next row
    // starts from this value, so a wrong one would slant the picture.
    EXPECT_EQ(alignment, 8);
    EXPECT_TRUE(texture->setData(data, 2812, QSize(704, 576))); // one pixel short
    renderer->gl()->glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
    EXPECT_EQ(texture->pictureSize(), QSize(704, 576));

    EXPECT_FALSE(texture->setData(nullptr, 2816, QSize(704, 576)));
    EXPECT_FALSE(texture->setData(data, 0, QSize(704, 576)));
    // Larger than the texture: refused, and no GL error is left behind.
    EXPECT_FALSE(texture->setData(data, 2816, QSize(705, 576)));
    // GL flags an upload that reaches past the texture with GL_INVALID_VALUE, so the size has to
    // be checked before the call.
    EXPECT_EQ(renderer->gl()->glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(texture->setData(data, 2816, QSize(704, 576)));
}

TEST_F(RendererGlTest, WithoutNpotSupportTexturesArePowersOfTwo)
{
    renderer->setPowerOfTwoTextures(true);
    std::unique_ptr<VideoRendererTextureRGBInterface> texture(renderer->createTextureRGB(704, 576));
    ASSERT_NE(texture, nullptr);
    // Both sides round up on their own, 704 and 576 each to 1024, while the picture keeps its
    // size. An exact power stays as it is, and 0 becomes 1.
    EXPECT_EQ(texture->size(), QSize(1024, 1024));
    EXPECT_EQ(texture->pictureSize(), QSize(704, 576));
    EXPECT_EQ(QVideoRendererGlTextureRGB::textureSide(1, false), 1);
    EXPECT_EQ(QVideoRendererGlTextureRGB::textureSide(0, false), 1);
    EXPECT_EQ(QVideoRendererGlTextureRGB::textureSide(64, false), 64);
    EXPECT_EQ(QVideoRendererGlTextureRGB::textureSide(65, false), 128);

    renderer->setPowerOfTwoTextures(false);
    std::unique_ptr<VideoRendererTextureRGBInterface> npot(renderer->createTextureRGB(704, 576));
    EXPECT_EQ(npot->size(), QSize(704, 576));
}

TEST_F(RendererGlTest, ClearLeavesZeroAlphaAndShapesLandOnTheirPixels)
{
    renderer->clear(QColor(0, 255, 0));
    const QColor cleared = pixel(5, 5);
    EXPECT_EQ(cleared.green(), 255);
    // The colour given is opaque, so the zero comes from clear() itself.
    EXPECT_EQ(cleared.alpha(), 0);

    renderer->clear(Qt::black);
    renderer->fillRect(QRect(10, 20, 30, 12), Qt::white);
    EXPECT_TRUE(near(pixel(10, 20), Qt::white));
    // The last pixels inside are 10 + 30 - 1 = 39 and 20 + 12 - 1 = 31; 40 and 32 are already
    // outside.
    EXPECT_TRUE(near(pixel(39, 31), Qt::white));
    EXPECT_TRUE(near(pixel(40, 31), Qt::black));
    EXPECT_TRUE(near(pixel(39, 32), Qt::black));
    EXPECT_TRUE(near(pixel(9, 20), Qt::black));

    // The whole view.
    renderer->fillRect(QRectF(0, 0, Side, Side), Qt::blue);
    EXPECT_TRUE(near(pixel(0, 0), Qt::blue));
    EXPECT_TRUE(near(pixel(Side - 1, Side - 1), Qt::blue));

    // An outline: edges on the rect's pixel borders (either side of them),
    // the interior stays.
    renderer->clear(Qt::black);
    renderer->drawRect(QRect(10, 10, 20, 20), Qt::red);
    EXPECT_TRUE(near(pixel(10, 20), Qt::red) || near(pixel(9, 20), Qt::red));
    EXPECT_TRUE(near(pixel(20, 10), Qt::red) || near(pixel(20, 9), Qt::red));
    EXPECT_TRUE(near(pixel(20, 20), Qt::black));
    EXPECT_TRUE(near(pixel(20, 40), Qt::black));

    renderer->clear(Qt::black);
    renderer->drawLine(QPoint(10, 10), QPoint(20, 10), Qt::white);
    EXPECT_TRUE(near(pixel(15, 10), Qt::white) || near(pixel(15, 11), Qt::white));
    EXPECT_TRUE(near(pixel(15, 30), Qt::black));
}

TEST_F(RendererGlTest, ClippedDrawingChangesOnlyTheClipRectanglesOfTheKeptScene)
{
    renderer->clear(Qt::red);
    EXPECT_TRUE(renderer->keepsScene());
    renderer->setClipRegion(QRegion(8, 8, 16, 16) + QRegion(40, 40, 8, 8));
    // The clip has to hold for clear() as well as for fills: if clear() ignored it, the points
    // outside would turn green instead of staying red.
    renderer->clear(Qt::green);
    renderer->fillRect(QRect(0, 0, Side, Side), QColor(0, 0, 255));
    // An empty region means no clip at all, not that nothing may be drawn.
    renderer->setClipRegion(QRegion());
    EXPECT_TRUE(near(pixel(2, 2), Qt::red));
    EXPECT_TRUE(near(pixel(10, 10), QColor(0, 0, 255)));
    EXPECT_TRUE(near(pixel(23, 23), QColor(0, 0, 255)));
    EXPECT_TRUE(near(pixel(30, 30), Qt::red));
    EXPECT_TRUE(near(pixel(41, 41), QColor(0, 0, 255)));
    EXPECT_TRUE(near(pixel(50, 50), Qt::red));
    // Unclipped again: the whole surface.
    renderer->fillRect(QRect(0, 0, Side, Side), Qt::white);
    EXPECT_TRUE(near(pixel(2, 2), Qt::white));
}

TEST_F(RendererGlTest, AResizedSceneIsKeptOnceEveryPixelWasClearedAgainHoweverClipped)
{
    renderer->clear(Qt::black);
    ASSERT_TRUE(renderer->keepsScene());
    renderer->resize(QSize(Side, Side / 2));
    EXPECT_FALSE(renderer->keepsScene());
    renderer->setClipRegion(QRegion(0, 0, Side / 2, Side / 2));
    renderer->clear(Qt::black);
    // The view is now 64 x 32 and this clear reached its left 32 x 32. The renderer adds up the
    // cleared parts, so the right half completes the surface and the scene counts as kept from
    // then on.
    EXPECT_FALSE(renderer->keepsScene());
    renderer->setClipRegion(QRegion(Side / 2, 0, Side / 2, Side / 2));
    renderer->clear(Qt::black);
    renderer->setClipRegion(QRegion());
    EXPECT_TRUE(renderer->keepsScene());
}
