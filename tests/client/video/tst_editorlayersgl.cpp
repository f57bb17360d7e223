// The grid editor's frame and the context caption drawn by the OpenGL renderer.

#include "client/app/qinputdevicecontext.h"
#include "client/video/qvideoglwidget.h"
#include "client/video/qvideolayercontextinfo.h"
#include "client/video/qvideolayergrideditor.h"
#include "client/video/qvideorenderergl.h"
#include "client/video/qvideorendererglfactory.h"
#include "core/app/qcoretaskscheduler2.h"

#include "tests/client/app/fakekiv.h"
#include "tests/client/video/layers2fakes.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtOpenGL/QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <memory>

using namespace layers2test;

namespace {

// The framebuffer, the renderer and the fake display all take this size, so the coordinates of a
// layer are also those of pixel().
constexpr int EditorWidth = 400;
constexpr int EditorHeight = 300;

// Paints single layers with a real renderer into an offscreen framebuffer and reads the colours
// back, while the display and settings around them are fakes.
class EditorLayersGlTest : public ::testing::Test
{
protected:
#if defined(__SANITIZE_ADDRESS__)
    // The software GL driver keeps a little drawing state that only its own
    // globals point to; those are unmapped when the driver is unloaded at
    // exit, and the leak checker then reports the state as lost.
    __lsan::ScopedDisabler driverState;
#endif

    void SetUp() override
    {
        QVideoRendererGlFactory factory;
        renderer.reset(static_cast<QVideoRendererGl *>(factory.create(&widget)));
        ASSERT_TRUE(renderer) << "no OpenGL context";
        // The context must be current before init() and before the framebuffer is made, because
        // both create OpenGL objects in it. A failed ASSERT leaves SetUp at once, so later members
        // may still be null.
        ASSERT_TRUE(renderer->makeCurrent());
        renderer->init();
        ASSERT_TRUE(renderer->hasShaders());
        fbo = std::make_unique<QOpenGLFramebufferObject>(EditorWidth, EditorHeight);
        ASSERT_TRUE(fbo->bind());
        renderer->resize(QSize(EditorWidth, EditorHeight));
        renderer->clear(Qt::black);

        kiv.setAdmin(&admin);
        kiv.setInput(&input);
        display.render = renderer.get();
        display.settings = &settings;
        display.widgetSize = QSize(EditorWidth, EditorHeight);
        display.grid = QSize(4, 3);
        display.tiles = {{QRect(0, 0, 1, 1), {}, {}, {}}};
    }

    void TearDown() override
    {
        // The framebuffer frees its OpenGL objects when destroyed and needs the context current
        // for that. The renderer is null if SetUp stopped early.
        if (renderer && renderer->makeCurrent()) {
            fbo.reset();
            renderer->doneCurrent();
        }
    }

    QColor pixel(int x, int y)
    {
        uchar p[4] = {0, 0, 0, 0};
        // OpenGL counts rows from the bottom: y = 50 is row 300 - 1 - 50 = 249.
        renderer->gl()->glReadPixels(x, EditorHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return QColor(p[0], p[1], p[2]);
    }

    // Declared before the renderer made for it, and so destroyed after it.
    QVideoGlWidget widget;
    std::unique_ptr<QVideoRendererGl> renderer;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    Admin admin;
    QInputDeviceContext input;
    FakeKiv kiv;
    Settings settings;
    TileDisplay display;
};

TEST_F(EditorLayersGlTest, ResizeFrameIsATranslucentGreenBoxWithAThickBorder)
{
    admin.loggedIn = true;
    QVideoLayerGridEditor layer(&kiv, nullptr, &display);
    VideoLayerInterface &face = layer;
    face.start(nullptr);
    // Cells of 98 x 98: the frame of cell (0, 0) is (1, 1, 98, 98).
    ASSERT_TRUE(mouse(face, QEvent::MouseButtonPress, QPoint(98, 98)));
    face.paint();

    // Over black, full green with an alpha of about 32 leaves about 32 in the green channel and
    // nothing in red.
    const QColor inside = pixel(50, 50);
    EXPECT_EQ(inside.red(), 0);
    EXPECT_NEAR(inside.green(), 32, 2);
    const QColor border = pixel(1, 50);
    EXPECT_GT(border.green(), 120);
    EXPECT_EQ(pixel(200, 200), QColor(0, 0, 0)); // outside
}

TEST_F(EditorLayersGlTest, CaptionIsAWhiteTitleOnADarkBandAcrossTheMiddle)
{
    // Replaces the black of SetUp, on which a dark band would not show.
    renderer->clear(QColor(200, 200, 200));
    QCoreTaskScheduler2 video;
    QVideoLayerContextInfo layer(&kiv, nullptr, &display);
    layer.start(&video);
    input.setContext(InputContext::Ptz);
    layer.paint();

    // The band (0, 50, 400, 200) darkens the grey to about 200 x (1 - 196/255).
    EXPECT_NEAR(pixel(5, 60).red(), 46, 3);
    EXPECT_EQ(pixel(5, 20), QColor(200, 200, 200));
    // Without a font that has the letter no title can be expected, so only the band is checked.
    if (QFontMetrics(QFont("Arial", 32)).inFont(QChar('P'))) {
        int white = 0;
        // These rows lie inside the band, where the grey has dropped to about 46, so only the
        // title's pixels can exceed 240.
        for (int y = 100; y < 150; ++y) {
            for (int x = 0; x < EditorWidth; ++x)
                white += pixel(x, y).red() > 240 ? 1 : 0;
        }
        EXPECT_GT(white, 50) << "no title in the band";
    }
    layer.stop();
}

} // namespace
