/*
 * Feeds drag, drop and mouse events to the channel editor and checks the preview it shows and the
 * calls it makes on the layout settings. A camera dragged over a tile is first only noted as
 * requested; paint() then opens a subscription on one of the camera's streams and draws the
 * picture in that tile. A drop writes to the settings: a swap for a tile of the same layout,
 * otherwise the camera and its stream. All of this needs the administrator, and animations follow
 * the display's counter.
 */
#include "client/video/qvideolayerchanneleditor.h"
#include "core/app/qcoretaskscheduler2.h"

#include "tests/client/app/fakekiv.h"
#include "tests/client/video/layers2fakes.h"
#include "tests/core/fakeapp.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace layers2test;

namespace {

// A 2 x 1 layout "layout.test" on a 400 x 200 widget: tile 0 (1, 1, 198, 198)
// shows "video.cam1", tile 1 (200, 1, 198, 198) is empty.
class ChannelEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core.services.objectManager = &objects;
        kiv.setCore(&core);
        display.render = &renderer;
        display.settings = &settings;
        display.widgetSize = QSize(400, 200);
        display.grid = QSize(2, 1);
        display.admin = true;
        display.tiles = {{QRect(0, 0, 1, 1), "video.cam1", camera, {}},
                         {QRect(1, 0, 1, 1), {}, {}, {}}};
        // The only id that leads to a camera object; another id such as "video.unknown" can be
        // dropped but has no streams to ask for.
        objects.objects.insert("video.cam1", QIfPtr<IfUnknownObject>(camera.get()));
        layer = std::make_unique<QVideoLayerChannelEditor>(&kiv, &widget, &display);
        face().start(&video);
    }

    // Ends the layer's work while the camera, the renderer and the scheduler still exist.
    void TearDown() override { face().stop(); }

    VideoLayerInterface &face() { return *layer; }

    bool dragTo(QEvent::Type type, QPoint pos, const QString &text, bool *accepted = nullptr)
    {
        // The mime data is deleted when this call returns, so the layer must keep the id itself
        // and not the pointer.
        std::unique_ptr<QMimeData> data(dragData(text));
        return drag(face(), type, pos, data.get(), accepted);
    }

    QCoreTaskScheduler2 video;
    kivtest::FakeApp core;
    Objects objects;
    FakeKiv kiv;
    Renderer renderer;
    Settings settings;
    TileDisplay display;
    QWidget widget;
    QIfPtr<Camera> camera{new Camera};
    // Declared last and therefore destroyed first, before the objects it was given pointers to.
    std::unique_ptr<QVideoLayerChannelEditor> layer;
};

TEST_F(ChannelEditorTest, CameraDragShowsItsLivePictureInTheTileUnderIt)
{
    bool accepted = false;
    EXPECT_TRUE(dragTo(QEvent::DragEnter, QPoint(300, 100), "video.cam1", &accepted));
    EXPECT_TRUE(accepted);
    // Known at once, while the preview itself starts with the paint below.
    EXPECT_EQ(layer->requestedId(), "video.cam1");

    face().paint();
    // Three streams: the preview takes stream 2 at 300 x 300.
    EXPECT_EQ(layer->previewId(), "video.cam1");
    EXPECT_EQ(layer->previewStream(), 2);
    // The requested size is fixed and does not follow the tile, which is only 198 x 198.
    EXPECT_EQ(camera->lanes[2].subscribers.value(layer->clientId()), QSize(300, 300));
    EXPECT_EQ(renderer.log.starting("draw 1 200,1,198,198 1").size(), 1);

    // The veil comes up to 0.3 in 10 ticks; the preview follows to tile 0 in 3.
    display.counter += 10;
    // Sent after the ten ticks, so the move has its own three ticks from here. At the next paint
    // 13 ticks have passed for the veil, and both have arrived.
    EXPECT_TRUE(dragTo(QEvent::DragMove, QPoint(50, 100), "video.cam1"));
    display.counter += 3;
    renderer.log.clear();
    face().paint();
    // The veil is drawn first, over the whole widget, so that the preview stays bright on top of
    // it. Its alpha is 0.3 * 255 = 76.5, cut to 76.
    EXPECT_EQ(renderer.log.entries,
              (QStringList{"fill 0,0,400,200 0,0,0,76", "draw 1 1,1,198,198 1"}));

    // A rebuild closes the subscription; the next paint opens it again.
    face().tilesChanged();
    EXPECT_TRUE(camera->lanes[2].subscribers.isEmpty());
    // The drag is still on and the id still requested, which is why painting is enough to
    // subscribe again.
    face().paint();
    EXPECT_EQ(camera->lanes[2].subscribers.size(), 1);

    // Leaving ends the preview at the next paint.
    EXPECT_FALSE(dragLeave(face()));
    EXPECT_TRUE(layer->requestedId().isEmpty());
    face().paint();
    EXPECT_TRUE(camera->lanes[2].subscribers.isEmpty());
    EXPECT_TRUE(layer->previewId().isEmpty());
}

TEST_F(ChannelEditorTest, PreviewOfAOneOrTwoStreamCameraUsesStreamZeroOrTwo)
{
    camera->streams = 1;
    dragTo(QEvent::DragEnter, QPoint(300, 100), "video.cam1");
    face().paint();
    EXPECT_EQ(layer->previewStream(), 0);
    EXPECT_EQ(camera->lanes[0].subscribers.size(), 1);

    camera->streams = 2;
    // Closes the open subscription, so the next paint chooses the stream anew for the changed
    // number of streams.
    face().tilesChanged();
    face().paint();
    EXPECT_EQ(layer->previewStream(), 2);
}

TEST_F(ChannelEditorTest, OnlyCameraIdsOverATileAreTaken)
{
    EXPECT_FALSE(dragTo(QEvent::DragEnter, QPoint(300, 100), "layout.grid2x2c4"));
    EXPECT_FALSE(dragTo(QEvent::DragEnter, QPoint(300, 100), "layoutGroup.g1"));
    // The prefix is compared with its case, so a capital letter is enough to be refused.
    EXPECT_FALSE(dragTo(QEvent::DragEnter, QPoint(300, 100), "Video.cam1"));
    EXPECT_FALSE(dragTo(QEvent::DragEnter, QPoint(199, 100), "video.cam1")); // the gap
    EXPECT_FALSE(dragTo(QEvent::Drop, QPoint(300, 100), "layout.grid2x2c4"));
    // The same id and position that are accepted elsewhere; only the missing right can refuse them
    // now.
    display.admin = false;
    EXPECT_FALSE(dragTo(QEvent::DragEnter, QPoint(300, 100), "video.cam1"));
    EXPECT_FALSE(dragTo(QEvent::Drop, QPoint(300, 100), "video.cam1"));
    EXPECT_TRUE(settings.calls.isEmpty());
}

TEST_F(ChannelEditorTest, DropFromTheTreeWritesTheCameraAndItsLastStream)
{
    EXPECT_TRUE(dragTo(QEvent::Drop, QPoint(300, 100), "video.cam1"));
    EXPECT_TRUE(dragTo(QEvent::Drop, QPoint(300, 100), "video.unknown"));
    // The last of three streams has index 2. The unknown camera cannot be asked for its number of
    // streams, so stream 0 is written.
    EXPECT_EQ(settings.calls, (QStringList{"setView 1 video.cam1", "setStream 1 2",
                                           "setView 1 video.unknown", "setStream 1 0"}));
    EXPECT_TRUE(layer->requestedId().isEmpty());
}

TEST_F(ChannelEditorTest, TileDragsSwapWithinTheLayoutAndCopyFromOthers)
{
    std::unique_ptr<QMimeData> own(layer->createDragData(0));
    ASSERT_NE(own, nullptr);
    // The text is the plain camera id, so the tile can also be dropped like a camera from the
    // tree; area and layout tell where it came from.
    EXPECT_EQ(own->text(), "video.cam1");
    EXPECT_EQ(own->data("application/x-area"), "0");
    EXPECT_EQ(own->data("application/x-layout"), "layout.test");
    EXPECT_EQ(layer->createDragData(1), nullptr); // no camera to drag

    EXPECT_TRUE(drag(face(), QEvent::Drop, QPoint(300, 100), own.get()));
    EXPECT_TRUE(drag(face(), QEvent::Drop, QPoint(50, 100), own.get())); // onto itself
    // Area 3 belongs to the other layout and means nothing here, so the drop is handled like a
    // camera from the tree.
    std::unique_ptr<QMimeData> other(dragData("video.cam1", 3, "layout.other"));
    EXPECT_TRUE(drag(face(), QEvent::Drop, QPoint(300, 100), other.get()));
    // A drop onto the same tile is not filtered out: it arrives as a swap of 0 with 0.
    EXPECT_EQ(settings.calls, (QStringList{"swap 0 1", "swap 0 0", "setView 1 video.cam1",
                                           "setStream 1 2"}));
}

TEST_F(ChannelEditorTest, PressOnACameraTileIsWatchedButNeverTaken)
{
    // A release is taken only if a press was pending, as the two releases here show.
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonRelease, QPoint(50, 50)));
    // Refused although it is remembered, so the press remains available to others, such as a layer
    // that selects the camera.
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, QPoint(50, 50)));
    EXPECT_TRUE(layer->isPressPending());
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeAllCursor);
    EXPECT_FALSE(mouse(face(), QEvent::MouseMove, QPoint(51, 50))); // within the drag distance
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonRelease, QPoint(51, 50)));
    EXPECT_FALSE(layer->isPressPending());
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);

    // An empty tile, a right press, or no administrator: nothing pending.
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, QPoint(300, 50)));
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton));
    display.admin = false;
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, QPoint(50, 50)));
    // One check for all three presses: none of them may have left something pending.
    EXPECT_FALSE(layer->isPressPending());
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
