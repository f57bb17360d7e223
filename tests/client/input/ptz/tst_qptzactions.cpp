/*
 * Drives the PTZ actions against a recording fake of the PTZ manager and compares the text of the
 * calls they make. Checking a hold action sends a start call with the direction applied to the
 * current speed, and unchecking it sends the same call with zero. The joystick interfaces of the
 * same action classes pass positions straight through instead. The log is shared by all actions of
 * a test, so each comparison has to empty it before the next one. The factories are checked
 * through the XML items they append and the actions they create.
 */
#include "client/input/ptz/qptzcontrolviewaction.h"
#include "client/input/ptz/qptzfocusaction.h"
#include "client/input/ptz/qptzirisaction.h"
#include "client/input/ptz/qptzmoveaction.h"
#include "client/input/ptz/qptzmoveactionfactory.h"
#include "client/input/ptz/qptzpresetaction.h"
#include "client/input/ptz/qptzpresetactionsfactory.h"
#include "client/input/ptz/qptzspeedaction.h"
#include "client/input/ptz/qptzspeedactionfactory.h"
#include "client/input/ptz/qptzzoomaction.h"
#include "core/objects/qvideochannelobserver1.h"
#include "tests/client/input/inputfakes.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

using inputtest::Environment;

// The framework builds a new fixture for each test, so the call log, the speed of 400 and the
// current camera start afresh and tests do not depend on their order.
class PtzActionsTest : public ::testing::Test
{
protected:
    // Returns the calls made since the last look and empties the log. A comparison that left calls
    // behind would see them again in the next one.
    QStringList takeCalls()
    {
        QStringList calls = env.ptz.calls;
        env.ptz.calls.clear();
        return calls;
    }

    Environment env;
};

// Up and right are positive, down and left negative. A diagonal splits the speed over two axes:
// 400 times 0.7071 is 282.84, which is cut to 282, while rounding would give 283.
TEST_F(PtzActionsTest, MoveActionsSendTruncatedSpeedsWhileHeld)
{
    struct Case
    {
        const char *name;
        const char *text;
        QStringList press;
        QString release;
    };
    const Case cases[] = {
        {"up", "Up", {"moveTilt 400"}, "moveTilt 0"},
        {"down", "Down", {"moveTilt -400"}, "moveTilt 0"},
        {"left", "Left", {"movePan -400"}, "movePan 0"},
        {"right", "Right", {"movePan 400"}, "movePan 0"},
        {"up_left", "Up Left", {"move -282 282"}, "move 0 0"},
        {"up_right", "Up Right", {"move 282 282"}, "move 0 0"},
        {"down_left", "Down Left", {"move -282 -282"}, "move 0 0"},
        {"down_right", "Down Right", {"move 282 -282"}, "move 0 0"},
    };
    // A new action is built for each row, because its name fixes direction, text and icon at
    // construction. The icon requests pile up over the rows, so the check looks for the row's own
    // entry and not for an exact list.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPtzMoveAction action(&env.kiv, c.name, {}, nullptr);
        EXPECT_EQ(action.text(), c.text);
        EXPECT_TRUE(action.isCheckable());
        EXPECT_TRUE(action.property("uncheckAfterRelease").toBool());
        EXPECT_TRUE(env.icons.requests.contains(QStringLiteral("%1/0").arg(c.name)));
        action.setChecked(true);
        EXPECT_EQ(takeCalls(), c.press);
        action.setChecked(false);
        EXPECT_EQ(takeCalls(), QStringList{c.release});
    }
}

TEST_F(PtzActionsTest, DiagonalsAtEverySpeedAndMenuClicksToggle)
{
    QPtzMoveAction action(&env.kiv, "down_right", {}, nullptr);
    // At speed 150 a diagonal gives 106.07, cut to 106; at 750 it gives 530.33, cut to 530. The
    // same action serves both rounds, so the speed has to be read at the press.
    for (auto [speed, value] : {std::pair{150, 106}, {750, 530}}) {
        env.ptz.setSpeed(speed);
        action.setChecked(true);
        EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("move %1 -%1").arg(value)});
        action.setChecked(false);
        // Drops the stop call, which would otherwise stand before the move in the next round's
        // comparison.
        takeCalls();
    }
    // A click in a menu toggles: the first starts, the second stops.
    action.trigger();
    action.trigger();
    // The loop left the speed at 750, hence 530 here.
    EXPECT_EQ(takeCalls(), (QStringList{"move 530 -530", "move 0 0"}));
}

TEST_F(PtzActionsTest, ZoomIrisFocusUseDirectionTimesSpeed)
{
    QPtzZoomAction zoomIn(&env.kiv, "zoom_in", {}, nullptr);
    QPtzZoomAction zoomOut(&env.kiv, "zoom_out", {}, nullptr);
    QPtzIrisAction open(&env.kiv, "iris_open", {}, nullptr);
    QPtzIrisAction close(&env.kiv, "iris_close", {}, nullptr);
    QPtzFocusAction nearFocus(&env.kiv, "focus_near", {}, nullptr);
    QPtzFocusAction farFocus(&env.kiv, "focus_far", {}, nullptr);
    // The order of this list is the order of the expected calls. In each pair the first action has
    // the positive direction: in, open and near send 400, while out, close and far send -400. Each
    // release sends 0.
    for (QAction *a : std::initializer_list<QAction *>{&zoomIn, &zoomOut, &open, &close, &nearFocus, &farFocus}) {
        a->setChecked(true);
        a->setChecked(false);
    }
    EXPECT_EQ(takeCalls(), (QStringList{"zoom 400", "zoom 0", "zoom -400", "zoom 0", "moveIris 400",
                                        "moveIris 0", "moveIris -400", "moveIris 0",
                                        "changeFocus 400", "changeFocus 0", "changeFocus -400",
                                        "changeFocus 0"}));
    EXPECT_EQ(zoomOut.text(), "Zoom out");
    EXPECT_EQ(close.text(), "Close iris");
    EXPECT_EQ(farFocus.text(), "Focus far");
}

TEST_F(PtzActionsTest, SpeedActionsChangeEveryHoldActionButNotARunningMove)
{
    QPtzMoveAction left(&env.kiv, "left", {}, nullptr);
    QPtzZoomAction zoom(&env.kiv, "zoom_in", {}, nullptr);
    QPtzSpeedAction fast(&env.kiv, "fast", {}, nullptr);
    EXPECT_EQ(fast.text(), "Fast");
    EXPECT_TRUE(env.icons.requests.contains("speed_fast/0"));
    int announced = 0;
    QObject::connect(&env.ptz, &inputtest::Ptz::speedChanged, [&] { ++announced; });

    // The move has to be running before the speed changes, so that the test can tell the speed of
    // the press from the current one.
    left.setChecked(true);
    fast.trigger();
    EXPECT_EQ(announced, 1);
    // Both actions were built at speed 400 and still report 750, so they follow the manager and
    // keep no copy from their construction.
    EXPECT_EQ(left.speed(), 750);
    EXPECT_EQ(zoom.speed(), 750);
    // Choosing the speed that is already set announces nothing, so the counter stays at 1.
    fast.trigger();
    EXPECT_EQ(announced, 1);
    // The running move keeps its start speed until the next press.
    EXPECT_EQ(takeCalls(), QStringList{"movePan -400"});
    // Only the new press takes up the changed speed: the old move is stopped first, then the next
    // starts at 750.
    left.setChecked(false);
    left.setChecked(true);
    EXPECT_EQ(takeCalls(), (QStringList{"movePan 0", "movePan -750"}));

    QPtzSpeedAction slow(&env.kiv, "slow", {}, nullptr);
    QPtzSpeedAction normal(&env.kiv, "normal", {}, nullptr);
    slow.trigger();
    EXPECT_EQ(env.ptz.speed(), 150);
    normal.trigger();
    EXPECT_EQ(env.ptz.speed(), 400);
}

// A joystick value is not multiplied by the speed: at speed 400 a position of -12 still arrives as
// -12.
TEST_F(PtzActionsTest, JoystickFacesPassPositionsUnchanged)
{
    QPtzMoveAction move(&env.kiv, "JoyPtzMove", {}, nullptr);
    QPtzZoomAction zoom(&env.kiv, "JoyPtzZoom", {}, nullptr);
    QPtzIrisAction iris(&env.kiv, "JoyPtzIris", {}, nullptr);
    QPtzFocusAction focus(&env.kiv, "JoyPtzFocus", {}, nullptr);
    EXPECT_TRUE(move.text().isEmpty());
    // Found by the interface id and by the plain interface name.
    ASSERT_NE(move.qt_metacast("com.tesmo.Kiv.JoystickXyActionInterface/1.0"), nullptr);
    ASSERT_NE(move.qt_metacast("JoystickXyActionInterface"), nullptr);
    ASSERT_NE(zoom.qt_metacast("com.tesmo.Kiv.JoystickActionInterface/1.0"), nullptr);
    // Zoom has a single axis, so asking it for the two-axis interface must give null and not a
    // pointer of the wrong type.
    EXPECT_EQ(zoom.qt_metacast("com.tesmo.Kiv.JoystickXyActionInterface/1.0"), nullptr);

    // qobject_cast finds the interface by the id checked above. The asserts end the test there if
    // move or zoom lacks its interface, before a null pointer is used here.
    qobject_cast<JoystickXyActionInterface *>(&move)->setXyPosition(-12, 34);
    qobject_cast<JoystickActionInterface *>(&zoom)->setAxisPosition(-5);
    qobject_cast<JoystickActionInterface *>(&iris)->setAxisPosition(6);
    qobject_cast<JoystickActionInterface *>(&focus)->setAxisPosition(7);
    // Without a direction a press moves nothing.
    move.setChecked(true);
    zoom.setChecked(true);
    EXPECT_EQ(takeCalls(), (QStringList{"move -12 34", "zoom -5", "moveIris 6", "changeFocus 7"}));
}

TEST_F(PtzActionsTest, PresetActionsNameThemselvesAfterTheCurrentCamera)
{
    // The camera has to exist before a preset name can be set on it below.
    ASSERT_TRUE(env.core.device.addCamera(0, "Dome"));

    // The part before the dot chooses between saving and recalling, the part after it is the
    // preset number. A part that is no number, as in "recall.x", gives preset 0.
    QPtzPresetAction save(&env.kiv, "save.12", {}, nullptr);
    QPtzPresetAction recall(&env.kiv, "recall.3", {}, nullptr);
    QPtzPresetAction odd(&env.kiv, "recall.x", {}, nullptr);
    EXPECT_FALSE(save.isRecall());
    EXPECT_EQ(save.preset(), 12);
    EXPECT_EQ(save.text(), "Save preset 12");
    EXPECT_EQ(recall.text(), "Recall preset 3");
    EXPECT_EQ(odd.preset(), 0);
    EXPECT_TRUE(env.icons.requests.contains("preset_save.12/0"));
    // value(0) yields an invalid size when the icon has no sizes, so a missing icon fails the
    // comparison and does not abort the run.
    EXPECT_EQ(save.icon().availableSizes().value(0), QSize(32, 32));

    // The name is set while no channel is selected. The recall text takes it up once the channel
    // becomes current, without a new action. Preset 12 has no name, so the save text keeps its
    // number.
    env.core.device.camera(0)->setPresetName(3, "Gate");
    env.current.setVideoChannel("video..live..0..tarn.001..0");
    EXPECT_EQ(recall.text(), "Recall Gate");
    EXPECT_EQ(save.text(), "Save preset 12");

    save.trigger();
    recall.trigger();
    EXPECT_EQ(takeCalls(), (QStringList{"savePreset 12", "recallPreset 3"}));
}

TEST_F(PtzActionsTest, FactoriesListTheirItems)
{
    // Lets a factory fill an empty root element and flattens each child to "object|text|icon", so
    // that one string comparison covers the three attributes.
    auto list = [](ActionFactoryInterface &factory) {
        QDomDocument document;
        QDomElement root = document.createElement("item");
        document.appendChild(root);
        factory.appendItems(root);
        QStringList items;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            items.append(e.attribute("object") + "|" + e.attribute("text") + "|" + e.attribute("icon"));
        return items;
    };
    QPtzSpeedActionFactory speed(&env.kiv);
    EXPECT_EQ(list(speed).last(), "PtzSpeed.fast|Fast|speed_fast");
    QPtzMoveActionFactory move(&env.kiv);
    EXPECT_EQ(list(move).value(4), "PtzMove.up_left|Up Left|up_left");
    // The action is created without a parent, so the unique_ptr is its only owner.
    std::unique_ptr<QAction> upLeft(move.createAction(nullptr, "PtzMove.up_left", {}));
    EXPECT_EQ(upLeft->text(), "Up Left");

    QPtzPresetActionsFactory presets(&env.kiv);
    const QStringList all = list(presets);
    // Ten presets, 0 to 9, each give a recall and a save item, which makes 20. All recall items
    // come before the save items, as the first and last entries show.
    EXPECT_EQ(all.size(), 20);
    EXPECT_EQ(all.first(), "PtzPreset.recall.0|Recall preset 0|preset_recall.0");
    EXPECT_EQ(all.last(), "PtzPreset.save.9|Save preset 9|preset_save.9");
    std::unique_ptr<QAction> saved(presets.createAction(nullptr, "PtzPreset.save.4", {}));
    EXPECT_EQ(static_cast<QPtzPresetAction *>(saved.get())->preset(), 4);

    // The "presets" setting limits the list: 3 presets with two items each make 6.
    Environment three({{"presets", "3"}});
    QPtzPresetActionsFactory fewer(&three.kiv);
    EXPECT_EQ(list(fewer).size(), 6);
}

TEST_F(PtzActionsTest, ControlViewActionShowsThePanelWhenThereIsOne)
{
    QPtzControlViewAction action(&env.kiv, "PtzControlViewAction", {}, nullptr);
    EXPECT_EQ(action.text(), "PTZ Control");
    action.trigger(); // no panel: nothing happens

    QWidget panel;
    // The action finds the panel through this property of env.kiv. The value is stored as a
    // QObject pointer, not as a QWidget pointer.
    env.kiv.setProperty("ptzControlView", QVariant::fromValue<QObject *>(&panel));
    action.trigger();
    EXPECT_TRUE(panel.isVisible());
    // The panel is a local and goes before env does. Clearing the property keeps env.kiv from
    // holding a pointer to a destroyed widget.
    env.kiv.setProperty("ptzControlView", QVariant());
}

} // namespace
