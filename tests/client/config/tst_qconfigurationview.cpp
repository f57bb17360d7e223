/*
 * Tests the configuration screen: its lock, its tree of device entries, the pages it embeds, its
 * Apply bar and its device box. Devices carry entries whose ids name views in a registry; choosing
 * one makes the screen create that page, and ProbePage counts how often this happens. One fixture
 * puts a fake core around real device, object and I/O managers, the other uses a real core with a
 * simulated recorder. Pages are deleted and device changes reported through the event loop, so the
 * tests deliver events or wait before they check.
 */
#include "client/config/qconfigurationview.h"

#include "client/base/qviewfactory.h"
#include "client/config/qadminlogindialog.h"
#include "client/config/qcmdclientconfigview.h"
#include "client/config/qconfigurationsimpleview.h"
#include "client/config/qtoolboxaddserverdialog.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"
#include "client/views/qxmltreewidgetitem.h"
#include "core/app/qcoreobjectmanager.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/app/qiomanager.h"
#include "core/messaging/qcmdservermessages.h"
#include "core/messaging/qcoremessages.h"
#include "core/objects/ifobjectproxy.h"
#include "core/objects/qdevicemanager.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/config/connectfixture.h"
#include "tests/client/config/recorderfixture.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/client/widgettest.h"
#include "messages/qtarnmessages.h"
#include "tests/core/fakeapp.h"

#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <functional>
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
    // One entry per set command in order of arrival, so its size tells how often Apply really
    // reached the core.
    QList<QNetClientInfo> written;

    bool isConnected() override { return connected; }
    IfNotify *connectionNotify() override { return &m_notify; }
    IfNotify *messageNotify() override { return &m_notify; }
    // Tells the two commands apart by the interface they answer to and completes them before
    // returning, so a test can check the outcome without waiting. A set command does not change
    // info: a later get still brings the original values. Other messages are ignored.
    void sendCommand(IfMsgBase *item) override
    {
        if (const auto get = QIfPtr<IfNetGetCmdClientInfo>::query(item)) {
            // The response has to be filled before complete, since completion is the sign for the
            // sender to read it.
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
    // Static because the registry's factory makes the pages and the tests hold no pointer to them.
    // alive falls again when a page is deleted, while made keeps growing: alive at 1 with made one
    // higher means that the page was replaced.
    static inline int alive = 0;
    static inline int made = 0;

    ProbePage(KivInterface *app, const QString &id, LocalSettingsInterface *local,
              GlobalSettingsInterface *global, const QContextData &context, QWidget *parent)
        : QViewWidget(app, id, local, global, context, parent)
    {
        ++alive;
        ++made;
        // A page asks its host for the Apply bar through this dynamic property. The apply() signal
        // is connected by its text because the parent is known here just as a QWidget; Qt looks
        // the signal up at run time and warns if the parent has none.
        if (parent) {
            parent->setProperty("applyButton", true);
            QObject::connect(parent, SIGNAL(apply()), this, SLOT(setModified()));
        }
        // destroyed comes from the QObject destructor, so a page that merely waits for its
        // deferred delete still counts as alive. The tests must deliver those deletes before they
        // read the counter.
        QObject::connect(this, &QObject::destroyed, [] { --alive; });
    }
    ~ProbePage() override = default;
};

class ConfigurationViewTest : public kivtest::TempDir
{
protected:
    // Builds the client, puts the fixture's managers into the fake core and registers the views
    // that the "kiv" device's entries name. No view is created yet, so a test can first choose the
    // administrator state.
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
        // Static counters keep their values from one test to the next, so they start again here.
        ProbePage::alive = ProbePage::made = 0;
        auto &views = client->views;
        // The registry finds the factory by the part of an id before the first dot:
        // "CmdClientConfigView.object.cmdClient" is made by this one, and the rest of the id names
        // the core object registered below.
        views.registerFactory("CmdClientConfigView", {}, {}, {},
                              new QViewFactory<QCmdClientConfigView>(&client->kiv, 0));
        views.registerFactory("ProbePage", {}, {}, {}, new QViewFactory<ProbePage>(&client->kiv, 0));
        views.registerFactory("ConfigViewSimple", {}, {}, {},
                              new QViewFactory<QConfigurationSimpleView>(&client->kiv, 0));
        objects.registerObject("object.cmdClient", cmdClientRef.get());
        // The last value, 7, differs from the 0 of a newly made request, so the Apply test can
        // tell whether it was carried over from the answer.
        cmdClient.info = {2000, QStringLiteral("10.1.1.1"), false, QStringLiteral("op"),
                          QStringLiteral("pw"), 7};

        IfDeviceInfo *info = nullptr;
        ASSERT_TRUE(devices.deviceInfo(QStringLiteral("kiv"), &info));
        // deviceInfo hands out a reference that the caller has to give back; adopt takes it over,
        // and clearing the pointer releases it.
        kivDevice = QIfPtr<IfDeviceInfo>::adopt(info);
        kivDevice->setTitle(QStringLiteral("KIV Client"));
        kivDevice->addConfigItem(QStringLiteral("ProbePage"), QString(), QStringLiteral("Probe"),
                                 QStringLiteral("config"));
        kivDevice->addConfigItem(QStringLiteral("CmdClientConfigView.object.cmdClient"), QString(),
                                 QStringLiteral("Command client"), QStringLiteral("config"));
        kivDevice->setConnected(true);
        // Lets notifications about these changes run now, so they do not arrive in the middle of a
        // test and rebuild its tree.
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The view goes first, while the client, the managers and the device entry it works with
        // still exist.
        view.reset();
        kivDevice.clear();
    }

    void makeView()
    {
        // The view stays hidden here. Pages come and go with showing and hiding, so each test
        // decides when that starts.
        view = std::make_unique<QConfigurationView>(&client->kiv, "ConfigView", nullptr, nullptr,
                                                    QContextData());
        view->resize(1062, 642);
    }

    QLabel *lockedLabel() { return view->findChild<QLabel *>("configurationScreen"); }

    std::unique_ptr<connecttest::ConnectClient> client;
    QCoreTaskScheduler2 gui;
    // Registered below: it outlives the registry's reference.
    QIfPtr<CmdClientObject> cmdClientRef{new CmdClientObject};
    // Bound to the object that cmdClientRef owns, and therefore declared after it.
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
    // The administrator manager gets the dialog as a function to call, which ties the real login
    // dialog to the link in the locked label.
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
    // The step has to be queued before the link is activated, because the login dialog then runs
    // its own event loop and this function does not go on until it closes.
    driver.then([&](QWidget *window) {
        auto *password = window->findChild<QLineEdit *>("password");
        auto *error = window->findChild<QLabel *>("errorLabel");
        auto *buttons = window->findChild<QDialogButtonBox *>("buttonBox");
        // An ASSERT inside a lambda leaves just the lambda. The check on the size of dialogSteps
        // after the dialog has closed is what stops the test itself.
        ASSERT_TRUE(password && error && buttons);
        dialogSteps << window->windowTitle();
        // Differs from the password in the case of one letter, so a comparison that ignored case
        // would fail here.
        password->setText("sesame-42");
        buttons->button(QDialogButtonBox::Ok)->click();
        dialogSteps << (error->isHidden() ? "hidden" : error->text());
        password->setText("Sesame-4");
        dialogSteps << (error->isHidden() ? "hidden" : "shown");
        password->setText("Sesame-42");
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    // Emits the label's signal directly, which saves finding the place of the link inside the rich
    // text.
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
    // The first call runs the ordinary posted events, including what the view put off when it was
    // hidden. Deferred deletes stay queued in such a call and need the second one, which names
    // their type.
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
    // Both counters matter: made shows that showing the view built a third page, alive that the
    // late work of the hide removed the old page and not the new one.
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
    // The id is kept even though no view came of it.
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
        // Owned by the window as its child, so it has no owner of its own here and dies inside
        // window.reset().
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
        // With the focus inside the page, taking the window apart also has to move the focus away,
        // one more thing the view lives through during its destruction.
        page->embeddedWidget()->setFocus();

        window.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ProbePage::alive, 0);
        // Unlocked, the one page comes from setConfigurationWidget above; a 2 would mean that the
        // view embedded it again while it was being destroyed. Locked, no page may be made at all.
        EXPECT_EQ(ProbePage::made, unlocked ? 1 : 0);
    }
}

TEST_F(ConfigurationViewTest, DeviceNotificationsRebuildOnlyWhatConcernsTheSelection)
{
    client->admin.logIn(QString());
    makeView();
    view->show();
    view->setConfigurationWidget("ProbePage");
    // The count before the notifications. Comparing with it shows that the page was left in place,
    // which alive cannot show, being 1 after a replacement too.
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
    // A connected device that is not selected: its entry must reach neither the tree nor the page
    // area.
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
    // Fetched after the entry is chosen. The fake object answered the get command inside
    // sendCommand, so the form can be read at once without a wait.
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
    // The click travels from the Apply bar through the host's apply() signal to the page, which
    // sends the set command; the fake completes it in the same call, so written can be checked
    // directly.
    view->findChild<QPushButton *>("configApplyButton")->click();
    ASSERT_EQ(cmdClient.written.size(), 1);
    EXPECT_EQ(cmdClient.written[0].address, "10.2.2.2");
    EXPECT_EQ(cmdClient.written[0].port, 2100);
    EXPECT_TRUE(cmdClient.written[0].enabled);
    // The login was not edited, so it goes out as the form showed it. authType has no field
    // checked here, and the object's 7 is not sent back.
    EXPECT_EQ(cmdClient.written[0].login, "op");
    EXPECT_EQ(cmdClient.written[0].authType, 0); // a new request's value

    // A port that is not a number is refused with a message, not sent as 0.
    ModalDriver driver;
    // Prepared before the click, since the message box blocks the click until it is answered.
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));
    page->findChild<QLineEdit *>("portEdit")->setText("abc");
    view->findChild<QPushButton *>("configApplyButton")->click();
    // Still the one command of the first Apply: the refused port sent nothing.
    EXPECT_EQ(cmdClient.written.size(), 1);
    EXPECT_EQ(driver.seen, QStringList{"The port must be a number from 0 to 65535."});
}

// Outside a configuration page host there is no Apply bar to follow: the view
// asks for none and connects to nothing, without a toolkit warning.
TEST_F(ConfigurationViewTest, CmdClientViewOutsideAPageHostWarnsOfNothing)
{
    QWidget plain;
    // The capture has to start before the page is made, because a failed connection warns while
    // the constructor runs.
    clientcore::MessageCapture messages;
    // Declared after plain, so the page is destroyed first and removes itself from its parent; the
    // parent then has nothing left to delete twice.
    auto page = std::unique_ptr<QViewWidget>(client->views.createView(
        &plain, "CmdClientConfigView.object.cmdClient", nullptr, nullptr, QContextData()));
    ASSERT_NE(page, nullptr);
    // isValid is false as long as the property was never set, which is stricter than finding it
    // set to false.
    EXPECT_FALSE(plain.property("applyButton").isValid());
    EXPECT_TRUE(messages.warnings().isEmpty())
        << messages.warnings().join(QLatin1Char('\n')).toStdString();
}

TEST(CmdClientConfigViewNames, ObjectNameAndPort)
{
    // Drops the view's name up to the first dot and then the part from ".." on:
    // "CmdClientConfigView.object.cmd..tarn.001" leaves "object.cmd". An id without a dot names no
    // object and gives an empty string.
    EXPECT_EQ(QCmdClientConfigView::objectNameFor("CmdClientConfigView.object.cmd..tarn.001"),
              "object.cmd");
    EXPECT_EQ(QCmdClientConfigView::objectNameFor("CmdClientConfigView.object.cmd"), "object.cmd");
    EXPECT_EQ(QCmdClientConfigView::objectNameFor("CmdClientConfigView"), "");
    int port = -1;
    // 70000 lies above 65535, the largest port, and "12x" catches a parser that stops at the first
    // letter and takes 12. The empty text must not pass as 0 either.
    for (const char *bad : {"abc", "", "70000", "-1", "12x"})
        EXPECT_FALSE(QCmdClientConfigView::parsePort(bad, &port)) << bad;
    // Blanks around the number are accepted and cut off.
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
    // The page exists although the host was not shown: this host embeds it when it is constructed,
    // unlike the full screen, which ties its pages to being shown.
    EXPECT_EQ(ProbePage::alive, 1);
    EXPECT_TRUE(host->hasApplyButton());
    auto empty = std::make_unique<QConfigurationSimpleView>(&client->kiv, "ConfigViewSimple.Nothing",
                                                            nullptr, nullptr, QContextData());
    // An id that names no registered view still leaves a widget in the place, without an Apply
    // bar, so callers get no null pointer.
    EXPECT_NE(empty->embeddedWidget(), nullptr);
    EXPECT_FALSE(empty->hasApplyButton());
}

// The screen against a real recorder connection: the client's own device
// "kiv" with its two pages, and a simulated recorder whose cameras name a
// configuration view each. A device chosen in the box, with the mouse or the
// keys in its popup, shows its own entries, never the client's pages.
class ConfigurationRecorderTest : public configtest::RecorderFixture
{
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        IfDeviceInfo *info = nullptr;
        ASSERT_TRUE(core->app()->deviceManager()->deviceInfo(QStringLiteral("kiv"), &info));
        kivDevice = QIfPtr<IfDeviceInfo>::adopt(info);
        kivDevice->setTitle(QStringLiteral("KIV Client"));
        kivDevice->addConfigItem(QStringLiteral("ShortcutConfigView"), QString(),
                                 QStringLiteral("Keyboard shortcuts"), QStringLiteral("keyboard"));
        kivDevice->addConfigItem(QStringLiteral("GeneralConfigView"), QString(),
                                 QStringLiteral("General settings"), QStringLiteral("config"));
        kivDevice->setConnected(true);
        // The ids that the fake view manager knows; they are those of the two entries just added,
        // so choosing one can give a real page.
        views.known = {QStringLiteral("GeneralConfigView"), QStringLiteral("ShortcutConfigView")};
        admin.setLoggedIn(true);

        // The call fills serverId, under which the device manager, the device box and the tree
        // entries know the recorder from here on.
        ASSERT_TRUE(QToolboxAddServerDialog::addServer(&kiv, nullptr, QStringLiteral("127.0.0.1"),
                                                       sim.port(), Login, Password, serverId));
        // Logged in, with the cameras described.
        const auto described = [this] {
            // Runs repeatedly while the login proceeds. The reference is a plain pointer here, so
            // it is released by hand before the result is returned. "Yard" is the second of the
            // two cameras, and its name is there once the recorder has described them.
            IfDeviceInfo *recorder = nullptr;
            if (!core->app()->deviceManager()->deviceInfo(serverId, &recorder) || !recorder)
                return false;
            const bool named = recorder->objectName(QStringLiteral("video"), 1) == "Yard";
            recorder->release();
            return named;
        };
        ASSERT_TRUE(kivtest::waitUntil(described, 20000));
    }

    void TearDown() override
    {
        // The view and the device reference must go before the base class destroys the core, to
        // which the device manager belongs.
        view.reset();
        kivDevice.clear();
        RecorderFixture::TearDown();
    }

    QStringList treeTexts() const
    {
        QStringList texts;
        // The iterator walks through the whole tree, so cameras nested below other entries are
        // found as well.
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    }
    QTreeWidget *tree() const { return view->findChild<QTreeWidget *>("configTreeWidget"); }
    QXmlComboBox *devicesBox() const { return view->findChild<QXmlComboBox *>("devicesComboBox"); }
    QLabel *noEntries() const { return view->findChild<QLabel *>("noEntriesLabel"); }

    // Chooses `device` in the box's popup as a person does.
    void choose(const QString &device, bool withMouse)
    {
        // A failed ASSERT leaves this function but not its caller, which is why the calls are
        // wrapped in ASSERT_NO_FATAL_FAILURE.
        QXmlComboBox *box = devicesBox();
        widgettest::pressKey(box, Qt::Key_F4); // opens the popup
        QTreeWidget *list = box->tree();
        ASSERT_TRUE(kivtest::waitUntil([&] { return list->isVisible(); }, 5000));
        QTreeWidgetItem *item = nullptr;
        for (QTreeWidgetItemIterator it(list); *it && !item; ++it) {
            if (static_cast<QXmlTreeWidgetItem *>(*it)->object() == device)
                item = *it;
        }
        ASSERT_NE(item, nullptr) << qPrintable(device);
        if (withMouse) {
            const QPoint at = list->visualItemRect(item).center();
            // The pointer moves onto the entry before the click, so the popup's hover handling
            // runs as well.
            widgettest::sendMouse(list->viewport(), QEvent::MouseMove, at);
            widgettest::click(list->viewport(), at);
        } else {
            // Goes one entry at a time towards the target. The direction comes from the positions
            // on screen: an entry with a larger top lies below, so Down is pressed; with no
            // current entry it begins with Down.
            while (list->currentItem() != item) {
                const QTreeWidgetItem *before = list->currentItem();
                const bool below = !before
                    || list->visualItemRect(item).top() > list->visualItemRect(before).top();
                widgettest::pressKey(list, below ? Qt::Key_Down : Qt::Key_Up);
                // Without this check a key that moves nothing would keep the loop running forever.
                ASSERT_NE(list->currentItem(), before) << "the keys do not reach the entry";
            }
            widgettest::pressKey(list, Qt::Key_Return);
        }
        ASSERT_TRUE(kivtest::waitUntil([&] { return !list->isVisible(); }, 5000));
    }

    QString serverId;
    QIfPtr<IfDeviceInfo> kivDevice;
    std::unique_ptr<QConfigurationView> view;
};

TEST_F(ConfigurationRecorderTest, AChosenRecorderShowsItsOwnEntriesNeverTheClientsPages)
{
    view = std::make_unique<QConfigurationView>(&kiv, "ConfigView", nullptr, nullptr,
                                                QContextData());
    view->resize(1062, 642);
    view->show();
    ASSERT_TRUE(kivtest::waitUntil([&] { return view->isVisible(); }, 5000));
    const QStringList kivEntries {"GeneralConfigView", "ShortcutConfigView"};
    ASSERT_EQ(devicesBox()->selectedObject(), "kiv");
    ASSERT_EQ(viewstest::entries(tree()), kivEntries);

    // Each round ends by choosing "kiv" again, so the second one starts from the same device as
    // the first.
    for (const bool withMouse : {true, false}) {
        SCOPED_TRACE(withMouse ? "mouse" : "keys");
        // Making the entry current is enough to embed its page, as a click in the tree would.
        tree()->setCurrentItem(tree()->findItems("General settings", Qt::MatchExactly).value(0));
        auto *page = qobject_cast<QViewWidget *>(view->embeddedWidget());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->viewId(), "GeneralConfigView");
        EXPECT_EQ(view->caption(), "General settings");

        ASSERT_NO_FATAL_FAILURE(choose(serverId, withMouse));
        EXPECT_EQ(devicesBox()->selectedObject(), serverId);
        const QStringList texts = treeTexts();
        EXPECT_TRUE(texts.contains("Gate")) << qPrintable(texts.join('|'));
        EXPECT_TRUE(texts.contains("Yard")) << qPrintable(texts.join('|'));
        EXPECT_FALSE(texts.contains("General settings")) << qPrintable(texts.join('|'));
        EXPECT_FALSE(texts.contains("Keyboard shortcuts")) << qPrintable(texts.join('|'));
        // The recorder's entry ids carry its server id, so an entry of another device would be
        // noticed here even under an unfamiliar title.
        for (const QString &entry : viewstest::entries(tree()))
            EXPECT_TRUE(entry.contains(serverId)) << qPrintable(entry);
        EXPECT_FALSE(noEntries()->isVisible());
        // The client's page went with its tree, and does not come back
        // when the screen is shown again.
        EXPECT_EQ(qobject_cast<QViewWidget *>(view->embeddedWidget()), nullptr);
        EXPECT_EQ(view->caption(), "");
        // Showing embeds the remembered page again, as the hide and show test relies on. This
        // would bring the client's page back if the view had kept its id after the device changed.
        view->hide();
        view->show();
        EXPECT_EQ(qobject_cast<QViewWidget *>(view->embeddedWidget()), nullptr);

        ASSERT_NO_FATAL_FAILURE(choose("kiv", withMouse));
        EXPECT_EQ(viewstest::entries(tree()), kivEntries);
    }
}

TEST_F(ConfigurationViewTest, ADeviceWithoutEntriesShowsALineSayingSo)
{
    IfDeviceInfo *other = nullptr;
    ASSERT_TRUE(devices.deviceInfo(QStringLiteral("other"), &other));
    const auto otherDevice = QIfPtr<IfDeviceInfo>::adopt(other);
    otherDevice->setTitle(QStringLiteral("Other recorder"));
    otherDevice->setConnected(true);
    client->admin.logIn(QString());
    makeView();
    view->show();
    auto *tree = view->findChild<QXmlTreeWidget *>("configTreeWidget");
    auto *box = view->findChild<QXmlComboBox *>("devicesComboBox");
    auto *line = view->findChild<QLabel *>("noEntriesLabel");
    ASSERT_TRUE(tree && box && line);
    // The box is filled from the device manager's notifications, so both devices are awaited
    // before the selection is checked.
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return viewstest::entries(box->tree()) == QStringList{"kiv", "other"}; }, 5000));
    ASSERT_EQ(box->selectedObject(), "kiv");
    EXPECT_FALSE(line->isVisible());
    view->setConfigurationWidget("ProbePage");
    ASSERT_EQ(ProbePage::alive, 1);

    // The next device by the keys of the closed box.
    box->setFocus();
    // With the popup closed a key chooses the next device at once; in the open popup, by contrast,
    // it just moves the highlight until Enter.
    widgettest::pressKey(box, Qt::Key_Down);
    EXPECT_EQ(box->selectedObject(), "other");
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "This device has no configuration entries.");
    // The old page was left to a deferred delete, which must run before alive can fall to 0.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ProbePage::alive, 0);
    EXPECT_EQ(view->caption(), "");

    widgettest::pressKey(box, Qt::Key_Up);
    EXPECT_EQ(box->selectedObject(), "kiv");
    EXPECT_NE(tree->findItem("ProbePage"), nullptr);
    EXPECT_FALSE(line->isVisible());
}

// Only a pick in the device box's popup switches the device: a click on an
// entry or Enter. Closing the popup otherwise, with Escape or a click outside,
// keeps the device and its open page, wherever the keys or the mouse moved in
// the popup meanwhile.
TEST_F(ConfigurationViewTest, OnlyAPickInTheDevicePopupSwitchesTheDevice)
{
    IfDeviceInfo *other = nullptr;
    ASSERT_TRUE(devices.deviceInfo(QStringLiteral("other"), &other));
    const auto otherDevice = QIfPtr<IfDeviceInfo>::adopt(other);
    otherDevice->setTitle(QStringLiteral("Other recorder"));
    otherDevice->setConnected(true);
    client->admin.logIn(QString());
    makeView();
    view->show();
    view->activateWindow();
    // Keys, focus and popups depend on the active window, and the window system may activate it
    // later.
    ASSERT_TRUE(kivtest::waitUntil([&] { return view->isActiveWindow(); }, 5000));
    auto *box = view->findChild<QXmlComboBox *>("devicesComboBox");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return viewstest::entries(box->tree()) == QStringList{"kiv", "other"}; }, 5000));
    ASSERT_EQ(box->selectedObject(), "kiv");
    QStringList reported;
    // Records each change the box reports. An empty list also rules out a switch to "other" and
    // back, which the final selection alone would hide.
    QObject::connect(box, &QXmlComboBox::currentItemChanged,
                     [&](const QString &object) { reported << object; });
    view->setConfigurationWidget("ProbePage");
    ASSERT_EQ(ProbePage::alive, 1);
    const QString caption = view->caption();

    QTreeWidget *list = box->tree();
    auto *configTree = view->findChild<QXmlTreeWidget *>("configTreeWidget");
    ASSERT_NE(configTree, nullptr);
    // Opens the popup from the keyboard and checks that the highlight starts on the chosen device,
    // so a highlight left from an earlier round is noticed. Its ASSERTs leave just the lambda,
    // hence the wrapping at the calls.
    const auto open = [&] {
        box->setFocus();
        widgettest::pressKey(box, Qt::Key_F4);
        ASSERT_TRUE(kivtest::waitUntil([&] { return list->isVisible(); }, 5000));
        // on the device chosen
        ASSERT_EQ(list->currentItem(), box->tree()->findItem(box->selectedObject()));
    };
    // Hovering alone must move the highlight to the entry. The returned point is in viewport
    // coordinates and serves for a click afterwards.
    const auto entry = [&](const QString &object) {
        const QPoint at = list->visualItemRect(box->tree()->findItem(object)).center();
        widgettest::sendMouse(list->viewport(), QEvent::MouseMove, at);
        EXPECT_EQ(list->currentItem(), box->tree()->findItem(object));
        return at;
    };
    // A click at a place of the configuration window outside the popup,
    // delivered at the window as the window system does.
    const auto clickOutside = [&] {
        // For a view of 1062 by 642 this is the point 1041,621, near the lower right corner and
        // away from the popup under the box.
        const QPoint at = view->rect().bottomRight() - QPoint(20, 20);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The press reports the left button as held, the release reports none, as real events
            // do.
            QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(view->mapToGlobal(at)),
                              Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            // Sent to the QWindow and not to a widget, so Qt's own popup handling sees it first
            // and closes the popup.
            QCoreApplication::sendEvent(view->windowHandle(), &event);
        }
    };

    struct Case
    {
        const char *what;
        std::function<void()> close;
    };
    const Case kept[] = {
        {"Down, Escape",
         [&] {
             widgettest::pressKey(list, Qt::Key_Down);
             // Makes sure that the key really left the first entry; otherwise Escape would have
             // nothing to undo and the case would prove nothing.
             ASSERT_NE(list->currentItem(), list->topLevelItem(0));
             widgettest::pressKey(list, Qt::Key_Escape);
         }},
        {"hovered, Escape",
         [&] {
             entry("other");
             widgettest::pressKey(list, Qt::Key_Escape);
         }},
        {"hovered, click outside",
         [&] {
             entry("other");
             clickOutside();
         }},
        {"Down, click outside",
         [&] {
             widgettest::pressKey(list, Qt::Key_Down);
             clickOutside();
         }},
    };
    for (const Case &c : kept) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(open());
        c.close();
        ASSERT_TRUE(kivtest::waitUntil([&] { return !list->isVisible(); }, 5000));
        EXPECT_EQ(box->selectedObject(), "kiv");
        EXPECT_EQ(box->currentText(), "KIV Client");
        EXPECT_TRUE(reported.isEmpty()) << qPrintable(reported.join('|'));
        // A page wrongly dropped would wait for its deferred delete and still count as alive, so
        // the deletes run first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ProbePage::alive, 1);
        EXPECT_EQ(view->caption(), caption);
        // The popup opens again on the device shown.
        ASSERT_NO_FATAL_FAILURE(open());
        widgettest::pressKey(list, Qt::Key_Escape);
        ASSERT_TRUE(kivtest::waitUntil([&] { return !list->isVisible(); }, 5000));
    }

    // A device notification refills the box while the popup is open (which
    // closes it): the device shown stays, not the one the keys reached.
    ASSERT_NO_FATAL_FAILURE(open());
    // Moves the highlight to "other" before the refill, so a box that restored the highlighted
    // entry instead of the chosen one would end on the wrong device.
    widgettest::pressKey(list, Qt::Key_Down);
    kivDevice->addConfigItem(QStringLiteral("Extra"), QString(), QStringLiteral("Extra"),
                             QStringLiteral("config"));
    // The new entry in the tree shows that the notification has been handled, so the checks below
    // see the refilled box.
    ASSERT_TRUE(kivtest::waitUntil([&] { return configTree->findItem("Extra"); }, 5000));
    if (list->isVisible())
        widgettest::pressKey(list, Qt::Key_Escape);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !list->isVisible(); }, 5000));
    EXPECT_EQ(box->selectedObject(), "kiv");
    // Just "other" is ruled out: a refill may report "kiv" again without harm. The list is cleared
    // below so that the picks that follow can be compared exactly.
    EXPECT_FALSE(reported.contains("other")) << qPrintable(reported.join('|'));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ProbePage::alive, 1);
    reported.clear();

    // Enter on the entry the keys reached switches.
    ASSERT_NO_FATAL_FAILURE(open());
    widgettest::pressKey(list, Qt::Key_Down);
    widgettest::pressKey(list, Qt::Key_Return);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !list->isVisible(); }, 5000));
    EXPECT_EQ(box->selectedObject(), "other");
    // One pick gives exactly one report, although the highlight passed through the popup before
    // it.
    EXPECT_EQ(reported, QStringList{"other"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ProbePage::alive, 0);

    // A click on an entry switches back.
    ASSERT_NO_FATAL_FAILURE(open());
    const QPoint at = entry("kiv");
    widgettest::click(list->viewport(), at);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !list->isVisible(); }, 5000));
    EXPECT_EQ(box->selectedObject(), "kiv");
    // The hover before the click adds no report of its own, so the list holds the two picks in
    // order.
    EXPECT_EQ(reported, (QStringList{"other", "kiv"}));
    EXPECT_NE(configTree->findItem("ProbePage"), nullptr);
}

} // namespace
