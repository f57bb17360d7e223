/*
 * Exercises a scheduler item factory filled with the core types: the menus it writes, the items it
 * creates by type name, the registrations it refuses and the commands it routes. The fixture
 * registers the core items before each test body, so a test sees the same catalogue whatever ran
 * before it. Menus come back as XML, which is flattened into plain lists so that groups, types and
 * their order are compared in one step. Creating and listing work straight after registration,
 * while routing commands needs load() first.
 */
#include "schedulertesthelpers.h"

#include "core/messaging/qgeneralmessages.h"
#include "core/scheduler/qscheduleractionfactory1.h"
#include "core/scheduler/qschedulercoreitems.h"
#include "core/scheduler/qschedulereventfactory1.h"
#include "core/scheduler/qscheduleritemfactory.h"
#include "core/scheduler/qscheduleroutputevent.h"
#include "core/scheduler/qschedulervideomotionevent.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

using namespace schedulertest;

namespace {

// A type whose items are never made: the catalogue only lists it.
class DummyEvent : public QUnknownInterface<IfSchedulerEvent>
{
public:
    // The factory template passes these five arguments on to the item. Only the name is kept, so
    // that a test can create an item and check that its own instance name arrived.
    DummyEvent(IfApp *, IfSchedulerItemObserver *, IfSettings *, IfTaskScheduler *,
               const QString &name)
        : m_name(name)
    { }
    void deleteThis() override { delete this; }
    QString name() override { return m_name; }
    QString description() override { return QString(); }
    bool isActive() override { return false; }
    void configure(IfCmd *) override { }

private:
    QString m_name;
};

using DummyEventFactory = QSchedulerEventFactory<DummyEvent>;

struct GroupList
{
    QString category;
    QStringList types;
    // Compares the category and then the list item by item, so a changed order of types fails just
    // like a missing type.
    friend bool operator==(const GroupList &, const GroupList &) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GroupList. A failed comparison then prints text such as time:
// SchedulerDatesEvent,TimeTableEvent.
void PrintTo(const GroupList &g, std::ostream *os)
{
    *os << g.category.toStdString() << ": " << g.types.join(QLatin1Char(',')).toStdString();
}

std::vector<GroupList> groupsOf(const QDomElement &target)
{
    // Reads two levels, groups and their types, by attribute alone. Tag names are not looked at,
    // and a missing attribute shows up as an empty string in the result.
    std::vector<GroupList> result;
    for (QDomElement g = target.firstChildElement(); !g.isNull(); g = g.nextSiblingElement()) {
        GroupList list {g.attribute(QStringLiteral("category")), {}};
        for (QDomElement t = g.firstChildElement(); !t.isNull(); t = t.nextSiblingElement())
            list.types << t.attribute(QStringLiteral("object"));
        result.push_back(list);
    }
    return result;
}

class SchedulerCatalogue : public ::testing::Test
{
protected:
    // Runs after both members are built, and again for each test, because GoogleTest makes a new
    // fixture object every time. Types that one test adds are therefore gone in the next.
    SchedulerCatalogue() { registerCoreSchedulerItems(&factory, &app); }

    // Returns the menu for one kind, over all groups when the group name is empty. The result
    // holds copies of the strings, so it outlives the local document.
    std::vector<GroupList> menu(const QString &group, int kind)
    {
        QDomDocument document;
        QDomElement target = document.createElement(QStringLiteral("root"));
        document.appendChild(target);
        // A menu that stays empty still counts as success. EXPECT is used because an ASSERT cannot
        // return from a function that yields a value.
        EXPECT_TRUE(factory.fillMenu(target, group, kind));
        return groupsOf(target);
    }

    // Has to stay above the factory, which is given its address: members are built in this order
    // and destroyed in reverse.
    TestApp app;
    QSchedulerItemFactory factory {&app};
};

} // namespace

TEST_F(SchedulerCatalogue, FillMenuListsEachKindInGroupOrder)
{
    const std::vector<GroupList> events = {
        {"inputs", {"SchedulerInputEvent"}},
        {"outputs", {"SchedulerOutputEvent"}},
        {"time", {"SchedulerDatesEvent", "TimeTableEvent"}},
        {"system", {"NoDeviceEvent"}},
        {"video", {"VideoMotionEvent", "VideoNoMotionEvent", "VideoNoSignalEvent"}},
    };
    EXPECT_EQ(menu(QString(), IfSchedulerEventFactory::KindEvent), events);

    const std::vector<GroupList> conditions = {
        {"inputs", {"SchedulerInputCondition"}},
        {"outputs", {"SchedulerOutputCondition"}},
        {"time", {"SchedulerDatesCondition", "TimeTableCondition"}},
        {"system", {"NoDeviceCondition"}},
        {"video", {"VideoMotionCondition", "VideoNoMotionCondition", "VideoNoSignalCondition"}},
    };
    EXPECT_EQ(menu(QString(), IfSchedulerEventFactory::KindCondition), conditions);

    const std::vector<GroupList> actions = {
        {"outputs", {"SchedulerOutputAction"}},
        {"ptz", {"SchedulerPtzPreset", "SchedulerPtzPresets"}},
        {"system", {"SchedulerStartProgram"}},
    };
    EXPECT_EQ(menu(QString(), IfSchedulerActionFactory::KindAction), actions);

    // Kinds are not combined, and a group without a listed type is left out.
    EXPECT_TRUE(menu(QString(), 3).empty());
    // The group exists but has no event type, so asking it for events succeeds with an empty menu.
    EXPECT_TRUE(menu(QStringLiteral("ptz"), IfSchedulerEventFactory::KindEvent).empty());
    // Index 2 is the time entry of the list above: naming a group keeps that group alone, and the
    // kind still filters inside it.
    EXPECT_EQ(menu(QStringLiteral("time"), IfSchedulerEventFactory::KindCondition),
              (std::vector<GroupList> {conditions[2]}));
}

TEST_F(SchedulerCatalogue, CopiesKeepTheCatalogueAttributes)
{
    QDomDocument document;
    QDomElement target = document.createElement(QStringLiteral("root"));
    ASSERT_TRUE(
        factory.fillMenu(target, QStringLiteral("time"), IfSchedulerEventFactory::KindCondition));
    const QDomElement group = target.firstChildElement();
    EXPECT_EQ(group.attribute("category"), "time");
    EXPECT_EQ(group.attribute("text"), "Time");
    // The exact count makes an extra attribute fail too, which the two lookups above would not
    // notice.
    EXPECT_EQ(group.attributes().count(), 2);

    const QDomElement table = group.lastChildElement();
    EXPECT_EQ(table.attribute("object"), "TimeTableCondition");
    EXPECT_EQ(table.attribute("text"), "Time range");
    EXPECT_EQ(table.attribute("icon"), "time_table");
    EXPECT_EQ(table.attribute("config"), "TimeTableEventConfig");
    EXPECT_EQ(table.attributes().count(), 4);
    // Node equality in Qt is identity, so this asks for elements owned by the caller's document,
    // not by another one holding equal content.
    EXPECT_EQ(table.ownerDocument(), document);

    // The event form of the time table has its own text.
    QDomElement events = document.createElement(QStringLiteral("root"));
    factory.fillMenu(events, QStringLiteral("time"), IfSchedulerEventFactory::KindEvent);
    EXPECT_EQ(events.firstChildElement().lastChildElement().attribute("text"), "Time table");

    EXPECT_FALSE(factory.fillMenu(QDomNode(), QString(), IfSchedulerActionFactory::KindAction));
}

TEST_F(SchedulerCatalogue, RefusedRegistrationsChangeNothing)
{
    EXPECT_FALSE(factory.addGroup(QStringLiteral("time"), QStringLiteral("Again")));

    auto *taken = new DummyEventFactory(true, &app, "t", "i", "c", 1);
    EXPECT_FALSE(
        factory.registerEvent(QStringLiteral("time"), QStringLiteral("TimeTableEvent"), taken));
    auto *noGroup = new DummyEventFactory(true, &app, "t", "i", "c", 1);
    EXPECT_FALSE(
        factory.registerEvent(QStringLiteral("nowhere"), QStringLiteral("Fresh"), noGroup));
    EXPECT_FALSE(factory.registerEvent(QStringLiteral("time"), QStringLiteral("Fresh"), nullptr));
    // Refused factories stay the caller's.
    taken->deleteThis();
    noGroup->deleteThis();

    EXPECT_EQ(menu(QStringLiteral("time"), IfSchedulerEventFactory::KindEvent),
              (std::vector<GroupList> {{"time", {"SchedulerDatesEvent", "TimeTableEvent"}}}));
}

TEST_F(SchedulerCatalogue, UnlistedAndHiddenTypesAreCreatableOnly)
{
    // Two ways to stay off the menu: an empty group name, or a false first argument within a known
    // group.
    auto *unlisted = new DummyEventFactory(true, &app, "t", "i", "c", 1);
    // An empty group is accepted, unlike an unknown one. The factory object passes to the
    // catalogue with the successful call, so the test does not delete it.
    EXPECT_TRUE(factory.registerEvent(QString(), QStringLiteral("Unlisted"), unlisted));
    // Event and action names live in separate tables.
    auto *hidden = new DummyEventFactory(false, &app, "t", "i", "c", 1);
    EXPECT_TRUE(
        factory.registerEvent(QStringLiteral("ptz"), QStringLiteral("SchedulerPtzPreset"), hidden));

    EXPECT_TRUE(menu(QStringLiteral("ptz"), IfSchedulerEventFactory::KindEvent).empty());

    FakeObserver observer;
    QIfPtr<FakeSettings> settings(new FakeSettings);
    IfSchedulerEvent *event = factory.createEvent(QStringLiteral("Unlisted"), &observer, settings,
                                                  &app.scheduler, QStringLiteral("Unlisted1"));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->name(), "Unlisted1");
    event->deleteThis();
}

TEST_F(SchedulerCatalogue, CreatesItemsByTypeName)
{
    FakeObserver observer;
    QIfPtr<FakeSettings> settings(new FakeSettings);
    // Fixes the arguments the calls share, leaving the registered type name and the instance name.
    // The type name selects the factory; the instance name goes to the item.
    auto create = [&](const char *type, const QString &name) {
        return factory.createEvent(QString::fromLatin1(type), &observer, settings, &app.scheduler,
                                   name);
    };

    // Both motion types make the same class; the name picks the test.
    IfSchedulerEvent *noMotion = create("VideoNoMotionEvent", "VideoNoMotionEvent_1");
    IfSchedulerEvent *motion = create("VideoMotionEvent", "VideoMotionEvent_1");
    ASSERT_NE(dynamic_cast<QSchedulerVideoMotionEvent *>(noMotion), nullptr);
    ASSERT_NE(dynamic_cast<QSchedulerVideoMotionEvent *>(motion), nullptr);
    EXPECT_FALSE(dynamic_cast<QSchedulerVideoMotionEvent *>(noMotion)->isMotionMode());
    EXPECT_TRUE(dynamic_cast<QSchedulerVideoMotionEvent *>(motion)->isMotionMode());
    noMotion->deleteThis();
    motion->deleteThis();

    // An action name is no event name, and the reverse.
    EXPECT_EQ(create("SchedulerOutputAction", "x"), nullptr);
    EXPECT_EQ(factory.createAction(QStringLiteral("SchedulerOutputEvent"), &observer, settings,
                                   &app.scheduler, "x"),
              nullptr);

    IfSchedulerAction *action
        = factory.createAction(QStringLiteral("SchedulerStartProgram"), &observer, settings,
                               &app.scheduler, QStringLiteral("SchedulerStartProgram_1"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(queryUncounted<IfSchedulerAction>(action), action);
    EXPECT_NE(queryUncounted<IfUnknownDeleteable>(action), nullptr);
    EXPECT_EQ(queryUncounted<IfSchedulerEvent>(action), nullptr);
    action->deleteThis();
}

TEST_F(SchedulerCatalogue, DispatchRoutesConfigurationCommandsAfterLoad)
{
    const QIfPtr<QSetTimeTable> command = makeCommand<QSetTimeTable>();
    request(command).taskName = QStringLiteral("Night");
    request(command).itemName = QStringLiteral("TimeTableCondition_2");

    QString task, item;
    EXPECT_FALSE(factory.dispatchCommand(command, task, item)); // nothing registered yet

    // The routes come into being here, not when the types are registered.
    factory.load();
    ASSERT_TRUE(factory.dispatchCommand(command, task, item));
    EXPECT_EQ(task, "Night");
    EXPECT_EQ(item, "TimeTableCondition_2");
    // Dispatching only looks up the target names; it does not finish the command, so the result
    // code stays Pending.
    EXPECT_EQ(command->resultCode(), QCmdResult::Pending);

    // Every one of the 22 commands has a handler.
    const GUID ids[] = {
        IfSetSchedulerOutputEvent::IID,
        IfGetSchedulerOutputEvent::IID,
        IfSetSchedulerInputEvent::IID,
        IfGetSchedulerInputEvent::IID,
        IfSetVideoMotionEvent::IID,
        IfGetVideoMotionEvent::IID,
        IfSetVideoNoSignalEvent::IID,
        IfGetVideoNoSignalEvent::IID,
        IfSetTaskDates::IID,
        IfGetTaskDates::IID,
        IfSetTimeTable::IID,
        IfGetTimeTable::IID,
        IfSetNoDeviceEvent::IID,
        IfGetNoDeviceEvent::IID,
        IfSetSchedulerOutputAction::IID,
        IfGetSchedulerOutputAction::IID,
        IfSetPtzPreset::IID,
        IfGetPtzPreset::IID,
        IfSetPtzPresets::IID,
        IfGetPtzPresets::IID,
        IfSetStartProgram::IID,
        IfGetStartProgram::IID,
    };
    // The commands are made by id and their names are never set, so this also shows that routing
    // depends on the command id and not on the names.
    for (const GUID &id : ids) {
        QIfPtr<IfMsgBase> made;
        ASSERT_TRUE(app.io.create(id, made.put())) << id.toString().toStdString();
        const QIfPtr<IfCmd> cmd = QIfPtr<IfCmd>::query(made);
        QString t, i;
        EXPECT_TRUE(factory.dispatchCommand(cmd, t, i)) << made->typeName();
    }

    // A core command that configures nothing, and a repeated load.
    const QIfPtr<QSetOutput> setOutput = makeCommand<QSetOutput>();
    EXPECT_FALSE(factory.dispatchCommand(setOutput, task, item));
    factory.save();
    factory.load();
    EXPECT_TRUE(factory.dispatchCommand(command, task, item));
}

TEST_F(SchedulerCatalogue, FirstHandlerOfACommandIdHolds)
{
    // This factory routes no command, so a false result below tells that it, and not a time table
    // factory, was asked.
    auto *handler = new DummyEventFactory(true, &app, "t", "i", "c", 1);
    EXPECT_TRUE(factory.registerCmdDispatch(IfSetTimeTable::IID, handler));
    factory.load(); // the time table's own factories are refused for this id
    QString task = "unchanged", item;
    EXPECT_FALSE(factory.dispatchCommand(makeCommand<QSetTimeTable>(), task, item));
    EXPECT_EQ(task, "unchanged");
    EXPECT_FALSE(factory.registerCmdDispatch(IfSetTimeTable::IID, handler));
    // Registering for dispatch does not hand over ownership, unlike registering a type, so the
    // test deletes the handler once it has made its last dispatch.
    handler->deleteThis();
}

TEST_F(SchedulerCatalogue, FacesAnswerTheirInterfaces)
{
    IfSchedulerItemFactory *face = &factory;
    EXPECT_EQ(queryUncounted<IfSchedulerItemFactory>(face), face);
    // The expected pointers are cast explicitly because each interface base can have its own
    // address within the object.
    EXPECT_EQ(queryUncounted<IfUnknownInterface>(face), static_cast<IfUnknownInterface *>(face));
    EXPECT_EQ(queryUncounted<IfSchedulerItemFactoryEx>(face),
              static_cast<IfSchedulerItemFactoryEx *>(&factory));

    // An object on the stack: its deleteable interface is queried below but must not be used to
    // delete it.
    QSchedulerEventFactory1<QSchedulerOutputEvent, IfSetSchedulerOutputEvent,
                            IfGetSchedulerOutputEvent>
        type(true, &app, "t", "i", "c", 2);
    EXPECT_EQ(queryUncounted<IfSchedulerEventFactory>(&type), &type);
    EXPECT_NE(queryUncounted<IfSchedulerCmdDispatch>(&type), nullptr);
    EXPECT_NE(queryUncounted<IfUnknownDeleteable>(&type), nullptr);
    EXPECT_EQ(queryUncounted<IfSchedulerActionFactory>(&type), nullptr);

    // The second form routes its own pair only.
    QString task, item;
    const QIfPtr<QGetSchedulerOutputEvent> get = makeCommand<QGetSchedulerOutputEvent>();
    request(get).taskName = QStringLiteral("T");
    request(get).itemName = QStringLiteral("I");
    EXPECT_TRUE(type.dispatch(get, task, item));
    EXPECT_EQ(item, "I");
    EXPECT_FALSE(type.dispatch(makeCommand<QGetSchedulerInputEvent>(), task, item));
    EXPECT_FALSE(type.dispatch(nullptr, task, item));
}
