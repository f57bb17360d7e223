/*
 * Drives a tarn recorder connection end to end against a TarnSim recorder: what it sends at login,
 * what it publishes into the device description and core objects, and how it recovers from
 * refusals, silence and broken input. A fixture starts the simulator and an application for each
 * test; create() then builds the connection on the application's network thread, and onNetwork()
 * is the way back to it for every later look at its members. Tests change the simulator, then poll
 * with waitUntil, because the simulator, the network thread and the test thread advance
 * independently. Where something must not happen, they send a harmless frame behind the suspicious
 * one or wait a fixed time, and check afterwards.
 */
#include "plugins/tarn/qtarnconnection.h"

#include "core/app/ifapplog.h"
#include "core/app/ifconnectionmanager.h"
#include "core/app/ifframe.h"
#include "core/app/ifobjectmanager.h"
#include "core/assembly/qapp.h"
#include "core/messaging/qcmdservermessages.h"
#include "core/messaging/qmsgbinarywriter.h"
#include "core/network/qcmdsocket.h"
#include "core/objects/qdeviceinfo.h"
#include "core/network/qnetworkmanager.h"
#include "core/objects/ifaudiochannel.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifinput.h"
#include "core/objects/ifoutput.h"
#include "core/objects/ifvideochannel.h"
#include "core/objects/ifvideostream.h"
#include "plugins/tarn/qtarnarchive.h"
#include "plugins/tarn/qtarndeviceclient.h"
#include "tools/tarnsim/tarnsim.h"

#include "tests/support/kivtest.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>

#include <unistd.h>

#include <functional>
#include <memory>

namespace {

// Names the recorder in both lookups: the device description fetched in SetUp and the device proxy
// queried from the object manager.
const QString Device = QStringLiteral("tarn.001");
// Kept distinctive because the first test searches every log line for it; a common word could
// match unrelated text.
const QString Password = QStringLiteral("Secr3t-Pa55");
constexpr int ShortWatchdogMs = 1500; // long against a busy machine's stalls
// Default reconnect delay of create(), so that dropped sockets come back quickly. A test that must
// look at the failed state passes a long delay instead.
constexpr int ShortReconnectMs = 100;

// Wraps a closure as a scheduler task that the posting thread can wait for. The semaphore is
// released after the closure returns, so a successful wait() also means that everything the
// closure wrote can be read.
class FunctionTask final : public QUnknownObject<IfTask>
{
public:
    explicit FunctionTask(std::function<void()> work) : m_work(std::move(work)) {}
    void run() override
    {
        m_work();
        m_done.release();
    }
    // Returns false when the work has not finished within ms. It takes the single permit that
    // run() releases, so one task supports one successful wait.
    bool wait(int ms) { return m_done.tryAcquire(1, ms); }

private:
    std::function<void()> m_work;
    QSemaphore m_done;
};

// Counts the frames a notifier fires with and keeps the last one's metadata.
class FrameCounter final : public QUnknownObject<IfCallback>
{
public:
    // Counts every call, even one whose object is not a frame; in that case the metadata of the
    // previous frame stays. The lock is needed because the notifier may fire on another thread
    // than the test that reads the values.
    void invoke(int, IfUnknownInterface *object, qint64) override
    {
        QIfPtr<IfFrame> frame = QIfPtr<IfFrame>::query(object);
        QMutexLocker locker(&m_lock);
        ++m_count;
        if (frame) {
            m_format = frame->meta()->format();
            m_width = frame->meta()->width();
            m_key = frame->meta()->keyFrame();
            // Makes a deep copy, so the bytes stay readable after the notifier's frame is gone.
            m_bytes = QByteArray(reinterpret_cast<const char *>(frame->data()), frame->size());
        }
    }
    // Each getter takes the lock by itself, so two calls may see different frames. Tests therefore
    // wait for an expected count or content before they read the other values.
    int count()
    {
        QMutexLocker locker(&m_lock);
        return m_count;
    }
    int format()
    {
        QMutexLocker locker(&m_lock);
        return m_format;
    }
    int width()
    {
        QMutexLocker locker(&m_lock);
        return m_width;
    }
    int key()
    {
        QMutexLocker locker(&m_lock);
        return m_key;
    }
    QByteArray bytes()
    {
        QMutexLocker locker(&m_lock);
        return m_bytes;
    }

private:
    QMutex m_lock;
    int m_count = 0;
    int m_format = 0;
    int m_width = 0;
    int m_key = 0;
    QByteArray m_bytes;
};

// The command-socket framing of a message or a request as a recorder sends
// it: [request id,] type GUID, object name (byte length, UTF-16), record.
QByteArray commandFrame(IfMsgBase *item, const QString &objectName, const QByteArray &requestId = {})
{
    QByteArray body = requestId + item->interfaceId().toBytes();
    // The length counts bytes, not characters: the eight characters of "tarn.001" give 16. An
    // empty name gives 0 and no characters follow.
    body += TarnProtocol::intBody({qint32(objectName.size() * 2)});
    // Writes each UTF-16 unit low byte first by hand, so the frame does not depend on the byte
    // order of the machine.
    for (QChar c : objectName) {
        body.append(char(c.unicode() & 0xFF));
        body.append(char(c.unicode() >> 8));
    }
    IfMsg *msg = nullptr;
    IfCmd *cmd = nullptr;
    // Exactly one of cmd and msg is set here, inside the comma expressions, and that choice also
    // selects the write call below. A command contributes its request part, a message its whole
    // record.
    const int size = item->isCommand()
        ? (cmd = static_cast<IfCmd *>(item), cmd->requestBinarySize())
        : (msg = static_cast<IfMsg *>(item), msg->binarySize());
    // The record is written in place behind the prefix. The writer must be made after the resize,
    // since resizing may move the buffer that its pointer refers to.
    const qsizetype offset = body.size();
    body.resize(offset + size);
    QMsgBinaryWriter writer(body.data() + offset, size);
    const bool written = cmd ? cmd->writeRequestBinary(writer) : msg->writeBinary(writer);
    // A failed write gives an empty array rather than half a frame, which a caller can test for.
    return written ? body : QByteArray();
}

// Packs a device description as a message addressed to no object: the name length is 0 and the
// record follows it directly.
QByteArray schemaFrame(const QString &schema)
{
    QIfPtr<QNetSchemaMsg> message(new QNetSchemaMsg);
    static_cast<QNetSchemaData *>(message->data())->schema = schema;
    return commandFrame(message.get(), QString());
}

// Builds a small description whose config item serves as a marker: a test knows the description
// was taken when hasConfigItem() finds the object name. The extra XML goes inside the device
// element, after the config. Both values are filled in by one arg() call, so a percent sign in the
// first is not taken for a placeholder.
QString schemaWithConfigItem(const QString &object, const QString &extra = {})
{
    return QStringLiteral("<device name=\"Peer\"><config><item object=\"%1\" view=\"v\"/></config>"
                          "%2</device>")
        .arg(object, extra);
}

// Holds one simulator, one application and at most one connection per test. The connection belongs
// to the network thread: it is built, questioned and deleted there, while the test thread merely
// tests the pointer for null between tasks.
class QTarnConnectionTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        // Comes first because server() reads the simulator's port, which exists once it is
        // listening.
        ASSERT_TRUE(sim.start());
        app = std::make_unique<QApp>(
            path(),
            QStringList{QStringLiteral("kiv_tarn_tests"), QStringLiteral("-log_path"),
                        path() + QStringLiteral("/logs"), QStringLiteral("-settings_path"), path()},
            false);
        app->init();
        // EmptyLoginTakesTheProfileLogin expects exactly these credentials at the recorder, so a
        // change here must be made there too.
        ASSERT_TRUE(app->connectionManager()->connect(QStringLiteral("profile"),
                                                      QStringLiteral("profile-user"),
                                                      QStringLiteral("profile-pass")));
        ASSERT_TRUE(app->deviceManager()->deviceInfo(Device, info.put()));
    }

    void TearDown() override
    {
        // The order matters. destroy() posts to the network scheduler, so the application must
        // still be running; the description is released before the application goes; the simulator
        // stops last, so the connection closes against a living peer.
        // NothingListeningKeepsRetrying has stopped the simulator before, so stop() runs twice
        // there.
        destroy();
        info.clear();
        app->connectionManager()->disconnect();
        app->exit();
        app.reset();
        sim.stop();
    }

    // Runs `work` on the network thread and waits for it.
    void onNetwork(std::function<void()> work)
    {
        QIfPtr<FunctionTask> task(new FunctionTask(std::move(work)));
        app->coreNetworkManager()->scheduler()->post(task.get());
        // A failed assertion leaves onNetwork() but not its caller, which goes on with whatever
        // its result variable held before the call. Callers therefore start such variables with a
        // value that cannot pass for a good answer, such as -1 for a count.
        ASSERT_TRUE(task->wait(10000));
    }

    // Reads the port at the time of the call, so a test that wants a dead address has to call this
    // before it stops the simulator.
    QTarnServer server(const QString &login = QStringLiteral("oper"),
                       const QString &password = Password)
    {
        return QTarnServer{QStringLiteral("127.0.0.1"), sim.port(), login, password};
    }

    // Does not delete an earlier connection: a test that connects several times calls destroy()
    // between the rounds.
    void create(const QTarnServer &recorder, int watchdogMs = QTarnConnection::WatchdogPeriodMs,
                int reconnectMs = ShortReconnectMs)
    {
        onNetwork([&] {
            connection = new QTarnConnection(info.get(), app.get(), recorder,
                                             app->coreNetworkManager()->scheduler(),
                                             app->coreNetworkManager()->socketFactory(), nullptr);
            // Both periods are set in the same task as the construction, so they are in place
            // before the network thread turns to its next task.
            connection->setWatchdogPeriod(watchdogMs);
            connection->setReconnectDelay(reconnectMs);
        });
    }

    // Does nothing without a connection, so a test may destroy its own and TearDown can still call
    // this. The pointer is cleared in the same task that deletes the object.
    void destroy()
    {
        if (!connection)
            return;
        onNetwork([&] {
            delete connection;
            connection = nullptr;
        });
    }

    // Needs a connection made by create(). Every call is a full round trip to the network thread,
    // so the text is a snapshot that may already be outdated when it is compared.
    QString stateText()
    {
        QString text;
        onNetwork([&] { text = connection->stateText(); });
        return text;
    }

    // Compares the whole text. When the two sockets differ the state has two parts, as in "End of
    // file / Connected", and that does not satisfy a wait for "Connected".
    bool waitForState(const QString &text, int ms = 5000)
    {
        return kivtest::waitUntil([&] { return stateText() == text; }, ms);
    }

    // Fetches a core object of the recorder by type and index. The query's result is not checked
    // here, so a test that depends on the object asserts the pointer itself.
    template <class T>
    QIfPtr<T> object(const QString &type, int index)
    {
        QIfPtr<T> out;
        app->objectManager()->queryObject(info->objectKey(type, index, -1), T::IID,
                                          reinterpret_cast<void **>(out.put()));
        return out;
    }

    QStringList logLines()
    {
        QStringList lines;
        app->log()->lines(lines, 0);
        return lines;
    }

    // Matches part of a key, so the marker names given to schemaWithConfigItem() have to be words
    // that occur in no other key.
    bool hasConfigItem(const QString &object)
    {
        for (const QString &key : info->configItemKeys()) {
            if (key.contains(object))
                return true;
        }
        return false;
    }

    // Wants both the text and "tarn connection" in one line, so that a common word such as
    // "Connected" from another part of the application does not count. It searches the log from
    // the start: a line left by an earlier connection of the same test matches as well.
    bool logged(const QString &text)
    {
        for (const QString &line : logLines()) {
            if (line.contains(text) && line.contains(QStringLiteral("tarn connection")))
                return true;
        }
        return false;
    }

    // A recorder with two cameras (1 only recorded), audio, inputs and outputs.
    void setUpRecorder()
    {
        sim.setUser(QStringLiteral("oper"), Password);
        sim.setRecorderName(QStringLiteral("DVR-7"));
        // The first mask is the live one, the second the recorded one. 0x1 has bit 0 and 0x3 has
        // bits 0 and 1, so camera 1 is recorded without being live.
        sim.setCameraMasks(0x1, 0x3);
        sim.setCamera(0, QStringLiteral("Entrance"), TarnCameraRecord::FlagPtz);
        sim.setCamera(1, QStringLiteral("Yard"));
        // The middle mask belongs to the inputs: 0x3 covers Door and Window at indexes 0 and 1.
        // The audio channels and outputs have index 0 alone.
        sim.setObjectMasks(0x1, 0x3, 0x1);
        sim.setInputName(0, QStringLiteral("Door"));
        sim.setInputName(1, QStringLiteral("Window"));
        sim.setOutputName(0, QStringLiteral("Siren"));
        sim.setAudioName(0, QStringLiteral("Microphone"));
    }

    TarnSim sim;
    std::unique_ptr<QApp> app;
    // Fetched once in SetUp and kept across connections, so tests can read what a closed
    // connection left in it.
    QIfPtr<IfDeviceInfo> info;
    // Owned by the fixture through create() and destroy(). It is a plain pointer because the
    // deletion has to happen on the network thread, not wherever the fixture is torn down.
    QTarnConnection *connection = nullptr;
};

// Follows one complete session in the order of the protocol: login records, description, object
// names, the requests after the login, and closing. Names arrive as answers to requests, so they
// are waited for, while the masks are already there once the state reads "Connected".
TEST_F(QTarnConnectionTest, LogsInOnBothSocketsAndPublishesTheRecorder)
{
    setUpRecorder();
    create(server());
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));

    // The login records, byte for byte.
    EXPECT_EQ(sim.lastBody(TarnFrameType::Login, TarnSimRole::Command0),
              (TarnLoginRecord{QStringLiteral("oper"), Password, 0x42}.toBodyWithFlag()));
    // The simulator may register the second session a little later than the connection changes its
    // state, so its login frame is read after this wait.
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Command1) == 1; }));
    ASSERT_EQ(sim.frames(TarnFrameType::Login2).size(), 1);
    EXPECT_EQ(sim.frames(TarnFrameType::Login2).first().body,
              (TarnLoginRecord{QStringLiteral("oper"), Password}.toBody()));

    // Device description and device object.
    auto device = QIfPtr<IfObjectProxy>();
    app->objectManager()->queryObject(Device, IfObjectProxy::IID, reinterpret_cast<void **>(device.put()));
    ASSERT_TRUE(device);
    EXPECT_TRUE(kivtest::waitUntil([&] { return device->isConnected(); }));
    EXPECT_TRUE(info->isConnected());
    EXPECT_EQ(info->title(), QStringLiteral("DVR-7"));
    EXPECT_EQ(info->kind(), QStringLiteral("tarn"));
    // The third argument selects the mask: 1 is live, 2 is recorded. For camera 1 the live mask
    // 0x1 has bit 1 clear and the recorded mask 0x3 has it set, hence false and then true.
    EXPECT_TRUE(info->maskBit(QStringLiteral("video"), 0, 1, -1));
    EXPECT_FALSE(info->maskBit(QStringLiteral("video"), 1, 1, -1));
    EXPECT_TRUE(info->maskBit(QStringLiteral("video"), 1, 2, -1));
    EXPECT_TRUE(info->maskBit(QStringLiteral("input"), 1, 1, -1));
    EXPECT_FALSE(info->maskBit(QStringLiteral("output"), 1, 1, -1));

    // Camera, audio, input and output names.
    auto camera = object<IfVideoChannel>(QStringLiteral("video"), 0);
    ASSERT_TRUE(camera);
    EXPECT_TRUE(kivtest::waitUntil([&] { return camera->name() == QStringLiteral("Entrance"); }));
    // The core's channel answers the camera type through stateValid.
    EXPECT_TRUE(kivtest::waitUntil([&] { return camera->stateValid() == 1; }));
    EXPECT_TRUE(camera->isConnected());
    EXPECT_EQ(info->objectName(QStringLiteral("video"), 0), QStringLiteral("Entrance"));
    EXPECT_EQ(info->objectConfigView(QStringLiteral("video"), 0), QStringLiteral("TarnCameraConfig"));
    // Recorded only: requested and named, but no live channel.
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return info->objectName(QStringLiteral("video"), 1) == QStringLiteral("Yard"); }));
    EXPECT_FALSE(object<IfVideoChannel>(QStringLiteral("video"), 1)->isConnected());
    auto input = object<IfInput>(QStringLiteral("input"), 1);
    auto output = object<IfOutput>(QStringLiteral("output"), 0);
    auto audio = object<IfAudioChannel>(QStringLiteral("audio"), 0);
    ASSERT_TRUE(input && output && audio);
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return input->name() == QStringLiteral("Window") && output->name() == QStringLiteral("Siren")
            && audio->name() == QStringLiteral("Microphone");
    }));
    EXPECT_TRUE(input->isConnected());
    // Index 2 lies outside the input mask 0x3. The core still hands out an object for it, and that
    // object has to report itself disconnected.
    EXPECT_FALSE(object<IfInput>(QStringLiteral("input"), 2)->isConnected());

    // What follows the logins.
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::AfterLogin1020, TarnSimRole::Command1) == 1; }));
    // Checked without a wait of its own, as is the next frame: both rely on being sent before the
    // 1020 frame that was just waited for on the same socket.
    EXPECT_EQ(sim.lastBody(TarnFrameType::AfterLogin36, TarnSimRole::Command1), TarnProtocol::intBody({1}));
    EXPECT_EQ(sim.lastBody(TarnFrameType::AfterLogin41, TarnSimRole::Command1),
              TarnProtocol::intBody({1, 0, 0}));
    EXPECT_EQ(sim.lastBody(TarnFrameType::AfterLogin1020, TarnSimRole::Command1),
              TarnProtocol::intBody({1, 0}));
    EXPECT_EQ(sim.lastBody(TarnFrameType::SendingSwitch, TarnSimRole::Command0), TarnProtocol::intBody({1}));
    QList<QByteArray> requests;
    for (const TarnSimFrame &frame : sim.frames(TarnFrameType::ObjectRequest))
        requests << frame.body;
    // Each request is two bytes, the second being the object's index: 01 00 and 01 01 ask for the
    // two cameras. The explicit length keeps a zero byte in the array, where a plain C string
    // would end.
    for (const QByteArray &request : {QByteArray("\x01\x00", 2), QByteArray("\x01\x01", 2),
                                      QByteArray("\x05\x00", 2), QByteArray("\x02\x01", 2),
                                      QByteArray("\x03\x00", 2), QByteArray("\x04\x00", 2)})
        EXPECT_TRUE(requests.contains(request)) << request.toHex().constData();
    // Camera 2 is in neither camera mask, so nothing may be asked about it.
    EXPECT_FALSE(requests.contains(QByteArray("\x01\x02", 2)));

    bool hasArchive = false;
    onNetwork([&] { hasArchive = connection->archive() != nullptr; });
    EXPECT_TRUE(hasArchive);
    EXPECT_TRUE(logged(QStringLiteral("Connected")));

    // Closing ends both connections and marks everything disconnected.
    destroy();
    // Read without waiting: deleting the connection must have marked the description and its
    // objects disconnected before destroy() returns. The simulator notices the closed sockets over
    // the network, so its sessions are waited for.
    EXPECT_FALSE(info->isConnected());
    EXPECT_FALSE(device->isConnected());
    EXPECT_FALSE(camera->isConnected());
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.sessions().isEmpty(); }));
    EXPECT_TRUE(logged(QStringLiteral("Closed")));
    // The password is never logged.
    for (const QString &line : logLines())
        EXPECT_FALSE(line.contains(Password)) << line.toStdString();
}

// Checks the ways in which states arrive: events on socket 1, complete masks on socket 0, a status
// text and the server state words. Each step starts from the state the one before it left, so the
// order of the steps is part of the test.
TEST_F(QTarnConnectionTest, FollowsInputOutputAndServerStates)
{
    setUpRecorder();
    sim.setInputState(0, true); // only the state masks after the login carry it
    create(server());
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Command1) == 1; }));
    auto input0 = object<IfInput>(QStringLiteral("input"), 0);
    auto input1 = object<IfInput>(QStringLiteral("input"), 1);
    auto output0 = object<IfOutput>(QStringLiteral("output"), 0);
    auto camera = object<IfVideoChannel>(QStringLiteral("video"), 0);
    // The masks on socket 0 and the events on socket 1 are not ordered against
    // each other: let the masks that follow the login arrive first.
    ASSERT_TRUE(kivtest::waitUntil([&] { return input0->isActive(); }));

    // Events on socket 1.
    sim.setInputState(1, true);
    sim.setOutputState(0, true);
    EXPECT_TRUE(kivtest::waitUntil([&] { return input1->isActive() && output0->isActive(); }));
    sim.setInputState(1, false);
    EXPECT_TRUE(kivtest::waitUntil([&] { return !input1->isActive(); }));
    // An index beyond 31 changes nothing.
    sim.sendToRole(TarnSimRole::Command1, TarnFrameType::Event,
                   TarnEventRecord{TarnEventRecord::InputOff, 40}.toBody());

    // Frame 10 on socket 0 is only a keep-alive, whatever it carries.
    sim.sendToRole(TarnSimRole::Command0, TarnFrameType::KeepAlive,
                   TarnEventRecord{TarnEventRecord::InputOn, 1}.toBody());
    // A status text goes to every tile.
    sim.sendStatusText(QStringLiteral("Disk full"));
    // A status text reaches a tile as a frame whose data is zero-terminated UTF-16. Without a last
    // frame the result is an empty string, which equals none of the expected texts.
    auto tile = [&] {
        QIfPtr<IfFrame> picture;
        if (!camera->stream(1)->lastFrame(picture.put()))
            return QString();
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(picture->data()));
    };
    EXPECT_TRUE(kivtest::waitUntil([&] { return tile() == QStringLiteral("Disk full"); }));
    // Input 1 was switched off above and the keep-alive carried an InputOn for it. Reading it
    // after the later status text has appeared gives a wrongly handled keep-alive time to show.
    EXPECT_FALSE(input1->isActive());

    // The state masks on socket 0 set every input and output.
    sim.setInputState(0, true); // also reported as an event
    sim.setOutputState(0, false);
    sim.sendStateMasks();
    EXPECT_TRUE(kivtest::waitUntil([&] { return input0->isActive() && !output0->isActive(); }));

    // Server state: the two bits of each channel. The core's channel answers
    // state bit A through cameraType and the valid flag through stateBitA.
    sim.setServerStateWords(0x1, 0x0);
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return camera->stateBitA() == 1 && camera->cameraType() == 1 && !camera->stateBitB(); }));
    // Bit 0 moves from the first word to the second. Bit A has to fall as bit B rises, so each
    // report replaces both bits rather than adding to them.
    sim.setServerStateWords(0x0, 0x1);
    EXPECT_TRUE(kivtest::waitUntil([&] { return camera->cameraType() == 0 && camera->stateBitB(); }));
}

// Follows the media from subscription to delivery. The first viewer or listener turns the channel
// on at the recorder, frames then arrive at the notifier, and the last one leaving turns it off
// again.
TEST_F(QTarnConnectionTest, LiveFramesAndAudioReachTheirSubscribers)
{
    setUpRecorder();
    create(server());
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Command1) == 1; }));
    auto camera = object<IfVideoChannel>(QStringLiteral("video"), 0);
    ASSERT_TRUE(camera);
    IfVideoStream *stream = camera->stream(2);
    ASSERT_NE(stream, nullptr);
    QIfPtr<FrameCounter> coded(new FrameCounter);
    // Added before the subscription, so the first picture cannot arrive while nobody is counting.
    stream->codedFrameNotify()->add(coded.get(), 0);

    // A viewer of stream 2 makes the recorder send the channel at its size.
    ASSERT_TRUE(stream->subscribeCoded(1, 352, 288));
    // The mask has one bit per camera: camera 0 gives 1, and once its viewer has left the recorder
    // gets 0.
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return sim.lastBody(TarnFrameType::ChannelMask, TarnSimRole::Command0) == TarnProtocol::intBody({1});
    }));
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return sim.lastBody(TarnFrameType::PictureSize, TarnSimRole::Command0)
            == TarnPictureSizeRecord{0, 352, 288}.toBody();
    }));

    // Four start bytes, one more byte and the six characters of " coded" make 11. The length is
    // given because the data begins with zeros.
    const QByteArray picture("\x00\x00\x00\x01\x65 coded", 11);
    // Sent at 320 by 256 although 352 by 288 was asked for. A width of 320 at the counter shows
    // that the metadata comes from the picture and not from the request.
    sim.sendLivePicture(0, 5, 320, 256, picture, true, 0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return coded->count() == 1; }));
    EXPECT_EQ(coded->format(), 5);
    EXPECT_EQ(coded->width(), 320);
    EXPECT_EQ(coded->key(), 1);
    EXPECT_EQ(coded->bytes(), picture);

    // Broken frames are dropped: a payload longer than the body, a bad picture header.
    TarnFrameHeader header;
    // The header announces 500 bytes of payload, but just the five of "short" follow it.
    header.payloadLength = 500;
    sim.sendToRole(TarnSimRole::Command0, TarnFrameType::MediaFrame, header.toBytes() + "short");
    sim.sendLiveFrame(TarnFrameHeader{0, 0, 0, 0, 0, 0, 12}, QByteArray(12, '\x7F'));
    // A good picture behind the two broken frames. Had either of them been passed on, the count
    // would have reached 2 without the bytes "second".
    sim.sendLivePicture(0, 2, 64, 64, "second", false, 0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return coded->count() == 2; }));
    EXPECT_EQ(coded->bytes(), QByteArray("second"));

    // The last viewer leaving clears the channel's bit.
    ASSERT_TRUE(stream->unsubscribeCoded(1));
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return sim.lastBody(TarnFrameType::ChannelMask, TarnSimRole::Command0) == TarnProtocol::intBody({0});
    }));
    stream->codedFrameNotify()->remove(coded.get(), 0);

    // Audio: a listener is announced to the recorder and gets the recorder's blocks.
    auto audio = object<IfAudioChannel>(QStringLiteral("audio"), 0);
    QIfPtr<FrameCounter> blocks(new FrameCounter);
    audio->codedNotify()->add(blocks.get(), 0);
    ASSERT_TRUE(audio->addCodedListener());
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return sim.lastBody(TarnFrameType::AudioMask, TarnSimRole::Command1) == TarnProtocol::intBody({1, 0, 0});
    }));
    // A raw block is passed on to listeners. The block sent further down differs in its codec
    // number alone, 9 instead of raw, and leads to the log message.
    sim.sendToRole(TarnSimRole::Command1, TarnFrameType::AudioFrame,
                   TarnAudioFrame::build(0, {{0, 8000, 2, TarnAudioFrame::CodecRaw, QByteArray(4, '\2')}}));
    EXPECT_TRUE(kivtest::waitUntil([&] { return blocks->count() == 1; }));
    EXPECT_EQ(blocks->format(), FrameFormat::Audio);
    // A coded block the connection cannot pass on is reported in the log.
    sim.sendToRole(TarnSimRole::Command1, TarnFrameType::AudioFrame,
                   TarnAudioFrame::build(0, {{0, 8000, 2, 9, QByteArray(4, '\2')}}));
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return logged(QStringLiteral("Error decoding audio! Change dvr audio codec to RAW.")); }));
    audio->removeCodedListener();
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return sim.lastBody(TarnFrameType::AudioMask, TarnSimRole::Command1) == TarnProtocol::intBody({0, 0, 0});
    }));
    audio->codedNotify()->remove(blocks.get(), 0);
}

// A frame header outside the protocol's limits ends socket 0 like a failure:
// the reason is logged, the socket reopens after the delay and live video
// flows again.
TEST_F(QTarnConnectionTest, MalformedHeaderReconnectsAndLiveVideoResumes)
{
    setUpRecorder();
    create(server());
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    auto camera = object<IfVideoChannel>(QStringLiteral("video"), 0);
    ASSERT_TRUE(camera);
    IfVideoStream *stream = camera->stream(2);
    ASSERT_NE(stream, nullptr);
    QIfPtr<FrameCounter> coded(new FrameCounter);
    stream->codedFrameNotify()->add(coded.get(), 0);
    ASSERT_TRUE(stream->subscribeCoded(1, 352, 288));
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return sim.lastBody(TarnFrameType::ChannelMask, TarnSimRole::Command0)
            == TarnProtocol::intBody({1});
    }));
    sim.sendLivePicture(0, 5, 320, 256, "first", true, 0);
    ASSERT_TRUE(kivtest::waitUntil([&] { return coded->count() == 1; }));

    // Forgets the first login, so that every login counted from here on belongs to the
    // reconnection.
    sim.clearFrames();
    // One above the largest allowed frame type, the closest value that must be refused. The body
    // is empty, so the type alone makes the header invalid.
    sim.sendToRole(TarnSimRole::Command0, IfMsgSocket::MaxFrameType + 1, QByteArray());
    EXPECT_TRUE(kivtest::waitUntil([&] { return logged(QStringLiteral("Invalid frame header")); }));
    // Logged in again, the channel is asked for anew. The old session may
    // still be listed until the simulator sees it close: a new login comes first.
    ASSERT_TRUE(kivtest::waitUntil([&] {
        if (sim.frameCount(TarnFrameType::Login, TarnSimRole::Command0) == 0)
            return false;
        for (const TarnSimSessionInfo &session : sim.sessions()) {
            if (session.role == TarnSimRole::Command0 && session.loggedIn && session.sending
                && session.channelMask == 1)
                return true;
        }
        return false;
    }));
    // One login, not several: the malformed header causes a single reconnection, and the new
    // session stays up.
    EXPECT_EQ(sim.frameCount(TarnFrameType::Login, TarnSimRole::Command0), 1);
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    // The status texts of the reconnection pass through the stream too.
    sim.sendLivePicture(0, 5, 320, 256, "again", true, 0);
    EXPECT_TRUE(kivtest::waitUntil([&] { return coded->bytes() == "again"; }));
    ASSERT_TRUE(stream->unsubscribeCoded(1));
    stream->codedFrameNotify()->remove(coded.get(), 0);
}

// The login is the first frame of a command socket too: a picture size asked
// for while socket 0 logs in again waits for the recorder's answer.
TEST_F(QTarnConnectionTest, PictureSizeWaitsForTheLoginOfSocket0)
{
    setUpRecorder();
    create(server());
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    auto camera = object<IfVideoChannel>(QStringLiteral("video"), 0);
    ASSERT_TRUE(camera);
    IfVideoStream *stream = camera->stream(2);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->subscribeCoded(1, 352, 288));
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return sim.lastBody(TarnFrameType::PictureSize, TarnSimRole::Command0)
            == TarnPictureSizeRecord{0, 352, 288}.toBody();
    }));

    // From here on the simulator leaves logins unanswered, which holds the reopened socket 0
    // between its login and the reply for as long as the test needs.
    sim.setAnswerLogins(false);
    // Counted before the socket is closed; counted afterwards, the new login might already be
    // included and the wait for one more would fail.
    const int logins = sim.frameCount(TarnFrameType::Login, TarnSimRole::Command0);
    sim.closeRole(TarnSimRole::Command0);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::Login, TarnSimRole::Command0) == logins + 1; }));
    // The newest Login frame belongs to the reopened socket 0, since socket 1 logs in with Login2.
    // Its session number separates these frames from those of the closed socket.
    const int session = sim.frames(TarnFrameType::Login).last().session;
    ASSERT_TRUE(stream->subscribeCoded(2, 704, 576));
    auto sent = [&] {
        QList<int> types;
        for (const TarnSimFrame &f : sim.frames()) {
            if (f.session == session)
                types.append(f.type);
        }
        return types;
    };
    // A frame that must not come cannot be waited for, so a size sent too early gets 200 ms to
    // turn up.
    QThread::msleep(200);
    EXPECT_EQ(sent(), QList<int>{TarnFrameType::Login});

    // Written by hand because the simulator's own answers are off. The masks repeat those of
    // setUpRecorder(), so camera 0 stays live and its viewers stay attached.
    TarnLoginReply reply;
    reply.liveCameraMask = 0x1;
    reply.archiveCameraMask = 0x3;
    sim.sendTo(session, TarnFrameType::LoginReply, reply.toBody());
    // Both viewers are subscribed by now, at 352 by 288 and at 704 by 576. The size held back
    // during the login is the second one, and it goes out without a further call from the test.
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return sim.lastBody(TarnFrameType::PictureSize, TarnSimRole::Command0)
            == TarnPictureSizeRecord{0, 704, 576}.toBody();
    }));
    EXPECT_EQ(sent().first(), TarnFrameType::Login);
    EXPECT_TRUE(stream->unsubscribeCoded(2));
    EXPECT_TRUE(stream->unsubscribeCoded(1));
}

// A camera that leaves the recorder's live mask is detached, and attached
// again when its bit returns at a later login.
TEST_F(QTarnConnectionTest, CameraComesBackWithItsMaskBit)
{
    setUpRecorder();
    // Makes camera 1 live as well, unlike setUpRecorder(), so that the test has a live bit to take
    // away.
    sim.setCameraMasks(0x3, 0x3);
    create(server(), QTarnConnection::WatchdogPeriodMs, ShortReconnectMs);
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    auto yard = object<IfVideoChannel>(QStringLiteral("video"), 1);
    ASSERT_TRUE(yard);
    EXPECT_TRUE(kivtest::waitUntil([&] { return yard->isConnected(); }));

    // New masks reach the connection with a login reply, hence the dropped socket. The login count
    // has to rise before the state is looked at, because the old session's "Connected" would
    // otherwise satisfy the wait at once.
    const auto relogin = [&](quint32 live) {
        sim.setCameraMasks(live, 0x3);
        const int logins = sim.frameCount(TarnFrameType::Login, TarnSimRole::Command0);
        sim.closeRole(TarnSimRole::Command0);
        return kivtest::waitUntil([&] {
            return sim.frameCount(TarnFrameType::Login, TarnSimRole::Command0) > logins;
        }) && waitForState(QStringLiteral("Connected"));
    };
    // 0x1 lacks bit 1, so camera 1 goes while camera 0 stays; 0x3 below brings it back. The object
    // fetched earlier is watched throughout and has to follow both changes.
    ASSERT_TRUE(relogin(0x1));
    EXPECT_TRUE(kivtest::waitUntil([&] { return !yard->isConnected(); }));
    ASSERT_TRUE(relogin(0x3));
    EXPECT_TRUE(kivtest::waitUntil([&] { return yard->isConnected(); }));
    EXPECT_TRUE(info->maskBit(QStringLiteral("video"), 1, 1, -1));
}

// A recorder's connection made again (the profile disconnected and connected)
// fills the description the disconnect emptied as the first connection did:
// type names, masks and object names alike.
TEST_F(QTarnConnectionTest, AConnectionMadeAgainDescribesTheRecorderAsTheFirstDid)
{
    setUpRecorder();
    QString first;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        create(server());
        ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
        if (round == 1) {
            // Names arrive one by one after the login. The text is saved when the awaited ones are
            // in; an earlier snapshot would differ from the second round for no other reason than
            // timing.
            ASSERT_TRUE(kivtest::waitUntil([&] {
                return info->objectName(QStringLiteral("video"), 1) == QStringLiteral("Yard")
                    && info->objectName(QStringLiteral("input"), 1) == QStringLiteral("Window")
                    && info->objectName(QStringLiteral("output"), 0) == QStringLiteral("Siren")
                    && info->objectName(QStringLiteral("audio"), 0)
                           == QStringLiteral("Microphone");
            }));
            first = info->saveXml();
        } else {
            // The result of the wait is ignored on purpose: the comparison below fails in the same
            // case and prints both descriptions.
            kivtest::waitUntil([&] { return info->saveXml() == first; });
            EXPECT_EQ(info->saveXml().toStdString(), first.toStdString());
        }
        for (const auto &[type, name] :
             {std::pair {"video", "Video"}, {"audio", "Audio"}, {"input", "Inputs"},
              {"output", "Outputs"}})
            EXPECT_EQ(info->typeName(QString::fromLatin1(type)).toStdString(), name) << type;
        destroy();
        EXPECT_TRUE(info->typeIds().isEmpty()); // a disconnect empties the description
    }
}

// Nothing from the peer is acted on before its login reply: a description
// sent first is dropped.
TEST_F(QTarnConnectionTest, DescriptionBeforeTheLoginIsIgnored)
{
    setUpRecorder();
    sim.setAnswerLogins(false);
    create(server());
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Command0) == 1; }));
    const QByteArray schema = schemaFrame(schemaWithConfigItem(QStringLiteral("early")));
    // An empty frame would carry no description at all, and the checks that nothing was taken from
    // it would then prove nothing.
    ASSERT_FALSE(schema.isEmpty());
    sim.sendToRole(TarnSimRole::Command0, QCmdSocketFrame::Message, schema);
    sim.sendToRole(TarnSimRole::Command0, TarnFrameType::StatusText,
                   TarnStatusText{QStringLiteral("early text")}.toBody());
    // Frames of one socket are handled in order: once the login reply sent
    // after them counts, they have been handled.
    sim.sendToRole(TarnSimRole::Command0, TarnFrameType::LoginReply,
                   TarnLoginReply{}.toBody());
    // Compares just the start, because the reply was sent to socket 0 alone and socket 1, still
    // without one, adds its own part to the text.
    ASSERT_TRUE(kivtest::waitUntil([&] { return stateText().startsWith(QStringLiteral("Connected")); }));
    EXPECT_FALSE(hasConfigItem(QStringLiteral("early")));
    // "Peer" is the device name in the description sent early, so it would be the title had that
    // description been used.
    EXPECT_NE(info->title(), QStringLiteral("Peer"));

    // After the login the same description is taken.
    sim.sendToRole(TarnSimRole::Command0, QCmdSocketFrame::Message,
                   schemaFrame(schemaWithConfigItem(QStringLiteral("late"))));
    EXPECT_TRUE(kivtest::waitUntil([&] { return hasConfigItem(QStringLiteral("late")); }));
}

// Descriptions beyond the limits (a 100,000-bit mask, deep nesting) are
// refused without building anything; the connection carries on.
TEST_F(QTarnConnectionTest, OversizedDescriptionsAreRefused)
{
    setUpRecorder();
    create(server());
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    // Socket 1 takes messages only after its own login.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::AfterLogin1020, TarnSimRole::Command1) == 1; }));
    // One type with 100,000 mask characters, in a description that is otherwise ordinary. The
    // marker "mask" would show up if part of it were taken before the refusal.
    const QString hugeMask = schemaWithConfigItem(
        QStringLiteral("mask"),
        QStringLiteral("<types><type id=\"input\" liveMask=\"%1\"/></types>")
            .arg(QString(100000, QLatin1Char('1'))));
    // 20,000 nested elements in well-formed XML, so the depth is the reason for the refusal and
    // not a syntax error.
    const QString deep = QStringLiteral("<device>") + QStringLiteral("<a>").repeated(20000)
        + QStringLiteral("</a>").repeated(20000) + QStringLiteral("</device>");
    for (const QString &text : {hugeMask, deep})
        sim.sendToRole(TarnSimRole::Command1, QCmdSocketFrame::Message, schemaFrame(text));
    // An acceptable description goes last on the same socket. When its marker shows, both
    // descriptions ahead of it have been handled, and the checks for their absence mean something.
    sim.sendToRole(TarnSimRole::Command1, QCmdSocketFrame::Message,
                   schemaFrame(schemaWithConfigItem(QStringLiteral("fine"))));
    ASSERT_TRUE(kivtest::waitUntil([&] { return hasConfigItem(QStringLiteral("fine")); }));
    EXPECT_FALSE(hasConfigItem(QStringLiteral("mask")));
    EXPECT_LE(info->mask(QStringLiteral("input"), 1, -1).size(), QDeviceInfo::MaxMaskBits);
    // Allows one key for each possible mask bit of the four types video, audio, input and output.
    EXPECT_LE(info->itemKeys().size(), 4 * QDeviceInfo::MaxMaskBits);
    int refused = 0;
    for (const QString &line : logLines())
        refused += line.contains(QStringLiteral("Device description refused"));
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(stateText(), QStringLiteral("Connected"));
}

namespace {

// The resident set of this process, in bytes.
qint64 residentBytes()
{
    // The second field of statm is the number of resident pages, so it is multiplied by the page
    // size: 2,500 pages of 4,096 bytes are 10,240,000 bytes. The result is -1 when the entry
    // cannot be opened or has fewer than two fields.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

// A description within every per-part limit may still describe far more
// objects than a recorder has: 256 types of 256 objects (served types among
// them), about 150 KB. It is refused whole, after the login, before a key,
// an observer or a view entry is made of it; the process's memory hardly
// grows and the event loop keeps running while it is handled.
TEST_F(QTarnConnectionTest, DescriptionOfMoreObjectsThanARecorderHasIsRefused)
{
    setUpRecorder();
    create(server());
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(TarnFrameType::AfterLogin1020, TarnSimRole::Command1) == 1; }));
    // Serves as the signal further down: an event for this input, sent behind the large
    // description, shows that the description has been dealt with.
    auto input1 = object<IfInput>(QStringLiteral("input"), 1);
    ASSERT_TRUE(input1);
    sim.sendToRole(TarnSimRole::Command1, QCmdSocketFrame::Message,
                   schemaFrame(schemaWithConfigItem(
                       QStringLiteral("first"),
                       QStringLiteral("<types><type id=\"input\" liveMask=\"11\"/></types>"))));
    ASSERT_TRUE(kivtest::waitUntil([&] { return hasConfigItem(QStringLiteral("first")); }));
    // The archive owner, made after the first login, adds its export objects.
    ASSERT_TRUE(kivtest::waitUntil([&] {
        bool made = false;
        onNetwork([&] { made = connection->archive() != nullptr; });
        return made;
    }));
    // Together with the served names below, this is the state that the refused description must
    // leave unchanged. Taken before the archive owner exists, it would differ later through the
    // export objects alone.
    const QStringList keys = info->itemKeys();
    QStringList served;
    onNetwork([&] { served = connection->deviceClient()->objectNames(); });
    // Sorted here and again after the refusal, so that the comparison depends on which names are
    // served and not on their order.
    served.sort();
    ASSERT_FALSE(served.isEmpty());

    QString types;
    // A full mask for every type: 256 types with 256 bits each describe 65,536 objects, although
    // no single mask exceeds its limit.
    const QString all(QDeviceInfo::MaxMaskBits, QLatin1Char('1'));
    for (int t = 0; t < 256; ++t) {
        // The first four types are ones the connection serves, so taking them would create real
        // objects. The others run from t4 to t255 and are merely numerous.
        const QString id = t < 4 ? QStringList{QStringLiteral("video"), QStringLiteral("audio"),
                                               QStringLiteral("input"), QStringLiteral("output")}[t]
                                 : QStringLiteral("t%1").arg(t);
        types += QStringLiteral("<type id=\"%1\" liveMask=\"%2\"/>").arg(id, all);
    }
    const QString text
        = schemaWithConfigItem(QStringLiteral("many"), QStringLiteral("<types>%1</types>").arg(types));
    // Makes sure the text passes the check on its separate parts. Otherwise the refusal below
    // could come from that check, and the limit on the total would go untested.
    ASSERT_TRUE(QDeviceInfo::isAcceptableDescription(text));

    int ticks = 0;
    QTimer viewer;
    // Runs on the test thread's event loop, standing in for a user interface: if handling the
    // description blocked that loop, the ticks would stop.
    QObject::connect(&viewer, &QTimer::timeout, [&] { ++ticks; });
    viewer.start(1);
    const qint64 before = residentBytes();
    sim.sendToRole(TarnSimRole::Command1, QCmdSocketFrame::Message, schemaFrame(text));
    // Frames of one socket are handled in order: the event behind the
    // description shows it handled.
    const int ticksBefore = ticks;
    sim.setInputState(1, true);
    ASSERT_TRUE(kivtest::waitUntil([&] { return input1->isActive(); }));
    const qint64 growth = residentBytes() - before;
    EXPECT_TRUE(kivtest::waitUntil([&] { return ticks > ticksBefore + 2; }));

    int refused = 0;
    for (const QString &line : logLines())
        refused += line.contains(QStringLiteral("Device description refused"));
    // One refusal, for the large description; the small one marked "first" was accepted before it.
    EXPECT_EQ(refused, 1);
    // Nothing of it was made, and what was there stays.
    const QStringList after = info->itemKeys();
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes instead of every key.
    EXPECT_TRUE(after == keys) << after.size() << " keys, " << keys.size() << " before";
    EXPECT_TRUE(hasConfigItem(QStringLiteral("first")));
    QStringList servedAfter;
    onNetwork([&] { servedAfter = connection->deviceClient()->objectNames(); });
    servedAfter.sort();
    EXPECT_TRUE(servedAfter == served) << servedAfter.size() << " served, " << served.size()
                                       << " before";
    // 8 MiB is 128 bytes for each of the 65,536 described objects, so building even small entries
    // for all of them would go past it.
    EXPECT_LT(growth, 8 * 1024 * 1024) << growth;
}

// Requests the recorder sends are not served: each is answered at once with
// "not supported" and released, whatever its size.
TEST_F(QTarnConnectionTest, UnservedRequestsAreAnsweredAndReleased)
{
    setUpRecorder();
    create(server());
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Command1) == 1; }));
    QIfPtr<QNetBlockUser> request(new QNetBlockUser);
    static_cast<QNetBlockUserReq *>(request->request())->user.login
        = QString(512 * 1024, QLatin1Char('a')); // 1 MiB of UTF-16
    // 200 requests of a little over 1 MiB each, so the answers are given a minute to arrive and
    // any request still held shows in the pending count.
    constexpr int Count = 200;
    for (int i = 0; i < Count; ++i) {
        // The id must be 16 bytes long and unique: the first is "1000000" followed by nine dots,
        // the next begins with 1000001.
        const QByteArray id = QByteArray::number(1000000 + i).leftJustified(16, '.');
        const QByteArray frame = commandFrame(request.get(), QStringLiteral("tarn.001"), id);
        ASSERT_GT(frame.size(), 1024 * 1024);
        sim.sendToRole(TarnSimRole::Command1, QCmdSocketFrame::Request, frame);
    }
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return sim.frameCount(QCmdSocketFrame::Completion, TarnSimRole::Command1) == Count; },
        60000));
    for (const TarnSimFrame &frame : sim.frames(QCmdSocketFrame::Completion)) {
        // 16 bytes of request id and a four-byte result, which is why the result is read at offset
        // 16.
        ASSERT_EQ(frame.body.size(), 20);
        EXPECT_EQ(qFromLittleEndian<qint32>(frame.body.constData() + 16), QCmdResult::NotSupported);
    }
    // Tells the outcomes apart: -1 means the task never ran, -2 that socket 1 does not exist, and
    // 0 is the expected count with nothing left waiting.
    int pending = -1;
    onNetwork([&] {
        // The socket factory makes the framework's command sockets.
        auto *socket1 = static_cast<QCmdSocket *>(connection->commandSocket(1));
        pending = socket1 ? socket1->pendingCount() : -2;
    });
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(stateText(), QStringLiteral("Connected"));
}

// Runs one connection per refusal code and expects its text as the state, in the log and on a
// tile. Afterwards it covers wrong credentials, which the simulator refuses by itself, and a code
// the connection does not know.
TEST_F(QTarnConnectionTest, RefusedLoginsBecomeTheState)
{
    struct Case
    {
        qint32 result;
        QString text;
    };
    const Case cases[] = {
        {1, QStringLiteral("Access denied")},
        {2, QStringLiteral("Maximum connection count")},
        {3, QStringLiteral("Time expired")},
        {4, QStringLiteral("Time restriction")},
    };
    sim.setCameraMasks(0x1, 0);
    for (const Case &c : cases) {
        sim.setLoginResult(c.result);
        create(server());
        EXPECT_TRUE(waitForState(c.text)) << c.text.toStdString();
        EXPECT_TRUE(logged(c.text));
        // Shown on the recorder's tiles; nothing is requested.
        auto camera = object<IfVideoChannel>(QStringLiteral("video"), 3);
        // The tile may still show the text of the other socket's start.
        const auto tileText = [&] {
            QIfPtr<IfFrame> picture;
            if (!camera->stream(0)->lastFrame(picture.put()))
                return QString();
            return QString::fromUtf16(reinterpret_cast<const char16_t *>(picture->data()));
        };
        EXPECT_TRUE(kivtest::waitUntil([&] { return tileText() == c.text; })) << tileText().toStdString();
        // A refused login must not lead to object requests, even though the camera mask names
        // camera 0.
        EXPECT_EQ(sim.frames(TarnFrameType::ObjectRequest).size(), 0);
        destroy();
        // The request count of the next case has to start from zero.
        sim.clearFrames();
    }

    // Wrong credentials on both sockets; an unknown result keeps the state.
    sim.setLoginResult(0);
    sim.setUser(QStringLiteral("oper"), Password);
    create(server(QStringLiteral("oper"), QStringLiteral("wrong")));
    EXPECT_TRUE(waitForState(QStringLiteral("Access denied")));
    destroy();
    // Socket 1 answers its own login: let that session end before counting.
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessions().isEmpty(); }));
    sim.clearFrames();
    // Not among the four results above. It must neither count as success nor produce a refusal
    // text.
    sim.setLoginResult(9);
    sim.setUser(QStringLiteral("oper"), Password);
    create(server());
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.frameCount(TarnFrameType::AfterLogin36, TarnSimRole::Command1) == 1; }));
    // Before the answers both sockets were connecting.
    EXPECT_EQ(stateText(), QStringLiteral("Connecting..."));
}

// With no login of its own the connection uses the one the profile was connected with in SetUp.
TEST_F(QTarnConnectionTest, EmptyLoginTakesTheProfileLogin)
{
    create(server(QString(), QString()));
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    const TarnLoginRecord sent = TarnLoginRecord::fromBody(
        sim.lastBody(TarnFrameType::Login, TarnSimRole::Command0).constData(), 61);
    EXPECT_EQ(sent.login, QStringLiteral("profile-user"));
    EXPECT_EQ(sent.password, QStringLiteral("profile-pass"));
    QTarnServer given;
    onNetwork([&] { given = connection->server(); });
    // The profile's login is filled in for sending; the server settings the connection reports
    // keep the empty value they were given.
    EXPECT_TRUE(given.login.isEmpty());
    // No recorder name: the title is the address.
    EXPECT_EQ(info->title(), QStringLiteral("127.0.0.1"));
}

// An address of the form @host@name@number goes through a relay. Both sockets then use the relay
// login record instead of their own login frames, and the name part becomes the recorder's title.
TEST_F(QTarnConnectionTest, RelayAddressLogsInWithTheRelayRecordAtTheBasePort)
{
    QTarnServer relay = server();
    relay.address = QStringLiteral("@127.0.0.1@Shop 7@12");
    create(relay);
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Command1) == 1; }));
    for (const TarnSimSessionInfo &session : sim.sessions()) {
        EXPECT_EQ(session.port, 0);
        EXPECT_TRUE(session.relay);
        EXPECT_EQ(session.relayName, QStringLiteral("Shop 7"));
        EXPECT_EQ(session.login, QStringLiteral("oper"));
        // Tells the relay which of the two sockets is calling: 1 for socket 0 and 2 for socket 1,
        // matching the 1 in the record built below.
        EXPECT_EQ(session.relayNumber, session.role == TarnSimRole::Command0 ? 1u : 2u);
    }
    EXPECT_EQ(sim.lastBody(TarnFrameType::RelayLogin, TarnSimRole::Command0),
              TarnRelayLoginRecord::build(relay.address, QStringLiteral("oper"), Password, 1, 0x42));
    EXPECT_EQ(info->title(), QStringLiteral("Shop 7"));
    // The relay record replaces the plain logins; it is not sent in addition to them.
    EXPECT_EQ(sim.frames(TarnFrameType::Login).size() + sim.frames(TarnFrameType::Login2).size(), 0);
}

// Looks at both sides of the watchdog: regular server state must keep it quiet, and silence must
// make it reopen the two sockets.
TEST_F(QTarnConnectionTest, WatchdogReopensBothSocketsWhenTheRecorderFallsSilent)
{
    // A report every 50 ms against a period of 1,500 ms leaves room for some thirty reports in
    // each period, so a short stall does not look like silence.
    sim.setServerStatePeriod(50);
    create(server(), ShortWatchdogMs);
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    ASSERT_EQ(sim.acceptedCount(), 2);
    // Server state keeps arriving: two periods pass quietly.
    kivtest::pumpFor(2 * ShortWatchdogMs + 100);
    // Still the two original connections after 3,100 ms, which is longer than two whole watchdog
    // periods.
    EXPECT_EQ(sim.acceptedCount(), 2);

    sim.setServerStatePeriod(0);
    // Two connections at the start and two reopened ones make four. The limit of 5,500 ms covers
    // three periods and a second to spare.
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.acceptedCount() >= 4; }, 3 * ShortWatchdogMs + 1000));
    EXPECT_TRUE(logged(QStringLiteral("Closed")));
    EXPECT_TRUE(waitForState(QStringLiteral("Connected")));
}

// Drops each socket in turn and checks that the sockets recover separately, and that a failure of
// socket 0 stays visible in the state until a login succeeds again.
TEST_F(QTarnConnectionTest, FailedSocketsAreReopenedAfterTheDelay)
{
    create(server());
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Command1) == 1; }));

    // The recorder drops socket 1: only socket 1 comes back.
    sim.closeRole(TarnSimRole::Command1);
    // Two connections from the start and one for the reopened socket 1. The login count of socket
    // 0, still 1 below, shows that it was left alone.
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.acceptedCount() == 3; }));
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Command1) == 1; }));
    EXPECT_TRUE(waitForState(QStringLiteral("Connected")));
    EXPECT_EQ(sim.frameCount(TarnFrameType::Login, TarnSimRole::Command0), 1);

    // Socket 0 fails: its error is the state, shown and logged, until it is back.
    QTarnArchive *archive = nullptr;
    onNetwork([&] { archive = connection->archive(); });
    ASSERT_NE(archive, nullptr);
    // Without an answer the reopened socket 0 cannot reach "Connected", so its error text stays
    // long enough to be read.
    sim.setAnswerLogins(false);
    sim.closeRole(TarnSimRole::Command0);
    // Socket 0's text comes first and socket 1's second. The error itself depends on how the close
    // is reported, so it is cut out of the state here instead of being spelled out.
    EXPECT_TRUE(kivtest::waitUntil([&] { return stateText().endsWith(QStringLiteral(" / Connected")); }));
    const QString failure = stateText().section(QStringLiteral(" / "), 0, 0);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_TRUE(logged(failure));
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.frameCount(TarnFrameType::Login, TarnSimRole::Command0) == 2; }));
    sim.setAnswerLogins(true);
    // The login already sent went unanswered, and turning the answers on does not answer it
    // afterwards. Closing once more brings a fresh login that gets its reply.
    sim.closeRole(TarnSimRole::Command0);
    EXPECT_TRUE(waitForState(QStringLiteral("Connected")));
    // The second successful login keeps the archive owner of the first.
    QTarnArchive *again = nullptr;
    onNetwork([&] { again = connection->archive(); });
    EXPECT_EQ(again, archive);
}

// A recorder that accepts the connections and never answers the logins: each
// command socket gives up after the login time-out, says so and logs in anew,
// until the recorder answers.
TEST_F(QTarnConnectionTest, UnansweredLoginsGiveUpAndReconnect)
{
    sim.setAnswerLogins(false);
    create(server());
    onNetwork([&] { connection->setLoginTimeout(300); });
    EXPECT_TRUE(kivtest::waitUntil([&] { return logged(QStringLiteral("No answer to the login")); }));
    // Two logins on each socket: the first gave up unanswered and was followed by another, on
    // socket 0 and on the second socket alike.
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return sim.frameCount(TarnFrameType::Login, TarnSimRole::Command0) >= 2
            && sim.frameCount(TarnFrameType::Login2, TarnSimRole::Second) >= 2;
    }));
    sim.setAnswerLogins(true);
    EXPECT_TRUE(waitForState(QStringLiteral("Connected")));
}

// Losing socket 0 sets the same state and log text for both kinds of address; the difference is on
// the tiles, where a relay connection leaves the earlier text standing.
TEST_F(QTarnConnectionTest, EndOfFileIsShownOnTheTilesOnlyForPlainAddresses)
{
    // 0x20 is bit 5, so camera 5 is the live one, and its tile is the one read below.
    sim.setCameraMasks(0x20, 0);
    for (const bool relay : {false, true}) {
        QTarnServer recorder = server();
        if (relay)
            recorder.address = QStringLiteral("@127.0.0.1@Shop@1");
        // A long delay keeps the tiles as the failure left them.
        create(recorder, QTarnConnection::WatchdogPeriodMs, 60000);
        ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
        sim.closeRole(TarnSimRole::Command0);
        ASSERT_TRUE(waitForState(QStringLiteral("End of file / Connected"))) << relay;
        EXPECT_TRUE(logged(QStringLiteral("End of file")));
        // Status texts reach the tiles through the stream's decoder.
        auto camera = object<IfVideoChannel>(QStringLiteral("video"), 5);
        auto tile = [&] {
            QIfPtr<IfFrame> picture;
            if (!camera->stream(0)->lastFrame(picture.put()))
                return QString();
            return QString::fromUtf16(reinterpret_cast<const char16_t *>(picture->data()));
        };
        if (relay) {
            // An unwanted text gets 200 ms to reach the tile before the check that "Connected" is
            // still there.
            kivtest::pumpFor(200);
            EXPECT_EQ(tile(), QStringLiteral("Connected"));
        } else {
            EXPECT_TRUE(kivtest::waitUntil([&] { return tile() == QStringLiteral("End of file"); }));
        }
        destroy();
    }
}

// The device proxy follows the sockets and not the logins: it counts as connected while the state
// still reads "Connecting..." and no login has been answered.
TEST_F(QTarnConnectionTest, DeviceObjectIsConnectedOnceBothSocketsAre)
{
    sim.setAnswerLogins(false);
    create(server());
    QIfPtr<IfObjectProxy> device;
    app->objectManager()->queryObject(Device, IfObjectProxy::IID, reinterpret_cast<void **>(device.put()));
    ASSERT_TRUE(device);
    EXPECT_TRUE(kivtest::waitUntil([&] { return device->isConnected(); }));
    EXPECT_EQ(stateText(), QStringLiteral("Connecting..."));
    EXPECT_EQ(sim.frames(TarnFrameType::LoginReply).size(), 0);
}

// With reply code 40 the objects at index 0 are attached as usual, but the description's live
// masks for inputs, outputs and audio stay clear. The two are checked separately because they
// differ here.
TEST_F(QTarnConnectionTest, ReplyCode40LeavesTheObjectMasksAlone)
{
    sim.setObjectMasks(0x1, 0x1, 0x1);
    sim.setReplyCode(40);
    create(server());
    ASSERT_TRUE(waitForState(QStringLiteral("Connected")));
    EXPECT_TRUE(object<IfInput>(QStringLiteral("input"), 0)->isConnected());
    EXPECT_TRUE(object<IfOutput>(QStringLiteral("output"), 0)->isConnected());
    EXPECT_TRUE(object<IfAudioChannel>(QStringLiteral("audio"), 0)->isConnected());
    for (const char *type : {"input", "output", "audio"})
        EXPECT_FALSE(info->maskBit(QString::fromLatin1(type), 0, 1, -1)) << type;
    qint32 code = 0;
    onNetwork([&] { code = connection->replyCode(); });
    EXPECT_EQ(code, 40);
}

TEST_F(QTarnConnectionTest, NothingListeningKeepsRetrying)
{
    // Fetched while the simulator is still listening, because the port is taken from it.
    QTarnServer nowhere = server();
    sim.stop(); // its ports are free now
    create(nowhere);
    EXPECT_TRUE(kivtest::waitUntil([&] {
        // The error text comes from the system, so it is recognised by what it is not: empty,
        // connecting or "Ready".
        const QString text = stateText();
        return !text.isEmpty() && !text.startsWith(QStringLiteral("Connecting")) && text != QStringLiteral("Ready");
    }));
    // Taken after the first failure has shown, so two further lines have to come from what the
    // connection does afterwards.
    QStringList before = logLines();
    // Each failure is followed by a new attempt after the delay.
    EXPECT_TRUE(kivtest::waitUntil([&] { return logLines().size() >= before.size() + 2; }));
}

} // namespace
