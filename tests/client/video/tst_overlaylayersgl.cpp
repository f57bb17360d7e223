#include "client/video/qvideoglwidget.h"
#include "client/video/qvideolayerbackground.h"
#include "client/video/qvideolayercamera.h"
#include "client/video/qvideolayertext.h"
#include "client/video/qvideorenderergl.h"
#include "client/video/qvideorendererglfactory.h"
#include "tests/client/video/overlayworld.h"
#include "tests/client/video/videotesthelpers.h"

#include <QtOpenGL/QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace overlaytest;
using videotest::Yuv;

namespace {

constexpr QSize Surface(64, 64);
const Yuv LeftColour {120, 90, 200};
const Yuv RightColour {80, 200, 100};

// The background, camera and text layers over a real renderer drawing into
// a framebuffer object on the GUI thread; tile 0 is empty, tile 1 shows
// camera 0 in its picture rectangle (36, 16, 24 x 32).
class OverlayGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVideoRendererGlFactory factory;
        renderer.reset(static_cast<QVideoRendererGl *>(factory.create(&widget)));
        ASSERT_TRUE(renderer) << "no OpenGL context";
        ASSERT_TRUE(renderer->makeCurrent());
        renderer->init();
        fbo = std::make_unique<QOpenGLFramebufferObject>(Surface);
        ASSERT_TRUE(fbo->bind());
        renderer->resize(Surface);
        warmUpDriver();

        display = std::make_unique<FakeDisplay>(renderer.get(), &world.settings);
        display->tiles.append(FakeTile {QRect(0, 0, 32, 64)});
        display->tiles.append(FakeTile {QRect(32, 0, 32, 64), QRect(36, 16, 24, 32),
                                        OverlayWorld::cameraId(0),
                                        world.makeChannel(OverlayWorld::cameraId(0))});
        layers.emplace_back(new QVideoLayerBackground(&world.kiv, &widget, display.get()));
        layers.emplace_back(new QVideoLayerCamera(&world.kiv, &widget, display.get()));
        layers.emplace_back(new QVideoLayerText(&world.kiv, &widget, display.get()));
        for (auto &layer : layers) {
            layer->start(nullptr);
            layer->tilesChanged();
        }
    }

    // Mesa's first draw in a process keeps two small blocks for good (its
    // shader compiler's one-time set-up), which LeakSanitizer reports at
    // exit; that draw is made here with leak checking off.
    void warmUpDriver()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        renderer->fillRect(QRect(0, 0, 1, 1), Qt::black);
        renderer->gl()->glFinish();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }

    void TearDown() override
    {
        if (!renderer || !renderer->makeCurrent())
            return;
        for (auto &layer : layers)
            layer->stop();
        layers.clear();
        fbo.reset();
        renderer->doneCurrent();
    }

    void frame(int tile, IfFrame *picture)
    {
        for (auto &layer : layers)
            layer->frame(tile, picture);
    }

    void paint()
    {
        ++display->counter;
        renderer->clear(Qt::white);
        for (auto &layer : layers)
            layer->paint();
    }

    QColor pixel(int x, int y)
    {
        uchar p[4] = {0, 0, 0, 0};
        renderer->gl()->glReadPixels(x, Surface.height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                     p);
        return QColor(p[0], p[1], p[2]);
    }

    static void expectNear(const QColor &got, const QColor &want, int tolerance = 4)
    {
        EXPECT_NEAR(got.red(), want.red(), tolerance) << got.name().toStdString();
        EXPECT_NEAR(got.green(), want.green(), tolerance) << got.name().toStdString();
        EXPECT_NEAR(got.blue(), want.blue(), tolerance) << got.name().toStdString();
    }

    OverlayWorld world {2};
    QVideoGlWidget widget;
    std::unique_ptr<QVideoRendererGl> renderer;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::unique_ptr<FakeDisplay> display;
    std::vector<std::unique_ptr<VideoLayerInterface>> layers;
};

TEST_F(OverlayGlTest, PictureFillsItsRectangleAndTheZoomSelectsItsPart)
{
    // Left half one colour, right half another.
    auto picture = videotest::makePicture(
        &world.pool, 64, 64, [](int x, int) { return x < 32 ? LeftColour : RightColour; });
    frame(1, picture.get());
    paint();
    expectNear(pixel(40, 30), videotest::expectedRgb(LeftColour));
    expectNear(pixel(56, 30), videotest::expectedRgb(RightColour));
    expectNear(pixel(34, 4), QColor(Qt::black)); // the tile around the picture
    expectNear(pixel(16, 30), QColor(Qt::black)); // empty tile without dealer pictures
    expectNear(pixel(40, 60), QColor(Qt::black)); // below the picture

    // Zoomed to the left half, the whole rectangle shows the left colour
    // once the glide has ended.
    world.settings.setZoom(1, QRect(0, 0, 5000, 10000));
    for (int i = 0; i < QVideoLayerCamera::ZoomTicks; ++i)
        paint();
    expectNear(pixel(56, 30), videotest::expectedRgb(LeftColour));
}

TEST_F(OverlayGlTest, CurrentCameraTileGetsItsRedFrame)
{
    frame(1,
          videotest::makePicture(&world.pool, 64, 64, [](int, int) { return LeftColour; }).get());
    world.current.setVideoChannel(OverlayWorld::cameraId(0));
    for (int i = 0; i < 120; ++i)
        paint();
    // Outer alpha 196 over black along the tile's left edge, which lies on
    // the boundary between pixel columns 31 and 32.
    const QColor edge = pixel(31, 30).red() > pixel(32, 30).red() ? pixel(31, 30) : pixel(32, 30);
    expectNear(edge, QColor(196, 0, 0), 6);
    expectNear(pixel(34, 30), QColor(Qt::black));
}

TEST_F(OverlayGlTest, AnOpaqueTileCopiesItsPictureAndAFadingTileDrawsIt)
{
    auto *camera = static_cast<QVideoLayerCamera *>(layers[1].get());
    auto halves = [&](Yuv left, Yuv right) {
        return videotest::makePicture(&world.pool, 64, 64,
                                      [=](int x, int) { return x < 32 ? left : right; });
    };
    display->tiles[1].fade = 0.5;
    frame(1, halves(LeftColour, RightColour).get());
    paint();
    EXPECT_EQ(renderer->pictureCopies(), 0);
    EXPECT_EQ(camera->copyTexture(1), nullptr);
    const int quads = renderer->texturedQuads();
    EXPECT_GE(quads, 1);

    // Faded in, the held picture is copied at the rectangle's own size with
    // the colours the shader gives.
    display->tiles[1].fade = 1.0;
    paint();
    EXPECT_EQ(renderer->pictureCopies(), 1);
    EXPECT_EQ(renderer->texturedQuads(), quads);
    ASSERT_NE(camera->copyTexture(1), nullptr);
    EXPECT_EQ(camera->copyTexture(1)->size(), QSize(24, 32));
    expectNear(pixel(37, 17), videotest::expectedRgb(LeftColour));
    expectNear(pixel(40, 46), videotest::expectedRgb(LeftColour));
    expectNear(pixel(58, 17), videotest::expectedRgb(RightColour));
    expectNear(pixel(58, 46), videotest::expectedRgb(RightColour));
    expectNear(pixel(35, 30), QColor(Qt::black)); // the tile around the picture
    expectNear(pixel(40, 15), QColor(Qt::black));
    expectNear(pixel(40, 48), QColor(Qt::black));

    // The copy keeps to the clip region: only the top half takes the new
    // picture.
    frame(1, halves(RightColour, LeftColour).get());
    renderer->setClipRegion(QRegion(0, 0, 64, 32));
    paint();
    renderer->setClipRegion(QRegion());
    EXPECT_EQ(renderer->pictureCopies(), 2);
    expectNear(pixel(37, 17), videotest::expectedRgb(RightColour));
    expectNear(pixel(37, 46), videotest::expectedRgb(LeftColour));

    // A zoom glide draws again, and copies once it rests.
    world.settings.setZoom(1, QRect(0, 0, 5000, 10000));
    paint();
    EXPECT_EQ(renderer->pictureCopies(), 2);
    EXPECT_GT(renderer->texturedQuads(), quads);
    for (int i = 0; i < QVideoLayerCamera::ZoomTicks; ++i)
        paint();
    EXPECT_GT(renderer->pictureCopies(), 2);
    expectNear(pixel(58, 30), videotest::expectedRgb(RightColour));
}

} // namespace
