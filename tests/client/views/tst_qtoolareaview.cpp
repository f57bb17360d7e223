/*
 * Tests a tool area that places action buttons on a grid of 36 pixel cells. The first tests call
 * its static geometry functions with tables of values. The rest build an area on a fixture of
 * fakes, change it by direct calls, synthetic drops, clicks or menu choices, and read the result
 * from the record kept for each button. An arrangement is stored as three parallel lists, types,
 * rects and styles, which a later area on the same settings group loads again. The fake
 * administrator's login state decides whether a click triggers an action or the buttons can be
 * rearranged.
 */
#include "client/views/qtoolareaview.h"
#include "tests/client/layouts/layoutsfakes.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/client/views/viewsfakes.h"
#include "tests/client/widgettest.h"

#include <QtCore/QMimeData>
#include <QtGui/QAction>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using layoutview::ModalDriver;
using widgettest::click;
using widgettest::sendMouse;

// ---- cell geometry ----

TEST(ToolAreaGeometry, CellsForAPixelSize)
{
    // Sizes round up to whole cells of 36 pixels and never fall below one cell, even for zero or
    // negative input. So 36 pixels need one cell, 37 need two, and 72 by 73 gives 2 by 3.
    const struct
    {
        QSize pixels;
        QSize cells;
    } cases[] = {
        {{0, 0}, {1, 1}},   {{-5, 10}, {1, 1}},  {{1, 1}, {1, 1}},   {{32, 32}, {1, 1}},
        {{36, 36}, {1, 1}}, {{37, 36}, {2, 1}},  {{72, 73}, {2, 3}}, {{108, 288}, {3, 8}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QToolAreaView::cellsForSize(c.pixels), c.cells) << c.pixels.width() << "x"
                                                                  << c.pixels.height();
}

TEST(ToolAreaGeometry, DropCellRoundsTowardZero)
{
    // The cell is the position minus the hot spot, divided by 36 with the fraction cut off. (100,
    // 75) less (30, 3) is (70, 72), which gives cell (1, 2). Cutting toward zero matters left of
    // and above the origin: -35 still gives 0, where rounding down would give -1, and only from
    // -36 on does the cell turn negative.
    const struct
    {
        QPoint position;
        QPoint hotSpot;
        QPoint cell;
    } cases[] = {
        {{0, 0}, {0, 0}, {0, 0}},       {{40, 40}, {0, 0}, {1, 1}},
        {{71, 72}, {0, 0}, {1, 2}},     {{100, 75}, {30, 3}, {1, 2}},
        // Up to 35 pixels left of or above the origin still give cell 0.
        {{10, 10}, {45, 20}, {0, 0}},   {{0, 0}, {35, 35}, {0, 0}},
        {{0, 0}, {36, 0}, {-1, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QToolAreaView::dropCell(c.position, c.hotSpot), c.cell)
            << c.position.x() << "," << c.position.y();
}

TEST(ToolAreaGeometry, PixelsOfACellRectangle)
{
    // A cell rectangle is scaled by 36 in position and size. The button is inset by 2 pixels on
    // each side, so a button two cells wide at cell (2, 1) starts at 2 * 36 + 2 = 74 and is 72 - 4
    // = 68 pixels wide.
    EXPECT_EQ(QToolAreaView::pixelRect(QRect(1, 2, 1, 1)), QRect(36, 72, 36, 36));
    EXPECT_EQ(QToolAreaView::buttonGeometry(QRect(0, 0, 1, 1)), QRect(2, 2, 32, 32));
    EXPECT_EQ(QToolAreaView::buttonGeometry(QRect(2, 1, 2, 1)), QRect(74, 38, 68, 32));
}

TEST(ToolAreaGeometry, FreeRectangleTest)
{
    // Both the occupied and the tested rectangles are in cells, not pixels. The second one covers
    // columns 2 and 3 of rows 0 and 1, so a candidate at column 4 only touches it.
    const QList<QRect> occupied = {QRect(0, 0, 1, 1), QRect(2, 0, 2, 2)};
    const struct
    {
        QRect rect;
        bool free;
    } cases[] = {
        {QRect(1, 0, 1, 1), true},  // between the two
        {QRect(0, 1, 2, 1), true},  // below the first, left of the second
        {QRect(0, 0, 1, 1), false}, // the same cell
        {QRect(1, 1, 2, 1), false}, // overlaps the second's corner
        {QRect(3, 1, 3, 3), false},
        {QRect(4, 0, 1, 5), true},  // touching is not overlapping
        {QRect(0, 0, 0, 0), true},  // an empty rectangle takes no place
    };
    for (const auto &c : cases)
        EXPECT_EQ(QToolAreaView::isFreeRect(c.rect, occupied), c.free)
            << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x" << c.rect.height();
    EXPECT_TRUE(QToolAreaView::isFreeRect(QRect(0, 0, 1, 1), {}));
}

// ---- the view ----

// A tool area whose drags the test runs: `onDrag` plays the part of the
// platform (drop events to any area) and answers the drag's result.
class Area : public QToolAreaView
{
public:
    using QToolAreaView::QToolAreaView;
    using QToolAreaView::startDrag;

    // Set by a test before it calls startDrag. The function runs inside that call, so it can look
    // at the area in the middle of a drag.
    std::function<Qt::DropAction(QDrag *)> onDrag;

protected:
    // Replaces the platform's drag loop, so no real pointer is needed. With no handler set, the
    // drag ends as if it had been cancelled.
    Qt::DropAction execDrag(QDrag *drag) override
    {
        return onDrag ? onDrag(drag) : Qt::IgnoreAction;
    }
};

class ToolAreaTest : public ::testing::Test
{
protected:
    // The fakes must be in place before an area is made, since an area loads its arrangement and
    // looks up its actions when it is built. The known list holds the part of an action name
    // before the dot: "PtzMove.up" is accepted through "PtzMove", while "nothing.here" is refused.
    ToolAreaTest()
    {
        env.kiv.setActions(&actions);
        env.kiv.setAdmin(&admin);
        env.kiv.setIcons(&icons);
        actions.known = {QStringLiteral("PtzMove"), QStringLiteral("video")};
        env.connectProfile();
    }

    // Two areas made with the same group share one stored arrangement, which is how the tests
    // reload it; another group name keeps a case apart. The size of 360 by 180 pixels gives 10 by
    // 5 cells. There is no parent, so the returned pointer is the sole owner.
    std::unique_ptr<Area> makeArea(const QString &group = QStringLiteral("Bar"))
    {
        auto area = std::make_unique<Area>(&env.kiv, QStringLiteral("ToolAreaView"), nullptr,
                                           env.settings.globalSettings(group),
                                           QContextData{{QStringLiteral("window"), "window0"}});
        area->resize(360, 180);
        return area;
    }

    // Names come in the order of buttons(), which is also the order of the stored lists. A moved
    // button therefore shows up at the end.
    static QStringList names(const QToolAreaView &area)
    {
        QStringList result;
        for (QWidget *button : area.buttons())
            result.append(area.record(button).name);
        return result;
    }

    // Sends enter, move and drop of plain-text data at `position` (area
    // pixels); answers the drop's action (IgnoreAction when refused).
    static Qt::DropAction dropOn(QToolAreaView *area, QMimeData *data, const QPoint &position)
    {
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        // The events only refer to the data and do not own it, so the caller keeps it alive until
        // the drop is done. A refused enter stops the sequence, as it would on a real platform,
        // where no move or drop follows.
        QDragEnterEvent enter(position, offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(position, offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QDropEvent drop(position, offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    static std::unique_ptr<QMimeData> text(const QString &name)
    {
        auto data = std::make_unique<QMimeData>();
        data->setText(name);
        return data;
    }

    // The environment and the fakes belong to the fixture, while the areas are locals of the test
    // bodies. Each area is thus destroyed before anything it was given pointers to.
    layoutsdata::Environment env;
    viewstest::Actions actions;
    viewstest::Admin admin;
    viewstest::Icons icons;
};

TEST_F(ToolAreaTest, ArrangementRoundTripsThroughTheProfile)
{
    {
        // The inner scope destroys the area before the stored lists are read, so the check does
        // not depend on the moment at which setModified leads to a save.
        auto area = makeArea();
        EXPECT_TRUE(area->addToolButton(QRect(0, 0, 1, 1), QStringLiteral("PtzMove.up"), 0));
        EXPECT_TRUE(area->addToolButton(QRect(1, 0, 2, 1), QStringLiteral("video.cam"), -1));
        EXPECT_TRUE(area->addToolButton(QRect(3, 2, 1, 1), QStringLiteral("PtzMove.down"), 2));
        EXPECT_FALSE(area->addToolButton(QRect(4, 0, 1, 1), QStringLiteral("nothing.here"), 0));
        EXPECT_EQ(area->buttons().size(), 3);
        // Actions get the view's context.
        EXPECT_EQ(actions.params.value(0).value(QStringLiteral("window")).toString(), "window0");
        area->setModified();
    }
    EXPECT_EQ(env.stored(QStringLiteral("Bar"), QStringLiteral("types")).toStringList(),
              (QStringList{"PtzMove.up", "video.cam", "PtzMove.down"}));

    auto again = makeArea();
    ASSERT_EQ(names(*again), (QStringList{"PtzMove.up", "video.cam", "PtzMove.down"}));
    const QList<QWidget *> buttons = again->buttons();
    EXPECT_EQ(again->record(buttons[0]).rect, QRect(0, 0, 1, 1));
    EXPECT_EQ(again->record(buttons[0]).style, 0);
    EXPECT_EQ(again->record(buttons[1]).rect, QRect(1, 0, 2, 1));
    EXPECT_EQ(again->record(buttons[1]).style, -1);
    EXPECT_EQ(again->record(buttons[2]).style, 2);
    // The button sits 2 pixels inside its cells, whatever its own size.
    EXPECT_EQ(buttons[1]->geometry(), QRect(38, 2, 68, 32));
    // Stored styles are the numbers of Qt::ToolButtonStyle: 0 is icon only, 1 text only and 2 text
    // beside the icon. The -1 used for the second button lies outside that enum and must survive
    // the round trip unchanged.
    EXPECT_EQ(qobject_cast<QToolButton *>(buttons[2])->toolButtonStyle(),
              Qt::ToolButtonTextBesideIcon);
}

TEST_F(ToolAreaTest, OneButtonRoundTrips)
{
    // A settings file may give a one-entry list back as a bare value.
    {
        auto area = makeArea();
        area->addToolButton(QRect(2, 1, 1, 1), QStringLiteral("PtzMove.up"), 1);
        area->setModified();
    }
    auto again = makeArea();
    ASSERT_EQ(names(*again), QStringList{"PtzMove.up"});
    EXPECT_EQ(again->record(again->buttons()[0]).rect, QRect(2, 1, 1, 1));
    EXPECT_EQ(again->record(again->buttons()[0]).style, 1);
}

TEST_F(ToolAreaTest, ListsOfUnequalLengthLoadUpToTheShortest)
{
    // Entry i is built from element i of all three lists, so the shortest list sets the limit.
    // Group A has 3 types, 2 rects and 3 styles and loads two buttons. Group B is cut to two by
    // its styles, and its empty second name is dropped as well, leaving one. In C and D a list is
    // missing altogether, so nothing loads.
    const struct
    {
        const char *group;
        QVariant types, rects, styles;
        QStringList loaded;
    } cases[] = {
        {"A", QStringList{"PtzMove.up", "PtzMove.down", "PtzMove.left"},
         QVariantList{QRect(0, 0, 1, 1), QRect(1, 0, 1, 1)}, QVariantList{0, 0, 0},
         QStringList{"PtzMove.up", "PtzMove.down"}},
        {"B", QStringList{"PtzMove.up", "", "PtzMove.left"},
         QVariantList{QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(2, 0, 1, 1)},
         QVariantList{0, 0}, QStringList{"PtzMove.up"}},
        {"C", QStringList{"PtzMove.up"}, QVariant(), QVariant(), QStringList{}},
        {"D", QVariant(), QVariantList{QRect(0, 0, 1, 1)}, QVariantList{0}, QStringList{}},
    };
    for (const auto &c : cases) {
        {
            // Writing follows a fixed order: validate, take the write lock, set the values,
            // unlock. The scope ends the writer's life before the area reads the group.
            std::unique_ptr<GlobalSettingsInterface> writer(env.settings.globalSettings(c.group));
            writer->validate();
            ASSERT_TRUE(writer->lockForWrite());
            // An invalid variant leaves its key out altogether, which is the missing list that
            // cases C and D are about.
            if (c.types.isValid())
                writer->setValue(QStringLiteral("types"), c.types);
            if (c.rects.isValid())
                writer->setValue(QStringLiteral("rects"), c.rects);
            if (c.styles.isValid())
                writer->setValue(QStringLiteral("styles"), c.styles);
            writer->unlock();
        }
        auto area = makeArea(QString::fromLatin1(c.group));
        EXPECT_EQ(names(*area), c.loaded) << c.group;
    }
}

TEST_F(ToolAreaTest, AnEntryWithoutItsActionIsKeptAndShownUnavailable)
{
    {
        std::unique_ptr<GlobalSettingsInterface> writer(env.settings.globalSettings("Bar"));
        writer->validate();
        ASSERT_TRUE(writer->lockForWrite());
        // "Plugin" is not in the known list yet, so the first entry has no action when the area
        // loads. addToolButton would refuse such a name, which is why the lists are written
        // directly.
        writer->setValue(QStringLiteral("types"), QStringList{"Plugin.thing", "PtzMove.up"});
        writer->setValue(QStringLiteral("rects"),
                         QVariantList{QRect(0, 0, 2, 1), QRect(2, 0, 1, 1)});
        writer->setValue(QStringLiteral("styles"), QVariantList{1, 0});
        writer->unlock();
    }
    {
        auto area = makeArea();
        ASSERT_EQ(names(*area), (QStringList{"Plugin.thing", "PtzMove.up"}));
        QWidget *missing = area->buttons()[0];
        EXPECT_FALSE(area->record(missing).available);
        EXPECT_FALSE(missing->isEnabled());
        EXPECT_TRUE(missing->toolTip().contains(QStringLiteral("Plugin.thing")));
        // It still takes its place.
        EXPECT_FALSE(area->isFreeRect(QRect(1, 0, 1, 1)));
        // The administrator may only remove it: it has no style of its own.
        admin.setLoggedIn(true);
        {
            ModalDriver driver;
            // The answer is queued before the click because the menu has to open and close within
            // it: the seen list is read straight afterwards, with no events processed in between.
            driver.then(ModalDriver::closeWindow());
            click(missing, QPoint(5, 5), Qt::RightButton);
            EXPECT_EQ(driver.seen, QStringList{"Remove this action"});
        }
        // Another change saves the arrangement again.
        area->addToolButton(QRect(0, 1, 1, 1), QStringLiteral("PtzMove.down"), 0);
        area->setModified();
    }
    EXPECT_EQ(env.stored(QStringLiteral("Bar"), QStringLiteral("types")).toStringList(),
              (QStringList{"Plugin.thing", "PtzMove.up", "PtzMove.down"}));
    // When the plug-in is back, so is the button.
    actions.known.append(QStringLiteral("Plugin"));
    // A new area is built because the availability of an entry is looked at here on loading. The
    // third button is the one added while the first entry was unavailable, so that change did not
    // lose the entry or its rectangle.
    auto again = makeArea();
    ASSERT_EQ(again->buttons().size(), 3);
    EXPECT_TRUE(again->record(again->buttons()[0]).available);
    EXPECT_EQ(again->record(again->buttons()[0]).rect, QRect(0, 0, 2, 1));
}

TEST_F(ToolAreaTest, DropsOnlyKnownActionsInAdministratorMode)
{
    auto area = makeArea();
    auto data = text(QStringLiteral("PtzMove.up"));
    // The same data is refused now and accepted after the login, so only the administrator state
    // can make the difference.
    EXPECT_EQ(dropOn(area.get(), data.get(), QPoint(40, 40)), Qt::IgnoreAction);
    EXPECT_TRUE(area->buttons().isEmpty());

    admin.setLoggedIn(true);
    auto unknown = text(QStringLiteral("nothing.here"));
    EXPECT_EQ(dropOn(area.get(), unknown.get(), QPoint(40, 40)), Qt::IgnoreAction);

    // Plain text only: the cell under the pointer, the size of the button's
    // own size hint, no style.
    EXPECT_NE(dropOn(area.get(), data.get(), QPoint(40, 41)), Qt::IgnoreAction);
    ASSERT_EQ(area->buttons().size(), 1);
    QWidget *button = area->buttons()[0];
    const QToolAreaView::ButtonRecord placed = area->record(button);
    // Without hot spot data the pointer position counts alone: 40 / 36 and 41 / 36 both give 1.
    EXPECT_EQ(placed.rect.topLeft(), QPoint(1, 1));
    EXPECT_EQ(placed.rect.size(), QToolAreaView::cellsForSize(button->sizeHint()));
    EXPECT_EQ(placed.style, -1);
    // The drag is over: no marker.
    EXPECT_FALSE(area->currentDropSize().isValid());
    EXPECT_EQ(area->currentDropCell(), QPoint(0, 0));

    // The same place again: refused, nothing added.
    EXPECT_EQ(dropOn(area.get(), data.get(), QPoint(40, 41)), Qt::IgnoreAction);
    EXPECT_EQ(area->buttons().size(), 1);

    // Given size and style, and a hot spot up to 35 pixels beyond the origin.
    auto sized = text(QStringLiteral("PtzMove.down"));
    // The extra formats carry decimal text. The hot spot (30, 20) moves the drop at (10, 5) to
    // (-20, -15), which still lands in cell (0, 0). With a size of 1 by 2 the button fills column
    // 0 only and stays clear of the one at (1, 1).
    sized->setData(QStringLiteral("application/x-hotspot-x"), "30");
    sized->setData(QStringLiteral("application/x-hotspot-y"), "20");
    sized->setData(QStringLiteral("application/x-object-width"), "1");
    sized->setData(QStringLiteral("application/x-object-height"), "2");
    sized->setData(QStringLiteral("application/x-toolbutton-style"), "2");
    EXPECT_NE(dropOn(area.get(), sized.get(), QPoint(10, 5)), Qt::IgnoreAction);
    ASSERT_EQ(area->buttons().size(), 2);
    EXPECT_EQ(area->record(area->buttons()[1]).rect, QRect(0, 0, 1, 2));
    EXPECT_EQ(area->record(area->buttons()[1]).style, 2);
}

TEST_F(ToolAreaTest, AMoveMayOverlapTheOldPlaceButNotAnotherButton)
{
    auto area = makeArea();
    area->show();
    admin.setLoggedIn(true);
    ASSERT_TRUE(area->addToolButton(QRect(0, 0, 2, 1), QStringLiteral("PtzMove.up"), 1));
    ASSERT_TRUE(area->addToolButton(QRect(4, 0, 1, 1), QStringLiteral("PtzMove.down"), 0));
    QWidget *moving = area->buttons()[0];

    // Press in the button's middle, drop one cell to the right.
    sendMouse(moving, QEvent::MouseButtonPress, QPoint(10, 10));
    bool markerWasFree = false;
    area->onDrag = [&](QDrag *drag) {
        EXPECT_EQ(drag->mimeData()->text(), QStringLiteral("PtzMove.up"));
        EXPECT_EQ(drag->hotSpot(), QPoint(10, 10));
        EXPECT_EQ(drag->mimeData()->data(QStringLiteral("application/x-object-width")), "2");
        EXPECT_EQ(drag->mimeData()->data(QStringLiteral("application/x-toolbutton-style")), "1");
        EXPECT_TRUE(moving->isHidden());
        // The drop at (48, 12) less the hot spot (10, 10) is (38, 2), which is cell (1, 0). The
        // new place, columns 1 and 2, shares column 1 with the old one, so this works only if the
        // dragged button's own rectangle is left out of the free test.
        const QPoint to = QPoint(36 + 12, 12);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(to, offered, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area.get(), &enter);
        // Read between enter and drop, because the marker exists only while the drag is over the
        // area.
        markerWasFree = area->isDropFree();
        QDropEvent drop(to, offered, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area.get(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    };
    area->startDrag(moving);
    EXPECT_TRUE(markerWasFree);
    // The moved button comes last, so a move amounts to adding a button at the new place and
    // dropping the old one. Its size and style travel in the drag's data.
    ASSERT_EQ(names(*area), (QStringList{"PtzMove.down", "PtzMove.up"}));
    EXPECT_EQ(area->record(area->buttons()[1]).rect, QRect(1, 0, 2, 1));
    EXPECT_EQ(area->record(area->buttons()[1]).style, 1);

    // Onto the other button: red marker, nothing added, the button returns.
    QWidget *back = area->buttons()[1];
    sendMouse(back, QEvent::MouseButtonPress, QPoint(5, 5));
    bool markerWasBusy = false;
    area->onDrag = [&](QDrag *drag) {
        // (149, 5) less the hot spot (5, 5) is (144, 0), exactly cell (4, 0), where the other
        // button sits.
        const QPoint to = QPoint(4 * 36 + 5, 5);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(to, offered, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area.get(), &enter);
        markerWasBusy = !area->isDropFree();
        QDropEvent drop(to, offered, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area.get(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    };
    area->startDrag(back);
    EXPECT_TRUE(markerWasBusy);
    EXPECT_EQ(area->buttons().size(), 2);
    // The same widget is checked, not a new one of that name: after a refused drop the hidden
    // button is shown again with its record untouched.
    EXPECT_FALSE(back->isHidden());
    EXPECT_EQ(area->record(back).rect, QRect(1, 0, 2, 1));
}

TEST_F(ToolAreaTest, ButtonsAreClickedOutsideAndMovedInsideAdministratorMode)
{
    auto area = makeArea();
    area->show();
    ASSERT_TRUE(area->addToolButton(QRect(0, 0, 1, 1), QStringLiteral("PtzMove.up"), 0));
    QWidget *button = area->buttons()[0];
    {
        // With no answer queued the driver only records, and pumping events afterwards gives a
        // menu opened late the chance to be noticed.
        ModalDriver driver;
        click(button, QPoint(5, 5), Qt::LeftButton);
        click(button, QPoint(5, 5), Qt::RightButton);
        kivtest::pumpFor(30);
        EXPECT_TRUE(driver.seen.isEmpty());
    }
    // One trigger for two clicks: the left one ran the action, the right one did nothing.
    EXPECT_EQ(actions.triggered.value(QStringLiteral("PtzMove.up")), 1);

    // In administrator mode the press belongs to the area.
    admin.setLoggedIn(true);
    click(button, QPoint(5, 5), Qt::LeftButton);
    EXPECT_EQ(actions.triggered.value(QStringLiteral("PtzMove.up")), 1);
}

TEST_F(ToolAreaTest, MenuRestylesAndRemovesButtons)
{
    auto area = makeArea();
    area->show();
    ASSERT_TRUE(area->addToolButton(QRect(0, 0, 1, 1), QStringLiteral("PtzMove.up"), 0));
    ASSERT_TRUE(area->addToolButton(QRect(1, 0, 1, 1), QStringLiteral("PtzMove.down"), 0));
    QWidget *button = area->buttons()[0];
    {
        // No menu outside administrator mode.
        ModalDriver driver;
        area->displayObjectContextMenu(button, QPoint(10, 10));
        EXPECT_TRUE(driver.seen.isEmpty());
    }

    admin.setLoggedIn(true);
    {
        // "Text only" widens a one-cell button over its neighbour.
        ModalDriver driver;
        driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Text only")));
        area->displayObjectContextMenu(button, QPoint(10, 10));
        // A menu is recorded as its entries joined with "|". value(0) yields an empty string if
        // nothing opened, so the check then fails instead of reading past the end.
        EXPECT_EQ(driver.seen.value(0),
                  QStringLiteral("Icon only|Text only|Icon and text|Remove this action"));
    }
    EXPECT_EQ(area->record(button).style, 1);
    const QSize cells = QToolAreaView::cellsForSize(button->sizeHint());
    EXPECT_GT(cells.width(), 1);
    // A new style recomputes the size from the button's size hint but keeps the top left cell. The
    // free test is not applied here, so the button may cover the neighbour in column 1.
    EXPECT_EQ(area->record(button).rect, QRect(QPoint(0, 0), cells));
    EXPECT_EQ(button->geometry(), QToolAreaView::buttonGeometry(area->record(button).rect));

    {
        ModalDriver driver;
        // Two modal windows follow each other, the menu and then the question, so the answers are
        // queued in that order. Cancel must leave both buttons in place.
        driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Remove this action")));
        driver.then(ModalDriver::clickButton(QMessageBox::Cancel));
        area->displayObjectContextMenu(button, QPoint(10, 10));
        EXPECT_EQ(driver.seen.value(1), QStringLiteral("Do you really want to delete this action?"));
    }
    EXPECT_EQ(area->buttons().size(), 2);
    {
        ModalDriver driver;
        driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Remove this action")));
        driver.then(ModalDriver::clickButton(QMessageBox::Ok));
        area->displayObjectContextMenu(button, QPoint(10, 10));
    }
    // The removed button must not be used any more from here on, so the check goes by the
    // remaining names.
    EXPECT_EQ(names(*area), QStringList{"PtzMove.down"});
}

TEST_F(ToolAreaTest, GridAndHintOnlyInAdministratorMode)
{
    auto area = makeArea();
    // A brightness threshold stands in for an exact colour, so the test does not depend on the
    // shade of the grid.
    const auto dark = [](const QImage &image, int x, int y) {
        return qGray(image.pixel(x, y)) < 150;
    };
    // grab() renders the widget without showing it. This first picture is the baseline: the pixel
    // that must be dark after the login is light before it.
    QImage picture = area->grab().toImage();
    EXPECT_FALSE(area->paintGrid());
    EXPECT_FALSE(dark(picture, 36, 36));

    admin.setLoggedIn(true);
    EXPECT_TRUE(area->paintGrid());
    picture = area->grab().toImage();
    // Grid marks lie at multiples of 36 pixels, so (36, 36) and (72, 0) are dark, while one pixel
    // further in, at (37, 37), the background shows.
    EXPECT_TRUE(dark(picture, 36, 36));
    EXPECT_TRUE(dark(picture, 72, 0));
    EXPECT_FALSE(dark(picture, 37, 37));
}

} // namespace
