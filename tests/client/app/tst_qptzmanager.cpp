/*
 * Checks which PTZ messages QPtzManager sends to the current camera, and when it sends none. The
 * first fixture uses a fake core whose device records the commands; `sent()` turns those not yet
 * seen for a camera into text for comparison. The current camera is chosen through a QCurrentItem
 * attached to the same FakeKiv the manager is built from, and the manager follows its changes. The
 * second fixture reads the PTZ kind through the plug-in's own connection to a simulated recorder.
 */
#include "client/app/qcurrentitem.h"
#include "client/app/qptzmanager.h"
#include "core/assembly/qapp.h"
#include "core/app/qiomanager.h"
#include "core/messaging/qcoremessages.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/network/qnetworkmanager.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/qvideochannelobserver1.h"
#include "plugins/tarn/qtarnconnection.h"
#include "tests/client/app/fakekiv.h"
#include "tests/support/fakecore.h"
#include "tests/support/kivtest.h"
#include "tests/support/tarnplugintestapp.h"
#include "tools/tarnsim/tarnsim.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <map>
#include <memory>

namespace {

// "TypeName field=value ..." of a sent PTZ message, for comparisons.
QString describePtz(IfMsgBase *item)
{
    // data() is untyped, so the interface id decides which struct it is cast to. A cast under the
    // wrong id would read the fields of another message.
    const auto msg = QIfPtr<IfMsg>::query(item);
    if (!msg)
        return QStringLiteral("?");
    const QString type = QString::fromLatin1(item->typeName());
    void *d = msg->data();
    if (item->interfaceId() == IfPtzMoveMsg::IID) {
        auto *r = static_cast<QPtzMove *>(d);
        return type + QStringLiteral(" %1 %2").arg(r->panSpeed).arg(r->tiltSpeed);
    }
    if (item->interfaceId() == IfPtzZoomMsg::IID)
        return type + QStringLiteral(" %1").arg(static_cast<QPtzZoom *>(d)->zoomSpeed);
    if (item->interfaceId() == IfPtzIrisMsg::IID)
        return type + QStringLiteral(" %1").arg(static_cast<QPtzIris *>(d)->speed);
    if (item->interfaceId() == IfPtzFocusMsg::IID)
        return type + QStringLiteral(" %1").arg(static_cast<QPtzFocus *>(d)->speed);
    if (item->interfaceId() == IfPtzPresetRecallMsg::IID)
        return type + QStringLiteral(" %1").arg(static_cast<QPtzPresetRecall *>(d)->position);
    if (item->interfaceId() == IfPtzPresetSaveMsg::IID)
        return type + QStringLiteral(" %1").arg(static_cast<QPtzPresetSave *>(d)->position);
    if (item->interfaceId() == IfPtzAbsoluteMoveMsg::IID) {
        auto *r = static_cast<QPtzAbsoluteMove *>(d);
        return type + QStringLiteral(" %1 %2").arg(r->panPos).arg(r->tiltPos);
    }
    if (item->interfaceId() == IfPtzCenterOnPosMsg::IID) {
        auto *r = static_cast<QPtzCenterOnPos *>(d);
        return type + QStringLiteral(" %1 %2").arg(r->panPos).arg(r->tiltPos);
    }
    if (item->interfaceId() == IfPtzAbsoluteZoomMsg::IID)
        return type + QStringLiteral(" %1").arg(static_cast<QPtzAbsoluteZoom *>(d)->zoomPos);
    if (item->interfaceId() == IfPtzStartPresetTourMsg::IID)
        return type + QStringLiteral(" %1").arg(static_cast<QPtzStartPresetTour *>(d)->tour);
    if (item->interfaceId() == IfPtzStopPresetTourMsg::IID) {
        // The pause flag comes before the tour: stopPresetTour(3, true) reads
        // "PtzStopPresetTourMsg 1 3".
        auto *r = static_cast<QPtzStopPresetTour *>(d);
        return type + QStringLiteral(" %1 %2").arg(r->pause).arg(r->tour);
    }
    // A message with no case above gives its type name alone, as "PtzGotoHomePositionMsg" does.
    return type;
}

class PtzManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerCoreMessages(&io);
        // The core only gets a pointer. The fixture owns the io manager and declares it before
        // `fake`, so it is destroyed after it.
        fake.app.services.ioManager = &io;
        ASSERT_TRUE(fake.device.addCamera(0, QStringLiteral("A")));
        ASSERT_TRUE(fake.device.addCamera(1, QStringLiteral("B")));
        kiv.setCore(&fake.app);
        kiv.setCurrent(&current);
    }

    QIfPtr<IfVideoChannel> channel(const QString &key) { return fake.object<IfVideoChannel>(key); }

    // What camera `index` was sent since the last call, as describe() gives it.
    QStringList sent(int index)
    {
        // Pending commands are waited for before the list is read; a late one would otherwise turn
        // up in the result of the next call.
        fake.device.waitForPending();
        const auto commands = fake.device.commands();
        QStringList out;
        // The list is shared by all cameras, so `taken` keeps a separate position for each,
        // starting at 0 for a new index. After two commands for camera A, sent(0) returns both and
        // stores 2, while sent(1) still starts at 0 and passes over them by their index.
        for (size_t i = taken[index]; i < commands.size(); ++i) {
            if (commands[i].type == QLatin1String("video") && commands[i].index == index)
                out.append(describePtz(commands[i].item.get()));
        }
        taken[index] = commands.size();
        return out;
    }

    QIoManager io;
    kivtest::FakeCore fake;
    // The keys are asked of `fake` during construction, so they have to stay declared below it.
    const QString cameraA = fake.device.cameraKey(0);
    const QString cameraB = fake.device.cameraKey(1);
    std::map<int, size_t> taken;
    FakeKiv kiv;
    // Built from `kiv`, so declared after it; SetUp() then makes it the client's current item.
    QCurrentItem current{&kiv, nullptr};
};

TEST_F(PtzManagerTest, EveryRequestBecomesItsMessage)
{
    current.setVideoChannel(cameraA);
    // The camera was chosen before the manager existed, so the constructor has to pick it up
    // without a change signal.
    QPtzManager ptz(&kiv);
    ASSERT_EQ(ptz.videoChannel(), channel(cameraA).get());

    // Pan and tilt travel in one message, and the manager fills in the speed it last sent for the
    // other axis. movePan(5) gives 5 0, moveTilt(-3) then gives 5 -3, and after move(0, 0) a
    // moveTilt(2) gives 0 2.
    ptz.movePan(5);
    ptz.moveTilt(-3);
    ptz.move(0, 0);
    ptz.moveTilt(2);
    ptz.setDomePos(10, 20);
    ptz.setViewPos(-1, 1);
    ptz.setDomeZoom(7);
    ptz.moveIris(3);
    ptz.changeFocus(-2);
    ptz.zoom(4);
    ptz.recallPreset(5);
    ptz.savePreset(6);
    ptz.gotoHomePos();
    ptz.startPresetTour(2);
    // Pause is off unless asked for, so this message carries 0 before the tour.
    ptz.stopPresetTour(2);
    ptz.stopPresetTour(3, true);
    EXPECT_EQ(sent(0),
              QStringList({
                  "PtzMoveMsg 5 0",
                  "PtzMoveMsg 5 -3",
                  "PtzMoveMsg 0 0",
                  "PtzMoveMsg 0 2",
                  "PtzAbsoluteMoveMsg 10 20",
                  "PtzCenterOnPosMsg -1 1",
                  "PtzAbsoluteZoomMsg 7",
                  "PtzIrisMsg 3",
                  "PtzFocusMsg -2",
                  "PtzZoomMsg 4",
                  "PtzPresetRecallMsg 5",
                  "PtzPresetSaveMsg 6",
                  "PtzGotoHomePositionMsg",
                  "PtzStartPresetTourMsg 2",
                  "PtzStopPresetTourMsg 0 2",
                  "PtzStopPresetTourMsg 1 3",
              }));
}

TEST_F(PtzManagerTest, RequestsWithoutAConnectedCameraAreDropped)
{
    QPtzManager ptz(&kiv); // no current camera
    EXPECT_EQ(ptz.videoChannel(), nullptr);
    ptz.movePan(9);
    ptz.gotoHomePos();
    EXPECT_FALSE(ptz.isPTZ());
    EXPECT_FALSE(ptz.isAbsolutePosPTZ());

    // Now there is a current camera, but its device is not connected, so the requests must be
    // dropped just the same.
    fake.device.setConnected(false);
    current.setVideoChannel(cameraA);
    ptz.moveTilt(7);
    ptz.zoom(1);
    EXPECT_TRUE(sent(0).isEmpty());

    // The dropped speeds were not kept.
    fake.device.setConnected(true);
    // The tilt is what would give a kept speed away: with the 7 from above this message would read
    // 5 7.
    ptz.movePan(5);
    EXPECT_EQ(sent(0), QStringList({"PtzMoveMsg 5 0"}));

    // A name that is no camera holds nothing.
    current.setVideoChannel(QStringLiteral("camera.none"));
    EXPECT_EQ(ptz.videoChannel(), nullptr);
}

TEST_F(PtzManagerTest, SwitchingCamerasStopsTheOldOne)
{
    current.setVideoChannel(cameraA);
    QPtzManager ptz(&kiv);
    // All four kinds of motion are set to a non-zero speed, so that each one needs a stop.
    ptz.move(5, 3);
    ptz.zoom(2);
    ptz.moveIris(1);
    ptz.changeFocus(-1);
    // Takes the start messages off the list, so the next call shows only what the switch sends.
    sent(0);

    current.setVideoChannel(cameraB);
    // Pan and tilt are stopped by one message, so five running speeds give four messages.
    EXPECT_EQ(sent(0),
              QStringList({"PtzMoveMsg 0 0", "PtzZoomMsg 0", "PtzIrisMsg 0", "PtzFocusMsg 0"}));
    EXPECT_TRUE(sent(1).isEmpty());
    EXPECT_EQ(ptz.videoChannel(), channel(cameraB).get());

    // Speeds start from 0 on the new camera; nothing moving, nothing stopped.
    ptz.moveTilt(4);
    EXPECT_EQ(sent(1), QStringList({"PtzMoveMsg 0 4"}));
    ptz.move(0, 0);
    EXPECT_EQ(sent(1), QStringList({"PtzMoveMsg 0 0"}));
    // The camera was stopped by hand just above. Its stored speeds are zero, so leaving it sends
    // no second stop.
    current.setVideoChannel(QString());
    EXPECT_TRUE(sent(1).isEmpty());
    EXPECT_EQ(ptz.videoChannel(), nullptr);
}

TEST_F(PtzManagerTest, CameraTypeAndSpeed)
{
    current.setVideoChannel(cameraA);
    QPtzManager ptz(&kiv);
    // Each case holds the camera type and the expected isPTZ() and isAbsolutePosPTZ(). Types 1 to
    // 3 count as PTZ, and of these only type 2 as absolute.
    const QVector<std::tuple<int, bool, bool>> cases = {
        {0, false, false}, {1, true, false}, {2, true, true}, {3, true, false}};
    for (const auto &[type, isPtz, absolute] : cases) {
        // The current camera stays the same, so the manager has to read the type anew and may not
        // keep the answer from the time of the switch.
        fake.device.camera(0)->setCameraType(type); // the PTZ kind, read as stateValid
        EXPECT_EQ(ptz.isPTZ(), isPtz) << type;
        EXPECT_EQ(ptz.isAbsolutePosPTZ(), absolute) << type;
    }

    QList<int> speeds;
    QObject::connect(&ptz, &QPtzManager::speedChanged, [&](int s) { speeds.append(s); });
    EXPECT_EQ(ptz.speed(), 400);
    // Equal to the starting value, so no signal comes; the list below begins with 750.
    ptz.setSpeed(400);
    ptz.setProperty("speed", 750);
    ptz.setSpeed(150);
    EXPECT_EQ(speeds, QList<int>({750, 150}));
}

TEST_F(PtzManagerTest, ReleasesTheChannel)
{
    current.setVideoChannel(cameraA);
    const QIfPtr<IfVideoChannel> camera = channel(cameraA);
    // The local pointer holds a reference too, so the test compares with the count before and not
    // with a fixed number.
    const int before = camera->refCount();
    {
        QPtzManager ptz(&kiv);
        EXPECT_EQ(camera->refCount(), before + 1);
    }
    EXPECT_EQ(camera->refCount(), before);
}

// The PTZ kind as the recorder plug-in reports it: a simulated recorder with
// a relative, an absolute and a fixed camera, and the plug-in's own channels.
class PtzManagerRecorderTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        // Mask 0x7 has bits 0, 1 and 2 set, one for each camera set up below. The recorder is
        // filled before it starts, so a login finds it complete.
        sim.setCameraMasks(0x7, 0x7);
        sim.setCamera(0, QStringLiteral("Relative"), TarnCameraRecord::FlagPtz);
        sim.setCamera(1, QStringLiteral("Absolute"),
                      TarnCameraRecord::FlagPtz | TarnCameraRecord::FlagPtzAbsolute);
        sim.setCamera(2, QStringLiteral("Fixed"));
        ASSERT_TRUE(sim.start());
        core = std::make_unique<TarnPluginTestApp>(path());
        core->init();
        ASSERT_TRUE(core->connectProfile(QStringLiteral("profile")));
        QApp *app = core->app();
        ASSERT_TRUE(app->deviceManager()->deviceInfo(QStringLiteral("tarn.001"), info.put()));
        // The connection works with the scheduler and sockets of the network manager, so it is
        // created on the network thread and also deleted there.
        core->onNetworkThread([&] {
            connection = new QTarnConnection(
                info.get(), app,
                QTarnServer{QStringLiteral("127.0.0.1"), sim.port(), QString(), QString()},
                app->coreNetworkManager()->scheduler(), app->coreNetworkManager()->socketFactory(),
                nullptr);
        });
        kiv.setCore(app);
        kiv.setCurrent(&current);
    }

    void TearDown() override
    {
        // TearDown() also runs when SetUp() stopped at a failed ASSERT, and then there may be no
        // connection and no core to run on. Otherwise the connection goes first, then the device
        // info, then the core, and the recorder they talked to last.
        if (connection)
            core->onNetworkThread([&] { delete connection; });
        info.clear();
        core.reset();
        sim.stop();
    }

    // Needs `info`, so it can be called only after SetUp() has filled it.
    QString camera(int index) { return info->objectKey(QStringLiteral("video"), index, -1); }

    TarnSim sim;
    std::unique_ptr<TarnPluginTestApp> core;
    QIfPtr<IfDeviceInfo> info;
    // A plain pointer, since a smart one would delete the connection on the test's thread.
    QTarnConnection *connection = nullptr;
    FakeKiv kiv;
    QCurrentItem current{&kiv, nullptr};
};

TEST_F(PtzManagerRecorderTest, ReadsThePtzKindThePlugInReports)
{
    // Local to the test, so it lets go of its channel before TearDown() takes the core apart.
    QPtzManager ptz(&kiv);
    // Camera index, then the expected isPTZ() and isAbsolutePosPTZ(), matching the flags set in
    // SetUp().
    const QVector<std::tuple<int, bool, bool>> cases = {
        {0, true, false}, {1, true, true}, {2, false, false}};
    // The channels appear with the recorder's masks after the login.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return core->app()->objectManager()->hasObject(camera(2)); }, 20000));
    for (const auto &[index, ptzKind, absolute] : cases) {
        current.setVideoChannel(camera(index));
        ASSERT_NE(ptz.videoChannel(), nullptr) << index;
        const bool isPtz = ptzKind; // a lambda captures no structured binding in clang 14
        // The channel can exist before its PTZ kind has arrived, hence the wait.
        EXPECT_TRUE(kivtest::waitUntil([&] { return ptz.isPTZ() == isPtz; }, 20000)) << index;
        EXPECT_EQ(ptz.isAbsolutePosPTZ(), absolute) << index;
    }
}

} // namespace
