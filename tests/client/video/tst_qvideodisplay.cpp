/*
 * Tests a display that draws a grid of video tiles in regular ticks on a video thread. Geometry
 * and tick timing are checked as plain functions, the rest on a running display with a fake layout
 * and, except for one OpenGL test, a fake renderer. Pictures wait per tile until a tick takes the
 * newest, hands it to the layers and redraws the regions that changed. Layers log their calls and
 * the renderer counts its own, so the tests wait for a count or tick and then compare. Layers are
 * appended before start(), and the display is destroyed before its thread stops.
 */
#include "client/video/qvideodisplay.h"
#include "client/video/qvideodisplayfactory.h"
#include "client/video/qvideoglwidget.h"
#include "client/video/qvideorendererglfactory.h"
#include "core/app/qcoreobjectmanager.h"
#include "core/app/qcoretaskscheduler.h"
#include "core/app/qmediaframeallocator.h"
#include "core/objects/qvideochannel.h"

#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/video/videodisplayfakes.h"
#include "tests/client/video/videotesthelpers.h"
#include "tests/core/fakeapp.h"
#include "tests/support/kivtest.h"

#include <QtGui/QExposeEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtGui/QOpenGLContext>

#include <gtest/gtest.h>

#include <memory>

using namespace videotest;

namespace {

// A recording layer that reports damage: what `onDamage` says (nothing by
// default).
class DamageLayer : public RecordingLayer, public VideoLayerDamageInterface
{
public:
    using RecordingLayer::RecordingLayer;
    // The region collects what has to be redrawn, while the result tells whether the layer is
    // still animating and needs another tick. Without a function it reports neither, so ticks stay
    // idle.
    bool damage(QRegion *region) override { return onDamage ? onDamage(region) : false; }

    // Called on the video thread under the display mutex; once the display runs, replace it under
    // that mutex.
    std::function<bool(QRegion *)> onDamage;
};

// A damage layer that keeps the clip region its last paint was given.
class ClipLayer : public DamageLayer
{
public:
    ClipLayer(QString name, CallLog *log, videotest::FakeRenderer *renderer)
        : DamageLayer(std::move(name), log), m_renderer(renderer)
    {
    }
    void paint() override
    {
        // The base class logs the call before the renderer's mutex is taken, so that lock covers
        // just the copy of the clip and the count.
        DamageLayer::paint();
        QMutexLocker locker(&m_renderer->mutex);
        ++paints;
        clip = m_renderer->clip;
    }

    // Written on the video thread under the renderer's mutex.
    int paints = 0;
    QRegion clip;

private:
    // Borrowed: it is used for its mutex and clip and is not deleted here.
    videotest::FakeRenderer *m_renderer;
};

// A clip layer that replaces `covered` whole (set under the display mutex).
class CoverLayer : public ClipLayer, public VideoLayerCoverInterface
{
public:
    using ClipLayer::ClipLayer;
    // An empty region covers nothing, so this behaves like a plain clip layer until a test sets
    // one.
    QRegion cover() override { return covered; }

    QRegion covered;
};

const QString Camera0 = QStringLiteral("video..live..0..tarn.001..0");
const QString Camera1 = QStringLiteral("video..live..0..tarn.001..1");
// Not registered with the object manager, so a tile naming it keeps the name but gets no channel.
const QString Unknown = QStringLiteral("video..live..0..tarn.001..9");

class VideoDisplayTest : public ::testing::Test
{
protected:
    VideoDisplayTest()
    {
        // Channels are registered under the same text that a layout stores as a view, which is how
        // a tile finds its channel.
        objects.registerObject(Camera0, static_cast<IfVideoChannel *>(camera0.get()));
        objects.registerObject(Camera1, static_cast<IfVideoChannel *>(camera1.get()));
        // Two streams instead of the default, so that a layout asking for stream 2 has to fall
        // back to stream 1.
        camera1->setStreamCount(2);
        kiv.setCore(&core);
        kiv.setCmdLine(&options);
        video.start();
    }

    ~VideoDisplayTest() override
    {
        // The display goes first, while the thread its layers run on is still alive; then the
        // queue is emptied and the thread stopped.
        display.reset();
        video.clear();
        video.stop();
    }

    // A display on the fake renderer with two layers, "low" and "high".
    void makeDisplay(FakeGridSettings *layout, QSize widgetSize, bool keepAspect = false)
    {
        renderer = new videotest::FakeRenderer;
        display = std::make_unique<QVideoDisplay>(&kiv, &video, renderer, layout, nullptr,
                                                  QContextData(), keepAspect);
        // The display owns appended layers and deletes them with itself, so these pointers are
        // valid only as long as it lives.
        low = new RecordingLayer(QStringLiteral("low"), &log);
        high = new RecordingLayer(QStringLiteral("high"), &log);
        display->appendLayer(low);
        display->appendLayer(high);
        // Sized before start(), so the first tile rectangles are already the final ones.
        display->resize(widgetSize);
    }

    // A display on the fake renderer whose one layer reports damage through
    // `damage` (nothing by default).
    void makeDamageDisplay(FakeGridSettings *layout, QSize widgetSize)
    {
        renderer = new videotest::FakeRenderer;
        display = std::make_unique<QVideoDisplay>(&kiv, &video, renderer, layout, nullptr,
                                                  QContextData(), false);
        damaging = new DamageLayer(QStringLiteral("damaging"), &log);
        display->appendLayer(damaging);
        display->resize(widgetSize);
    }

    // Waits until the tiles have faded in and a few ticks more have passed.
    void settle()
    {
        ASSERT_TRUE(kivtest::waitUntil([&] {
            // Rebuilds happen on the video thread, so the tile count and the fades are read under
            // one lock to belong together.
            QMutexLocker locker(display->mutex());
            for (int i = 0; i < display->tileCount(); ++i) {
                if (display->tileFade(i) < 1.0)
                    return false;
            }
            return true;
        }, 5000));
        // A fading tile is redrawn as it changes. The extra ticks let the last of that drawing
        // pass, so that counters read afterwards stand still.
        waitTicks(3);
    }

    void waitTicks(int n)
    {
        // Ticks are counted even when they draw nothing, so this wait also ends on an idle
        // display.
        const auto first = display->statistics().ticks.load();
        ASSERT_TRUE(kivtest::waitUntil([&] { return display->statistics().ticks >= first + n; }));
    }

    // The face the grid view holds.
    VideoDisplayInterfaceEx *face() { return display.get(); }

    QIfPtr<IfFrame> picture(int width, int height, int codec = 0)
    {
        // The content does not matter: the tests look at identity, size and codec bits.
        auto frame = makePicture(&pool, width, height, [](int, int) { return Yuv{}; });
        frame->meta()->setCodec(codec);
        return frame;
    }

    QMediaFrameAllocator pool;
    QCoreObjectManager objects;
    // Takes the addresses of the pool and the object manager, which are therefore declared before
    // it.
    kivtest::FakeApp core{{.objectManager = &objects, .frameAllocator = &pool}};
    clientcore::FixedOptions options;
    FakeKiv kiv;
    QCoreTaskScheduler video;
    QIfPtr<QVideoChannel> camera0{new QVideoChannel(nullptr, Camera0)};
    QIfPtr<QVideoChannel> camera1{new QVideoChannel(nullptr, Camera1)};
    CallLog log;
    videotest::FakeRenderer *renderer = nullptr;
    RecordingLayer *low = nullptr;
    RecordingLayer *high = nullptr;
    DamageLayer *damaging = nullptr;
    std::unique_ptr<QVideoDisplay> display;
};

} // namespace

TEST(QVideoDisplayGeometry, CellsMapToPixelsWithOnePixelGaps)
{
    // One pixel is kept at the left and top and between cells, so a column step is (201 - 1) / 2 =
    // 100 and a row step 50. Cell (1, 1) starts at 101, 51 and is one pixel less than a step each
    // way: 99 x 49.
    const QSize widget(201, 101), grid(2, 2);
    EXPECT_EQ(QVideoDisplay::cellToPixelRect(QRect(1, 1, 1, 1), widget, grid), QRect(101, 51, 99, 49));
    EXPECT_EQ(QVideoDisplay::cellToPixelRect(QRect(0, 0, 1, 1), widget, grid), QRect(1, 1, 99, 49));
    // Two cells wide: the gap between them belongs to the area.
    EXPECT_EQ(QVideoDisplay::cellToPixelRect(QRect(0, 0, 2, 1), widget, grid), QRect(1, 1, 199, 49));
    // An area without cells gives a null rectangle, and so does a grid without columns or rows,
    // for which no step can be computed.
    EXPECT_TRUE(QVideoDisplay::cellToPixelRect(QRect(), widget, grid).isNull());
    EXPECT_TRUE(QVideoDisplay::cellToPixelRect(QRect(0, 0, 1, 1), widget, QSize(0, 0)).isNull());
}

TEST(QVideoDisplayGeometry, AspectFitCentresThePictureInTheTile)
{
    // The height is the limit: 200 x 704 / 576 gives 244, and (400 - 244) / 2 = 78 is left at the
    // side. In the second case the width is the limit: 100 x 50, moved down by 25 from 10 to 35.
    EXPECT_EQ(QVideoDisplay::fitRect(QRect(0, 0, 400, 200), QSize(704, 576)), QRect(78, 0, 244, 200));
    EXPECT_EQ(QVideoDisplay::fitRect(QRect(10, 10, 100, 100), QSize(200, 100)),
              QRect(10, 35, 100, 50));
}

TEST(QVideoDisplayPacing, LateTicksKeepThePhaseAndCountSkippedIntervals)
{
    // The tick due at 17 ran until 57: the next is due at 68, three intervals on.
    qint64 index = 2, counter = 5;
    // With start 0 and interval 17 ticks are due at 17, 34, 51 and 68. At 57 the next one is 68,
    // so the delay is 68 - 57 = 11, and index and counter both move on by the three intervals
    // between 17 and 68.
    EXPECT_EQ(QVideoDisplay::nextTickDelay(0, 57, 17, &index, &counter), 11);
    EXPECT_EQ(counter, 8);
    EXPECT_EQ(index, 5);
    // On time: one interval.
    EXPECT_EQ(QVideoDisplay::nextTickDelay(0, 70, 17, &index, &counter), 15);
    // The tick due at 68 ended at 70, so the next is due at 85, 15 later, and the counter moves
    // from 8 to 9.
    EXPECT_EQ(counter, 9);
}

TEST_F(VideoDisplayTest, OneTilePerAreaBoundToTheChannelsTheyName)
{
    // Row 0: one area two cells wide; row 1: an unknown camera and an e-map.
    FakeGridSettings layout(QSize(2, 2), {QRect(0, 0, 2, 1), QRect(), QRect(0, 1, 1, 1),
                                          QRect(1, 1, 1, 1)});
    layout.setView(0, Camera1);
    layout.setStream(0, 2); // the channel has two streams: stream 1 is shown
    layout.setView(2, Unknown);
    layout.setView(3, QStringLiteral("emap.1"));
    makeDisplay(&layout, QSize(201, 101));
    // Taken before start() and compared at the end, to show that the display returns the
    // references it took.
    const int references = camera1->refCount();

    QEvent none(QEvent::None);
    EXPECT_FALSE(face()->event(&none)); // not started: no layer is asked
    EXPECT_TRUE(log.of(QStringLiteral("event")).isEmpty());
    ASSERT_TRUE(display->start());

    // The empty area 1 still counts as a tile, so tile numbers equal area numbers. It is not
    // visible, and of the visible tiles just tile 0 has a channel and so counts as video.
    EXPECT_EQ(display->tileCount(), 4);
    EXPECT_EQ(display->visibleTiles(), QList<int>({0, 2, 3}));
    EXPECT_EQ(display->videoTiles(), QList<int>({0}));
    EXPECT_EQ(display->tileRect(0), QRect(1, 1, 199, 49));
    EXPECT_TRUE(display->tileRect(1).isNull());
    EXPECT_EQ(display->tileRect(3), QRect(101, 51, 99, 49));
    EXPECT_EQ(display->tileView(0), Camera1);
    EXPECT_EQ(display->tileView(2), Unknown);
    EXPECT_FALSE(display->hasChannel(2));
    EXPECT_EQ(display->tileStreamCount(0), 2);
    EXPECT_EQ(display->tileStreamCount(2), -1);
    EXPECT_EQ(display->tileAt(QPoint(150, 60)), 3);
    // Tile 2 ends at x = 99 and tile 3 starts at 101, so 100 belongs to neither.
    EXPECT_EQ(display->tileAt(QPoint(100, 60)), -1); // the gap
    EXPECT_EQ(display->tileRects().size(), 4);
    EXPECT_EQ(display->gridSize(), QSize(2, 2));

    // Stream 1 subscribed with the tile's size; stream 2 taken for the fast start.
    EXPECT_TRUE(camera1->hasDecodedSubscribers(1));
    EXPECT_FALSE(camera1->hasDecodedSubscribers(0));
    // The stream is asked for the size of the tile, gap included, because the area is two cells
    // wide.
    EXPECT_EQ(camera1->requestedSize(1), QSize(199, 49));
    EXPECT_TRUE(camera1->hasDecodedSubscribers(2));

    IfVideoChannel *channel = nullptr;
    // A successful call hands out a counted reference, which the caller must release.
    ASSERT_TRUE(display->channel(0, &channel));
    EXPECT_EQ(channel, static_cast<IfVideoChannel *>(camera1.get()));
    channel->release();
    // On failure the pointer is set to null, so the value left from the call above does not
    // survive.
    EXPECT_FALSE(display->channel(2, &channel));
    EXPECT_EQ(channel, nullptr);

    // A new widget size reaches the subscription at the next tick.
    display->resize(QSize(401, 201));
    // 401 x 201 gives steps of 200 and 100, so the double cell is 2 x 200 - 1 = 399 wide and 99
    // high.
    EXPECT_TRUE(kivtest::waitUntil([&] { return camera1->requestedSize(1) == QSize(399, 99); }));

    display.reset();
    EXPECT_FALSE(camera1->hasDecodedSubscribers(1));
    EXPECT_FALSE(camera1->hasDecodedSubscribers(2));
    EXPECT_EQ(camera1->refCount(), references);
}

TEST_F(VideoDisplayTest, LayersRunUpwardsAndEventsDownwardsUntilTaken)
{
    FakeGridSettings layout(QSize(1, 1), {QRect(0, 0, 1, 1)});
    makeDisplay(&layout, QSize(100, 100));
    bool deletedInOrder = true;
    int deleted = 0;
    // Each deletion checks its turn: low must find the counter at 0 and high at 1. After a wrong
    // turn the flag stays false and the counter stops as well.
    low->onDelete = [&] { deletedInOrder = deletedInOrder && deleted++ == 0; };
    high->onDelete = [&] { deletedInOrder = deletedInOrder && deleted++ == 1; };
    ASSERT_TRUE(display->start());
    // Two layers paint in a tick, so four entries mean at least two ticks to compare.
    EXPECT_TRUE(kivtest::waitUntil([&] { return log.of(QStringLiteral("paint")).size() >= 4; }));

    // Both layers are started before either hears of tiles, and both have heard of them before
    // anything else is logged.
    const QStringList calls = log.entries();
    EXPECT_EQ(calls.mid(0, 4), QStringList({"low.start", "high.start", "low.tilesChanged",
                                            "high.tilesChanged"}));
    const QStringList paints = log.of(QStringLiteral("paint"));
    // Read in pairs, one for each tick. A last single entry is left out, since the log may be
    // copied between the two paints of a tick.
    for (int i = 0; i + 1 < paints.size(); i += 2)
        EXPECT_EQ(paints.mid(i, 2), QStringList({"low.paint", "high.paint"}));
    EXPECT_EQ(log.of(QStringLiteral("geometryChanged")),
              QStringList({"low.geometryChanged", "high.geometryChanged"}));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    log.clear();
    // The upper layer is asked first. Because it takes the press, the walk ends and low has no
    // entry.
    high->takes = QEvent::MouseButtonPress;
    EXPECT_TRUE(face()->event(&press));
    EXPECT_EQ(log.of(QStringLiteral("event")), QStringList({"high.event"}));

    log.clear();
    high->takes = QEvent::None;
    // Now high declines, so the same press goes on to low and the result is still true.
    low->takes = QEvent::MouseButtonPress;
    EXPECT_TRUE(face()->event(&press));
    EXPECT_EQ(log.of(QStringLiteral("event")), QStringList({"high.event", "low.event"}));

    // Whatever the widget hands on goes to the layers, its deferred delete
    // too; the display's own Qt events stay its own.
    log.clear();
    low->takes = QEvent::None;
    // Sent through the interface this is just an event for the layers; it must not delete the
    // display.
    QEvent deferredDelete(QEvent::DeferredDelete);
    EXPECT_FALSE(face()->event(&deferredDelete));
    EXPECT_EQ(log.of(QStringLiteral("event")), QStringList({"high.event", "low.event"}));
    // A queued call reaches the display as a Qt event of its own. The slot would not run if such
    // events went to the layers instead.
    QMetaObject::invokeMethod(display.get(), "onAdminMode", Qt::QueuedConnection, Q_ARG(bool, true));
    EXPECT_TRUE(kivtest::waitUntil([&] { return display->isAdminMode(); }));

    log.clear();
    EXPECT_FALSE(face()->event(&press));
    EXPECT_TRUE(display->actions(QPoint(5, 5), 0).isEmpty());
    // Actions are collected from both layers, starting with the lowest, the opposite direction to
    // events.
    EXPECT_EQ(log.of(QStringLiteral("actions")), QStringList({"low.actions", "high.actions"}));

    log.clear();
    display.reset();
    EXPECT_EQ(log.of(QStringLiteral("stop")), QStringList({"low.stop", "high.stop"}));
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(deletedInOrder);
}

TEST_F(VideoDisplayTest, FramesReachTheLayersOnTheVideoThreadWithTheVideoRectFitted)
{
    // One 400 x 200 tile showing camera 0 on stream 2 (no fast start involved).
    FakeGridSettings layout(QSize(1, 1), {QRect(0, 0, 1, 1)});
    layout.setView(0, Camera0);
    layout.setStream(0, 2);
    makeDisplay(&layout, QSize(402, 202), true);
    QMutex mutex;
    QList<int> tiles;
    QList<QThread *> threads;
    QList<QRect> videoRects;
    // Runs on the video thread. The rectangle is read inside the call, because the next picture
    // replaces it.
    low->onFrame = [&](int tile, IfFrame *) {
        QMutexLocker locker(&mutex);
        tiles.append(tile);
        threads.append(QThread::currentThread());
        videoRects.append(display->videoRect(tile));
    };
    ASSERT_TRUE(display->start());
    EXPECT_EQ(display->tileRect(0), QRect(1, 1, 400, 200));

    // One at a time: a tick takes only the newest picture waiting.
    camera0->setDecodedFrame(2, picture(704, 576, QVideoDisplay::AspectCodecBit));
    ASSERT_TRUE(kivtest::waitUntil([&] {
        QMutexLocker locker(&mutex);
        return tiles.size() == 1;
    }));
    camera0->setDecodedFrame(2, picture(704, 576)); // no aspect bit: fills the tile
    ASSERT_TRUE(kivtest::waitUntil([&] {
        QMutexLocker locker(&mutex);
        return tiles.size() == 2;
    }));
    QMutexLocker locker(&mutex);
    EXPECT_EQ(tiles, QList<int>({0, 0}));
    EXPECT_EQ(threads, QList<QThread *>({&video, &video}));
    // The tile starts at 1, 1, so the fitted picture starts at 1 + 78 = 79. This needs both the
    // display's aspect setting and the aspect bit in the frame's codec value.
    EXPECT_EQ(videoRects[0], QRect(79, 1, 244, 200));
    EXPECT_EQ(videoRects[1], QRect(1, 1, 400, 200));
    EXPECT_EQ(log.of(QStringLiteral("frame")).first(), QStringLiteral("low.frame"));
}

TEST_F(VideoDisplayTest, RebuildFadesTilesInAndRedeliversTheLastPicture)
{
    FakeGridSettings layout(QSize(1, 1), {QRect(0, 0, 1, 1)});
    makeDisplay(&layout, QSize(100, 100));
    // Written on the video thread and read here, hence atomic; -1 stands for no rebuild yet.
    std::atomic<qreal> fadeAtRebuild{-1};
    std::atomic<qint64> counterAtRebuild{0};
    low->onTilesChanged = [&] {
        fadeAtRebuild = display->tileFade(0);
        counterAtRebuild = *display->frameCounter();
    };
    ASSERT_TRUE(display->start());
    // A new tile starts at 0.4, also when it has no channel to show.
    EXPECT_DOUBLE_EQ(fadeAtRebuild, 0.4);
    EXPECT_FALSE(display->hasChannel(0));

    // A view change rebuilds at the next tick; the stream's last picture is
    // delivered at once.
    camera0->setDecodedFrame(0, picture(16, 16));
    // Reset before the view is changed, so that the wait below ends on the new rebuild and not on
    // the one made by start().
    fadeAtRebuild = -1;
    log.clear();
    QAtomicInt notified = 0;
    layout.setView(0, Camera0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return fadeAtRebuild >= 0; }));
    EXPECT_TRUE(kivtest::waitUntil([&] { return display->hasChannel(0); }));
    EXPECT_DOUBLE_EQ(fadeAtRebuild, 0.4);
    // The video thread logs the rebuild and the delivery after it; wait for
    // the call that follows the rebuild before looking at it.
    QStringList calls;
    int rebuilt = -1;
    ASSERT_TRUE(kivtest::waitUntil([&] {
        calls = log.entries();
        rebuilt = int(calls.indexOf(QStringLiteral("high.tilesChanged")));
        return rebuilt >= 0 && calls.size() > rebuilt + 1;
    }));
    // The picture was set before the tile had a channel, so it must come from the stream's last
    // frame, and it has to reach the layers right after the rebuild, with no paint between.
    EXPECT_EQ(calls.value(rebuilt + 1), QStringLiteral("low.frame"));

    ASSERT_TRUE(kivtest::waitUntil([&] { return display->tileFade(0) >= 1.0; }, 3000));
    Q_UNUSED(notified);
    QMutexLocker locker(display->mutex());
    // The fade covers 0.6, from 0.4 to 1.0. At least 30 counted frames for that means an average
    // step of no more than 0.02, so tiles cannot jump to full brightness.
    EXPECT_GE(*display->frameCounter() - counterAtRebuild, 30);
}

TEST_F(VideoDisplayTest, NotifiersFireAfterRebuildAndGeometry)
{
    FakeGridSettings layout(QSize(1, 1), {QRect(0, 0, 1, 1)});
    makeDisplay(&layout, QSize(100, 100));
    // Counts its calls in an atomic, as they may come on a different thread from the one that
    // reads them.
    struct Counter : QUnknownObject<IfCallback>
    {
        std::atomic<int> calls{0};
        void invoke(int, IfUnknownInterface *, qint64) override { ++calls; }
    };
    QIfPtr<Counter> tiles(new Counter), geometry(new Counter);
    display->tilesNotify()->add(tiles, 0);
    display->geometryNotify()->add(geometry, 0);
    ASSERT_TRUE(display->start());
    // The first build of tiles and geometry is done inside start(), so there is nothing to wait
    // for.
    EXPECT_EQ(tiles->calls, 1);
    EXPECT_EQ(geometry->calls, 1);
    layout.gridChanged();
    display->resize(QSize(50, 50));
    // One grid change and one resize must add exactly one call each; the wait fails if either
    // count runs past 2.
    EXPECT_TRUE(kivtest::waitUntil([&] { return tiles->calls == 2 && geometry->calls == 2; }));
    display->tilesNotify()->remove(tiles, 0);
    display->geometryNotify()->remove(geometry, 0);
}

TEST_F(VideoDisplayTest, WithoutRendererTheDisplayDoesNotStart)
{
    FakeGridSettings layout(QSize(1, 1), {QRect(0, 0, 1, 1)});
    display = std::make_unique<QVideoDisplay>(&kiv, &video, nullptr, &layout, nullptr,
                                              QContextData(), false);
    // With a null renderer start() reports failure and builds no tiles, though the layout has an
    // area.
    EXPECT_FALSE(display->start());
    EXPECT_FALSE(display->isStarted());
    EXPECT_EQ(display->tileCount(), 0);
}

TEST_F(VideoDisplayTest, RendersWithOpenGlOnTheVideoThread)
{
    FakeGridSettings layout(QSize(2, 1), {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1)});
    layout.setView(0, Camera0);
    QVideoGlWidget widget;
    widget.resize(160, 90);
    if (widget.makeCurrent()) {
        kivtest::pinMesaModules();
        widget.doneCurrent();
    }
    QVideoRendererGlFactory factory;
    // The factory returns a general renderer type; the cast gives null if it is not the OpenGL
    // one, and the test ends there.
    auto *gl = dynamic_cast<VideoRendererGlInterface *>(factory.create(&widget));
    ASSERT_NE(gl, nullptr);
    display = std::make_unique<QVideoDisplay>(&kiv, &video, gl, &layout, &widget, QContextData(),
                                              false);
    display->resize(widget.size());
    ASSERT_TRUE(display->start());
    // A context can be made current just on the thread it belongs to, so start() has to move it to
    // the video thread before the first tick draws.
    EXPECT_EQ(widget.context()->thread(), &video);
    const qint64 first = *display->frameCounter();
    EXPECT_TRUE(kivtest::waitUntil([&] { return *display->frameCounter() > first + 3; }));
    // Destroying the display has to give the context back to the thread that made it, which the
    // widget needs before it can draw again.
    display.reset();
    // Back on the GUI thread, usable there again.
    EXPECT_EQ(widget.context()->thread(), QThread::currentThread());
    EXPECT_TRUE(widget.makeCurrent());
    widget.doneCurrent();
}

TEST_F(VideoDisplayTest, ATickWithNothingNewDrawsNothing)
{
    FakeGridSettings layout(QSize(2, 2), {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(0, 1, 1, 1),
                                          QRect(1, 1, 1, 1)});
    layout.setView(0, Camera0);
    makeDamageDisplay(&layout, QSize(201, 101));
    ASSERT_TRUE(display->start());
    // Fading counts as a change, so the idle state can be measured once it is over.
    settle();

    const int presents = renderer->presents;
    const int clears = renderer->clears;
    const auto painted = display->statistics().painted.load();
    waitTicks(10);
    EXPECT_EQ(renderer->presents, presents);
    EXPECT_EQ(renderer->clears, clears);
    EXPECT_EQ(display->statistics().painted, painted);
    // There is one layer, so its paint entries must match the painted ticks.
    EXPECT_TRUE(log.of(QStringLiteral("paint")).size() == int(painted));

    // A pointer moving over layers whose drawing does not follow it draws
    // nothing; a layer that changes on an event redraws only what it reports.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    face()->event(&move);
    waitTicks(3);
    // The layer has no damage function yet, so the event by itself must not cause a redraw.
    EXPECT_EQ(renderer->presents, presents);

    const QRect hover(20, 20, 30, 10);
    std::atomic<bool> hovered{false};
    {
        // Damage is asked on the video thread under the display mutex.
        QMutexLocker locker(display->mutex());
        damaging->onDamage = [&](QRegion *region) {
            // exchange() reads the flag and clears it in one step, so one event is reported as
            // damage once and leads to one present.
            if (hovered.exchange(false))
                *region += hover;
            return false;
        };
    }
    // Only raises an atomic flag; the region itself is reported later, when a tick asks for
    // damage.
    damaging->onEvent = [&](QEvent *) { hovered = true; };
    face()->event(&move);
    ASSERT_TRUE(kivtest::waitUntil([&] { return renderer->presents == presents + 1; }));
    // The clear is limited to the reported rectangle, so the tiles around it are not touched.
    EXPECT_EQ(renderer->lastClearClip(), QRegion(hover));
    waitTicks(3);
    EXPECT_EQ(renderer->presents, presents + 1);
}

TEST_F(VideoDisplayTest, ATickTakesTheNewestWaitingPictureOfEachTileAndRedrawsOnlyThoseTiles)
{
    FakeGridSettings layout(QSize(2, 2), {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(0, 1, 1, 1),
                                          QRect(1, 1, 1, 1)});
    makeDamageDisplay(&layout, QSize(201, 101));
    QMutex mutex;
    QList<QPair<int, IfFrame *>> delivered;
    damaging->onFrame = [&](int tile, IfFrame *frame) {
        QMutexLocker locker(&mutex);
        delivered.append({tile, frame});
    };
    ASSERT_TRUE(display->start());
    settle();
    const int presents = renderer->presents;

    // Frames are handed in as a channel helper would do it, so the test picks the tile and the
    // moment itself.
    auto *observer = static_cast<QVideoChannelHelperObserver *>(display.get());
    QIfPtr<IfFrame> pictures[] = {picture(16, 16), picture(16, 16), picture(16, 16),
                                  picture(16, 16)};
    {
        // Held: no tick runs until all four are in.
        QMutexLocker locker(display->mutex());
        observer->frame(pictures[0], 0, 1);
        // Tile 1 gets three pictures and tile 2 gets one, all before the next tick, so the first
        // two of tile 1 are superseded.
        observer->frame(pictures[1], 0, 1);
        observer->frame(pictures[2], 0, 1);
        observer->frame(pictures[3], 0, 2);
    }
    ASSERT_TRUE(kivtest::waitUntil([&] { return renderer->presents > presents; }));
    waitTicks(2);
    {
        QMutexLocker locker(&mutex);
        ASSERT_EQ(delivered.size(), 2);
        EXPECT_EQ(delivered[0], qMakePair(1, pictures[2].get()));
        EXPECT_EQ(delivered[1], qMakePair(2, pictures[3].get()));
    }
    // Both tiles are drawn in one present, not one for each picture.
    EXPECT_EQ(renderer->presents, presents + 1);
    QRegion tiles = QRegion(display->tileRect(1)) + display->tileRect(2);
    EXPECT_EQ(renderer->lastClearClip(), tiles);

    const QVideoStatistics &counts = display->statistics();
    // The counts add up: of 4 decoded pictures 2 were dropped, and the other 2 were uploaded and
    // drawn.
    EXPECT_EQ(counts.decoded, 4u);
    EXPECT_EQ(counts.dropped, 2u);
    EXPECT_EQ(counts.uploaded, 2u);
    EXPECT_EQ(counts.drawn, 2u);

    // A status text goes at once and supersedes a waiting picture.
    auto text = picture(16, 16);
    // A frame counts as a status text by its format; the content is the same as that of the
    // pictures.
    text->meta()->setFormat(int(FrameFormat::Text));
    {
        QMutexLocker locker(display->mutex());
        observer->frame(picture(16, 16), 0, 3);
        observer->frame(text, 0, 3);
        // The display mutex is still held, so no tick has run and the text must have been
        // delivered inside frame(). This lock is taken after that call, because the layer's
        // function takes the same mutex on this thread.
        QMutexLocker logLocker(&mutex);
        EXPECT_EQ(delivered.last(), qMakePair(3, static_cast<IfFrame *>(text.get())));
    }
    waitTicks(3);
    // The waiting picture of tile 3 is the third one dropped. The text is not an upload, so that
    // count stays at 2.
    EXPECT_EQ(counts.dropped, 3u);
    EXPECT_EQ(counts.uploaded, 2u);
    EXPECT_EQ(renderer->lastClearClip(), QRegion(display->tileRect(3)));
}

TEST_F(VideoDisplayTest, AnAnimatingLayerKeepsTicksDrawingUntilItsLastValue)
{
    FakeGridSettings layout(QSize(1, 1), {QRect(0, 0, 1, 1)});
    makeDamageDisplay(&layout, QSize(100, 100));
    std::atomic<int> remaining{0};
    const QRect mark(10, 10, 5, 5);
    // Set before start(), when no tick can call it yet, so no lock is needed.
    damaging->onDamage = [&](QRegion *region) {
        if (remaining <= 0)
            return false;
        // Each tick uses up one step and answers true, which asks the display for another drawing
        // tick.
        --remaining;
        *region += mark;
        return true;
    };
    ASSERT_TRUE(display->start());
    settle();
    const auto painted = display->statistics().painted.load();

    remaining = 5;
    ASSERT_TRUE(kivtest::waitUntil([&] { return remaining == 0; }));
    // Long enough for the final drawing, and for an unwanted further one to show up in the count.
    waitTicks(5);
    // Five animating ticks and one more for the final value.
    EXPECT_EQ(display->statistics().painted, painted + 6);
    // In the sixth tick the layer adds no region, so the display has to redraw the one from the
    // tick before.
    EXPECT_EQ(renderer->lastClearClip(), QRegion(mark));
}

TEST_F(VideoDisplayTest, AnExposedWindowIsDrawnWhole)
{
    // What the window showed may be gone after an exposure.
    FakeGridSettings layout(QSize(1, 1), {QRect(0, 0, 1, 1)});
    QVideoGlWidget widget;
    renderer = new videotest::FakeRenderer;
    display = std::make_unique<QVideoDisplay>(&kiv, &video, renderer, &layout, &widget,
                                              QContextData(), false);
    damaging = new DamageLayer(QStringLiteral("damaging"), &log);
    display->appendLayer(damaging);
    display->resize(QSize(100, 100));
    ASSERT_TRUE(display->start());
    settle();
    const int presents = renderer->presents;
    waitTicks(3);
    // Shows that the display is idle, so the present counted below can come just from the
    // exposure.
    ASSERT_EQ(renderer->presents, presents);

    QExposeEvent expose{QRegion(0, 0, 10, 10)};
    // Sent to the inner window of the widget, so the display has to watch that window for it.
    QCoreApplication::sendEvent(widget.glWindow(), &expose);
    ASSERT_TRUE(kivtest::waitUntil([&] { return renderer->presents == presents + 1; }));
    // An empty clip means a clear without limits: 10 x 10 pixels were exposed, yet the whole
    // window is drawn.
    EXPECT_TRUE(renderer->lastClearClip().isEmpty());
}

TEST_F(VideoDisplayTest, WhatALayerCoversIsNeitherClearedNorDrawnByTheLayersBelowIt)
{
    FakeGridSettings layout(QSize(1, 1), {QRect(0, 0, 1, 1)});
    renderer = new videotest::FakeRenderer;
    display = std::make_unique<QVideoDisplay>(&kiv, &video, renderer, &layout, nullptr,
                                              QContextData(), false);
    auto *lower = new ClipLayer(QStringLiteral("lower"), &log, renderer);
    auto *covering = new CoverLayer(QStringLiteral("covering"), &log, renderer);
    auto *upper = new ClipLayer(QStringLiteral("upper"), &log, renderer);
    // Layers are painted in the order they are appended, so lower lies beneath covering and upper
    // on top.
    display->appendLayer(lower);
    display->appendLayer(covering);
    display->appendLayer(upper);
    display->resize(QSize(100, 100));
    std::atomic<int> remaining{0};
    const QRect mark(0, 0, 60, 60);
    // Just this layer reports damage, once for each step in remaining, so the test decides when a
    // redraw happens.
    lower->onDamage = [&](QRegion *region) {
        if (remaining > 0) {
            --remaining;
            *region += mark;
        }
        return false;
    };
    ASSERT_TRUE(display->start());
    settle();
    auto clips = [&](ClipLayer *layer) {
        // Count and clip are copied under one lock, so both belong to the same paint.
        QMutexLocker locker(&renderer->mutex);
        return std::make_pair(layer->paints, layer->clip);
    };

    // Lies inside the 60 x 60 mark and leaves a strip 10 pixels wide along its top and left edges.
    const QRect covered(10, 10, 50, 50);
    {
        // The video thread asks for the cover under this mutex, so it is replaced under it too.
        QMutexLocker locker(display->mutex());
        covering->covered = covered;
    }
    // Read before the damage is requested, so the present it causes cannot be missed.
    int presents = renderer->presents;
    remaining = 1;
    ASSERT_TRUE(kivtest::waitUntil([&] { return renderer->presents > presents; }));
    // The clear and the layer below get just the strip, while the covering layer and the one above
    // it get the whole mark.
    EXPECT_EQ(renderer->lastClearClip(), QRegion(mark) - covered);
    EXPECT_EQ(clips(lower).second, QRegion(mark) - covered);
    EXPECT_EQ(clips(covering).second, QRegion(mark));
    EXPECT_EQ(clips(upper).second, QRegion(mark));

    // Covered whole: no clear, and the layers below do not paint.
    {
        QMutexLocker locker(display->mutex());
        // The mark now lies wholly inside the cover, so nothing of it is left for the clear or the
        // lower layer.
        covering->covered = QRegion(0, 0, 100, 100);
    }
    const int clears = renderer->clears;
    const int lowerPaints = clips(lower).first;
    const int upperPaints = clips(upper).first;
    presents = renderer->presents;
    remaining = 1;
    ASSERT_TRUE(kivtest::waitUntil([&] { return renderer->presents > presents; }));
    EXPECT_EQ(renderer->clears, clears);
    EXPECT_EQ(clips(lower).first, lowerPaints);
    // The upper layer must have painted exactly once more, with the full mark: a cover restricts
    // what lies below it, not what lies above.
    EXPECT_EQ(clips(upper), std::make_pair(upperPaints + 1, QRegion(mark)));
}
