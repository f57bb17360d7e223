/*
 * Starts a simulated recorder with two cameras, brings up a core with the recorder plug-in and
 * wires a FakeKiv to both that core and the view fakes. The static helpers reach the add-server
 * dialog's widgets by object name, and isListed asks the core about a server through the dialog's
 * own request.
 */
#include "tests/client/config/recorderfixture.h"

#include "client/config/qtoolboxaddserverdialog.h"
#include "core/messaging/ifmsg.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace configtest {

const QString RecorderFixture::Login = QStringLiteral("operator");
const QString RecorderFixture::Password = QStringLiteral("s3cret-Pa55");

RecorderFixture::RecorderFixture() = default;
RecorderFixture::~RecorderFixture() = default;

void RecorderFixture::SetUp()
{
    sim.setUser(Login, Password);
    sim.setRecorderName(QStringLiteral("Simulated"));
    // 0x3 sets bits 0 and 1, the indexes of the two cameras named below.
    sim.setCameraMasks(0x3, 0x3);
    sim.setCamera(0, QStringLiteral("Gate"));
    sim.setCamera(1, QStringLiteral("Yard"));
    ASSERT_TRUE(sim.start());

    core = std::make_unique<TarnPluginTestApp>(path());
    ASSERT_TRUE(core->plugin()) << "the recorder plug-in was refused";
    core->init();
    ASSERT_TRUE(core->connectProfile(QStringLiteral("profile")));

    kiv.setCore(core->app());
    kiv.setGuiThread(&gui);
    kiv.setActions(&actions);
    kiv.setAdmin(&admin);
    kiv.setIcons(&icons);
    kiv.setLayouts(&layouts);
    kiv.setViews(&views);
    current = std::make_unique<QCurrentItem>(&kiv, nullptr);
    kiv.setCurrent(current.get());
    actions.known = {QStringLiteral("video")};
    layouts.setTree(QStringLiteral("<item object=\"group.root\" group=\"1\"/>"));
}

void RecorderFixture::TearDown()
{
    // The core goes first, while the recorder still runs, so its connections are not cut from the
    // far side during shutdown.
    core.reset();
    sim.stop();
}

QLineEdit *RecorderFixture::field(QToolboxAddServerDialog *dialog, const QString &name)
{
    return dialog->findChild<QLineEdit *>(name);
}

void RecorderFixture::fill(QToolboxAddServerDialog *dialog, const QString &address,
                           const QString &port, const QString &login, const QString &password)
{
    field(dialog, QStringLiteral("address"))->setText(address);
    field(dialog, QStringLiteral("port"))->setText(port);
    field(dialog, QStringLiteral("login"))->setText(login);
    field(dialog, QStringLiteral("password"))->setText(password);
}

QString RecorderFixture::status(QToolboxAddServerDialog *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("infoMessage"))->text();
}

QString RecorderFixture::camera(const QString &device, int index)
{
    // For device "tarn.001" and index 1 this gives "video..live..0..tarn.001..1".
    return QStringLiteral("video..live..0..%1..%2").arg(device).arg(index);
}

bool RecorderFixture::isListed(const QString &serverId)
{
    // No command at all counts as not listed, and so does one that fails; the wait covers the
    // answer coming back later through the event loop.
    const QIfPtr<IfCmd> command = QToolboxAddServerDialog::requestServerState(&kiv, serverId);
    if (!command)
        return false;
    kivtest::waitUntil([&] { return command->isFinished(); }, 20000);
    return command->isSucceeded();
}

} // namespace configtest
