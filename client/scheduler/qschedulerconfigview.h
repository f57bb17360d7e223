#pragma once

#include "client/base/qviewwidget.h"
#include "client/scheduler/qschedulertaskcommands.h"
#include "core/app/qifptr.h"
#include "core/objects/ifobjectproxy.h"

#include <QtCore/QList>
#include <QtXml/QDomElement>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QXmlTreeWidget;

// The task editor of a scheduler object (view id "SchedulerConfigView.<path>",
// the path naming the scheduler object). Lists the scheduler's tasks, creates,
// retitles, enables, disables and removes them, and edits each task's events
// (any one triggers the task), conditions (all must hold) and actions; every
// item is configured in the dialog its type names. Every change is a command
// to the scheduler object, run modally; the tables follow only the commands
// that succeeded. A task's items change only while it is disabled: the editor
// offers to disable it first. Keeps no settings. GUI thread only.
class QSchedulerConfigView : public QViewWidget
{
    Q_OBJECT

public:
    QSchedulerConfigView(KivInterface *application, const QString &id,
                         LocalSettingsInterface *localSettings,
                         GlobalSettingsInterface *globalSettings, const QContextData &contextData,
                         QWidget *parent = nullptr);
    ~QSchedulerConfigView() override;

    void saveSettings(SettingsInterface *) override { }
    void loadSettings(SettingsInterface *) override { }

    QString schedulerPath() const { return m_schedulerPath; }
    int taskCounter() const { return m_taskCounter; }
    const QList<SchedulerTaskInfo> &tasks() const { return m_tasks; }

private slots:
    void addNewTask();
    void removeTask();
    void editTask();
    void addEvent(const QString &type);
    void modifyEvent();
    void removeEvent();
    void addCondition(const QString &type);
    void modifyCondition();
    void removeCondition();
    void addAction(const QString &type);
    void modifyAction();
    void removeAction();
    void tabChanged(int index);
    void rowSelected(int row);

private:
    enum Kind { Event, Condition, Action };

    void buildForm();
    void refresh();
    bool ensureTaskDisabled(int row);
    void reloadSelectedTask();
    void openItemDialog(const QString &config, const QString &item);

    void addItem(Kind kind, const QString &type);
    void modifyItem(Kind kind);
    void removeItem(Kind kind);
    QXmlTreeWidget *taskTree(Kind kind) const;
    const QDomElement &types(Kind kind) const;
    bool currentRowValid() const;
    void setRow(int row, const SchedulerTaskInfo &task);
    // Runs a task-level command; false when the scheduler object or the
    // command's class is missing (shown in an error box) or it failed.
    bool run(IfCmd *command, bool log = true);
    // The command of the interface id; null, shown in an error box, when it
    // cannot be made. An item operation's event, condition and action commands
    // share their records, so the callers cast them alike.
    QIfPtr<IfCmd> createItemCommand(const GUID &iid);

    QIfPtr<IfObjectProxy> m_scheduler;
    int m_taskCounter = 0;
    QString m_schedulerPath;
    QDomElement m_eventTypes;
    QDomElement m_conditionTypes;
    QDomElement m_actionTypes;
    QDomElement m_taskEvents;
    QDomElement m_taskConditions;
    QDomElement m_taskActions;
    QList<SchedulerTaskInfo> m_tasks;

    QTableWidget *m_taskWidget = nullptr;
    QTabWidget *m_tabWidget = nullptr;
    QLineEdit *m_taskName = nullptr;
    QXmlTreeWidget *m_eventsWidget = nullptr;
    QXmlTreeWidget *m_conditionsWidget = nullptr;
    QXmlTreeWidget *m_actionsWidget = nullptr;
    QLabel *m_configLabel = nullptr;
    QXmlTreeWidget *m_itemsWidget = nullptr;
};
