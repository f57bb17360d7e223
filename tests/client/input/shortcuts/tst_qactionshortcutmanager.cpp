/*
 * Tests how the shortcut manager turns key codes into actions, from loading a profile's tables to
 * pressing, releasing and rebinding keys. A key is looked up in the table of the current input
 * context first and then in the global one, and its action is created on the first press and kept
 * until the binding changes or the profile disconnects. Bindings are read when a profile connects
 * and written when they change. The last tests cover assigning a key through capture, question and
 * notice callbacks, and the dialog that captures the key.
 */
#include "client/input/shortcuts/qactionshortcutdialog.h"
#include "client/input/shortcuts/qactionshortcutmanager.h"
#include "client/input/shortcuts/qactionshortcuts.h"
#include "tests/client/input/inputfakes.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

using inputtest::Environment;

// Key codes are plain ints throughout, because a code can carry modifier bits on top of the
// Qt::Key value.
constexpr int Left = Qt::Key_Left;
constexpr int F1 = Qt::Key_F1;
constexpr int F6 = Qt::Key_F6;

// Sets up a manager with its tables but leaves the profile disconnected, so that each test decides
// what happens before the first load.
class ShortcutManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The part of an action name before the first dot selects the factory:
        // "PtzPreset.recall.0" is made by "PtzPreset". An action of a hold factory stays checked
        // while its key is down.
        env.addHoldFactory(QStringLiteral("PtzMove"));
        env.addPlainFactory(QStringLiteral("PtzPreset"));
        env.addPlainFactory(QStringLiteral("PtzZoom"));
        env.addPlainFactory(QStringLiteral("Plain"));
        env.addToggleFactory(QStringLiteral("Toggle"));
        manager = new QActionShortcutManager(&env.kiv, QStringLiteral("keyboard"));
        manager->createShortcutTables();
        ASSERT_TRUE(env.plugins.addPlugin(QStringLiteral("ShortcutsKeyboard"), manager));
    }

    QActionShortcuts *table(InputContext context) { return manager->shortcutTable(context); }

    Environment env;
    // Set in SetUp() and registered there as a plugin of the environment; the tests only borrow
    // it.
    QActionShortcutManager *manager = nullptr;
};

TEST_F(ShortcutManagerTest, FreshProfileGetsDefaultsInGlobalTableOnlyAndWritesThemOnFirstChange)
{
    // The defaults belong to loading a profile, not to creating the tables, so there are none yet.
    EXPECT_TRUE(table(InputContext::Default)->keys().isEmpty());
    env.connectProfile();

    QActionShortcuts *global = table(InputContext::Default);
    EXPECT_EQ(global->keys().size(), 26);
    EXPECT_EQ(global->actionName(Qt::Key_Left), "PtzMove.left");
    EXPECT_EQ(global->actionName(Qt::Key_Plus), "PtzZoom.zoom_in");
    EXPECT_EQ(global->actionName(F1), "PtzPreset.recall.0");
    EXPECT_EQ(global->actionName(Qt::Key_F10), "PtzPreset.recall.9");
    // The code for Shift+F2: 0x02000000 for Shift plus 0x01000031 for F2.
    EXPECT_EQ(global->shortcut("PtzPreset.save.1"), 0x03000031);
    for (auto c : {InputContext::Ptz, InputContext::View, InputContext::Zoom, InputContext::Text})
        EXPECT_TRUE(table(c)->keys().isEmpty());
    // Defaults are neither written nor announced.
    EXPECT_FALSE(env.stored("keyboardShortcuts.default", "actions").isValid());

    global->setShortcut(Qt::Key_A, QStringLiteral("Plain.a"));
    const QVariantMap stored = env.stored("keyboardShortcuts.default", "actions").toMap();
    // The first change writes the whole table, not just the new binding: 26 defaults and the one
    // for A make 27.
    EXPECT_EQ(stored.size(), 27);
    EXPECT_EQ(stored.value(QString::number(Qt::Key_A)).toString(), "Plain.a");
    // Stored keys are decimal strings. 50331696 is 0x03000030, the code for Shift+F1.
    EXPECT_EQ(stored.value("50331696").toString(), "PtzPreset.save.0");
    EXPECT_EQ(env.stored("keyboardShortcuts.default", "modified").toInt(), 1);
}

TEST_F(ShortcutManagerTest, StoredTablesLoadPerContextAndAnEmptiedGlobalTableStaysEmpty)
{
    {
        // The block closes the settings object before the profile connects, since its destructor
        // writes the values to the file that is then loaded.
        QSettings ini(env.dir.path() + "/p1/keyboardShortcuts.ini", QSettings::IniFormat);
        // An empty map that was stored differs from no map at all: it means that the table was
        // emptied on purpose, so the defaults must not come back.
        ini.setValue("keyboardShortcuts.default/actions", QVariantMap());
        ini.setValue("keyboardShortcuts.default/modified", 1);
        // Of these three entries two are loaded. "garbage" is not a number and is dropped without
        // affecting the others.
        ini.setValue("keyboardShortcuts.ptz/actions",
                     QVariantMap{{QString::number(Left), "PtzMove.right"},
                                 {QString::number(0x20000000 | Qt::Key_Plus), "PtzZoom.zoom_in"},
                                 {"garbage", "Plain.x"}});
        ini.setValue("keyboardShortcuts.ptz/modified", 1);
    }
    env.connectProfile();
    EXPECT_TRUE(table(InputContext::Default)->keys().isEmpty());
    // keys() gives ascending codes. Left comes first because the keypad bit, 0x20000000, makes the
    // other code larger.
    EXPECT_EQ(table(InputContext::Ptz)->keys(), (QList<int>{Left, 0x20000000 | Qt::Key_Plus}));
    EXPECT_EQ(table(InputContext::Ptz)->actionName(Left), "PtzMove.right");
    EXPECT_TRUE(table(InputContext::Ptz)->isActivated());

    // A disconnect keeps the bindings in memory but makes the tables inert.
    env.disconnectProfile();
    // Inert means that keys no longer trigger anything, although the names can still be looked up.
    EXPECT_FALSE(table(InputContext::Ptz)->isActivated());
    EXPECT_EQ(table(InputContext::Ptz)->actionName(Left), "PtzMove.right");
}

TEST_F(ShortcutManagerTest, CurrentContextTableWinsOverGlobalTable)
{
    env.connectProfile();
    env.input.setContext(InputContext::Ptz);
    EXPECT_EQ(manager->currentContext(), InputContext::Ptz);

    // Bound only globally: the global binding fires.
    EXPECT_TRUE(manager->keyPressed(Left));
    // action() returns the action kept from the press; it does not create one itself, so the press
    // has to come first.
    QAction *globalLeft = table(InputContext::Default)->action(Left);
    ASSERT_NE(globalLeft, nullptr);
    EXPECT_TRUE(globalLeft->isChecked());
    EXPECT_TRUE(manager->keyReleased(Left));
    EXPECT_FALSE(globalLeft->isChecked());

    // Bound in the PTZ table too: only that one fires.
    table(InputContext::Ptz)->setShortcut(Left, QStringLiteral("Toggle.x"));
    // The PTZ table now has its own entry for Left, which hides the global one completely: the
    // global action must not be checked as well.
    EXPECT_TRUE(manager->keyPressed(Left));
    EXPECT_FALSE(globalLeft->isChecked());
    ASSERT_NE(table(InputContext::Ptz)->action(Left), nullptr);
    EXPECT_TRUE(table(InputContext::Ptz)->action(Left)->isChecked());
    EXPECT_TRUE(manager->keyReleased(Left));
    // A toggle without the hold property flips once per press only.
    EXPECT_TRUE(table(InputContext::Ptz)->action(Left)->isChecked());
}

TEST_F(ShortcutManagerTest, UnboundAndMismatchedKeysAreNotConsumed)
{
    env.connectProfile();
    // A false result tells the caller that the key was not used, so it can go on to whatever has
    // the focus.
    EXPECT_FALSE(manager->keyPressed(Qt::Key_Q));
    EXPECT_FALSE(manager->hasShortcut(Qt::Key_Q));
    // Keypad "+" and Shift with "+" are other codes than the default 43.
    EXPECT_FALSE(manager->keyPressed(0x20000000 | Qt::Key_Plus));
    // Codes are compared as whole numbers. "+" is 43, with the keypad bit it is 536870955 and with
    // Shift 33554475, so neither of the two finds the binding.
    EXPECT_FALSE(manager->keyPressed(int(Qt::ShiftModifier) | Qt::Key_Plus));
    EXPECT_TRUE(manager->keyPressed(Qt::Key_Plus));
}

TEST_F(ShortcutManagerTest, HeldKeyChecksOnPressAndUnchecksOnRelease)
{
    env.connectProfile();
    ASSERT_TRUE(manager->keyPressed(Qt::Key_Up));
    QAction *up = table(InputContext::Default)->action(Qt::Key_Up);
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(up->isChecked());
    EXPECT_EQ(up->text(), "PtzMove.up");
    // The application's filter only asks about auto-repeats.
    EXPECT_TRUE(manager->hasShortcut(Qt::Key_Up));
    EXPECT_TRUE(up->isChecked());
    EXPECT_TRUE(manager->keyReleased(Qt::Key_Up));
    EXPECT_FALSE(up->isChecked());
}

TEST_F(ShortcutManagerTest, DisconnectedOrDisabledManagerTriggersNothing)
{
    env.connectProfile();
    ASSERT_TRUE(manager->keyPressed(F1));
    // A QPointer turns null when its object is destroyed, so it can show the deletion without
    // touching a dead action.
    QPointer<QAction> cached = table(InputContext::Default)->action(F1);
    ASSERT_FALSE(cached.isNull());

    env.disconnectProfile();
    // The actions are deleted through deferred delete events. No event loop runs in the test, so
    // these have to be delivered by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(cached.isNull());
    EXPECT_EQ(table(InputContext::Default)->action(F1), nullptr);
    EXPECT_FALSE(manager->keyPressed(F1));
    // Nothing acts on the key: its auto-repeats pass too.
    EXPECT_FALSE(manager->hasShortcut(F1));

    // The same profile connects again and its bindings work without further setup.
    env.connectProfile();
    EXPECT_TRUE(manager->hasShortcut(F1));
    // Disabling leaves the bindings alone. It makes press, release and lookup answer false, and
    // enabling restores them at once.
    manager->setEnabled(false);
    EXPECT_FALSE(manager->keyPressed(F1));
    EXPECT_FALSE(manager->keyReleased(F1));
    EXPECT_FALSE(manager->hasShortcut(F1));
    manager->setEnabled(true);
    EXPECT_TRUE(manager->hasShortcut(F1));
    EXPECT_TRUE(manager->keyPressed(F1));
}

TEST_F(ShortcutManagerTest, UncreatableActionIsNotConsumedAndTriedAgain)
{
    env.connectProfile();
    QActionShortcuts *global = table(InputContext::Default);
    // A name without a factory can be bound; the lack only shows when the key is pressed.
    global->setShortcut(Qt::Key_B, QStringLiteral("Later.b"));
    EXPECT_FALSE(manager->keyPressed(Qt::Key_B));
    EXPECT_FALSE(manager->keyReleased(Qt::Key_B));
    EXPECT_EQ(global->action(Qt::Key_B), nullptr);
    // A failed attempt is not remembered, so an action whose factory is registered later works
    // from the next press on, without rebinding the key.
    env.addPlainFactory(QStringLiteral("Later"));
    EXPECT_TRUE(manager->keyPressed(Qt::Key_B));
    EXPECT_NE(global->action(Qt::Key_B), nullptr);
}

TEST_F(ShortcutManagerTest, RebindingMovesKeysAndDropsCachedActions)
{
    env.connectProfile();
    QActionShortcuts *global = table(InputContext::Default);
    ASSERT_TRUE(manager->keyPressed(F1));
    QPointer<QAction> old = global->action(F1);

    int changes = 0;
    QObject::connect(manager, &QActionShortcutManager::shortcutsChanged, [&] { ++changes; });
    // F1 belonged to "PtzPreset.recall.0" and "PtzPreset.recall.5" had F6. Afterwards F1 means
    // recall.5, F6 is free and recall.0 has no key, since a key has one action and an action one
    // key in a table.
    global->setShortcut(F1, QStringLiteral("PtzPreset.recall.5"));
    // Although two old bindings were dissolved, the change is announced once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(global->actionName(F1), "PtzPreset.recall.5");
    EXPECT_EQ(global->shortcut("PtzPreset.recall.0"), 0);
    EXPECT_FALSE(global->hasShortcut(F6));
    EXPECT_EQ(global->shortcut("PtzPreset.recall.5"), F1);
    // The kept action belonged to the old binding. It has to go, or the next press of F1 would
    // still recall preset 0.
    EXPECT_EQ(global->action(F1), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());

    // Both maps stay inverse of each other.
    for (int key : global->keys())
        EXPECT_EQ(global->shortcut(global->actionName(key)), key);

    global->removeShortcut(F1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(global->shortcut("PtzPreset.recall.5"), 0);
    global->removeShortcut(F1); // not bound: still saved and announced
    EXPECT_EQ(changes, 3);
}

TEST_F(ShortcutManagerTest, ShortcutForActionRespectsShadowingByCurrentTable)
{
    env.connectProfile();
    EXPECT_EQ(manager->shortcutForAction("PtzMove.left"), Left);
    // The zoom table is empty, so the global binding still applies and is still reported.
    env.input.setContext(InputContext::Zoom);
    EXPECT_EQ(manager->shortcutForAction("PtzMove.left"), Left);
    table(InputContext::Zoom)->setShortcut(Left, QStringLiteral("PtzZoom.zoom_in"));
    // Left now means zooming in this context, so it would no longer reach "PtzMove.left".
    // Reporting it for that action would be misleading, hence 0.
    EXPECT_EQ(manager->shortcutForAction("PtzMove.left"), 0);
    // This action is also bound to "+" in the global table, but the key from the current table is
    // the one reported.
    EXPECT_EQ(manager->shortcutForAction("PtzZoom.zoom_in"), Left);
    EXPECT_EQ(manager->shortcutForAction("Nothing"), 0);
    // None is a context without a table, so callers have to expect null.
    EXPECT_EQ(manager->shortcuts(InputContext::None), nullptr);
    EXPECT_EQ(manager->shortcuts(InputContext::Text), table(InputContext::Text));
}

TEST_F(ShortcutManagerTest, ChangesWhileDisconnectedStayInMemoryOnly)
{
    // No profile is connected at this point, so there is no place to store the binding.
    table(InputContext::Default)->setShortcut(Qt::Key_C, QStringLiteral("Plain.c"));
    EXPECT_EQ(table(InputContext::Default)->actionName(Qt::Key_C), "Plain.c");
    env.connectProfile();
    // Loading replaces what is in memory: the fresh profile has its defaults
    // only, and nothing is written yet.
    EXPECT_EQ(table(InputContext::Default)->actionName(Qt::Key_C), QString());
    EXPECT_EQ(table(InputContext::Default)->keys().size(), 26);
    EXPECT_FALSE(env.stored("keyboardShortcuts.default", "actions").isValid());
}

TEST_F(ShortcutManagerTest, EachProfileKeepsItsOwnBindings)
{
    env.connectProfile(QStringLiteral("p1"));
    table(InputContext::Default)->setShortcut(Qt::Key_A, QStringLiteral("Plain.a"));
    table(InputContext::Ptz)->setShortcut(Qt::Key_P, QStringLiteral("Plain.p"));
    env.disconnectProfile();

    env.connectProfile(QStringLiteral("p2"));
    // The manager and its tables are the same objects as before, so loading p2 has to replace the
    // bindings of p1 instead of merging them.
    EXPECT_EQ(table(InputContext::Default)->actionName(Qt::Key_A), QString());
    EXPECT_EQ(table(InputContext::Default)->keys().size(), 26);
    EXPECT_TRUE(table(InputContext::Ptz)->keys().isEmpty());
    table(InputContext::Default)->setShortcut(Qt::Key_B, QStringLiteral("Plain.b"));
    const QVariantMap p2 = env.stored("keyboardShortcuts.default", "actions", "p2").toMap();
    // 26 defaults plus the new B. A count of 28 would mean that A had leaked in from the first
    // profile.
    EXPECT_EQ(p2.size(), 27);
    EXPECT_FALSE(p2.contains(QString::number(Qt::Key_A)));
    // The PTZ table was never changed under p2, so nothing may be stored for it there, not even an
    // empty map.
    EXPECT_FALSE(env.stored("keyboardShortcuts.ptz", "actions", "p2").isValid());
    env.disconnectProfile();

    // Back to the first profile: its own bindings, none of the second's.
    env.connectProfile(QStringLiteral("p1"));
    EXPECT_EQ(table(InputContext::Default)->actionName(Qt::Key_A), "Plain.a");
    EXPECT_EQ(table(InputContext::Default)->actionName(Qt::Key_B), QString());
    // The PTZ table was written by its own change, separately from the global one, and has no
    // defaults added on loading.
    EXPECT_EQ(table(InputContext::Ptz)->keys(), QList<int>{Qt::Key_P});
}

TEST_F(ShortcutManagerTest, ActionThatDisconnectsOnTriggerIsDeletedSafely)
{
    env.addFactory(QStringLiteral("Disconnect"), [this](QObject *parent, const QString &name) {
        auto *action = new QAction(name, parent);
        // The disconnect runs inside the action's own triggered signal, while keyPressed() is
        // still working with it. Deleting the action right there would pull it away from under its
        // caller, which is why deletion is deferred.
        QObject::connect(action, &QAction::triggered, [this] { env.disconnectProfile(); });
        return action;
    });
    env.connectProfile();
    table(InputContext::Default)->setShortcut(Qt::Key_D, QStringLiteral("Disconnect.now"));
    // The press still counts as used, even though the table is no longer active when the call
    // returns.
    EXPECT_TRUE(manager->keyPressed(Qt::Key_D));
    EXPECT_FALSE(table(InputContext::Default)->isActivated());
    // Carries out the pending deletion within the test, so that an error in it would show up here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Adds scripted callbacks in place of the capture, question and notice dialogs and starts with a
// connected profile. What would have been shown is collected in three lists.
class AssignShortcutTest : public ShortcutManagerTest
{
protected:
    void SetUp() override
    {
        // Has to run first, because it creates the manager that receives the callbacks.
        ShortcutManagerTest::SetUp();
        manager->setKeyCapture([this](const QIcon &, const QString &caption) {
            captions.append(caption);
            return capturedKey;
        });
        manager->setConfirmation([this](QWidget *, const QString &title, const QString &text) {
            // Title and text are joined with " | ", so that one comparison covers both.
            questions.append(title + " | " + text);
            return confirm;
        });
        manager->setNotice([this](QWidget *, const QString &title, const QString &text) {
            notices.append(title + " | " + text);
        });
        env.connectProfile();
    }

    int capturedKey = 0;
    bool confirm = false;
    QStringList captions, questions, notices;
};

TEST_F(AssignShortcutTest, AssignsFreeKeyAndShowsCurrentKeyInCaption)
{
    // Ctrl+K is not among the defaults, so no question may be asked.
    capturedKey = int(Qt::ControlModifier) | Qt::Key_K;
    EXPECT_TRUE(manager->assignShortcut(QStringLiteral("PtzPreset.recall.0"), nullptr));
    // The caption holds the action's name and, in brackets, the key it has now.
    EXPECT_EQ(captions, QStringList{"PtzPreset.recall.0 ( F1 )"});
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(notices, QStringList{"Shortcut | Shortcut `Ctrl+K` was assigned to this action."});
    QActionShortcuts *global = table(InputContext::Default);
    EXPECT_EQ(global->shortcut("PtzPreset.recall.0"), capturedKey);
    // Assigning moves the action: its old key F1 becomes free instead of remaining as a second
    // shortcut.
    EXPECT_FALSE(global->hasShortcut(F1));
}

TEST_F(AssignShortcutTest, TakenKeyAsksFirstAndCancelKeepsBothBindings)
{
    capturedKey = F6; // bound to "PtzPreset.recall.5", never pressed
    confirm = false;
    // A refused question makes the whole call return false and leaves both actions as they were.
    EXPECT_FALSE(manager->assignShortcut(QStringLiteral("Plain.x"), nullptr));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(),
              "Shortcut `F6` already exists | This shortcut is already assigned for action "
              "\"PtzPreset.recall.5\". If you continue, it will be replaced.");
    QActionShortcuts *global = table(InputContext::Default);
    EXPECT_EQ(global->actionName(F6), "PtzPreset.recall.5");
    EXPECT_EQ(global->shortcut("Plain.x"), 0);

    // With the action cached its text names the holder; OK replaces.
    ASSERT_TRUE(manager->keyPressed(F6));
    global->action(F6)->setText(QStringLiteral("Recall preset 5"));
    confirm = true;
    EXPECT_TRUE(manager->assignShortcut(QStringLiteral("Plain.x"), nullptr));
    EXPECT_TRUE(questions.last().contains("\"Recall preset 5\""));
    EXPECT_EQ(global->actionName(F6), "Plain.x");
}

TEST_F(AssignShortcutTest, CancelledCaptureOrUnknownActionChangesNothing)
{
    // Both 0 and a bare Escape count as a cancelled capture. The caption list still grows by one
    // each time, because the capture did open.
    for (int key : {0, int(Qt::Key_Escape)}) {
        capturedKey = key;
        EXPECT_FALSE(manager->assignShortcut(QStringLiteral("Plain.x"), nullptr));
    }
    EXPECT_EQ(captions.size(), 2);
    capturedKey = Qt::Key_G;
    // No factory exists for "Unknown", so the call is refused before the capture opens and the
    // prepared key G is never asked for.
    EXPECT_FALSE(manager->assignShortcut(QStringLiteral("Unknown.x"), nullptr));
    EXPECT_EQ(captions.size(), 2); // nothing shown
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_FALSE(table(InputContext::Default)->hasShortcut(Qt::Key_G));
    // Shift+Escape is an ordinary combination.
    capturedKey = int(Qt::ShiftModifier) | Qt::Key_Escape;
    EXPECT_TRUE(manager->assignShortcut(QStringLiteral("Plain.x"), nullptr));
}

TEST_F(ShortcutManagerTest, CaptureDialogIgnoresBareModifiersAndDisablesShortcuts)
{
    EXPECT_TRUE(manager->isEnabled());
    {
        // Constructing the dialog disables the manager and destroying it enables it again, so a
        // key pressed for capture cannot trigger the action it is already bound to. The block sets
        // the dialog's lifetime.
        QActionShortcutDialog dialog(&env.kiv, nullptr, Qt::WindowFlags());
        EXPECT_FALSE(manager->isEnabled());
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Popup));
        EXPECT_EQ(dialog.parentWidget(), nullptr);
        EXPECT_EQ(dialog.findChild<QLabel *>("label")->text(),
                  "Press the key you want to assign as a shortcut");
        dialog.setCaption("Up ( Up )");
        EXPECT_EQ(dialog.findChild<QLabel *>("configLabel_2")->text(), "Up ( Up )");

        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        // The events go straight to the dialog, which is never shown or executed here. A modifier
        // on its own leaves the code and the result at 0, so the dialog keeps waiting for a real
        // key.
        QCoreApplication::sendEvent(&dialog, &shift);
        EXPECT_EQ(dialog.keyCode(), 0);
        EXPECT_EQ(dialog.result(), 0);
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::ShiftModifier);
        QCoreApplication::sendEvent(&dialog, &f2);
        // F2 is 0x01000031 and Shift adds 0x02000000, the same form of code that the tables use.
        // The first complete key also accepts the dialog.
        EXPECT_EQ(dialog.keyCode(), 0x03000031);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    }
    EXPECT_TRUE(manager->isEnabled());
}

} // namespace
