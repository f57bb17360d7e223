/*
 * Drives a QTarnDeviceClient without any connection: the tests hand it description texts and
 * messages through deliver() and watch what comes out. A description makes the client put
 * observers on object proxies of the application, so a test delivers one before it uses a proxy.
 * From then on, commands sent to a proxy pass through the scheduler's queue to the recording
 * observer, while messages delivered under an object's name go the other way, to the proxy's
 * clients. Two spellings of each key are in play: the client's names carry "tarn", the
 * application's proxies "tarn.001".
 */
#include "plugins/tarn/qtarndeviceclient.h"

#include "core/app/ifobjectmanager.h"
#include "core/assembly/qapp.h"
#include "core/app/qcorecallback.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/messaging/qcmdservermessages.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifobjectproxy.h"
#include "core/objects/qdeviceinfo.h"
#include "core/objects/qobjectproxyobserver.h"
#include "plugins/tarn/qtarndeviceclientobserver.h"

#include "tests/support/kivtest.h"

#include <QtCore/QBitArray>

#include <memory>

namespace {

// One item the client passed on. The flag tells which of the two observer callbacks it came
// through, so a command reported as a plain message would be noticed.
struct Passed
{
    QString name;
    QString type;
    bool command = false;
};

class RecordingObserver final : public QTarnDeviceClientObserver
{
public:
    void onClientMessage(QTarnDeviceClient *, const QString &name, IfMsgBase *message) override
    {
        passed.append({name, QString::fromLatin1(message->typeName()), false});
    }
    void onClientCommand(QTarnDeviceClient *, const QString &name, IfCmdBase *command) override
    {
        passed.append({name, QString::fromLatin1(command->typeName()), true});
        // Completing with true gives the sender result code 1, which the tests read back. A
        // command left open here would never finish for its sender.
        command->complete(true);
    }

    QList<Passed> passed;
};

// Counts the messages an object hands to its clients.
struct ClientListener
{
    void onMessage(IfMsgBase *message, qint64)
    {
        types << QString::fromLatin1(message->typeName());
    }
    QStringList types;
};

class QTarnDeviceClientTest : public kivtest::TempDir
{
protected:
    // If the assertion on the device info fails, the test body is skipped but TearDown() still
    // runs, then with an empty client; resetting that does nothing.
    void SetUp() override
    {
        app = std::make_unique<QApp>(path(),
                                     QStringList {QStringLiteral("kiv_tarn_tests"),
                                                  QStringLiteral("-log_path"),
                                                  path() + QStringLiteral("/logs"),
                                                  QStringLiteral("-settings_path"), path()},
                                     false);
        ASSERT_TRUE(app->deviceManager()->deviceInfo(QStringLiteral("tarn.001"), info.put()));
        // "tarn" becomes the device part of the names the client uses, while the info it describes
        // belongs to "tarn.001". Both the observer and the scheduler are passed by address and
        // must outlive the client.
        client = std::make_unique<QTarnDeviceClient>(app.get(), info.get(), QStringLiteral("tarn"),
                                                     &observer, &scheduler);
    }
    void TearDown() override
    {
        // The client was built with raw pointers to the application and the info, so it goes
        // first, then the info, and the application last.
        client.reset();
        info.clear();
        app.reset();
    }

    // A description text with the given objects of each type (indices 0..n-1)
    // and, optionally, one configuration item.
    QString schema(const QList<QPair<QString, int>> &types, const QString &configObject = {})
    {
        // The text is built on a separate device info, so whatever the tests later find in `info`
        // was put there by the client loading the text.
        QIfPtr<IfDeviceInfo> scratch;
        app->deviceManager()->createDeviceInfo(QStringLiteral("scratch"), scratch.put());
        for (const auto &[type, count] : types)
            scratch->setTypeMask(type, QBitArray(count, true), 1, -1);
        if (!configObject.isEmpty())
            scratch->addConfigItem(QStringLiteral("view"), configObject, QStringLiteral("Item"),
                                   {});
        return scratch->saveXml();
    }

    void deliverSchema(const QString &text)
    {
        QIfPtr<IfNetSchemaMsg> message(new QNetSchemaMsg);
        static_cast<QNetSchemaData *>(message->data())->schema = text;
        // The empty name addresses the client itself instead of one of its objects. An empty text
        // takes the same path and leaves the client with no objects.
        client->deliver(QString(), message);
    }

    // Looks up a proxy by the application's spelling of the key, with "tarn.001". The interface id
    // and the pointer type must name the same interface, because the cast to void** switches off
    // type checking.
    QIfPtr<IfObjectProxy> proxy(const QString &name)
    {
        QIfPtr<IfObjectProxy> out;
        app->objectManager()->queryObject(name, IfObjectProxy::IID,
                                          reinterpret_cast<void **>(out.put()));
        return out;
    }

    std::unique_ptr<QApp> app;
    QCoreTaskScheduler2 scheduler;
    RecordingObserver observer;
    QIfPtr<IfDeviceInfo> info;
    std::unique_ptr<QTarnDeviceClient> client;
};

// Keys as the client spells them. The same camera is "video..live..0..tarn.001..0" when asked for
// through proxy().
const QString Video0 = QStringLiteral("video..live..0..tarn..0");
const QString Video1 = QStringLiteral("video..live..0..tarn..1");
const QString Audio0 = QStringLiteral("audio..live..0..tarn..0");
const QString Input0 = QStringLiteral("input..live..0..tarn..0");
const QString Output0 = QStringLiteral("output..live..0..tarn..0");

TEST_F(QTarnDeviceClientTest, SchemaMakesOneObserverPerServedObject)
{
    EXPECT_TRUE(client->objectNames().isEmpty());
    deliverSchema(schema({{QStringLiteral("video"), 2},
                          {QStringLiteral("audio"), 1},
                          {QStringLiteral("input"), 1},
                          {QStringLiteral("output"), 1},
                          {QStringLiteral("door"), 1},
                          {QStringLiteral("pos"), 1}},
                         QStringLiteral("audio.mixer")));

    QStringList names = client->objectNames();
    // Sorted, so the comparison does not depend on the order in which observers are made. In the
    // expected list "audio..live" precedes "audio.mixer" because a dot sorts before a letter.
    names.sort();
    // Doors and POS channels are not served; a configuration item under a
    // served prefix is, under its device item key.
    EXPECT_EQ(names,
              (QStringList {Audio0, QStringLiteral("audio.mixer..tarn"), Input0, Output0, Video0,
                            Video1}));
    for (const QString &name : std::as_const(names))
        EXPECT_TRUE(client->isAttached(name)) << name.toStdString();
    // The description itself was loaded from the schema.
    EXPECT_TRUE(info->maskBit(QStringLiteral("door"), 0, 1, -1));
    // The same object as Video1, seen from the application's side: the client's observer counts as
    // the provider of this proxy.
    EXPECT_TRUE(proxy(QStringLiteral("video..live..0..tarn.001..1"))->isConnected());

    // A message without a name that is no schema changes nothing.
    QIfPtr<IfPtzMoveMsg> move(new QPtzMoveMsg);
    client->deliver(QString(), move);
    EXPECT_EQ(client->objectNames().size(), 6);
}

TEST_F(QTarnDeviceClientTest, EverySchemaReplacesTheObserversAndDataKeepCounting)
{
    deliverSchema(schema({{QStringLiteral("video"), 2}}));
    // Kept for the comparison after the next schema. Zero is what datumOf() gives for a name
    // without an observer, so a served object must have more.
    const int first = client->datumOf(Video1);
    EXPECT_GT(first, 0);

    deliverSchema(schema({{QStringLiteral("input"), 1}}));
    EXPECT_EQ(client->objectNames(), QStringList {Input0});
    // If numbering restarted with each schema, the only input would get the lowest number again,
    // which could not exceed the one Video1 had.
    EXPECT_GT(client->datumOf(Input0), first);
    // The old objects lost their provider.
    EXPECT_FALSE(proxy(QStringLiteral("video..live..0..tarn.001..0"))->isConnected());

    deliverSchema(QString());
    EXPECT_TRUE(client->objectNames().isEmpty());
    EXPECT_FALSE(proxy(QStringLiteral("input..live..0..tarn.001..0"))->isConnected());
}

TEST_F(QTarnDeviceClientTest, ItemsPassUnderTheRecorderSideName)
{
    deliverSchema(schema({{QStringLiteral("video"), 1}, {QStringLiteral("output"), 1}}));

    QIfPtr<IfSnapshotGet> snapshot(new QSnapshotGet);
    proxy(QStringLiteral("video..live..0..tarn.001..0"))->sendCommand(snapshot);
    QIfPtr<IfPtzMoveMsg> move(new QPtzMoveMsg);
    proxy(QStringLiteral("output..live..0..tarn.001..0"))->sendCommand(move);

    // Sending only queues the items; the scheduler's event loop has to run before the observer
    // sees them, hence the wait.
    ASSERT_TRUE(kivtest::waitUntil([&] { return observer.passed.size() == 2; }, 2000));
    // Two objects, two queues: either may come first.
    if (observer.passed.at(0).name != Video0)
        observer.passed.swapItemsAt(0, 1);
    EXPECT_EQ(observer.passed.at(0).name, Video0);
    EXPECT_EQ(observer.passed.at(0).type, QStringLiteral("SnapshotGet"));
    EXPECT_TRUE(observer.passed.at(0).command);
    EXPECT_EQ(snapshot->resultCode(), 1);
    EXPECT_EQ(observer.passed.at(1).name, Output0);
    EXPECT_EQ(observer.passed.at(1).type, QStringLiteral("PtzMoveMsg"));
    EXPECT_FALSE(observer.passed.at(1).command);
}

TEST_F(QTarnDeviceClientTest, MessagesFromTheRecorderReachTheObjectsClients)
{
    deliverSchema(schema({{QStringLiteral("input"), 1}}));
    const QIfPtr<IfObjectProxy> input = proxy(QStringLiteral("input..live..0..tarn.001..0"));
    ClientListener listener;
    QCoreCallback callbacks;
    // The listener has to be connected before the deliveries. They are checked without any wait,
    // so the message must arrive while deliver() is still running.
    callbacks.connect(input->messageNotify(), &listener, &ClientListener::onMessage);

    QIfPtr<IfPtzMoveMsg> move(new QPtzMoveMsg);
    client->deliver(Input0, move);
    // Names that no observer serves are dropped.
    client->deliver(QStringLiteral("input..live..0..tarn..7"), move);
    client->deliver(QStringLiteral("input..live..0..tarn.001..0"), move);
    // One entry from three deliveries: index 7 was never described, and the "tarn.001" spelling is
    // not a name the client knows, even though it denotes the same input.
    EXPECT_EQ(listener.types, QStringList {QStringLiteral("PtzMoveMsg")});
}

TEST_F(QTarnDeviceClientTest, AnObjectWithAProviderKeepsIt)
{
    // The connection's own observer serves camera 0 already.
    struct Owner
    {
        void onCommand(int, IfCmdBase *command)
        {
            ++count;
            command->complete(true);
        }
        int count = 0;
    } owner;
    QObjectProxyObserver own(&scheduler, QStringLiteral("tarn.001"), 0);
    own.addHandler<IfCmdBase>(&owner, &Owner::onCommand);
    // Attaching has to come before the schema; the client then finds camera 0 taken and leaves it
    // alone, yet still serves camera 1.
    ASSERT_TRUE(own.attach(app->objectManager(), QStringLiteral("video..live..0..tarn.001..0")));

    deliverSchema(schema({{QStringLiteral("video"), 2}}));
    EXPECT_FALSE(client->isAttached(Video0));
    EXPECT_TRUE(client->isAttached(Video1));

    QIfPtr<IfSnapshotGet> snapshot(new QSnapshotGet);
    proxy(QStringLiteral("video..live..0..tarn.001..0"))->sendCommand(snapshot);
    ASSERT_TRUE(kivtest::waitUntil([&] { return snapshot->isFinished(); }, 2000));
    // The command ran exactly once, at the earlier provider, and none of it leaked to the client's
    // observer.
    EXPECT_EQ(owner.count, 1);
    EXPECT_TRUE(observer.passed.isEmpty());
    own.detach();
}

TEST_F(QTarnDeviceClientTest, NamesThatAreNoKeysGetNoObserver)
{
    // A configuration item whose object is itself an object key makes an
    // item key of neither kind: nothing could serve it.
    deliverSchema(
        schema({{QStringLiteral("video"), 1}}, QStringLiteral("video..live..0..other..3")));
    EXPECT_EQ(client->objectNames(), QStringList {Video0});
}

// Configuration items count against the same cap as the objects of the
// masks, one per object and view as loading keeps them: a full recorder with
// two or four settings views per object is served with every item, one item
// past the cap is refused whole, and so are 26,000 items (2,000 served
// objects in 13 views each) that fit into the length limit.
TEST_F(QTarnDeviceClientTest, ConfigItemsCountAgainstTheObjectCap)
{
    const QString kinds[] = {QStringLiteral("video"), QStringLiteral("audio"),
                             QStringLiteral("input"), QStringLiteral("output")};
    const int fullRecorder = 4 * 32;
    // 32 objects of each kind, each in `views` settings views, and
    // `deviceViews` views of the recorder itself.
    const auto describe = [&](int views, int deviceViews) {
        QIfPtr<IfDeviceInfo> scratch;
        app->deviceManager()->createDeviceInfo(QStringLiteral("scratch"), scratch.put());
        for (const QString &kind : kinds) {
            scratch->setTypeMask(kind, QBitArray(32, true), 1, -1);
            for (int i = 0; i < 32; ++i) {
                for (int v = 0; v < views; ++v)
                    scratch->addConfigItem(QStringLiteral("view%1").arg(v),
                                           QStringLiteral("%1.%2").arg(kind).arg(i),
                                           QStringLiteral("Settings"), {});
            }
        }
        for (int d = 0; d < deviceViews; ++d)
            scratch->addConfigItem(QStringLiteral("device%1").arg(d), {}, QStringLiteral("Device"),
                                   {});
        return scratch->saveXml();
    };
    // Counts items in the saved text by the start of their view name: "view" finds view0, view1
    // and so on, "device" only the views of the recorder itself.
    const auto items = [&](const QString &view) {
        return info->saveXml().count(QStringLiteral(" view=\"%1").arg(view));
    };
    for (const int views : {2, 4}) {
        SCOPED_TRACE(views);
        deliverSchema(describe(views, 0));
        // An observer for every object of the masks and every object of an item.
        EXPECT_EQ(client->objectNames().size(), 2 * fullRecorder);
        // Keys are per object, items per object and view: with 4 views there are 128 keys but 512
        // items. The observers stay at 256, which is 128 from the masks plus 128 from the items.
        EXPECT_EQ(info->configItemKeys().size(), fullRecorder);
        EXPECT_EQ(items(QStringLiteral("view")), views * fullRecorder);
    }

    const qsizetype cap = QTarnDeviceClient::MaxDescribedObjects;
    // What the cap leaves after 128 mask objects and 4 * 128 = 512 items, so the cap minus 640.
    // Filling it with device views reaches the cap exactly.
    const int room = int(cap) - fullRecorder - 4 * fullRecorder;
    ASSERT_GT(room, 0);
    deliverSchema(describe(4, room));
    QStringList served = client->objectNames();
    served.sort();
    // The device views use up the cap but name no object, so they add no observers.
    ASSERT_EQ(served.size(), 2 * fullRecorder);
    ASSERT_EQ(items(QStringLiteral("device")), room);
    const QStringList keys = info->itemKeys();

    QString manyItems;
    // Each number gives a distinct pair: 0 is video.0 in v0, 2000 is video.0 in v1, and 25999 is
    // video.1999 in v12.
    for (int i = 0; i < 26000; ++i)
        manyItems += QStringLiteral("<item object=\"video.%1\" view=\"v%2\"/>")
                         .arg(i % 2000)
                         .arg(i / 2000);
    const QString many
        = QStringLiteral("<device name=\"Peer\"><config>%1</config></device>").arg(manyItems);
    ASSERT_LE(many.size(), QDeviceInfo::MaxDescriptionLength);
    // Length and form are accepted, so a refusal below can only come from the number of items.
    ASSERT_TRUE(QDeviceInfo::isAcceptableDescription(many));

    // The first text exceeds the cap by a single item. Since a refused text must leave observers,
    // keys and items untouched, both rounds compare with the same earlier state.
    for (const QString &text : {describe(4, room + 1), many}) {
        deliverSchema(text);
        QStringList after = client->objectNames();
        after.sort();
        EXPECT_TRUE(after == served) << after.size() << " served, " << served.size() << " before";
        EXPECT_TRUE(info->itemKeys() == keys) << info->itemKeys().size() << " keys";
        EXPECT_EQ(items(QStringLiteral("device")), room);
    }
}

TEST_F(QTarnDeviceClientTest, ClearCancelsWhatIsStillQueued)
{
    deliverSchema(schema({{QStringLiteral("output"), 1}}));
    QIfPtr<IfSetOutput> command(new QSetOutput);
    proxy(QStringLiteral("output..live..0..tarn.001..0"))->sendCommand(command);
    // Cleared before the scheduler's event loop ran the dispatch.
    client->clear();
    // Code 3 marks the cancelled command, as opposed to the 1 of a completed one. Nothing between
    // sending and clearing may run the event loop, or the command would be dispatched first.
    EXPECT_EQ(command->resultCode(), 3);
    EXPECT_TRUE(client->objectNames().isEmpty());
    EXPECT_EQ(client->datumOf(Output0), 0);
}

} // namespace
