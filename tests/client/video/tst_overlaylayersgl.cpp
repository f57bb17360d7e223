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

} // namespace
