#include "tests/client/views/mainviewfixture.h"

#include "client/base/qviewfactory.h"
#include "tests/client/video/videotesthelpers.h"

namespace mainviewtest {

void MainViewFixture::SetUp()
{
    m_core = std::make_unique<QApp>(
        path(),
        QStringList{QStringLiteral("kiv_client_tests"), QStringLiteral("-log_path"),
                    filePath(QStringLiteral("logs")), QStringLiteral("-settings_path"),
                    filePath(QStringLiteral("core"))},
        false);
    prepareCore(m_core.get());
    m_core->init();
    QKiv::Setup setup;
    setup.directory = path();
    setup.arguments = QStringList{QStringLiteral("kiv_client_tests"),
                                  QStringLiteral("-settings_path"), filePath(QStringLiteral("gui"))};
    m_kiv = std::make_unique<QKiv>(qApp, m_core.get(), setup);

    // Tab views and connection screens of known behaviour.
    standIn(QStringLiteral("LiveView"), QStringLiteral("Live View"), 0x04);
    standIn(QStringLiteral("ArchView"), QStringLiteral("Archive browser"), 0x24);
    standIn(QStringLiteral("ConfigView"), QStringLiteral("Configuration"), 0x04);
    standIn(QStringLiteral("ConnectionView"), QString(), 0);
    standIn(QStringLiteral("ConnectionBeginView"), QString(), 0);
    standIn(QStringLiteral("ConnectionEndView"), QString(), 0);
}

void MainViewFixture::TearDown()
{
    if (m_kiv)
        m_kiv->connection()->disconnect();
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
    if (!views->registerFactory(id, category, text, QString(), factory))
        delete factory;
}

bool MainViewFixture::connectDefault()
{
    return m_kiv->connection()->connect(QStringLiteral("default"), QStringLiteral("Default"));
}

} // namespace mainviewtest
