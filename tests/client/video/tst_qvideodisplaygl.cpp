#include "client/video/qvideodisplay.h"
#include "client/video/qvideoglwidget.h"
#include "client/video/qvideolayerbackground.h"
#include "client/video/qvideolayercamera.h"
#include "client/video/qvideolayertext.h"
#include "client/video/qvideorenderergl.h"
#include "client/video/qvideorendererglfactory.h"
#include "core/app/qcorefunction.h"
#include "core/app/qcoretaskscheduler.h"

#include "tests/client/video/overlayworld.h"
#include "tests/client/video/videodisplayfakes.h"
#include "tests/client/video/videotesthelpers.h"
#include "tests/support/kivtest.h"

#include <QtGui/QExposeEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>

using overlaytest::OverlayWorld;
using videotest::Yuv;

namespace {

// A 2 x 2 wall on the real renderer, drawn on the video thread: cameras 0,
// 1 and 2 on tiles 0 to 2 (tile 3 empty) under the background, camera and
// text layers. Tiles are large enough for names and times. The window is
// not shown, so the scene is the renderer's framebuffer object.
class DisplayDamageGlTest : public ::testing::Test
{
public:
    static constexpr QSize WallSize{402, 302};
    static constexpr qint64 Time = 1'700'000'000'000;

    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            // The object manager keeps the channel.
            auto channel = world.makeChannel(OverlayWorld::cameraId(i));
            camera[i] = static_cast<QVideoChannel *>(channel.get());
            camera[i]->setName(QStringLiteral("Camera %1 at the far end of the yard").arg(i));
        }
        for (int i = 0; i < 3; ++i)
            layout.setView(i, OverlayWorld::cameraId(i));
        world.current.setVideoChannel(OverlayWorld::cameraId(1));
        video.start();
        if (widget.makeCurrent()) {
            kivtest::pinMesaModules();
            widget.doneCurrent();
        }
        QVideoRendererGlFactory factory;
        gl = dynamic_cast<QVideoRendererGl *>(factory.create(&widget));
        ASSERT_NE(gl, nullptr) << "no OpenGL context";
        display = std::make_unique<QVideoDisplay>(&world.kiv, &video, gl, &layout, &widget,
                                                  QContextData(), false);
        display->appendLayer(new QVideoLayerBackground(&world.kiv, &widget, display.get()));
        display->appendLayer(new QVideoLayerCamera(&world.kiv, &widget, display.get()));
        text = new QVideoLayerText(&world.kiv, &widget, display.get());
        text->setWallClock([this] { return wallClock.load(); });
        display->appendLayer(text);
        display->resize(WallSize);
        for (int i = 0; i < 3; ++i)
            picture(i, 1);
        ASSERT_TRUE(display->start());
        // A picture of its own stream ends each tile's fast start.
        for (int i = 0; i < 3; ++i)
            picture(i, 1);
        settle();
    }

    void TearDown() override
    {
        display.reset();
        video.clear();
        video.stop();
    }

    // A new picture for camera `index`: vertical stripes whose colours
    // follow the camera and `shade`, with a time that follows `shade` too.
    void picture(int index, int shade, bool extraFlag = false)
    {
        auto frame = videotest::makePicture(&world.pool, 96, 64, [=](int x, int y) {
            return Yuv{40 + (x / 8 + y / 16) * 9 % 180, 60 + index * 50 % 140,
                       200 - shade * 30 % 150};
        });
        frame->meta()->setTime(Time + shade * 1'000);
        frame->meta()->setExtraFlag(extraFlag);
        camera[index]->setDecodedFrame(0, frame);
    }

    void statusText(int index, const QString &text)
    {
        auto frame = videotest::makeText(&world.pool, text);
        frame->meta()->setTime(Time + 100'000);
        camera[index]->setDecodedFrame(0, frame);
    }

    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton)
    {
        QMouseEvent e(type, QPointF(pos), QPointF(pos), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        static_cast<VideoDisplayInterface *>(display.get())->event(&e);
    }

    void waitTicks(int n)
    {
        const auto first = display->statistics().ticks.load();
        ASSERT_TRUE(kivtest::waitUntil([&] { return display->statistics().ticks >= first + n; }));
    }

    // Until no tick has drawn for a while: every fade, spring and glide is
    // over and every picture handed over.
    void settle()
    {
        ASSERT_TRUE(kivtest::waitUntil(
            [&] {
                const auto painted = display->statistics().painted.load();
                const auto ticks = display->statistics().ticks.load();
                kivtest::waitUntil([&] { return display->statistics().ticks >= ticks + 8; });
                return display->statistics().painted == painted;
            },
            20000));
    }

    struct Grab
    {
        QVideoDisplay *display;
        QVideoRendererGl *gl;
        QImage image;
        bool keepsScene = false;
        bool run()
        {
            QMutexLocker locker(display->mutex());
            keepsScene = gl->keepsScene();
            image = gl->sceneImage();
            return !image.isNull();
        }
    };

    // The scene as the video thread left it; whether it was kept from tick
    // to tick, so that the last ticks drew only their damage.
    QImage grab(bool *kept = nullptr)
    {
        Grab grab{display.get(), gl, {}};
        QCoreFunction call(static_cast<IfTaskScheduler *>(&video));
        call.call(&grab, &Grab::run);
        if (kept)
            *kept = grab.keepsScene;
        return grab.image;
    }

    // An exposure of the window: the next tick draws the scene whole.
    void expose()
    {
        const auto painted = display->statistics().painted.load();
        QExposeEvent expose{QRegion(0, 0, 1, 1)};
        QCoreApplication::sendEvent(widget.glWindow(), &expose);
        EXPECT_TRUE(kivtest::waitUntil([&] { return display->statistics().painted > painted; }));
    }

    QImage redrawWhole()
    {
        expose();
        settle();
        return grab();
    }

    OverlayWorld world{1};
    QVideoChannel *camera[4] = {};
    videotest::FakeGridSettings layout{QSize(2, 2), {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1),
                                                     QRect(0, 1, 1, 1), QRect(1, 1, 1, 1)}};
    // The clock of the name checks.
    std::atomic<qint64> wallClock{Time};
    QCoreTaskScheduler video;
    QVideoGlWidget widget;
    QVideoRendererGl *gl = nullptr; // owned by the display
    QVideoLayerText *text = nullptr; // owned by the display
    std::unique_ptr<QVideoDisplay> display;
};

// Pixels that differ, with the first one, for the failure message.
std::string difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
        }
    }
    if (count == 0)
        return {};
    return std::to_string(count) + " pixels differ, the first at (" + std::to_string(first.x())
           + ", " + std::to_string(first.y()) + "): " + QColor(a.pixel(first)).name().toStdString()
           + " drawn from damage, " + QColor(b.pixel(first)).name().toStdString() + " whole";
}

struct Sequence
{
    const char *name;
    void (*run)(DisplayDamageGlTest &);
};

const Sequence Sequences[] = {
    {"NewPicturesAndTheExtraFlagDot",
     [](DisplayDamageGlTest &t) {
         t.picture(0, 2);
         t.picture(2, 3, true);
         t.settle();
         t.picture(2, 4);
         t.picture(1, 5);
         t.settle();
     }},
    {"CurrentCameraChosenElsewhere",
     [](DisplayDamageGlTest &t) {
         // The device tree or a shortcut: no pointer on this display.
         t.world.current.setVideoChannel(OverlayWorld::cameraId(0));
         t.settle();
         t.world.current.setVideoChannel(OverlayWorld::cameraId(2));
         t.settle();
     }},
    {"CurrentCameraChosenByAClick",
     [](DisplayDamageGlTest &t) {
         t.mouse(QEvent::MouseButtonPress, QPoint(50, 200), Qt::LeftButton);
         t.mouse(QEvent::MouseButtonRelease, QPoint(50, 200), Qt::LeftButton);
         t.settle();
     }},
    {"CameraRenamed",
     [](DisplayDamageGlTest &t) {
         // The long name ran over into the next tile.
         t.camera[0]->setName(QStringLiteral("Gate"));
         t.wallClock += 3 * QVideoLayerText::NameCheckIntervalMs;
         t.settle();
     }},
    {"PointerMovesOverTheWall",
     [](DisplayDamageGlTest &t) {
         for (int i = 0; i <= 40; ++i)
             t.mouse(QEvent::MouseMove, QPoint(i * 10, i * 7));
         t.picture(1, 6);
         QEvent leave(QEvent::Leave);
         static_cast<VideoDisplayInterface *>(t.display.get())->event(&leave);
         t.settle();
     }},
    {"StatusTextSlidesThenAPictureReplacesIt",
     [](DisplayDamageGlTest &t) {
         // Wide enough to run over the tile's edges, and drawn whole once.
         t.statusText(1, QStringLiteral("No signal from this camera since the recorder "
                                        "restarted: check the cable and the power supply"));
         t.waitTicks(30);
         t.expose();
         t.waitTicks(30);
         t.picture(1, 7);
         t.settle();
     }},
    {"RebuildFadesTilesInWhilePicturesArrive",
     [](DisplayDamageGlTest &t) {
         t.layout.setView(3, OverlayWorld::cameraId(3));
         t.picture(3, 1);
         t.waitTicks(5);
         t.picture(0, 8);
         t.waitTicks(10);
         t.picture(3, 2);
         t.settle();
     }},
    {"ResizeThenChangesAgain",
     [](DisplayDamageGlTest &t) {
         t.display->resize(QSize(362, 262));
         t.settle();
         t.picture(0, 9);
         t.world.current.setVideoChannel(OverlayWorld::cameraId(2));
         t.settle();
     }},
};

void PrintTo(const Sequence &sequence, std::ostream *out)
{
    *out << sequence.name;
}

class DisplayDamageSequence : public DisplayDamageGlTest,
                              public ::testing::WithParamInterface<Sequence>
{
};

} // namespace

// What a drawing tick redraws is all that changed: a scene drawn from damage
// alone equals the same scene drawn whole.
TEST_P(DisplayDamageSequence, DamageAloneDrawsWhatAWholeRedrawDraws)
{
    GetParam().run(*this);
    bool kept = false;
    const QImage fromDamage = grab(&kept);
    ASSERT_FALSE(fromDamage.isNull());
    EXPECT_TRUE(kept) << "every tick drew the whole scene";
    const QImage whole = redrawWhole();
    EXPECT_EQ(difference(fromDamage, whole), "");
}

INSTANTIATE_TEST_SUITE_P(Sequences, DisplayDamageSequence, ::testing::ValuesIn(Sequences),
                         [](const auto &info) { return std::string(info.param.name); });

// None of these layers draws anything that follows the pointer.
TEST_F(DisplayDamageGlTest, APointerMovingOverTheWallDrawsNothing)
{
    const auto painted = display->statistics().painted.load();
    for (int i = 0; i <= 40; ++i) {
        mouse(QEvent::MouseMove, QPoint(i * 10, i * 7));
        if (i % 10 == 0)
            waitTicks(1);
    }
    waitTicks(5);
    EXPECT_EQ(display->statistics().painted, painted);
}

// The time and date stamps of every tile follow a resize of the wall to the
// line style of the new tile height, the date too although its day is the
// same: the first tile's picture after the resize must not leave the other
// tiles' stamps at the old size.
TEST_F(DisplayDamageGlTest, EveryTilesStampsFollowAResize)
{
    const auto stampSizes = [&] {
        QMutexLocker locker(display->mutex());
        QList<QSize> sizes;
        for (int t = 0; t < 3; ++t) {
            sizes << (text->timeTexture(t) ? text->timeTexture(t)->size() : QSize());
            sizes << (text->dateTexture(t) ? text->dateTexture(t)->size() : QSize());
        }
        return sizes;
    };
    const auto all = [](const QSize &size) { return QList<QSize>(6, size); };
    // Tiles up to 300 pixels high: lines of 16 pixels, stamps six lines wide.
    ASSERT_EQ(stampSizes(), all(QSize(96, 16)));

    // Taller than 300: lines of 22 pixels. The next pictures are of the next
    // second of the same day.
    display->resize(QSize(802, 802));
    settle();
    for (int i = 0; i < 3; ++i)
        picture(i, 2);
    settle();
    EXPECT_EQ(stampSizes(), all(QSize(132, 22)));

    // And back, with pictures of the same second as before the resize.
    display->resize(WallSize);
    settle();
    for (int i = 0; i < 3; ++i)
        picture(i, 2);
    settle();
    EXPECT_EQ(stampSizes(), all(QSize(96, 16)));
}
