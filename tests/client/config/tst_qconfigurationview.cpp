#include "client/config/qconfigurationview.h"

#include "client/base/qviewfactory.h"
#include "client/config/qadminlogindialog.h"
#include "client/config/qcmdclientconfigview.h"
#include "client/config/qconfigurationsimpleview.h"
#include "client/views/qxmltreewidget.h"
#include "core/app/qcoreobjectmanager.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/app/qiomanager.h"
#include "core/messaging/qcmdservermessages.h"
#include "core/messaging/qcoremessages.h"
#include "core/objects/ifobjectproxy.h"
#include "core/objects/qdevicemanager.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/config/connectfixture.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/core/fakeapp.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

using layoutview::ModalDriver;

// A command-client object of the core: answers the get command from its
// settings and keeps what the set command brings.
class CmdClientObject : public QUnknownObject<IfObjectProxy>
{
public:
    bool connected = true;
    QNetClientInfo info;
    QList<QNetClientInfo> written;

    bool isConnected() override { return connected; }
    IfNotify *connectionNotify() override { return &m_notify; }
    IfNotify *messageNotify() override { return &m_notify; }
    void sendCommand(IfMsgBase *item) override
    {
        if (const auto get = QIfPtr<IfNetGetCmdClientInfo>::query(item)) {
            static_cast<QNetGetClientInfoRes *>(get->response())->info = info;
            get->complete(true);
        } else if (const auto set = QIfPtr<IfNetSetCmdClientInfo>::query(item)) {
            written.append(static_cast<QNetSetClientInfoReq *>(set->request())->info);
            set->complete(true);
        }
    }

private:
    QNotify m_notify;
};

// A configuration page that asks for the Apply bar and counts its instances
// and applies.
class ProbePage : public QViewWidget
{
public:
    static inline int alive = 0;
    static inline int made = 0;

    ProbePage(KivInterface *app, const QString &id, LocalSettingsInterface *local,
              GlobalSettingsInterface *global, const QContextData &context, QWidget *parent)
        : QViewWidget(app, id, local, global, context, parent)
    {
        ++alive;
        ++made;
        if (parent) {
            parent->setProperty("applyButton", true);
            QObject::connect(parent, SIGNAL(apply()), this, SLOT(setModified()));
        }
        QObject::connect(this, &QObject::destroyed, [] { --alive; });
    }
    ~ProbePage() override = default;
};

class ConfigurationViewTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        client = std::make_unique<connecttest::ConnectClient>(path());
        registerCoreMessages(&io);
        core.services.deviceManager = &devices;
        core.services.objectManager = &objects;
        core.services.ioManager = &io;
        client->kiv.setCore(&core);
        client->kiv.setGuiThread(&gui);
        client->kiv.setLog(&log);
        ProbePage::alive = ProbePage::made = 0;
        auto &views = client->views;
        views.registerFactory("CmdClientConfigView", {}, {}, {},
                              new QViewFactory<QCmdClientConfigView>(&client->kiv, 0));
        views.registerFactory("ProbePage", {}, {}, {}, new QViewFactory<ProbePage>(&client->kiv, 0));
        views.registerFactory("ConfigViewSimple", {}, {}, {},
                              new QViewFactory<QConfigurationSimpleView>(&client->kiv, 0));
        objects.registerObject("object.cmdClient", cmdClientRef.get());
        cmdClient.info = {2000, QStringLiteral("10.1.1.1"), false, QStringLiteral("op"),
                          QStringLiteral("pw"), 7};

        IfDeviceInfo *info = nullptr;
        ASSERT_TRUE(devices.deviceInfo(QStringLiteral("kiv"), &info));
        kivDevice = QIfPtr<IfDeviceInfo>::adopt(info);
        kivDevice->setTitle(QStringLiteral("KIV Client"));
        kivDevice->addConfigItem(QStringLiteral("ProbePage"), QString(), QStringLiteral("Probe"),
                                 QStringLiteral("config"));
        kivDevice->addConfigItem(QStringLiteral("CmdClientConfigView.object.cmdClient"), QString(),
                                 QStringLiteral("Command client"), QStringLiteral("config"));
        kivDevice->setConnected(true);
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        view.reset();
        kivDevice.clear();
    }

    void makeView()
    {
        view = std::make_unique<QConfigurationView>(&client->kiv, "ConfigView", nullptr, nullptr,
                                                    QContextData());
        view->resize(1062, 642);
    }

    QLabel *lockedLabel() { return view->findChild<QLabel *>("configurationScreen"); }

    std::unique_ptr<connecttest::ConnectClient> client;
    QCoreTaskScheduler2 gui;
    // Registered below: it outlives the registry's reference.
    QIfPtr<CmdClientObject> cmdClientRef{new CmdClientObject};
    CmdClientObject &cmdClient = *cmdClientRef;
    QCoreObjectManager objects;
    QDeviceManager devices{&gui, 0};
    QIoManager io;
    kivtest::FakeApp core;
    clientcore::RecordingLog log;
    QIfPtr<IfDeviceInfo> kivDevice;
    std::unique_ptr<QConfigurationView> view;
};

TEST_F(ConfigurationViewTest, LockedUntilTheAdministratorLogsInWithTheRightPassword)
{
    client->admin.setPassword(QStringLiteral("Sesame-42"));
    client->admin.setEnabled(true);
    client->admin.setLoginDialog(&QAdminLoginDialog::run);
    makeView();
    view->show();
    EXPECT_FALSE(view->isUnlocked());
    ASSERT_NE(lockedLabel(), nullptr);
    EXPECT_EQ(view->embeddedWidget(), lockedLabel());
    EXPECT_TRUE(lockedLabel()->text().contains("Configuration screen locked. Enter <a href=\"login\">"
                                               "administrator mode</a> to make changes."));
    EXPECT_FALSE(view->findChild<QWidget *>("configTreeWidget")->isVisible());

    // The link opens the login dialog: a wrong password shows the error and
    // keeps it open, a changed text hides the error, the right one unlocks.
    QStringList dialogSteps;
    ModalDriver driver;
    driver.then([&](QWidget *window) {
        auto *password = window->findChild<QLineEdit *>("password");
        auto *error = window->findChild<QLabel *>("errorLabel");
        auto *buttons = window->findChild<QDialogButtonBox *>("buttonBox");
        ASSERT_TRUE(password && error && buttons);
        dialogSteps << window->windowTitle();
        password->setText("sesame-42");
        buttons->button(QDialogButtonBox::Ok)->click();
        dialogSteps << (error->isHidden() ? "hidden" : error->text());
        password->setText("Sesame-4");
        dialogSteps << (error->isHidden() ? "hidden" : "shown");
        password->setText("Sesame-42");
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    emit lockedLabel()->linkActivated("login");
    ASSERT_EQ(dialogSteps.size(), 3);
    EXPECT_EQ(dialogSteps[0], "Administrator verification");
    EXPECT_TRUE(dialogSteps[1].contains("Wrong password ! Please try again.")) << dialogSteps[1].toStdString();
    EXPECT_EQ(dialogSteps[2], "hidden");
    EXPECT_TRUE(client->admin.isLoggedIn());
    EXPECT_TRUE(view->isUnlocked());
    EXPECT_TRUE(view->findChild<QWidget *>("configTreeWidget")->isVisible());

    // Logging out locks again; the link does nothing while logged in.
    client->admin.logOut();
    EXPECT_FALSE(view->isUnlocked());
    EXPECT_TRUE(driver.unexpected.isEmpty());
}

TEST_F(ConfigurationViewTest, WithoutAdministratorModeTheLabelSaysSo)
{
    client->admin.setAdminModeEnabled(false);
    makeView();
    ASSERT_NE(lockedLabel(), nullptr);
    EXPECT_TRUE(lockedLabel()->text().contains("You don't have permission to modify application "
                                               "settings. Contact Administrator."));
}

TEST_F(ConfigurationViewTest, TreeEntriesEmbedTheirPagesAgainAfterHideAndLock)
{
    client->admin.logIn(QString()); // no protection: logs in
    makeView();
    view->show();
    ASSERT_TRUE(view->isUnlocked());
    view->setConfigurationWidget("ProbePage");
    EXPECT_EQ(ProbePage::alive, 1);
    EXPECT_EQ(view->currentViewId(), "ProbePage");
    EXPECT_EQ(view->caption(), "Probe");
    EXPECT_TRUE(view->hasApplyButton());

    // Hiding destroys the page (on the next pass of the event loop), showing
    // makes a fresh one.
    view->hide();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ProbePage::alive, 0);
    EXPECT_FALSE(view->hasApplyButton());
    view->show();
    EXPECT_EQ(ProbePage::alive, 1);
    EXPECT_EQ(ProbePage::made, 2);

    // Shown again before the loop ran: the fresh page stays.
    view->hide();
    view->show();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ProbePage::alive, 1);
    EXPECT_EQ(ProbePage::made, 3);
    EXPECT_TRUE(view->hasApplyButton());

    // Locking and unlocking does the same.
    client->admin.logOut();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ProbePage::alive, 0);
    EXPECT_FALSE(view->hasApplyButton());
    client->admin.logIn(QString());
    EXPECT_EQ(ProbePage::made, 4);
    EXPECT_EQ(view->currentViewId(), "ProbePage");

    // An id the registry cannot make gives an empty area without a caption.
    view->setConfigurationWidget("NoSuchView");
    EXPECT_EQ(view->caption(), "");
    EXPECT_FALSE(view->hasApplyButton());
    EXPECT_EQ(view->currentViewId(), "NoSuchView");
}

// Destroying a shown window hides the view inside it while the window is
// being taken apart: the view must not move pages in or out then.
TEST_F(ConfigurationViewTest, DestroyingTheShownWindowOfAVisibleViewRebuildsNothing)
{
    for (const bool unlocked : {true, false}) {
        SCOPED_TRACE(unlocked ? "unlocked" : "locked");
        if (unlocked)
            client->admin.logIn(QString());
        else
            client->admin.logOut();
        // Pages of earlier views waiting for their deferred delete go first.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProbePage::alive = ProbePage::made = 0;
        auto window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        auto *page = new QConfigurationView(&client->kiv, "ConfigView", nullptr, nullptr,
                                            QContextData(), window.get());
        layout->addWidget(page);
        window->resize(1062, 642);
        window->show();
        ASSERT_TRUE(kivtest::waitUntil([&] { return page->isVisible(); }, 5000));
        if (unlocked) {
            page->setConfigurationWidget("ProbePage");
            ASSERT_EQ(ProbePage::alive, 1);
        }
        page->embeddedWidget()->setFocus();

        window.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ProbePage::alive, 0);
        EXPECT_EQ(ProbePage::made, unlocked ? 1 : 0);
    }
}

TEST_F(ConfigurationViewTest, DeviceNotificationsRebuildOnlyWhatConcernsTheSelection)
{
    client->admin.logIn(QString());
    makeView();
    view->show();
    view->setConfigurationWidget("ProbePage");
    const int made = ProbePage::made;
    auto *tree = view->findChild<QXmlTreeWidget *>("configTreeWidget");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->findItem("ProbePage"), nullptr);

    // A new entry of the selected device shows in the tree; the page stays.
    kivDevice->addConfigItem(QStringLiteral("Another"), QString(), QStringLiteral("Another"),
                             QStringLiteral("config"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return tree->findItem("Another") != nullptr; }));
    EXPECT_EQ(ProbePage::made, made);
    EXPECT_EQ(ProbePage::alive, 1);

    // Another device's change leaves the tree alone.
    IfDeviceInfo *other = nullptr;
    ASSERT_TRUE(devices.deviceInfo(QStringLiteral("other"), &other));
    const auto otherDevice = QIfPtr<IfDeviceInfo>::adopt(other);
    otherDevice->setConnected(true);
    otherDevice->addConfigItem(QStringLiteral("OtherPage"), QString(), QStringLiteral("Other"),
                               QStringLiteral("config"));
    // Notifications arrive in order: once a later change of the selected
    // device shows, the other device's change has been handled.
    kivDevice->addConfigItem(QStringLiteral("Third"), QString(), QStringLiteral("Third"),
                             QStringLiteral("config"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return tree->findItem("Third") != nullptr; }));
    EXPECT_EQ(tree->findItem("OtherPage"), nullptr);
    EXPECT_NE(tree->findItem("Another"), nullptr);
}

TEST_F(ConfigurationViewTest, ApplyReachesTheCommandClientPage)
{
    client->admin.logIn(QString());
    makeView();
    view->show();
    view->setConfigurationWidget("CmdClientConfigView.object.cmdClient");
    QWidget *page = view->embeddedWidget();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(view->hasApplyButton());
    EXPECT_EQ(view->caption(), "Command client");

    // The form shows what the object answered.
    EXPECT_EQ(page->findChild<QLineEdit *>("addressEdit")->text(), "10.1.1.1");
    EXPECT_EQ(page->findChild<QLineEdit *>("portEdit")->text(), "2000");
    EXPECT_EQ(page->findChild<QLineEdit *>("loginEdit")->text(), "op");
    EXPECT_EQ(page->findChild<QLineEdit *>("passwordEdit")->text(), "pw");
    EXPECT_FALSE(page->findChild<QCheckBox *>("enabledCheckBox")->isChecked());

    page->findChild<QLineEdit *>("addressEdit")->setText("10.2.2.2");
    page->findChild<QLineEdit *>("portEdit")->setText("2100");
    page->findChild<QCheckBox *>("enabledCheckBox")->setChecked(true);
    view->findChild<QPushButton *>("configApplyButton")->click();
    ASSERT_EQ(cmdClient.written.size(), 1);
    EXPECT_EQ(cmdClient.written[0].address, "10.2.2.2");
    EXPECT_EQ(cmdClient.written[0].port, 2100);
    EXPECT_TRUE(cmdClient.written[0].enabled);
    EXPECT_EQ(cmdClient.written[0].login, "op");
    EXPECT_EQ(cmdClient.written[0].authType, 0); // a new request's value

    // A port that is not a number is refused with a message, not sent as 0.
    ModalDriver driver;
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));
    page->findChild<QLineEdit *>("portEdit")->setText("abc");
    view->findChild<QPushButton *>("configApplyButton")->click();
    EXPECT_EQ(cmdClient.written.size(), 1);
    EXPECT_EQ(driver.seen, QStringList{"The port must be a number from 0 to 65535."});
}

// Outside a configuration page host there is no Apply bar to follow: the view
// asks for none and connects to nothing, without a toolkit warning.
TEST_F(ConfigurationViewTest, CmdClientViewOutsideAPageHostWarnsOfNothing)
{
    QWidget plain;
    clientcore::MessageCapture messages;
    auto page = std::unique_ptr<QViewWidget>(client->views.createView(
        &plain, "CmdClientConfigView.object.cmdClient", nullptr, nullptr, QContextData()));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(plain.property("applyButton").isValid());
    EXPECT_TRUE(messages.warnings().isEmpty())
        << messages.warnings().join(QLatin1Char('\n')).toStdString();
}

TEST(CmdClientConfigViewNames, ObjectNameAndPort)
{
    EXPECT_EQ(QCmdClientConfigView::objectNameFor("CmdClientConfigView.object.cmd..tarn.001"),
              "object.cmd");
    EXPECT_EQ(QCmdClientConfigView::objectNameFor("CmdClientConfigView.object.cmd"), "object.cmd");
    EXPECT_EQ(QCmdClientConfigView::objectNameFor("CmdClientConfigView"), "");
    int port = -1;
    for (const char *bad : {"abc", "", "70000", "-1", "12x"})
        EXPECT_FALSE(QCmdClientConfigView::parsePort(bad, &port)) << bad;
    EXPECT_TRUE(QCmdClientConfigView::parsePort(" 8080 ", &port));
    EXPECT_EQ(port, 8080);
}

TEST_F(ConfigurationViewTest, SimpleViewEmbedsTheViewNamedInItsId)
{
    auto simple = std::unique_ptr<QViewWidget>(client->views.createView(
        nullptr, "ConfigViewSimple.ProbePage", nullptr, nullptr, QContextData()));
    auto *host = qobject_cast<QConfigurationSimpleView *>(simple.get());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->embeddedViewId(), "ProbePage");
    EXPECT_EQ(ProbePage::alive, 1);
    EXPECT_TRUE(host->hasApplyButton());
    auto empty = std::make_unique<QConfigurationSimpleView>(&client->kiv, "ConfigViewSimple.Nothing",
                                                            nullptr, nullptr, QContextData());
    EXPECT_NE(empty->embeddedWidget(), nullptr);
    EXPECT_FALSE(empty->hasApplyButton());
}

} // namespace
