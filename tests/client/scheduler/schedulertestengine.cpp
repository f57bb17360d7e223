/*
 * Answers scheduler commands from tasks kept in memory and builds the services around them that
 * the scheduler screens need. A command enters through post(), which logs it and either fails it
 * on demand or passes it to handle(). There the task-level commands are answered from the task
 * list, and the others go to the item that the catalogue's dispatchCommand() names. handle()
 * refuses a command by returning without completing it, and post() turns what is still pending
 * into a failure. SchedulerWorld registers the command classes and item types before it makes the
 * engine, and on the way down releases the engine before the catalogue.
 */
#include "schedulertestengine.h"

#include "client/scheduler/qscheduleraudioaction.h"
#include "client/scheduler/qschedulerplaysoundaction.h"
#include "client/scheduler/qschedulershowlayoutaction.h"
#include "client/scheduler/qschedulershowmessageaction.h"
#include "core/messaging/qcoremessages.h"
#include "core/messaging/qioallocator.h"
#include "core/objects/qaudiochannel.h"
#include "core/objects/qinput.h"
#include "core/objects/qoutput.h"
#include "core/objects/qvideochannel.h"
#include "core/scheduler/qscheduleractionfactory1.h"
#include "core/scheduler/qschedulercoreitems.h"

#include <QtCore/QBitArray>
#include <QtCore/QTextStream>
#include <QtXml/QDomDocument>

namespace schedulerui {

// The classes declared in this engine's header come first, then those of schedulertest. A new
// command interface needs its class declared with SCHEDULER_TEST_COMMAND and an entry here.
void registerSchedulerCommands(IfIoManager *io)
{
    using namespace schedulertest;
    qRegisterIoType<QGetSchedulerTasks>(io);
    qRegisterIoType<QGetSchedulerItemTypes>(io);
    qRegisterIoType<QSetSchedulerTask>(io);
    qRegisterIoType<QGetSchedulerTaskConfig>(io);
    qRegisterIoType<QAddSchedulerEvent>(io);
    qRegisterIoType<QAddSchedulerCondition>(io);
    qRegisterIoType<QAddSchedulerAction>(io);
    qRegisterIoType<QDelSchedulerEvent>(io);
    qRegisterIoType<QDelSchedulerCondition>(io);
    qRegisterIoType<QDelSchedulerAction>(io);
    qRegisterIoType<QDelSchedulerTask>(io);
    qRegisterIoType<QSetLayoutAction>(io);
    qRegisterIoType<QGetLayoutAction>(io);
    qRegisterIoType<QSetMessageAction>(io);
    qRegisterIoType<QGetMessageAction>(io);
    qRegisterIoType<QSetAudioAction>(io);
    qRegisterIoType<QGetAudioAction>(io);
    qRegisterIoType<QSetPlaySoundAction>(io);
    qRegisterIoType<QGetPlaySoundAction>(io);
    qRegisterIoType<schedulertest::QSetSchedulerOutputEvent>(io);
    qRegisterIoType<schedulertest::QGetSchedulerOutputEvent>(io);
    qRegisterIoType<schedulertest::QSetSchedulerInputEvent>(io);
    qRegisterIoType<schedulertest::QGetSchedulerInputEvent>(io);
    qRegisterIoType<schedulertest::QSetVideoMotionEvent>(io);
    qRegisterIoType<schedulertest::QGetVideoMotionEvent>(io);
    qRegisterIoType<schedulertest::QSetVideoNoSignalEvent>(io);
    qRegisterIoType<schedulertest::QGetVideoNoSignalEvent>(io);
    qRegisterIoType<schedulertest::QSetTaskDates>(io);
    qRegisterIoType<schedulertest::QGetTaskDates>(io);
    qRegisterIoType<schedulertest::QSetTimeTable>(io);
    qRegisterIoType<schedulertest::QGetTimeTable>(io);
    qRegisterIoType<schedulertest::QSetNoDeviceEvent>(io);
    qRegisterIoType<schedulertest::QGetNoDeviceEvent>(io);
    qRegisterIoType<schedulertest::QSetSchedulerOutputAction>(io);
    qRegisterIoType<schedulertest::QGetSchedulerOutputAction>(io);
    qRegisterIoType<schedulertest::QSetPtzPreset>(io);
    qRegisterIoType<schedulertest::QGetPtzPreset>(io);
    qRegisterIoType<schedulertest::QSetPtzPresets>(io);
    qRegisterIoType<schedulertest::QGetPtzPresets>(io);
    qRegisterIoType<schedulertest::QSetStartProgram>(io);
    qRegisterIoType<schedulertest::QGetStartProgram>(io);
}

namespace {

// Writes the element with its children and no XML declaration. The flush makes sure that
// everything is in the string before it is returned.
QString saved(const QDomElement &element)
{
    QString text;
    QTextStream stream(&text);
    element.save(stream, 0);
    stream.flush();
    return text;
}

// Null when the command does not implement IfX; the cast is valid only because the query
// succeeded. The result is a bare pointer into the command, which post() keeps referenced while
// handle() works with it.
template<class IfX> typename IfX::Request *requestOf(IfCmd *command)
{
    const QIfPtr<IfX> typed = QIfPtr<IfX>::query(command);
    return typed ? static_cast<typename IfX::Request *>(typed->request()) : nullptr;
}

// Follows the same rules as requestOf(). handle() uses the result unchecked, because it has
// compared the interface id first.
template<class IfX> typename IfX::Response *responseOf(IfCmd *command)
{
    const QIfPtr<IfX> typed = QIfPtr<IfX>::query(command);
    return typed ? static_cast<typename IfX::Response *>(typed->response()) : nullptr;
}

} // namespace

TestSchedulerEngine::TestSchedulerEngine(IfSchedulerItemFactory *catalogue,
                                         IfTaskScheduler *scheduler)
    : m_catalogue(catalogue), m_scheduler(scheduler)
{ }

// Items hold plain pointers, so destroying the deques would not release the events and actions.
TestSchedulerEngine::~TestSchedulerEngine()
{
    for (Task &task : tasks) {
        for (auto &items : task.items) {
            for (Item &item : items)
                deleteItem(item);
        }
    }
}

// Clearing the pointers makes a second call harmless. The settings stay with the Item until it is
// destroyed itself, so they are still there while deleteThis() runs.
void TestSchedulerEngine::deleteItem(Item &item)
{
    if (item.event)
        item.event->deleteThis();
    if (item.action)
        item.action->deleteThis();
    item.event = nullptr;
    item.action = nullptr;
}

// Does not look for an existing task of that name; task() would find the older one. The reference
// survives further additions to the deque, but erasing a task can invalidate it.
TestSchedulerEngine::Task &TestSchedulerEngine::addTask(const QString &name, const QString &title,
                                                        bool enabled)
{
    tasks.push_back(Task {{name, title, enabled}, {}});
    return tasks.back();
}

// Returns a pointer into tasks, or null for an unknown name, which handle() takes as the reason to
// refuse a command.
TestSchedulerEngine::Task *TestSchedulerEngine::task(const QString &name)
{
    for (Task &task : tasks) {
        if (task.info.name == name)
            return &task;
    }
    return nullptr;
}

QStringList TestSchedulerEngine::taskNames() const
{
    QStringList names;
    for (const Task &task : tasks)
        names.append(task.info.name);
    return names;
}

// Returns the new item's id, or an empty string if the task or the type is unknown. Ids join the
// type and an engine-wide counter: the first item made, of type SchedulerLayoutAction, is
// "SchedulerLayoutAction.1". The counter also advances when creation fails, so numbers may be
// skipped but are not reused. Unlike the add commands, a direct call also works on an enabled
// task.
QString TestSchedulerEngine::addItem(const QString &taskName, Kind kind, const QString &type)
{
    Task *owner = task(taskName);
    if (!owner)
        return {};
    Item item;
    item.id = QStringLiteral("%1.%2").arg(type).arg(++m_itemCounter);
    // Made before the item, which is given a bare pointer to it; the Item keeps the reference.
    item.settings = QIfPtr<schedulertest::FakeSettings>(new schedulertest::FakeSettings);
    // Conditions are made as events too, so an item has either event or action set. Code that
    // finds event null can therefore use action.
    if (kind == Actions)
        item.action = m_catalogue->createAction(type, &m_observer, item.settings.get(), m_scheduler,
                                                item.id);
    else
        item.event = m_catalogue->createEvent(type, &m_observer, item.settings.get(), m_scheduler,
                                              item.id);
    if (!item.action && !item.event)
        return {};
    owner->items[kind].push_back(item);
    return item.id;
}

// Searches all three lists, as the counter in the id keeps it unique across them. The pointer must
// not be kept over a deletion from that list.
TestSchedulerEngine::Item *TestSchedulerEngine::item(const QString &taskName, const QString &id)
{
    Task *owner = task(taskName);
    if (!owner)
        return nullptr;
    for (auto &items : owner->items) {
        for (Item &item : items) {
            if (item.id == id)
                return &item;
        }
    }
    return nullptr;
}

void TestSchedulerEngine::post(IfMsgBase *item)
{
    // A message that is not a command is dropped without being logged.
    const QIfPtr<IfCmd> command = QIfPtr<IfCmd>::query(item);
    if (!command)
        return;
    // Logged before the outcome is known, so received and commands also contain the commands that
    // fail.
    received.append(QString::fromLatin1(command->typeName()));
    commands.append(command);
    // The set is matched against the type name just logged. Such a command does not reach
    // handle(), so the tasks stay unchanged.
    if (failing.contains(received.last())) {
        command->fail(4);
        return;
    }
    handle(command.get());
    // Catches the early returns in handle() as well as an item that left its command pending. Code
    // 2 sets these apart from the failures a test asked for, which have code 4.
    if (command->isPending())
        command->fail(2);
}

// A branch that succeeds fills the response and then calls complete(). A plain return means
// refusal and leaves the failing to post().
void TestSchedulerEngine::handle(IfCmd *command)
{
    const GUID &id = command->interfaceId();
    if (id == IfGetSchedulerTasks::IID) {
        auto *response = responseOf<IfGetSchedulerTasks>(command);
        for (const Task &task : tasks)
            response->tasks.append(task.info);
        command->complete(true);
    } else if (id == IfGetSchedulerItemTypes::IID) {
        auto *response = responseOf<IfGetSchedulerItemTypes>(command);
        // Builds a fresh document for the given kind, so the three menus do not mix.
        const auto list = [this](int kind) {
            QDomDocument document;
            QDomElement root = document.createElement(QStringLiteral("item"));
            document.appendChild(root);
            m_catalogue->fillMenu(root, QString(), kind);
            return saved(root);
        };
        response->eventTypes = list(IfSchedulerEventFactory::KindEvent);
        response->conditionTypes = list(IfSchedulerEventFactory::KindCondition);
        response->actionTypes = list(IfSchedulerActionFactory::KindAction);
        command->complete(true);
    } else if (id == IfSetSchedulerTask::IID) {
        const SchedulerTaskInfo &info = requestOf<IfSetSchedulerTask>(command)->task;
        // The name is the key. For a known task the info alone is replaced and its items stay,
        // which is how a screen can disable a task, edit its items and enable it again.
        if (Task *existing = task(info.name))
            existing->info = info;
        else
            addTask(info.name, info.title, info.enabled);
        command->complete(true);
    } else if (id == IfGetSchedulerTaskConfig::IID) {
        Task *owner = task(requestOf<IfGetSchedulerTaskConfig>(command)->taskName);
        if (!owner)
            return;
        auto *response = responseOf<IfGetSchedulerTaskConfig>(command);
        // Must stay in the order of Kind, since the loop uses one index for both: items[1] holds
        // the conditions and fills response->conditions.
        QString *texts[3] = {&response->events, &response->conditions, &response->actions};
        for (int kind = 0; kind < 3; ++kind) {
            QDomDocument document;
            QDomElement root = document.createElement(QStringLiteral("item"));
            document.appendChild(root);
            for (const Item &item : owner->items[kind]) {
                QDomElement element = document.createElement(QStringLiteral("item"));
                // This id is what a delete command has to send back as itemName.
                element.setAttribute(QStringLiteral("object"), item.id);
                element.setAttribute(QStringLiteral("text"),
                                     item.event ? item.event->description()
                                                : item.action->description());
                root.appendChild(element);
            }
            *texts[kind] = saved(root);
        }
        command->complete(true);
    } else if (id == IfAddSchedulerEvent::IID || id == IfAddSchedulerCondition::IID
               || id == IfAddSchedulerAction::IID) {
        const Kind kind = id == IfAddSchedulerEvent::IID
            ? Events
            : (id == IfAddSchedulerCondition::IID ? Conditions : Actions);
        // requestOf() yields null for an interface the command lacks, so the three are tried in
        // turn; the id check above means that one of them fits.
        const QAddSchedulerItemRequest *request = requestOf<IfAddSchedulerEvent>(command);
        if (!request)
            request = requestOf<IfAddSchedulerCondition>(command);
        if (!request)
            request = requestOf<IfAddSchedulerAction>(command);
        Task *owner = task(request->taskName);
        // Items change only while their task is disabled.
        if (!owner || owner->info.enabled)
            return;
        const QString created = addItem(request->taskName, kind, request->typeName);
        if (created.isEmpty())
            return;
        // Filled in before complete(), because the sender may read the response as soon as the
        // command completes.
        static_cast<QAddSchedulerItemResponse *>(command->response())->itemName = created;
        command->complete(true);
    } else if (id == IfDelSchedulerEvent::IID || id == IfDelSchedulerCondition::IID
               || id == IfDelSchedulerAction::IID) {
        // This unchecked cast relies on the three delete interfaces sharing one request type.
        const auto *request = static_cast<const QSchedulerItemRequest *>(command->request());
        Task *owner = task(request->taskName);
        if (!owner || owner->info.enabled)
            return;
        for (auto &items : owner->items) {
            for (auto it = items.begin(); it != items.end(); ++it) {
                if (it->id == request->itemName) {
                    // The event or action has to be released before the erase, which destroys just
                    // the Item. The erase invalidates the iterators, hence the return straight
                    // after completing. An id that is not found falls through and is failed by
                    // post().
                    deleteItem(*it);
                    items.erase(it);
                    command->complete(true);
                    return;
                }
            }
        }
    } else if (id == IfDelSchedulerTask::IID) {
        const QString name = requestOf<IfDelSchedulerTask>(command)->taskName;
        for (auto it = tasks.begin(); it != tasks.end(); ++it) {
            if (it->info.name == name) {
                // An enabled task can be deleted too, unlike its single items. Its items are
                // released first, because erasing the task would lose their pointers.
                for (auto &items : it->items) {
                    for (Item &item : items)
                        deleteItem(item);
                }
                tasks.erase(it);
                command->complete(true);
                return;
            }
        }
    } else {
        QString taskName;
        QString itemName;
        // Fills in both names from the command; false means that the catalogue cannot route it.
        if (!m_catalogue->dispatchCommand(command, taskName, itemName))
            return;
        // From here the item is responsible for completing the command. Conditions take the event
        // path, as addItem() stores them there.
        if (Item *target = item(taskName, itemName)) {
            if (target->event)
                target->event->configure(command);
            else
                target->action->configure(command);
        }
    }
}

// With serve false the object "scheduler" is still registered but has no engine attached, so a
// screen finds the object without a provider behind it.
SchedulerWorld::SchedulerWorld(bool serve) : devices(std::make_unique<QDeviceManager>(&gui))
{
    registerCoreMessages(&io);
    registerSchedulerCommands(&io);
    // These are plain pointers to members of this class. They are set before the catalogue is
    // made, since it and the core items receive &core.
    core.services.objectManager = &objects;
    core.services.ioManager = &io;
    core.services.taskScheduler = &gui;
    core.services.deviceManager = devices.get();
    catalogue = std::make_unique<QSchedulerItemFactory>(&core);
    core.services.schedulerItemFactory = catalogue.get();
    registerCoreSchedulerItems(catalogue.get(), &core);

    kiv.setCore(&core);
    kiv.setGuiThread(&gui);
    kiv.setLog(&log);
    kiv.setIcons(&icons);
    kiv.setWindows(&windows);
    kiv.setCurrent(&current);
    kiv.setLayouts(&layouts);
    kiv.setMessage(&messages);
    kiv.setActions(&actions);

    // The group is added before the four actions that name it. The second argument of
    // registerAction() is the type name that addItem() and the add command expect.
    const QString group = QStringLiteral("gui");
    catalogue->addGroup(group, QStringLiteral("GUI"));
    catalogue->registerAction(group, QStringLiteral("SchedulerLayoutAction"),
                              new QSchedulerActionFactory1<KivInterface, QSchedulerShowLayoutAction,
                                                           IfSetLayoutAction, IfGetLayoutAction>(
                                  true, &kiv, QStringLiteral("Show layout"),
                                  QStringLiteral("layout"),
                                  QStringLiteral("SchedulerLayoutActionConfig")));
    catalogue->registerAction(
        group, QStringLiteral("SchedulerMessageAction"),
        new QSchedulerActionFactory1<KivInterface, QSchedulerShowMessageAction, IfSetMessageAction,
                                     IfGetMessageAction>(
            true, &kiv, QStringLiteral("Show message"), QStringLiteral("message"),
            QStringLiteral("SchedulerMessageActionConfig")));
    catalogue->registerAction(group, QStringLiteral("SchedulerAudioAction"),
                              new QSchedulerActionFactory1<KivInterface, QSchedulerAudioAction,
                                                           IfSetAudioAction, IfGetAudioAction>(
                                  true, &kiv, QStringLiteral("Set audio channel"),
                                  QStringLiteral("audio"),
                                  QStringLiteral("SchedulerAudioActionConfig")));
    catalogue->registerAction(
        group, QStringLiteral("SchedulerPlaySoundAction"),
        new QSchedulerActionFactory1<KivInterface, QSchedulerPlaySoundAction, IfSetPlaySoundAction,
                                     IfGetPlaySoundAction>(
            true, &kiv, QStringLiteral("Play sound"), QStringLiteral("audio"),
            QStringLiteral("SchedulerPlaySoundActionConfig")));
    catalogue->load();

    engine = std::make_unique<TestSchedulerEngine>(catalogue.get(), &gui);
    // Kept in a member so that the destructor can detach the engine from it.
    proxy = QIfPtr<QObjectProxy>(new QObjectProxy(&core, QStringLiteral("scheduler")));
    objects.registerObject(QStringLiteral("scheduler"), static_cast<IfObjectProxy *>(proxy.get()));
    if (serve)
        static_cast<IfObjectProxyService *>(proxy.get())->attach(engine.get());
}

// The order matters. Detaching first stops commands from reaching an engine that is going away;
// the engine goes before the catalogue, which it points to and which made its items. The device
// manager is taken out of the services before it is destroyed.
SchedulerWorld::~SchedulerWorld()
{
    static_cast<IfObjectProxyService *>(proxy.get())->detach();
    engine.reset();
    catalogue.reset();
    core.services.deviceManager = nullptr;
    devices.reset();
}

// May be called repeatedly. After a call for 2 outputs, one for 3 registers just index 2 but
// returns all three keys. For a type other than the four handled below, keys are returned and no
// object is registered.
QStringList SchedulerWorld::addObjects(const QString &typeId, int count)
{
    QIfPtr<IfDeviceInfo> info;
    devices->deviceInfo(QStringLiteral("tarn.001"), info.put());
    info->setConnected(true);
    info->setTitle(QStringLiteral("Recorder 1"));
    // Sets the first count bits, so a count of 3 marks indexes 0, 1 and 2 as present.
    info->setTypeMask(typeId, QBitArray(count, true), 1, -1);
    // The recorder is shared by all types, so a later call finds it registered already.
    if (!objects.hasObject(QStringLiteral("tarn.001")))
        objects.registerObject(
            QStringLiteral("tarn.001"),
            static_cast<IfObjectProxy *>(new QObjectProxy(&core, QStringLiteral("tarn.001"))));
    QStringList keys;
    for (int i = 0; i < count; ++i) {
        const QString key = info->objectKey(typeId, i, -1);
        // Added before the check for an existing object, so the result covers every index even
        // when nothing new is registered.
        keys.append(key);
        if (objects.hasObject(key))
            continue;
        if (typeId == QLatin1String("output"))
            objects.registerObject(key, static_cast<IfOutput *>(new QOutput(&core, key)));
        else if (typeId == QLatin1String("input"))
            objects.registerObject(key, static_cast<IfInput *>(new QInput(&core, key)));
        else if (typeId == QLatin1String("video"))
            objects.registerObject(key,
                                   static_cast<IfVideoChannel *>(new QVideoChannel(&core, key)));
        else if (typeId == QLatin1String("audio"))
            objects.registerObject(key,
                                   static_cast<IfAudioChannel *>(new QAudioChannel(&core, key)));
    }
    return keys;
}

} // namespace schedulerui
