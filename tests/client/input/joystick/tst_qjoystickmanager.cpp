/*
 * Tests how QJoystickManager binds joystick inputs to named actions, passes events on to them and
 * keeps the bindings in the local settings file. A fake joystick emits a signal, the manager looks
 * up the action bound to that input, and the test reads the effect from the action, the shared log
 * or the collected messages. Bindings are made as soon as a joystick is added, but its events get
 * through only after enableJoysticks().
 */
#include "client/input/joystick/qjoystickmanager.h"
#include "tests/client/input/inputfakes.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

namespace {

using inputtest::AxisAction;
using inputtest::Environment;
using inputtest::Joystick;
using inputtest::XyAction;

class JoystickManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The part of an action name before the dot picks the factory, so "Hold.up" is made by
        // "Hold". The factories have to exist before a joystick is added, because adding it
        // already creates the actions for its default bindings.
        env.addHoldFactory(QStringLiteral("Hold"));
        env.addPlainFactory(QStringLiteral("Plain"));
        env.addToggleFactory(QStringLiteral("Toggle"));
        env.addFactory(QStringLiteral("Xy"), [](QObject *parent, const QString &name) {
            return new XyAction(name, parent);
        });
        env.addFactory(QStringLiteral("Axis"), [](QObject *parent, const QString &name) {
            return new AxisAction(name, parent);
        });
        manager.loadSettings();
    }

    // Makes a joystick on the heap, since a successful addJoystick() hands it to the manager,
    // which deletes it on removal. Only the x/y pair, axis 2 and button 0 have defaults; other
    // inputs give an empty name.
    Joystick *stick(const QString &id)
    {
        auto *joystick = new Joystick(id, &log);
        joystick->defaultXy = QStringLiteral("Xy.move");
        joystick->defaultAxes.insert(2, QStringLiteral("Axis.zoom"));
        joystick->defaultButtons.insert(0, QStringLiteral("Hold.up"));
        return joystick;
    }

    template <class T>
    T *actionNamed(const QString &name)
    {
        // Works because the factories use the full action name as the text and the manager is the
        // parent of the actions. With T = QAction it finds the subclasses too; a deleted or never
        // created action gives null.
        const auto actions = manager.findChildren<T *>();
        for (T *action : actions)
            if (action->text() == name)
                return action;
        return nullptr;
    }

    // Reads the settings file instead of asking the manager, so a test can tell a saved binding
    // from one held only in memory.
    QVariant stored(const QString &id, const QString &key)
    {
        return env.local(QStringLiteral("joystickManager.") + id, key);
    }

    // The order of these members matters: manager is destroyed first, while the environment it
    // points to and the log that joystick destructors append to still exist.
    Environment env;
    QStringList log;
    QJoystickManager manager{&env.kiv};
};

TEST_F(JoystickManagerTest, JoystickAddedWhileDisconnectedStartsSilentlyOnConnection)
{
    QStringList added;
    QObject::connect(&manager, &QJoystickManager::joystickAdded, [&](const QString &id) { added.append(id); });
    ASSERT_TRUE(manager.addJoystick(stick("j1"), true));
    EXPECT_EQ(added, QStringList{"j1"});
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(env.messages.shown.isEmpty());

    manager.enableJoysticks();
    EXPECT_EQ(log, QStringList{"j1 start"});
    EXPECT_TRUE(env.messages.shown.isEmpty());

    // Joysticks are enabled by now, so the same call that was silent for j1 starts j2 at once and
    // announces it.
    ASSERT_TRUE(manager.addJoystick(stick("j2"), true));
    EXPECT_EQ(env.messages.shown, QStringList{"'Stick j2' plugged in."});
    EXPECT_EQ(log.last(), "j2 start");

    manager.disableJoysticks();
    // mid(2) skips the two start entries.
    EXPECT_EQ(log.mid(2), (QStringList{"j1 stop", "j2 stop"}));

    // Null and repeated ids are refused; the refused joystick stays the caller's.
    EXPECT_FALSE(manager.addJoystick(nullptr, false));
    // This one lives on the stack, so a manager that took ownership of it would delete an object
    // that was never allocated with new.
    Joystick duplicate("j1", &log);
    EXPECT_FALSE(manager.addJoystick(&duplicate, false));
    EXPECT_EQ(manager.joystickIds(), (QStringList{"j1", "j2"}));
}

TEST_F(JoystickManagerTest, DefaultsBindAndEventsReachTheirActions)
{
    ASSERT_TRUE(manager.addJoystick(stick("j1"), false));
    EXPECT_EQ(manager.xyAction("j1"), "Xy.move");
    EXPECT_EQ(manager.axisAction("j1", 2), "Axis.zoom");
    EXPECT_EQ(manager.buttonAction("j1", 0), "Hold.up");
    EXPECT_EQ(manager.buttonAction("j1", 1), "");

    Joystick *joystick = static_cast<Joystick *>(manager.joystick("j1"));
    auto *xy = actionNamed<XyAction>("Xy.move");
    auto *zoom = actionNamed<AxisAction>("Axis.zoom");
    auto *hold = actionNamed<QAction>("Hold.up");
    ASSERT_TRUE(xy && zoom && hold);

    // Disabled: nothing reaches the actions.
    joystick->moveXy(5, 6);
    joystick->press(0, true);
    EXPECT_TRUE(xy->positions.isEmpty());
    EXPECT_FALSE(hold->isChecked());

    manager.enableJoysticks();
    joystick->moveXy(-30, 40);
    joystick->moveAxis(2, 77);
    // A single entry also shows that the move to (5, 6) was dropped while disabled, not queued and
    // delivered on enabling.
    EXPECT_EQ(xy->positions, QList<QPoint>{QPoint(-30, 40)});
    EXPECT_EQ(zoom->positions, QList<int>{77});

    // A press-and-hold action runs while the button is held.
    joystick->press(0, true);
    EXPECT_TRUE(hold->isChecked());
    joystick->press(0, false);
    EXPECT_FALSE(hold->isChecked());

    // Unknown ids and button numbers are ignored.
    manager.buttonStateChanged("other", 0, true);
    manager.buttonStateChanged("j1", 32, true);
    manager.buttonStateChanged("j1", -1, true);
    EXPECT_FALSE(hold->isChecked());
}

TEST_F(JoystickManagerTest, ButtonsTriggerOrToggleOnPressOnly)
{
    ASSERT_TRUE(manager.addJoystick(stick("j1"), false));
    manager.enableJoysticks();
    ASSERT_TRUE(manager.setButtonAction("j1", 3, "Plain.x"));
    ASSERT_TRUE(manager.setButtonAction("j1", 4, "Toggle.y"));
    auto *plain = actionNamed<QAction>("Plain.x");
    auto *toggle = actionNamed<QAction>("Toggle.y");
    ASSERT_TRUE(plain && toggle);
    int triggered = 0;
    QObject::connect(plain, &QAction::triggered, [&] { ++triggered; });

    Joystick *joystick = static_cast<Joystick *>(manager.joystick("j1"));
    joystick->press(3, true);
    joystick->press(3, false);
    joystick->press(3, true);
    // Press, release, press gives two triggers, as the release counts for nothing. The toggle
    // likewise stays checked through its release and is unchecked by the second press.
    EXPECT_EQ(triggered, 2);
    joystick->press(4, true);
    joystick->press(4, false);
    EXPECT_TRUE(toggle->isChecked());
    joystick->press(4, true);
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(JoystickManagerTest, SettersRefuseBadBindingsAndSaveGoodOnes)
{
    ASSERT_TRUE(manager.addJoystick(stick("j1"), false));
    manager.enableJoysticks();

    ASSERT_TRUE(manager.setButtonAction("j1", 5, "Plain.a"));
    // Nothing waits between the setter and this read, so the setter must have written the file by
    // the time it returns.
    EXPECT_EQ(stored("j1", "button5").toString(), "Plain.a");
    // Every key is written, empty ones included.
    EXPECT_EQ(stored("j1", "button31").toString(), "");
    EXPECT_EQ(stored("j1", "axis5").toString(), "");
    EXPECT_EQ(stored("j1", "xyAxis").toString(), "Xy.move");

    // No factory answers to this name. A refused binding must leave the earlier one untouched,
    // both in memory and in the file.
    EXPECT_FALSE(manager.setButtonAction("j1", 5, "Nobody.knows"));
    EXPECT_EQ(manager.buttonAction("j1", 5), "Plain.a");
    EXPECT_EQ(stored("j1", "button5").toString(), "Plain.a");
    EXPECT_FALSE(manager.setButtonAction("j1", 32, "Plain.a"));
    EXPECT_FALSE(manager.setButtonAction("j9", 1, "Plain.a"));
    // Axes run from 0 to 5. The "Axis" factory exists, so it is the number that gets this refused.
    EXPECT_FALSE(manager.setAxisAction("j1", 6, "Axis.a"));

    // The x/y pair and the axes need their joystick faces.
    EXPECT_FALSE(manager.setXyAction("j1", "Plain.a"));
    EXPECT_FALSE(manager.setXyAction("j1", "Axis.a"));
    EXPECT_FALSE(manager.setAxisAction("j1", 2, "Xy.a"));
    EXPECT_EQ(manager.xyAction("j1"), "Xy.move");
    EXPECT_EQ(manager.axisAction("j1", 2), "Axis.zoom");

    // Axis 1 binds, is saved and acts like any other axis; unbound axis 0
    // reaches nothing.
    ASSERT_TRUE(manager.setAxisAction("j1", 1, "Axis.tilt"));
    EXPECT_EQ(stored("j1", "axis1").toString(), "Axis.tilt");
    auto *tilt = actionNamed<AxisAction>("Axis.tilt");
    ASSERT_NE(tilt, nullptr);
    static_cast<Joystick *>(manager.joystick("j1"))->moveAxis(1, 10);
    static_cast<Joystick *>(manager.joystick("j1"))->moveAxis(0, 20);
    EXPECT_EQ(tilt->positions, QList<int>{10});

    // An empty name clears the binding and deletes the action.
    QPointer<QAction> zoom = actionNamed<QAction>("Axis.zoom");
    ASSERT_TRUE(manager.setAxisAction("j1", 2, ""));
    EXPECT_TRUE(zoom.isNull());
    EXPECT_EQ(stored("j1", "axis2").toString(), "");
}

TEST_F(JoystickManagerTest, RemovingDeletesJoystickAndActionsAndStoredBindingsComeBack)
{
    ASSERT_TRUE(manager.addJoystick(stick("j1"), false));
    ASSERT_TRUE(manager.setButtonAction("j1", 7, "Plain.b"));
    ASSERT_TRUE(manager.setXyAction("j1", ""));
    QPointer<QAction> plain = actionNamed<QAction>("Plain.b");
    QPointer<QAction> zoom = actionNamed<QAction>("Axis.zoom");
    manager.enableJoysticks();
    // Drops the start entry, leaving only what the removal writes: stop first, then deletion.
    log.clear();

    QStringList deleted;
    QObject::connect(&manager, &QJoystickManager::joystickDelete, [&](const QString &id) { deleted.append(id); });
    EXPECT_TRUE(manager.removeJoystick("j1", true));
    EXPECT_FALSE(manager.removeJoystick("j1", true));
    EXPECT_EQ(deleted, QStringList{"j1"});
    EXPECT_EQ(log, (QStringList{"j1 stop", "j1 deleted"}));
    EXPECT_EQ(env.messages.shown, QStringList{"'Stick j1' removed."});
    EXPECT_TRUE(plain.isNull());
    EXPECT_TRUE(zoom.isNull());
    EXPECT_EQ(manager.joystick("j1"), nullptr);

    // A new joystick object with the same id picks up the stored bindings, because they are kept
    // by id and outlive the object.
    ASSERT_TRUE(manager.addJoystick(stick("j1"), false));
    EXPECT_EQ(manager.buttonAction("j1", 7), "Plain.b");
    // A stored empty name wins over the joystick's default.
    EXPECT_EQ(manager.xyAction("j1"), "");
    EXPECT_EQ(manager.buttonAction("j1", 0), "Hold.up");
}

TEST_F(JoystickManagerTest, StoredNameThatCannotBeBoundLeavesNothingAtFirstLoad)
{
    {
        // The inner block destroys the QSettings object, which writes its pending values to the
        // file before the joystick is added.
        QSettings ini(env.settings.localFileName(), QSettings::IniFormat);
        ini.setValue("joystickManager.j1/xyAxis", "Plain.notXy");
        ini.setValue("joystickManager.j1/button0", "Gone.away");
    }
    ASSERT_TRUE(manager.addJoystick(stick("j1"), false));
    // "Plain.notXy" can be created but lacks the x/y interface, and "Gone.away" has no factory.
    // Neither falls back to the defaults "Xy.move" and "Hold.up"; axis 2 has no stored key, so its
    // default still applies.
    EXPECT_EQ(manager.xyAction("j1"), "");
    EXPECT_EQ(manager.buttonAction("j1", 0), "");
    EXPECT_EQ(manager.axisAction("j1", 2), "Axis.zoom");
}

TEST_F(JoystickManagerTest, RemoveAllRemovesEveryJoystickWithMessages)
{
    ASSERT_TRUE(manager.addJoystick(stick("a"), false));
    ASSERT_TRUE(manager.addJoystick(stick("b"), false));
    manager.enableJoysticks();
    manager.removeAllJoysticks();
    EXPECT_TRUE(manager.joystickIds().isEmpty());
    // The messages must come in the order a, b, while the check on the log below accepts the
    // deletions in either order.
    EXPECT_EQ(env.messages.shown, (QStringList{"'Stick a' removed.", "'Stick b' removed."}));
    EXPECT_TRUE(log.contains("a deleted") && log.contains("b deleted"));
}

} // namespace
