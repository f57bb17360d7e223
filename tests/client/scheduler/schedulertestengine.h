#pragma once

// A scheduler engine for the scheduler screen tests. No part of the system
// supplies the engine behind the scheduler object, so this one stands in: it
// registers every scheduler command class with the IO manager, serves the
// scheduler object "scheduler" as its provider, keeps tasks in memory and
// routes each item's Get and Set commands to the real item made by the core's
// catalogue (the core item types plus the client's four actions). Commands
// complete at once, on the thread that sends them.
//
// SchedulerWorld bundles it with the core services and the client managers
// the screens use.

#include "client/app/qcurrentitem.h"
#include "client/app/qwindowmanager.h"
#include "client/base/messagecenterinterface.h"
#include "client/scheduler/qscheduleractioncommands.h"
#include "client/scheduler/qschedulertaskcommands.h"
#include "core/app/qcoreobjectmanager.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/app/qiomanager.h"
#include "core/objects/ifobjectproxyobserver.h"
#include "core/objects/qdevicemanager.h"
#include "core/objects/qobjectproxy.h"
#include "core/scheduler/qscheduleritemfactory.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/layouts/layoutviewfakes.h"
#include "tests/client/views/viewsfakes.h"
#include "tests/core/scheduler/schedulertesthelpers.h"

#include <QtCore/QSet>
#include <QtCore/QThread>

#include <deque>
#include <memory>
#include <vector>

namespace schedulerui {

SCHEDULER_TEST_COMMAND(QGetSchedulerTasks, IfGetSchedulerTasks)
SCHEDULER_TEST_COMMAND(QGetSchedulerItemTypes, IfGetSchedulerItemTypes)
SCHEDULER_TEST_COMMAND(QSetSchedulerTask, IfSetSchedulerTask)
SCHEDULER_TEST_COMMAND(QGetSchedulerTaskConfig, IfGetSchedulerTaskConfig)
SCHEDULER_TEST_COMMAND(QAddSchedulerEvent, IfAddSchedulerEvent)
SCHEDULER_TEST_COMMAND(QAddSchedulerCondition, IfAddSchedulerCondition)
SCHEDULER_TEST_COMMAND(QAddSchedulerAction, IfAddSchedulerAction)
SCHEDULER_TEST_COMMAND(QDelSchedulerEvent, IfDelSchedulerEvent)
SCHEDULER_TEST_COMMAND(QDelSchedulerCondition, IfDelSchedulerCondition)
SCHEDULER_TEST_COMMAND(QDelSchedulerAction, IfDelSchedulerAction)
SCHEDULER_TEST_COMMAND(QDelSchedulerTask, IfDelSchedulerTask)
SCHEDULER_TEST_COMMAND(QSetLayoutAction, IfSetLayoutAction)
SCHEDULER_TEST_COMMAND(QGetLayoutAction, IfGetLayoutAction)
SCHEDULER_TEST_COMMAND(QSetMessageAction, IfSetMessageAction)
SCHEDULER_TEST_COMMAND(QGetMessageAction, IfGetMessageAction)
SCHEDULER_TEST_COMMAND(QSetAudioAction, IfSetAudioAction)
SCHEDULER_TEST_COMMAND(QGetAudioAction, IfGetAudioAction)
SCHEDULER_TEST_COMMAND(QSetPlaySoundAction, IfSetPlaySoundAction)
SCHEDULER_TEST_COMMAND(QGetPlaySoundAction, IfGetPlaySoundAction)

// Registers the eleven task-level, the core items' and the client actions'
// command classes.
void registerSchedulerCommands(IfIoManager *io);

class TestSchedulerEngine : public IfObjectProxyObserver
{
public:
    enum Kind { Events, Conditions, Actions };

    struct Item
    {
        QString id;
        IfSchedulerEvent *event = nullptr;
        IfSchedulerAction *action = nullptr;
        QIfPtr<schedulertest::FakeSettings> settings;
    };
    struct Task
    {
        SchedulerTaskInfo info;
        std::deque<Item> items[3]; // references stay valid as items are added
    };

    // Serves `proxy` (registered by the caller) with the catalogue's items.
    TestSchedulerEngine(IfSchedulerItemFactory *catalogue, IfTaskScheduler *scheduler);
    ~TestSchedulerEngine() override;

    // IfObjectProxyObserver
    void post(IfMsgBase *item) override;
    bool attachService(IfObjectProxyService *) override { return false; }
    bool attach(IfObjectManager *, const QString &) override { return false; }
    bool detach() override { return false; }

    // Test set-up and inspection.
    Task &addTask(const QString &name, const QString &title, bool enabled);
    Task *task(const QString &name);
    QString addItem(const QString &task, Kind kind, const QString &type);
    Item *item(const QString &task, const QString &id);
    QStringList taskNames() const;

    // Type names of the commands received, in order.
    QStringList received;
    // The last request of every task-level command, by type name.
    QList<QIfPtr<IfCmd>> commands;
    // Commands whose interface is in the set fail with code 4.
    QSet<QString> failing;

    std::deque<Task> tasks;

private:
    void handle(IfCmd *command);
    void deleteItem(Item &item);

    IfSchedulerItemFactory *const m_catalogue;
    IfTaskScheduler *const m_scheduler;
    schedulertest::FakeObserver m_observer;
    int m_itemCounter = 0;
};

// Keeps every message with its action id and the thread it came on.
class RecordingMessages : public MessageCenterInterface
{
public:
    struct Shown
    {
        QString message;
        QString action;
        QThread *thread = nullptr;
    };
    QList<Shown> shown;

    void show(const QString &message) override { show(message, QString(), false); }
    void show(const QString &message, const QString &action, bool) override
    {
        shown.append({message, action, QThread::currentThread()});
    }
    void show(const QString &message, QAction *action, bool) override
    {
        show(message, QString(), false);
        delete action;
    }
    int messageCount() override { return int(shown.size()); }
};

// The core services, the engine behind the object "scheduler", and the
// client managers the scheduler screens reach.
class SchedulerWorld
{
public:
    explicit SchedulerWorld(bool serve = true);
    ~SchedulerWorld();

    // Gives the connected recorder "tarn.001" `count` live objects of the
    // type ("output", "input", "video", "audio"), each registered under its
    // key; the keys, in index order. The recorder itself is the object
    // "tarn.001".
    QStringList addObjects(const QString &typeId, int count);

    QCoreTaskScheduler2 gui;
    QCoreObjectManager objects;
    QIoManager io;
    std::unique_ptr<QDeviceManager> devices;
    kivtest::FakeApp core;
    std::unique_ptr<QSchedulerItemFactory> catalogue;
    std::unique_ptr<TestSchedulerEngine> engine;
    QIfPtr<QObjectProxy> proxy;
    clientcore::RecordingLog log;
    viewstest::Icons icons;
    FakeKiv kiv;
    QWindowManager windows {&kiv};
    QCurrentItem current {&kiv, nullptr};
    layoutview::FakeLayoutManager layouts;
    RecordingMessages messages;
    viewstest::Actions actions;
};

} // namespace schedulerui
