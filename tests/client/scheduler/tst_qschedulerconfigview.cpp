/*
 * Drives the scheduler's configuration window by emitting the signals of its buttons, table and
 * trees, then compares its rows and lists with the engine's tasks. The buttons open modal windows
 * that block until they are closed. Handlers for them are therefore queued with driver.then()
 * beforehand, in the order the windows will appear, and one press() runs through them before it
 * returns. Afterwards driver.seen tells which windows came up, and driver.unexpected those without
 * a handler. The fixture registers a dialog for one item type only, and the tests that add or
 * modify items build on that.
 */
#include "client/app/qviewmanager.h"
#include "client/scheduler/qschedulerconfigview.h"
#include "client/scheduler/qscheduleritemconfighost.h"
#include "client/scheduler/qscheduleroutputeventconfigview.h"
#include "client/scheduler/qsettaskitemdialog.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"
#include "schedulertestengine.h"
#include "tests/client/layouts/modaldriver.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

#include <QtCore/QTimer>

#include <memory>

using namespace schedulerui;
using layoutview::ModalDriver;

namespace {

// Fills the task dialog and accepts it.
ModalDriver::Handler fillTask(const QString &title, bool enabled)
{
    // Captures by value, because the handler runs after fillTask() has returned, when the driver
    // meets the dialog.
    return [title, enabled](QWidget *window) {
        auto *dialog = qobject_cast<QSetTaskItemDialog *>(window);
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit *>("lineEdit")->setText(title);
        dialog->findChild<QCheckBox *>("checkBox")->setChecked(enabled);
        // This dialog accepts on released(), unlike the item dialogs, whose buttons act on
        // pressed().
        emit dialog->findChild<QPushButton *>("okButton")->released();
    };
}

ModalDriver::Handler answer(QMessageBox::StandardButton button)
{
    return ModalDriver::clickButton(button);
}

// Tests fill the engine first and call open() afterwards, because the view reads the tasks while
// it is being built.
class SchedulerConfigView : public ::testing::Test
{
protected:
    SchedulerConfigView()
    {
        // Has to come before a view is opened, as the item dialogs are found through this manager.
        world.kiv.setViews(&views);
        // The name is the item type followed by "Config". An item of type SchedulerOutputEvent
        // finds this dialog, while SchedulerMessageAction has no entry and opens none.
        views.registerFactory(
            "SchedulerOutputEventConfig", QString(), QString(), QString(),
            new QSchedulerItemConfigFactory<QSchedulerOutputEventConfigView>(&world.kiv));
    }

    // The part of the id after the dot is the path of the scheduler:
    // "SchedulerConfigView.scheduler" leads to "scheduler", and an id without a dot to an empty
    // path.
    std::unique_ptr<QSchedulerConfigView> open(const QString &id = "SchedulerConfigView.scheduler")
    {
        return std::make_unique<QSchedulerConfigView>(&world.kiv, id, nullptr, nullptr,
                                                      QContextData());
    }

    static QTableWidget *table(QWidget *view)
    {
        return view->findChild<QTableWidget *>("taskWidget");
    }
    static QXmlTreeWidget *tree(QWidget *view, const char *name)
    {
        return view->findChild<QXmlTreeWidget *>(QLatin1String(name));
    }
    // Turns each row into "title / state", so a test can compare the whole table, its order
    // included, in one expectation. Both columns have to be filled in each row.
    static QStringList rows(QWidget *view)
    {
        QStringList texts;
        QTableWidget *t = table(view);
        for (int row = 0; row < t->rowCount(); ++row)
            texts.append(t->item(row, 0)->text() + " / " + t->item(row, 1)->text());
        return texts;
    }
    // A mouse click does two things, so both are done here. setCurrentCell() moves the selection
    // but does not send cellClicked(), and the task's items are loaded in answer to the click.
    static void selectRow(QWidget *view, int row)
    {
        table(view)->setCurrentCell(row, 0);
        emit table(view)->cellClicked(row, 0);
    }
    // The tool buttons act on released(). Emitting it directly works without showing the view, and
    // the call comes back once the windows opened by the button are closed.
    static void press(QWidget *view, const char *name)
    {
        emit view->findChild<QToolButton *>(QLatin1String(name))->released();
    }
    QStringList taskCommandsSent() const
    {
        QStringList names;
        for (const QString &name : world.engine->received)
            if (!name.startsWith("Get"))
                names.append(name);
        return names;
    }

    // Declared first and so destroyed last, because world.kiv was given a pointer to it.
    QViewManager views;
    SchedulerWorld world;
    ModalDriver driver;
};

TEST_F(SchedulerConfigView, ListsTheTasksAndTheItemTypes)
{
    world.engine->addTask("task.001", "Night", true);
    world.engine->addTask("task.002", "Weekend", false);
    auto view = open();
    EXPECT_EQ(view->schedulerPath(), "scheduler");
    EXPECT_EQ(rows(view.get()), (QStringList {"Night / task enabled", "Weekend / task disabled"}));
    // The window starts on the events tab. Tab 0 is Info and tab 3 holds the actions, and the
    // label and the list of types follow the tab.
    EXPECT_EQ(view->findChild<QTabWidget *>("tabWidget")->currentIndex(), 1);
    EXPECT_EQ(view->findChild<QLabel *>("configLabel")->text(), "Available events :");
    QXmlTreeWidget *items = tree(view.get(), "itemsWidget");
    EXPECT_TRUE(items->findItem("SchedulerOutputEvent"));
    EXPECT_FALSE(items->findItem("SchedulerOutputAction"));
    view->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(3);
    EXPECT_EQ(view->findChild<QLabel *>("configLabel")->text(), "Available actions :");
    EXPECT_TRUE(items->findItem("SchedulerLayoutAction")); // the client's own group
    // The Info tab leaves label and list as they were.
    view->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(0);
    EXPECT_EQ(view->findChild<QLabel *>("configLabel")->text(), "Available actions :");
    EXPECT_TRUE(items->findItem("SchedulerLayoutAction"));
}

// A new task gets the highest number in use plus one, not the first free one: task.007 and
// task.003 lead to task.008. A name without a number, such as task.custom, does not count. Numbers
// are filled up to three digits but may grow beyond them, so 999 is followed by 1000.
TEST_F(SchedulerConfigView, NewTasksContinueAfterTheHighestNumber)
{
    const struct
    {
        QStringList existing;
        QString next;
    } cases[] = {
        {{}, "task.001"},
        {{"task.001", "task.002", "task.012"}, "task.013"},
        {{"task.007", "task.003"}, "task.008"}, // never over an existing task
        {{"task.004", "task.custom"}, "task.005"},
        {{"task.999"}, "task.1000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.next.toStdString());
        // The cases share one world, so the tasks of the one before are removed, and each case
        // opens a view of its own that starts from the new tasks.
        world.engine->tasks.clear();
        for (const QString &name : c.existing)
            world.engine->addTask(name, name, false);
        auto view = open();
        driver.then(fillTask("New one", false));
        press(view.get(), "addTaskButton");
        ASSERT_TRUE(world.engine->task(c.next));
        EXPECT_EQ(world.engine->task(c.next)->info.title, "New one");
        // Would catch a new task written over an existing one, since the number of tasks would
        // then not grow.
        EXPECT_EQ(world.engine->tasks.size(), std::size_t(c.existing.size() + 1));
        EXPECT_EQ(rows(view.get()).last(), "New one / task disabled");
        EXPECT_EQ(table(view.get())->currentRow(), -1); // the new row is not selected
    }
    EXPECT_TRUE(driver.unexpected.isEmpty());
}

// The counter goes up even when the command fails and is not taken back. The refused "A" uses up
// number 1, so "B" becomes task.002.
TEST_F(SchedulerConfigView, FailedAddKeepsTheTableAndTheRaisedCounter)
{
    auto view = open();
    // The engine refuses the commands named here until the list is cleared.
    world.engine->failing = {"SetSchedulerTask"};
    // A single press leads to two windows, the task dialog and then the error box, so two handlers
    // are queued in that order.
    driver.then(fillTask("A", true));
    driver.then(ModalDriver::closeWindow()); // the error box
    press(view.get(), "addTaskButton");
    EXPECT_TRUE(rows(view.get()).isEmpty());
    EXPECT_EQ(view->taskCounter(), 1);
    world.engine->failing.clear();
    driver.then(fillTask("B", true));
    press(view.get(), "addTaskButton");
    EXPECT_EQ(rows(view.get()), QStringList {"B / task enabled"});
    EXPECT_TRUE(world.engine->task("task.002"));
    // Entry 0 is the task dialog for "A", entry 1 the error box that followed it.
    EXPECT_EQ(driver.seen.at(1), "Permission denied!\r\n( `SetSchedulerTask` )");
}

TEST_F(SchedulerConfigView, EditTaskNeedsASelectionAndChangesTitleAndState)
{
    world.engine->addTask("task.001", "Night", false);
    auto view = open();
    // No row is selected yet, so the handler is for a message box and not for the task dialog.
    driver.then(ModalDriver::closeWindow());
    press(view.get(), "editTaskButton");
    // Comparing the whole list shows that the message was the only window and that no task dialog
    // came after it.
    EXPECT_EQ(driver.seen, QStringList {"Select task item which you want to edit!"});

    selectRow(view.get(), 0);
    EXPECT_EQ(view->findChild<QLineEdit *>("taskName")->text(), "Night");
    // Checks that the dialog starts out with the task's present values, then calls the handler
    // made by fillTask() on the same window to change and accept them.
    driver.then([](QWidget *window) {
        auto *dialog = qobject_cast<QSetTaskItemDialog *>(window);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), "Night");
        EXPECT_FALSE(dialog->isTaskEnabled());
        fillTask("Night shift", true)(window);
    });
    press(view.get(), "editTaskButton");
    EXPECT_EQ(rows(view.get()), QStringList {"Night shift / task enabled"});
    EXPECT_EQ(view->findChild<QLineEdit *>("taskName")->text(), "Night shift");
    // Title and state change, but the task keeps its name, by which the engine finds it.
    EXPECT_EQ(world.engine->task("task.001")->info,
              (SchedulerTaskInfo {"task.001", "Night shift", true}));
}

// Makes the same drop three times: without a selected row, with the question answered "No" and
// with "Yes". The first two must change nothing, as the next attempt starts from the state they
// leave.
TEST_F(SchedulerConfigView, AddingToAnEnabledTaskAsksToDisableItFirst)
{
    world.engine->addTask("task.001", "Night", true);
    const QString output = world.addObjects("output", 1).at(0);
    auto view = open();
    QXmlTreeWidget *events = tree(view.get(), "eventsWidget");

    driver.then(ModalDriver::closeWindow());
    // The signal carries the item type and stands for a drop from the list of available types.
    emit events->objectDropped("SchedulerOutputEvent"); // no task row yet
    EXPECT_EQ(driver.seen.last(), "Event cannot be assigned if no task item was selected!");

    selectRow(view.get(), 0);
    driver.then(answer(QMessageBox::No));
    emit events->objectDropped("SchedulerOutputEvent");
    EXPECT_EQ(driver.seen.last(),
              "Task can be modified only when it is disabled!\n"
              "Do you want to diasble task?");
    // items[0] is the list that events go into. It has to be empty still after the refusal.
    EXPECT_TRUE(world.engine->task("task.001")->items[0].empty());
    EXPECT_TRUE(world.engine->task("task.001")->info.enabled);

    // "Yes" goes on to a second window within the same drop: the task is disabled, the item added
    // and its dialog opened. Both handlers must be waiting before the signal is emitted.
    driver.then(answer(QMessageBox::Yes));
    driver.then([output](QWidget *window) { // the item's dialog opens at once
        EXPECT_EQ(window->windowTitle(), "Configure event");
        window->findChild<QXmlComboBox *>("comboBox")->setSelectedObject(output);
        window->findChild<QSpinBox *>("spinBox")->setValue(12);
        // Pressed from the dialog's own loop, as an operator would.
        QTimer::singleShot(
            0, window, [window] { emit window->findChild<QPushButton *>("okButton")->pressed(); });
    });
    emit events->objectDropped("SchedulerOutputEvent");
    EXPECT_FALSE(world.engine->task("task.001")->info.enabled);
    EXPECT_EQ(rows(view.get()), QStringList {"Night / task disabled"});
    // ASSERT and not EXPECT, because front() below needs an element.
    ASSERT_EQ(world.engine->task("task.001")->items[0].size(), 1u);
    const auto &item = world.engine->task("task.001")->items[0].front();
    EXPECT_TRUE(events->findItem(item.id));
    // filter() looks for part of a name, but "GetSchedulerOutputEvent" does not contain this text,
    // so the Get commands are not counted.
    EXPECT_EQ(world.engine->received.filter("SetSchedulerOutputEvent").size(), 1);
    EXPECT_EQ(item.settings->data.value("activationTime"), 12);
    EXPECT_EQ(item.settings->data.value("outputId"), output);
    EXPECT_TRUE(driver.unexpected.isEmpty()) << driver.unexpected.join('|').toStdString();
}

TEST_F(SchedulerConfigView, ModifyAndRemoveItems)
{
    world.engine->addTask("task.001", "Night", false);
    const QString event
        = world.engine->addItem("task.001", TestSchedulerEngine::Events, "SchedulerOutputEvent");
    const QString action
        = world.engine->addItem("task.001", TestSchedulerEngine::Actions, "SchedulerMessageAction");
    auto view = open();
    selectRow(view.get(), 0);
    QXmlTreeWidget *events = tree(view.get(), "eventsWidget");
    ASSERT_TRUE(events->findItem(event));

    // Nothing current: nothing opens, nothing is reloaded.
    const int before = world.engine->received.size();
    press(view.get(), "modifyEventButton");
    // An unchanged number means that not even a Get was sent.
    EXPECT_EQ(world.engine->received.size(), before);

    events->setCurrentObject(event);
    driver.then([](QWidget *window) {
        EXPECT_EQ(window->windowTitle(), "Configure event");
        emit window->findChild<QPushButton *>("cancelButton")->pressed();
    });
    press(view.get(), "modifyEventButton");
    EXPECT_EQ(driver.seen.last(), "Configure event");

    // Made current again before each button, so the test does not rely on the entry staying
    // current through the step before.
    events->setCurrentObject(event);
    driver.then(answer(QMessageBox::No));
    press(view.get(), "removeEventButton");
    EXPECT_EQ(driver.seen.last(), "Are you sure you want to remove selected event?");
    EXPECT_TRUE(world.engine->item("task.001", event));
    events->setCurrentObject(event);
    driver.then(answer(QMessageBox::Yes));
    press(view.get(), "removeEventButton");
    // The item has to go from both places, the engine and the tree, which shows that the list
    // follows the removal.
    EXPECT_FALSE(world.engine->item("task.001", event));
    EXPECT_FALSE(events->findItem(event));

    // An action type without a registered dialog: nothing opens.
    view->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(3);
    QXmlTreeWidget *actions = tree(view.get(), "actionsWidget");
    ASSERT_TRUE(actions->findItem(action));
    actions->setCurrentObject(action);
    press(view.get(), "modifyActionButton");
    // No handler is waiting at this point, so a dialog opened by the last press would turn up
    // here.
    EXPECT_TRUE(driver.unexpected.isEmpty()) << driver.unexpected.join('|').toStdString();
}

// With the last row gone no other task can take over the selection, so the name field and the
// lists have to be emptied.
TEST_F(SchedulerConfigView, RemovingTheOnlyTaskClearsTheLists)
{
    world.engine->addTask("task.001", "Night", true);
    const QString event
        = world.engine->addItem("task.001", TestSchedulerEngine::Events, "TimeTableEvent");
    auto view = open();
    selectRow(view.get(), 0);
    // The event must be listed first, otherwise the empty list at the end would prove nothing.
    ASSERT_TRUE(tree(view.get(), "eventsWidget")->findItem(event));
    // Reads the question before answering it, since the click closes the box.
    driver.then([](QWidget *window) {
        EXPECT_EQ(ModalDriver::describe(window), "Are you sure you want to remove task: Night?");
        ModalDriver::clickButton(QMessageBox::Yes)(window);
    });
    press(view.get(), "removeTaskButton"); // an enabled task may go
    EXPECT_TRUE(world.engine->tasks.empty());
    EXPECT_TRUE(rows(view.get()).isEmpty());
    EXPECT_TRUE(view->findChild<QLineEdit *>("taskName")->text().isEmpty());
    EXPECT_EQ(tree(view.get(), "eventsWidget")->topLevelItemCount(), 0);
}

// Covers two ways of having no scheduler, a path that leads to none and an id without a path.
TEST_F(SchedulerConfigView, WithoutASchedulerTheEditorStaysEmptyAndSaysWhy)
{
    auto view = open("SchedulerConfigView.nowhere");
    EXPECT_TRUE(rows(view.get()).isEmpty());
    EXPECT_EQ(tree(view.get(), "itemsWidget")->topLevelItemCount(), 0);
    // The task dialog still opens and can be filled in. The error box follows when the new task is
    // to be sent, so two handlers are needed.
    driver.then(fillTask("A", false));
    driver.then(ModalDriver::closeWindow());
    press(view.get(), "addTaskButton");
    EXPECT_EQ(driver.seen.last(), "The scheduler \"nowhere\" was not found.");

    auto noPath = open("SchedulerConfigView");
    EXPECT_EQ(noPath->schedulerPath(), QString());
    // Speaks for both views, since they share this engine: neither of them sent even a Get.
    EXPECT_TRUE(world.engine->received.isEmpty());
}

} // namespace
