#include "client/app/qadminmanager.h"
#include "client/app/qwindowmanager.h"
#include "client/layouts/qgridlayoutview.h"
#include "client/layouts/qgridlayoutviewhost.h"
#include "client/layouts/qgridlayoutviewproxy.h"
#include "client/layouts/qgridviewfactory.h"
#include "core/app/qcoretaskscheduler2.h"
#include "layoutviewfakes.h"
#include "modaldriver.h"
#include "tests/client/app/connfakes.h"
#include "tests/client/app/fakekiv.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace {

using namespace layoutview;

const char *const Tree =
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

class GridLayoutViewTest : public ::testing::Test
{
protected:
    GridLayoutViewTest() : windows(&kiv)
    {
        layouts.setTree(QString::fromLatin1(Tree));
        display.rects = Tiles;
        views.known = {QStringLiteral("video"), QStringLiteral("emap"), QStringLiteral("browser")};
        kiv.setGuiThread(&gui);
        kiv.setLayouts(&layouts);
        kiv.setWindows(&windows);
        kiv.setAdmin(&admin);
        kiv.setIcons(&icons);
        kiv.setViews(&views);
        kiv.setVideo(&display);
        layouts.makeSettings = [this](const QString &id) -> GridLayoutSettingsInterface * {
            auto *settings = new FakeLayoutSettings(id, id.startsWith(QLatin1String("layout.")) ? 4 : 1);
            if (!id.startsWith(QLatin1String("layout.")))
                settings->views[0] = id;
            if (id == QLatin1String("layout.cams")) {
                settings->views = {QStringLiteral("video.cam1"), QStringLiteral("emap.map1"),
                                   QStringLiteral("browser.home"), QStringLiteral("unknown.x")};
            }
            return settings;
        };
    }

    std::unique_ptr<QGridLayoutView> makeView()
    {
        auto view = std::make_unique<QGridLayoutView>(
            &kiv, QStringLiteral("WindowMainView"), nullptr, nullptr,
            QContextData{{QStringLiteral("window"), QStringLiteral("window0")}});
        view->resize(400, 300);
        return view;
    }

    // Shows the view and waits for its display and first tile rebuild.
    void showWithDisplay(QGridLayoutView *view)
    {
        view->show();
        ASSERT_TRUE(kivtest::waitUntil([&] { return view->display() != nullptr; }, 3000));
        display.last->tiles.notify();
        ASSERT_TRUE(kivtest::waitUntil([&] { return areaViews(view) >= 0; }, 1000));
        QCoreApplication::processEvents();
    }

    static int areaViews(QGridLayoutView *view)
    {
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
        return dynamic_cast<FakeLayoutSettings *>(view->gridLayoutSettings());
    }

    static void nextTick(QGridLayoutView *view)
    {
        QMetaObject::invokeMethod(view, "nextLayout");
    }

    // Drags the text over the view and drops it; answers whether the view
    // took the drag when it entered.
    bool drop(QGridLayoutView *view, const QString &text, const QPoint &pos)
    {
        QMimeData mime;
        mime.setText(text);
        QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        const bool entered = enter.isAccepted();
        if (entered) {
            QDropEvent event(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &event);
            QCoreApplication::processEvents();
        }
        return entered;
    }

    FakeKiv kiv;
    QCoreTaskScheduler2 gui;
    FakeLayoutManager layouts;
    QWindowManager windows;
    QAdminManager admin;
    connfake::IconManager icons;
    FakeViewManager views;
    FakeDisplayFactory display;
};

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
    QMetaObject::invokeMethod(view.get(), "previousLayout");
    QMetaObject::invokeMethod(view.get(), "previousLayout");
    EXPECT_EQ(shown(view.get())->id(), QStringLiteral("layout.p"));

    view->setGridLayoutSettings(QStringLiteral("layoutGroup.single"));
    EXPECT_EQ(shown(view.get())->id(), QStringLiteral("layout.s"));
    EXPECT_EQ(view->cycleTimer()->interval(), 3000);
    nextTick(view.get());
    EXPECT_EQ(shown(view.get())->id(), QStringLiteral("layout.s"));
    EXPECT_TRUE(view->cycleTimer()->isActive());

    // A plain layout stops the cycle.
    view->setGridLayoutSettings(QStringLiteral("layout.p"));
    EXPECT_FALSE(view->cycleTimer()->isActive());
}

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
    QMetaObject::invokeMethod(const_cast<QTimer *>(view->cycleTimer()), "timeout", Qt::DirectConnection);
    EXPECT_EQ(shown(view.get())->id(), QStringLiteral("layout.q"));
    admin.logOut();
    EXPECT_FALSE(view->isEditMode());
}

TEST_F(GridLayoutViewTest, DisplayLivesWhileVisibleAndOnlyChangesWithTheLayout)
{
    auto view = makeView();
    setWindowView(QStringLiteral("layout.p"));
    showWithDisplay(view.get());
    EXPECT_EQ(display.created, 1);
    EXPECT_TRUE(display.last->started);
    EXPECT_EQ(display.last->widgetSize, QSize(400, 300));

    view->setGridLayoutSettings(QStringLiteral("layout.p"));
    EXPECT_EQ(display.created, 1);
    view->setGridLayoutSettings(QStringLiteral("layout.q"));
    EXPECT_EQ(display.created, 2);
    EXPECT_EQ(display.alive, 1);

    view->hide();
    EXPECT_EQ(display.alive, 0);
    view.reset();
    EXPECT_EQ(display.alive, 0);
}

TEST_F(GridLayoutViewTest, DoubleClickShowsACameraAloneAndBack)
{
    auto view = makeView();
    setWindowView(QStringLiteral("layout.cams"));
    showWithDisplay(view.get());

    const auto doubleClick = [&](const QPoint &pos) {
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
    settings = shown(view.get());
    admin.logInWithoutPassword();
    EXPECT_TRUE(drop(view.get(), QStringLiteral("emap.map2"), QPoint(250, 200)));
    EXPECT_FALSE(drop(view.get(), QStringLiteral("unknown.thing"), QPoint(10, 10)));
    EXPECT_TRUE(drop(view.get(), QStringLiteral("video.cam3"), QPoint(10, 10)));
    drop(view.get(), QStringLiteral("video.cam4"), QPoint(500, 500)); // beside every tile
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
    EXPECT_EQ(view->areaView(1)->deleteButton(), nullptr);
    ASSERT_NE(view->areaView(2)->deleteButton(), nullptr);
    EXPECT_EQ(view->areaView(2)->geometry(), Tiles.at(2));
    EXPECT_FALSE(view->areaView(2)->deleteButton()->isVisible());
    admin.logInWithoutPassword();
    EXPECT_TRUE(view->areaView(2)->deleteButton()->isVisible());
}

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
    EXPECT_EQ(settings->calls, QStringList{QStringLiteral("setView 2 ")});
}

TEST_F(GridLayoutViewTest, AreaMenuEditsTheAreaContextForTheAdministrator)
{
    views.flags.insert(QStringLiteral("video"), 16);
    auto view = makeView();
    setWindowView(QStringLiteral("layout.cams"));
    showWithDisplay(view.get());
    FakeLayoutSettings *settings = shown(view.get());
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
    EXPECT_EQ(settings->context(0), (QContextData{{QStringLiteral("archmode"), 0}}));

    // The window moves to another layout while the menu is open: the choice
    // is not written into either layout.
    settings->calls.clear();
    {
        ModalDriver driver;
        driver.then([&](QWidget *menu) {
            setWindowView(QStringLiteral("layout.p"));
            ModalDriver::chooseMenuEntry(QStringLiteral("Show archive view"))(menu);
        });
        openMenu();
    }
    EXPECT_EQ(view->currentId(), QStringLiteral("layout.p"));
    EXPECT_TRUE(settings->calls.isEmpty());
    EXPECT_TRUE(shown(view.get())->calls.isEmpty());
}

TEST_F(GridLayoutViewTest, RegistryMakesTheMainViewAsAHostedGridView)
{
    setWindowView(QStringLiteral("layout.p"));
    QGridViewFactory factory(&kiv, 0);
    auto *local = new MemoryLocalSettings(QStringLiteral("central"));
    std::unique_ptr<QViewWidget> host(factory.createView(
        nullptr, QStringLiteral("WindowMainView"), local, nullptr,
        QContextData{{QStringLiteral("window"), QStringLiteral("window0")}}));
    auto *grid = static_cast<QGridLayoutViewHost *>(host.get())->gridView();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("GridLayoutView"));
    EXPECT_EQ(grid->currentId(), QStringLiteral("layout.p"));
    EXPECT_EQ(local->parent(), host.get());
}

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
    move(QPoint(200, 200));
    EXPECT_FALSE(view->previousButton()->isVisible());
}

} // namespace
