/*
 * Runs a simulated recorder and a core application side by side and makes one recorder connection
 * for a test to exercise. SetUp starts the simulator and connects the profile, create() then logs
 * a connection in, and TearDown takes everything apart again, ending with the simulator. The
 * connection is touched only through onNetwork(), while a Recorder gathers what notifiers fire and
 * hands it to the test under a lock. create() depends on SetUp, which supplies the port, the
 * application and the device info.
 */
#include "tests/plugins/tarn/tarnmediatestfixture.h"

#include "core/app/ifframe.h"
#include "core/app/ifobjectmanager.h"
#include "core/assembly/qapp.h"
#include "core/messaging/ifmsg.h"
#include "core/network/qnetworkmanager.h"
#include "core/objects/ifdevicemanager.h"
#include "messages/qtarnmessages.h"

namespace tarnmediatest {

void Recorder::invoke(int, IfUnknownInterface *object, qint64)
{
    QMutexLocker locker(&m_lock);
    if (auto frame = QIfPtr<IfFrame>::query(object)) {
        // Status texts travel as frames too: UTF-16 with a terminating zero.
        const int format = frame->meta()->format();
        // A text goes on to the next check, where 21 is not among the picture formats, so it
        // neither counts as a picture nor changes the last format.
        if (format == 21)
            m_texts.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(frame->data())));
        if (format != 1 && format != 2 && format != 5)
            return;
        ++m_frames;
        m_lastFormat = format;
    } else if (auto finished = QIfPtr<IfTarnExportAviFinished>::query(object)) {
        m_finished.append(static_cast<QTarnExportAviFinishedData *>(finished->data())->message);
    }
}

int Recorder::frames() const
{
    QMutexLocker locker(&m_lock);
    return m_frames;
}

int Recorder::lastFormat() const
{
    QMutexLocker locker(&m_lock);
    return m_lastFormat;
}

QStringList Recorder::statusTexts() const
{
    QMutexLocker locker(&m_lock);
    return m_texts;
}

QStringList Recorder::finishedTexts() const
{
    QMutexLocker locker(&m_lock);
    return m_finished;
}


QList<kivtest::EncodedPacket> testPictures(int count, int gop, int width, int height)
{
    const auto packets
        = kivtest::encodeTestStream(kivtest::TestCodec::H264, width, height, count, gop);
    return QList<kivtest::EncodedPacket>(packets.begin(), packets.end());
}

void MediaFixture::SetUp()
{
    // The simulator gets its login and camera masks before start(), so the first connection
    // already meets them.
    sim.addExtension(&exporter);
    sim.setUser(QString::fromLatin1(Login), QString::fromLatin1(Password));
    sim.setCameraMasks(0x3, 0x3);
    ASSERT_TRUE(sim.start());
    app = std::make_unique<TarnPluginTestApp>(path(), QStringLiteral("kiv"), options());
    app->init();
    ASSERT_TRUE(app->connectProfile(QStringLiteral("profile")));
    ASSERT_TRUE(
        app->app()->deviceManager()->deviceInfo(QString::fromLatin1(DeviceName), info.put()));
}

void MediaFixture::TearDown()
{
    // The connection must go while the application still runs its network thread, and the device
    // info is released before the application that gave it out.
    feed.stop();
    destroy();
    info.clear();
    if (app) {
        app->disconnectProfile();
        app->exit();
        app.reset();
    }
    sim.stop();
}

void MediaFixture::create(const QString &address)
{
    const QTarnServer server {address, sim.port(), QString::fromLatin1(Login),
                              QString::fromLatin1(Password)};
    onNetwork([&] {
        QNetworkManager *network = app->app()->coreNetworkManager();
        connection = new QTarnConnection(info.get(), app->app(), server, network->scheduler(),
                                         network->socketFactory(), nullptr);
    });
    // Each try reads the state on the network thread into a local, so this relies on onNetwork()
    // returning only after the work is done. After a time-out the connection stays set, and
    // TearDown still deletes it.
    const bool connected = kivtest::waitUntil(
        [&] {
            QString text;
            onNetwork([&] { text = connection->stateText(); });
            return text == QStringLiteral("Connected");
        },
        5000);
    ASSERT_TRUE(connected);
}

void MediaFixture::destroy()
{
    // Without a connection the application is not touched: it is still null when SetUp stopped at
    // sim.start(). This also lets a test call destroy() itself before TearDown does.
    if (!connection)
        return;
    onNetwork([&] {
        delete connection;
        connection = nullptr;
    });
}

QIfPtr<IfVideoChannel> MediaFixture::video(int channel) const
{
    QIfPtr<IfVideoChannel> out;
    app->app()->objectManager()->queryObject(videoKey(channel), IfVideoChannel::IID,
                                             reinterpret_cast<void **>(out.put()));
    return out;
}

QList<QByteArray> MediaFixture::received(int type, int session) const
{
    QList<QByteArray> bodies;
    for (const TarnSimFrame &frame : sim.frames(type)) {
        if (frame.session == session)
            bodies.append(frame.body);
    }
    return bodies;
}

} // namespace tarnmediatest
