/*
 * Feeds made-up mouse and wheel events to the zoom layer and checks the zoom that reaches the fake
 * world's settings, in units where 10000 x 10000 is the whole picture. The fixture places three
 * tiles and starts the layer; its tests then send events and read back settings, the layer's state
 * or the recorded draw operations. Time stands still unless a test advances the display counter,
 * so a fade can be examined at an exact point. The result of each event tells whether the layer
 * took it.
 */
#include "client/video/qvideolayerzoom.h"
#include "tests/client/video/overlayworld.h"
#include "tests/client/video/videotesthelpers.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include <gtest/gtest.h>

using namespace overlaytest;

namespace {

const QRect Full(0, 0, 10000, 10000);

class ZoomLayerTest : public ::testing::Test
{
protected:
    ZoomLayerTest()
    {
        // The last argument picks the camera: tiles 0 and 1 share camera 0, tile 2 has camera 1. A
        // width of 400 from 0 ends at pixel 399, so column 400 belongs to no tile.
        world.setCameraTile(0, QRect(0, 0, 400, 300), 0);
        world.setCameraTile(1, QRect(401, 0, 400, 300), 0); // same camera
        world.setCameraTile(2, QRect(0, 301, 400, 300), 1);
        layer = std::make_unique<QVideoLayerZoom>(&world.kiv, nullptr, &world.display);
        face()->start(nullptr);
        face()->tilesChanged();
        world.input.setContext(InputContext::Zoom);
    }

    ~ZoomLayerTest() override
    {
        // The count is read while the layer still exists, so stop() itself has to give back the
        // textures; leaving that to the destructor would fail here.
        face()->stop();
        EXPECT_EQ(world.renderer.liveTextures(), 0);
    }

    VideoLayerInterface *face() { return layer.get(); }

    bool mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        // A release names its button but no longer lists it as held, as Qt reports it. move()
        // passes NoButton, so no button is held even in mid-drag: the layer has to remember the
        // drag from its press.
        QMouseEvent e(type, QPointF(pos), QPointF(pos), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
        return face()->event(&e);
    }
    bool press(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        return mouse(QEvent::MouseButtonPress, pos, button);
    }
    bool move(QPoint pos) { return mouse(QEvent::MouseMove, pos, Qt::NoButton); }
    bool release(QPoint pos) { return mouse(QEvent::MouseButtonRelease, pos); }
    bool wheel(QPoint pos, int delta)
    {
        const QPointF at(pos);
        QWheelEvent e(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        return face()->event(&e);
    }
    void ticks(int n) { world.display.counter += n; }

    // Declared before the layer, which keeps pointers into it, so that the layer is destroyed
    // first.
    OverlayWorld world {3};
    std::unique_ptr<QVideoLayerZoom> layer;
};

TEST(ZoomLayerScaleTest, ConversionsAndNavigatorPlacement)
{
    const QRect picture(100, 50, 401, 301); // right 500, bottom 350
    EXPECT_EQ(QVideoLayerZoom::toZoomPoint(QPoint(100, 50), picture), QPoint(0, 0));
    // Points scale over width - 1, so that the last pixel maps to 10000: (300 - 100) * 10000 / 400
    // = 5000.
    EXPECT_EQ(QVideoLayerZoom::toZoomPoint(QPoint(300, 200), picture), QPoint(5000, 5000));
    EXPECT_EQ(QVideoLayerZoom::toZoomPoint(QPoint(500, 350), picture), QPoint(10000, 10000));
    // A single pixel leaves a span of 0 to divide by; the answer is the origin.
    EXPECT_EQ(QVideoLayerZoom::toZoomPoint(QPoint(7, 7), QRect(5, 5, 1, 1)), QPoint(0, 0));
    EXPECT_EQ(QVideoLayerZoom::fromZoomRect(QRect(2500, 2500, 5000, 5000), picture),
              QRect(QPoint(200, 125), QPoint(399, 274)));
    EXPECT_EQ(QVideoLayerZoom::toZoomRect(QRect(QPoint(200, 125), QPoint(300, 200)), picture),
              QRect(QPoint(2500, 2500), QPoint(5000, 5000)));

    // 400 x 300: at most 30 % of the picture, 5 px inside its corner.
    EXPECT_EQ(QVideoLayerZoom::navigatorRect(QRect(0, 0, 400, 300)), QRect(275, 205, 120, 90));
    // 30 % would be 600 x 450, so a fixed upper size wins. At 100 x 80 it would be 30 x 24, and
    // the result is empty instead.
    EXPECT_EQ(QVideoLayerZoom::navigatorRect(QRect(0, 0, 2000, 1500)).size(), QSize(256, 192));
    EXPECT_TRUE(QVideoLayerZoom::navigatorRect(QRect(0, 0, 100, 80)).isEmpty());
}

TEST_F(ZoomLayerTest, OutsideTheZoomContextNoEventIsTaken)
{
    world.input.setContext(InputContext::Ptz);
    EXPECT_FALSE(press(QPoint(100, 100)));
    EXPECT_FALSE(press(QPoint(100, 100), Qt::RightButton));
    EXPECT_FALSE(wheel(QPoint(100, 100), 120));
    EXPECT_FALSE(release(QPoint(100, 100)));
    EXPECT_TRUE(world.settings.changes.isEmpty());
}

TEST_F(ZoomLayerTest, RubberBandKeepsThePictureShapeAndBecomesTheZoom)
{
    EXPECT_TRUE(press(QPoint(100, 75)));
    EXPECT_TRUE(layer->isSelecting());
    EXPECT_EQ(world.current.videoChannel(), OverlayWorld::cameraId(0));
    EXPECT_TRUE(move(QPoint(300, 150))); // covered by expanding to the 4:3 shape
    EXPECT_EQ(layer->selectionTarget(), QRectF(100, 75, 200, 150));
    EXPECT_TRUE(move(QPoint(900, 900))); // never leaves the picture
    // The picture ends at (399, 299), which leaves 224 px below the anchor; 224 * 4 / 3 = 298.67
    // gives the width 298.
    EXPECT_EQ(layer->selectionTarget(), QRectF(100, 75, 298, 224));

    // The band darkens the picture around it while it is dragged.
    ticks(10);
    world.renderer.ops.clear();
    face()->paint();
    EXPECT_EQ(world.renderer.opsOf(DrawOp::Fill).size(), 4);
    ASSERT_EQ(world.renderer.opsOf(DrawOp::Outline).size(), 1);
    EXPECT_EQ(world.renderer.opsOf(DrawOp::Fill)[0].color, QColor(0, 0, 0, 64)); // half faded in

    EXPECT_TRUE(release(QPoint(300, 225)));
    EXPECT_FALSE(layer->isSelecting());
    // The band covers pixels 100 to 299 and 75 to 224. Across, 100 * 10000 / 399 = 2506 and 299 *
    // 10000 / 399 = 7493; down, the divisor is 299.
    EXPECT_EQ(world.settings.zoom(0), QRect(QPoint(2506, 2508), QPoint(7493, 7491)));

    // A band of 10 px or less leaves the zoom alone (tile 2 is unzoomed).
    world.settings.changes.clear();
    EXPECT_TRUE(press(QPoint(10, 310)));
    EXPECT_TRUE(release(QPoint(20, 320)));
    EXPECT_TRUE(world.settings.changes.isEmpty());
}

TEST_F(ZoomLayerTest, DragOnAZoomedPicturePansItWithThePointer)
{
    world.settings.setZoom(0, QRect(2500, 2500, 5000, 5000));
    EXPECT_TRUE(press(QPoint(200, 150)));
    EXPECT_TRUE(layer->isPanning());
    EXPECT_TRUE(move(QPoint(240, 150)));
    // The picture follows the pointer, so the zoom moves the other way: 40 of 399 px across 5000
    // units is 501, and 2500 - 501 = 1999.
    EXPECT_EQ(world.settings.zoom(0), QRect(1999, 2500, 5000, 5000));
    EXPECT_TRUE(release(QPoint(240, 150)));
    EXPECT_FALSE(layer->isPanning());
    EXPECT_FALSE(release(QPoint(240, 150))); // nothing left to end

    // The right button unzooms; on an unzoomed tile it changes nothing.
    EXPECT_TRUE(press(QPoint(200, 150), Qt::RightButton));
    EXPECT_EQ(world.settings.zoom(0), Full);
    world.settings.changes.clear();
    EXPECT_TRUE(press(QPoint(200, 150), Qt::RightButton));
    EXPECT_TRUE(world.settings.changes.isEmpty());
    EXPECT_FALSE(press(QPoint(200, 150), Qt::MiddleButton));
    EXPECT_FALSE(press(QPoint(900, 900)));
}

TEST_F(ZoomLayerTest, WheelZoomsInUpToTenfoldAndOutToTheWholePicture)
{
    EXPECT_TRUE(wheel(QPoint(200, 150), 120));
    // A wheel step of 120 cuts 6 % off each side: 10000 - 2 * 600 = 8800, which leaves 88 % of the
    // size.
    EXPECT_EQ(world.settings.zoom(0), QRect(600, 600, 8800, 8800));

    for (int i = 0; i < 40; ++i)
        wheel(QPoint(200, 150), 120);
    const QRect deepest = world.settings.zoom(0);
    // Forty steps are more than the limit needs. A step that would go past tenfold is refused, not
    // clamped, so the width stays above 1000 although 88 % of it would not.
    EXPECT_GT(deepest.width(), 1000);
    EXPECT_LE(deepest.width() * 88 / 100, 1000);

    for (int i = 0; i < 40; ++i)
        wheel(QPoint(200, 150), -120);
    EXPECT_EQ(world.settings.zoom(0), Full);

    // A step that rounds to nothing still moves by one unit.
    world.settings.setZoom(0, QRect(1000, 1000, 1500, 1500));
    EXPECT_TRUE(wheel(QPoint(200, 150), 1));
    // 6 % of 1500 is 90, and 1 / 120 of that is 0.75, which is cut to 0; each side then moves by
    // the minimum of 1.
    EXPECT_EQ(world.settings.zoom(0), QRect(1001, 1001, 1498, 1498));
    EXPECT_FALSE(wheel(QPoint(900, 900), 120));
}

TEST_F(ZoomLayerTest, NavigatorShowsOverTheCornerOfAZoomedPictureAndMovesTheZoom)
{
    world.settings.setZoom(0, QRect(2500, 2500, 5000, 5000));
    const QPoint corner(300, 250);
    EXPECT_FALSE(move(QPoint(900, 900)));
    EXPECT_TRUE(move(corner));
    EXPECT_TRUE(layer->isNavigatorShown());
    EXPECT_EQ(layer->navigatorTile(), 0);
    EXPECT_EQ(layer->shownNavigatorRect(), QRect(275, 205, 120, 90));

    // Still fading in: a press starts a pan instead.
    ticks(25);
    EXPECT_NEAR(layer->navigatorAlpha(), 0.5, 1e-9);
    EXPECT_TRUE(press(corner));
    EXPECT_TRUE(layer->isPanning());
    release(corner);

    move(corner);
    ticks(50);
    EXPECT_DOUBLE_EQ(layer->navigatorAlpha(), 1.0);
    // The temporary picture gives up its reference when this statement ends, so the layer must
    // take what it needs during the call or hold a reference of its own.
    face()->frame(0, videotest::makePicture(&world.pool, 320, 240, [](int, int) {
                         return videotest::Yuv {};
                     }).get());
    EXPECT_TRUE(layer->navigatorPictureValid());

    world.renderer.ops.clear();
    face()->paint();
    const QList<DrawOp> fills = world.renderer.opsOf(DrawOp::Fill);
    ASSERT_GE(fills.size(), 3);
    EXPECT_EQ(fills[0].rect, QRectF(277, 207, 120, 90));
    EXPECT_EQ(fills[2].color, QColor(255, 0, 0, 96));
    EXPECT_EQ(world.renderer.opsOf(DrawOp::Texture).size(), 1);

    // A press in the navigator centres the zoom on that point.
    world.current.setVideoChannel(QString());
    EXPECT_TRUE(press(QPoint(335, 250)));
    EXPECT_TRUE(layer->isNavigatorDrag());
    // The navigator spans 119 x 89 px: (335 - 275) * 10000 / 119 = 5042 and (250 - 205) * 10000 /
    // 89 = 5056.
    EXPECT_EQ(world.settings.zoom(0).center(), QPoint(5042, 5056));
    EXPECT_EQ(world.current.videoChannel(), OverlayWorld::cameraId(0));
    EXPECT_TRUE(release(QPoint(335, 250)));
    EXPECT_FALSE(layer->isNavigatorDrag());

    // Leaving the corner hides it; leaving ZOOM hides it too.
    EXPECT_FALSE(move(QPoint(10, 10)));
    EXPECT_FALSE(layer->isNavigatorShown());
}

TEST_F(ZoomLayerTest, RegionsShowOtherTilesZoomOfTheSameCameraAndCanBeDragged)
{
    world.settings.setZoom(1, QRect(0, 0, 2000, 2000));
    // Tile 0 shows where tile 1 looks, as both have camera 0. Tile 1 shows nothing in return
    // because tile 0 displays the whole picture.
    ASSERT_EQ(layer->regions(0).size(), 1);
    EXPECT_EQ(layer->regions(0)[0].tile, 1);
    EXPECT_TRUE(layer->regions(1).isEmpty());
    EXPECT_TRUE(layer->regions(2).isEmpty());
    // The pair holds the tile under the point and the tile whose zoom the region marks, with -1
    // for none. The region covers about the first 80 x 60 px of tile 0.
    EXPECT_EQ(layer->regionUnder(QPoint(20, 20)), qMakePair(0, 1));
    EXPECT_EQ(layer->regionUnder(QPoint(300, 200)), qMakePair(0, -1));
    EXPECT_EQ(layer->regionUnder(QPoint(900, 900)), qMakePair(-1, -1));

    world.renderer.ops.clear();
    face()->paint();
    bool regionDrawn = false;
    for (const DrawOp &op : world.renderer.opsOf(DrawOp::Fill))
        regionDrawn = regionDrawn || op.color == QColor(0, 0, 255, 80);
    EXPECT_TRUE(regionDrawn); // colour of tile 1: blue

    // The press is not taken, the moves and the release are.
    EXPECT_FALSE(press(QPoint(20, 20)));
    EXPECT_TRUE(layer->isRegionDrag());
    EXPECT_TRUE(move(QPoint(200, 150)));
    // The region's centre jumps to the pointer, without keeping the offset of the press: 200 *
    // 10000 / 399 = 5012 and 150 * 10000 / 299 = 5016.
    EXPECT_EQ(world.settings.zoom(1).center(), QPoint(5012, 5016));
    EXPECT_TRUE(release(QPoint(200, 150)));
    EXPECT_FALSE(layer->isRegionDrag());

    // The wheel over a region zooms that region's tile.
    const QRect before = world.settings.zoom(1);
    EXPECT_TRUE(wheel(QPoint(200, 150), -120));
    EXPECT_GT(world.settings.zoom(1).width(), before.width());
    EXPECT_EQ(world.settings.zoom(0), Full);

    world.input.setContext(InputContext::Default);
    EXPECT_TRUE(layer->regions(0).isEmpty());
}

TEST_F(ZoomLayerTest, PositionBarsMarkZoomedPicturesInEveryContext)
{
    world.input.setContext(InputContext::Default);
    world.settings.setZoom(2, QRect(0, 5000, 5000, 5000));
    EXPECT_EQ(layer->zoomRect(2), QRect(0, 5000, 5000, 5000));
    world.renderer.ops.clear();
    face()->paint();
    const QList<DrawOp> fills = world.renderer.opsOf(DrawOp::Fill);
    ASSERT_EQ(fills.size(), 2);
    const QRect r(0, 301, 400, 300);
    // The lower bar spans the shown part of the width: units 0 to 4999 over 400 px are pixels 0 to
    // 199. Unzoomed tiles get no bars, hence two fills in all.
    EXPECT_EQ(fills[0].rect, QRectF(QRect(QPoint(0, r.bottom() - 7), QPoint(199, r.bottom() - 2))));
    EXPECT_EQ(fills[1].rect.left(), r.right() - 7);
    EXPECT_EQ(fills[1].color, QColor(0, 0, 0, 128));
}

} // namespace
