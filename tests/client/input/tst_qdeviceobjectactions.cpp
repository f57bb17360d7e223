/*
 * Tests of menu and toolbar actions that are bound to device objects by a string key. A fake
 * recorder supplies the objects: a test changes it or triggers an action, then looks at the
 * action's icon number, its enabled flag, or the commands that reached the recorder. Changes made
 * on the device reach the actions later through queued notifications, so those checks poll with a
 * time limit. Audio channel and window choices live in the shared environment and are checked
 * directly after the trigger.
 */
#include "client/base/windowstateinterface.h"
#include "client/input/qaudioaction.h"
#include "client/input/qaudiogroupaction.h"
#include "client/input/qinputaction.h"
#include "client/input/qinputactionfactory.h"
#include "client/input/qoutputaction.h"
#include "client/input/qvideoaction.h"
#include "client/views/qxmlcombobox.h"
#include "core/app/qiomanager.h"
#include "core/messaging/qcoremessages.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifinput.h"
#include "core/objects/qinputserviceobserver.h"
#include "core/objects/qoutputserviceobserver.h"
#include "core/objects/qvideochannelobserver1.h"
#include "tests/client/input/inputfakes.h"
#include "tests/core/fakeobjectmanager.h"
#include "tests/support/kivtest.h"
#include "tests/client/views/xmlcombopick.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

using inputtest::Environment;
using inputtest::Icons;

// The last part of a key is the channel number passed to the matching add call in SetUp: input 0,
// output 1, camera 2, audio 0. Changing a number in one place needs the same change in the other.
const QString InputKey = QStringLiteral("input..live..0..tarn.001..0");
const QString OutputKey = QStringLiteral("output..live..0..tarn.001..1");
const QString VideoKey = QStringLiteral("video..live..0..tarn.001..2");
const QString AudioKey = QStringLiteral("audio..live..0..tarn.001..0");

class DeviceObjectActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerCoreMessages(&io);
        env.core.app.services.ioManager = &io;
        // A fatal failure in SetUp skips the test body, so the tests can take these four objects
        // for granted.
        ASSERT_TRUE(device().addInput(0, "Door"));
        ASSERT_TRUE(device().addOutput(1, "Lamp"));
        ASSERT_TRUE(device().addCamera(2, "Gate"));
        ASSERT_TRUE(device().addAudio(0, "Mic"));
        // Compares the key constants with the keys the device really builds; a mismatch would
        // otherwise only show up as actions that never react.
        ASSERT_EQ(device().objectKey("input", 0), InputKey);
        ASSERT_EQ(device().objectKey("audio", 0), AudioKey);
    }

    // Runs queued object notifications on the GUI thread.
    static void deliver() { kivtest::pumpFor(30); }

    // Reads the state number back out of the icon picture, so the tests see what the user would
    // see and not a flag inside the action.
    static int state(const QAction &action) { return Icons::stateOf(action.icon()); }

    kivtest::FakeDevice &device() { return env.core.device; }

    Environment env;
    QIoManager io;
};

TEST_F(DeviceObjectActionsTest, InputBlinksWhileActiveAndIsCommittedOnceInactive)
{
    QInputAction action(&env.kiv, InputKey, {}, nullptr);
    EXPECT_EQ(action.text(), "Door");
    EXPECT_TRUE(action.isEnabled());
    EXPECT_EQ(state(action), 2); // a new input counts as committed
    // A short interval lets both blink phases turn up well within the one-second wait below.
    action.blinkTimer()->setInterval(20);

    device().setInputState(0, true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return action.blinkTimer()->isActive(); }, 1000));
    // It alternates between on and off while active.
    QSet<int> seen;
    // The result of the wait is not needed: the comparison of the set fails both when one phase is
    // missing and when a wrong number such as 3 was seen.
    kivtest::waitUntil([&] {
        seen.insert(state(action));
        return seen.size() == 2;
    }, 1000);
    EXPECT_EQ(seen, (QSet<int>{1, 2}));

    // Still active: triggering does nothing.
    const QIfPtr<IfInput> input = env.core.object<IfInput>(InputKey);
    action.trigger();
    EXPECT_FALSE(input->isAlarmCommitted());

    device().setInputState(0, false);
    // The input is quiet again but its alarm is not yet committed, which has its own icon, 3. Only
    // now does a trigger commit it.
    ASSERT_TRUE(kivtest::waitUntil([&] { return state(action) == 3; }, 1000));
    EXPECT_EQ(state(action), 3);
    EXPECT_FALSE(action.blinkTimer()->isActive() && input->isActive());

    action.trigger();
    EXPECT_TRUE(input->isAlarmCommitted());
    // The commit flag is set within the trigger, while the icon follows by notification and has to
    // be waited for.
    ASSERT_TRUE(kivtest::waitUntil([&] { return state(action) == 2; }, 1000));
}

TEST_F(DeviceObjectActionsTest, OutputTriggerAsksForTheOppositeStateAndWaitsForTheReport)
{
    device().setOutputAnswer(true, false); // the switch is reported by the test
    QOutputAction action(&env.kiv, OutputKey, {}, nullptr);
    EXPECT_EQ(state(action), 2);
    action.trigger();
    // The command is carried out asynchronously; the list is complete only once nothing is
    // pending.
    ASSERT_TRUE(device().waitForPending());
    const auto first = device().commands();
    ASSERT_EQ(first.size(), 1u);
    const QIfPtr<IfSetOutput> sent = QIfPtr<IfSetOutput>::query(first.front().item.get());
    ASSERT_TRUE(sent);
    EXPECT_TRUE(static_cast<QSetOutputRequest *>(sent->request())->on);
    // The icon changes only when the recorder reports the output on.
    deliver();
    // Still 2 after the queued notifications have run: sending the request alone must not switch
    // the icon.
    EXPECT_EQ(state(action), 2);
    device().setOutputState(1, true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return state(action) == 1; }, 1000));
    // The output is now reported on, so the same trigger has to ask for off. The newest command is
    // the last one in the list.
    action.trigger();
    ASSERT_TRUE(device().waitForPending());
    const QIfPtr<IfSetOutput> second = QIfPtr<IfSetOutput>::query(device().commands().back().item.get());
    EXPECT_FALSE(static_cast<QSetOutputRequest *>(second->request())->on);

    device().output(1)->setName("Siren");
    ASSERT_TRUE(kivtest::waitUntil([&] { return action.text() == "Siren"; }, 1000));
}

TEST_F(DeviceObjectActionsTest, DisconnectedObjectsShowTheThirdIconAndComeBack)
{
    QInputAction in(&env.kiv, InputKey, {}, nullptr);
    QOutputAction out(&env.kiv, OutputKey, {}, nullptr);
    QVideoAction camera(&env.kiv, VideoKey, {}, nullptr);
    QAudioAction sound(&env.kiv, AudioKey, {}, nullptr);
    const std::initializer_list<QAction *> actions{&in, &out, &camera, &sound};

    device().setConnected(false);
    // Waits for all four actions before reading icons, as one that has not been notified yet would
    // still show its connected state.
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return std::all_of(actions.begin(), actions.end(), [](QAction *a) { return !a->isEnabled(); });
    }, 1000));
    for (QAction *a : actions)
        EXPECT_EQ(state(*a), 3) << a->text().toStdString();

    device().setConnected(true);
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return std::all_of(actions.begin(), actions.end(), [](QAction *a) { return a->isEnabled(); });
    }, 1000));
    // The camera is left out because its icon cannot tell the two cases apart: with its flag unset
    // and type 0 it shows 3 while connected too.
    EXPECT_EQ(state(in), 2);
    EXPECT_EQ(state(out), 2);
    EXPECT_EQ(state(sound), 2);
}

TEST_F(DeviceObjectActionsTest, UnknownObjectLeavesTheActionDisabled)
{
    // A registry that has none of the objects (the core's own makes a
    // disconnected proxy for any key of a known type).
    kivtest::FakeObjectManager none;
    // The actions look up their object through this pointer, so it is swapped before they are
    // built.
    env.core.app.services.objectManager = &none;
    QInputAction in(&env.kiv, "input..live..0..tarn.009..0", {}, nullptr);
    QOutputAction out(&env.kiv, "output..live..0..tarn.009..0", {}, nullptr);
    QVideoAction camera(&env.kiv, "video..live..0..tarn.009..0", {}, nullptr);
    EXPECT_FALSE(in.isEnabled());
    EXPECT_FALSE(out.isEnabled());
    EXPECT_FALSE(camera.isEnabled());
    out.trigger();
    // Waiting first gives a wrongly sent command time to arrive, so the empty list proves that the
    // trigger sent nothing.
    ASSERT_TRUE(device().waitForPending());
    EXPECT_TRUE(device().commands().empty());
    // The audio action still shows whether it is the current channel.
    QAudioAction sound(&env.kiv, "audio..live..0..tarn.009..0", {}, nullptr);
    EXPECT_FALSE(sound.isEnabled());
    // 2 stands for "not the current channel", although the action is disabled; the disconnected
    // audio action in the test above shows 3.
    EXPECT_EQ(state(sound), 2);
    // The environment outlives this body, so it must not keep a pointer to the local registry.
    env.core.app.services.objectManager = &env.core.objects;
}

TEST_F(DeviceObjectActionsTest, CameraStateIconsAndWindowChoice)
{
    QVideoAction current(&env.kiv, VideoKey, {}, nullptr);
    // The "window" entry ties this action to one window; without it the action uses whichever
    // window is current when it is triggered.
    QVideoAction bound(&env.kiv, VideoKey, {{"window", "window.n2"}}, nullptr);
    EXPECT_EQ(bound.window(), "window.n2");
    EXPECT_EQ(state(current), 3); // flag not set, type 0
    device().camera(2)->setStateBitB(true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return state(current) == 2; }, 1000));
    current.blinkTimer()->setInterval(20);
    device().camera(2)->setStateBitA(1); // the camera type
    ASSERT_TRUE(kivtest::waitUntil([&] { return current.blinkTimer()->isActive(); }, 1000));

    env.windows.setCurrent("window.n1");
    current.trigger();
    // Window n1 is current, yet the bound action must put the camera into n2 and leave the choice
    // of n1 alone.
    bound.trigger();
    EXPECT_EQ(env.windows.windowState("window.n1")->view(), VideoKey);
    EXPECT_EQ(env.windows.windowState("window.n2")->view(), VideoKey);
}

TEST_F(DeviceObjectActionsTest, AudioActionSelectsAndClearsItsChannel)
{
    QAudioAction action(&env.kiv, AudioKey, {}, nullptr);
    EXPECT_EQ(state(action), 2);
    // Triggering toggles: the first trigger makes this key the current channel, the second one
    // clears it. The icon changes within the call, so no wait is needed.
    action.trigger();
    EXPECT_EQ(env.current.audioChannel(), AudioKey);
    EXPECT_EQ(state(action), 1);
    action.trigger();
    EXPECT_EQ(env.current.audioChannel(), "");
    EXPECT_EQ(state(action), 2);
}

TEST_F(DeviceObjectActionsTest, AudioGroupBoxesFollowTheCurrentChannel)
{
    env.connection.state = ConnectionState::Connected;

    QAudioGroupAction action(&env.kiv, "audioGroup", {}, nullptr);
    QWidget host;
    QWidget *widget = action.requestWidget(&host);
    auto *box = qobject_cast<QXmlComboBox *>(widget);
    ASSERT_NE(box, nullptr);
    // The box has an entry for the group itself, under the action's own id, which stands for no
    // channel being selected.
    EXPECT_EQ(box->selectedObject(), "audioGroup");

    env.current.setAudioChannel(AudioKey);
    EXPECT_EQ(box->selectedObject(), AudioKey);
    action.trigger();
    EXPECT_EQ(env.current.audioChannel(), "");
    EXPECT_EQ(box->selectedObject(), "audioGroup");

    // Picking in the box sets the current channel at once; the root entry
    // clears it.
    host.show();
    // The picks below send real mouse and key input to the popup, which needs a visible box.
    ASSERT_TRUE(kivtest::waitUntil([&] { return box->isVisible(); }, 5000));
    for (const viewstest::PickBy by : {viewstest::PickBy::Mouse, viewstest::PickBy::Keys}) {
        SCOPED_TRACE(viewstest::pickByName(by));
        // A fatal failure inside the helper only returns from the helper; the macro makes it end
        // the test as well.
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(box, AudioKey, by));
        EXPECT_EQ(env.current.audioChannel(), AudioKey);
        ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(box, "audioGroup", by));
        EXPECT_EQ(env.current.audioChannel(), "");
        EXPECT_EQ(box->selectedObject(), "audioGroup");
    }
    // A selection made from code must reach the current channel just as a pick by the user does.
    box->setSelectedObject(AudioKey);
    EXPECT_EQ(env.current.audioChannel(), AudioKey);
    box->setSelectedObject("audioGroup");
    EXPECT_EQ(env.current.audioChannel(), "");
    EXPECT_EQ(box->selectedObject(), "audioGroup");
}

TEST_F(DeviceObjectActionsTest, InputFactoryListsTheInputsOfConnectedDevices)
{
    QInputActionFactory factory(&env.kiv);
    QDomDocument document;
    QDomElement root = document.createElement("item");
    document.appendChild(root);
    factory.appendItems(root);
    const QDomNodeList items = root.elementsByTagName("item");
    QStringList objects;
    for (int i = 0; i < items.size(); ++i)
        objects.append(items.at(i).toElement().attribute("object"));
    EXPECT_TRUE(objects.contains(InputKey));
    // The action gets no parent, so the test has to delete it.
    std::unique_ptr<QAction> action(factory.createAction(nullptr, InputKey, {}));
    EXPECT_EQ(static_cast<QInputAction *>(action.get())->objectKey(), InputKey);
}

} // namespace
