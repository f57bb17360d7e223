/*
 * Tests the form in which a user edits keyboard shortcuts: four editor tabs, one for each context
 * shown, and a tab listing the shortcuts in use. The fixture connects a profile, builds the form
 * on top of a real shortcut manager and replaces the dialogs with callbacks that record their
 * captions and titles and return preset answers. Tests then act on rows of a tab and check the
 * result in the manager's tables, in the tree texts or in the overview. A test must set
 * capturedKey and confirm before the call that would open a dialog.
 */
#include "client/input/shortcuts/qactionshortcutconfigsubview.h"
#include "client/input/shortcuts/qactionshortcutconfigview.h"
#include "client/input/shortcuts/qactionshortcuts.h"
#include "client/input/shortcuts/qactionshortcutusedview.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"
#include "client/views/qxmltreewidgetitem.h"
#include "tests/client/input/inputfakes.h"
#include "tests/client/views/viewsfakes.h"
#include "tests/client/views/xmlcombopick.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace {

using inputtest::Environment;

// Owns the environment, the form and the scripted dialog answers. The editor tabs and the overview
// append to the same questions list, so its size tells whether anything was asked at all.
class ShortcutConfigViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.addPlainFactory("Plain");
        env.addToggleFactory("Toggle");
        // The last argument keeps this action out of the keyboard editor; the editor test checks
        // that it has no row.
        env.addFactory("JoyOnly", [](QObject *p, const QString &n) { return new QAction(n, p); }, 0x04);
        // This factory succeeds, but its action is disabled. The overview has to mark such an
        // action just like one that cannot be created.
        env.addFactory("Disabled", [](QObject *p, const QString &n) {
            auto *action = new QAction(n, p);
            action->setEnabled(false);
            return action;
        });
        // Two more categories, each with an action of its own.
        for (const QString &category : {QStringLiteral("Archive"), QStringLiteral("Views")}) {
            env.actions.addCategory(category, category, QString());
            env.actions.registerFactory(
                category + "Action", category, category + "Action", QString(),
                new inputtest::FunctionFactory(
                    [](QObject *p, const QString &n) { return new QAction(n, p); }));
        }
        manager = new QActionShortcutManager(&env.kiv, "keyboard");
        manager->createShortcutTables();
        ASSERT_TRUE(env.plugins.addPlugin("ShortcutsKeyboard", manager));
        env.connectProfile();
        // Built after the factories, categories and tables exist and the profile is connected, so
        // the form finds its actions and bindings in place.
        view = std::make_unique<QActionShortcutConfigView>(&env.kiv, "ShortcutConfigView", nullptr,
                                                           nullptr, QContextData());
        // Without these callbacks the tabs would wait for a user's input. The capture callback
        // returns capturedKey as if it had been pressed, and the confirmation returns confirm.
        for (QActionShortcutConfigSubView *tab :
             {view->globalTab(), view->viewTab(), view->ptzTab(), view->zoomTab()}) {
            tab->setKeyCapture([this](const QIcon &, const QString &caption) {
                captions.append(caption);
                return capturedKey;
            });
            tab->setConfirmation([this](QWidget *, const QString &title, const QString &) {
                questions.append(title);
                return confirm;
            });
        }
        // The overview takes a callback of its own, without a parent widget argument, but it feeds
        // the same list and uses the same answer.
        view->usedShortcutTab()->setQuestion([this](const QString &title, const QString &) {
            questions.append(title);
            return confirm;
        });
    }

    QActionShortcuts *table(InputContext c) { return manager->shortcutTable(c); }

    // Gives null when the action is not listed, which tests use to prove that a row is absent.
    static QXmlTreeWidgetItem *row(QActionShortcutConfigSubView *tab, const QString &object)
    {
        return tab->actionTreeWidget()->findItem(object);
    }

    // Column texts of the overview, "key|action".
    QStringList overview()
    {
        QStringList rows;
        QTreeWidget *tree = view->usedShortcutTab()->shortcutTreeWidget();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            rows.append(tree->topLevelItem(i)->text(0) + "|" + tree->topLevelItem(i)->text(1));
        return rows;
    }

    // Declared before the view, so it is destroyed after it: the view works with the environment's
    // objects until its own end.
    Environment env;
    QActionShortcutManager *manager = nullptr;
    std::unique_ptr<QActionShortcutConfigView> view;
    int capturedKey = 0;
    bool confirm = false;
    QStringList captions, questions;
};

TEST_F(ShortcutConfigViewTest, FormHasFiveTabsWithTheirContexts)
{
    QTabWidget *tabs = view->tabWidget();
    ASSERT_EQ(tabs->count(), 5);
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.append(tabs->tabText(i));
    EXPECT_EQ(texts, (QStringList{"Global shortcuts", "View mode", "PTZ mode", "Zoom mode",
                                  "Used shortcut list"}));
    EXPECT_EQ(view->globalTab()->context(), InputContext::Default);
    EXPECT_EQ(view->viewTab()->context(), InputContext::View);
    EXPECT_EQ(view->ptzTab()->context(), InputContext::Ptz);
    EXPECT_EQ(view->zoomTab()->context(), InputContext::Zoom);
    EXPECT_EQ(view->windowTitle(), "Shortcuts");
    // One more context than there are editor tabs: text mode can be viewed in the overview but has
    // no editor here.
    EXPECT_EQ(view->usedShortcutTab()->contextComboBox()->count(), 5);
}

TEST_F(ShortcutConfigViewTest, EditorListsShortcutActionsWithTheirKeys)
{
    table(InputContext::Default)->setShortcut(Qt::Key_P, "Plain");
    QActionShortcutConfigSubView *tab = view->globalTab();
    ASSERT_NE(row(tab, "Plain"), nullptr);
    EXPECT_EQ(row(tab, "Plain")->text(1), "P");
    // An action without a key is still listed, with an empty shortcut column.
    EXPECT_EQ(row(tab, "Toggle")->text(1), "");
    // Only factories that may be bound to keys are listed.
    EXPECT_EQ(row(tab, "JoyOnly"), nullptr);
    // Other tabs read only their own table.
    EXPECT_EQ(row(view->ptzTab(), "Plain")->text(1), "");
}

// "Edit shortcuts for:" lists the actions of the category picked, as soon as
// it is picked, with the mouse and with the keys, a pick of the category
// shown included; the box reports each pick with its own entry.
TEST_F(ShortcutConfigViewTest, EditShortcutsForListsThePickedCategoryAtOnce)
{
    view->resize(700, 400);
    view->show();
    // The picks below go through a real popup with mouse and key events, so the window and the box
    // must be visible first.
    ASSERT_TRUE(kivtest::waitUntil([&] { return view->isVisible(); }, 5000));
    QActionShortcutConfigSubView *tab = view->globalTab();
    QXmlComboBox *box = tab->categoryComboBox();
    ASSERT_TRUE(kivtest::waitUntil([&] { return box->isVisible(); }, 5000));
    ASSERT_EQ(box->selectedObject(), "Test");
    QStringList activated;
    // Records the object at the reported index, not the box's current one, so that a report with a
    // wrong index is noticed.
    QObject::connect(box, qOverload<int>(&QComboBox::activated),
                     [&](int index) { activated << box->objectAt(index); });
    const auto listed = [&] {
        // Sorted, so the comparison does not depend on the order of the tree.
        QStringList objects = viewstest::entries(tab->actionTreeWidget());
        objects.sort();
        return objects.join('|');
    };
    ASSERT_EQ(listed(), "Disabled|Plain|Toggle");

    // "Views" comes twice in a row to cover picking the category already shown. The list ends with
    // "Archive", so the second round, with the keys, also starts on the category it picks first.
    const struct
    {
        const char *category;
        const char *actions;
    } picks[] = {{"Archive", "ArchiveAction"}, {"Views", "ViewsAction"}, {"Views", "ViewsAction"},
                 {"Test", "Disabled|Plain|Toggle"}, {"Archive", "ArchiveAction"}};
    for (const viewstest::PickBy by : {viewstest::PickBy::Mouse, viewstest::PickBy::Keys}) {
        for (const auto &pick : picks) {
            // Names the way of picking and the category in a failure message, since the same
            // checks run ten times.
            SCOPED_TRACE(std::string(viewstest::pickByName(by)) + " " + pick.category);
            activated.clear();
            // A fatal failure inside the helper would only leave the helper; this wrapper ends the
            // test as well.
            ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(box, pick.category, by));
            EXPECT_EQ(listed(), pick.actions);
            EXPECT_EQ(box->selectedObject(), pick.category);
            EXPECT_EQ(box->currentText(), pick.category);
            // Every report carries the pick (Qt may report a pick by the
            // keys twice: at the shortcut override and at the press).
            EXPECT_FALSE(activated.isEmpty());
            // The pattern matches any entry that is not exactly the picked category. For "Views",
            // a list of "Views" and "Archive" would leave "Archive", while repeated "Views" leaves
            // nothing.
            EXPECT_EQ(activated.filter(QRegularExpression("^(?!" + QString(pick.category) + "$)")),
                      QStringList());
        }
    }
}

TEST_F(ShortcutConfigViewTest, DoubleClickInShortcutColumnAssignsAndAsksOnlyOnConflict)
{
    QActionShortcutConfigSubView *global = view->globalTab();
    capturedKey = Qt::Key_F1; // bound to "PtzPreset.recall.0" by default
    // Column 0 holds the action, not the shortcut, so not even the key capture opens.
    global->assignSequence(row(global, "Plain"), 0);
    EXPECT_TRUE(captions.isEmpty());

    confirm = false;
    // The capture comes first, then the question, because a conflict can only be known once the
    // key is. With confirm false the key stays with its old action.
    global->assignSequence(row(global, "Plain"), 1);
    EXPECT_EQ(captions, QStringList{"Plain"});
    EXPECT_EQ(questions, QStringList{"Shortcut F1 already exists"});
    EXPECT_EQ(table(InputContext::Default)->actionName(Qt::Key_F1), "PtzPreset.recall.0");

    // The PTZ table does not bind F1: no question, and both bindings exist.
    QActionShortcutConfigSubView *ptz = view->ptzTab();
    ptz->assignSequence(row(ptz, "Plain"), 1);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(table(InputContext::Ptz)->actionName(Qt::Key_F1), "Plain");
    EXPECT_EQ(table(InputContext::Default)->actionName(Qt::Key_F1), "PtzPreset.recall.0");
    EXPECT_EQ(row(view->ptzTab(), "Plain")->text(1), "F1");

    // A free key moves the action's old key away.
    capturedKey = Qt::Key_F12;
    ptz->assignSequence(row(ptz, "Plain"), 1);
    EXPECT_FALSE(table(InputContext::Ptz)->hasShortcut(Qt::Key_F1));
    // Index 1 of the overview's box is the PTZ context. A single row shows that F1 was given up
    // when "Plain" took F12, as an action has one key per table.
    view->usedShortcutTab()->contextComboBox()->setCurrentIndex(1);
    EXPECT_EQ(overview(), QStringList{"F12|Plain"});

    // Escape cancels.
    capturedKey = Qt::Key_Escape;
    // "Toggle" had no key before, so 0 here shows that Escape was not stored as a shortcut.
    ptz->assignSequence(row(ptz, "Toggle"), 1);
    EXPECT_EQ(table(InputContext::Ptz)->shortcut("Toggle"), 0);
}

TEST_F(ShortcutConfigViewTest, EditorDeletesWithoutAskingOverviewAsksFirst)
{
    QActionShortcuts *zoom = table(InputContext::Zoom);
    // Two bindings, so that one remains for the overview after the editor has deleted the other.
    zoom->setShortcut(Qt::Key_Z, "Plain");
    zoom->setShortcut(Qt::Key_T, "Toggle");
    QActionShortcutConfigSubView *tab = view->zoomTab();
    // deleteShortcut() takes no argument and works on the current row, so a row has to be selected
    // first.
    tab->actionTreeWidget()->setCurrentObject("Plain");
    tab->deleteShortcut();
    EXPECT_FALSE(zoom->hasShortcut(Qt::Key_Z));
    EXPECT_TRUE(questions.isEmpty());

    QActionShortcutUsedView *used = view->usedShortcutTab();
    // Index 3 is the zoom context. The overview lists one row, which also shows that the deletion
    // in the editor has reached it.
    used->contextComboBox()->setCurrentIndex(3);
    QTreeWidget *tree = used->shortcutTreeWidget();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    tree->setCurrentItem(tree->topLevelItem(0));
    confirm = false;
    // Called by name through the meta-object, so the method must stay a slot or invokable under
    // exactly this name; the compiler would not notice a renaming.
    QMetaObject::invokeMethod(used, "deleteShortcut");
    EXPECT_EQ(questions, QStringList{"Remove shortcut"});
    EXPECT_TRUE(zoom->hasShortcut(Qt::Key_T));
    confirm = true;
    tree->setCurrentItem(tree->topLevelItem(0));
    QMetaObject::invokeMethod(used, "deleteShortcut");
    EXPECT_FALSE(zoom->hasShortcut(Qt::Key_T));
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(ShortcutConfigViewTest, OverviewShowsTextModeAndUnmakeableActions)
{
    QActionShortcuts *text = table(InputContext::Text);
    // No factory is registered for "Gone", so this action cannot be created. The binding is kept
    // and shown all the same, with the action's name as the only text available.
    text->setShortcut(int(Qt::ControlModifier) | Qt::Key_B, "Gone.away");
    text->setShortcut(Qt::Key_A, "Plain");
    text->setShortcut(Qt::Key_D, "Disabled");
    view->usedShortcutTab()->contextComboBox()->setCurrentIndex(4);
    // The rows are ordered by the text of the key, not by insertion or key code: Ctrl+B has a
    // larger code than D because of its modifier bit, yet comes before it.
    EXPECT_EQ(overview(), (QStringList{"A|Plain", "Ctrl+B|Gone.away [inactive or removed]",
                                       "D|Disabled [inactive or removed]"}));
    QTreeWidget *tree = view->usedShortcutTab()->shortcutTreeWidget();
    // The marked rows are also set in italics. Row 0 is "Plain", which can be created and is
    // enabled.
    EXPECT_TRUE(tree->topLevelItem(1)->font(1).italic());
    EXPECT_FALSE(tree->topLevelItem(0)->font(1).italic());
}

} // namespace
