/*
 * Checks the arithmetic and the decisions behind a header that slides in over tab views, with
 * plain rectangles and flags and no widget at all. The rectangle functions say where views and
 * header lie and which zones around them count for the pointer. The decision functions turn the
 * header's state and the pointer's place into an action, first on a pointer move, then again when
 * a delayed hide falls due, and last when an animation is about to start.
 */
#include "client/views/qmainviewgeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace QMainViewGeometry;

TEST(MainViewGeometry, TabViewsAndHeaderByDockedAndHiddenState)
{
    const QSize frame(800, 600);
    struct Row
    {
        int headerHeight;
        bool docked;
        bool hidden;
        QRect views;
        QRect header;
    };
    // Only docking takes room from the views: 600 - 52 leaves 548. Hiding merely moves the header
    // up by its own height.
    const Row rows[] = {
        {52, true, false, QRect(0, 52, 800, 548), QRect(0, 0, 800, 52)},
        // A free header lies over the views; hidden, it sits above the frame.
        {52, false, false, QRect(0, 0, 800, 600), QRect(0, 0, 800, 52)},
        {52, false, true, QRect(0, 0, 800, 600), QRect(0, -52, 800, 52)},
        // Before the header exists the views take the whole frame.
        {-1, true, false, QRect(0, 0, 800, 600), QRect()},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(tabViewRect(frame, row.headerHeight, row.docked), row.views)
            << row.headerHeight << row.docked;
        // A negative height stands for a missing header, for which there is no rectangle to ask.
        if (row.headerHeight >= 0) {
            EXPECT_EQ(headerRect(frame, row.headerHeight, row.hidden), row.header) << row.hidden;
        }
    }
}

TEST(MainViewGeometry, SlideInBandRunsFromThreeAboveToEightBelowTheTopEdge)
{
    const QRect band = slideInBand(QPoint(100, 200), 800);
    // Three pixels are added left, right and above: 100 - 3 = 97 and 800 + 6 = 806. The height is
    // 3 above, the edge row itself and 8 below, 12 in all, so the last row inside is 208.
    EXPECT_EQ(band, QRect(97, 197, 806, 12));
    struct Row
    {
        QPoint point;
        bool inside;
    };
    // Each outside point misses the band by a single pixel on one side.
    const Row rows[] = {
        {{97, 197}, true},   {{902, 208}, true}, {{500, 196}, false},
        {{500, 209}, false}, {{96, 200}, false}, {{903, 200}, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(band.contains(row.point), row.inside) << row.point.x() << "," << row.point.y();
}

TEST(MainViewGeometry, KeepShownRectWidensTheHeaderLeftRightAndUp)
{
    const QRect keep = keepShownRect(QRect(10, 20, 800, 52));
    // Nothing is added below: 52 + 3 = 55, and the last row, 71, is still the header's own.
    EXPECT_EQ(keep, QRect(7, 17, 806, 55));
    EXPECT_TRUE(keep.contains(QPoint(7, 17)));
    EXPECT_TRUE(keep.contains(QPoint(812, 71)));
    EXPECT_FALSE(keep.contains(QPoint(400, 72))); // below the header: not kept
}

TEST(MainViewGeometry, PointerMovesDecideSlideInAndHideByHeaderState)
{
    struct Row
    {
        bool ignored, docked, hidden, inBand, overHeader;
        HeaderMove move;
    };
    const Row rows[] = {
        // A docked header never moves.
        {false, true, false, true, false, HeaderMove::Nothing},
        {false, true, true, true, false, HeaderMove::Nothing},
        // Held buttons, side panels and the header itself are ignored.
        {true, false, true, true, false, HeaderMove::Nothing},
        {true, false, false, false, false, HeaderMove::Nothing},
        // Hidden: only the band slides it in.
        {false, false, true, true, false, HeaderMove::SlideIn},
        {false, false, true, false, false, HeaderMove::Nothing},
        // Shown: leaving it asks for the delayed hide.
        {false, false, false, false, false, HeaderMove::ScheduleHide},
        {false, false, false, true, false, HeaderMove::ScheduleHide},
        {false, false, false, false, true, HeaderMove::Nothing},
    };
    for (const Row &row : rows)
        EXPECT_EQ(headerMove(row.ignored, row.docked, row.hidden, row.inBand, row.overHeader), row.move)
            << row.ignored << row.docked << row.hidden << row.inBand << row.overHeader;
}

TEST(MainViewGeometry, DelayedHideAndAnimationsFollowTheirGuards)
{
    EXPECT_TRUE(shouldSlideOut(false, false));
    EXPECT_FALSE(shouldSlideOut(false, true)); // the pointer came back
    EXPECT_FALSE(shouldSlideOut(true, false)); // already hidden

    // A running animation blocks both directions, docking too; otherwise `hidden` alone picks the
    // one that is allowed.
    struct Row
    {
        bool docked, hidden, running, in, out;
    };
    const Row rows[] = {
        {true, false, false, false, false}, {true, true, false, false, false},
        {false, true, false, true, false},  {false, false, false, false, true},
        {false, true, true, false, false},  {false, false, true, false, false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(canSlideIn(row.docked, row.hidden, row.running), row.in)
            << row.docked << row.hidden << row.running;
        EXPECT_EQ(canSlideOut(row.docked, row.hidden, row.running), row.out)
            << row.docked << row.hidden << row.running;
    }
}

} // namespace
