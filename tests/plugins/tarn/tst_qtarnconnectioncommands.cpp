/*
 * Drives a recorder connection against an in-process simulator and compares the frames that arrive
 * with bytes worked out by hand. The fixture starts the simulator before the app; a test then
 * usually calls connectToSim(), sends messages or executes commands on camera and output objects,
 * and reads the simulator's recorded frames by type and socket role. The recorded frames are
 * shared state, so the tests clear them before a step whose frames they pick out by position.
 * Stored settings live in INI files under the fixture's temporary directory and outlast a
 * reconnection or an app restart within one test.
 */
#include "plugins/tarn/qtarnconnection.h"

#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifobjectproxy.h"
#include "core/objects/ifoutput.h"
#include "core/objects/ifvideochannel.h"
#include "plugins/tarn/qtarnconnectionmanager.h"
#include "tools/tarnsim/tarnsim.h"
#include "tools/tarnsim/tarnsimcommands.h"

#include "tests/support/tarnplugintestapp.h"
#include "tests/support/kivtest.h"

#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtCore/QtEndian>
#include <QtGui/QImage>

#include <array>
#include <cstring>
#include <functional>

namespace {

// The object names below embed this id and end in the channel number, which also appears in the
// frames: Camera1 is channel 1 and Output2 is output 2. Change the id and the names together.
const QString Id = QStringLiteral("tarn.001");
const QString Camera0 = QStringLiteral("video..live..0..tarn.001..0");
const QString Camera1 = QStringLiteral("video..live..0..tarn.001..1");
const QString Output2 = QStringLiteral("output..live..0..tarn.001..2");

// Frame 24 as the recorder must receive it, built field by field.
QByteArray ptzBytes(quint16 channel, quint16 operation, std::array<double, 6> d)
{
    // The size is 2 bytes of channel, 2 of operation and six doubles of 8 bytes: 4 + 6 * 8 = 52.
    QByteArray body(52, '\0');
    qToLittleEndian<quint16>(channel, body.data());
    qToLittleEndian<quint16>(operation, body.data() + 2);
    for (int i = 0; i < 6; ++i) {
        quint64 bits;
        // The bit pattern of the double is copied into an integer because the byte order
        // conversion has to work on bits, not on the numeric value. The last value starts at 4 + 8
        // * 5 = 44 and fills the body exactly.
        std::memcpy(&bits, &d[i], sizeof bits);
        qToLittleEndian<quint64>(bits, body.data() + 4 + 8 * i);
    }
    return body;
}

// Concatenates 32-bit little-endian values, so {0, 60, 50, 3} becomes 16 bytes that start 00 00 00
// 00 3c 00 00 00.
QByteArray ints(std::initializer_list<qint32> values)
{
    QByteArray body;
    for (const qint32 v : values) {
        char bytes[4];
        qToLittleEndian<qint32>(v, bytes);
        body.append(bytes, 4);
    }
    return body;
}

// Constructs a message directly, while the messages obtained through t->create() need the
// plug-in's catalogue to be registered first.
template<class Msg> QIfPtr<Msg> make()
{
    return QIfPtr<Msg>(new Msg);
}

// The cast is unchecked: the caller names the record, the message type is deduced, and the two
// must belong together.
template<class Record, class Msg> Record *data(const QIfPtr<Msg> &msg)
{
    return static_cast<Record *>(msg->data());
}

// Each test gets its own simulator, app and temporary directory. The settings path stays the same
// for the whole test, which is what lets a second connection or a restarted app find what was
// stored before.
class TarnConnectionCommandsTest : public kivtest::TempDir
{
protected:
    // The extension and the masks are in place before the app opens its profile. Mask 0x3 has bits
    // 0 and 1 set, matching the two cameras used here, and 0x7 includes bit 2, matching Output2.
    void SetUp() override
    {
        sim.addExtension(&commands);
        ASSERT_TRUE(sim.start());
        sim.setCameraMasks(0x3, 0x3);
        sim.setObjectMasks(0, 0, 0x7);
        startApp({});
    }
    void TearDown() override
    {
        // The app is destroyed while the simulator still runs, so none of its connections is left
        // talking to a stopped one.
        t.reset();
        sim.stop();
    }

    // The assignment builds the new app before it destroys an old one, so a caller that restarts
    // must reset t first. A failed assertion returns from this helper only, not from the test that
    // called it.
    void startApp(const QStringList &extraArgs)
    {
        t = std::make_unique<TarnPluginTestApp>(path(), QStringLiteral("kiv"), extraArgs);
        t->init();
        ASSERT_TRUE(t->connectProfile());
    }

    // Returns the manager's result code. A 1 says that the request was accepted, not that the
    // recorder was reached; the state has to be polled for that.
    int connectServer(const QString &id, const QString &address, int port)
    {
        auto cmd = t->create<IfTarnConnectServer>();
        auto *request = static_cast<QTarnConnectServerRequest *>(cmd->request());
        request->id = id;
        request->server.address = address;
        request->server.port = port;
        request->server.login = QStringLiteral("admin");
        return t->executeOnManager(cmd);
    }

    // The result code is dropped on purpose: for an unknown id the state text is empty, so a
    // caller polling for "Connected" just keeps waiting.
    QString state(const QString &id)
    {
        auto cmd = t->create<IfTarnGetServerState>();
        static_cast<QTarnGetServerStateRequest *>(cmd->request())->id = id;
        t->executeOnManager(cmd);
        return static_cast<QTarnGetServerStateResponse *>(cmd->response())->state;
    }

    // A current connection to the simulator, logged in on both sockets and
    // done with what it sends after the logins. Clears the recorded frames
    // first.
    bool connectToSim()
    {
        // Connecting with the id already in use would keep the old connection, so it is closed
        // first. The result is ignored because on the first call in a test there is nothing to
        // close.
        auto close = t->create<IfTarnCloseServer>();
        static_cast<QTarnCloseServerRequest *>(close->request())->id = Id;
        t->executeOnManager(close);
        // Cleared between the close and the connect, so that the waits below are not satisfied by
        // login frames of an earlier connection.
        sim.clearFrames();
        if (connectServer(Id, QStringLiteral("127.0.0.1"), sim.port()) != 1)
            return false;
        // The state alone is not enough: frames sent after the logins could still arrive later and
        // disturb what a test counts. The two waits run one after the other, with up to 5 seconds
        // each, and the second is skipped if the first fails.
        return kivtest::waitUntil([&] { return state(Id) == QStringLiteral("Connected"); }, 5000)
            && kivtest::waitUntil(
                   [&] {
                       return !sim.frames(TarnFrameType::SendingSwitch).isEmpty()
                           && !sim.frames(TarnFrameType::AfterLogin1020).isEmpty();
                   },
                   5000);
    }

    // Gives no result, so a test has to wait for the effect; t->execute() is the way to get a
    // result code.
    void send(const QString &object, IfMsgBase *item) { t->object(object)->sendCommand(item); }

    // Keeps the order in which the simulator recorded the frames. The role matters because the
    // same frame type can be asked for on different sockets.
    QList<QByteArray> bodies(int type, TarnSimRole role)
    {
        QList<QByteArray> out;
        for (const TarnSimFrame &frame : sim.frames(type)) {
            if (frame.role == role)
                out << frame.body;
        }
        return out;
    }

    // Waits until `count` frames of the type arrived from the role.
    QList<QByteArray> waitFor(int type, TarnSimRole role, int count)
    {
        // A timeout is not reported here. The caller gets whatever arrived, possibly more or fewer
        // than asked for, and value(0) on an empty list yields an empty body that fails the
        // comparison instead of crashing.
        kivtest::waitUntil([&] { return bodies(type, role).size() >= count; }, 3000);
        return bodies(type, role);
    }

    // The "test" directory is the profile that connectProfile() opens when no name is given.
    QString iniPath() const
    {
        return path() + QStringLiteral("/core/global/test/TarnConnectionManager.ini");
    }

    TarnSim sim;
    TarnSimCommands commands;
    // Held by pointer so that it can be destroyed before the simulator stops and replaced by an
    // app with other arguments.
    std::unique_ptr<TarnPluginTestApp> t;
};

// Speeds and positions are given in thousandths and travel as doubles, so -300 becomes -0.3. Move
// speeds are limited to 1.0 in size, while preset numbers go out unscaled.
TEST_F(TarnConnectionCommandsTest, PtzItemsReachTheRecorderByteExact)
{
    ASSERT_TRUE(connectToSim());
    sim.clearFrames();

    struct Case
    {
        // A factory rather than a message, so that each message is created at the moment it is
        // sent.
        std::function<QIfPtr<IfMsgBase>()> item;
        QByteArray expected;
    };
    const QList<Case> cases {
        {[] {
             // The pan speed 1500 would be 1.5 and is cut to 1.0; the tilt speed -300 is in range
             // and becomes -0.3.
             auto m = make<QPtzMoveMsg>();
             *data<QPtzMove>(m) = {1500, -300};
             return QIfPtr<IfMsgBase>(m);
         },
         ptzBytes(0, 1, {1.0, -0.3, 0, 0, 0, 0})},
        {[] {
             auto m = make<QPtzZoomMsg>();
             data<QPtzZoom>(m)->zoomSpeed = 250;
             return QIfPtr<IfMsgBase>(m);
         },
         ptzBytes(0, 6, {0.25, 0, 0, 0, 0, 0})},
        {[] {
             auto m = make<QPtzFocusMsg>();
             data<QPtzFocus>(m)->speed = -1000;
             return QIfPtr<IfMsgBase>(m);
         },
         ptzBytes(0, 7, {-1.0, 0, 0, 0, 0, 0})},
        {[] {
             auto m = make<QPtzIrisMsg>();
             data<QPtzIris>(m)->speed = 500;
             return QIfPtr<IfMsgBase>(m);
         },
         ptzBytes(0, 8, {0.5, 0, 0, 0, 0, 0})},
        {[] {
             // A preset number is not a speed: 3 travels as 3.0, not as 0.003.
             auto m = make<QPtzPresetRecallMsg>();
             data<QPtzPresetRecall>(m)->position = 3;
             return QIfPtr<IfMsgBase>(m);
         },
         ptzBytes(0, 11, {3.0, 0, 0, 0, 0, 0})},
        {[] {
             auto m = make<QPtzPresetSaveMsg>();
             data<QPtzPresetSave>(m)->position = 4;
             return QIfPtr<IfMsgBase>(m);
         },
         ptzBytes(0, 12, {4.0, 0, 0, 0, 0, 0})},
        {[] {
             auto m = make<QPtzAbsoluteMoveMsg>();
             *data<QPtzAbsoluteMove>(m) = {500, -250};
             return QIfPtr<IfMsgBase>(m);
         },
         ptzBytes(0, 24, {0.5, -0.25, 0, 0, 0, 0})},
        {[] {
             auto m = make<QPtzCenterOnPosMsg>();
             *data<QPtzCenterOnPos>(m) = {-1000, 125};
             return QIfPtr<IfMsgBase>(m);
         },
         ptzBytes(0, 25, {-1.0, 0.125, 0, 0, 0, 0})},
        {[] {
             // The zoom position is scaled but not cut at 1.0 as a move speed is: 2500 arrives as
             // 2.5.
             auto m = make<QPtzAbsoluteZoomMsg>();
             data<QPtzAbsoluteZoom>(m)->zoomPos = 2500;
             return QIfPtr<IfMsgBase>(m);
         },
         ptzBytes(0, 28, {2.5, 0, 0, 0, 0, 0})},
    };
    for (const Case &c : cases)
        send(Camera0, c.item());

    // The generic command: only the low 16 bits of the type travel.
    auto cmd = make<QPtzCmd>();
    *static_cast<QPtzRequest *>(cmd->request()) = {0x10005, 1000, -2000, 3000, 4500, 5, -6};
    // The type 0x10005 leaves operation 5 after the cut to 16 bits. The six parameters are divided
    // by 1000 without a limit, so -2000 gives -2.0 and 5 gives 0.005.
    EXPECT_EQ(t->execute(Camera1, cmd), 1);

    // Each camera's items keep their order; the two cameras' need not.
    QList<QByteArray> camera0;
    QList<QByteArray> camera1;
    // Nine items plus the generic command make ten frames. The channel is in the first two bytes;
    // the explicit length is needed because a C string would end at the first zero byte.
    for (const QByteArray &body : waitFor(24, TarnSimRole::Command1, int(cases.size()) + 1))
        (body.startsWith(QByteArray("\x00\x00", 2)) ? camera0 : camera1) << body;
    // Must stop the test on a mismatch, since the loop indexes both lists with the same position.
    ASSERT_EQ(camera0.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(camera0.at(i).toHex(), cases.at(i).expected.toHex()) << "case " << i;
    EXPECT_EQ(camera1.value(0).toHex(),
              ptzBytes(1, 5, {1.0, -2.0, 3.0, 4.5, 0.005, -0.006}).toHex());
}

// Follows one camera's settings over three connections: set and stored, loaded at the second
// login, and still applied at the third after the preset name was deleted.
TEST_F(TarnConnectionCommandsTest, CameraSettingsAreAppliedStoredAndLoaded)
{
    ASSERT_TRUE(connectToSim());
    // Defaults before anything was stored.
    auto get = t->create<IfTarnGetCameraInfo>();
    ASSERT_EQ(t->execute(Camera0, get), 1);
    const QTarnCameraInfo defaults
        = static_cast<QTarnGetCameraInfoResponse *>(get->response())->info;
    // A camera without stored settings must still answer with usable values; corrections of 100
    // percent leave the speeds as they are.
    EXPECT_EQ(defaults.codec, 1);
    EXPECT_EQ(defaults.keyQuality, 75);
    EXPECT_EQ(defaults.deltaQuality, 75);
    EXPECT_EQ(defaults.panCorrection, 100);
    EXPECT_EQ(defaults.tiltCorrection, 100);

    sim.clearFrames();
    auto set = t->create<IfTarnSetCameraInfo>();
    // The record ends with a pan correction of 50 and a tilt correction of 200. They do not show
    // up in the two frames checked next, and take effect when a move is sent.
    static_cast<QTarnSetCameraInfoRequest *>(set->request())->info = {2, 1, 2, 3, 60, 50, 50, 200};
    ASSERT_EQ(t->execute(Camera0, set), 1);
    // Settings travel on socket 0, whereas PTZ frames use socket 1. The body starts with the
    // channel, followed by 60, 50 and 3 from the record.
    EXPECT_EQ(waitFor(25, TarnSimRole::Command0, 1).value(0).toHex(), ints({0, 60, 50, 3}).toHex());
    EXPECT_EQ(waitFor(42, TarnSimRole::Command0, 1).value(0).toHex(), ints({0, 2, 0, 0}).toHex());

    // The corrections scale PTZ speeds: -700 at 50 % pans at -0.35.
    auto move = make<QPtzMoveMsg>();
    *data<QPtzMove>(move) = {-700, 400};
    // The tilt is corrected separately: 400 at 200 % gives 0.8. No other frame 24 has been sent
    // since the clearing, so the first one is this move.
    send(Camera0, move);
    EXPECT_EQ(waitFor(24, TarnSimRole::Command1, 1).value(0).toHex(),
              ptzBytes(0, 1, {-0.35, 0.8, 0, 0, 0, 0}).toHex());

    // A preset name goes to the video channel and into the camera's group.
    auto name = make<QPtzSetPresetNameMsg>();
    *data<QPtzSetPresetName>(name) = {3, QStringLiteral("Gate")};
    send(Camera0, name);
    // Fetched once and used across both reconnections below, so the channel object has to outlive
    // the connection that was current when it was queried.
    QIfPtr<IfVideoChannel> channel = QIfPtr<IfVideoChannel>::query(t->object(Camera0));
    ASSERT_TRUE(
        kivtest::waitUntil([&] { return channel->presetName(3) == QStringLiteral("Gate"); }, 2000));
    // Synced on the network thread after the channel has the name.
    EXPECT_TRUE(kivtest::waitUntil(
        [&] {
            QSettings ini(iniPath(), QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("TarnConnectionManager.tarn.001.camera0"));
            // The presets are one map under a single key, with the preset number as text for its
            // key.
            return ini.value(QStringLiteral("presets"))
                       .toMap()
                       .value(QStringLiteral("3"))
                       .toString()
                == QStringLiteral("Gate");
        },
        2000));
    {
        // Storing the preset must not drop the settings written to the same group earlier.
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("TarnConnectionManager.tarn.001.camera0"));
        EXPECT_EQ(ini.value(QStringLiteral("codec")).toInt(), 2);
        EXPECT_EQ(ini.value(QStringLiteral("tiltCorrection")).toInt(), 200);
    }

    // A new connection loads the stored settings at its login.
    ASSERT_TRUE(connectToSim());
    // Waits for two frames, matching the two cameras in the mask; the first must be that of
    // channel 0. connectToSim() cleared the earlier frames, so this one was caused by the login.
    EXPECT_EQ(waitFor(25, TarnSimRole::Command0, 2).value(0).toHex(), ints({0, 60, 50, 3}).toHex());
    EXPECT_EQ(channel->presetName(3), QStringLiteral("Gate"));
    // A new command replaces the executed one, so the response read below cannot be the earlier
    // answer with the defaults.
    ASSERT_EQ(t->execute(Camera0, get = t->create<IfTarnGetCameraInfo>()), 1);
    EXPECT_EQ(static_cast<QTarnGetCameraInfoResponse *>(get->response())->info.panCorrection, 50);

    // Deleting the only preset removes the name alone: the camera's other
    // settings stay and are applied at the next login.
    auto del = make<QPtzDelPresetNameMsg>();
    data<QPtzDelPresetName>(del)->preset = 3;
    send(Camera0, del);
    ASSERT_TRUE(kivtest::waitUntil([&] { return channel->presetName(3).isEmpty(); }, 2000));
    // Synced on the network thread after the name is gone.
    EXPECT_TRUE(kivtest::waitUntil(
        [&] {
            QSettings ini(iniPath(), QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("TarnConnectionManager.tarn.001.camera0"));
            // An empty map and a missing key both pass, so the test does not fix how an empty
            // preset list is stored.
            return ini.value(QStringLiteral("presets")).toMap().isEmpty();
        },
        2000));
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("TarnConnectionManager.tarn.001.camera0"));
        EXPECT_EQ(ini.value(QStringLiteral("codec")).toInt(), 2);
        EXPECT_EQ(ini.value(QStringLiteral("tiltCorrection")).toInt(), 200);
    }
    ASSERT_TRUE(connectToSim());
    EXPECT_EQ(waitFor(25, TarnSimRole::Command0, 2).value(0).toHex(), ints({0, 60, 50, 3}).toHex());
    EXPECT_EQ(waitFor(42, TarnSimRole::Command0, 2).value(0).toHex(), ints({0, 2, 0, 0}).toHex());
    // The login loads the settings again, and the deleted name must not come back with them.
    EXPECT_TRUE(channel->presetName(3).isEmpty());
}

// Separates the request from the state: the command's result 1 says it was handled, while
// isActive() follows the recorder's report.
TEST_F(TarnConnectionCommandsTest, OutputsSwitchOnlyWhenTheRecorderSaysSo)
{
    ASSERT_TRUE(connectToSim());
    QIfPtr<IfOutput> output = QIfPtr<IfOutput>::query(t->object(Output2));
    ASSERT_TRUE(output);
    EXPECT_FALSE(output->isActive());

    auto on = make<QSetOutput>();
    static_cast<QSetOutputRequest *>(on->request())->on = true;
    EXPECT_EQ(t->execute(Output2, on), 1);
    // The body is two bytes, the output number 2 and then 1 for on.
    EXPECT_EQ(waitFor(22, TarnSimRole::Command1, 1).value(0).toHex(),
              QByteArray("\x02\x01", 2).toHex());
    // The simulated recorder reports the switch (frame 10), which sets the state.
    EXPECT_TRUE(kivtest::waitUntil([&] { return output->isActive(); }, 2000));
}

// Items without a frame of their own are passed to the matching object on the recorder, keeping
// the recorder's result. While the socket is not logged in, commands end with 3 and plain messages
// are dropped.
TEST_F(TarnConnectionCommandsTest, OtherItemsGoToTheRecordersObject)
{
    ASSERT_TRUE(connectToSim());
    // The recorder's own result comes back.
    commands.setAnswer(4);
    auto snapshot = make<QSnapshotGet>();
    // The 4 set above is deliberately not the usual 1, so it can only have come from the
    // recorder's answer.
    EXPECT_EQ(t->execute(Camera1, snapshot), 4);
    auto home = make<QPtzGotoHomePositionMsg>();
    send(Camera1, home);
    // The message gives no result to wait on, so the item count is polled; the assertion also
    // guards the two at() calls below.
    ASSERT_TRUE(kivtest::waitUntil([&] { return commands.items().size() == 2; }, 2000));
    const QList<TarnSimItem> items = commands.items();
    EXPECT_TRUE(items.at(0).command);
    EXPECT_EQ(items.at(0).role, TarnSimRole::Command1);
    EXPECT_EQ(items.at(0).iid, IfSnapshotGet::IID);
    // The recorder's object has no recorder number in its name: "tarn.001" turns into "tarn" and
    // the channel stays.
    EXPECT_EQ(items.at(0).objectName, QStringLiteral("video..live..0..tarn..1"));
    EXPECT_FALSE(items.at(1).command);
    EXPECT_EQ(items.at(1).iid, IfPtzGotoHomePositionMsg::IID);
    EXPECT_EQ(items.at(1).objectName, QStringLiteral("video..live..0..tarn..1"));

    // Socket 1 logging in again: nothing goes out before the recorder has
    // answered the login, which comes first; commands are cancelled.
    sim.setAnswerLogins(false);
    // Answering was switched off before the socket is closed, or the new login could complete at
    // once. The count is taken before closing too, so that one more login marks the reconnection.
    const int logins = sim.frameCount(TarnFrameType::Login2, TarnSimRole::Second);
    sim.closeRole(TarnSimRole::Command1);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::Login2, TarnSimRole::Second) == logins + 1; }));
    // Frames of the earlier sessions are still recorded; the session number singles out those of
    // the new socket.
    const int session = sim.frames(TarnFrameType::Login2).last().session;
    auto early = make<QSnapshotGet>();
    EXPECT_EQ(t->execute(Camera1, early), 3);
    send(Camera1, make<QPtzGotoHomePositionMsg>());
    // The absence of a frame cannot be waited for, so a fixed pause gives a wrongly sent one time
    // to arrive.
    QThread::msleep(100);
    for (const TarnSimFrame &frame : sim.frames()) {
        if (frame.session == session) {
            EXPECT_EQ(frame.type, TarnFrameType::Login2);
        }
    }
    // Still the two items from before the socket closed: neither the cancelled command nor the
    // message was delivered.
    EXPECT_EQ(commands.items().size(), 2);
    sim.setAnswerLogins(true);

    // A recorder that is not reached: forwarded commands are cancelled.
    EXPECT_EQ(connectServer(QStringLiteral("tarn.002"), QStringLiteral("127.0.0.1"), 1), 1);
    auto lost = make<QSnapshotGet>();
    EXPECT_EQ(t->execute(QStringLiteral("video..live..0..tarn.002..1"), lost), 3);
}

// While a panorama is being created, PTZ commands for that camera end with 2 and PTZ messages do
// not reach the recorder. The hold applies to the one camera and ends with the stop message.
TEST_F(TarnConnectionCommandsTest, PanoramaCreationHoldsBackPtz)
{
    ASSERT_TRUE(connectToSim());
    auto get = t->create<IfTarnGetPtzPanoramaCmd>();
    *static_cast<QGetPtzPanoramaRequest *>(get->request()) = {400, 100};
    // Nothing is stored for this camera yet, and the request is answered with 2 instead of an
    // image.
    EXPECT_EQ(t->execute(Camera0, get), 2);

    sim.clearFrames();
    auto create = t->create<IfTarnCreatePtzPanoramaMsg>();
    send(Camera0, create);
    // The creation logs in on a connection of its own.
    ASSERT_TRUE(
        kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Media) >= 1; }, 3000));

    // Sent only once the media session exists, so the creation is known to be under way.
    auto move = make<QPtzMoveMsg>();
    *data<QPtzMove>(move) = {500, 500};
    send(Camera0, move);
    auto cmd = make<QPtzCmd>();
    EXPECT_EQ(t->execute(Camera0, cmd), 2);
    // Another camera is not held back.
    EXPECT_EQ(t->execute(Camera1, cmd = make<QPtzCmd>()), 1);

    auto stop = t->create<IfTarnStopCreatingPtzPanoramaMsg>();
    send(Camera0, stop);
    // The command is accepted again right after the stop. The check below looks for the bytes 00
    // 00 01 00, which are channel 0 and operation 1 in little-endian order; frames with other
    // operations do not count.
    EXPECT_EQ(t->execute(Camera0, cmd = make<QPtzCmd>()), 1);
    // No plain move of camera 0 reached the recorder while it was held back.
    for (const QByteArray &body : bodies(24, TarnSimRole::Command1))
        EXPECT_FALSE(body.startsWith(QByteArray("\x00\x00\x01\x00", 4)))
            << body.toHex().constData();
}

// The image comes from the settings file and the corrections from the app's arguments, so each
// case restarts the app on the same stored image.
TEST_F(TarnConnectionCommandsTest, StoredPanoramaAnswersWithItsCorrections)
{
    struct Case
    {
        QStringList args;
        int vertical;
        int horizontal;
    };
    // The second case fits a division of 500: 500 / 10 is 50 and 500 / 2 is 250. That is why a
    // zero argument has to be replaced by the default.
    const QList<Case> cases {
        {{}, 71, 125},
        {{QStringLiteral("-ptzPanoramaCreator.framesPerWidth"), QStringLiteral("10"),
          QStringLiteral("-ptzPanoramaCreator.framesPerHeight"), QStringLiteral("2")},
         50,
         250},
        // Not a positive integer: the defaults, no division by zero.
        {{QStringLiteral("-ptzPanoramaCreator.framesPerWidth"), QStringLiteral("0"),
          QStringLiteral("-ptzPanoramaCreator.framesPerHeight"), QStringLiteral("x")},
         71,
         125},
    };
    {
        QImage stored(200, 50, QImage::Format_ARGB32);
        stored.fill(Qt::red);
        // The name is built from the recorder id, with an underscore for its dot, and the channel
        // number; the group inside the file repeats it. The enclosing block ends the QSettings
        // object, which writes the file before an app looks for it.
        QSettings ini(path() + QStringLiteral("/core/global/test/PtzPanorama_tarn_001_0.ini"),
                      QSettings::IniFormat);
        ini.setValue(QStringLiteral("PtzPanorama_tarn_001_0/panorama"), stored);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // Destroys the previous app first, as startApp() would otherwise have two of them alive on
        // the same directory.
        t.reset();
        startApp(c.args);
        // There is no wait for the login here: the stored image must be available without it.
        ASSERT_EQ(connectServer(Id, QStringLiteral("127.0.0.1"), sim.port()), 1);
        auto get = t->create<IfTarnGetPtzPanoramaCmd>();
        *static_cast<QGetPtzPanoramaRequest *>(get->request()) = {400, 100};
        ASSERT_EQ(t->execute(Camera0, get), 1);
        const auto *response = static_cast<QGetPtzPanoramaResponse *>(get->response());
        // The image was stored as 200 x 50 but is returned at the requested 400 x 100 with 4 bytes
        // per pixel, 160000 bytes in all.
        EXPECT_EQ(response->data.size(), 400 * 100 * 4);
        EXPECT_TRUE(response->isFinished);
        EXPECT_EQ(response->verticalCorrection, c.vertical);
        EXPECT_EQ(response->horizontalCorrection, c.horizontal);
        // The covered range is the same in each case; the arguments change the corrections alone.
        EXPECT_EQ(response->xMin, -1000);
        EXPECT_EQ(response->xMax, 1000);
        EXPECT_EQ(response->yMin, -500);
        EXPECT_EQ(response->yMax, 0);
    }
}

} // namespace
