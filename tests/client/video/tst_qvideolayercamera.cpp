/*
 * Drives the camera layer through its layer interface and checks the textures, draw calls and
 * setting changes that reach the fakes around it. The fixture starts the layer and announces three
 * tiles, two with cameras and one without. Pictures enter by frame(), fill a texture of their
 * tile, and paint() draws it; the last picture stays held so that a resize or a zoom can refill
 * the texture. Time is the display's counter, which the tests move by hand. Presses and menu
 * entries act on the current camera and the layout settings.
 */
#include "client/app/qactionmanager.h"
#include "client/video/qsetstreamaction.h"
#include "client/video/qvideolayercamera.h"
#include "tests/client/video/overlayworld.h"
#include "tests/client/video/videotesthelpers.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>

#include <gtest/gtest.h>

using namespace overlaytest;

namespace {

// Passes the requested name and parent straight into the action, so the menu test can see from the
// result what the layer asked for.
class SnapshotFactory : public ActionFactoryInterface
{
public:
    bool hasFlags(uint) const override { return true; }
    QAction *createAction(QObject *parent, const QString &name, const QContextData &) override
    {
        return new QAction(name, parent);
    }
    bool isGroup() const override { return false; }
    void appendItems(QDomNode) override { }
};

class CameraLayerTest : public ::testing::Test
{
protected:
    CameraLayerTest()
    {
        world.setCameraTile(0, QRect(0, 0, 400, 300), 0);
        // The picture rectangle is smaller than the 400 x 300 tile, so a texture or draw call that
        // used the tile rectangle by mistake would show.
        world.display.tiles[0].video = QRect(0, 0, 160, 120);
        world.setCameraTile(1, QRect(401, 0, 400, 300), 1);
        world.display.tiles[2].rect = QRect(0, 301, 400, 300); // no camera
        layer = std::make_unique<QVideoLayerCamera>(&world.kiv, nullptr, &world.display);
        face()->start(nullptr);
        // Follows start() here and after each restart below: the layer takes over the tiles of the
        // display with this call.
        face()->tilesChanged();
    }

    ~CameraLayerTest() override
    {
        // The layer member is destroyed only after this body, so stop() itself has to give back
        // the textures for the count below to be zero.
        face()->stop();
        EXPECT_EQ(world.renderer.liveTextures(), 0);
    }

    VideoLayerInterface *face() { return layer.get(); }

    QIfPtr<IfFrame> picture(int width = 320, int height = 240)
    {
        // One colour for the whole picture, so scaling cannot change the value a test expects at a
        // pixel.
        return videotest::makePicture(&world.pool, width, height, [](int, int) {
            return videotest::Yuv {120, 90, 200};
        });
    }

    // Hands the press directly to the layer; the result tells whether the layer took the event.
    bool press(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(pos), QPointF(pos), button, button,
                      Qt::NoModifier);
        return face()->event(&e);
    }

    // Declared before the layer because members are destroyed in reverse order: the layer holds
    // pointers into this world and must go first.
    OverlayWorld world {3};
    std::unique_ptr<QVideoLayerCamera> layer;
};

TEST(CameraLayerSizeTest, TextureFitsThePictureRectangleWithEvenSides)
{
    struct Case
    {
        QSize picture;
        QSize rect;
        QSize expected;
    };
    // The picture keeps its shape inside the rectangle: 401 * 720 / 1280 is 225.56, cut to 225,
    // and then both odd sides go up by one. An empty rectangle gives an empty size.
    const Case cases[] = {
        {{1280, 720}, {401, 301}, {402, 226}}, // 401 x 225 rounded up to even
        {{320, 240}, {1000, 800}, {320, 240}}, // never more than the picture
        {{704, 576}, {352, 288}, {352, 288}},
        {{704, 576}, {0, 0}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVideoLayerCamera::targetTextureSize(c.picture, c.rect), c.expected)
            << c.picture.width() << "x" << c.picture.height();
}

TEST_F(CameraLayerTest, PicturesGoIntoAYuvTextureDrawnOverThePictureRectangle)
{
    world.display.tiles[0].fade = 0.7;
    auto frame = picture();
    face()->frame(0, frame.get());
    auto *texture = dynamic_cast<FakeTextureYUV *>(layer->texture(0));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->size(), QSize(160, 120));
    EXPECT_EQ(texture->picture, QSize(160, 120));
    EXPECT_EQ(layer->lastFrame(0), frame.get());
    // One reference is the test's own, the other is held by the layer.
    EXPECT_EQ(frame->refCount(), 2);

    // The next picture of the same size reuses the texture.
    auto next = picture();
    face()->frame(0, next.get());
    EXPECT_EQ(layer->texture(0), texture);
    EXPECT_EQ(texture->uploads, 2);
    // The layer let go of the older picture when the next one came, which leaves only the test's
    // reference.
    EXPECT_EQ(frame->refCount(), 1);

    world.renderer.ops.clear();
    face()->paint();
    // Only tile 0 has received a picture; the other two tiles must not add a draw call.
    ASSERT_EQ(world.renderer.ops.size(), 1);
    EXPECT_EQ(world.renderer.ops[0].rect, QRectF(0, 0, 160, 120));
    EXPECT_DOUBLE_EQ(world.renderer.ops[0].alpha, 0.7);
    EXPECT_EQ(world.renderer.ops[0].texture, texture);
}

TEST_F(CameraLayerTest, WithoutShadersPicturesGoIntoRgbTextures)
{
    face()->stop();
    // Changed between stop() and start(), so that no run of the layer sees both kinds of texture.
    world.renderer.shaders = false;
    face()->start(nullptr);
    face()->tilesChanged();
    // The temporary picture lives only until the end of this statement; the layer needs a
    // reference of its own to keep it.
    face()->frame(1, picture().get());
    auto *texture = dynamic_cast<FakeTextureRGB *>(layer->texture(1));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->size(), QSize(320, 240)); // no larger than the picture
    ASSERT_EQ(texture->image.size(), QSize(320, 240));
    EXPECT_EQ(texture->image.pixelColor(5, 5), world.cpuRgb({120, 90, 200}));
}

TEST_F(CameraLayerTest, TextFrameDropsThePictureWhichComesBackFromTheHeldFrame)
{
    auto frame = picture();
    face()->frame(0, frame.get());
    face()->frame(0, videotest::makeText(&world.pool, QStringLiteral("Video loss")).get());
    EXPECT_EQ(layer->texture(0), nullptr);
    // The held frame is still the picture and not the text, which is what the resize below relies
    // on.
    EXPECT_EQ(layer->lastFrame(0), frame.get());
    world.renderer.ops.clear();
    face()->paint();
    EXPECT_TRUE(world.renderer.ops.isEmpty());

    // A resize rebuilds the texture at the new size from the held picture.
    world.display.tiles[0].video = QRect(0, 0, 80, 60);
    face()->geometryChanged();
    ASSERT_NE(layer->texture(0), nullptr);
    EXPECT_EQ(layer->texture(0)->size(), QSize(80, 60));
}

TEST_F(CameraLayerTest, ZoomGlidesOverTenTicksRefillingFromTheHeldPicture)
{
    face()->frame(0, picture().get());
    auto *texture = static_cast<FakeTextureYUV *>(layer->texture(0));
    EXPECT_EQ(layer->uploadedZoom(0), QRect(0, 0, 10000, 10000));

    QRegion damage;
    // The result says whether something is still moving, and the region collects what has to be
    // redrawn.
    EXPECT_FALSE(layer->damage(&damage)); // nothing moves
    EXPECT_TRUE(damage.isEmpty());

    // The target is the middle of the starting area: half as wide and half as high, from 2500 to
    // 7500 each way.
    world.settings.setZoom(0, QRect(2500, 2500, 5000, 5000));
    int uploads = texture->uploads;
    // Each round asks for the damage before the counter moves. In round 10 the zoom has made only
    // nine steps and is still moving; the paint after it shows the final area.
    for (int tick = 1; tick <= 10; ++tick) {
        // The moving zoom redraws its tile on every tick.
        damage = QRegion();
        EXPECT_TRUE(layer->damage(&damage)) << tick;
        EXPECT_EQ(damage, QRegion(world.display.tileRect(0))) << tick;
        ++world.display.counter;
        face()->paint();
        EXPECT_EQ(texture->uploads, ++uploads) << tick;
        // The moving value is fractional, while the area used for the upload is rounded to whole
        // numbers.
        EXPECT_EQ(layer->uploadedZoom(0), layer->zoomValue(0).toRect());
    }
    EXPECT_EQ(layer->uploadedZoom(0), QRect(2500, 2500, 5000, 5000));
    damage = QRegion();
    EXPECT_FALSE(layer->damage(&damage));
    EXPECT_TRUE(damage.isEmpty());
    ++world.display.counter;
    face()->paint();
    EXPECT_EQ(texture->uploads, uploads); // settled: nothing to refill

    // Unknown areas are ignored, also after stop dropped the animations.
    world.settings.setZoom(5, QRect(0, 0, 100, 100));
    face()->stop();
    // A stopped layer has no zoom value to move, so the change reaches only the settings.
    world.settings.setZoom(1, QRect(0, 0, 5000, 5000));
    EXPECT_EQ(layer->zoomValue(1), QRectF());
    face()->start(nullptr);
    face()->tilesChanged();
    // The restart reads the zoom from the settings and shows it at once; the counter has not
    // moved, so there was no glide.
    EXPECT_EQ(layer->zoomValue(1), QRectF(0, 0, 5000, 5000));
}

TEST_F(CameraLayerTest, PressMakesTheTileCameraCurrent)
{
    // The right button selects as well, not just the left one.
    EXPECT_TRUE(press(QPoint(10, 10), Qt::RightButton));
    EXPECT_EQ(world.current.videoChannel(), OverlayWorld::cameraId(0));
    EXPECT_FALSE(press(QPoint(10, 10))); // already current
    EXPECT_FALSE(press(QPoint(10, 400))); // no camera
    EXPECT_FALSE(press(QPoint(900, 900))); // no tile
    EXPECT_TRUE(press(QPoint(500, 10)));
    EXPECT_EQ(world.current.videoChannel(), OverlayWorld::cameraId(1));

    // Camera 1 is current and the position is over camera 0, so a press here would be taken; only
    // the event type makes the difference.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(face()->event(&move));
}

TEST_F(CameraLayerTest, ContextMenuOffersSnapshotAndForTheAdministratorRemoveAndStreams)
{
    // No snapshot factory: a null entry that consumers skip.
    QList<QAction *> list = face()->actions(QPoint(), 0);
    EXPECT_EQ(list, QList<QAction *> {nullptr});

    QActionManager registry;
    ASSERT_TRUE(registry.registerFactory(QStringLiteral("Snapshot"), QString(), QString(),
                                         QString(), new SnapshotFactory));
    world.kiv.setActions(&registry);
    // Nobody is logged in yet, so the list ends after the snapshot.
    list = face()->actions(QPoint(), 0);
    ASSERT_EQ(list.size(), 1);
    ASSERT_NE(list[0], nullptr);
    EXPECT_EQ(list[0]->text(), QStringLiteral("Snapshot"));
    // Without a parent nothing else deletes the action; whoever asked for the list has to, as the
    // next line does.
    EXPECT_EQ(list[0]->parent(), nullptr);
    qDeleteAll(list);

    world.admin.logInWithoutPassword();
    world.settings.setStream(1, 1);
    list = face()->actions(QPoint(), 1);
    // The snapshot, then the remove entry with its separator, then one entry for each of the three
    // streams.
    ASSERT_EQ(list.size(), 1 + 2 + 3);
    EXPECT_EQ(list[1]->text(), QStringLiteral("Remove this camera"));
    EXPECT_TRUE(list[2]->isSeparator());
    const QStringList texts {"Stream 1 - highest quality", "Stream 2 - medium quality",
                             "Stream 3 - low bandwidth"};
    for (int s = 0; s < 3; ++s) {
        auto *action = qobject_cast<QSetStreamAction *>(list[3 + s]);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), texts[s]);
        EXPECT_TRUE(action->isCheckable());
        EXPECT_EQ(action->isChecked(), s == 1);
    }
    // Indexes count from 0 and texts from 1; past the three described streams only the number is
    // left.
    EXPECT_EQ(QSetStreamAction::streamText(3), QStringLiteral("Stream 4"));

    // Choosing the checked entry again unchecks it and changes nothing;
    // another entry sets the area's stream.
    world.settings.changes.clear();
    // Triggering a checkable action toggles it. Entry 4 is stream index 1, the one already set, so
    // it goes off and no setting is written.
    list[4]->trigger();
    EXPECT_FALSE(list[4]->isChecked());
    EXPECT_TRUE(world.settings.changes.isEmpty());
    list[5]->trigger();
    EXPECT_EQ(world.settings.changes, QStringList {"stream 1 2"});

    // "Remove this camera" empties the context tile's view.
    world.settings.setView(1, OverlayWorld::cameraId(1));
    list[1]->trigger();
    EXPECT_EQ(world.settings.view(1), QString());
    qDeleteAll(list);

    // A tile without camera offers no streams; tile -1 and a settings object
    // without the editing face get only the snapshot.
    list = face()->actions(QPoint(), 2);
    // The snapshot, the remove entry and the separator: removing is offered even where the tile
    // has no camera.
    EXPECT_EQ(list.size(), 3);
    qDeleteAll(list);
    list = face()->actions(QPoint(), -1);
    EXPECT_EQ(list.size(), 1);
    qDeleteAll(list);
    // The registry is local to this test while the world and the layer live on until the fixture
    // ends, so the pointer must not stay behind.
    world.kiv.setActions(nullptr);
}

TEST_F(CameraLayerTest, RemoveThisCameraOnALayoutThatLostTheTileDoesNothing)
{
    world.admin.logInWithoutPassword();
    world.settings.setView(2, QStringLiteral("video.x"));
    QList<QAction *> list = face()->actions(QPoint(), 2);
    ASSERT_EQ(layer->contextTile(), 2);
    // The menu was built for tile 2, and the layer remembers only that index. With two tiles left
    // it is out of range, and the entry has to check this when triggered, not when created.
    world.display.tiles.resize(2);
    list[1]->trigger();
    EXPECT_EQ(world.settings.view(2), QStringLiteral("video.x"));
    qDeleteAll(list);
}

TEST(CameraLayerPlainSettingsTest, OnlySnapshotWithoutTheEditingFace)
{
    OverlayWorld world(1);
    PlainLayoutSettings plain;
    FakeDisplay display(&world.renderer, &plain);
    display.tiles.append(FakeTile {QRect(0, 0, 100, 100)});
    QVideoLayerCamera layer(&world.kiv, nullptr, &display);
    // With the administrator logged in, the missing entries can only come from the settings
    // object.
    world.admin.logInWithoutPassword();
    EXPECT_EQ(static_cast<VideoLayerInterface *>(&layer)->actions(QPoint(), 0).size(), 1);
}

} // namespace
