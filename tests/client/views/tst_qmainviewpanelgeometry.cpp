/*
 * Checks with fixed numbers the arithmetic that places three edge panels around a central area. A
 * Geometry is built from a view size and one Panel per side, and its rectangles, strips, targets
 * and resize limits are compared with exact values; every view here is 1000 by 600 pixels. The
 * panel extent and the keep areas come from static functions and need no such object. No widget is
 * created, so both sides of a pixel edge can be probed directly. Tables of cases drive the longer
 * tests, and the streamed text tells which row failed.
 */
#include "client/views/qmainviewpanelgeometry.h"

#include <gtest/gtest.h>

namespace {

using Geometry = QMainViewPanelGeometry;
using Panel = QMainViewPanelGeometry::Panel;

// The fields are, in order: out of sight, docked, and extent in pixels, which is a width for the
// side panels and a height for the bottom one. Extent 0 is enough for the button rectangles, which
// lie on the edges of the view.
constexpr Panel FreeHidden {true, false, 0};

Geometry view(int w, int h, Panel left, Panel right, Panel bottom)
{
    return Geometry(QSize(w, h), left, right, bottom);
}

TEST(MainViewPanelGeometryTest, PanelExtentKeepsToDefaultsShareAndMinimum)
{
    struct Case
    {
        bool hasSettings;
        int current;
        int viewExtent;
        int minimumHint;
        int expected;
    } cases[] = {
        {false, 400, 1000, 50, 260}, // never stored: the default
        {false, 400, 250, 50, 225}, // 0.9 x 250
        {false, 400, 251, 50, 225}, // truncated, not rounded
        {false, 400, 250, 240, 240}, // the minimum hint wins over the share
        {true, 400, 1000, 50, 400}, // stored: the current size
        {true, 950, 1000, 50, 900}, // within 90 %
        {true, 10, 1000, 50, 50}, // never below the minimum hint
    };
    // The cap from maximumExtent() is fed into panelExtent(), so both are tested together: a view
    // extent of 1000 gives the cap 900, which cuts a stored 950 to 900, while a stored 10 is
    // raised to the hint 50.
    for (const Case &c : cases) {
        EXPECT_EQ(Geometry::panelExtent(c.hasSettings, c.current, Geometry::DefaultPanelWidth,
                                        Geometry::maximumExtent(c.viewExtent), c.minimumHint),
                  c.expected)
            << c.hasSettings << " " << c.current << " " << c.viewExtent;
    }
    // Without stored settings the current size 0 plays no part; the default height 200 lies
    // between 20 and 900 and passes unchanged.
    EXPECT_EQ(Geometry::panelExtent(false, 0, Geometry::DefaultPanelHeight,
                                    Geometry::maximumExtent(1000), 20),
              200);
}

TEST(MainViewPanelGeometryTest, PanelsCentralViewAndButtons)
{
    struct Case
    {
        const char *name;
        Panel left, right, bottom;
        // These flags ask centralRect() to keep 16 pixels free for a button strip on that side.
        bool reserveLeft, reserveRight, reserveBottom;
        // A panel out of sight keeps its full size and sits just past its edge, so a left panel
        // 260 wide starts at x -260. Docked side panels also shorten the bottom panel: 1000 - 260
        // - 200 leaves 540.
        QRect left_, right_, bottom_, central;
    } cases[] = {
        {"all out of sight",
         {true, false, 260},
         {true, false, 200},
         {true, false, 150},
         false,
         false,
         false,
         QRect(-260, 0, 260, 600),
         QRect(1000, 0, 200, 600),
         QRect(0, 600, 1000, 150),
         QRect(0, 0, 1000, 600)},
        {"free panels in view cover the centre",
         {false, false, 260},
         {false, false, 200},
         {false, false, 150},
         false,
         false,
         false,
         QRect(0, 0, 260, 600),
         QRect(800, 0, 200, 600),
         QRect(0, 450, 1000, 150),
         QRect(0, 0, 1000, 600)},
        {"docked sides narrow the centre and the bottom",
         {false, true, 260},
         {false, true, 200},
         {true, false, 150},
         false,
         false,
         false,
         QRect(0, 0, 260, 600),
         QRect(800, 0, 200, 600),
         QRect(260, 600, 540, 150),
         QRect(260, 0, 540, 600)},
        {"docked bottom",
         {false, true, 260},
         {true, false, 200},
         {false, true, 150},
         false,
         false,
         false,
         QRect(0, 0, 260, 600),
         QRect(1000, 0, 200, 600),
         QRect(260, 450, 740, 150),
         QRect(260, 0, 740, 450)},
        {"button strips of free panels",
         {true, false, 260},
         {true, false, 200},
         {true, false, 150},
         true,
         true,
         true,
         QRect(-260, 0, 260, 600),
         QRect(1000, 0, 200, 600),
         QRect(0, 600, 1000, 150),
         QRect(16, 0, 968, 584)},
        {"no strip beside a docked panel",
         {false, true, 260},
         {true, false, 200},
         {true, false, 150},
         true,
         true,
         false,
         QRect(0, 0, 260, 600),
         QRect(1000, 0, 200, 600),
         QRect(260, 600, 740, 150),
         QRect(260, 0, 724, 600)},
    };
    for (const Case &c : cases) {
        const Geometry g = view(1000, 600, c.left, c.right, c.bottom);
        EXPECT_EQ(g.leftPanelRect(), c.left_) << c.name;
        EXPECT_EQ(g.rightPanelRect(), c.right_) << c.name;
        EXPECT_EQ(g.bottomPanelRect(), c.bottom_) << c.name;
        // In the last row the docked left panel takes 260 and its reserve flag adds nothing, while
        // the right strip takes 16: the centre starts at x 260 and is 1000 - 260 - 16 = 724 wide.
        EXPECT_EQ(g.centralRect(c.reserveLeft, c.reserveRight, c.reserveBottom), c.central)
            << c.name;
    }
    // The strips run the full length of their edges and overlap in the corners; 984 is 1000 - 16
    // and 584 is 600 - 16.
    const Geometry g = view(1000, 600, FreeHidden, FreeHidden, FreeHidden);
    EXPECT_EQ(g.leftButtonRect(), QRect(0, 0, 16, 600));
    EXPECT_EQ(g.rightButtonRect(), QRect(984, 0, 16, 600));
    EXPECT_EQ(g.bottomButtonRect(), QRect(0, 584, 1000, 16));
}

TEST(MainViewPanelGeometryTest, ShowStripsAndTargets)
{
    const Geometry free
        = view(1000, 600, {true, false, 260}, {true, false, 200}, {true, false, 150});
    // A strip covers 8 pixels inside the view and 3 outside, 11 together, here x 992 to 1002.
    // Lengthwise it passes both ends by 3, so 600 becomes 606.
    EXPECT_EQ(free.rightShowStrip(), QRect(992, -3, 11, 606));
    // The left strip is as tall as the right one: both reach the corners.
    EXPECT_EQ(free.leftShowStrip(), QRect(-3, -3, 11, 606));
    EXPECT_EQ(free.leftShowStrip().height(), free.rightShowStrip().height());
    EXPECT_EQ(free.bottomShowStrip(), QRect(-3, 592, 1006, 11));
    // The last column inside the left strip is -3 + 11 - 1 = 7, so x 8 is the first one outside.
    EXPECT_TRUE(free.leftShowStrip().contains(QPoint(7, 602)));
    EXPECT_FALSE(free.leftShowStrip().contains(QPoint(8, 300)));
    EXPECT_TRUE(free.rightShowStrip().contains(QPoint(1002, 602)));
    EXPECT_TRUE(free.bottomShowStrip().contains(QPoint(500, 602)));
    EXPECT_FALSE(free.bottomShowStrip().contains(QPoint(500, 591)));

    const Geometry docked
        = view(1000, 600, {false, true, 260}, {false, true, 200}, {true, false, 150});
    // Between docked sides the bottom strip covers only the room left, x 260 to 799, widened by 3
    // at both ends: it starts at 257 and is 540 + 6 = 546 wide.
    EXPECT_EQ(docked.bottomShowStrip(), QRect(257, 592, 546, 11));
    // Targets are the top left corners a panel moves to. They do not depend on whether the panel
    // is in view now: the bottom one is out of sight, yet its show target is y 600 - 150 = 450.
    EXPECT_EQ(docked.leftShowTarget(), QPoint(0, 0));
    EXPECT_EQ(docked.rightShowTarget(), QPoint(800, 0));
    EXPECT_EQ(docked.bottomShowTarget(), QPoint(260, 450));
    EXPECT_EQ(docked.leftHideTarget(), QPoint(-260, 0));
    EXPECT_EQ(docked.rightHideTarget(), QPoint(1000, 0));
    EXPECT_EQ(docked.bottomHideTarget(), QPoint(260, 600));
}

// The margin of 3 applies to the outer edges only. Towards the centre the area ends with the panel
// itself, so x 259 still keeps the left panel and x 260 does not.
TEST(MainViewPanelGeometryTest, KeepAreasReachThreePixelsBeyondTheOuterEdges)
{
    const QRect left(0, 0, 260, 600);
    struct Case
    {
        QPoint p;
        bool kept;
    } leftCases[] = {
        {{-3, 300}, true},  {{-4, 300}, false},  {{100, -3}, true},  {{100, -4}, false},
        {{100, 602}, true}, {{100, 603}, false}, {{259, 300}, true}, {{260, 300}, false},
    };
    for (const Case &c : leftCases)
        EXPECT_EQ(Geometry::leftKeepArea(left).contains(c.p), c.kept) << c.p.x() << "," << c.p.y();

    const QRect right(800, 0, 200, 600);
    EXPECT_TRUE(Geometry::rightKeepArea(right).contains(QPoint(1002, -3)));
    EXPECT_FALSE(Geometry::rightKeepArea(right).contains(QPoint(1003, 300)));
    EXPECT_FALSE(Geometry::rightKeepArea(right).contains(QPoint(799, 300)));

    // The bottom panel has three outer edges, left, right and below; its top edge at y 450 faces
    // the centre and gets no margin.
    const QRect bottom(0, 450, 1000, 150);
    EXPECT_TRUE(Geometry::bottomKeepArea(bottom).contains(QPoint(-3, 602)));
    EXPECT_TRUE(Geometry::bottomKeepArea(bottom).contains(QPoint(1002, 500)));
    EXPECT_FALSE(Geometry::bottomKeepArea(bottom).contains(QPoint(500, 603)));
    EXPECT_FALSE(Geometry::bottomKeepArea(bottom).contains(QPoint(500, 449)));
}

TEST(MainViewPanelGeometryTest, ResizeStripsLimitsAndBands)
{
    // The right panel is in view but free, so the bottom panel gives way to the left one only: it
    // starts at 260 and is 740 wide.
    const Geometry g = view(1000, 600, {false, true, 260}, {false, false, 200}, {false, true, 150});
    // Each strip is 5 pixels thick and straddles the panel's inner edge: x 256 to 260 around the
    // left panel's last column 259, x 799 to 803 around the right panel's first column 800.
    EXPECT_EQ(g.leftResizeStrip(), QRect(256, 0, 5, 600));
    EXPECT_EQ(g.rightResizeStrip(), QRect(799, 0, 5, 600));
    EXPECT_EQ(g.bottomResizeStrip(), QRect(260, 449, 740, 5));

    // The extent that the pointer position would give must be above the minimum, and both side
    // panels together may take at most 900, a free one counted too. For the right side x 359 gives
    // 641 + 260 = 901 and is refused.
    struct Case
    {
        const char *side;
        QPoint p;
        int minimum;
        bool accepted;
    } cases[] = {
        {"left", {700, 10}, 50, true}, // 700 + 200 = 0.9 x 1000
        {"left", {701, 10}, 50, false}, // past 90 % with the right panel
        {"left", {51, 10}, 50, true},
        {"left", {50, 10}, 50, false}, // not above the minimum hint
        {"right", {360, 10}, 50, true}, // 640 + 260 = 900
        {"right", {359, 10}, 50, false},
        {"right", {949, 10}, 50, true},
        {"right", {950, 10}, 50, false},
        {"bottom", {10, 60}, 50, true}, // 540 = 0.9 x 600
        {"bottom", {10, 59}, 50, false},
        {"bottom", {10, 549}, 50, true},
        {"bottom", {10, 550}, 50, false},
    };
    for (const Case &c : cases) {
        // As a std::string the side is compared by its text; == on the plain pointers would
        // compare addresses.
        const std::string side = c.side;
        const bool accepted = side == "left" ? g.acceptsLeftResize(c.p, c.minimum)
            : side == "right"                ? g.acceptsRightResize(c.p, c.minimum)
                                             : g.acceptsBottomResize(c.p, c.minimum);
        EXPECT_EQ(accepted, c.accepted) << c.side << " " << c.p.x() << "," << c.p.y();
    }

    // A docked panel's band and the geometry it gives on release.
    const QPoint p(300, 400);
    // The band is 4 pixels thick and starts 2 before the pointer. The functions that read a band
    // add those 2 again, so the panel ends exactly at the pointer: 298 + 2 = 300.
    EXPECT_EQ(g.leftBand(p), QRect(298, 0, 4, 600));
    EXPECT_EQ(g.leftFromBand(g.leftBand(p)), QRect(0, 0, 300, 600));
    EXPECT_EQ(g.rightFromBand(g.rightBand(p)), QRect(300, 0, 700, 600));
    EXPECT_EQ(g.bottomBand(p), QRect(260, 398, 740, 4));
    EXPECT_EQ(g.bottomFromBand(g.bottomBand(p)), QRect(260, 400, 740, 200));
    // A free panel follows the pointer.
    EXPECT_EQ(g.leftDragRect(p), QRect(0, 0, 300, 600));
    EXPECT_EQ(g.rightDragRect(p), QRect(300, 0, 700, 600));
    EXPECT_EQ(g.bottomDragRect(p), QRect(260, 400, 740, 200));
}

} // namespace
