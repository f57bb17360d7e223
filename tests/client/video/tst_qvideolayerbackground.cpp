#include "client/base/dealerdatainterface.h"
#include "client/video/qvideolayerbackground.h"
#include "tests/client/video/overlayworld.h"
#include "tests/client/video/videotesthelpers.h"

#include <gtest/gtest.h>

using namespace overlaytest;

namespace {

// Camera pictures: a small one whose pixel (1, 1) is the background colour,
// and a large one three times its size.
class FakeDealer : public DealerDataInterface
{
public:
    FakeDealer()
    {
        small = QImage(60, 40, QImage::Format_RGB32);
        small.fill(QColor(10, 20, 30));
        small.setPixelColor(1, 1, QColor(200, 100, 50));
        large = QImage(180, 120, QImage::Format_RGB32);
        large.fill(Qt::gray);
    }
    QPixmap cameraBitmap(bool) override { return {}; }
    QImage cameraImage() override { return large; }
    QImage cameraImageSmall() override { return small; }
    QPixmap dealerBitmap() override { return {}; }
    QPixmap logo() override { return {}; }
    QPixmap splashScreen() override { return {}; }
    QPixmap pixmap(const QString &) override { return {}; }
    QString name() override { return {}; }
    QString longName() override { return {}; }
    QString shortName() override { return {}; }
    QString string(const QString &tag) override { return tag; }
    QString replaceTaggedStrings(const QString &text) override { return text; }

    QImage small;
    QImage large;
};

class BackgroundLayerTest : public ::testing::Test
{
protected:
    BackgroundLayerTest()
    {
        world.kiv.setDealers(&dealer);
        world.display.tiles[0].rect = QRect(0, 0, 600, 300);
        world.setCameraTile(1, QRect(0, 0, 600, 300), 0);
        world.setCameraTile(2, QRect(0, 0, 200, 200), 1);
        layer = std::make_unique<QVideoLayerBackground>(&world.kiv, nullptr, &world.display);
        face()->start(nullptr);
        face()->tilesChanged();
    }

    ~BackgroundLayerTest() override { face()->stop(); }

    VideoLayerInterface *face() { return layer.get(); }

    void sendText(int tile, const QString &text)
    {
        face()->frame(tile, videotest::makeText(&world.pool, text).get());
    }

    QList<DrawOp> paintOnce()
    {
        world.renderer.ops.clear();
        face()->paint();
        return world.renderer.ops;
    }

    FakeDealer dealer;
    OverlayWorld world {3};
    std::unique_ptr<QVideoLayerBackground> layer;
};

TEST_F(BackgroundLayerTest, TakesNoEventsAndOffersNoActions)
{
    QEvent e(QEvent::MouseButtonPress);
    EXPECT_FALSE(face()->event(&e));
    EXPECT_TRUE(face()->actions(QPoint(1, 1), 0).isEmpty());
}

TEST_F(BackgroundLayerTest, EmptyTileShowsTheCameraPictureOnItsColour)
{
    EXPECT_EQ(layer->backgroundColor(), QColor(200, 100, 50));
    world.display.tiles[0].fade = 0.5;
    world.display.tiles.resize(1);
    const QList<DrawOp> ops = paintOnce();
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].kind, DrawOp::Fill);
    EXPECT_EQ(ops[0].rect, QRectF(0, 0, 600, 300));
    EXPECT_EQ(ops[0].color, QColor(200, 100, 50));
    // 60 x 40 scaled into 600 x 300 is 450 x 300, centred; larger than the
    // small picture both ways, so the large one is drawn.
    EXPECT_EQ(ops[1].kind, DrawOp::Texture);
    EXPECT_EQ(ops[1].rect, QRectF(75, 0, 450, 300));
    EXPECT_DOUBLE_EQ(ops[1].alpha, 0.5);
    FakeTextureRGB *large = rgbTexture(ops[1]);
    EXPECT_EQ(large->size(), QSize(180, 120));
    EXPECT_EQ(large->image.format(), QImage::Format_ARGB32);

    // A tile no larger than the small picture uses the small one; a null
    // rectangle draws nothing.
    world.display.tiles.append(FakeTile {QRect(0, 0, 60, 30)});
    world.display.tiles.append(FakeTile {});
    const QList<DrawOp> more = paintOnce();
    ASSERT_EQ(more.size(), 4);
    EXPECT_EQ(more[3].rect.size(), QSizeF(45, 30));
    EXPECT_EQ(rgbTexture(more[3])->size(), QSize(60, 40));
}

TEST_F(BackgroundLayerTest, StatusTextSlidesOnABandUntilAPictureArrives)
{
    EXPECT_EQ(QVideoLayerBackground::messageFontSize(QString(20, 'x')), 20);
    EXPECT_EQ(QVideoLayerBackground::messageFontSize(QString(21, 'x')), 10);

    world.display.tiles[0].rect = QRect(); // skipped
    // A camera tile without message is black.
    QList<DrawOp> ops = paintOnce();
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].rect, QRectF(0, 0, 600, 300));
    EXPECT_EQ(ops[0].color, QColor(Qt::black));

    world.display.tiles[1].fade = 0.6;
    sendText(1, QStringLiteral("Camera not connected"));
    ASSERT_TRUE(layer->hasMessage(1));
    ops = paintOnce();
    // Tile 1: darkened tile, band at the top, the text centred on the band.
    ASSERT_EQ(ops.size(), 3 + 1);
    EXPECT_EQ(ops[0].rect, QRectF(0, 0, 600, 300));
    EXPECT_EQ(ops[0].color, QColor(0, 0, 0, 153));
    EXPECT_EQ(ops[1].rect, QRectF(5, 0, 590, 60));
    EXPECT_EQ(ops[1].color, QColor(255, 255, 255, 128));
    EXPECT_EQ(ops[2].kind, DrawOp::Texture);
    EXPECT_EQ(ops[2].rect, QRectF(100, 5, 400, 50));
    EXPECT_DOUBLE_EQ(ops[2].alpha, 1.0);
    FakeTextureRGB *text = rgbTexture(ops[2]);
    EXPECT_EQ(text->image.size(), QSize(400, 50));
    EXPECT_EQ(layer->messageOffset(1), 1);

    // The band runs down until its bottom passes the tile's by one pixel,
    // then up until its top passes the tile's top.
    int lowest = 0;
    for (int i = 0; i < 500 && layer->messageDirection(1) == 1; ++i) {
        lowest = layer->messageOffset(1);
        face()->paint();
    }
    EXPECT_EQ(lowest, 241); // band 60 high: bottom 300 > 299
    for (int i = 0; i < 500 && layer->messageDirection(1) == -1; ++i)
        face()->paint();
    EXPECT_EQ(layer->messageOffset(1), 0); // top -1 < 0 turned it, then +1

    // A second text reuses the texture; a picture removes the message.
    sendText(1, QStringLiteral("Video loss"));
    EXPECT_EQ(world.renderer.liveTextures(), 3);
    // While a band slides, its tile is redrawn on every tick, and so is the
    // row above it where the band was last drawn.
    QRegion sliding;
    EXPECT_TRUE(layer->damage(&sliding));
    const QRect tile = world.display.tileRect(1);
    EXPECT_EQ(sliding,
              QRegion(tile) + QRect(tile.left() + 5, tile.top() - 1, tile.width() - 10, 1));
    const int offset = layer->messageOffset(1);
    face()->frame(1, videotest::makePicture(&world.pool, 16, 16, [](int, int) {
                         return videotest::Yuv {};
                     }).get());
    EXPECT_FALSE(layer->hasMessage(1));
    EXPECT_EQ(layer->messageOffset(1), offset);
    // Where it was drawn is redrawn once more, without it.
    QRegion damage;
    EXPECT_FALSE(layer->damage(&damage));
    EXPECT_EQ(damage, sliding);
    damage = QRegion();
    EXPECT_FALSE(layer->damage(&damage));
    EXPECT_TRUE(damage.isEmpty());
    ops = paintOnce();
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].kind, DrawOp::Fill);
    EXPECT_EQ(ops[0].color, QColor(Qt::black));

    // A rebuild resets every band to the top.
    sendText(2, QStringLiteral("x"));
    face()->paint();
    face()->tilesChanged();
    EXPECT_FALSE(layer->hasMessage(2));
    EXPECT_EQ(layer->messageOffset(2), 0);
    EXPECT_EQ(layer->messageDirection(2), 1);
}

TEST_F(BackgroundLayerTest, TextRectangleFollowsTheBandHeight)
{
    struct Case
    {
        QRect tile;
        QRect band;
        QRect text;
    };
    const Case cases[] = {
        {QRect(0, 0, 600, 300), QRect(5, 0, 590, 60), QRect(100, 5, 400, 50)},
        // Reaches beyond the tile's sides: only the band height counts.
        {QRect(0, 0, 200, 200), QRect(5, 0, 190, 40), QRect(-60, 0, 320, 40)},
    };
    for (const Case &c : cases) {
        const QRect band = QVideoLayerBackground::messageBand(c.tile, 0);
        EXPECT_EQ(band, c.band);
        EXPECT_EQ(QVideoLayerBackground::messageTextRect(band), c.text);
    }
}

TEST_F(BackgroundLayerTest, StopDeletesEveryTextureAndOtherFormatsChangeNothing)
{
    sendText(1, QStringLiteral("a"));
    sendText(2, QStringLiteral("b"));
    QIfPtr<IfFrame> coded;
    ASSERT_TRUE(world.pool.allocate(64, coded.put()));
    coded->meta()->setFormat(FrameFormat::H264);
    face()->frame(2, coded.get());
    face()->frame(7, coded.get()); // unknown tile
    EXPECT_TRUE(layer->hasMessage(2));
    EXPECT_EQ(world.renderer.liveTextures(), 4);
    face()->stop();
    EXPECT_EQ(world.renderer.liveTextures(), 0);
    face()->stop(); // twice is harmless
}

} // namespace
