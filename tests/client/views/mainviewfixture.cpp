/*
 * Builds a core and a client in a temporary folder for each test, and feeds simulated cameras from
 * a timer. SetUp starts the core, creates the client on top of it and then fills the view
 * registry; TearDown takes them down in the opposite order. A recorder list stored under the
 * core's settings folder is what ties a connection profile to a recorder on the local port.
 * SimulatedCameras encodes one short stream and hands it to the direct-stream server as well as to
 * the live timer.
 */
#include "tests/client/views/mainviewfixture.h"

#include "client/base/qviewfactory.h"
#include "core/app/qcoretimeutils.h"
#include "tests/client/video/videotesthelpers.h"

#include <QtCore/QDateTime>

namespace mainviewtest {

void MainViewFixture::SetUp()
{
    // The "core" folder given here is the one coreSettingsPath() returns, so storeRecorderList
    // writes below this core's own settings. The client gets a separate "gui" folder.
    m_core = std::make_unique<QApp>(
        path(),
        QStringList{QStringLiteral("kiv_client_tests"), QStringLiteral("-log_path"),
                    filePath(QStringLiteral("logs")), QStringLiteral("-settings_path"),
                    filePath(QStringLiteral("core"))},
        false);
    // Must come before init(), as overrides add their plug-ins to a core that has not started.
    prepareCore(m_core.get());
    m_core->init();
    QKiv::Setup setup;
    setup.directory = path();
    setup.arguments = QStringList{QStringLiteral("kiv_client_tests"),
                                  QStringLiteral("-settings_path"), filePath(QStringLiteral("gui"))}
        + m_kivArguments;
    m_kiv = std::make_unique<QKiv>(qApp, m_core.get(), setup);

    // Tab views and connection screens of known behaviour.
    standIn(QStringLiteral("LiveView"), QStringLiteral("Live View"), 0x04);
    // 0x24 contains the 0x04 bit, so standIn files this view under "Main" just like the two with
    // plain 0x04.
    standIn(QStringLiteral("ArchView"), QStringLiteral("Archive browser"), 0x24);
    standIn(QStringLiteral("ConfigView"), QStringLiteral("Configuration"), 0x04);
    // Flags of 0 leave the category empty, so no category is added for the three connection
    // screens.
    standIn(QStringLiteral("ConnectionView"), QString(), 0);
    standIn(QStringLiteral("ConnectionBeginView"), QString(), 0);
    standIn(QStringLiteral("ConnectionEndView"), QString(), 0);
}

void MainViewFixture::TearDown()
{
    // The client is null when SetUp ended before creating it.
    if (m_kiv)
        m_kiv->connection()->disconnect();
    // The client was built on a raw pointer to the core, so it goes first, while the core is still
    // running.
    m_kiv.reset();
    // The views may have brought up OpenGL: keep its driver loaded for the
    // leak check at exit.
    kivtest::pinMesaModules();
    m_core->exit();
    m_core.reset();
}

void MainViewFixture::standIn(const QString &id, const QString &text, uint flags)
{
    QViewManager *views = m_kiv->views();
    // The real view when it is built; the registry cannot hand a factory back.
    if (views->contains(id))
        return;
    const QString category = flags & 0x04 ? QStringLiteral("Main") : QString();
    if (!category.isEmpty())
        views->addCategory(category, category, QString()); // false when it exists
    auto *factory = new QViewFactory<StandInView>(m_kiv.get(), flags);
    // A refused factory stays with the caller and is deleted here; a registered one is left to the
    // registry.
    if (!views->registerFactory(id, category, text, QString(), factory))
        delete factory;
}

bool MainViewFixture::connectDefault()
{
    return m_kiv->connection()->connect(QStringLiteral("default"), QStringLiteral("Default"));
}

QSettings::Status MainViewFixture::storeRecorderList(const QString &profile, quint16 port,
                                                     const QString &login,
                                                     const QString &password) const
{
    QSettings ini(coreSettingsPath() + QStringLiteral("/core/global/") + profile
                      + QStringLiteral("/TarnConnectionManager.ini"),
                  QSettings::IniFormat);
    ini.setValue(QStringLiteral("TarnConnectionManager/serverIds"),
                 QStringList{QStringLiteral("tarn.001")});
    // The group name ends in the id listed under serverIds, so the two must be changed together.
    ini.beginGroup(QStringLiteral("TarnConnectionManager.tarn.001"));
    ini.setValue(QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("port"), int(port));
    ini.setValue(QStringLiteral("login"), login);
    ini.setValue(QStringLiteral("password"), password);
    ini.endGroup();
    // QSettings writes lazily; syncing first lets status() report a failed write.
    ini.sync();
    return ini.status();
}

// Call once per object, with fps from 1 to 1000: the pictures are appended and the timer is
// connected anew on each call. The stream holds two seconds, so 10 fps makes 20 pictures sent 100
// ms apart. The assertions leave only this function, so a caller has to check for a fatal failure
// itself.
void SimulatedCameras::start(int count, int width, int height, int fps, bool stamped)
{
    constexpr int H264Format = 5;
    const auto packets
        = kivtest::encodeTestStream(kivtest::TestCodec::H264, width, height, 2 * fps, fps);
    // An empty list would also make the modulo in the timer handler divide by zero.
    ASSERT_FALSE(packets.empty());
    for (const auto &packet : packets)
        m_pictures.append({packet.data, packet.key});
    // Keeps a pointer to `sim`; as `direct` is declared after it, it is destroyed before it.
    direct = std::make_unique<TarnSimDirect>(&sim);
    for (int i = 0; i < count; ++i)
        direct->setPictures(i, m_pictures, H264Format, width, height);
    ASSERT_TRUE(sim.start());
    direct->start(1000 / fps);
    QObject::connect(&live, &QTimer::timeout, [this, count, width, height, stamped] {
        const TarnSimDirect::Picture &picture = m_pictures.at(m_next);
        const qint64 time = stamped ? QCoreTimeUtils::mSecsToLocalFileTime(
                                          QDateTime::currentMSecsSinceEpoch())
                                    : 0;
        // Every camera gets the same picture and the same time in one tick.
        for (int i = 0; i < count; ++i)
            sim.sendLivePicture(i, H264Format, width, height, picture.coded, picture.key, time);
        // Goes back to the first picture after the last: with 20 pictures, index 19 is followed by
        // 0.
        m_next = (m_next + 1) % m_pictures.size();
    });
    live.start(1000 / fps);
}

// The timer stops first so that no tick sends a picture to a stopped recorder. `direct` is null if
// start() gave up before creating it.
void SimulatedCameras::stop()
{
    live.stop();
    if (direct)
        direct->stop();
    sim.stop();
}

} // namespace mainviewtest
