/*
 * Shows the scheduler's tasks in a table and the selected task's events, conditions and actions in
 * tabs, beside a list of item types to drag onto them. refresh() loads tasks and types; a row
 * click fetches that task's items into three DOM elements, from which tabChanged() draws the open
 * tab. Edits go to the scheduler as commands, and m_tasks changes only once they succeed. Table
 * row r has to stay entry r of m_tasks, because the handlers turn the current row into a task name
 * that way.
 */
#include "client/scheduler/qschedulerconfigview.h"

#include "client/app/qiconmanager.h"
#include "client/base/kivinterface.h"
#include "client/base/qxmlutils.h"
#include "client/base/settingsinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/scheduler/qschedulercommandhelper.h"
#include "client/scheduler/qscheduleritemconfigview.h"
#include "client/scheduler/qsettaskitemdialog.h"
#include "client/views/qxmltreewidget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <QtXml/QDomDocument>

#include <memory>

namespace {

constexpr auto LabelStyle = "QLabel { color: white; background-color: rgb(105, 105, 105); }";

QLabel *titleLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QLatin1String(LabelStyle));
    label->setAutoFillBackground(true);
    label->setMargin(10);
    return label;
}

QToolButton *toolButton(const QString &text, const char *name, const QIcon &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

// Boxes of the editor: top-level, staying on top of other windows.
void warn(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, nullptr,
                    Qt::Dialog | Qt::WindowStaysOnTopHint);
    box.exec();
}

// Any result but Yes counts as a refusal, so callers can simply return on false.
bool ask(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, nullptr,
                    Qt::Dialog | Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Yes;
}

// The returned element shares its node data, so it stays usable after the local document is gone.
// Empty text gives a null element, which tabChanged() shows as an empty list.
QDomElement parseElement(const QString &text)
{
    QDomDocument document;
    document.setContent(text, false);
    return document.documentElement();
}

// The number after the last "." of a task name; 0 when it is none.
int taskNumber(const QString &name)
{
    bool ok = false;
    // For "task.012" the last section is "012", which base 10 reads as 12 despite the leading
    // zero. A name ending in "task.abc" fails the conversion and gives 0, so it has no influence
    // on the highest number found in refresh().
    const int number = name.section(QLatin1Char('.'), -1).toInt(&ok, 10);
    return ok && number > 0 ? number : 0;
}

} // namespace

// The order matters: buildForm() creates the widgets that refresh() fills, and the scheduler has
// to be looked up before refresh() asks it for anything.
QSchedulerConfigView::QSchedulerConfigView(KivInterface *application, const QString &id,
                                           LocalSettingsInterface *localSettings,
                                           GlobalSettingsInterface *globalSettings,
                                           const QContextData &contextData, QWidget *parent)
    : QViewWidget(application, id, nullptr, nullptr, contextData, parent)
{
    // The editor keeps no settings.
    delete globalSettings;
    // The base class was given null for both settings objects, so it does not refer to them after
    // these deletes.
    delete localSettings;

    buildForm();
    // Everything after the first dot of the view id is the scheduler's path: an id "view.a.b"
    // gives "a.b", and an id without a dot gives an empty path.
    m_schedulerPath = id.section(QLatin1Char('.'), 1);
    // This may be null. The view still opens then, with empty lists: refresh() returns at once,
    // and a later command makes run() show the missing-scheduler box.
    m_scheduler = QSchedulerCommandHelper::findScheduler(application, m_schedulerPath);
    refresh();
}

QSchedulerConfigView::~QSchedulerConfigView() = default;

// Creates the widgets in code and connects them at the end. It sends no command; the lists stay
// empty until refresh() and rowSelected() deliver data.
void QSchedulerConfigView::buildForm()
{
    setObjectName(QStringLiteral("QSchedulerConfigView"));
    setWindowTitle(QStringLiteral("QSchedulerConfigView"));
    resize(1022, 813);
    IconManagerInterface *icons = application() ? application()->icons() : nullptr;

    auto *mainLayout = new QHBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    mainLayout->setSpacing(6);
    mainLayout->setContentsMargins(11, 11, 11, 11);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);

    // The task list.
    auto *top = new QWidget(splitter);
    top->setObjectName(QStringLiteral("widget"));
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(titleLabel(tr("Task list"), "configLabel_3", top));
    m_taskWidget = new QTableWidget(0, 2, top);
    m_taskWidget->setObjectName(QStringLiteral("taskWidget"));
    m_taskWidget->setHorizontalHeaderLabels({tr("Task name"), tr("Status")});
    m_taskWidget->setAlternatingRowColors(true);
    // The handlers work on one current row, so selecting several tasks at once would have no
    // meaning here.
    m_taskWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    m_taskWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_taskWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_taskWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_taskWidget->setShowGrid(false);
    m_taskWidget->horizontalHeader()->setDefaultSectionSize(400);
    m_taskWidget->horizontalHeader()->setStretchLastSection(true);
    m_taskWidget->horizontalHeader()->setHighlightSections(false);
    m_taskWidget->verticalHeader()->setVisible(false);
    topLayout->addWidget(m_taskWidget);
    auto *listConfig = new QWidget(top);
    listConfig->setObjectName(QStringLiteral("listConfigWidget"));
    auto *listLayout = new QHBoxLayout(listConfig);
    listLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    listLayout->addStretch();
    auto *addTask = toolButton(tr("Add new task"), "addTaskButton",
                               kivIcon(application(), QStringLiteral("add")), listConfig);
    listLayout->addWidget(addTask);
    auto *removeTaskButton = toolButton(tr("Remove task"), "removeTaskButton",
                                        kivIcon(application(), QStringLiteral("delete")), listConfig);
    listLayout->addWidget(removeTaskButton);
    topLayout->addWidget(listConfig);

    // The selected task.
    auto *bottom = new QWidget(splitter);
    bottom->setObjectName(QStringLiteral("layoutWidget"));
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(titleLabel(tr("Selected task configuration"), "configLabel_1", bottom));
    m_tabWidget = new QTabWidget(bottom);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));

    // The tab pages are created without a parent because addTab() takes them over.
    auto *infoTab = new QWidget;
    infoTab->setObjectName(QStringLiteral("infoTab"));
    auto *infoLayout = new QHBoxLayout(infoTab);
    auto *nameLabel = new QLabel(tr("Name:"), infoTab);
    nameLabel->setObjectName(QStringLiteral("label"));
    infoLayout->addWidget(nameLabel);
    // Read-only, because a title change has to go through editTask(), which sends it to the
    // scheduler.
    m_taskName = new QLineEdit(infoTab);
    m_taskName->setObjectName(QStringLiteral("taskName"));
    m_taskName->setReadOnly(true);
    infoLayout->addWidget(m_taskName);
    auto *editTaskButton = toolButton(tr("Modify task"), "editTaskButton",
                                      kivIcon(application(), QStringLiteral("config")), infoTab);
    infoLayout->addWidget(editTaskButton);
    m_tabWidget->addTab(infoTab, tr("Info"));

    // The rows of the table below follow the values of Kind: the loop stores its widgets under the
    // row number, and they are read back afterwards with Event, Condition and Action as indices.
    // Changing the order of the rows without the enum would put a list under the wrong heading.
    struct ItemTab
    {
        const char *tab, *tree, *infoIcon, *help, *modify, *remove;
        QString title, helpText;
    };
    const ItemTab tabs[] = {
        {"eventsTab", "eventsWidget", "label_3", "label_2", "modifyEventButton",
         "removeEventButton", tr("Events"),
         tr("To add a new event drag it from an event list on the right to the list above.Any "
            "event from this list will trigger all actions.")},
        {"conditionsTab", "conditionsWidget", "label_4", "label_6", "modifyConditionButton",
         "removeConditionButton", tr("Conditions"),
         tr("To add a new condition drag it from a condition list on the right to the list "
            "above.All conditions have to be met to trigger actions. ")},
        {"actionsTab", "actionsWidget", "label_5", "label_7", "modifyActionButton",
         "removeActionButton", tr("Actions"),
         tr("To add a new action drag it from an action list on the right to the list above.")},
    };
    QXmlTreeWidget *trees[3] = {};
    QToolButton *modifyButtons[3] = {};
    QToolButton *removeButtons[3] = {};
    for (int k = 0; k < 3; ++k) {
        const ItemTab &t = tabs[k];
        auto *tab = new QWidget;
        tab->setObjectName(QLatin1String(t.tab));
        auto *tabLayout = new QVBoxLayout(tab);
        auto *tree = new QXmlTreeWidget(tab, icons);
        tree->setObjectName(QLatin1String(t.tree));
        tree->setHeaderHidden(true);
        // Any type id may be dropped anywhere on the list; nothing is dragged
        // out of it.
        tree->acceptForeignDrops = true;
        tree->setAcceptDrops(true);
        tree->setDragEnabled(false);
        tabLayout->addWidget(tree);
        auto *row = new QHBoxLayout;
        auto *info = new QLabel(tab);
        info->setObjectName(QLatin1String(t.infoIcon));
        kivSetLabelPixmap(info, application(), QStringLiteral("info"), 16);
        row->addWidget(info);
        auto *help = new QLabel(t.helpText, tab);
        help->setObjectName(QLatin1String(t.help));
        help->setWordWrap(true);
        row->addWidget(help, 1);
        // The buttons are collected in arrays because their slots differ by kind and are connected
        // after the loop.
        modifyButtons[k]
            = toolButton(tr("Modify"), t.modify, kivIcon(application(), QStringLiteral("config")), tab);
        row->addWidget(modifyButtons[k]);
        removeButtons[k]
            = toolButton(tr("Remove"), t.remove, kivIcon(application(), QStringLiteral("delete")), tab);
        row->addWidget(removeButtons[k]);
        tabLayout->addLayout(row);
        m_tabWidget->addTab(tab, t.title);
        trees[k] = tree;
    }
    m_eventsWidget = trees[Event];
    m_conditionsWidget = trees[Condition];
    m_actionsWidget = trees[Action];
    bottomLayout->addWidget(m_tabWidget);
    splitter->addWidget(top);
    splitter->addWidget(bottom);
    mainLayout->addWidget(splitter, 1);

    // The available item types of the current tab.
    auto *side = new QVBoxLayout;
    side->setObjectName(QStringLiteral("verticalLayout_5"));
    // Starts empty; tabChanged() writes the heading that fits the open tab.
    m_configLabel = titleLabel(QString(), "configLabel", this);
    m_configLabel->setMaximumWidth(260);
    m_configLabel->setAlignment(Qt::AlignCenter);
    side->addWidget(m_configLabel);
    m_itemsWidget = new QXmlTreeWidget(this, icons);
    m_itemsWidget->setObjectName(QStringLiteral("itemsWidget"));
    m_itemsWidget->setMaximumWidth(260);
    m_itemsWidget->setHeaderHidden(true);
    // This list is purely a drag source. A type dropped on one of the task's lists comes back
    // through that list's objectDropped signal, which leads to addItem().
    m_itemsWidget->setDragEnabled(true);
    m_itemsWidget->setAcceptDrops(false);
    m_itemsWidget->setDragDropMode(QAbstractItemView::DragOnly);
    side->addWidget(m_itemsWidget);
    mainLayout->addLayout(side);

    // Index 0 is the Info tab, so this opens the view on Events. It happens before currentChanged
    // is connected, so tabChanged() does not run here; refresh() calls it once the types have
    // arrived.
    m_tabWidget->setCurrentIndex(1);

    connect(m_tabWidget, &QTabWidget::currentChanged, this, &QSchedulerConfigView::tabChanged);
    connect(m_eventsWidget, &QXmlTreeWidget::objectDropped, this, &QSchedulerConfigView::addEvent);
    connect(m_conditionsWidget, &QXmlTreeWidget::objectDropped, this,
            &QSchedulerConfigView::addCondition);
    connect(m_actionsWidget, &QXmlTreeWidget::objectDropped, this,
            &QSchedulerConfigView::addAction);
    // itemDoubleClicked carries an item and a column, which the slot without parameters drops;
    // modifyItem() asks the tree for its current object instead.
    connect(m_eventsWidget, &QTreeWidget::itemDoubleClicked, this,
            &QSchedulerConfigView::modifyEvent);
    connect(m_conditionsWidget, &QTreeWidget::itemDoubleClicked, this,
            &QSchedulerConfigView::modifyCondition);
    connect(m_actionsWidget, &QTreeWidget::itemDoubleClicked, this,
            &QSchedulerConfigView::modifyAction);
    connect(modifyButtons[Event], &QToolButton::released, this, &QSchedulerConfigView::modifyEvent);
    connect(modifyButtons[Condition], &QToolButton::released, this,
            &QSchedulerConfigView::modifyCondition);
    connect(modifyButtons[Action], &QToolButton::released, this,
            &QSchedulerConfigView::modifyAction);
    connect(removeButtons[Event], &QToolButton::released, this, &QSchedulerConfigView::removeEvent);
    connect(removeButtons[Condition], &QToolButton::released, this,
            &QSchedulerConfigView::removeCondition);
    connect(removeButtons[Action], &QToolButton::released, this,
            &QSchedulerConfigView::removeAction);
    connect(editTaskButton, &QToolButton::released, this, &QSchedulerConfigView::editTask);
    connect(addTask, &QToolButton::released, this, &QSchedulerConfigView::addNewTask);
    connect(removeTaskButton, &QToolButton::released, this, &QSchedulerConfigView::removeTask);
    // cellClicked comes from a mouse click only. Code that selects a row itself, as removeTask()
    // does, therefore has to call rowSelected() too.
    connect(m_taskWidget, &QTableWidget::cellClicked, this,
            [this](int row, int) { rowSelected(row); });
    connect(m_taskWidget, &QTableWidget::cellDoubleClicked, this, &QSchedulerConfigView::editTask);
}

// The one way by which this view sends commands. It adds the check for a missing scheduler, with
// its box, to the helper's run(). A false result has to stop the caller before it reads the
// response or changes its local copies.
bool QSchedulerConfigView::run(IfCmd *command, bool log)
{
    if (!m_scheduler) {
        QSchedulerCommandHelper::showSchedulerMissing(this, m_schedulerPath);
        return false;
    }
    return QSchedulerCommandHelper::run(application(), m_scheduler.get(), command, this, log);
}

// The row has to exist already, since QTableWidget ignores an item set outside its rows. Cells
// that are already there are replaced, and the table owns the new ones.
void QSchedulerConfigView::setRow(int row, const SchedulerTaskInfo &task)
{
    const auto cell = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        // Without the editable flag a double click opens no cell editor, which leaves that gesture
        // to editTask().
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        return item;
    };
    m_taskWidget->setItem(row, 0, cell(task.title));
    m_taskWidget->setItem(row, 1, cell(task.enabled ? tr("task enabled") : tr("task disabled")));
}

// Loads the task list and then the item types, with two separate commands. A scheduler that is
// absent or not connected leaves everything as it was, without a message. A command that cannot be
// created is skipped, also silently, and a failure of the first does not stop the second.
void QSchedulerConfigView::refresh()
{
    if (!m_scheduler || !m_scheduler->isConnected())
        return;
    if (const QIfPtr<IfGetSchedulerTasks> command
        = createItem<IfGetSchedulerTasks>(application())) {
        if (run(command.get(), false)) {
            const auto &tasks = QSchedulerCommandHelper::response(command).tasks;
            // The table is resized before the loop so that setRow() finds its rows, and m_tasks is
            // rebuilt in the same order to keep rows and entries in step.
            m_taskWidget->setRowCount(int(tasks.size()));
            m_tasks.clear();
            // With tasks "task.002" and "task.007" the loop leaves 7 here, and addNewTask()
            // continues with "task.008".
            m_taskCounter = 0;
            for (int row = 0; row < tasks.size(); ++row) {
                setRow(row, tasks.at(row));
                m_tasks.append(tasks.at(row));
                // New names continue after the highest number, so that no
                // existing task is ever overwritten.
                m_taskCounter = std::max(m_taskCounter, taskNumber(tasks.at(row).name));
            }
        }
    }
    if (const QIfPtr<IfGetSchedulerItemTypes> command
        = createItem<IfGetSchedulerItemTypes>(application())) {
        if (run(command.get(), false)) {
            const auto &response = QSchedulerCommandHelper::response(command);
            m_eventTypes = parseElement(response.eventTypes);
            m_conditionTypes = parseElement(response.conditionTypes);
            m_actionTypes = parseElement(response.actionTypes);
            // The types are shown through the open tab, so the list is redrawn now that they are
            // known.
            tabChanged(m_tabWidget->currentIndex());
        }
    }
}

void QSchedulerConfigView::addNewTask()
{
    QSetTaskItemDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QIfPtr<IfSetSchedulerTask> command = createItem<IfSetSchedulerTask>(application());
    if (!command) {
        QSchedulerCommandHelper::showCommandMissing(this, IfSetSchedulerTask::IID);
        return;
    }
    // Counted up before the command runs and not taken back when it fails, so a failed attempt
    // leaves a gap in the numbers.
    ++m_taskCounter;
    SchedulerTaskInfo &task = QSchedulerCommandHelper::request(command).task;
    // Three is a minimum width filled with zeros: 7 gives "task.007", while 1000 gives
    // "task.1000". taskNumber() reads both forms back.
    task.name = QStringLiteral("task.%1").arg(m_taskCounter, 3, 10, QLatin1Char('0'));
    task.title = dialog.title();
    task.enabled = dialog.isTaskEnabled();
    if (!run(command.get()))
        return;
    // `task` refers to the request inside the command, which `command` keeps alive until the end
    // of the method; append() stores a copy.
    m_tasks.append(task);
    const int row = m_taskWidget->rowCount();
    m_taskWidget->insertRow(row);
    setRow(row, task);
}

void QSchedulerConfigView::editTask()
{
    // A table can have a current row with nothing selected, so both are tested. The validity check
    // also guards the m_tasks.at(row) calls below.
    if (m_taskWidget->selectedItems().isEmpty() || !currentRowValid()) {
        warn(tr("No item selected!"), tr("Select task item which you want to edit!"));
        return;
    }
    const int row = m_taskWidget->currentRow();
    QSetTaskItemDialog dialog;
    dialog.setTitle(m_tasks.at(row).title);
    dialog.setTaskEnabled(m_tasks.at(row).enabled);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QIfPtr<IfSetSchedulerTask> command = createItem<IfSetSchedulerTask>(application());
    if (!command) {
        QSchedulerCommandHelper::showCommandMissing(this, IfSetSchedulerTask::IID);
        return;
    }
    SchedulerTaskInfo &task = QSchedulerCommandHelper::request(command).task;
    // The name stays as it was, since it is what identifies the task to the scheduler; the dialog
    // changes just the title and the enabled flag.
    task.name = m_tasks.at(row).name;
    task.title = dialog.title();
    task.enabled = dialog.isTaskEnabled();
    if (!run(command.get()))
        return;
    m_tasks[row] = task;
    setRow(row, task);
    m_taskName->setText(task.title);
}

// Called before a task's items are changed. It returns true at once for a disabled task, and also
// for a row outside m_tasks, so a true result does not prove that the row is valid. For an enabled
// task it asks, then sends the task with the flag cleared; a refusal or a failed command gives
// false, and the caller gives up its change. The task stays disabled afterwards until it is
// enabled through editTask().
bool QSchedulerConfigView::ensureTaskDisabled(int row)
{
    if (row < 0 || row >= m_tasks.size() || !m_tasks.at(row).enabled)
        return true;
    if (!ask(tr("Task is not disabled!"),
             tr("Task can be modified only when it is disabled!") + QLatin1Char('\n')
                 + tr("Do you want to diasble task?")))
        return false;
    const QIfPtr<IfSetSchedulerTask> command = createItem<IfSetSchedulerTask>(application());
    if (!command) {
        QSchedulerCommandHelper::showCommandMissing(this, IfSetSchedulerTask::IID);
        return false;
    }
    SchedulerTaskInfo &task = QSchedulerCommandHelper::request(command).task;
    // The whole entry is copied so that name and title are sent unchanged and just the flag
    // differs.
    task = m_tasks.at(row);
    task.enabled = false;
    if (!run(command.get()))
        return false;
    m_tasks[row] = task;
    setRow(row, task);
    return true;
}

// Fetches the items of the task in `row` and keeps them for all three lists, so switching tabs
// needs no further command. If the command cannot be made or fails, the earlier elements stay in
// place. A row outside m_tasks, such as -1 for no current row, is ignored.
void QSchedulerConfigView::rowSelected(int row)
{
    if (row < 0 || row >= m_tasks.size())
        return;
    if (QTableWidgetItem *title = m_taskWidget->item(row, 0))
        m_taskName->setText(title->text());
    const QIfPtr<IfGetSchedulerTaskConfig> command
        = createItem<IfGetSchedulerTaskConfig>(application());
    if (!command) {
        QSchedulerCommandHelper::showCommandMissing(this, IfGetSchedulerTaskConfig::IID);
        return;
    }
    QSchedulerCommandHelper::request(command).taskName = m_tasks.at(row).name;
    if (!run(command.get()))
        return;
    const auto &response = QSchedulerCommandHelper::response(command);
    m_taskEvents = parseElement(response.events);
    m_taskConditions = parseElement(response.conditions);
    m_taskActions = parseElement(response.actions);
    // This redraws just the open tab; the others pick up the new elements when they are opened.
    tabChanged(m_tabWidget->currentIndex());
}

// Fills the type list and the task's own list for one tab. The tab index is not the Kind: Info
// takes index 0, so Events, Conditions and Actions sit at 1, 2 and 3. For Info, or -1 when there
// is no tab, nothing is changed and the type list keeps its last content.
void QSchedulerConfigView::tabChanged(int index)
{
    Kind kind;
    QString label;
    switch (index) {
    case 1:
        kind = Event;
        label = tr("Available events :");
        break;
    case 2:
        kind = Condition;
        label = tr("Available conditions :");
        break;
    case 3:
        kind = Action;
        label = tr("Available actions :");
        break;
    default:
        return;
    }
    const QDomElement &taskItems
        = kind == Event ? m_taskEvents : (kind == Condition ? m_taskConditions : m_taskActions);
    m_itemsWidget->setContent(types(kind), false);
    m_itemsWidget->expandAll();
    m_configLabel->setText(label);
    // A null element means that no items have been fetched for this kind, so the tree is emptied
    // and shows nothing of a task displayed earlier.
    if (taskItems.isNull())
        taskTree(kind)->clear();
    else
        taskTree(kind)->setContent(taskItems, false);
    taskTree(kind)->expandAll();
}

// Used after an item was added or removed, to show what the scheduler now holds instead of
// patching the tree locally.
void QSchedulerConfigView::reloadSelectedTask()
{
    rowSelected(m_taskWidget->currentRow());
    tabChanged(m_tabWidget->currentIndex());
}

// currentRow() is -1 when there is none. The comparison with m_tasks.size() comes on top of the
// table's own count because callers go on to index m_tasks with the row.
bool QSchedulerConfigView::currentRowValid() const
{
    const int row = m_taskWidget->currentRow();
    return m_taskWidget->rowCount() > 0 && row >= 0 && row < m_taskWidget->rowCount()
        && row < m_tasks.size();
}

QXmlTreeWidget *QSchedulerConfigView::taskTree(Kind kind) const
{
    return kind == Event ? m_eventsWidget
                         : (kind == Condition ? m_conditionsWidget : m_actionsWidget);
}

const QDomElement &QSchedulerConfigView::types(Kind kind) const
{
    return kind == Event ? m_eventTypes : (kind == Condition ? m_conditionTypes : m_actionTypes);
}

// Serves the cases where the interface id is picked at run time from the Kind, so the typed
// createItem() cannot be used. The error box is shown here, so callers just return on null.
QIfPtr<IfCmd> QSchedulerConfigView::createItemCommand(const GUID &iid)
{
    auto command = QIfPtr<IfCmd>::query(createItem(application(), iid).get());
    if (!command)
        QSchedulerCommandHelper::showCommandMissing(this, iid);
    return command;
}

// Runs when a type is dropped on one of the task's lists. The task must be valid and disabled
// before the command is sent. The tree changes through the reload at the end, which also runs
// after a failed command and so shows the scheduler's state in either case.
void QSchedulerConfigView::addItem(Kind kind, const QString &type)
{
    // Indexed by Kind. QT_TR_NOOP only marks the texts for translation; tr() translates the chosen
    // one when it is shown.
    static const char *const emptyTexts[] = {
        QT_TR_NOOP("Event cannot be assigned if no task item was selected!"),
        QT_TR_NOOP("Condition cannot be assigned if no task item was selected!"),
        QT_TR_NOOP("Action cannot be assigned if no task item was selected!"),
    };
    if (!currentRowValid()) {
        warn(tr("No item selected!"), tr(emptyTexts[kind]));
        return;
    }
    const int row = m_taskWidget->currentRow();
    if (!ensureTaskDisabled(row))
        return;
    const QIfPtr<IfCmd> command
        = createItemCommand(kind == Event ? IfAddSchedulerEvent::IID
                                          : (kind == Condition ? IfAddSchedulerCondition::IID
                                                               : IfAddSchedulerAction::IID));
    if (!command)
        return;
    // The casts rely on the add commands for all three kinds using these same request and response
    // structures. The pointers belong to the command and are valid as long as it is held.
    auto *request = static_cast<QAddSchedulerItemRequest *>(command->request());
    const auto *response = static_cast<const QAddSchedulerItemResponse *>(command->response());
    request->taskName = m_tasks.at(row).name;
    request->typeName = type;
    // The type's catalogue entry names the view that configures such items.
    const QString config
        = findObjectElement(types(kind), type, true).attribute(QStringLiteral("config"));
    ViewManagerInterface *views = application() ? application()->views() : nullptr;
    // run() stands first because the item has to be added whether or not it has a dialog, and
    // because itemName is read only after success. A type without a known view is added with no
    // dialog opened.
    if (run(command.get()) && views && views->contains(config))
        openItemDialog(config, response->itemName);
    reloadSelectedTask();
}

// The change itself is made by the item's dialog; this method just finds the right view for the
// item and reloads the task afterwards.
void QSchedulerConfigView::modifyItem(Kind kind)
{
    if (!ensureTaskDisabled(m_taskWidget->currentRow()))
        return;
    const QString id = taskTree(kind)->currentObject();
    if (id.isEmpty())
        return;
    // Dropping the last section turns an item name into its type: "SomeType.003" gives "SomeType".
    // A name without a dot gives an empty type.
    const QString type = id.section(QLatin1Char('.'), 0, -2);
    const QString config
        = findObjectElement(types(kind), type, true).attribute(QStringLiteral("config"));
    ViewManagerInterface *views = application() ? application()->views() : nullptr;
    if (views && views->contains(config))
        openItemDialog(config, id);
    rowSelected(m_taskWidget->currentRow());
    tabChanged(m_tabWidget->currentIndex());
}

// Without a valid row or a chosen item it returns with no message. Otherwise two questions can
// follow, first about disabling the task and then about the removal; answering No to the second
// leaves a task that was just disabled as it is.
void QSchedulerConfigView::removeItem(Kind kind)
{
    static const char *const titles[] = {
        QT_TR_NOOP("Remove event"),
        QT_TR_NOOP("Remove condition"),
        QT_TR_NOOP("Remove action"),
    };
    static const char *const questions[] = {
        QT_TR_NOOP("Are you sure you want to remove selected event?"),
        QT_TR_NOOP("Are you sure you want to remove selected condition?"),
        QT_TR_NOOP("Are you sure you want to remove selected action ?"),
    };
    const QString id = taskTree(kind)->currentObject();
    if (!currentRowValid() || id.isEmpty())
        return;
    const int row = m_taskWidget->currentRow();
    if (!ensureTaskDisabled(row))
        return;
    if (!ask(tr(titles[kind]), tr(questions[kind])))
        return;
    const QIfPtr<IfCmd> command
        = createItemCommand(kind == Event ? IfDelSchedulerEvent::IID
                                          : (kind == Condition ? IfDelSchedulerCondition::IID
                                                               : IfDelSchedulerAction::IID));
    if (!command)
        return;
    // Removal needs the item's own name beside the task's, whereas addItem() sends a type name and
    // gets the item name back.
    auto *request = static_cast<QSchedulerItemRequest *>(command->request());
    request->taskName = m_tasks.at(row).name;
    request->itemName = id;
    if (run(command.get()))
        reloadSelectedTask();
}

// Unlike the item changes, this does not ask for the task to be disabled first; one confirmation
// is enough.
void QSchedulerConfigView::removeTask()
{
    if (!currentRowValid())
        return;
    const int row = m_taskWidget->currentRow();
    if (!ask(tr("Remove task"),
             tr("Are you sure you want to remove task: %1?").arg(m_tasks.at(row).title)))
        return;
    m_taskName->clear();
    const QIfPtr<IfDelSchedulerTask> command = createItem<IfDelSchedulerTask>(application());
    if (!command) {
        QSchedulerCommandHelper::showCommandMissing(this, IfDelSchedulerTask::IID);
        return;
    }
    QSchedulerCommandHelper::request(command).taskName = m_tasks.at(row).name;
    if (!run(command.get()))
        return;
    // The entry and the table row go together, which keeps later rows matched to their tasks.
    m_tasks.removeAt(row);
    m_taskWidget->removeRow(row);
    if (m_taskWidget->rowCount() > 0) {
        // The table can be left without a current row, and max() turns that -1 into row 0.
        // selectRow() does not emit cellClicked, so the items of the newly selected task are
        // fetched explicitly.
        const int current = std::max(0, m_taskWidget->currentRow());
        m_taskWidget->selectRow(current);
        rowSelected(current);
        tabChanged(m_tabWidget->currentIndex());
    } else {
        // With no task left, the elements are reset so that a later tab change does not bring the
        // removed task's items back, and all three trees are cleared because tabChanged() would
        // empty just the open one.
        m_taskEvents = QDomElement();
        m_taskConditions = QDomElement();
        m_taskActions = QDomElement();
        m_eventsWidget->clear();
        m_conditionsWidget->clear();
        m_actionsWidget->clear();
    }
}

// Opens the configuration dialog for one item and returns when it is closed, so the caller's
// reload comes after the user's changes. If there is no view manager, or the created view is not
// an item dialog, it returns without doing anything.
void QSchedulerConfigView::openItemDialog(const QString &config, const QString &item)
{
    ViewManagerInterface *views = application() ? application()->views() : nullptr;
    if (!views)
        return;
    // The view has this widget as parent but is deleted at the end of the scope; a QWidget leaves
    // its parent's child list when destroyed, so it is not deleted twice.
    std::unique_ptr<QWidget> view(views->createView(this, config, nullptr, nullptr, {}));
    QSchedulerItemConfigView *dialog = QSchedulerItemConfigView::fromView(view.get());
    if (!dialog)
        return;
    const int row = m_taskWidget->currentRow();
    SchedulerItemConfigInterface *face = dialog;
    // Task, item and scheduler are set before load(), so that loading starts with the item fully
    // identified.
    face->setTask(row >= 0 && row < m_tasks.size() ? m_tasks.at(row).name : QString());
    face->setItem(item);
    face->setScheduler(m_schedulerPath);
    face->load();
    dialog->exec();
}

// The slots from here on just fix the Kind, which gives each signal a member to connect to while
// the logic stays in addItem(), modifyItem() and removeItem().
void QSchedulerConfigView::addEvent(const QString &type)
{
    addItem(Event, type);
}

void QSchedulerConfigView::modifyEvent()
{
    modifyItem(Event);
}

void QSchedulerConfigView::removeEvent()
{
    removeItem(Event);
}

void QSchedulerConfigView::addCondition(const QString &type)
{
    addItem(Condition, type);
}

// Reached from the Modify button and from a double click in the list alike.
void QSchedulerConfigView::modifyCondition()
{
    modifyItem(Condition);
}

void QSchedulerConfigView::removeCondition()
{
    removeItem(Condition);
}

// `type` is the id of the dropped item type, not the name of an existing action; the scheduler
// returns that name after adding it.
void QSchedulerConfigView::addAction(const QString &type)
{
    addItem(Action, type);
}

void QSchedulerConfigView::modifyAction()
{
    modifyItem(Action);
}

// Takes no argument: removeItem() reads the chosen action from the tree.
void QSchedulerConfigView::removeAction()
{
    removeItem(Action);
}
