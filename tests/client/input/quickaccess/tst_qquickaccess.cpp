/*
 * Tests the quick access pop-up, where the user types the number of an entry to choose it.
 * Emitting startEdit with an item id fills the dialog with that item's entries; the typed number
 * is then performed after a delay, by Enter, by a key that is no digit, or when the pop-up is
 * opened again. Test items write the index they are asked to perform into one shared list, which
 * the tests compare. Settings, the action and its factory are checked on the same manager.
 */
#include "client/input/quickaccess/qquickaccessaction.h"
#include "client/input/quickaccess/qquickaccessactionfactory.h"
#include "client/input/quickaccess/qquickaccesscompleter.h"
#include "client/input/quickaccess/qquickaccessdialog.h"
#include "client/input/quickaccess/qquickaccessmanager.h"
#include "tests/client/input/inputfakes.h"
#include "tests/support/kivtest.h"

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace {

using inputtest::Environment;
using inputtest::ListItem;

// The fixture offers one item with five entries, one with two and one with none, so that matching,
// switching and the empty case can be tested.
class QuickAccessTest : public ::testing::Test
{
protected:
    // The dialog is created before the items are registered. The manager is then added as a
    // plugin, since the action and the factory are given only env.kiv and have to reach it from
    // there.
    void SetUp() override
    {
        manager = new QQuickAccessManager(nullptr, &env.kiv);
        manager->createDialog();
        ASSERT_TRUE(manager->registerItem(
            "monitors", new ListItem("Show window", {"w1", "w2", "w3", "w4", "w5"}, &performed)));
        ASSERT_TRUE(manager->registerItem("layouts", new ListItem("Set current layout", {"l1", "l2"}, &performed)));
        ASSERT_TRUE(manager->registerItem("empty", new ListItem("Nothing", {}, &performed)));
        ASSERT_TRUE(env.plugins.addPlugin(QStringLiteral("QuickAccessManager"), manager));
        dialog = manager->dialog();
        ASSERT_NE(dialog, nullptr);
    }

    // Plugins are shut down here, while env and the list the items write to still exist.
    void TearDown() override { env.plugins.exitPlugins(); }

    // Keys go where the toolkit sends them while the list is open: to the list.
    void key(int k, const QString &text = QString())
    {
        QWidget *target = dialog->completer()->popup()->isVisible()
            ? static_cast<QWidget *>(dialog->completer()->popup())
            : dialog->lineEdit();
        // The line edit inserts the text of the event and not its key code, so a digit sent
        // without text would not appear in the field.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    }
    void type(const QString &digits)
    {
        // As on screen: the opened pop-up is the active window and its field
        // has the focus (the list closes when the field has none).
        QApplication::setActiveWindow(dialog);
        dialog->lineEdit()->setFocus();
        // Turns a character into its key code: '3' is 3 above '0', which gives Qt::Key_3. This
        // holds for digits only, so pass no other characters.
        for (QChar c : digits)
            key(Qt::Key_0 + (c.unicode() - '0'), QString(c));
    }

    Environment env;
    // Holds indexes counted from zero, while the user types numbers counted from one: typing 2
    // adds 1.
    QList<int> performed;
    QQuickAccessManager *manager = nullptr;
    QQuickAccessDialog *dialog = nullptr;
};

TEST_F(QuickAccessTest, RegistryRefusesNullAndUsedIds)
{
    EXPECT_FALSE(manager->registerItem("x", nullptr));
    // This item lives on the stack, so a refused registration must leave it with the caller;
    // deleting it would break the test.
    ListItem other("Other", {}, &performed);
    EXPECT_FALSE(manager->registerItem("layouts", &other));
    // The ids come sorted and not in the order of registration, which was monitors, layouts,
    // empty. The factory's list below has the same order.
    EXPECT_EQ(manager->itemIds(), (QStringList{"empty", "layouts", "monitors"}));
    EXPECT_EQ(manager->item("nothing"), nullptr);
}

TEST_F(QuickAccessTest, DelayIsStoredLocallyAndAStoredZeroKeepsTheDefault)
{
    EXPECT_EQ(manager->delay(), 5000);
    int announced = 0;
    QObject::connect(manager, &QQuickAccessManager::delayChanged, [&](int d) { announced = d; });
    manager->setDelay(2000);
    EXPECT_EQ(announced, 2000);
    EXPECT_EQ(env.local("quickAccessDialog", "delay").toInt(), 2000);

    // A second manager on the same environment stands for a restart: it can know the 2000 only
    // from the stored value.
    QQuickAccessManager reloaded(nullptr, &env.kiv);
    reloaded.createDialog();
    EXPECT_EQ(reloaded.delay(), 2000);

    // A stored zero counts as no value, so the next manager falls back to 5000 and does not
    // perform entries at once.
    manager->setDelay(0);
    QQuickAccessManager zero(nullptr, &env.kiv);
    zero.createDialog();
    EXPECT_EQ(zero.delay(), 5000);
}

TEST_F(QuickAccessTest, OpeningShowsTheNumberedEntries)
{
    // startEdit is a signal, emitted here in place of an action. The dialog is already filled when
    // the emit returns, so the checks can follow directly.
    emit manager->startEdit("monitors");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isActive());
    EXPECT_EQ(dialog->infoLabel()->text(), "Show window");
    EXPECT_TRUE(env.icons.requests.contains("icon.Show window/0"));
    ASSERT_EQ(dialog->model()->rowCount(), 5);
    // Rows count from zero and labels from one: row 0 reads "1." and row 4 reads "5.".
    EXPECT_EQ(dialog->model()->item(0)->text(), "1. w1");
    EXPECT_EQ(dialog->model()->item(4)->text(), "5. w5");
    // Masking first means that all bits of the value must be set, while further window flags are
    // allowed.
    EXPECT_EQ(dialog->windowFlags() & 0x40803, 0x40803);
    EXPECT_EQ(dialog->completer()->popup()->objectName(), "quickAccessDialogCompleterPopup");

    // Unknown item: nothing changes.
    emit manager->startEdit("unknown");
    EXPECT_EQ(dialog->infoLabel()->text(), "Show window");
}

TEST_F(QuickAccessTest, TypedNumberIsPerformedAfterTheDelay)
{
    // Shortened from 5000 so that the entry is performed well within the 2000 milliseconds waited
    // below.
    manager->setDelay(150);
    emit manager->startEdit("monitors");
    type("2");
    EXPECT_EQ(dialog->lineEdit()->text(), "2");
    // Typing alone performs nothing; the entry stays pending until the delay has passed.
    EXPECT_TRUE(performed.isEmpty());
    ASSERT_TRUE(kivtest::waitUntil([&] { return !performed.isEmpty(); }, 2000));
    EXPECT_EQ(performed, QList<int>{1});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isActive());
}

TEST_F(QuickAccessTest, EnterPerformsTheCurrentEntryAtOnce)
{
    emit manager->startEdit("monitors");
    type("3");
    // The typed number also selects its entry in the list: 3 is row 2, and that row is what Enter
    // performs.
    ASSERT_TRUE(dialog->completer()->currentIndex().isValid());
    EXPECT_EQ(dialog->completer()->currentIndex().row(), 2);
    key(Qt::Key_Return);
    // The delay is still 5000 here and nothing waits, so the entry can have been performed only by
    // the key.
    EXPECT_EQ(performed, QList<int>{2});
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(QuickAccessTest, NonNumberKeyPerformsAndGoesOnToTheCurrentWindow)
{
    inputtest::KeyWindow window;
    // The window must be registered and current before the key is sent, as the key is passed on to
    // the current window.
    ASSERT_TRUE(env.windows.registerWindow("window.n1", {}, &window));
    env.windows.setCurrent("window.n1");
    emit manager->startEdit("monitors");
    type("4");
    // One key does two things: it performs the pending entry 4, index 3, and then still reaches
    // the window, so the user's keystroke is not lost.
    key(Qt::Key_A, "a");
    EXPECT_EQ(performed, QList<int>{3});
    EXPECT_EQ(window.keys, QList<int>{Qt::Key_A});
    EXPECT_FALSE(dialog->isVisible());
    // The window is a local and goes before env does, so it is taken out of the registry first.
    env.windows.unregisterWindow("window.n1");
}

TEST_F(QuickAccessTest, ReopeningPerformsThePendingEntryFirst)
{
    emit manager->startEdit("monitors");
    type("1");
    // The entry typed for the first item is performed before the dialog is filled for the second.
    // In the other order the 1 would choose from the layouts.
    emit manager->startEdit("layouts");
    EXPECT_EQ(performed, QList<int>{0});
    EXPECT_EQ(dialog->infoLabel()->text(), "Set current layout");
    EXPECT_EQ(dialog->lineEdit()->text(), "");
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(QuickAccessTest, UnmatchedOrEmptyChoiceOnlyHides)
{
    emit manager->startEdit("empty");
    type("1");
    // Called directly to save waiting for the delay. The item has no entries, so 1 matches nothing
    // and there is no index to perform.
    dialog->chooseCurrentElement();
    EXPECT_TRUE(performed.isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    // Still marked active: the next opening re-runs the harmless choice.
    EXPECT_TRUE(dialog->isActive());
    emit manager->startEdit("monitors");
    EXPECT_TRUE(performed.isEmpty());
}

TEST_F(QuickAccessTest, MovedPopUpRemembersItsPosition)
{
    // A move is stored only after this delay, so it is kept short and the stored value is polled.
    dialog->setPositionSaveDelay(20);
    emit manager->startEdit("layouts");
    // The move is relative to where the pop-up opened, so the new position differs from the old
    // one on any screen.
    dialog->move(dialog->pos() + QPoint(40, 30));
    const QPoint expected = dialog->frameGeometry().topLeft();
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return env.local("quickAccessDialog", "position").toPoint() == expected; }, 2000));
    dialog->hide();

    QQuickAccessManager other(nullptr, &env.kiv);
    // createDialog alone restores the position; the new pop-up need not be opened first.
    other.createDialog();
    EXPECT_EQ(other.dialog()->pos(), expected);
}

TEST_F(QuickAccessTest, ActionOpensThePopUpForItsItem)
{
    // What follows "QuickAccessAction." is the item id, and the item supplies text and icon. An
    // unknown id leaves both empty.
    QQuickAccessAction action(&env.kiv, "QuickAccessAction.layouts", {}, nullptr);
    EXPECT_EQ(action.itemId(), "layouts");
    EXPECT_EQ(action.text(), "Set current layout");
    EXPECT_FALSE(action.icon().isNull());
    action.trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->infoLabel()->text(), "Set current layout");
    // Hidden again so that the last check can tell whether the unknown action opened the pop-up.
    dialog->hide();

    QQuickAccessAction unknown(&env.kiv, "QuickAccessAction.nothing", {}, nullptr);
    EXPECT_TRUE(unknown.text().isEmpty());
    EXPECT_TRUE(unknown.icon().isNull());
    unknown.trigger();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(QuickAccessTest, FactoryListsOneActionPerItem)
{
    QQuickAccessActionFactory factory(&env.kiv, 0x01);
    QDomDocument document;
    QDomElement root = document.createElement("item");
    document.appendChild(root);
    factory.appendItems(root);
    QStringList objects;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        objects.append(e.attribute("object") + "|" + e.attribute("text") + "|" + e.attribute("icon"));
    // Text and icon name come from the item itself. The item without entries is listed too.
    EXPECT_EQ(objects, (QStringList{"QuickAccessAction.empty|Nothing|icon.Nothing",
                                    "QuickAccessAction.layouts|Set current layout|icon.Set current layout",
                                    "QuickAccessAction.monitors|Show window|icon.Show window"}));
    EXPECT_TRUE(factory.isGroup());
    EXPECT_TRUE(factory.hasFlags(0x01));
    EXPECT_FALSE(factory.hasFlags(0x02));
}

} // namespace
