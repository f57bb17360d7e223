/*
 * Checks the main frame as a whole: a header with tabs, tool bar and tool areas, and below it one
 * view per tab, made when the tab is first selected. Every test starts with a connected profile
 * and a host widget of 900 by 600. makeFrame() opens the frame in that host, and calling it again
 * replaces the frame, which shows what was stored. Tests of stored lists call storeTabs() first.
 * Menus and questions run their own event loops, so timers are armed before the click or trigger
 * that opens them. The last two tests need only the host and the exit action.
 */
#include "client/views/qmainviewwidget.h"

#include "client/app/qconnectionmanager.h"
#include "client/app/qsettingsmanager.h"
#include "client/views/qballoontooltip.h"
#include "client/views/qkivexitappaction.h"
#include "client/views/qmainviewbase.h"
#include "client/views/qmainviewgeometry.h"
#include "client/views/qmainviewheader.h"
#include "client/views/qmainviewtoolbar.h"
#include "client/views/qtoolareaview.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/views/mainviewfixture.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

namespace {

using mainviewtest::MainViewFixture;

class MainViewWidgetTest : public MainViewFixture
{
protected:
    // The profile must be connected before any frame is made, because the frame's settings are
    // taken from it. A failed connection ends the setup at once and leaves no host.
    void SetUp() override
    {
        MainViewFixture::SetUp();
        ASSERT_TRUE(connectDefault());
        host = std::make_unique<QWidget>();
        host->resize(900, 600);
        host->show();
    }

    void TearDown() override
    {
        // clear() only empties the pointer; the frame is a child of the host and is deleted with
        // it. Both must be gone before the base fixture takes down what they use.
        frame.clear();
        host.reset();
        MainViewFixture::TearDown();
    }

    // The frame as the application window makes it: through the registry,
    // in the group "window.n0" / "MainView" of the connected profile.
    QMainViewWidget *makeFrame()
    {
        // The old frame is destroyed before the new one reads the settings. On the first call the
        // pointer is null and delete does nothing.
        delete frame.data();
        QSettingsManager *settings = kiv()->settings();
        GlobalSettingsInterface *profile = settings->globalSettings(QStringLiteral("window_n0"));
        // The host becomes the owner of both settings objects, so they outlive the frame that uses
        // their child groups. Each call adds a pair, which stays until the host is deleted.
        profile->setParent(host.get());
        LocalSettingsInterface *local = settings->localSettings(QStringLiteral("window_n0"));
        local->setParent(host.get());
        QContextData context;
        context.insert(QStringLiteral("window"), QStringLiteral("window.n0"));
        QViewWidget *view = kiv()->views()->createView(
            host.get(), QStringLiteral("MainView"),
            local->childSettings(QStringLiteral("MainView")),
            profile->childSettings(QStringLiteral("MainView")), context);
        // Stays null if the registry returns nothing or a view of another class, so callers assert
        // the result before they use it.
        frame = qobject_cast<QMainViewWidget *>(view);
        if (frame) {
            // The frame fills the host, and the 900 by 600 pixels are the base of all rectangles
            // expected in the tests.
            frame->setGeometry(host->rect());
            frame->show();
        }
        return frame;
    }

    // Writes the frame's stored tab list while no frame is open.
    void storeTabs(const QStringList &ids)
    {
        // The names window_n0 and MainView must match those in makeFrame(), or the next frame
        // would not find this list.
        std::unique_ptr<GlobalSettingsInterface> window(
            kiv()->settings()->globalSettings(QStringLiteral("window_n0")));
        GlobalSettingsInterface *stored = window->childSettings(QStringLiteral("MainView"));
        stored->validate();
        // The value is written between lock and unlock. A failed lock leaves this helper at once,
        // but the calling test goes on.
        ASSERT_TRUE(stored->lockForWrite());
        stored->setValue(QStringLiteral("mainTabs"), ids);
        stored->unlock();
    }

    // The default tabs this client registers, in the frame's order.
    QStringList registeredDefaults() const
    {
        // Only registered types are taken, so the expectation follows the set of views built into
        // the client instead of assuming all five.
        QStringList ids;
        for (const char *id : {"LiveView", "ArchView", "UserPosView", "UserVcaView", "ConfigView"}) {
            if (kiv()->views()->contains(QString::fromLatin1(id)))
                ids << QString::fromLatin1(id);
        }
        return ids;
    }

    // Parent of the frame and of its settings objects, and the window that the exit action has to
    // close.
    std::unique_ptr<QWidget> host;
    // Becomes null by itself when the host or makeFrame() deletes the frame.
    QPointer<QMainViewWidget> frame;
};

TEST_F(MainViewWidgetTest, NewProfileShowsTheDefaultTabsAndMakesViewsOnFirstSelection)
{
    ASSERT_NE(makeFrame(), nullptr);
    const QStringList ids = frame->tabIds();
    EXPECT_EQ(ids, registeredDefaults());
    // The checks below use the first two tabs; with a third one present, removing or moving tabs
    // is still meaningful for this profile.
    ASSERT_GE(ids.size(), 3);
    // No central-server tabs for a direct-recorder profile.
    EXPECT_FALSE(ids.contains(QStringLiteral("UserDvrView")));
    EXPECT_EQ(frame->tabTexts().first(), kiv()->views()->text(ids.first()));

    // Only the first tab's view exists, below the docked header.
    ASSERT_NE(frame->tabView(ids[0]), nullptr);
    EXPECT_EQ(frame->tabView(ids[1]), nullptr);
    // The header takes 52 pixels, so the view starts at y 52 and is 600 - 52 = 548 high.
    EXPECT_EQ(frame->tabView(ids[0])->geometry(), QRect(0, 52, 900, 548));
    EXPECT_EQ(frame->header()->geometry(), QRect(0, 0, 900, 52));

    frame->setCurrentTab(1);
    QWidget *second = frame->tabView(ids[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(frame->tabView(ids[0])->isVisible());
    EXPECT_EQ(frame->currentTab(), 1);
    // The actions offered by the frame are those of the current view, here the one just made.
    EXPECT_EQ(frame->currentTabActions(), second->actions());
}

TEST_F(MainViewWidgetTest, RemovedTabLosesItsViewAndComesBackAtTheEndWithANewOne)
{
    ASSERT_NE(makeFrame(), nullptr);
    const QString id = frame->tabIds().at(1);
    frame->setCurrentTab(1);
    // A guarded pointer, so that the deletion of the view can be seen after the tab is removed.
    QPointer<QWidget> old = frame->tabView(id);
    ASSERT_TRUE(old);

    frame->removeMainTab(id);
    // No events are processed in between, so the view must be deleted within removeMainTab()
    // itself and not later from the event loop.
    EXPECT_FALSE(old);
    EXPECT_FALSE(frame->tabIds().contains(id));

    frame->appendTab(id);
    EXPECT_EQ(frame->tabIds().last(), id);
    // The returning tab is not selected yet and therefore has no view; the old one is not kept for
    // reuse.
    EXPECT_EQ(frame->tabView(id), nullptr);
    frame->setCurrentTab(int(frame->tabIds().size()) - 1);
    EXPECT_NE(frame->tabView(id), nullptr);

    // Unknown or empty ids hide every view.
    frame->showTab(QStringLiteral("NoSuchView"));
    EXPECT_FALSE(frame->tabView(id)->isVisible());
    // An unregistered id is refused here, whereas the same id read from the stored list is kept as
    // a disabled tab, as the next test shows.
    frame->appendTab(QStringLiteral("NoSuchView"));
    EXPECT_FALSE(frame->tabIds().contains(QStringLiteral("NoSuchView")));

    // A tab added to an empty bar is current and shown at once.
    for (const QString &tab : frame->tabIds())
        frame->removeMainTab(tab);
    // -1 stands for no current tab. With the bar empty, the next tab becomes current without a
    // call to setCurrentTab() and gets its view immediately.
    EXPECT_EQ(frame->currentTab(), -1);
    frame->appendTab(id);
    EXPECT_EQ(frame->currentTab(), 0);
    ASSERT_NE(frame->tabView(id), nullptr);
    EXPECT_TRUE(frame->tabView(id)->isVisible());
}

TEST_F(MainViewWidgetTest, StoredTabOfAMissingTypeStaysDisabledAndIsStoredAgain)
{
    const QString missing = QStringLiteral("NoSuchView");
    // The missing type is put in the middle so that its position can be checked as well as its
    // presence.
    storeTabs({QStringLiteral("ArchView"), missing, QStringLiteral("LiveView")});
    ASSERT_NE(makeFrame(), nullptr);
    EXPECT_EQ(frame->tabIds(), (QStringList{QStringLiteral("ArchView"), missing,
                                            QStringLiteral("LiveView")}));
    QTabBar *bar = frame->header()->tabBar();
    EXPECT_FALSE(bar->isTabEnabled(1));
    // With no registered type to supply a text, the tab shows its id.
    EXPECT_EQ(bar->tabText(1), missing);
    EXPECT_TRUE(bar->isTabEnabled(0));
    EXPECT_NE(frame->tabView(QStringLiteral("ArchView")), nullptr);
    // Selecting the disabled tab has no effect, so index 0 stays current; showTab() makes no view
    // for it either.
    frame->setCurrentTab(1);
    EXPECT_EQ(frame->currentTab(), 0);
    frame->showTab(missing);
    EXPECT_EQ(frame->tabView(missing), nullptr);

    // A move stores the list, the missing type included; a new frame starts
    // on the first tab that can be shown.
    kiv()->admin()->logInWithoutPassword();
    // Turns ArchView, missing, LiveView into missing, ArchView, LiveView. The new frame must then
    // skip the disabled index 0 and start at 1.
    bar->moveTab(0, 1);
    ASSERT_NE(makeFrame(), nullptr);
    const QStringList moved{missing, QStringLiteral("ArchView"), QStringLiteral("LiveView")};
    EXPECT_EQ(frame->tabIds(), moved);
    EXPECT_EQ(frame->currentTab(), 1);
    ASSERT_NE(frame->tabView(QStringLiteral("ArchView")), nullptr);
    EXPECT_TRUE(frame->tabView(QStringLiteral("ArchView"))->isVisible());
    EXPECT_FALSE(frame->header()->tabBar()->isTabEnabled(0));

    // Only missing types stored: disabled tabs, no view, and kept.
    storeTabs({missing});
    ASSERT_NE(makeFrame(), nullptr);
    EXPECT_EQ(frame->tabIds(), QStringList{missing});
    EXPECT_FALSE(frame->header()->tabBar()->isTabEnabled(0));
    EXPECT_EQ(frame->tabView(missing), nullptr);
    // The list is now missing, LiveView; the move exchanges the two and stores them, so the
    // disabled entry survives another save.
    frame->appendTab(QStringLiteral("LiveView"));
    frame->header()->tabBar()->moveTab(1, 0);
    ASSERT_NE(makeFrame(), nullptr);
    EXPECT_EQ(frame->tabIds(), (QStringList{QStringLiteral("LiveView"), missing}));
}

// The automatic-panels switch reaches the tab views that offer it; the others
// (configuration, web browser) are left alone, without a toolkit warning.
TEST_F(MainViewWidgetTest, OpeningEveryTabWithAutomaticPanelsWarnsOfNothing)
{
    QStringList ids = registeredDefaults();
    // The web browser is not one of the default tabs, so it is added to the stored list to be
    // opened with the others.
    if (kiv()->views()->contains(QStringLiteral("WebView")))
        ids << QStringLiteral("WebView");
    storeTabs(ids);
    ASSERT_NE(makeFrame(), nullptr);
    ASSERT_EQ(frame->tabIds(), ids);
    ASSERT_TRUE(ids.contains(QStringLiteral("ConfigView")));

    // The capture starts after the frame is made, so only messages from switching and opening tabs
    // count.
    clientcore::MessageCapture messages;
    // Set before the remaining tabs are opened: the first view exists already and gets the value
    // directly, the others must receive it when they are made in the loop.
    frame->setAutoShowPanels(false);
    for (int i = 0; i < ids.size(); ++i) {
        frame->setCurrentTab(i);
        ASSERT_NE(frame->tabView(ids[i]), nullptr) << qPrintable(ids[i]);
    }
    frame->setAutoShowPanels(true);
    // Lets posted events run, so that warnings raised late are captured too.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.warnings().isEmpty())
        << messages.warnings().join(QLatin1Char('\n')).toStdString();

    // The views that offer the switch got it, in order.
    for (const QString &id : ids) {
        QWidget *view = frame->tabView(id);
        if (auto *mainView = qobject_cast<QMainViewBase *>(view)) {
            EXPECT_TRUE(mainView->automaticPanels()) << qPrintable(id);
        } else if (auto *standIn = qobject_cast<mainviewtest::StandInView *>(view)) {
            EXPECT_EQ(standIn->autoShow, (QList<bool>{false, true})) << qPrintable(id);
        }
    }
}

TEST_F(MainViewWidgetTest, HeaderHoldsTheUserToolAreasWithoutTheirEmptyHint)
{
    if (!kiv()->views()->contains(QStringLiteral("ToolAreaView")))
        GTEST_SKIP() << "the tool area view is not registered";
    ASSERT_NE(makeFrame(), nullptr);
    QMainViewHeader *header = frame->header();
    EXPECT_EQ(header->height(), QMainViewGeometry::HeaderHeight);
    EXPECT_EQ(header->tabBar()->objectName(), QStringLiteral("MainViewTabBar"));
    for (int i = 0; i < 2; ++i) {
        auto *area = qobject_cast<QToolAreaView *>(header->toolArea(i));
        ASSERT_NE(area, nullptr) << i;
        EXPECT_EQ(area->objectName(), QStringLiteral("UsrToolBar"));
        // The area's height is fixed here at 32, less than the header's own.
        EXPECT_EQ(area->height(), 32);
        EXPECT_FALSE(area->showEmptyHint());
        // Each keeps its own group under the header's.
        EXPECT_NE(area->globalSettings(), nullptr);
    }
    // There are two areas, 0 and 1; an index beyond them gives null.
    EXPECT_EQ(header->toolArea(2), nullptr);
}

TEST_F(MainViewWidgetTest, EditMenuUnchecksATabAwayAndChecksItBackAtTheEnd)
{
    ASSERT_NE(makeFrame(), nullptr);
    kiv()->admin()->logInWithoutPassword();
    const QString id = frame->tabIds().at(1);
    // Chooses the menu entry of `id` once the menu runs; reports what it saw.
    const auto choose = [&](bool *sawChecked, QStringList *entries) {
        // The two pointers are copied because they are parameters of `choose`, which has returned
        // by the time the timer fires. The rest is captured by reference and lives as long as the
        // test.
        QTimer::singleShot(0, [&, sawChecked, entries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                entries->append(action->data().toString());
                if (action->data().toString() == id) {
                    *sawChecked = action->isChecked();
                    // Makes the entry the active one, so that the Return key sent after the loop
                    // triggers it as a user would.
                    menu->setActiveAction(action);
                }
            }
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &enter);
        });
    };
    bool checked = false;
    QStringList entries;
    choose(&checked, &entries);
    frame->header()->editButton()->click();
    // The flag starts as false, so true also proves that the timer found the menu and the entry.
    // For the second run it is true beforehand and must come back false.
    EXPECT_TRUE(checked);
    // Every type that may be a main tab is offered, the unregistered ones not.
    for (const QString &tab : registeredDefaults())
        EXPECT_TRUE(entries.contains(tab)) << qPrintable(tab);
    // Unchecking removed the tab; checking it again below appends it at the end, not at its old
    // index 1.
    EXPECT_FALSE(frame->tabIds().contains(id));

    choose(&checked, &entries);
    frame->header()->editButton()->click();
    EXPECT_FALSE(checked);
    EXPECT_EQ(frame->tabIds().last(), id);

    // Both changes were stored: a new frame shows the same order.
    const QStringList order = frame->tabIds();
    ASSERT_NE(makeFrame(), nullptr);
    EXPECT_EQ(frame->tabIds(), order);
}

TEST_F(MainViewWidgetTest, AdministratorModeMakesTabsMovableAndShowsTheEditButton)
{
    ASSERT_NE(makeFrame(), nullptr);
    QMainViewHeader *header = frame->header();
    // The frame starts outside administrator mode, where tabs cannot be dragged and the edit
    // button is hidden; logging out has to restore both.
    EXPECT_FALSE(header->tabBar()->isMovable());
    EXPECT_TRUE(header->editButton()->isHidden());
    kiv()->admin()->logInWithoutPassword();
    EXPECT_TRUE(header->tabBar()->isMovable());
    EXPECT_FALSE(header->editButton()->isHidden());
    kiv()->admin()->logOut();
    EXPECT_FALSE(header->tabBar()->isMovable());
    EXPECT_TRUE(header->editButton()->isHidden());
}

TEST_F(MainViewWidgetTest, FreeHeaderSlidesOutWhenThePointerIsAwayAndBackFromTheTopBand)
{
    ASSERT_NE(makeFrame(), nullptr);
    QMainViewHeader *header = frame->header();
    const QString first = frame->tabIds().first();

    frame->setHeaderDocked(false);
    EXPECT_FALSE(frame->isHeaderDocked());
    // A free header lies over the view, which now uses the whole frame instead of starting at y
    // 52.
    EXPECT_EQ(frame->tabView(first)->geometry(), QRect(0, 0, 900, 600));

    // A docked header ignores everything; so does a free one while the
    // cursor stays within 3 pixels of it.
    const QRect headerGlobal(header->mapToGlobal(QPoint(0, 0)), header->size());
    // bottomRight() is the last pixel of the header, so this point lies 2 pixels past its right
    // edge, still within the tolerance of 3.
    QPoint pointer = headerGlobal.bottomRight() + QPoint(2, 0);
    // Replaces the real cursor position, so the result does not depend on where the mouse is. The
    // lambda reads `pointer` by reference, and later assignments take effect at once.
    frame->setCursorSource([&pointer] { return pointer; });
    QMetaObject::invokeMethod(frame, "hideHeader");
    EXPECT_FALSE(header->isSliding());

    // Pointer away: the header slides out above the frame.
    pointer = headerGlobal.bottomLeft() + QPoint(400, 300);
    QMetaObject::invokeMethod(frame, "hideHeader");
    // The slide needs a running event loop, so the test waits for its end, up to ten seconds,
    // before it checks the position.
    ASSERT_TRUE(kivtest::waitUntil([&] { return header->isHeaderHidden(); }, 10000));
    EXPECT_EQ(header->pos(), QPoint(0, -52));

    // A point below the band does nothing; one in it slides the header in.
    QMetaObject::invokeMethod(frame, "onMouseEvent", Q_ARG(QWidget *, frame.data()),
                              Q_ARG(QPoint, QPoint(300, 9)));
    EXPECT_FALSE(header->isSliding());
    // The band at the top reaches down to y 8 inclusive: 9 was ignored, 8 brings the header back.
    QMetaObject::invokeMethod(frame, "onMouseEvent", Q_ARG(QWidget *, frame.data()),
                              Q_ARG(QPoint, QPoint(300, 8)));
    ASSERT_TRUE(kivtest::waitUntil([&] { return !header->isHeaderHidden(); }, 10000));
    EXPECT_EQ(header->pos(), QPoint(0, 0));

    // Docking stops any hiding and puts the views back below the header.
    QMetaObject::invokeMethod(frame, "hideHeader");
    frame->setHeaderDocked(true);
    EXPECT_FALSE(header->isSliding());
    EXPECT_FALSE(header->isHeaderHidden());
    EXPECT_EQ(frame->tabView(first)->geometry(), QRect(0, 52, 900, 548));
    frame->setCursorSource(nullptr); // `pointer` ends with this scope
}

TEST_F(MainViewWidgetTest, ToolBarDocksTheHeaderAndItsMenuLeavesOutDisabledActions)
{
    ASSERT_NE(makeFrame(), nullptr);
    QMainViewToolBar *bar = frame->header()->toolBar();
    EXPECT_EQ(bar->mainViewWidget(), frame.data());
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(bar->contextAction(i), nullptr) << i;
    // Icons are compared by their pixels, rendered before and after the switch, to prove that the
    // button shows a different picture for each state.
    const QImage docked = bar->dockAction()->icon().pixmap(16).toImage();
    bar->dockAction()->trigger();
    EXPECT_FALSE(frame->isHeaderDocked());
    EXPECT_NE(bar->dockAction()->icon().pixmap(16).toImage(), docked);
    bar->dockAction()->trigger();
    EXPECT_TRUE(frame->isHeaderDocked());

    const QList<QAction *> mainMenu = kiv()->menu()->actions();
    ASSERT_FALSE(mainMenu.isEmpty());
    // An action of the main menu is switched off to see that fillMenu() leaves it out.
    QAction *disabled = mainMenu.first();
    disabled->setEnabled(false);
    QMenu menu;
    bar->fillMenu(&menu);
    const QList<QAction *> entries = menu.actions();
    // The order is part of the check: administrator action first, about action last, everything
    // else between them.
    EXPECT_EQ(entries.first(), bar->adminAction());
    EXPECT_EQ(entries.last(), bar->aboutAction());
    EXPECT_FALSE(entries.contains(disabled));
    // Enabled actions of the current view must be in the menu; a disabled one passes this check
    // either way.
    for (QAction *action : frame->currentTabActions())
        EXPECT_TRUE(entries.contains(action) || !action->isEnabled());
    // The action comes from kiv()->menu() and not from the local menu, so its state is put back.
    disabled->setEnabled(true);
}

TEST_F(MainViewWidgetTest, AdministratorHintShowsOnceAfterANewAddressWasConnected)
{
    ASSERT_NE(makeFrame(), nullptr);
    QMainViewToolBar *bar = frame->header()->toolBar();
    kiv()->admin()->logInWithoutPassword();
    kiv()->admin()->logOut();
    // Pending means not shown yet. A full round of administrator mode does not use up the hint as
    // long as no new address has been connected.
    EXPECT_TRUE(bar->isHintPending()); // no new address

    kiv()->connection()->markNewAddress();
    kiv()->admin()->logInWithoutPassword();
    EXPECT_TRUE(bar->isHintPending()); // only the end of administrator mode
    kiv()->admin()->logOut();
    EXPECT_FALSE(bar->isHintPending());
    EXPECT_TRUE(bar->hintBalloon()->text().contains(QStringLiteral("Enter administrator mode")));
    bar->hintBalloon()->hide();
    // The text is emptied as a probe: if the hint were shown a second time, it would be set again
    // and the last check would fail.
    bar->hintBalloon()->setText(QString());
    kiv()->admin()->logInWithoutPassword();
    kiv()->admin()->logOut();
    EXPECT_TRUE(bar->hintBalloon()->text().isEmpty());
}

TEST_F(MainViewWidgetTest, ExitActionClosesTheApplicationOnlyWhenConfirmed)
{
    QAction *action = kiv()->actions()->createAction(host.get(), QStringLiteral("KivExitApp"), {});
    auto *exit = qobject_cast<QKivExitAppAction *>(action);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("Exit application"));
    int asked = 0;
    // Replaces the question with a function, so no dialog opens. A false answer must leave the
    // application running and the host on the screen.
    exit->setConfirmation([&] {
        ++asked;
        return false;
    });
    exit->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(kiv()->isExiting());
    EXPECT_TRUE(host->isVisible());

    exit->setConfirmation([&] {
        ++asked;
        return true;
    });
    exit->trigger();
    // The count rises by one only, so the second function has replaced the first and each trigger
    // asks once.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(kiv()->isExiting());
    EXPECT_FALSE(host->isVisible());
}

// "Exit" pressed again while its question is open (a key, the control) asks
// nothing new: the open question comes forward and its answer decides.
TEST_F(MainViewWidgetTest, ExitWhileItsQuestionIsOpenBringsThatQuestionForward)
{
    QAction *exit = kiv()->actions()->createAction(host.get(), QStringLiteral("KivExitApp"), {});
    ASSERT_NE(exit, nullptr);
    // Collects the message boxes now on the screen. It is called anew on each tick, so a second
    // question would be noticed.
    const auto questions = [] {
        QList<QMessageBox *> open;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
                open.append(box);
        }
        return open;
    };
    // Holds the question that must come forward and be answered; it becomes null if the box is
    // deleted.
    QPointer<QMessageBox> first;
    QList<qsizetype> counts;
    bool firstActive = false;
    int step = 0;
    int polls = 0;
    // Runs inside the question's own event loop (and inside any second one).
    QTimer poll;
    // A small state machine: each tick does the work of one step and returns, because the test
    // function itself is held up in exit->trigger() until the question is answered.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QList<QMessageBox *> open = questions();
        ++polls;
        switch (step) {
        case 0: // the first question is up: press Exit again, twice
            if (open.isEmpty())
                return;
            first = open.first();
            // Triggered from the event loop and not from this handler: a second question opened
            // here directly would block the handler that has to count it.
            QTimer::singleShot(0, exit, &QAction::trigger);
            ++step;
            return;
        case 1:
            // The first repeated press has been queued since the last tick; one open box here
            // means that it opened no second one.
            counts.append(open.size());
            QTimer::singleShot(0, exit, &QAction::trigger);
            ++step;
            polls = 0;
            return;
        case 2: // the first question comes forward
            counts.append(open.size());
            // A window may become active only some time after the request, so up to 200 ticks of
            // 10 ms, about two seconds, are allowed before the result is taken as it is.
            if (QApplication::activeWindow() != first && polls < 200)
                return;
            firstActive = QApplication::activeWindow() == first;
            ++step;
            // Answer the newest first, so that every question loop ends.
            for (qsizetype i = open.size() - 1; i >= 0; --i)
                open[i]->button(open[i] == first ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            return;
        default:
            return;
        }
    });
    poll.start(10);
    // Returns only when the question is closed; all steps above run during this call.
    exit->trigger();
    poll.stop();
    // Step 3 is reached only after the question was answered, so this rules out a trigger that
    // returned without asking.
    EXPECT_EQ(step, 3);
    ASSERT_GE(counts.size(), 2);
    // The first count follows the first repeated press, the last one the second press; both must
    // find a single open question.
    EXPECT_EQ(counts.first(), 1);
    EXPECT_EQ(counts.last(), 1);
    EXPECT_TRUE(firstActive);
    EXPECT_TRUE(kiv()->isExiting());
    EXPECT_TRUE(questions().isEmpty());
}

} // namespace
