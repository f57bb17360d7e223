// The viewer control end to end: created through the module's class factory,
// driven by name like a host does, against the simulated recorder.

#include "axcontrol/axentrypoints.h"
#include "axcontrol/axkivviewer.h"
#include "axcontrol/ifaxserver.h"
#include "client/base/inputdevicecontextinterface.h"
#include "core/app/qcoretimeutils.h"
#include "tools/tarnsim/tarnsim.h"

#include "tests/axcontrol/axtestsinks.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>

namespace {

constexpr GUID KivViewerClassId = "{9FC66A60-64A7-4c2c-8A18-C7CBA982E862}"_guid;
constexpr GUID ViewerEventsId = "{60A5A2C6-155E-4676-B81E-682A0C56AB7F}"_guid;
// Milliseconds between two status polls of the control, short so that a change at the recorder
// shows soon. WaitMs is the longest a single wait may take before it counts as failed.
constexpr int PollMs = 150;
constexpr int WaitMs = 10000;

// Gives each test a simulated recorder and a control with one sink for events and one for property
// notifications. The tests act on the control mostly by member name through dispatch; the viewer
// pointer serves for settings and state that the dispatch interface does not list. The recorder is
// set up and started before the control is created, and the control goes before the recorder
// stops.
class AxKIVViewerTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        // Logs and settings of the control go under the home folder.
        m_home = qgetenv("HOME");
        // Has to come before createControl, so that the control already finds the temporary
        // folder; TearDown puts the old value back.
        qputenv("HOME", QFile::encodeName(path()));

        sim.setUser(QStringLiteral("admin"), QStringLiteral("secret"));
        sim.setRecorderName(QStringLiteral("Hall"));
        // Cameras 0, 1, 2 and 4; camera 3 is absent.
        sim.setCameraMasks(0x17, 0x17);
        // 0x17 is 10111 in binary: bit 3 is clear, hence the gap in this list.
        for (int i : {0, 1, 2, 4})
            sim.setCamera(i, QStringLiteral("Cam %1").arg(i));
        // Bit masks as well: 0x7 stands for the three inputs and 0x3 for the two outputs named
        // below.
        sim.setObjectMasks(0x1, 0x7, 0x3);
        for (int i = 0; i < 3; ++i)
            sim.setInputName(i, QStringLiteral("In %1").arg(i));
        for (int i = 0; i < 2; ++i)
            sim.setOutputName(i, QStringLiteral("Out %1").arg(i));
        ASSERT_TRUE(sim.start());
        createControl();
    }

    void TearDown() override
    {
        // Does no harm when the test has already released the control, because releaseControl
        // leaves only null pointers behind.
        releaseControl();
        sim.stop();
        qputenv("HOME", m_home);
    }

    void createControl()
    {
        // Needed only for this one creation; afterwards dispatch and container keep the control
        // alive.
        QIfPtr<IfAxClassFactory> factory;
        ASSERT_EQ(DllGetClassObject(&KivViewerClassId, &IfAxClassFactory::IID,
                                    reinterpret_cast<void **>(factory.put())),
                  QAxResult::Ok);
        ASSERT_EQ(factory->createInstance(nullptr, IfAxDispatch::IID,
                                          reinterpret_cast<void **>(dispatch.put())),
                  QAxResult::Ok);
        auto widget = axtest::query<IfAxWidget>(dispatch.get());
        container = axtest::query<IfAxConnectionPointContainer>(dispatch.get());
        ASSERT_TRUE(widget && container);
        // A plain pointer that owns nothing: it is valid as long as the interface references are
        // held, and releaseControl resets it along with them.
        viewer = qobject_cast<AxKIVViewer *>(widget->widget());
        ASSERT_TRUE(viewer);
        viewer->setStatusPollInterval(PollMs);
        viewer->setStatusWait(2000);
        viewer->resize(640, 480);
        viewer->show();
        events = new axtest::EventSink;
        // The fixture's own reference, given back in releaseControl; the control's connections
        // come and go without ending the sink's life while it is held.
        events->addRef();
        properties = new axtest::PropertySink;
        properties->addRef();
        ASSERT_NE(axtest::advise(container, ViewerEventsId, events), 0u);
        ASSERT_NE(axtest::advise(container, IfAxPropertyNotifySink::IID, properties), 0u);
    }

    void releaseControl()
    {
        // Dropping these two references destroys the viewer. The sinks are released after it, so
        // they are still there while it goes, and std::exchange empties each member first, so a
        // second call finds nothing to release.
        container.clear();
        dispatch.clear();
        viewer = nullptr;
        if (events)
            std::exchange(events, nullptr)->release();
        if (properties)
            std::exchange(properties, nullptr)->release();
    }

    QVariant call(const char *name, const QVariantList &arguments = {})
    {
        QVariant result;
        const int id = dispatch->idOfName(QString::fromLatin1(name));
        // Ids start at 1, so any other number means that the name is not a member. The check does
        // not stop the test, and the name in the message tells which call was wrong.
        EXPECT_GT(id, 0) << name;
        EXPECT_EQ(dispatch->invoke(id, IfAxDispatch::Method, arguments, &result), QAxResult::Ok)
            << name;
        return result;
    }

    QVariant get(const char *name)
    {
        QVariant result;
        EXPECT_EQ(dispatch->invoke(dispatch->idOfName(QString::fromLatin1(name)),
                                   IfAxDispatch::PropertyGet, {}, &result),
                  QAxResult::Ok)
            << name;
        return result;
    }

    void connectServer(const QString &password = QStringLiteral("secret"))
    {
        call("connectServer",
             {QStringLiteral("127.0.0.1"), int(sim.port()), QStringLiteral("admin"), password});
    }

    bool waitConnected()
    {
        // connectServer returns before the login is done, and the status stays empty until a poll
        // has brought an answer, so a test that needs the connection waits here first.
        return kivtest::waitUntil(
            [&] { return get("connectionStatus").toString() == QStringLiteral("Connected"); },
            WaitMs);
    }

    QList<int> inputEvents() const
    {
        // One number for each event in the order of delivery, so an input that changed twice
        // appears twice.
        QList<int> numbers;
        for (const auto &e : events->events) {
            if (e.name == QStringLiteral("inputStateChanged"))
                numbers.append(e.arguments.value(0).toInt());
        }
        return numbers;
    }

    // Declared before the interface pointers and so destroyed after them, since members go in
    // reverse order.
    TarnSim sim;
    QIfPtr<IfAxDispatch> dispatch;
    QIfPtr<IfAxConnectionPointContainer> container;
    AxKIVViewer *viewer = nullptr;
    axtest::EventSink *events = nullptr;
    axtest::PropertySink *properties = nullptr;

private:
    QByteArray m_home;
};

// Follows one connection through its states: closed, opened but not yet polled, connected, and
// closed again. At each stage it checks both what a host reads by name and the viewer's own state,
// because calls made at the wrong stage have to be ignored without an error.
TEST_F(AxKIVViewerTest, ConnectsPollsTheRecorderAndListsItsObjects)
{
    ASSERT_NE(viewer->mainView(), nullptr);
    EXPECT_EQ(get("connectionStatus").toString(), QStringLiteral("Closed"));
    EXPECT_TRUE(get("video").toStringList().isEmpty());
    EXPECT_EQ(get("layoutCount").toInt(), 0);
    // The view starts on the empty layout: one area.
    EXPECT_EQ(get("currentLayoutMaxCameraCount").toInt(), 1);
    call("closeServer"); // without a connection: nothing changes
    EXPECT_EQ(get("connectionStatus").toString(), QStringLiteral("Closed"));
    call("showLayout", {0}); // no device yet
    EXPECT_EQ(get("currentLayoutMaxCameraCount").toInt(), 1);

    // Longer than the test's poll period, so the moment before the first poll
    // can be seen.
    viewer->setStatusPollInterval(1500);
    connectServer();
    // The device exists as soon as the call returns, while the empty status shows that no poll has
    // been answered yet.
    EXPECT_TRUE(viewer->hasDevice());
    EXPECT_EQ(get("connectionStatus").toString(), QString());
    EXPECT_FALSE(viewer->isConnectedToServer());
    EXPECT_FALSE(call("isAlarmOn", {0}).toBool());
    EXPECT_TRUE(get("inputs").toStringList().isEmpty());
    call("movePtz", {10, 0}); // ignored until connected
    EXPECT_EQ(viewer->inputContext()->context(), InputContext::Default);

    ASSERT_TRUE(waitConnected());
    EXPECT_TRUE(viewer->isConnectedToServer());
    // -1 means that no poll is running, as expected after closeServer below.
    EXPECT_NE(viewer->statusTimerId(), -1);
    // The list can be longer than the part compared. The absent camera 3 keeps its place as
    // "(disabled)", so a position in the list is still the camera's number.
    EXPECT_EQ(get("video").toStringList().mid(0, 5),
              (QStringList {"Cam 0", "Cam 1", "Cam 2", "(disabled)", "Cam 4"}));
    EXPECT_EQ(get("inputs").toStringList().mid(0, 3), (QStringList {"In 0", "In 1", "In 2"}));
    EXPECT_EQ(get("outputs").toStringList().mid(0, 2), (QStringList {"Out 0", "Out 1"}));

    // Four cameras: the recorder's generated layout group holds one 2x2 page.
    ASSERT_TRUE(kivtest::waitUntil([&] { return get("layoutCount").toInt() > 0; }, WaitMs));
    EXPECT_EQ(get("layoutNames").toStringList(), (QStringList {"L1 2x2 4 cameras"}));
    call("showLayout", {1}); // out of range
    EXPECT_EQ(get("currentLayoutMaxCameraCount").toInt(), 1);
    call("showLayout", {0});
    EXPECT_EQ(get("currentLayoutMaxCameraCount").toInt(), 4);
    // Every camera area gets the control's stream.
    EXPECT_EQ(get("videoStream").toInt(), 2);

    // The same call that was ignored before the connection now changes the input context;
    // setInputContext then sets another one by name.
    call("movePtz", {10, 0});
    EXPECT_EQ(viewer->inputContext()->context(), InputContext::Ptz);
    call("setInputContext", {QStringLiteral("view")});
    EXPECT_EQ(viewer->inputContext()->context(), InputContext::View);

    call("closeServer");
    EXPECT_EQ(get("connectionStatus").toString(), QStringLiteral("Closed"));
    EXPECT_FALSE(viewer->hasDevice());
    EXPECT_EQ(viewer->statusTimerId(), -1);
    EXPECT_TRUE(get("video").toStringList().isEmpty());
    // The layout list stays once filled.
    EXPECT_EQ(get("layoutCount").toInt(), 1);
    // The recorder notices the end of the session some time after closeServer has returned, so
    // this waits instead of checking once.
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Command0) == 0; },
                                   WaitMs));
}

TEST_F(AxKIVViewerTest, SwitchesOutputsAndReportsInputChangesAsEvents)
{
    connectServer();
    ASSERT_TRUE(waitConnected());

    call("setOutputOn", {1, true});
    // Output 1 is bit 1 of the recorder's state, hence 0x2. The recorder switches first and the
    // control learns of it later, so each side gets a wait of its own.
    EXPECT_TRUE(kivtest::waitUntil([&] { return (sim.outputStates() & 0x2) != 0; }, WaitMs));
    EXPECT_TRUE(
        kivtest::waitUntil([&] { return call("isOutputOn", {1}).toBool(); }, WaitMs));
    EXPECT_FALSE(call("isOutputOn", {0}).toBool());

    // The recorder's description reaches the control a moment after the
    // login; its inputs are watched from then on.
    ASSERT_TRUE(kivtest::waitUntil([&] { return viewer->watchedInputCount() == 3; }, WaitMs));
    sim.setInputState(2, true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return inputEvents().contains(2); }, WaitMs));
    EXPECT_TRUE(call("isAlarmOn", {2}).toBool());
    EXPECT_FALSE(call("isAlarmOn", {1}).toBool());
    EXPECT_FALSE(call("isAlarmOn", {7}).toBool()); // no such input

    // After closeServer the inputs no longer raise the event.
    call("closeServer");
    // Counted after closeServer, so events delivered before it do not disturb the comparison.
    const qsizetype before = inputEvents().size();
    // One input goes off and another goes on, so both directions are covered.
    sim.setInputState(2, false);
    sim.setInputState(1, true);
    // The absence of an event cannot be waited for, so a late one gets half a second to turn up.
    kivtest::pumpFor(500);
    EXPECT_EQ(inputEvents().size(), before);
    EXPECT_FALSE(call("isAlarmOn", {1}).toBool()); // not connected
}

TEST_F(AxKIVViewerTest, WrongCredentialsLeaveADeviceAndAPollButNoConnection)
{
    connectServer(QStringLiteral("wrong"));
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return get("connectionStatus").toString() == QStringLiteral("Access denied"); },
        WaitMs));
    EXPECT_TRUE(viewer->hasDevice());
    EXPECT_NE(viewer->statusTimerId(), -1);
    EXPECT_FALSE(viewer->isConnectedToServer());
    EXPECT_TRUE(get("video").toStringList().isEmpty());
    // As a dispatch call this still succeeds, which call checks; what matters is that the
    // recorder's outputs stay untouched.
    call("setOutputOn", {0, true});
    kivtest::pumpFor(200);
    EXPECT_EQ(sim.outputStates(), 0u);

    // A second connect replaces the device and keeps one poll. The recorder
    // keeps its connection for the same device id, so close it first.
    call("closeServer");
    connectServer();
    ASSERT_TRUE(waitConnected());
    connectServer();
    // The empty status shows that the old device's "Connected" is gone, so the wait below is for
    // the new device's answer.
    EXPECT_EQ(get("connectionStatus").toString(), QString());
    ASSERT_TRUE(waitConnected());
    EXPECT_NE(viewer->statusTimerId(), -1);
}

TEST_F(AxKIVViewerTest, AsksTheHostBeforeChangingTheVideoStream)
{
    // The sink receives this id both with a request and with a change, so the lists below are
    // compared against it.
    const int streamId = dispatch->idOfName(QStringLiteral("videoStream"));
    const int initial = get("videoStream").toInt();
    properties->allow = false;
    call("setVideoStream", {1});
    EXPECT_EQ(properties->requests, (QList<int> {streamId}));
    EXPECT_EQ(get("videoStream").toInt(), initial);
    EXPECT_TRUE(properties->changes.isEmpty());

    properties->allow = true;
    // Values out of range are dropped before the host is asked, so the refused request above stays
    // the only one.
    for (int outOfRange : {3, -1})
        call("setVideoStream", {outOfRange});
    EXPECT_EQ(properties->requests.size(), 1);
    // Written as a property it goes the same way.
    EXPECT_EQ(dispatch->invoke(streamId, IfAxDispatch::PropertyPut, {1}, nullptr), QAxResult::Ok);
    EXPECT_EQ(get("videoStream").toInt(), 1);
    // A single entry: the refused write and the two out of range announced nothing.
    EXPECT_EQ(properties->changes, (QList<int> {streamId}));

    // The archive position needs the connection; nothing is asked without it.
    properties->requests.clear();
    call("archiveSeek", {qlonglong(1700000000000LL)});
    EXPECT_TRUE(properties->requests.isEmpty());
}

TEST_F(AxKIVViewerTest, SavesASnapshotOfTheCurrentCamera)
{
    const QString file = filePath(QStringLiteral("camera.png"));
    EXPECT_FALSE(call("snapshot", {file}).toBool()); // no current camera
    connectServer();
    ASSERT_TRUE(waitConnected());
    // Makes camera 0 the current one in a view of one area. That gives snapshot a camera, but it
    // still returns false and writes no file until a picture has come.
    call("showCamera", {0});
    EXPECT_EQ(get("currentLayoutMaxCameraCount").toInt(), 1);
    EXPECT_FALSE(call("snapshot", {file}).toBool()); // no picture yet
    EXPECT_FALSE(QFile::exists(file));

    const auto packets = kivtest::encodeTestStream(kivtest::TestCodec::H264, 320, 240, 10, 5);
    ASSERT_FALSE(packets.empty());
    std::size_t next = 0;
    QTimer feed;
    // The test does not know when the control begins to take pictures, so the timer sends the
    // encoded stream over and over: next keeps growing and the remainder picks the packet.
    QObject::connect(&feed, &QTimer::timeout, [&] {
        const auto &packet = packets.at(next++ % packets.size());
        sim.sendLivePicture(0, 5, 320, 240, packet.data, packet.key,
                            QCoreTimeUtils::mSecsToLocalFileTime(
                                QDateTime::currentMSecsSinceEpoch()));
    });
    feed.start(40);
    // Each turn of the wait tries a snapshot, and the first one that returns true has written the
    // file.
    EXPECT_TRUE(
        kivtest::waitUntil([&] { return call("snapshot", {file}).toBool(); }, WaitMs));
    feed.stop();
    const QImage image(file);
    // The size of the encoded pictures and not the 640x480 of the widget: the snapshot is the
    // camera's picture, not a copy of the window.
    EXPECT_EQ(image.size(), QSize(320, 240));
    EXPECT_FALSE(call("snapshot", {path() + QStringLiteral("/missing/dir/x.png")}).toBool());
}

TEST_F(AxKIVViewerTest, GoesWhileConnectedWithoutDeliveringEvents)
{
    connectServer();
    ASSERT_TRUE(waitConnected());
    ASSERT_EQ(sim.sessionCount(TarnSimRole::Command0), 1);
    // Turns null when the widget is destroyed, which shows that releaseControl dropped the last
    // references to it.
    QPointer<QWidget> guard(viewer);
    sim.setInputState(0, true);
    // The viewer has a single event, so this count of input events can be compared with the count
    // of all events below.
    const qsizetype before = inputEvents().size();
    events->addRef(); // read after the control went
    // releaseControl resets the events member, so the pointer is kept here for the checks after
    // it.
    axtest::EventSink *sink = events;
    releaseControl();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(sink->events.size(), before);
    sink->release();
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Command0) == 0; },
                                   WaitMs));
}

TEST(AxKIVViewerMapRangeTest, SpansTheDayBeforeTheStartOfTheCurrentHour)
{
    // 14:37 lies in the hour that ends at 15:00, so the range ends there, on 10 May, and begins 24
    // hours earlier, at 15:00 on 9 May.
    const QDateTime now(QDate(2024, 5, 10), QTime(14, 37, 12));
    const auto range = AxKIVViewer::archiveMapRange(now);
    EXPECT_EQ(range.first, QDateTime(QDate(2024, 5, 9), QTime(15, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(range.second, QDateTime(QDate(2024, 5, 10), QTime(15, 0)).toMSecsSinceEpoch());
}

} // namespace
