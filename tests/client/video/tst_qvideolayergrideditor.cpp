/*
 * Plays mouse input to the grid editor, which resizes an area of the layout by its right edge,
 * bottom edge or corner. A press on a grip starts the edit, moves snap the rectangle to grid
 * lines, and the release writes the last accepted rectangle to the settings; leaving the widget
 * drops it instead. paint() draws a frame that glides after the rectangle with the display's
 * counter. Only the administrator gets grips and cursors.
 */
#include "client/video/qvideolayergrideditor.h"

#include "tests/client/app/fakekiv.h"
#include "tests/client/video/layers2fakes.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace layers2test;

namespace {

// A 4 x 4 grid on a 400 x 400 widget (cells of 98 px and 1 px gaps) with two
// single-cell areas side by side: tile 0 at (1, 1, 98, 98), tile 1 at (100, 1, 98, 98).
class GridEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kiv.setAdmin(&admin);
        display.render = &renderer;
        display.settings = &settings;
        display.widgetSize = QSize(400, 400);
        display.grid = QSize(4, 4);
        display.tiles = {{QRect(0, 0, 1, 1), {}, {}, {}}, {QRect(1, 0, 1, 1), {}, {}, {}}};
        // Logged in from the start; the test of the missing right logs out itself.
        admin.loggedIn = true;
        layer = std::make_unique<QVideoLayerGridEditor>(&kiv, &widget, &display);
        face().start(nullptr);
    }

    VideoLayerInterface &face() { return *layer; }

    Admin admin;
    FakeKiv kiv;
    Renderer renderer;
    Settings settings;
    TileDisplay display;
    QWidget widget;
    std::unique_ptr<QVideoLayerGridEditor> layer;
};

TEST_F(GridEditorTest, GripsReachAcrossTheGapAndTheLowerTileWins)
{
    struct Case
    {
        QPoint pos;
        int tile;
        int grip;
    };
    // Tile 0 covers the pixels 1 to 98 and tile 1 starts at 100. The edge grip holds at 97 and
    // still at 100, but no longer at 95; the corner reaches at least to 105. Left and top edges
    // have no grip, so tile 1 has none at (100, 50).
    const Case cases[] = {
        {{97, 50}, 0, QVideoLayerGridEditor::RightEdge},
        {{100, 50}, 0, QVideoLayerGridEditor::RightEdge}, // already in tile 1
        {{50, 97}, 0, QVideoLayerGridEditor::BottomEdge},
        {{98, 98}, 0, QVideoLayerGridEditor::Corner},
        {{105, 105}, 0, QVideoLayerGridEditor::Corner},
        {{95, 50}, 0, QVideoLayerGridEditor::NoGrip},
        {{100, 50}, 1, QVideoLayerGridEditor::NoGrip},
    };
    for (const Case &c : cases)
        EXPECT_EQ(layer->gripAt(c.tile, c.pos), c.grip) << c.pos.x() << "," << c.pos.y();

    // The position lies inside tile 1, yet the edit starts on tile 0, whose grip reaches over the
    // gap.
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, QPoint(100, 50)));
    EXPECT_EQ(layer->editArea(), 0);
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(GridEditorTest, DraggingARightEdgeSnapsToTheNearestGridLine)
{
    ASSERT_TRUE(mouse(face(), QEvent::MouseButtonPress, QPoint(97, 50)));
    // 190 * 4 / 400 + 0.5 = 2.4: right column 1.
    EXPECT_TRUE(mouse(face(), QEvent::MouseMove, QPoint(190, 50)));
    EXPECT_EQ(layer->editCells(), QRect(0, 0, 2, 1));
    // 260 * 4 / 400 + 0.5 = 3.1: right column 2.
    EXPECT_TRUE(mouse(face(), QEvent::MouseMove, QPoint(260, 50)));
    EXPECT_EQ(layer->editCells(), QRect(0, 0, 3, 1));
    // Past the left column: an invalid rectangle changes nothing.
    EXPECT_TRUE(mouse(face(), QEvent::MouseMove, QPoint(10, 50)));
    // 10 * 4 / 400 + 0.5 = 0.6 gives right column -1, left of column 0, so the last valid
    // rectangle stays.
    EXPECT_EQ(layer->editCells(), QRect(0, 0, 3, 1));

    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonRelease, QPoint(10, 50)));
    // The moves wrote nothing; the settings are called once, at the release, with the rectangle
    // from the last valid move.
    EXPECT_EQ(settings.calls, QStringList{"setRect 0 0,0,3,1"});
    EXPECT_EQ(layer->editArea(), -1);
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonRelease, QPoint(10, 50)));
}

TEST_F(GridEditorTest, TheCornerMovesBothSidesAndRefusedRectanglesKeepTheFrame)
{
    // Refuses three or more columns, as a layout would if the space were taken.
    settings.accepts = [](int, const QRect &r) { return r.width() < 3; };
    ASSERT_TRUE(mouse(face(), QEvent::MouseButtonPress, QPoint(99, 99)));
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeFDiagCursor);
    EXPECT_TRUE(mouse(face(), QEvent::MouseMove, QPoint(190, 290)));
    // The column comes from 190 as before; for the row 290 * 4 / 400 + 0.5 = 3.4 gives bottom row
    // 2, so three rows.
    EXPECT_EQ(layer->editCells(), QRect(0, 0, 2, 3));
    EXPECT_TRUE(mouse(face(), QEvent::MouseMove, QPoint(290, 290)));
    // Now 290 gives right column 2 and a width of 3, which is refused; the rectangle stays as it
    // was.
    EXPECT_EQ(layer->editCells(), QRect(0, 0, 2, 3));

    // The frame follows the accepted rectangle in 10 ticks.
    display.counter += 10;
    renderer.log.clear();
    face().paint();
    const QRect frame = display.cellToPixelRect(QRect(0, 0, 2, 3));
    // One translucent fill and three outlines, the second a pixel inside and the third a pixel
    // outside the first, which together make a line three pixels wide.
    EXPECT_EQ(renderer.log.entries,
              (QStringList{QStringLiteral("fill %1 0,255,0,32").arg(rectText(frame)),
                           QStringLiteral("rect %1 0,255,0,128").arg(rectText(frame)),
                           QStringLiteral("rect %1 0,255,0,128")
                               .arg(rectText(frame.adjusted(1, 1, -1, -1))),
                           QStringLiteral("rect %1 0,255,0,128")
                               .arg(rectText(frame.adjusted(-1, -1, 1, 1)))}));
}

TEST_F(GridEditorTest, AReleaseWithoutCrossingALineWritesTheSameRectangle)
{
    ASSERT_TRUE(mouse(face(), QEvent::MouseButtonPress, QPoint(50, 97)));
    EXPECT_TRUE(mouse(face(), QEvent::MouseMove, QPoint(50, 110)));
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonRelease, QPoint(50, 110)));
    // 110 * 4 / 400 + 0.5 = 1.6 keeps bottom row 0. The unchanged rectangle is written all the
    // same.
    EXPECT_EQ(settings.calls, QStringList{"setRect 0 0,0,1,1"});
}

TEST_F(GridEditorTest, LeavingTheWidgetDropsTheEdit)
{
    QEvent leave(QEvent::Leave);
    EXPECT_TRUE(face().event(&leave)); // taken even without an edit
    ASSERT_TRUE(mouse(face(), QEvent::MouseButtonPress, QPoint(97, 50)));
    mouse(face(), QEvent::MouseMove, QPoint(260, 50));
    EXPECT_TRUE(face().event(&leave));
    EXPECT_EQ(layer->editArea(), -1);
    // No edit is left, so the release is neither taken nor written.
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonRelease, QPoint(260, 50)));
    EXPECT_TRUE(settings.calls.isEmpty());
    renderer.log.clear();
    // The counter has not moved since the leave, so the frame must vanish at once and not fade
    // out.
    face().paint();
    EXPECT_TRUE(renderer.log.entries.isEmpty());
}

TEST_F(GridEditorTest, OnlyTheAdministratorEdits)
{
    admin.loggedIn = false;
    // All three positions are on the right grip of tile 0, so only the missing right makes them
    // fail.
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, QPoint(97, 50)));
    EXPECT_FALSE(mouse(face(), QEvent::MouseMove, QPoint(97, 50)));
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonRelease, QPoint(97, 50)));
    EXPECT_EQ(layer->editArea(), -1);
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(settings.calls.isEmpty());

    // Hovering a grip as administrator shows it, elsewhere the cursor goes back.
    admin.loggedIn = true;
    // Hovering is taken only over a grip, where the cursor must change; elsewhere the move is left
    // to others.
    EXPECT_TRUE(mouse(face(), QEvent::MouseMove, QPoint(50, 97)));
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeVerCursor);
    EXPECT_FALSE(mouse(face(), QEvent::MouseMove, QPoint(50, 50)));
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(GridEditorTest, CoveredCellsGrabNothingAtTheTopLeft)
{
    // One area two cells wide; slot 1 is covered and has no rectangle.
    display.tiles = {{QRect(0, 0, 2, 1), {}, {}, {}}, {QRect(), {}, {}, {}}};
    // An empty QRect has its right and bottom at -1, so a grip computed from it would lie around
    // the widget's top left corner, close to (3, 3).
    EXPECT_EQ(layer->gripAt(1, QPoint(3, 3)), QVideoLayerGridEditor::NoGrip);
    // Tile 0 covers this point too, but its own grips are far away, at its right edge near 197 and
    // its bottom edge near 98.
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, QPoint(3, 3)));
    EXPECT_EQ(layer->editArea(), -1);
}

} // namespace
