/*
 * Tests the wizard that creates a recorder entry, in central and in direct mode, against a fake
 * events server. Opening it in central mode sends two commands to that server to pre-fill the
 * central server page; accepting it checks the form, builds the records and remembers some values
 * for the next wizard. Those remembered values live outside any dialog, so the fixture clears them
 * before and after each test. Where a message box is expected, a ModalDriver must exist before the
 * call that opens it, since the box would otherwise wait for input.
 */
#include "centralfakes.h"
#include "client/config/qnewdvrdialog.h"
#include "core/app/qcoreobjectmanager.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/core/fakeapp.h"
#include "tests/client/widgettest.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

using layoutview::ModalDriver;
using widgettest::child;

namespace {

class NewDvrDialogTest : public ::testing::Test
{
protected:
    NewDvrDialogTest()
    {
        // Done before anything else, so a wizard accepted in an earlier test cannot change the
        // defaults checked here.
        QNewDvrDialog::resetRemembered();
        centralfake::registerCommands(io);
        events = new centralfake::EventsServer;
        objects.registerObject(QStringLiteral("object.events.server..centralServer"), events);
        app.services.ioManager = &io;
        app.services.objectManager = &objects;
        kiv.setCore(&app);
        kiv.setLog(&log);
    }
    ~NewDvrDialogTest() override { QNewDvrDialog::resetRemembered(); }

    // Tells whether the widget itself was hidden, which holds for a dialog that is never shown.
    static bool hidden(QWidget *dialog, const char *name)
    {
        return child<QWidget>(dialog, name)->isHidden();
    }
    static QStringList items(QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    static QString text(QWidget *dialog, const char *name)
    {
        return child<QLabel>(dialog, name)->text();
    }

    // Members are destroyed in reverse order, so kiv goes first, while the log and app it points
    // to still exist, and app goes before the I/O manager and the registry.
    QIoManager io;
    QCoreObjectManager objects;
    centralfake::EventsServer *events; // owned by the object registry
    kivtest::FakeApp app;
    clientcore::RecordingLog log;
    FakeKiv kiv;
};

TEST_F(NewDvrDialogTest, CentralModeOpensWithDefaultsAndTheEventsServersValues)
{
    QNewDvrDialog dialog(&kiv, false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("DVR wizard"));
    EXPECT_EQ(dialog.pageIds(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(dialog.page(1)->title(), QStringLiteral("DVR data"));
    EXPECT_EQ(dialog.page(3)->title(), QStringLiteral("Central Server"));
    // Both commands have already run when the constructor returns, in this order.
    EXPECT_EQ(events->received,
              (QStringList{QStringLiteral("CentralGetServerInfo"), QStringLiteral("CentralGetWanAddress")}));
    EXPECT_EQ(child<QSpinBox>(&dialog, "portSpinBox")->value(), 9000);
    EXPECT_EQ(child<QSpinBox>(&dialog, "backupPortSpinBox")->value(), 4000);
    EXPECT_EQ(child<QSpinBox>(&dialog, "reportIntervalSpinBox")->value(), 60);
    EXPECT_EQ(child<QSpinBox>(&dialog, "reportIntervalSpinBox")->suffix(), QStringLiteral(" min"));
    // Comes from the events server: without a pre-fill the box shows 1234 instead, as the last
    // test checks.
    EXPECT_EQ(child<QSpinBox>(&dialog, "csPortSpinBox")->value(), 7000);
    EXPECT_EQ(child<QLineEdit>(&dialog, "csAddressLineEdit")->text(), QStringLiteral("cs.example.org"));
    EXPECT_EQ(child<QLineEdit>(&dialog, "csPasswordLineEdit")->text(), QStringLiteral("cs-secret"));
    EXPECT_EQ(child<QLineEdit>(&dialog, "csPasswordLineEdit")->echoMode(), QLineEdit::Password);
    QComboBox *type = child<QComboBox>(&dialog, "typeComboBox");
    EXPECT_EQ(items(type), (QStringList{QStringLiteral("Active"), QStringLiteral("Passive")}));
    EXPECT_EQ(type->currentIndex(), 0);
    EXPECT_TRUE(text(&dialog, "typeDescriptonLabel").startsWith(QStringLiteral("Active DVR will send")));
    for (const char *name : {"userLoginLabel", "userLoginLineEdit", "userPasswordLabel",
                             "userPasswordLineEdit"})
        EXPECT_TRUE(hidden(&dialog, name)) << name;
    EXPECT_EQ(text(&dialog, "adminLoginLabel"), QStringLiteral("Admin login:"));
}

TEST_F(NewDvrDialogTest, SwitchingTheTypeRemovesAndRestoresTheCentralServerPage)
{
    QNewDvrDialog dialog(&kiv, false);
    QComboBox *type = child<QComboBox>(&dialog, "typeComboBox");
    type->setCurrentIndex(1);
    // The page is taken out rather than disabled, so the wizard ends after page 2.
    EXPECT_EQ(dialog.pageIds(), (QList<int>{1, 2}));
    EXPECT_TRUE(text(&dialog, "typeDescriptonLabel").startsWith(QStringLiteral("Passive DVR")));
    EXPECT_FALSE(hidden(&dialog, "userLoginLineEdit"));
    EXPECT_FALSE(hidden(&dialog, "userPasswordLabel"));
    // Because isHidden() looks at the widget's own flag and not its parent's, these checks need
    // the dialog to hide each field itself; removing the page would not be enough.
    EXPECT_TRUE(hidden(&dialog, "reportIntervalSpinBox"));
    EXPECT_TRUE(hidden(&dialog, "csAddressLineEdit"));
    type->setCurrentIndex(0);
    // The page has to come back under its old id, 3, so that lookups by id keep working.
    EXPECT_EQ(dialog.pageIds(), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(hidden(&dialog, "userLoginLineEdit"));
    EXPECT_FALSE(hidden(&dialog, "reportIntervalLabel"));
    EXPECT_FALSE(hidden(&dialog, "csPasswordLineEdit"));
}

TEST_F(NewDvrDialogTest, DirectModeHasTwoPagesAndOnePassiveLogin)
{
    QNewDvrDialog dialog(&kiv, true);
    EXPECT_EQ(dialog.pageIds(), (QList<int>{1, 2}));
    // Direct mode must not ask the events server at all.
    EXPECT_TRUE(events->received.isEmpty());
    QComboBox *type = child<QComboBox>(&dialog, "typeComboBox");
    // With a single entry, index 0 means Passive here, while in central mode it means Active. The
    // type cannot be told from the index alone, and the accepted record below confirms Passive.
    EXPECT_EQ(items(type), QStringList{QStringLiteral("Passive")});
    for (const char *name : {"typeComboBox", "typeLabel", "typeDescriptonLabel", "userLoginLabel",
                             "userLoginLineEdit", "userPasswordLabel", "userPasswordLineEdit",
                             "reportIntervalSpinBox"})
        EXPECT_TRUE(hidden(&dialog, name)) << name;
    EXPECT_EQ(text(&dialog, "adminLoginLabel"), QStringLiteral("Login:"));
    EXPECT_EQ(text(&dialog, "adminPasswordLabel"), QStringLiteral("Password:"));

    child<QLineEdit>(&dialog, "addressLineEdit")->setText(QStringLiteral("10.0.0.9"));
    // The address is the one field filled in, so the remaining defaults are enough for the wizard
    // to accept.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.dvrConfig().type, QDvrType::Passive);
    EXPECT_EQ(dialog.dvrConfig().reportInterval, 0);
}

TEST_F(NewDvrDialogTest, AnEmptyAddressKeepsTheWizardOpen)
{
    QNewDvrDialog dialog(&kiv, false);
    ModalDriver driver;
    dialog.accept();
    // No step was queued for the driver, so it lists the box's text as unexpected; the list
    // doubles as proof that exactly one message appeared.
    EXPECT_EQ(driver.unexpected, QStringList{QStringLiteral("DVR address cannot be empty!")});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // An empty id shows that the refused attempt produced no record.
    EXPECT_TRUE(dialog.dvrConfig().id.isEmpty());
}

TEST_F(NewDvrDialogTest, AcceptedValuesAreRememberedWithoutPasswords)
{
    // Kept outside the block, because the first wizard is destroyed before the second one opens
    // and the two ids are compared at the end.
    QString firstId;
    {
        QNewDvrDialog dialog(&kiv, false);
        child<QLineEdit>(&dialog, "nameLineEdit")->setText(QStringLiteral("Gate"));
        child<QPlainTextEdit>(&dialog, "descriptionTextEdit")->setPlainText(QStringLiteral("<b>x</b>"));
        child<QLineEdit>(&dialog, "addressLineEdit")->setText(QStringLiteral("10.0.0.5"));
        child<QSpinBox>(&dialog, "portSpinBox")->setValue(9100);
        child<QLineEdit>(&dialog, "adminLoginLineEdit")->setText(QStringLiteral("admin"));
        child<QLineEdit>(&dialog, "adminPasswordLineEdit")->setText(QStringLiteral("a-secret"));
        child<QLineEdit>(&dialog, "userPasswordLineEdit")->setText(QStringLiteral("u-secret"));
        // Follow this value: 120 is typed, the switch to passive makes the record say 0, and the
        // next wizard starts at 60 again, so neither number is remembered.
        child<QSpinBox>(&dialog, "reportIntervalSpinBox")->setValue(120);
        child<QComboBox>(&dialog, "typeComboBox")->setCurrentIndex(1); // passive
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        const QDvrConfigData record = dialog.dvrConfig();
        firstId = record.id;
        // The prefix is followed by 32 lowercase hex digits, which is 128 bits, the length of a
        // UUID written without braces and dashes.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^tarn\\.[0-9a-f]{32}$")).match(record.id).hasMatch());
        EXPECT_EQ(record.name, QStringLiteral("Gate"));
        EXPECT_EQ(record.description, QStringLiteral("<b>x</b>"));
        EXPECT_EQ(record.type, QDvrType::Passive);
        EXPECT_EQ(record.port, 9100);
        EXPECT_EQ(record.backupPort, 4000);
        EXPECT_EQ(record.adminPassword, QStringLiteral("a-secret"));
        EXPECT_EQ(record.userPassword, QStringLiteral("u-secret"));
        EXPECT_EQ(record.reportInterval, 0); // passive, whatever the spin box shows
        EXPECT_EQ(record.wizardFlag, 1);
        // The central server values are still handed over although the passive type has removed
        // their page.
        EXPECT_EQ(dialog.centralServerConfig().address, QStringLiteral("cs.example.org"));
        EXPECT_EQ(dialog.centralServerConfig().password, QStringLiteral("cs-secret"));
    }
    QNewDvrDialog second(&kiv, false);
    // Both requests date from the first wizard; the second one sent none.
    EXPECT_EQ(events->received.size(), 2); // the central address is remembered
    EXPECT_EQ(child<QLineEdit>(&second, "nameLineEdit")->text(), QStringLiteral("Gate"));
    EXPECT_EQ(child<QLineEdit>(&second, "addressLineEdit")->text(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(child<QSpinBox>(&second, "portSpinBox")->value(), 9100);
    EXPECT_EQ(child<QLineEdit>(&second, "adminLoginLineEdit")->text(), QStringLiteral("admin"));
    EXPECT_EQ(child<QSpinBox>(&second, "reportIntervalSpinBox")->value(), 60);
    // The type is not remembered either: the first wizard ended on passive, this one starts on
    // active.
    EXPECT_EQ(child<QComboBox>(&second, "typeComboBox")->currentIndex(), 0);
    EXPECT_EQ(child<QLineEdit>(&second, "csAddressLineEdit")->text(), QStringLiteral("cs.example.org"));
    // The central password stays empty too, although its address is filled in: the remembered
    // address replaces the request that would have supplied both.
    for (const char *name : {"adminPasswordLineEdit", "userPasswordLineEdit", "csPasswordLineEdit"})
        EXPECT_TRUE(child<QLineEdit>(&second, name)->text().isEmpty()) << name;
    // Nothing is typed here; the remembered address alone satisfies the check for an empty one.
    second.accept();
    ASSERT_EQ(second.result(), QDialog::Accepted);
    EXPECT_EQ(second.dvrConfig().reportInterval, 60); // active again
    EXPECT_NE(second.dvrConfig().id, firstId);
}

TEST_F(NewDvrDialogTest, AFailingEventsServerLeavesTheCentralPageEmpty)
{
    events->succeeds = false;
    // Has to come before the dialog, whose constructor already runs the commands and so opens the
    // boxes.
    ModalDriver driver;
    QNewDvrDialog dialog(&kiv, false);
    // One box for each of the two commands: the first failure does not stop the second from being
    // sent.
    EXPECT_EQ(driver.unexpected.size(), 2); // the command dialog's error boxes
    EXPECT_TRUE(child<QLineEdit>(&dialog, "csAddressLineEdit")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(&dialog, "csPasswordLineEdit")->text().isEmpty());
}

// Without a known central-server port (a failed pre-fill, or direct mode,
// which never pre-fills) the form keeps its default port, also in the record
// it hands over.
TEST_F(NewDvrDialogTest, AnUnknownCentralServerPortKeepsTheDefault)
{
    // In the direct case the server would answer, so a default port there shows that it was not
    // asked, not that it failed.
    struct Case
    {
        const char *name;
        bool directMode;
        bool eventsServerAnswers;
    };
    for (const Case &c : {Case{"failed pre-fill", false, false}, Case{"direct mode", true, true}}) {
        SCOPED_TRACE(c.name);
        // The previous pass accepted its wizard, and what that one remembered would otherwise fill
        // this one.
        QNewDvrDialog::resetRemembered();
        events->succeeds = c.eventsServerAnswers;
        ModalDriver driver; // closes the command dialog's error boxes
        QNewDvrDialog dialog(&kiv, c.directMode);
        EXPECT_EQ(child<QSpinBox>(&dialog, "csPortSpinBox")->value(), 1234);
        child<QLineEdit>(&dialog, "addressLineEdit")->setText(QStringLiteral("10.0.0.9"));
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.centralServerConfig().port, 1234);
    }
}

} // namespace
