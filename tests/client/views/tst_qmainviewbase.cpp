#include "client/views/qmainarchview.h"
#include "client/views/qmainliveview.h"
#include "client/views/qmainviewpanel.h"
#include "client/views/qmainviewpanelgeometry.h"
#include "client/views/qmainviewpanelitem.h"

#include "tests/client/views/panelfakes.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QRubberBand>
#include <QtWidgets/QToolButton>

namespace {

using panelstest::ProbeView;

// The live view with a pointer of the test's own: test programs share one
// X server, whose real pointer another program may move at any time.
class PointerLiveView : public QMainLiveView
{
public:
    PointerLiveView(KivInterface *application, const QString &id,
                    LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                    const QContextData &contextData)
        : QMainLiveView(application, id, localSettings, globalSettings, contextData)
    {
        setCursorSource([this] { return pointer; });
    }

    QPoint pointer;
};

class MainViewTest : public panelstest::PanelFixture
{
protected:
    template<class View> std::unique_ptr<View> makeView()
    {
        auto view = std::make_unique<View>(&kiv, QStringLiteral("LiveView"), local("liveView"),
                                           global("liveView"), QContextData {{"window", "w0"}});
        view->move(40, 40);
        view->resize(1000, 600);
        view->show();
        EXPECT_TRUE(kivtest::waitUntil([&] { return view->isVisible(); }, 10000));
        return view;
    }

    // The pointer at a point of the view: the view's pointer goes there and
    // the application's move signal is sent as for `widget`.
    void moveTo(QWidget *view, QPoint p, Qt::MouseButtons buttons = Qt::NoButton,
                QWidget *widget = nullptr)
    {
        const QPoint global = view->mapToGlobal(p);
        if (auto *pointerView = dynamic_cast<PointerLiveView *>(view))
            pointerView->pointer = global;
        QWidget *receiver = widget ? widget : view;
        QMouseEvent event(QEvent::MouseMove, receiver->mapFromGlobal(global), global, Qt::NoButton,
                          buttons, Qt::NoModifier);
        emit kiv.mouseMoved(receiver, &event);
    }

    void press(QWidget *view, QPoint p)
    {
        const QPoint global = view->mapToGlobal(p);
        QMouseEvent event(QEvent::MouseButtonPress, p, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        emit kiv.mousePressed(view, &event);
    }

    void release(QWidget *view, QPoint p)
    {
        const QPoint global = view->mapToGlobal(p);
        QMouseEvent event(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        emit kiv.mouseReleased(view, &event);
    }
};

TEST_F(MainViewTest, LiveAndArchiveViewsBuildTheirCentreAndDefaultPanels)
{
    {
        auto live = makeView<QMainLiveView>();
        auto *central = qobject_cast<ProbeView *>(live->centralView());
        ASSERT_NE(central, nullptr);
        EXPECT_EQ(central->viewId(), QStringLiteral("WindowMainView"));
        EXPECT_EQ(central->context().archMode(), 0);
        EXPECT_EQ(central->context().window(), QStringLiteral("w0"));
        EXPECT_EQ(live->leftPanel()->items().size(), 1);
        EXPECT_TRUE(live->leftPanel()->isDocked());
        EXPECT_TRUE(live->rightPanel()->isEmpty());
        EXPECT_TRUE(live->bottomPanel()->isEmpty());
        // Docked left panel at its default width; the centre beside it.
        EXPECT_EQ(live->leftPanel()->geometry(), QRect(0, 0, 260, 600));
        EXPECT_EQ(central->geometry(), QRect(260, 0, 740, 600));
        EXPECT_EQ(live->rightPanel()->geometry().x(), 1000);
        EXPECT_EQ(live->bottomPanel()->geometry().y(), 600);
        // Side panels cover the bottom panel where they meet.
        const QObjectList children = live->children();
        EXPECT_LT(children.indexOf(live->bottomPanel()), children.indexOf(live->leftPanel()));
        EXPECT_LT(children.indexOf(live->bottomPanel()), children.indexOf(live->rightPanel()));
    }
    auto arch = std::make_unique<QMainArchView>(&kiv, QStringLiteral("ArchView"), local("archView"),
                                                global("archView"), QContextData());
    arch->resize(1000, 600);
    arch->show();
    EXPECT_EQ(qobject_cast<ProbeView *>(arch->centralView())->context().archMode(), 1);
    ASSERT_EQ(arch->bottomPanel()->items().size(), 1);
    EXPECT_TRUE(arch->bottomPanel()->isDocked());
    EXPECT_EQ(arch->bottomPanel()->geometry(), QRect(260, 400, 740, 200));
    EXPECT_EQ(arch->centralView()->geometry(), QRect(260, 0, 740, 400));
    // Stored under the view's own profile group.
    EXPECT_TRUE(stored("archView.bottomPanel", "panelDocked").toBool());
}

// Each layout pass stores the panels as it places them. A view made in a
// hidden frame at a child's starting 100 x 30 and handed the automatic-panels
// switch (a tab view made when its tab is first chosen) lays nothing out
// until it has its size.
TEST_F(MainViewTest, LayoutPassesStoreThePanelsOnlyOnceTheViewHasItsSize)
{
    QWidget frame;
    auto *view = new QMainArchView(&kiv, QStringLiteral("ArchView"), local("archView"),
                                   global("archView"), QContextData(), &frame);
    ASSERT_EQ(view->size(), QSize(100, 30));
    const auto storedSize = [&](const char *panel) {
        QWidget probe;
        probe.restoreGeometry(
            stored(QStringLiteral("archView.%1").arg(QLatin1String(panel)), "panelGeometry")
                .toByteArray());
        return probe.size();
    };
    view->setAutoShowPanels(false);
    view->setAutoShowPanels(true);
    EXPECT_EQ(view->leftPanel()->width(), QMainViewPanelGeometry::DefaultPanelWidth);
    EXPECT_EQ(view->bottomPanel()->height(), QMainViewPanelGeometry::DefaultPanelHeight);
    EXPECT_EQ(storedSize("leftPanel").width(), QMainViewPanelGeometry::DefaultPanelWidth);
    EXPECT_EQ(storedSize("bottomPanel").height(), QMainViewPanelGeometry::DefaultPanelHeight);
    EXPECT_FALSE(stored(QStringLiteral("archView.rightPanel"), "hasSettings").toBool());

    frame.resize(1000, 600);
    view->setGeometry(0, 0, 1000, 600);
    frame.show();
    ASSERT_TRUE(kivtest::waitUntil([&] { return view->isVisible(); }, 10000));
    EXPECT_EQ(view->leftPanel()->geometry(), QRect(0, 0, 260, 600));
    EXPECT_EQ(view->bottomPanel()->geometry(), QRect(260, 400, 740, 200));
    EXPECT_EQ(view->rightPanel()->geometry(), QRect(1000, 0, 260, 600));
    EXPECT_EQ(storedSize("leftPanel"), QSize(260, 600));
    EXPECT_EQ(storedSize("bottomPanel"), QSize(740, 200));
    EXPECT_EQ(storedSize("rightPanel"), QSize(260, 600));
    EXPECT_TRUE(stored(QStringLiteral("archView.rightPanel"), "hasSettings").toBool());

    // A view too small for the panels a while: stored as laid out; with room
    // again the panels take their sizes back.
    view->resize(200, 600);
    EXPECT_EQ(view->leftPanel()->width(), 180);
    EXPECT_EQ(storedSize("leftPanel").width(), 180);
    view->resize(1000, 600);
    EXPECT_EQ(view->leftPanel()->width(), 260);
    EXPECT_EQ(storedSize("leftPanel").width(), 260);
}

TEST_F(MainViewTest, FreePanelSlidesInAtTheEdgeAndOutWhenThePointerLeaves)
{
    auto view = makeView<PointerLiveView>();
    QMainViewPanel *left = view->leftPanel();
    QWidget *central = view->centralView();
    left->dockPanel(false);
    // Undocking leaves the panel in view, now over the centre.
    EXPECT_FALSE(left->isPanelHidden());
    EXPECT_EQ(central->geometry(), QRect(0, 0, 1000, 600));

    // Up to 3 pixels beyond the outer edge keeps it.
    moveTo(view.get(), QPoint(-3, 300));
    kivtest::pumpFor(QMainViewBase::HideCheckDelayMs + 200);
    EXPECT_FALSE(left->isPanelHidden());
    moveTo(view.get(), QPoint(400, 300), Qt::NoButton, central);
    ASSERT_TRUE(kivtest::waitUntil([&] { return left->isPanelHidden(); }, 10000));
    ASSERT_TRUE(kivtest::waitUntil([&] { return left->pos() == QPoint(-260, 0); }, 10000));

    // The edge strip brings it back, also near the bottom corner.
    moveTo(view.get(), QPoint(2, 598), Qt::NoButton, central);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !left->isPanelHidden(); }, 10000));
    EXPECT_EQ(left->pos(), QPoint(0, 0));

    // A pointer over a pop-up menu moves no panel.
    QMenu menu;
    moveTo(view.get(), QPoint(500, 300), Qt::NoButton, &menu);
    kivtest::pumpFor(QMainViewBase::HideCheckDelayMs + 200);
    EXPECT_FALSE(left->isPanelHidden());

    // A press into the centre sends free panels out at once.
    press(view.get(), QPoint(100, 300)); // inside the panel: nothing
    EXPECT_FALSE(left->isPanelHidden());
    press(view.get(), QPoint(500, 300));
    EXPECT_TRUE(left->isPanelHidden());
    EXPECT_EQ(left->pos(), QPoint(-260, 0));
    release(view.get(), QPoint(500, 300));

    // Without automatic panels the edge does nothing; the button does.
    view->setAutoShowPanels(false);
    EXPECT_FALSE(view->leftButton()->isHidden());
    EXPECT_TRUE(view->rightButton()->isHidden()); // empty, administrator logged out
    EXPECT_EQ(central->geometry(), QRect(16, 0, 984, 600));
    moveTo(view.get(), QPoint(2, 300), Qt::NoButton, central);
    kivtest::pumpFor(QMainViewPanel::AnimationMs + 100);
    EXPECT_TRUE(left->isPanelHidden());
    view->leftButton()->click();
    ASSERT_TRUE(kivtest::waitUntil([&] { return !left->isPanelHidden(); }, 10000));
    admin.setLoggedIn(true);
    EXPECT_FALSE(view->rightButton()->isHidden());
    EXPECT_EQ(central->geometry(), QRect(16, 0, 968, 584));
}

TEST_F(MainViewTest, DraggingAPanelEdgeKeepsWithinLimits)
{
    auto view = makeView<PointerLiveView>();
    QMainViewPanel *left = view->leftPanel();
    QRubberBand *band = nullptr;
    // Docked: a line follows the pointer; the panel changes on release.
    moveTo(view.get(), QPoint(258, 300));
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                             : Qt::ArrowCursor,
              Qt::SplitHCursor);
    press(view.get(), QPoint(258, 300));
    moveTo(view.get(), QPoint(400, 300), Qt::LeftButton);
    for (QRubberBand *b : view->findChildren<QRubberBand *>()) {
        if (b->isVisible())
            band = b;
    }
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->geometry(), QRect(398, 0, 4, 600));
    EXPECT_EQ(left->width(), 260);
    // Past 90 % of the view (with the right panel's 260) the line stays.
    moveTo(view.get(), QPoint(700, 300), Qt::LeftButton);
    EXPECT_EQ(band->geometry(), QRect(398, 0, 4, 600));
    release(view.get(), QPoint(700, 300));
    EXPECT_FALSE(band->isVisible());
    EXPECT_EQ(left->width(), 400);
    EXPECT_EQ(view->centralView()->geometry(), QRect(400, 0, 600, 600));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Free: the panel follows the pointer at once.
    left->dockPanel(false);
    moveTo(view.get(), QPoint(398, 300));
    press(view.get(), QPoint(398, 300));
    moveTo(view.get(), QPoint(300, 300), Qt::LeftButton);
    EXPECT_EQ(left->geometry(), QRect(0, 0, 300, 600));
    release(view.get(), QPoint(300, 300));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
