/*
 * Tests the PTZ panel in two settings. The first fixture uses fake actions and checks the default
 * layout, what is kept in the settings and when the panel may be resized. The second registers
 * real move and zoom factories and sends mouse and key events through the panel's window, so that
 * a press travels from the window to the button, on to its action and into the recorded PTZ calls.
 * Both build panels on the settings of their environment, and both switch administrator mode
 * through a fake.
 */
#include "client/input/ptz/qptzcontrolview.h"
#include "client/input/ptz/qptzmoveactionfactory.h"
#include "client/input/ptz/qptzzoomactionfactory.h"
#include "tests/client/input/inputfakes.h"
#include "tests/client/layouts/layoutsfakes.h"
#include "tests/client/views/viewsfakes.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Panels in these tests get fake actions, icons and administrator state, so only the layout and
// the settings are under test.
class PtzControlViewTest : public ::testing::Test
{
protected:
    // The services are set before a test can make a panel. The known names are the parts before
    // the first dot in the default button names, such as PtzMove in "PtzMove.up_right".
    PtzControlViewTest()
    {
        env.kiv.setActions(&actions);
        env.kiv.setAdmin(&admin);
        env.kiv.setIcons(&icons);
        actions.known = {QStringLiteral("PtzMove"), QStringLiteral("PtzZoom"),
                         QStringLiteral("PtzPreset")};
        env.connectProfile();
    }

    // Each call asks for new settings objects under the same name. A second panel therefore sees
    // what the first one stored, which the test of size and position relies on.
    std::unique_ptr<QPtzControlView> makePanel()
    {
        return std::make_unique<QPtzControlView>(
            &env.kiv, QString(), env.settings.localSettings(QStringLiteral("PtzControlView")),
            env.settings.globalSettings(QStringLiteral("PtzControlView")), QContextData());
    }

    // Writes one value into the global settings as they would be found at start, so call it before
    // makePanel. The order is validate, lock, write, unlock. If the lock fails, the assert leaves
    // only this helper: the test goes on without the value, but is marked as failed.
    void store(const QString &key, const QVariant &value)
    {
        std::unique_ptr<GlobalSettingsInterface> writer(
            env.settings.globalSettings(QStringLiteral("PtzControlView")));
        writer->validate();
        ASSERT_TRUE(writer->lockForWrite());
        writer->setValue(key, value);
        writer->unlock();
    }

    layoutsdata::Environment env;
    viewstest::Actions actions;
    viewstest::Admin admin;
    viewstest::Icons icons;
};

TEST_F(PtzControlViewTest, AnEmptyPanelHasTheTwentyDefaultButtons)
{
    auto panel = makePanel();
    EXPECT_TRUE(panel->isWindow());
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("PTZ"));
    // A cell is 36 pixels wide and high, so 3 columns and 8 rows give 108 by 288. Of those 24
    // cells the 20 buttons leave 4 free, the ones checked at the end.
    EXPECT_EQ(panel->size(), QSize(108, 288));

    const QList<QWidget *> buttons = panel->buttons();
    // An assert, because the loop uses the button index to read the default lists, where an index
    // past the end would abort the run. It also relies on the buttons coming in the order of those
    // lists.
    ASSERT_EQ(buttons.size(), 20);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const QToolAreaView::ButtonRecord record = panel->record(buttons[i]);
        EXPECT_EQ(record.name, QPtzControlView::defaultTypes().at(i));
        EXPECT_EQ(record.rect, QPtzControlView::defaultRects().at(i));
        EXPECT_EQ(record.style, 0);
        EXPECT_EQ(qobject_cast<QToolButton *>(buttons[i])->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    EXPECT_EQ(panel->record(panel->buttonFor("PtzMove.up_right")).rect, QRect(2, 0, 1, 1));
    EXPECT_EQ(panel->record(panel->buttonFor("PtzPreset.recall.9")).rect, QRect(1, 7, 1, 1));
    // The middle of the cross and three cells of the last row stay empty.
    for (const QRect &empty : {QRect(1, 1, 1, 1), QRect(1, 3, 1, 1), QRect(0, 7, 1, 1),
                               QRect(2, 7, 1, 1)})
        EXPECT_TRUE(panel->isFreeRect(empty));
}

TEST_F(PtzControlViewTest, OneStoredListAloneLoadsNothingAndNoDefaults)
{
    // The defaults belong to a panel with nothing stored. One list without the others is stored
    // data, yet not enough to place a button, so the panel stays empty.
    store(QStringLiteral("types"), QStringList{"PtzMove.up"});
    auto panel = makePanel();
    EXPECT_TRUE(panel->buttons().isEmpty());
}

TEST_F(PtzControlViewTest, SizeAndPositionAreKept)
{
    // Outside administrator mode the size is fixed at 108 by 288, and the resize below would have
    // no effect.
    admin.setLoggedIn(true);
    {
        // The first panel is destroyed at the end of this block, so the second can take its state
        // only from the settings.
        auto panel = makePanel();
        panel->removeToolButton(panel->buttonFor(QStringLiteral("PtzZoom.zoom_in")));
        // 144 by 252 pixels are 4 columns and 7 rows: wider and lower than the default, so neither
        // value can be right by chance.
        panel->resize(144, 252);
        panel->move(200, 150);
        panel->show();
        // The window system may carry out the move later than the call, so the position is polled
        // before the panel goes.
        ASSERT_TRUE(kivtest::waitUntil([&] { return panel->pos() == QPoint(200, 150); }, 10000));
    }
    // The position is read from the local settings, while the size below comes through env.stored.
    std::unique_ptr<LocalSettingsInterface> local(
        env.settings.localSettings(QStringLiteral("PtzControlView")));
    EXPECT_EQ(local->value(QStringLiteral("x")).toInt(), 200);
    EXPECT_EQ(local->value(QStringLiteral("y")).toInt(), 150);
    EXPECT_EQ(env.stored(QStringLiteral("PtzControlView"), QStringLiteral("width")).toInt(), 144);
    EXPECT_EQ(env.stored(QStringLiteral("PtzControlView"), QStringLiteral("height")).toInt(), 252);

    auto again = makePanel();
    EXPECT_EQ(again->size(), QSize(144, 252));
    EXPECT_EQ(again->pos(), QPoint(200, 150));
    // 20 default buttons less the removed one. The stored list replaces the defaults and is not
    // merged with them, or the zoom button would be back.
    EXPECT_EQ(again->buttons().size(), 19);
    EXPECT_EQ(again->buttonFor(QStringLiteral("PtzZoom.zoom_in")), nullptr);
}

TEST_F(PtzControlViewTest, ResizableOnlyInAdministratorMode)
{
    auto panel = makePanel();
    // Equal minimum and maximum sizes are what fixes the panel's size.
    EXPECT_EQ(panel->minimumSize(), QSize(108, 288));
    EXPECT_EQ(panel->maximumSize(), QSize(108, 288));
    admin.setLoggedIn(true);
    EXPECT_EQ(panel->minimumSize(), QSize(0, 0));
    // 16777215 is Qt's largest widget size, which means no upper limit.
    EXPECT_EQ(panel->maximumSize(), QSize(16777215, 16777215));
    admin.setLoggedIn(false);
    // Leaving administrator mode fixes the panel again at the size it has at that moment.
    EXPECT_EQ(panel->maximumSize(), panel->size());
}

// ---- the buttons as the PTZ manager sees them ----

// The real panel with the real PTZ actions; the PTZ manager keeps its calls.
class PtzPanelButtonsTest : public ::testing::Test
{
protected:
    // The category comes first, as both factories are registered under its name. Only move and
    // zoom actions are provided here; the tests press a move button.
    PtzPanelButtonsTest()
    {
        env.kiv.setAdmin(&admin);
        env.actions.addCategory(QStringLiteral("Ptz"), QStringLiteral("PTZ"), QString());
        env.actions.registerFactory(QStringLiteral("PtzMove"), QStringLiteral("Ptz"), QString(),
                                    QString(), new QPtzMoveActionFactory(&env.kiv));
        env.actions.registerFactory(QStringLiteral("PtzZoom"), QStringLiteral("Ptz"), QString(),
                                    QString(), new QPtzZoomActionFactory(&env.kiv));
        env.connectProfile();
    }

    // Waits until the window is on screen, because events are sent to its window handle, which is
    // null until the native window exists. The check is an EXPECT since an ASSERT cannot be used
    // in a function that returns a value.
    std::unique_ptr<QPtzControlView> makePanel()
    {
        auto panel = std::make_unique<QPtzControlView>(
            &env.kiv, QString(), env.settings.localSettings(QStringLiteral("PtzControlView")),
            env.settings.globalSettings(QStringLiteral("PtzControlView")), QContextData());
        panel->show();
        EXPECT_TRUE(kivtest::waitUntil(
            [&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); }, 5000));
        return panel;
    }

    // A left button event at `pos` of a window, which hands it on as it does
    // the window system's: to the widget under the pointer, or to the one
    // that has had the mouse since the press, through the event filters.
    void mouse(QWindow *window, QEvent::Type type, const QPoint &pos)
    {
        // The state is changed before the event is built, as Qt reports the buttons held after the
        // event: a press includes its own button, a release no longer does.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            leftDown = true;
        else if (type == QEvent::MouseButtonRelease)
            leftDown = false;
        // A move names no button that caused it, but still reports the held one. Without that the
        // toolkit would take a drag for plain hovering.
        QMouseEvent event(type, QPointF(pos), QPointF(window->mapToGlobal(pos)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          leftDown ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the calls caused by the event are already in
        // the log for the caller.
        QCoreApplication::sendEvent(window, &event);
    }

    // The window passes keys to its focus widget, so the button needs the focus before this is
    // called.
    static void key(QWindow *window, QEvent::Type type, int key)
    {
        QKeyEvent event(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    }

    // The PTZ calls since the last look.
    QStringList takeCalls() { return std::exchange(env.ptz.calls, {}); }

    inputtest::Environment env;
    viewstest::Admin admin;
    // Kept over all cases of a test, so each case that presses has to end with a release, or the
    // next would start with the button held.
    bool leftDown = false;
};

// Every press of a panel button through the panel's window, as the toolkit
// delivers it (event filters, the mouse grab of the press): the action runs
// from the button's own press to that press's release, or until the pointer,
// the panel's visibility or activation, or administrator mode ends it early.
// In administrator mode the panel takes the press and nothing runs.
TEST_F(PtzPanelButtonsTest, AHeldButtonRunsItsActionOnlyFromItsOwnPressToItsRelease)
{
    // The steps a case is made of; the switch in the loop below turns each into events or state
    // changes.
    enum Step
    {
        Press,
        Release,
        ReleaseOnButton,
        DoubleClick,
        LeaveButton,
        BackOnButton,
        HidePanel,
        ShowPanel,
        Deactivate,
        AdminOn,
        AdminOff,
        SpacePress,
        SpaceRelease,
    };
    struct Case
    {
        const char *name;
        // Each step and the PTZ calls it makes.
        QList<std::pair<Step, QStringList>> steps;
    };
    const QStringList none;
    // The left button at the starting speed of 400. A stop is the same call with 0.
    const QStringList start{QStringLiteral("movePan -400")};
    const QStringList stop{QStringLiteral("movePan 0")};
    // A stop is expected at the step that ends the hold, and the later release must then add
    // nothing. Many cases finish with a full click, which would show a button left checked: its
    // first press would then stop and not start.
    const Case cases[] = {
        {"a click", {{Press, start}, {Release, stop}}},
        {"a click in administrator mode", {{AdminOn, none}, {Press, none}, {Release, none}}},
        {"a double click in administrator mode", {{AdminOn, none}, {DoubleClick, none}}},
        {"pressed in administrator mode, released after it",
         {{AdminOn, none}, {Press, none}, {AdminOff, none}, {Release, none},
          // and the button is not turned round: a click starts and stops
          {Press, start}, {Release, stop}}},
        {"a click in administrator mode, then one after it",
         {{AdminOn, none}, {Press, none}, {Release, none}, {AdminOff, none},
          {Press, start}, {Release, stop}}},
        {"held while administrator mode starts",
         {{Press, start}, {AdminOn, stop}, {Release, none}, {AdminOff, none},
          {Press, start}, {Release, stop}}},
        {"held, the pointer leaves the button and comes back",
         {{Press, start}, {LeaveButton, stop}, {BackOnButton, none}, {Release, none}}},
        {"held while the panel loses the activation",
         {{Press, start}, {Deactivate, stop}, {Release, none}}},
        // The window hands on no release without a press: straight to the button.
        {"a release without a press", {{ReleaseOnButton, none}, {ReleaseOnButton, none}}},
        {"Space pressed and released", {{SpacePress, start}, {SpaceRelease, stop}}},
        // Last: a window shown again is not always given the activation back.
        {"held while the panel hides",
         {{Press, start}, {HidePanel, stop}, {Release, none}, {ShowPanel, none},
          {Press, start}, {Release, stop}}},
    };

    auto panel = makePanel();
    QWidget *left = panel->buttonFor(QStringLiteral("PtzMove.left"));
    ASSERT_NE(left, nullptr);
    QWindow *window = panel->windowHandle();
    ASSERT_NE(window, nullptr);
    // The panel is a top-level widget, so its coordinates are also those of its window.
    const QPoint onButton = left->mapTo(panel.get(), left->rect().center());
    // A free cell of the panel, away from the button.
    const QPoint offButton = QToolAreaView::pixelRect(QRect(1, 1, 1, 1)).center();
    // If a layout change put a button here, leaving the left button would mean entering another,
    // and the case would test something else.
    ASSERT_TRUE(panel->isFreeRect(QRect(1, 1, 1, 1)));
    QWidget elsewhere; // another window of the application
    elsewhere.resize(100, 100);

    // Shown and active; asked again until the window system has mapped it.
    const auto activate = [](QWidget *widget) {
        widget->show();
        return kivtest::waitUntil(
            [widget] {
                if (!widget->isActiveWindow())
                    widget->activateWindow();
                return widget->isActiveWindow();
            },
            5000);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases end in administrator mode, others with the panel inactive. Each case starts
        // from the normal mode and an active panel, and calls made on the way there are dropped.
        admin.setLoggedIn(false);
        ASSERT_TRUE(activate(panel.get()));
        takeCalls();
        for (qsizetype i = 0; i < c.steps.size(); ++i) {
            const auto &[step, calls] = c.steps.at(i);
            switch (step) {
            case Press:
                mouse(window, QEvent::MouseButtonPress, onButton);
                break;
            case Release:
                mouse(window, QEvent::MouseButtonRelease, onButton);
                break;
            case ReleaseOnButton: {
                // Sent to the button itself, so the position is in the button's coordinates and
                // leftDown is not touched.
                const QPoint at = left->rect().center();
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at),
                                    QPointF(left->mapToGlobal(at)), Qt::LeftButton, Qt::NoButton,
                                    Qt::NoModifier);
                QCoreApplication::sendEvent(left, &release);
                break;
            }
            case DoubleClick:
                // Qt reports a double click as press, release, double click, release, with the
                // double click in place of the second press.
                mouse(window, QEvent::MouseButtonPress, onButton);
                mouse(window, QEvent::MouseButtonRelease, onButton);
                mouse(window, QEvent::MouseButtonDblClick, onButton);
                mouse(window, QEvent::MouseButtonRelease, onButton);
                break;
            case LeaveButton:
                // The button is still down, so this is a drag off the button and not a hover.
                mouse(window, QEvent::MouseMove, offButton);
                break;
            case BackOnButton:
                mouse(window, QEvent::MouseMove, onButton);
                break;
            case HidePanel:
                panel->hide();
                break;
            case ShowPanel:
                panel->show();
                // The next press goes through the window, so it has to be on screen again first.
                ASSERT_TRUE(kivtest::waitUntil([&] { return window->isExposed(); }, 5000));
                break;
            case Deactivate:
                // The other window takes the activation and the panel then gets it back, all in
                // one step. The single expected stop thus also shows that regaining the activation
                // does not start the move again.
                ASSERT_TRUE(activate(&elsewhere));
                elsewhere.hide();
                ASSERT_TRUE(activate(panel.get()));
                break;
            case AdminOn:
                admin.setLoggedIn(true);
                break;
            case AdminOff:
                admin.setLoggedIn(false);
                break;
            case SpacePress:
                // Space reaches the button only as the focus widget, and the focus may arrive
                // late, so it is awaited.
                left->setFocus();
                ASSERT_TRUE(kivtest::waitUntil([left] { return left->hasFocus(); }, 5000));
                key(window, QEvent::KeyPress, Qt::Key_Space);
                break;
            case SpaceRelease:
                key(window, QEvent::KeyRelease, Qt::Key_Space);
                break;
            }
            // The lists are joined so that a failure prints readable text; no calls give an empty
            // string. The log is emptied at each step, so a call that comes too late fails the
            // step where it turns up.
            EXPECT_EQ(takeCalls().join(QStringLiteral(", ")), calls.join(QStringLiteral(", ")))
                << "step " << i;
        }
    }
}

} // namespace
