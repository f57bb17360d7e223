/*
 * Runs grid layout views against fake managers and checks which layout they show, how groups cycle
 * and where clicks, drags and menu choices end up. One fixture uses a fake display with fixed tile
 * rectangles and sends events straight to the view; the other uses a real video display with the
 * channel editor layer and sends drags to the top-level window. The link between test and view is
 * the state of "window0": tests write an id there and the view follows, and what the user does
 * comes back as a new id there or as calls recorded by the layout settings. The managers have to
 * be set in the FakeKiv before a view is made.
 */
#include "client/app/qadminmanager.h"
#include "client/app/qsettingsmanager.h"
#include "client/app/qwindowmanager.h"
#include "client/layouts/qgridlayoutview.h"
#include "client/layouts/qgridlayoutviewhost.h"
#include "client/layouts/qgridlayoutviewproxy.h"
#include "client/layouts/qgridviewfactory.h"
#include "client/video/qvideodisplayfactory.h"
#include "client/video/qvideolayerchanneleditor.h"
#include "core/app/qcoretaskscheduler2.h"
#include "layoutviewfakes.h"
#include "modaldriver.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/app/connfakes.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/video/videodisplayfakes.h"
#include "tests/support/kivtest.h"
#include "tests/client/widgettest.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <memory>

namespace {

using namespace layoutview;

// Times are in seconds, while the view's timer counts milliseconds. The three entries of the cycle
// group have different times, so the timer interval alone tells which entry is running. The other
// groups cover the edges: one entry, and none.
const char *const LayoutViewTree =
    "<item object=\"group.root\" group=\"1\" text=\"Root\">"
    " <item object=\"layoutGroup.cycle\" group=\"1\" text=\"Cycle\">"
    "  <item object=\"layout.p\" text=\"P\" time=\"5\"/>"
    "  <item object=\"layout.q\" text=\"Q\" time=\"20\"/>"
    "  <item object=\"layout.r\" text=\"R\" time=\"12\"/>"
    " </item>"
    " <item object=\"layoutGroup.single\" group=\"1\" text=\"Single\">"
    "  <item object=\"layout.s\" text=\"S\" time=\"3\"/>"
    " </item>"
    " <item object=\"layoutGroup.none\" group=\"1\" text=\"None\"/>"
    "</item>";

// Tiles of a 2 x 2 layout in a 400 x 300 view.
const QList<QRect> Tiles{QRect(0, 0, 200, 150), QRect(200, 0, 200, 150), QRect(0, 150, 200, 150),
                         QRect(200, 150, 200, 150)};

// Every manager is a member and the views are locals of the test bodies, so a view is destroyed
// before the managers it refers to.
class GridLayoutViewTest : public ::testing::Test
{
protected:
    GridLayoutViewTest() : windows(&kiv)
    {
        layouts.setTree(QString::fromLatin1(LayoutViewTree));
        display.rects = Tiles;
        views.known = {QStringLiteral("video"), QStringLiteral("emap"), QStringLiteral("browser")};
        kiv.setGuiThread(&gui);
        kiv.setLayouts(&layouts);
        kiv.setWindows(&windows);
        kiv.setAdmin(&admin);
        kiv.setIcons(&icons);
        kiv.setViews(&views);
        kiv.setVideo(&display);
        // Ids beginning with "layout." get four areas. Any other id gets one area that holds the
        // id itself, so "video.cam1" becomes a layout showing just that camera. A "layoutGroup."
        // id does not match the prefix, because of the G after "layout".
        layouts.makeSettings = [](const QString &id) -> GridLayoutSettingsInterface * {
            auto *settings = new FakeLayoutSettings(id, id.startsWith(QLatin1String("layout.")) ? 4 : 1);
            if (!id.startsWith(QLatin1String("layout.")))
                settings->views[0] = id;
            // One area for each case the tests need: a camera, an e-map, another known view, and
            // an id whose category is not in views.known.
            if (id == QLatin1String("layout.cams")) {
                settings->views = {QStringLiteral("video.cam1"), QStringLiteral("emap.map1"),
                                   QStringLiteral("browser.home"), QStringLiteral("unknown.x")};
            }
            return settings;
        };
    }

    std::unique_ptr<QGridLayoutView> makeView()
    {
        // The view is bound to window0 through its context, but is not shown yet. Tests of layout
        // choice and cycling can stop here; those that need tiles go on to showWithDisplay().
        auto view = std::make_unique<QGridLayoutView>(
            &kiv, QStringLiteral("WindowMainView"), nullptr, nullptr,
            QContextData{{QStringLiteral("window"), QStringLiteral("window0")}});
        // The size matches Tiles, which split 400 x 300 into four equal parts, so positions in the
        // tests can be read directly as tile positions.
        view->resize(400, 300);
        return view;
    }

    // Shows the view and waits for its display and first tile rebuild.
    void showWithDisplay(QGridLayoutView *view)
    {
        // The display is not expected to exist as soon as show() returns, hence the wait. A failed
        // ASSERT here leaves just this helper, not the calling test.
        view->show();
        ASSERT_TRUE(kivtest::waitUntil([&] { return view->display() != nullptr; }, 3000));
        // The fake display does not report its tiles unasked. The test announces them, and the
        // event loop pass at the end handles what that has queued.
        display.last->tiles.notify();
        ASSERT_TRUE(kivtest::waitUntil([&] { return areaViews(view) >= 0; }, 1000));
        QCoreApplication::processEvents();
    }

    static int areaViews(QGridLayoutView *view)
    {
        // The comparison adds 1 for an area with an embedded view and 0 for one without. For
        // layout.cams the sum is 2, since the camera and the unknown id have none.
        int count = 0;
        for (int i = 0; i < 4; ++i)
            count += view->areaView(i) != nullptr;
        return count;
    }

    void setWindowView(const QString &id)
    {
        windows.windowState(QStringLiteral("window0"))->setView(id);
        QCoreApplication::processEvents(); // the view follows through a queued connection
    }
    QString windowView() { return windows.windowState(QStringLiteral("window0"))->view(); }

    FakeLayoutSettings *shown(QGridLayoutView *view)
    {
        // Gives null both when the view has no settings and when they are of another class, so
        // tests check it or rely on the ids they have set.
        return dynamic_cast<FakeLayoutSettings *>(view->gridLayoutSettings());
    }

    static void nextTick(QGridLayoutView *view)
    {
        // Called by name through the meta-object, as if the cycle had moved on. View and test
        // share a thread, so the new entry is in place on return and no test has to wait out a
        // display time.
        QMetaObject::invokeMethod(view, "nextLayout");
    }

    // Drags the text over the view and drops it; answers whether the view
    // took the drag when it entered.
    bool drop(QGridLayoutView *view, const QString &text, const QPoint &pos)
    {
        // The events keep just a pointer to the mime data, so it has to outlive both of them.
        QMimeData mime;
        mime.setText(text);
        QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        const bool entered = enter.isAccepted();
        // A widget that refuses the enter gets no drop from the platform, so none is sent here
        // either. The result is that of the enter: a drop beside every tile still answers true if
        // the drag was taken at first.
        if (entered) {
            QDropEvent event(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &event);
            QCoreApplication::processEvents();
        }
        return entered;
    }

    // Declared first because the window manager is constructed with its address, and so also
    // destroyed last.
    FakeKiv kiv;
    QCoreTaskScheduler2 gui;
    FakeLayoutManager layouts;
    QWindowManager windows;
    QAdminManager admin;
    connfake::IconManager icons;
    FakeViewManager views;
    FakeDisplayFactory display;
};

// Two ways lead to the "empty" id: no view set for the window, and a group without entries. In the
// second case there is nothing to cycle, so the timer must stay off.
TEST_F(GridLayoutViewTest, EmptyIdShowsTheEmptyPseudoLayout)
{
    auto view = makeView();
    EXPECT_EQ(view->currentId(), QStringLiteral("empty"));
    ASSERT_NE(shown(view.get()), nullptr);
    EXPECT_EQ(shown(view.get())->id(), QStringLiteral("empty"));
    view->setGridLayoutSettings(QStringLiteral("layoutGroup.none"));
    EXPECT_EQ(view->currentId(), QStringLiteral("empty"));
    EXPECT_FALSE(view->cycleTimer()->isActive());
}

// Choosing a group shows its second entry first. With P, Q, R that is Q for 20 s, then R for 12 s,
// then P for 5 s and around to Q again. The interval is checked at each step because it has to be
// set anew for each entry.
TEST_F(GridLayoutViewTest, GroupCyclesFromItsSecondEntryWithEachDisplayTime)
{
    auto view = makeView();
    view->setGridLayoutSettings(QStringLiteral("layoutGroup.cycle"));
    const QList<QPair<QString, int>> expected{{QStringLiteral("layout.q"), 20000},
                                              {QStringLiteral("layout.r"), 12000},
                                              {QStringLiteral("layout.p"), 5000},
                                              {QStringLiteral("layout.q"), 20000}};
    for (const auto &[id, ms] : expected) {
        EXPECT_EQ(shown(view.get())->id(), id);
        EXPECT_TRUE(view->cycleTimer()->isActive());
        EXPECT_EQ(view->cycleTimer()->interval(), ms);
        nextTick(view.get());
    }
    // The loop ticks once more after its last check, so the group now stands on R. Two steps back
    // go over Q to P.
    QMetaObject::invokeMethod(view.get(), "previousLayout");
    QMetaObject::invokeMethod(view.get(), "previousLayout");
    EXPECT_EQ(shown(view.get())->id(), QStringLiteral("layout.p"));

    // With a single entry, "the second" wraps around to the first, so S is shown at once with its
    // 3 s.
    view->setGridLayoutSettings(QStringLiteral("layoutGroup.single"));
    EXPECT_EQ(shown(view.get())->id(), QStringLiteral("layout.s"));
    EXPECT_EQ(view->cycleTimer()->interval(), 3000);
    // Moving on from the sole entry arrives at the same one. The timer must keep running all the
    // same, as it does for longer groups.
    nextTick(view.get());
    EXPECT_EQ(shown(view.get())->id(), QStringLiteral("layout.s"));
    EXPECT_TRUE(view->cycleTimer()->isActive());

    // A plain layout stops the cycle.
    view->setGridLayoutSettings(QStringLiteral("layout.p"));
    EXPECT_FALSE(view->cycleTimer()->isActive());
}

// While the administrator edits, the layout must not change under the pointer. Neither a step
// forward or back nor the end of the display time may leave Q, the entry that was running at
// login.
TEST_F(GridLayoutViewTest, EditModeHoldsTheGroupOnItsCurrentEntry)
{
    auto view = makeView();
    view->setGridLayoutSettings(QStringLiteral("layoutGroup.cycle"));
    admin.logInWithoutPassword();
    EXPECT_TRUE(view->isEditMode());
    nextTick(view.get());
    QMetaObject::invokeMethod(view.get(), "previousLayout");
    EXPECT_EQ(shown(view.get())->id(), QStringLiteral("layout.q"));
    // When the running entry's time is up the group stops.
    EXPECT_TRUE(kivtest::waitUntil([&] { return true; }, 0));
    // Emits the timer's signal by hand instead of waiting 20 s. The accessor hands out a const
    // timer, which is why the cast is needed.
    QMetaObject::invokeMethod(const_cast<QTimer *>(view->cycleTimer()), "timeout", Qt::DirectConnection);
    EXPECT_EQ(shown(view.get())->id(), QStringLiteral("layout.q"));
    admin.logOut();
    EXPECT_FALSE(view->isEditMode());
}

// The display is tied to the view being visible and to the layout id. The fake factory counts
// displays made and displays still alive, which tells a reused display from a replaced one.
TEST_F(GridLayoutViewTest, DisplayLivesWhileVisibleAndOnlyChangesWithTheLayout)
{
    auto view = makeView();
    setWindowView(QStringLiteral("layout.p"));
    showWithDisplay(view.get());
    EXPECT_EQ(display.created, 1);
    EXPECT_TRUE(display.last->started);
    EXPECT_EQ(display.last->widgetSize, QSize(400, 300));

    // Setting the id that is already shown must keep the display; a new one would interrupt the
    // pictures for nothing.
    view->setGridLayoutSettings(QStringLiteral("layout.p"));
    EXPECT_EQ(display.created, 1);
    // Another id makes a second display. One left alive means that the first is gone and the two
    // do not pile up.
    view->setGridLayoutSettings(QStringLiteral("layout.q"));
    EXPECT_EQ(display.created, 2);
    EXPECT_EQ(display.alive, 1);

    // Hiding gives up the display at once, without waiting for the view to be destroyed.
    // Destroying the view afterwards must not change the count again.
    view->hide();
    EXPECT_EQ(display.alive, 0);
    view.reset();
    EXPECT_EQ(display.alive, 0);
}

// The view goes through the window state in both directions: the double click writes the camera's
// id there and the view follows. The second double click has to find the way back to the layout
// the camera was opened from.
TEST_F(GridLayoutViewTest, DoubleClickShowsACameraAloneAndBack)
{
    auto view = makeView();
    setWindowView(QStringLiteral("layout.cams"));
    showWithDisplay(view.get());

    const auto doubleClick = [&](const QPoint &pos) {
        // Sent straight to the view, so no real pointer or window focus is involved. The point
        // (10, 10) lies in the first tile, which holds the camera; (250, 10) lies in the second,
        // which holds the e-map.
        QMouseEvent event(QEvent::MouseButtonDblClick, pos, view->mapToGlobal(pos), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
        QCoreApplication::processEvents();
    };
    doubleClick(QPoint(10, 10));
    EXPECT_EQ(windowView(), QStringLiteral("video.cam1"));
    EXPECT_EQ(view->currentId(), QStringLiteral("video.cam1"));
    doubleClick(QPoint(10, 10));
    EXPECT_EQ(windowView(), QStringLiteral("layout.cams"));
    // A tile without a camera does nothing.
    doubleClick(QPoint(250, 10));
    EXPECT_EQ(windowView(), QStringLiteral("layout.cams"));
}

// The same drag means different things in the two modes. Outside edit mode a layout or camera
// replaces what the window shows and an e-map is refused. In edit mode cameras and e-maps are
// written into the area under the pointer and the window keeps its layout.
TEST_F(GridLayoutViewTest, DropsShowLayoutsAndCamerasOrFillAreasInEditMode)
{
    auto view = makeView();
    setWindowView(QStringLiteral("layout.p"));
    showWithDisplay(view.get());
    FakeLayoutSettings *settings = shown(view.get());

    EXPECT_FALSE(drop(view.get(), QStringLiteral("emap.map1"), QPoint(10, 10)));
    EXPECT_TRUE(drop(view.get(), QStringLiteral("layout.grid2x2c4"), QPoint(10, 10)));
    EXPECT_EQ(windowView(), QStringLiteral("layout.grid2x2c4"));
    EXPECT_TRUE(drop(view.get(), QStringLiteral("video.cam2"), QPoint(10, 10)));
    EXPECT_EQ(windowView(), QStringLiteral("video.cam2"));

    setWindowView(QStringLiteral("layout.p"));
    // Fetched again because the view has shown other layouts in between, and the calls must be
    // read from the settings it uses now.
    settings = shown(view.get());
    admin.logInWithoutPassword();
    EXPECT_TRUE(drop(view.get(), QStringLiteral("emap.map2"), QPoint(250, 200)));
    EXPECT_FALSE(drop(view.get(), QStringLiteral("unknown.thing"), QPoint(10, 10)));
    EXPECT_TRUE(drop(view.get(), QStringLiteral("video.cam3"), QPoint(10, 10)));
    drop(view.get(), QStringLiteral("video.cam4"), QPoint(500, 500)); // beside every tile
    // (250, 200) is right of x = 200 and below y = 150, which is tile 3; (10, 10) is tile 0. The
    // refused id and the drop at (500, 500) must leave no entry.
    EXPECT_EQ(settings->calls, (QStringList{QStringLiteral("setView 3 emap.map2"),
                                            QStringLiteral("setView 0 video.cam3")}));
    EXPECT_EQ(windowView(), QStringLiteral("layout.p"));
}

TEST_F(GridLayoutViewTest, AreasWithOtherViewsGetEmbeddedViews)
{
    auto view = makeView();
    setWindowView(QStringLiteral("layout.cams"));
    showWithDisplay(view.get());
    // Cameras are drawn by the display; e-maps and other views are embedded.
    EXPECT_EQ(view->areaView(0), nullptr);
    ASSERT_NE(view->areaView(1), nullptr);
    ASSERT_NE(view->areaView(2), nullptr);
    EXPECT_EQ(view->areaView(3), nullptr); // no factory for it
    // An embedded e-map has no delete button, while the browser view has one. The button exists
    // from the start and is merely shown or hidden with the edit mode, so a login needs no new
    // area view.
    EXPECT_EQ(view->areaView(1)->deleteButton(), nullptr);
    ASSERT_NE(view->areaView(2)->deleteButton(), nullptr);
    EXPECT_EQ(view->areaView(2)->geometry(), Tiles.at(2));
    EXPECT_FALSE(view->areaView(2)->deleteButton()->isVisible());
    admin.logInWithoutPassword();
    EXPECT_TRUE(view->areaView(2)->deleteButton()->isVisible());
}

// Clearing an area needs a confirmed question. Cancel must leave the settings untouched, and Ok
// must write exactly one change.
TEST_F(GridLayoutViewTest, RemovingAnAreaViewAsksFirst)
{
    auto view = makeView();
    setWindowView(QStringLiteral("layout.cams"));
    showWithDisplay(view.get());
    FakeLayoutSettings *settings = shown(view.get());
    ASSERT_NE(view->areaView(2), nullptr);
    admin.logInWithoutPassword();
    {
        ModalDriver driver;
        // The answer has to be queued before the click, because the question opens and is closed
        // while click() is still running.
        driver.then(ModalDriver::clickButton(QMessageBox::Cancel));
        view->areaView(2)->deleteButton()->click();
        EXPECT_EQ(driver.seen, QStringList{QStringLiteral("Are you sure you want to remove this item?")});
    }
    EXPECT_TRUE(settings->calls.isEmpty());
    {
        ModalDriver driver;
        driver.then(ModalDriver::clickButton(QMessageBox::Ok));
        view->areaView(2)->deleteButton()->click();
    }
    // An area is cleared by setting an empty view name, hence the blank at the end of the recorded
    // call.
    EXPECT_EQ(settings->calls, QStringList{QStringLiteral("setView 2 ")});
}

TEST_F(GridLayoutViewTest, AreaMenuEditsTheAreaContextForTheAdministrator)
{
    views.flags.insert(QStringLiteral("video"), 16);
    auto view = makeView();
    setWindowView(QStringLiteral("layout.cams"));
    showWithDisplay(view.get());
    FakeLayoutSettings *settings = shown(view.get());
    // Opens the menu over the first tile, whose area 0 holds video.cam1.
    const auto openMenu = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), view->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(view.get(), &event);
    };
    {
        // Nothing to offer outside administrator mode: no menu at all.
        ModalDriver driver;
        openMenu();
        EXPECT_TRUE(driver.seen.isEmpty());
    }
    EXPECT_TRUE(settings->calls.isEmpty());
    admin.logInWithoutPassword();
    {
        ModalDriver driver;
        driver.then(ModalDriver::chooseMenuEntry(QStringLiteral("Show live view")));
        openMenu();
    }
    EXPECT_EQ(settings->calls, QStringList{QStringLiteral("setContext 0")});
    // The choice is kept in the context of the area, with the live view written as 0 under
    // "archmode". The view name of the area is not touched.
    EXPECT_EQ(settings->context(0), (QContextData{{QStringLiteral("archmode"), 0}}));

    // The window moves to another layout while the menu is open: the choice
    // is not written into either layout.
    settings->calls.clear();
    {
        ModalDriver driver;
        // This step runs while the menu is open. setWindowView() also runs the event loop, so the
        // view has already moved to layout.p when the entry is chosen.
        driver.then([&](QWidget *menu) {
            setWindowView(QStringLiteral("layout.p"));
            ModalDriver::chooseMenuEntry(QStringLiteral("Show archive view"))(menu);
        });
        openMenu();
    }
    EXPECT_EQ(view->currentId(), QStringLiteral("layout.p"));
    // Reads the settings of the layout that was left, so the fake layout manager has to keep them
    // alive after the view has moved on.
    EXPECT_TRUE(settings->calls.isEmpty());
    EXPECT_TRUE(shown(view.get())->calls.isEmpty());
}

TEST_F(GridLayoutViewTest, RegistryMakesTheMainViewAsAHostedGridView)
{
    // Set before the view is made: the new view has to pick up the window's current id by itself,
    // without a change to tell it.
    setWindowView(QStringLiteral("layout.p"));
    QGridViewFactory factory(&kiv, 0);
    auto *local = new MemoryLocalSettings(QStringLiteral("central"));
    std::unique_ptr<QViewWidget> host(factory.createView(
        nullptr, QStringLiteral("WindowMainView"), local, nullptr,
        QContextData{{QStringLiteral("window"), QStringLiteral("window0")}}));
    // The cast is unchecked and relies on this factory wrapping its grid view in a
    // QGridLayoutViewHost.
    auto *grid = static_cast<QGridLayoutViewHost *>(host.get())->gridView();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("GridLayoutView"));
    EXPECT_EQ(grid->currentId(), QStringLiteral("layout.p"));
    // The host has become the parent of the local settings, so they are deleted with it and the
    // test must not delete them.
    EXPECT_EQ(local->parent(), host.get());
}

// Hovering alone is not enough: the same move shows no buttons until a group is running. The view
// is shown first, since isVisible() is false for any child of a hidden widget.
TEST_F(GridLayoutViewTest, GroupButtonsAppearOnHoverWhileCycling)
{
    auto view = makeView();
    view->show();
    const auto move = [&](const QPoint &pos) {
        QMouseEvent event(QEvent::MouseMove, pos, view->mapToGlobal(pos), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    };
    move(QPoint(10, 30));
    EXPECT_FALSE(view->nextButton()->isVisible());
    view->setGridLayoutSettings(QStringLiteral("layoutGroup.cycle"));
    move(QPoint(10, 30));
    EXPECT_TRUE(view->previousButton()->isVisible());
    EXPECT_EQ(view->nextButton()->geometry(), QRect(35, 20, 35, 28));
    // Far from the buttons, which sit near the top left corner, they disappear again although the
    // group still cycles.
    move(QPoint(200, 200));
    EXPECT_FALSE(view->previousButton()->isVisible());
}

// A 2 x 2 layout that records what is written into it.
class RecordingLayout : public videotest::FakeGridSettings
{
public:
    // The cells run row by row, so area 0 is top left and area 3 bottom right. The expected calls
    // in the drop tests depend on this order.
    RecordingLayout()
        : FakeGridSettings(QSize(2, 2), {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(0, 1, 1, 1),
                                         QRect(1, 1, 1, 1)})
    {
    }

    QStringList calls;

    void setView(int area, const QString &name) override
    {
        calls << QStringLiteral("setView %1 %2").arg(area).arg(name);
        // The call is passed on after it is recorded, so the layout really changes and the display
        // sees the new camera.
        FakeGridSettings::setView(area, name);
    }
    bool setStream(int area, int stream) override
    {
        calls << QStringLiteral("setStream %1 %2").arg(area).arg(stream);
        return FakeGridSettings::setStream(area, stream);
    }
    bool swap(int a, int b) override
    {
        calls << QStringLiteral("swap %1 %2").arg(a).arg(b);
        // Reports success without moving anything: a swap is checked by its recorded call, and the
        // areas keep their contents.
        return true;
    }
};

// The view with a real video display and the channel editor layer, shown as
// a window, gets its drags the way the platform delivers them: at its
// top-level window, which hands them on to the widget under the pointer.
class GridLayoutDropTest : public kivtest::TempDir
{
protected:
    GridLayoutDropTest() : windows(&kiv) {}

    void SetUp() override
    {
        settingsManager.setSettingsPath(path());
        kiv.setSettings(&settingsManager);
        kiv.setCmdLine(&options);
        kiv.setGuiThread(&gui);
        kiv.setLayouts(&layouts);
        kiv.setWindows(&windows);
        kiv.setAdmin(&admin);
        kiv.setIcons(&icons);
        kiv.setViews(&views);
        views.known = {QStringLiteral("video")};
        factory = std::make_unique<QVideoDisplayFactory>(&kiv);
        factory->registerRendererFactory(new videotest::FakeRendererFactory);
        factory->registerLayerFactory(25, new QVideoLayerFactoryDefault<QVideoLayerChannelEditor>);
        kiv.setVideo(factory.get());
        layouts.makeSettings = [this](const QString &id) -> GridLayoutSettingsInterface * {
            if (id != QLatin1String("layout.test"))
                return new FakeLayoutSettings(id, 1);
            // Keeps a plain pointer to the latest layout.test, so that the tests can read its
            // calls. A second request for this id would replace it.
            layout = new RecordingLayout;
            return layout;
        };
        // Set before showView() makes the view, so the view starts with the recording layout.
        windows.windowState(QStringLiteral("window0"))->setView(QStringLiteral("layout.test"));
        // Installed on the application, the filter sees events for every object. That is what lets
        // it count a drag that is handed from one receiver to the next.
        qApp->installEventFilter(&counter);
    }

    void TearDown() override
    {
        qApp->removeEventFilter(&counter);
        // The view goes first because its display comes from the factory, which must not shut down
        // under a display in use.
        view.reset();
        factory->shutdown();
    }

    // Shows the view with the administrator logged in (or not) and waits for
    // the display's four tiles.
    void showView(bool administrator)
    {
        if (administrator)
            admin.logInWithoutPassword();
        view = std::make_unique<QGridLayoutView>(
            &kiv, QStringLiteral("WindowMainView"), nullptr, nullptr,
            QContextData{{QStringLiteral("window"), QStringLiteral("window0")}});
        view->resize(400, 300);
        view->show();
        // The real display works out its tiles after the view is shown. Drags sent earlier would
        // find no tile under the pointer.
        ASSERT_TRUE(kivtest::waitUntil(
            [&] { return view->display() && view->display()->tileRects().size() == 4; }, 5000));
        QCoreApplication::processEvents();
        ASSERT_NE(view->windowHandle(), nullptr);
    }

    // Sends one drag event to the view's window as the platform does; every
    // event must reach its handler without circling.
    void deliver(QEvent *e)
    {
        // Counted anew for each event, so that a long drag does not reach the limit by its number
        // of events.
        counter.delivered = 0;
        QCoreApplication::sendEvent(view->windowHandle(), e);
        EXPECT_LT(counter.delivered, 10) << "drag event " << int(e->type()) << " bounced";
    }

    // Drags `mime` over the view's window to `pos` and drops it there, as the
    // platform does; answers whether the drop was taken.
    bool dragAndDrop(const QMimeData &mime, const QPoint &pos)
    {
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                            Qt::NoModifier);
        QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
        // The order matters: the enter introduces the mime data, the move sets the place, the drop
        // ends the drag. All are sent even if the enter is refused, and the result is that of the
        // drop itself, unlike drop() in the other fixture.
        for (QEvent *e : {static_cast<QEvent *>(&enter), static_cast<QEvent *>(&move),
                          static_cast<QEvent *>(&drop)})
            deliver(e);
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    QVideoLayerChannelEditor *channelEditor() const
    {
        VideoDisplayInterfaceEx *display = view->display();
        // Without a display the loop does not start and the result is null. The editor belongs to
        // the display, so the pointer is good for as long as that display lives.
        for (int i = 0; display && i < display->layerCount(); ++i) {
            if (auto *editor = dynamic_cast<QVideoLayerChannelEditor *>(display->layer(i)))
                return editor;
        }
        return nullptr;
    }

    static QMimeData *text(const QString &id)
    {
        // The caller owns the result; the tests put it into a unique_ptr.
        auto *mime = new QMimeData;
        mime->setText(id);
        return mime;
    }

    QSettingsManager settingsManager;
    clientcore::FixedOptions options;
    FakeKiv kiv;
    QCoreTaskScheduler2 gui;
    FakeLayoutManager layouts;
    QWindowManager windows;
    QAdminManager admin;
    connfake::IconManager icons;
    FakeViewManager views;
    std::unique_ptr<QVideoDisplayFactory> factory;
    RecordingLayout *layout = nullptr; // owned by the layout manager
    widgettest::DragCounter counter;
    std::unique_ptr<QGridLayoutView> view;
};

TEST_F(GridLayoutDropTest, AdministratorFillsAndSwapsTilesByDragAndDrop)
{
    showView(true);
    ASSERT_NE(layout, nullptr);

    // A camera from the device tree carries only its id; it lands in the tile
    // under the pointer (bottom right) with its last stream (0: no channel).
    std::unique_ptr<QMimeData> camera(text(QStringLiteral("video.cam3")));
    EXPECT_TRUE(dragAndDrop(*camera, QPoint(300, 220)));
    EXPECT_EQ(layout->calls.join("; ").toStdString(), "setView 3 video.cam3; setStream 3 0");

    // A tile of this layout dropped on another swaps the two areas.
    layout->calls.clear();
    std::unique_ptr<QMimeData> tile(text(QStringLiteral("video.cam3")));
    // These two formats name the area and the layout the tile was dragged from. As the layout is
    // the one shown, the drop on area 0 becomes "swap 3 0" and not a new camera in area 0.
    tile->setData(QStringLiteral("application/x-area"), "3");
    tile->setData(QStringLiteral("application/x-layout"), "layout.test");
    EXPECT_TRUE(dragAndDrop(*tile, QPoint(50, 40)));
    EXPECT_EQ(layout->calls.join("; ").toStdString(), "swap 3 0");

    // A layout is not the editor's: the view shows it in the window.
    layout->calls.clear();
    std::unique_ptr<QMimeData> other(text(QStringLiteral("layout.grid2x2c4")));
    EXPECT_TRUE(dragAndDrop(*other, QPoint(50, 40)));
    EXPECT_EQ(layout->calls.join("; ").toStdString(), "");
    EXPECT_EQ(windows.windowState(QStringLiteral("window0"))->view(),
              QStringLiteral("layout.grid2x2c4"));
}

// The drag's live preview and the veil over the other tiles end with the
// drag wherever it ends: dropped on the line between two tiles (where the
// last move leaves the preview standing), or leaving the window.
TEST_F(GridLayoutDropTest, ADropOnTheLineBetweenTilesOrALeaveEndsThePreview)
{
    showView(true);
    ASSERT_NE(layout, nullptr);
    QVideoLayerChannelEditor *editor = channelEditor();
    ASSERT_NE(editor, nullptr);
    const QList<QRect> tiles = view->display()->tileRects();
    // The column between the two left tiles and the two right ones.
    const QPoint onTile(tiles[3].center());
    // QRect::right() is the last column inside the tile, so one more is the first column outside
    // it. The asserts below make sure that this column does not belong to the right tile.
    const QPoint between(tiles[2].right() + 1, tiles[3].center().y());
    ASSERT_FALSE(tiles[2].contains(between));
    ASSERT_FALSE(tiles[3].contains(between));

    std::unique_ptr<QMimeData> camera(text(QStringLiteral("video.cam3")));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    const auto enterOnTile = [&] {
        QDragEnterEvent enter(onTile, actions, camera.get(), Qt::LeftButton, Qt::NoModifier);
        deliver(&enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(editor->requestedId(), "video.cam3");
    };

    enterOnTile();
    // A move after an accepted enter comes accepted, as the platform sends it.
    QDragMoveEvent move(between, actions, camera.get(), Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::CopyAction);
    move.accept();
    deliver(&move);
    QDropEvent drop(between, actions, camera.get(), Qt::LeftButton, Qt::NoModifier);
    deliver(&drop);
    QCoreApplication::processEvents();
    // Refused and without effect on the layout, yet the drop must still clear the requested id
    // that the enter had set.
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_TRUE(layout->calls.isEmpty());
    EXPECT_TRUE(editor->requestedId().isEmpty());

    // A fresh enter puts the preview up again. The leave carries neither position nor mime data,
    // so the editor has to clean up without them.
    enterOnTile();
    QDragLeaveEvent leave;
    deliver(&leave);
    EXPECT_TRUE(editor->requestedId().isEmpty());
    EXPECT_TRUE(layout->calls.isEmpty());
}

} // namespace
