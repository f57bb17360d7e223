// The component layer around a control: class factory, server object,
// reference counts, module counters, dispatch by name, connection points.

#include "axcontrol/qaxclassfactory.h"
#include "axcontrol/qaxservermodule.h"
#include "axcontrol/qaxserverobject.h"

#include "tests/axcontrol/axtestsinks.h"
#include "tests/axcontrol/testcontrol.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>

namespace {

// Matches the creator signature in the class entry, so the factory can make a control without
// knowing its type.
QWidget *createTestControl()
{
    return new TestControl;
}

// Ties the meta-object that describes the class to the function that makes a new widget; the
// fixture's factory is built from it.
const QAxClassEntry TestEntry {&TestControl::staticMetaObject, &createTestControl};

// Each test starts with one factory and one live object, reached through three interface pointers.
// A failed ASSERT in SetUp skips the test body but not TearDown, which therefore has to cope with
// members that were never filled.
class QAxServerObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before the factory exists, so the baseline holds nothing that this test creates.
        objectsBefore = QAxServerModule::objectCount();
        factory = new QAxClassFactory(TestEntry);
        // The fixture's own reference, given back by release() in TearDown or by a test that ends
        // the factory early.
        factory->addRef();
        ASSERT_EQ(factory->createInstance(nullptr, IfAxDispatch::IID, dispatch.putVoid()),
                  QAxResult::Ok);
        container = axtest::query<IfAxConnectionPointContainer>(dispatch.get());
        widget = axtest::query<IfAxWidget>(dispatch.get());
        ASSERT_TRUE(container && widget);
        control = qobject_cast<TestControl *>(widget->widget());
        ASSERT_TRUE(control);
    }

    void TearDown() override
    {
        // All three holders must let go before the count is compared, because any one of them
        // keeps the object alive.
        container.clear();
        widget.clear();
        dispatch.clear();
        if (factory)
            factory->release();
        EXPECT_EQ(QAxServerModule::objectCount(), objectsBefore);
    }

    // Looks the name up and calls it in one step. An unknown name is not caught here: idOfName
    // answers -1, which invoke turns into UnknownName.
    int invoke(const char *name, int flags, const QVariantList &arguments,
               QVariant *result = nullptr)
    {
        return dispatch->invoke(dispatch->idOfName(QString::fromLatin1(name)), flags, arguments,
                                result);
    }

    // QIfPtr with a void** slot for the layer's out-parameters.
    template <class I>
    struct Ptr : QIfPtr<I>
    {
        void **putVoid() { return reinterpret_cast<void **>(this->put()); }
    };

    int objectsBefore = 0;
    IfAxClassFactory *factory = nullptr;
    Ptr<IfAxDispatch> dispatch;
    QIfPtr<IfAxConnectionPointContainer> container;
    QIfPtr<IfAxWidget> widget;
    // Not an owner. It dangles as soon as the last reference goes or a test deletes the widget.
    TestControl *control = nullptr;
};

TEST_F(QAxServerObjectTest, FactoryCreatesCountedObjectsAndDeletesTheControlWithTheLastReference)
{
    EXPECT_EQ(TestControl::alive, 1);
    // Our three holders share one object.
    EXPECT_EQ(dispatch->refCount(), 3);
    EXPECT_EQ(widget->classId(), TestControl::ClassId);
    EXPECT_EQ(widget->interfaceId(), TestControl::InterfaceId);
    EXPECT_EQ(widget->eventsId(), TestControl::EventsId);
    EXPECT_EQ(control->parentWidget(), nullptr);

    // The class's own interface id answers the dispatch face.
    void *face = nullptr;
    // A successful query hands out a reference of its own, so the raw pointer is released by hand
    // below. Without that the object would survive dispatch.clear() at the end of the test.
    ASSERT_TRUE(dispatch->queryInterface(TestControl::InterfaceId, &face));
    EXPECT_EQ(face, static_cast<void *>(dispatch.get()));
    static_cast<IfAxDispatch *>(face)->release();

    // Aggregation is refused; an unknown face deletes the new control again.
    void *out = reinterpret_cast<void *>(1);
    EXPECT_EQ(factory->createInstance(dispatch.get(), IfAxDispatch::IID, &out),
              QAxResult::NoAggregation);
    // The variable started as 1, so null here shows that the refused call wrote to it.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->createInstance(nullptr, IfAxClassFactory::IID, &out),
              QAxResult::NoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(TestControl::alive, 1);
    EXPECT_EQ(factory->createInstance(nullptr, IfAxDispatch::IID, nullptr), QAxResult::Pointer);

    // QPointer turns null when the widget is destroyed, so it can still be asked after control
    // itself dangles.
    QPointer<QWidget> guard(control);
    container.clear();
    widget.clear();
    EXPECT_FALSE(guard.isNull());
    // The last of the three references; the two clears before it must leave the widget alive.
    dispatch.clear();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(TestControl::alive, 0);
}

TEST_F(QAxServerObjectTest, ModuleCanUnloadOnlyWithoutObjectsAndLocks)
{
    EXPECT_FALSE(QAxServerModule::canUnloadNow());
    dispatch.clear();
    container.clear();
    widget.clear();
    // Locked while the factory is still there to ask; the lock then outlasts both the object and
    // the factory.
    factory->lockServer(true);
    factory->release();
    // Keeps TearDown from releasing the factory a second time.
    factory = nullptr;
    // No other test leaves module objects behind.
    ASSERT_EQ(objectsBefore, 0);
    EXPECT_EQ(QAxServerModule::objectCount(), 0);
    EXPECT_FALSE(QAxServerModule::canUnloadNow()); // the lock
    // With the factory gone, the lock is given back through the module directly.
    QAxServerModule::unlock();
    EXPECT_TRUE(QAxServerModule::canUnloadNow());
    // An unlock without a lock does not unbalance the count.
    const int locks = QAxServerModule::lockCount();
    QAxServerModule::unlock();
    // The count stops at zero: with locks at 0, one more unlock leaves 0 and not -1.
    EXPECT_EQ(QAxServerModule::lockCount(), locks > 0 ? locks - 1 : 0);
}

TEST_F(QAxServerObjectTest, CallsMethodsAndPropertiesByName)
{
    QVariant value;
    EXPECT_EQ(invoke("add", IfAxDispatch::Method, {20, 22}, &value), QAxResult::Ok);
    EXPECT_EQ(value, QVariant(42));
    EXPECT_EQ(invoke("level", IfAxDispatch::PropertyPut, {7}), QAxResult::Ok);
    EXPECT_EQ(control->level(), 7);
    // A slot inherited from QWidget is not offered by name, although the control has it.
    EXPECT_EQ(dispatch->idOfName(QStringLiteral("show")), -1);
    EXPECT_EQ(dispatch->invoke(-1, IfAxDispatch::Method, {}, nullptr), QAxResult::UnknownName);
    EXPECT_EQ(dispatch->memberNames().first(), QStringLiteral("level"));
}

TEST_F(QAxServerObjectTest, EventsReachEveryAdvisedSinkUntilItIsUnadvised)
{
    QIfPtr<axtest::EventSink> first(new axtest::EventSink);
    QIfPtr<axtest::EventSink> second(new axtest::EventSink);
    const quint32 a = axtest::advise(container, TestControl::EventsId, first.get());
    const quint32 b = axtest::advise(container, TestControl::EventsId, second.get());
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(first->refCount(), 2); // ours and the point's

    // One call raises two events: with 3 the control sends changed(3), then named("3", 6).
    invoke("fire", IfAxDispatch::Method, {3});
    ASSERT_EQ(first->events.size(), 2);
    EXPECT_EQ(first->events.at(0).dispId, 1);
    EXPECT_EQ(first->events.at(0).name, QStringLiteral("changed"));
    EXPECT_EQ(first->events.at(0).arguments, (QVariantList {3}));
    EXPECT_EQ(first->events.at(1).name, QStringLiteral("named"));
    EXPECT_EQ(first->events.at(1).arguments, (QVariantList {QStringLiteral("3"), 6}));
    EXPECT_EQ(second->events.size(), 2);

    EXPECT_EQ(axtest::unadvise(container, TestControl::EventsId, a), QAxResult::Ok);
    // A cookie works once. The repeated call must not release the sink again, which the count of 1
    // below confirms.
    EXPECT_EQ(axtest::unadvise(container, TestControl::EventsId, a), QAxResult::NoConnection);
    EXPECT_EQ(first->refCount(), 1);
    // Emitted straight from the control, without invoke: sinks follow the signal itself. Only the
    // second sink grows, from 2 events to 3.
    emit control->changed(4);
    EXPECT_EQ(first->events.size(), 2);
    EXPECT_EQ(second->events.size(), 3);

    // The object releases its sinks when it goes.
    container.clear();
    widget.clear();
    dispatch.clear();
    EXPECT_EQ(second->refCount(), 1);
}

TEST_F(QAxServerObjectTest, ConnectionPointsCheckInterfacesAndSurviveASinkLeavingDuringAnEvent)
{
    QIfPtr<IfAxConnectionPoint> point;
    EXPECT_EQ(container->findConnectionPoint(IfAxDispatch::IID, point.put()),
              QAxResult::NoConnection);
    EXPECT_FALSE(point);
    EXPECT_EQ(container->connectionInterfaces(),
              (QList<GUID> {TestControl::EventsId, IfAxPropertyNotifySink::IID}));

    int result = 0;
    QIfPtr<axtest::PlainObject> plain(new axtest::PlainObject);
    // This object lacks the interface the point needs, so advise gives cookie 0, the value that
    // stands for no connection.
    EXPECT_EQ(axtest::advise(container, TestControl::EventsId, plain.get(), &result), 0u);
    EXPECT_EQ(result, QAxResult::CannotConnect);
    // An event sink is a valid sink, but not for the property point.
    QIfPtr<axtest::EventSink> wrongPoint(new axtest::EventSink);
    axtest::advise(container, IfAxPropertyNotifySink::IID, wrongPoint.get(), &result);
    EXPECT_EQ(result, QAxResult::CannotConnect);

    // A sink that leaves from inside its event; the other still gets it.
    QIfPtr<axtest::EventSink> leaving(new axtest::EventSink);
    QIfPtr<axtest::EventSink> staying(new axtest::EventSink);
    const quint32 cookie = axtest::advise(container, TestControl::EventsId, leaving.get());
    axtest::advise(container, TestControl::EventsId, staying.get());
    // The point drops its reference in the middle of delivery, while the local QIfPtr keeps the
    // sink alive until its handler returns. Two emits then give 1 event here and 2 for the staying
    // sink.
    leaving->onEvent = [&] { axtest::unadvise(container, TestControl::EventsId, cookie); };
    emit control->changed(1);
    emit control->changed(2);
    EXPECT_EQ(leaving->events.size(), 1);
    EXPECT_EQ(staying->events.size(), 2);
}

TEST_F(QAxServerObjectTest, PropertyChangesAskEverySinkFirstAndReportAfterwards)
{
    QIfPtr<axtest::PropertySink> allowing(new axtest::PropertySink);
    QIfPtr<axtest::PropertySink> refusing(new axtest::PropertySink);
    axtest::advise(container, IfAxPropertyNotifySink::IID, allowing.get());
    const quint32 cookie = axtest::advise(container, IfAxPropertyNotifySink::IID, refusing.get());
    refusing->allow = false;
    const int levelId = dispatch->idOfName(QStringLiteral("level"));

    // A refusal is not an error to the caller: the call answers Ok and the level stays at 0.
    EXPECT_EQ(invoke("setLevel", IfAxDispatch::Method, {5}), QAxResult::Ok);
    EXPECT_EQ(control->level(), 0);
    EXPECT_EQ(refusing->requests, (QList<int> {levelId}));
    // The allowing sink was advised first, yet hears of no change, because one refusal is enough
    // to stop it.
    EXPECT_TRUE(allowing->changes.isEmpty());

    axtest::unadvise(container, IfAxPropertyNotifySink::IID, cookie);
    EXPECT_EQ(invoke("setLevel", IfAxDispatch::Method, {5}), QAxResult::Ok);
    EXPECT_EQ(control->level(), 5);
    EXPECT_EQ(allowing->changes, (QList<int> {levelId}));
}

TEST_F(QAxServerObjectTest, AHostThatDeletesTheWidgetFirstCanStillReleaseTheObject)
{
    // From here on control dangles, so the checks below go through the interfaces only.
    delete widget->widget();
    EXPECT_EQ(TestControl::alive, 0);
    EXPECT_EQ(widget->widget(), nullptr);
    // The call fails cleanly instead of reaching into the deleted widget.
    EXPECT_EQ(invoke("add", IfAxDispatch::Method, {1, 2}), QAxResult::Fail);
}

} // namespace
