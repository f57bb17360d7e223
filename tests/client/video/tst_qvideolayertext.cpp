/*
 * Checks the texts and marks that the text layer paints over video tiles: name, time, date,
 * indicator dots, grey bars and the outline of the current camera. The fixture calls start() and
 * tilesChanged(), then the tests feed frames and paint against a fake world whose renderer records
 * the draw operations. Tests control two clocks: now, which the layer reads through a callback,
 * and the display counter, which paintOnce() advances by one tick. Fades, the countdown and the
 * outline's spring move with the ticks, name checks follow now, and the time and date shown come
 * from the frames.
 */
#include "client/video/qvideolayertext.h"
#include "tests/client/video/overlayworld.h"
#include "tests/client/video/videotesthelpers.h"

#include <gtest/gtest.h>

using namespace overlaytest;

namespace {

// Columns of the image holding a pixel that is not fully transparent.
QPair<int, int> paintedColumns(const QImage &image)
{
    // Both stay -1 for a fully transparent image, which is how the tests recognise a text that was
    // not drawn.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y).alpha() > 0) {
                if (first == -1)
                    first = x;
                last = x;
                // One painted pixel settles the column. As x only grows, last ends at the
                // rightmost painted one.
                break;
            }
        }
    }
    return {first, last};
}

class TextLayerTest : public ::testing::Test
{
protected:
    // All three tiles are 300 high, the upper limit of the smallest line style, so texts start
    // with a line height of 16.
    TextLayerTest()
    {
        world.setCameraTile(0, QRect(0, 0, 400, 300), 0);
        world.setCameraTile(1, QRect(401, 0, 400, 300), 1);
        world.setCameraTile(2, QRect(0, 301, 192, 300), 2); // too narrow for texts
        layer = std::make_unique<QVideoLayerText>(&world.kiv, nullptr, &world.display);
        // The callback reads the member at each call, so a test moves the layer's clock by
        // changing now. It is set before start(), so the layer runs on the test's time from the
        // beginning.
        layer->setWallClock([this] { return now; });
        face()->start(nullptr);
        face()->tilesChanged();
    }

    ~TextLayerTest() override
    {
        // The textures are counted while the layer object still exists, so stop() has to release
        // them and cannot leave it to the destructor.
        face()->stop();
        EXPECT_EQ(world.renderer.liveTextures(), 0);
    }

    VideoLayerInterface *face() { return layer.get(); }

    // The time and the extra flag are what the tests vary; the picture is the same small block
    // each time.
    void sendFrame(int tile, qint64 time, bool extra = false)
    {
        auto frame = videotest::makePicture(&world.pool, 16, 16,
                                            [](int, int) { return videotest::Yuv {}; });
        frame->meta()->setTime(time);
        frame->meta()->setExtraFlag(extra);
        face()->frame(tile, frame.get());
    }

    // One call is one display tick. The log is emptied first, so the returned list and later
    // queries on world.renderer cover this paint only.
    QList<DrawOp> paintOnce()
    {
        world.renderer.ops.clear();
        ++world.display.counter;
        face()->paint();
        return world.renderer.ops;
    }

    // Texture draws of the tile's bottom-right indicator position.
    QList<DrawOp> indicatorDraws(const QList<DrawOp> &ops, const QRect &tile)
    {
        QList<DrawOp> result;
        // bottomRight() is the last pixel, (399, 299) for tile 0, so the mark starts at (378, 278)
        // and ends six pixels short of the tile's right edge.
        const QRectF at(tile.bottomRight() + QPoint(-21, -21), QSizeF(16, 16));
        for (const DrawOp &op : ops) {
            if (op.kind == DrawOp::Texture && op.rect == at)
                result.append(op);
        }
        return result;
    }

    qint64 now = 1'000'000;
    OverlayWorld world {3};
    // Declared after world, so it is destroyed first, while the objects it was given still exist.
    std::unique_ptr<QVideoLayerText> layer;
};

TEST(TextLayerStyleTest, LineStyleFollowsTheTileHeight)
{
    struct Case
    {
        int height;
        int style;
        int line;
    };
    // The rows stand on both sides of each limit: heights of 300, 600 and 900 still belong to the
    // lower style.
    const Case cases[]
        = {{300, 0, 16}, {301, 1, 22}, {600, 1, 22}, {601, 2, 28}, {900, 2, 28}, {901, 3, 36}};
    for (const Case &c : cases) {
        EXPECT_EQ(QVideoLayerText::lineStyleIndex(c.height), c.style) << c.height;
        EXPECT_EQ(QVideoLayerText::lineHeight(c.style), c.line) << c.height;
    }
    OverlayWorld world;
    QVideoLayerText layer(&world.kiv, nullptr, &world.display);
    // The fonts are available without start(). Styles 0 and 3 both leave four pixels of the line
    // free: 16 - 12 and 36 - 32.
    EXPECT_EQ(layer.lineFont(0).pixelSize(), 12);
    EXPECT_EQ(layer.lineFont(0).weight(), QFont::Bold);
    EXPECT_EQ(layer.lineFont(3).pixelSize(), 32);
    EXPECT_EQ(layer.lineFont(3).weight(), QFont::Normal);
    EXPECT_EQ(layer.lineFont(1).family(), QStringLiteral("Arial"));
}

TEST(TextLayerStyleTest, GreyBarsRunOnePlaceEveryFiveTicks)
{
    const QRect small(0, 0, 400, 300);
    auto bars = QVideoLayerText::greyBars(small, 0);
    ASSERT_EQ(bars.size(), 7);
    EXPECT_EQ(bars[3].first.size(), QSize(5, 3));
    EXPECT_EQ(bars[3].first.bottom(), small.bottom() - 2);
    EXPECT_EQ(bars[4].first.left() - bars[3].first.left(), 6);
    QList<int> levels;
    for (const auto &bar : bars)
        levels.append(bar.second);
    // The levels fit 64 + i * 100 / 7 rounded down: for i = 4 this is 64 + 57 = 121.
    EXPECT_EQ(levels, (QList<int> {64, 78, 92, 106, 121, 135, 149}));
    EXPECT_EQ(QVideoLayerText::greyBars(small, 4)[6].second, 149);
    // At tick 4 nothing has moved yet. At tick 5 the levels have moved one bar on, and the last
    // one, 149, wraps round to bar 0.
    EXPECT_EQ(QVideoLayerText::greyBars(small, 5)[0].second, 149);

    // One pixel above a height of 300 doubles both the size of the bars and their spacing.
    const auto large = QVideoLayerText::greyBars(QRect(0, 0, 400, 301), 0);
    EXPECT_EQ(large[0].first.size(), QSize(10, 6));
    EXPECT_EQ(large[1].first.left() - large[0].first.left(), 12);
}

TEST_F(TextLayerTest, NamesAreDrawnAndFollowARenameWithinTheCheckInterval)
{
    EXPECT_EQ(layer->tileName(0), QStringLiteral("C1"));
    ASSERT_TRUE(layer->nameTexture(0));
    // As wide as the tile; the height is the line height of 16 plus 5.
    EXPECT_EQ(layer->nameTexture(0)->size(), QSize(400, 21));
    auto *nameTexture = static_cast<FakeTextureRGB *>(layer->nameTexture(0).get());
    EXPECT_GE(paintedColumns(nameTexture->image).first, 0);

    QIfPtr<IfVideoChannelService> service;
    ASSERT_TRUE(world.display.tiles[0].channel->queryInterface(
        IfVideoChannelService::IID, reinterpret_cast<void **>(service.put())));

    paintOnce(); // first check at `now`
    service->setName(QStringLiteral("Gate"));
    // Exactly the interval is not enough: the new name appears only once more than
    // NameCheckIntervalMs has passed since the last check, so the one millisecond added later
    // decides.
    now += QVideoLayerText::NameCheckIntervalMs;
    paintOnce();
    EXPECT_EQ(layer->tileName(0), QStringLiteral("C1"));
    now += 1;
    paintOnce();
    EXPECT_EQ(layer->tileName(0), QStringLiteral("Gate"));
}

TEST_F(TextLayerTest, TimeAndDateAreRenderedOncePerSecondAndShared)
{
    const qint64 t = 1'700'000'123'456;
    sendFrame(0, t);
    ASSERT_TRUE(layer->timeTexture(0));
    EXPECT_EQ(layer->timeTexture(0)->size(), QSize(96, 16));
    // The milliseconds are cut off, not rounded. The day is 19675 * 86'400'000 ms; the remaining
    // 80'123 seconds are 22:15:23.
    EXPECT_EQ(layer->shownSecond(0), 1'700'000'123'000);
    EXPECT_EQ(layer->shownDay(0), 1'699'920'000'000);
    // Right-aligned in its texture.
    const QPair<int, int> columns = paintedColumns(layer->timeImage(0));
    EXPECT_GT(columns.first, 20);
    EXPECT_GT(columns.second, 80);

    auto *time = static_cast<FakeTextureRGB *>(layer->timeTexture(0).get());
    const int uploads = time->uploads;
    sendFrame(0, t + 500); // same second
    // The layer uploads into the texture it already has, so the counter behind this pointer shows
    // whether the text was redrawn.
    EXPECT_EQ(time->uploads, uploads);
    sendFrame(0, t + 1000);
    EXPECT_EQ(time->uploads, uploads + 1);

    // Another tile of the same style at the same second takes that image.
    sendFrame(1, t + 1000);
    // Equal cache keys mean that both QImage objects share the same data, which a second image
    // with the same look would not.
    EXPECT_EQ(layer->timeImage(1).cacheKey(), layer->timeImage(0).cacheKey());

    // Drawn at the top right, the date below the time.
    const QList<DrawOp> ops = paintOnce();
    EXPECT_FALSE(world.renderer.textureDraws(time).isEmpty());
    // The right margin is 6 pixels: 400 - 96 - 6 = 298. The date starts one line lower, at 5 + 16
    // = 21.
    EXPECT_EQ(world.renderer.textureDraws(time)[0].rect, QRectF(298, 5, 96, 16));
    EXPECT_EQ(world.renderer.textureDraws(layer->dateTexture(0).get())[0].rect.top(), 21);
    EXPECT_EQ(world.renderer.textureDraws(layer->nameTexture(0).get())[0].rect.topLeft(),
              QPointF(15, 5));
}

// A frame without a time still gets its textures; they are left transparent rather than showing
// the date that zero would stand for.
TEST_F(TextLayerTest, TimeZeroLeavesTimeAndDateTransparent)
{
    sendFrame(0, 0);
    ASSERT_TRUE(layer->timeTexture(0));
    EXPECT_EQ(paintedColumns(layer->timeImage(0)).first, -1);
    auto *date = static_cast<FakeTextureRGB *>(layer->dateTexture(0).get());
    EXPECT_EQ(paintedColumns(date->image).first, -1);
}

TEST_F(TextLayerTest, NarrowTilesShowNoTextsButStillTheirIndicators)
{
    // The archive flag gives the tile an indicator, so the test can tell missing texts from a tile
    // that is not painted at all.
    world.display.tiles[2].archive = true;
    sendFrame(2, 1'700'000'000'000);
    const QList<DrawOp> ops = paintOnce();
    EXPECT_TRUE(world.renderer.textureDraws(layer->nameTexture(2).get()).isEmpty());
    EXPECT_TRUE(world.renderer.textureDraws(layer->timeTexture(2).get()).isEmpty());
    EXPECT_EQ(indicatorDraws(ops, world.display.tiles[2].rect).size(), 1);
}

TEST_F(TextLayerTest, ArchiveTileShowsTheLargeDotUntilFramesStopForSixtyTicks)
{
    world.display.tiles[0].archive = true;
    const QRect tile = world.display.tiles[0].rect;
    sendFrame(0, 1'700'000'000'000);
    QList<DrawOp> marks = indicatorDraws(paintOnce(), tile);
    ASSERT_EQ(marks.size(), 1);
    const void *largeDot = marks[0].texture;
    EXPECT_DOUBLE_EQ(marks[0].alpha, 0.5);
    // With the paint above these make 58 ticks since the frame, which leaves 60 - 58 = 2. Tick 59
    // still shows the large dot, and tick 60 reaches 0 and brings the ring. A new frame starts the
    // count again.
    for (int i = 0; i < 57; ++i)
        paintOnce();
    EXPECT_EQ(layer->countdown(0), 2);
    EXPECT_EQ(indicatorDraws(paintOnce(), tile)[0].texture, largeDot);
    marks = indicatorDraws(paintOnce(), tile);
    EXPECT_NE(marks[0].texture, largeDot); // the ring
    sendFrame(0, 1'700'000'001'000);
    EXPECT_EQ(indicatorDraws(paintOnce(), tile)[0].texture, largeDot);
}

TEST_F(TextLayerTest, ExtraFlagFadesTheSolidDotInAndOut)
{
    const QRect tile = world.display.tiles[1].rect;
    sendFrame(1, 1'700'000'000'000, true);
    for (int i = 0; i < 5; ++i)
        paintOnce();
    QList<DrawOp> dots = indicatorDraws(paintOnce(), tile);
    ASSERT_EQ(dots.size(), 1);
    // The dot gains 0.1 per tick, so the sixth paint has 0.6. The sum of such steps is not exact,
    // hence the tolerance; at the top it is held at 1.0.
    EXPECT_NEAR(dots[0].alpha, 0.6, 1e-9);
    for (int i = 0; i < 10; ++i)
        paintOnce();
    EXPECT_DOUBLE_EQ(layer->extraFlagFade(1), 1.0);
    // The flag counts even though the frame's time has not changed. Ten ticks take the dot back to
    // nothing, so the next paint must not draw it.
    sendFrame(1, 1'700'000'000'000, false);
    for (int i = 0; i < 10; ++i)
        paintOnce();
    EXPECT_TRUE(indicatorDraws(paintOnce(), tile).isEmpty());
}

TEST_F(TextLayerTest, StreamFlagDrawsSevenGreyBars)
{
    world.display.tiles[0].streamFlag = true;
    const QList<DrawOp> fills = [&] {
        paintOnce();
        return world.renderer.opsOf(DrawOp::Fill);
    }();
    ASSERT_EQ(fills.size(), 7);
    // The bars are half transparent, whatever their grey level.
    EXPECT_EQ(fills[0].color.alpha(), 128);
}

TEST_F(TextLayerTest, CurrentCameraFrameSpringsUpAndTheOldOneVanishes)
{
    world.current.setVideoChannel(OverlayWorld::cameraId(0));
    EXPECT_EQ(layer->currentCamera(), OverlayWorld::cameraId(0));
    paintOnce(); // the spring starts at 0
    EXPECT_TRUE(world.renderer.opsOf(DrawOp::Outline).isEmpty());
    bool overshot = false;
    // From the second paint on there are three rectangles in each paint. The inner one has some
    // opacity only while the spring is past its final value, and this is what the loop looks for.
    for (int i = 1; i < 100; ++i) {
        const QList<DrawOp> outlines = [&] {
            paintOnce();
            return world.renderer.opsOf(DrawOp::Outline);
        }();
        ASSERT_EQ(outlines.size(), 3) << i;
        overshot = overshot || outlines[0].color.alpha() > 0;
    }
    EXPECT_TRUE(overshot); // the inner rectangles show for a moment
    paintOnce();
    const QList<DrawOp> outlines = world.renderer.opsOf(DrawOp::Outline);
    ASSERT_EQ(outlines.size(), 3);
    const QRectF r(0, 0, 400, 300);
    // From inside to outside the outlines are inset by 1, 0.5 and 0. At rest the inner one is
    // fully transparent and the outer one has an alpha of 196.
    EXPECT_EQ(outlines[0].rect, r.adjusted(1, 1, -1, -1));
    EXPECT_EQ(outlines[1].rect, r.adjusted(0.5, 0.5, -0.5, -0.5));
    EXPECT_EQ(outlines[2].rect, r);
    EXPECT_EQ(outlines[0].color, QColor(255, 0, 0, 0));
    EXPECT_EQ(outlines[2].color, QColor(255, 0, 0, 196));

    world.current.setVideoChannel(OverlayWorld::cameraId(1));
    EXPECT_DOUBLE_EQ(layer->highlight(1), 0.0);
    // This paint clears the old camera's outline at once, without a fade, and starts the new
    // spring at 0, so the new outline shows only from the next paint.
    paintOnce();
    EXPECT_DOUBLE_EQ(layer->highlight(0), 0.0);
    paintOnce();
    const QList<DrawOp> moved = world.renderer.opsOf(DrawOp::Outline);
    ASSERT_EQ(moved.size(), 3);
    for (const DrawOp &op : moved)
        EXPECT_GE(op.rect.left(), 401);
}

// A height of 700 selects style 2 with a line height of 28: the name becomes 28 + 5 = 33 high and
// the time 6 * 28 = 168 wide. The name is redrawn by geometryChanged() itself, while the time is
// checked after the next frame.
TEST_F(TextLayerTest, ResizeRedrawsTextsAtTheNewLineStyle)
{
    sendFrame(0, 1'700'000'000'000);
    EXPECT_EQ(layer->timeTexture(0)->size(), QSize(96, 16));
    world.display.tiles[0].rect = QRect(0, 0, 800, 700);
    face()->geometryChanged();
    EXPECT_EQ(layer->nameTexture(0)->size(), QSize(800, 33));
    // The next frame of the same second redraws at the new size.
    sendFrame(0, 1'700'000'000'000);
    // The second shown is unchanged, so the new size alone has to cause this redraw.
    EXPECT_EQ(layer->timeTexture(0)->size(), QSize(168, 28));
    EXPECT_EQ(layer->timeImage(0).size(), QSize(168, 28));
}

} // namespace
