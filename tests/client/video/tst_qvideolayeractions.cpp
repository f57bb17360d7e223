/*
 * Tests the layer that places action buttons on a grid of cells over the video display, and then a
 * single such button. A layer reads its buttons from the lists in settings.params when it is
 * constructed, takes mouse and drag events through face(), and writes the lists back after an
 * edit, so the tests look at both the buttons and saved(). admin.loggedIn decides whether a press
 * just runs the action or can edit the layout. Menu, drag and removal question are answered by
 * scripts, so no test waits for a user.
 */
#include "client/app/qiconmanager.h"
#include "client/app/qstylesheetmanager.h"
#include "client/video/qactionvideobutton.h"
#include "client/video/qvideobutton.h"
#include "client/video/qvideolayeractions.h"
#include "core/app/qcoretaskscheduler2.h"

#include "tests/client/app/fakekiv.h"
#include "tests/client/video/layers2fakes.h"

#include <QtGui/QDrag>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>

using namespace layers2test;

namespace {

// The layer with its nested event loops replaced by scripts.
class ScriptedActionsLayer : public QVideoLayerActions
{
public:
    using QVideoLayerActions::QVideoLayerActions;

    // Runs in place of the drag's own loop, while the layer is still handling the mouse press, so
    // a test can send drag events to the layer from here. The result tells the layer how the drag
    // ended; the default says that nobody took it.
    std::function<Qt::DropAction(QDrag *)> onDrag = [](QDrag *) { return Qt::IgnoreAction; };
    // Picks the entry with this text; records what was offered.
    QString menuChoice;
    // Texts of the last menu in menu order. An entry without text, such as a separator, appears as
    // an empty string.
    QStringList offered;
    QString checked;
    bool confirmRemoval = true;

protected:
    Qt::DropAction runDrag(QDrag *drag) override { return onDrag(drag); }
    // Answers the chosen entry, or null if none has the wanted text, which is how a menu closed
    // without a choice looks to the layer.
    QAction *runMenu(QMenu *menu) override
    {
        offered.clear();
        checked.clear();
        QAction *choice = nullptr;
        for (QAction *action : menu->actions()) {
            offered.append(action->text());
            if (action->isChecked())
                checked = action->text();
            // An empty menuChoice means no choice. Without the first test it would match an entry
            // that has no text.
            if (!menuChoice.isEmpty() && action->text() == menuChoice)
                choice = action;
        }
        return choice;
    }
    bool askRemoval() override { return confirmRemoval; }
};

// A 600 x 400 display: cells of 20 x 20. Stored buttons: "A.one" at (1, 2)
// icon and text (cells 1-3), "B.two" at (5, 3) and "C.three" at (7, 3) icon only.
class ActionsLayerTest : public ::testing::Test
{
protected:
    // The layer is built last, because its constructor already turns the lists into buttons and so
    // needs the settings and the known actions in place.
    void SetUp() override
    {
        kiv.setAdmin(&admin);
        kiv.setActions(&actions);
        kiv.setIcons(&icons);
        display.render = &renderer;
        display.settings = &settings;
        display.widgetSize = QSize(600, 400);
        actions.known = {"A.one", "B.two", "C.three", "D.four", "video.cam1"};
        // Entry i of each list describes button i. There are two styles for three buttons, so
        // C.three has none of its own and gets style 0.
        settings.params = {{"columns", QVariantList{1, 5, 7}},
                           {"rows", QVariantList{2, 3, 3}},
                           {"actions", QStringList{"A.one", "B.two", "C.three"}},
                           {"buttonStyles", QVariantList{2, 0}}};
        layer = std::make_unique<ScriptedActionsLayer>(&kiv, nullptr, &display);
    }

    void TearDown() override
    {
        // Tests that look only at the layout or the menu never start the layer, so there is
        // nothing to stop after them.
        if (started)
            face().stop();
    }

    void start()
    {
        face().start(&video);
        started = true;
    }

    VideoLayerInterface &face() { return *layer; }
    // A point 5 pixels inside the cell: inCell(3, 2) is (65, 45). The cell size of 20 is fixed
    // here, so this fits the 600 x 400 display and not a resized one.
    static QPoint inCell(int column, int row) { return {column * 20 + 5, row * 20 + 5}; }

    QString nameAt(int column, int row)
    {
        QActionVideoButton *button = layer->buttonAt(QPoint(column, row));
        return button ? button->name() : QString();
    }

    // The saved lists as "name@column,row/style", sorted.
    QStringList saved()
    {
        // The four lists are read with the same index, so each needs an entry for every name. The
        // lists from SetUp() are one style short: call this only after the layer has saved.
        const QVariantList columns = settings.params.value("columns").toList();
        const QVariantList rows = settings.params.value("rows").toList();
        const QStringList names = settings.params.value("actions").toStringList();
        const QVariantList styles = settings.params.value("buttonStyles").toList();
        QStringList result;
        for (int i = 0; i < names.size(); ++i)
            result.append(QStringLiteral("%1@%2,%3/%4")
                              .arg(names[i])
                              .arg(columns[i].toInt())
                              .arg(rows[i].toInt())
                              .arg(styles[i].toInt()));
        // Sorted by text, so that comparisons do not depend on the order in which the layer saves.
        result.sort();
        return result;
    }

    int triggersOf(QActionVideoButton *button)
    {
        return triggers.value(button->name());
    }
    // Connects the buttons that exist at the time of the call, so a button added later is not
    // counted, and a second call would count each trigger twice.
    void countTriggers()
    {
        for (QActionVideoButton *button : layer->buttons())
            QObject::connect(button->action(), &QAction::triggered,
                             [this, name = button->name()] { triggers[name]++; });
    }

    QCoreTaskScheduler2 video; // runs on the test thread
    Admin admin;
    Actions actions;
    Icons icons;
    FakeKiv kiv;
    Renderer renderer;
    Settings settings;
    TileDisplay display;
    QHash<QString, int> triggers;
    // Declared after the fakes it points to, so it is destroyed before them.
    std::unique_ptr<ScriptedActionsLayer> layer;
    bool started = false;
};

TEST_F(ActionsLayerTest, ButtonsComeFromTheLayoutParameters)
{
    ASSERT_EQ(layer->buttons().size(), 3);
    EXPECT_EQ(layer->buttonAt(QPoint(1, 2))->style(), 2);
    EXPECT_EQ(layer->buttonAt(QPoint(5, 3))->style(), 0);
    EXPECT_EQ(layer->buttonAt(QPoint(7, 3))->style(), 0); // style entry missing

    // Lists of unequal length load nothing.
    settings.params.insert("rows", QVariantList{2, 3});
    // The lists are read at construction, so the change does not touch `layer`, and a second layer
    // is needed to see its effect.
    ScriptedActionsLayer uneven(&kiv, nullptr, &display);
    EXPECT_TRUE(uneven.buttons().isEmpty());
}

TEST_F(ActionsLayerTest, WideButtonsCoverTheirCellsAndRefuseDropsThere)
{
    QPoint stored;
    // buttonAt() wants the cell a button is stored at, coveringButton() takes any cell it covers.
    // Style 2 is three cells wide, so A.one at column 1 covers columns 1 to 3; it is found from
    // column 3, and its stored cell is handed back.
    EXPECT_EQ(layer->coveringButton(QPoint(3, 2), &stored), layer->buttonAt(QPoint(1, 2)));
    EXPECT_EQ(stored, QPoint(1, 2));
    EXPECT_EQ(layer->coveringButton(QPoint(4, 2)), nullptr);
    EXPECT_EQ(layer->coveringButton(QPoint(6, 3)), nullptr); // B.two is one cell wide
    EXPECT_FALSE(layer->canPlace(QPoint(3, 2)));
    EXPECT_TRUE(layer->canPlace(QPoint(4, 2)));
    // 599 / 20 gives 29 and 399 / 20 gives 19, the last of 30 columns and of 20 rows.
    EXPECT_EQ(layer->cellAt(QPoint(599, 399)), QPoint(29, 19));
}

TEST_F(ActionsLayerTest, ContextMenuOffersOnlyStylesThatFit)
{
    admin.loggedIn = true;
    // B.two has C.three two cells to its right: no room for three cells.
    layer->menuChoice = "Text only";
    // Two cells from column 5 cover 5 and 6, which are free. Three would also cover 7, where
    // C.three is, so "Icon and text" has to be missing from the menu.
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, inCell(5, 3), Qt::RightButton));
    EXPECT_EQ(layer->offered,
              (QStringList{"Icon only", "Text only", "", "Remove this action"}));
    // The check mark was read before the choice took effect, so it is still on the old style.
    EXPECT_EQ(layer->checked, "Icon only");
    EXPECT_EQ(layer->buttonAt(QPoint(5, 3))->style(), 1);
    EXPECT_TRUE(saved().contains("B.two@5,3/1"));

    // A right press on the third cell of a wide button opens its menu.
    layer->menuChoice.clear();
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, inCell(3, 2), Qt::RightButton));
    EXPECT_EQ(layer->checked, "Icon and text");
    // Nothing under the cursor: not taken.
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, inCell(20, 10), Qt::RightButton));
}

TEST_F(ActionsLayerTest, RemovalAsksFirst)
{
    admin.loggedIn = true;
    layer->menuChoice = "Remove this action";
    layer->confirmRemoval = false;
    mouse(face(), QEvent::MouseButtonPress, inCell(7, 3), Qt::RightButton);
    EXPECT_EQ(layer->buttons().size(), 3);

    layer->confirmRemoval = true;
    mouse(face(), QEvent::MouseButtonPress, inCell(7, 3), Qt::RightButton);
    EXPECT_EQ(layer->buttons().size(), 2);
    EXPECT_EQ(saved(), (QStringList{"A.one@1,2/2", "B.two@5,3/0"}));
}

TEST_F(ActionsLayerTest, OperatorPressesRunTheActions)
{
    start();
    countTriggers();
    const QVideoButton *wide = layer->buttonAt(QPoint(1, 2))->videoButton();
    EXPECT_TRUE(wide->isVisible());
    // At 20 pixels a cell, column 1 and row 2 give (20, 40), and three cells give a width of 60.
    EXPECT_EQ(wide->pos(), QPoint(20, 40));
    EXPECT_EQ(wide->size(), QSize(60, 20));

    // The third cell of the wide button is still the button.
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, inCell(3, 2)));
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonRelease, inCell(3, 2)));
    EXPECT_FALSE(mouse(face(), QEvent::MouseButtonPress, inCell(20, 10)));
    // The event loop runs for a while before the count is read, so a trigger that arrives through
    // a queued call is seen too.
    kivtest::pumpFor(20);
    EXPECT_EQ(triggersOf(layer->buttonAt(QPoint(1, 2))), 1);
    EXPECT_EQ(triggersOf(layer->buttonAt(QPoint(5, 3))), 0);

    // Nothing of the editing shows: no grid, no drags.
    renderer.log.clear();
    face().paint();
    EXPECT_TRUE(renderer.log.starting("fill").isEmpty());
    std::unique_ptr<QMimeData> data(dragData("D.four"));
    // D.four is known and the cell is free, so the same drag would be taken from an administrator.
    EXPECT_FALSE(drag(face(), QEvent::DragEnter, inCell(20, 10), data.get()));
}

TEST_F(ActionsLayerTest, AdministratorsQuickClickStillPressesTheButton)
{
    admin.loggedIn = true;
    start();
    countTriggers();
    QActionVideoButton *button = layer->buttonAt(QPoint(5, 3));
    layer->onDrag = [&](QDrag *drag) {
        // Dropped where it started, at once.
        Qt::DropAction action = Qt::MoveAction;
        // The lambda's parameter `drag` hides the helper function of that name, hence the
        // qualified call.
        EXPECT_TRUE(layers2test::drag(face(), QEvent::DragEnter, inCell(5, 3), drag->mimeData()));
        EXPECT_TRUE(layers2test::drag(face(), QEvent::DragMove, inCell(5, 3), drag->mimeData()));
        // The button is hidden while it is being dragged; the check after the press makes sure
        // that it comes back.
        EXPECT_FALSE(button->videoButton()->isVisible());
        EXPECT_TRUE(layers2test::drag(face(), QEvent::Drop, inCell(5, 3), drag->mimeData(),
                                      nullptr, &action));
        // Hands back what the layer set during the drop, as a real drag reports the action of its
        // target to its source.
        return action;
    };
    // The whole scripted drag runs inside this call, so the button is already back in its cell
    // when it returns.
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, inCell(5, 3)));
    EXPECT_TRUE(button->videoButton()->isVisible());
    EXPECT_EQ(layer->buttonAt(QPoint(5, 3)), button);
    kivtest::pumpFor(20);
    EXPECT_EQ(triggersOf(button), 1);
}

TEST_F(ActionsLayerTest, AdministratorDragsButtonsToFreeCellsOnly)
{
    admin.loggedIn = true;
    start();
    QActionVideoButton *button = layer->buttonAt(QPoint(5, 3));
    QPoint target = inCell(10, 10);
    Qt::DropAction result = Qt::IgnoreAction;
    // `target` and `result` are captured by reference, so one script serves both presses below
    // with different targets.
    layer->onDrag = [&](QDrag *drag) {
        // Waits longer than QuickClickMs, so that the drop counts as a move and not as a quick
        // click.
        kivtest::pumpFor(QVideoLayerActions::QuickClickMs + 30);
        EXPECT_TRUE(layers2test::drag(face(), QEvent::DragEnter, target, drag->mimeData()));
        Qt::DropAction action = Qt::MoveAction;
        layers2test::drag(face(), QEvent::Drop, target, drag->mimeData(), nullptr, &action);
        result = action;
        return action;
    };
    // A cell covered by the wide button is refused.
    target = inCell(2, 2);
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, inCell(5, 3)));
    // `action` began as MoveAction, so IgnoreAction was set by the layer. No button is stored at
    // (2, 2), but A.one covers columns 1 to 3 of that row.
    EXPECT_EQ(result, Qt::IgnoreAction);
    EXPECT_EQ(layer->buttonAt(QPoint(5, 3)), button);
    EXPECT_TRUE(button->videoButton()->isVisible());

    target = inCell(10, 10);
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, inCell(5, 3)));
    EXPECT_NE(result, Qt::IgnoreAction);
    EXPECT_EQ(layer->buttonAt(QPoint(10, 10)), button);
    EXPECT_EQ(layer->buttonAt(QPoint(5, 3)), nullptr);
    EXPECT_EQ(button->videoButton()->pos(), QPoint(200, 200));
    EXPECT_TRUE(button->videoButton()->isVisible());
    EXPECT_TRUE(saved().contains("B.two@10,10/0"));
}

TEST_F(ActionsLayerTest, ButtonDroppedOnAnotherDisplayLeavesThisOne)
{
    admin.loggedIn = true;
    start();
    QActionVideoButton *button = layer->buttonAt(QPoint(7, 3));
    // The drag reports success although no drop reached this layer. That is how the layer can tell
    // that the button went elsewhere and must leave its own grid and lists.
    layer->onDrag = [](QDrag *) { return Qt::CopyAction; };
    EXPECT_TRUE(mouse(face(), QEvent::MouseButtonPress, inCell(7, 3)));
    EXPECT_EQ(layer->buttonAt(QPoint(7, 3)), nullptr);
    EXPECT_EQ(saved(), (QStringList{"A.one@1,2/2", "B.two@5,3/0"}));
    // Its GL resources went on the video thread; the object stays with the layer.
    EXPECT_EQ(button->videoButton()->texture(), nullptr);
    // The removed button is still a child of the layer, which also keeps `button` valid for these
    // checks.
    EXPECT_EQ(button->parent(), layer.get());
}

TEST_F(ActionsLayerTest, ActionsFromTheTreeLandOnFreeCells)
{
    admin.loggedIn = true;
    start();
    std::unique_ptr<QMimeData> camera(dragData("video.cam1"));
    std::unique_ptr<QMimeData> unknown(dragData("X.nope"));
    std::unique_ptr<QMimeData> data(dragData("D.four"));
    // video.cam1 is among the known actions and is refused all the same; X.nope on the next line
    // is not known at all.
    EXPECT_FALSE(drag(face(), QEvent::DragEnter, inCell(15, 15), camera.get()));
    EXPECT_FALSE(drag(face(), QEvent::DragEnter, inCell(15, 15), unknown.get()));
    EXPECT_FALSE(layer->isDragOver());

    // Drop targets: dark where it fits, red where it does not.
    EXPECT_TRUE(drag(face(), QEvent::DragEnter, inCell(2, 2), data.get()));
    display.admin = true;
    renderer.log.clear();
    face().paint();
    // 29 * 19 is 551, and the one fill more is the cell under the drag, which the next check looks
    // for by its place and colour.
    EXPECT_EQ(renderer.log.starting("fill").size(), 29 * 19 + 1);
    // Cell (2, 2) starts at pixel (40, 40). A.one covers it, so the drop would not fit and the
    // cell is red.
    EXPECT_EQ(renderer.log.starting("fill 40,40,20,20 255,0,0,60").size(), 1);
    EXPECT_TRUE(drag(face(), QEvent::DragMove, inCell(15, 15), data.get()));
    renderer.log.clear();
    face().paint();
    EXPECT_EQ(renderer.log.starting("fill 300,300,20,20 0,0,0,196").size(), 1);

    Qt::DropAction action = Qt::MoveAction;
    EXPECT_TRUE(drag(face(), QEvent::Drop, inCell(15, 15), data.get(), nullptr, &action));
    QActionVideoButton *added = layer->buttonAt(QPoint(15, 15));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name(), "D.four");
    // The layer is already running, so a button added now has to be initialized at once and cannot
    // wait for start().
    EXPECT_TRUE(added->isInitialized());
    EXPECT_TRUE(added->videoButton()->isVisible());
    EXPECT_EQ(added->videoButton()->pos(), QPoint(300, 300));
    EXPECT_TRUE(saved().contains("D.four@15,15/0"));

    // Onto a covered cell: refused.
    EXPECT_TRUE(drag(face(), QEvent::DragEnter, inCell(2, 2), data.get()));
    // The layer takes the drop event even where the button does not fit. The refusal is in the
    // action, which it sets to IgnoreAction.
    EXPECT_TRUE(drag(face(), QEvent::Drop, inCell(2, 2), data.get(), nullptr, &action));
    EXPECT_EQ(action, Qt::IgnoreAction);
    EXPECT_EQ(layer->buttons().size(), 4);
}

TEST_F(ActionsLayerTest, SavesInRowOrderSoAnUnchangedLayerSavesTheSameLists)
{
    // Buttons stored in no particular order.
    QVariantList columns;
    QVariantList rows;
    QStringList names;
    // Columns fall from 22 to 0 in steps of 2 while rows cycle through 5, 6 and 7. No two buttons
    // share a cell, and the stored order is not the row order. For i = 9 the cell is column 4, row
    // 5.
    for (int i = 0; i < 12; ++i) {
        columns << (11 - i) * 2;
        rows << 5 + (i * 7) % 3;
        names << (i % 2 ? "B.two" : "C.three");
    }
    settings.params = {{"columns", columns}, {"rows", rows}, {"actions", names}};
    // Built again to read the new lists. The layer from SetUp() was not started, so it can go
    // without stop().
    layer = std::make_unique<ScriptedActionsLayer>(&kiv, nullptr, &display);
    admin.loggedIn = true;
    start();

    std::unique_ptr<QMimeData> data(dragData("D.four"));
    Qt::DropAction action = Qt::MoveAction;
    ASSERT_TRUE(drag(face(), QEvent::DragEnter, inCell(15, 15), data.get()));
    // The drop is the edit that makes the layer save; it also adds the thirteenth button.
    ASSERT_TRUE(drag(face(), QEvent::Drop, inCell(15, 15), data.get(), nullptr, &action));

    const QVariantList savedColumns = settings.params.value("columns").toList();
    const QVariantList savedRows = settings.params.value("rows").toList();
    ASSERT_EQ(savedColumns.size(), 13);
    ASSERT_EQ(savedRows.size(), 13);
    // Pairs compare by their first member and then by the second, so the row goes first and the
    // column decides within a row.
    QList<QPair<int, int>> cells;
    for (int i = 0; i < savedColumns.size(); ++i)
        cells.append({savedRows.at(i).toInt(), savedColumns.at(i).toInt()});
    EXPECT_TRUE(std::is_sorted(cells.begin(), cells.end()));
    // Row 5 holds columns 22, 16, 10 and 4, so its smallest cell is (5, 4).
    EXPECT_EQ(cells.first(), qMakePair(5, 4));
    EXPECT_EQ(cells.last(), qMakePair(15, 15));
}

TEST_F(ActionsLayerTest, ButtonsKeepTheirCellsWhenTheDisplayResizes)
{
    start();
    display.widgetSize = QSize(900, 600);
    // The grid stays at 30 x 20 cells and the cells grow: 900 / 30 and 600 / 20 are both 30. The
    // layer learns of the new size through this call.
    face().geometryChanged();
    EXPECT_EQ(layer->cellSize(), QSizeF(30, 30));
    const QVideoButton *wide = layer->buttonAt(QPoint(1, 2))->videoButton();
    EXPECT_EQ(wide->pos(), QPoint(30, 60));
    EXPECT_EQ(wide->size(), QSize(90, 30));
}

// -------------------------------------------------------------------------
// One action button on its own.

class ActionButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kiv.setActions(&actions);
        actions.known = {"A.one"};
    }

    void TearDown() override
    {
        if (button)
            button->release();
    }

    // Builds a button in the order the tests rely on: the checkable flag before the button, init()
    // before the geometry. The size passed is that of one cell; a wider style multiplies the width
    // itself. A second call replaces the button.
    void make(bool checkable = false)
    {
        actions.checkable = checkable;
        button = std::make_unique<QActionVideoButton>(&kiv, "A.one", nullptr);
        button->init(&video, &counter, &renderer);
        button->setGeometry(QPoint(10, 10), QSize(20, 20));
        button->videoButton()->setVisible(true);
    }

    QCoreTaskScheduler2 video; // runs on the test thread
    Actions actions;
    FakeKiv kiv;
    Renderer renderer;
    // The button gets the address of this counter, so a test moves the button's time on by adding
    // to it.
    qint64 counter = 0;
    std::unique_ptr<QActionVideoButton> button;
};

TEST_F(ActionButtonTest, StylesResizeTheFaceAndTheButton)
{
    make();
    EXPECT_EQ(button->faceSize(), QSize(64, 64));
    EXPECT_EQ(renderer.created.last(), QSize(64, 64));
    EXPECT_EQ(button->videoButton()->size(), QSize(20, 20));

    button->setStyle(1);
    // The new face is waited for, as it may be painted through the event loop. A cell is 64 pixels
    // wide on the face and 20 on the display, so two cells give 128 and 40, and three give 192 and
    // 60.
    ASSERT_TRUE(kivtest::waitUntil([&] { return renderer.created.last() == QSize(128, 64); }, 2000));
    EXPECT_EQ(button->videoButton()->size(), QSize(40, 20));
    button->setStyle(2);
    ASSERT_TRUE(kivtest::waitUntil([&] { return renderer.created.last() == QSize(192, 64); }, 2000));
    EXPECT_EQ(button->videoButton()->size(), QSize(60, 20));
    EXPECT_EQ(button->videoButton()->pos(), QPoint(10, 10));
}

TEST_F(ActionButtonTest, ButtonStaysVisibleAcrossAStyleChange)
{
    make();
    counter += 100;
    EXPECT_DOUBLE_EQ(button->videoButton()->currentOpacity(), 0.9);
    button->setStyle(1);
    ASSERT_TRUE(kivtest::waitUntil([&] { return renderer.created.last() == QSize(128, 64); }, 2000));
    counter += 100;
    // The style change made a new texture, and the button has to show at the same opacity with it
    // as before.
    EXPECT_DOUBLE_EQ(button->videoButton()->currentOpacity(), 0.9);
}

TEST_F(ActionButtonTest, ChangedActionsRepaintTheFace)
{
    make();
    Texture *face = renderer.latest.value("64x64");
    // The face keeps its texture when the text changes, so a repaint shows as a higher upload
    // count and not as a new texture.
    const int before = face->uploads;
    button->action()->setText("Gate");
    EXPECT_EQ(button->videoButton()->toolTip(), "Gate");
    ASSERT_TRUE(kivtest::waitUntil([&] { return face->uploads > before; }, 2000));
}

// A switch of the look at run time paints the face again at once: it shows
// what a button made in the new look shows (under Dark a dark card with the
// icon in light ink), both ways.
TEST_F(ActionButtonTest, TheFaceFollowsASwitchOfTheLook)
{
    QStyleSheetManager sheets(qApp, nullptr, QString());
    ASSERT_TRUE(sheets.setStyleSheet(QStringLiteral("default")));
    const QIcon icon = kivIcon(nullptr, QStringLiteral("stop"));
    // Without an icon the faces could match with nothing drawn in ink, and the comparison would
    // prove less.
    ASSERT_FALSE(icon.isNull());
    // Looked up at each use, because a newly made button brings a new texture.
    const auto face = [&] { return renderer.latest.value("64x64"); };
    // The face of a button made in the look in use.
    const auto made = [&] {
        if (button)
            button->release();
        make();
        button->action()->setIcon(icon);
        kivtest::pumpFor(20);
        // Returned as an image of its own, so it stays usable after the button and its texture are
        // replaced.
        return face()->image;
    };
    const QImage light = made();
    const struct
    {
        const char *sheet;
        const char *look;
    } switches[] = {{"oem", "Dark after Light"}, {"default", "Light after Dark"}};
    for (const auto &to : switches) {
        // Read before the switch, so that a repaint done during setStyleSheet() counts as well.
        const int uploads = face()->uploads;
        ASSERT_TRUE(sheets.setStyleSheet(QLatin1String(to.sheet)));
        EXPECT_TRUE(kivtest::waitUntil([&] { return face()->uploads > uploads; }, 2000)) << to.look;
        kivtest::pumpFor(20);
        // Kept before made() is called, since that replaces the button whose face is being
        // checked.
        const QImage switched = face()->image;
        EXPECT_EQ(switched, made()) << to.look;
    }
    EXPECT_EQ(face()->image, light);
    // The style sheet belongs to the whole application, so it is put back for the tests that run
    // after this one.
    sheets.setStyleSheet(QStringLiteral("default"));
    qApp->setStyleSheet(QString());
}

TEST_F(ActionButtonTest, TextOfIconAndTextStartsRightOfTheIcon)
{
    // Without fonts no letters are painted, and the count of dark pixels on the right would be
    // zero.
    if (!QFontMetrics(QFont()).inFont(QChar('W')))
        GTEST_SKIP() << "no fonts";
    make();
    button->action()->setText("WWW WWW WWW");
    button->setStyle(2);
    ASSERT_TRUE(kivtest::waitUntil([&] { return renderer.created.last() == QSize(192, 64); }, 2000));
    kivtest::pumpFor(20);
    const QImage face = renderer.latest.value("192x64")->image;
    int darkLeft = 0;
    int darkRight = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const QColor c = face.pixelColor(x, y);
            // Nearly opaque, dark pixels count as text. The first 64 columns are the icon's
            // square, so text that starts too far left shows up in darkLeft.
            if (c.alpha() > 200 && c.red() < 100)
                ++(x < 64 ? darkLeft : darkRight);
        }
    }
    EXPECT_EQ(darkLeft, 0);
    EXPECT_GT(darkRight, 0);
}

TEST_F(ActionButtonTest, PlainActionsFireOncePerPressCheckableOnesWhileHeld)
{
    make();
    int fired = 0;
    QObject::connect(button->action(), &QAction::triggered, [&] { ++fired; });
    // The button lies at (10, 10) and is 20 x 20, so (15, 15) is inside it. Both events are used
    // again for the checkable button.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(15, 15), QPointF(15, 15),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(15, 15), QPointF(15, 15),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(button->event(&press));
    button->event(&release);
    kivtest::pumpFor(20);
    EXPECT_EQ(fired, 1);

    // A checkable action follows the button: checked from the press on, unchecked again by the
    // release.
    make(true);
    button->event(&press);
    kivtest::pumpFor(20);
    EXPECT_TRUE(button->action()->isChecked());
    button->event(&release);
    kivtest::pumpFor(20);
    EXPECT_FALSE(button->action()->isChecked());
}

} // namespace
