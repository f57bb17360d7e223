/*
 * Exercises the add-server dialog against the recorder that the base fixture provides at
 * 127.0.0.1. Some tests build the dialog directly and read its fields, status and result; others
 * open it through the toolbox's add button, where a ModalDriver must have its steps queued before
 * the click. A successful add is followed from the OK click through the polled state answer to the
 * device trees of the toolbox and the servers view. The remaining tests cover refused input,
 * refused credentials and a failed add, and check what each leaves in the dialog and in the list
 * of recorders.
 */
#include "client/app/qpluginmanager.h"
#include "client/base/servermanagerinterface.h"
#include "client/config/qserversview.h"
#include "client/config/qtoolboxaddserverdialog.h"
#include "client/layouts/qtoolboxview.h"
#include "client/views/qdevicetreewidget.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidgetitem.h"
#include "core/app/ifobjectmanager.h"
#include "core/assembly/qapp.h"
#include "core/objects/ifobjectproxy.h"
#include "tests/client/config/recorderfixture.h"
#include "tests/client/layouts/modaldriver.h"

#include <QtCore/QScopeGuard>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace {

using layoutview::ModalDriver;
using viewstest::entries;

// Adds nothing to RecorderFixture; it gives these tests a suite name of their own, while kiv,
// core, admin and sim come from the base.
class AddServerDialogTest : public configtest::RecorderFixture
{
protected:};

TEST_F(AddServerDialogTest, FormAsDesigned)
{
    QToolboxAddServerDialog dialog(&kiv);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add remote server"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(field(&dialog, QStringLiteral("port"))->text(), QStringLiteral("9000"));
    EXPECT_EQ(field(&dialog, QStringLiteral("login"))->maxLength(), 32);
    EXPECT_EQ(field(&dialog, QStringLiteral("password"))->maxLength(), 32);
    EXPECT_EQ(field(&dialog, QStringLiteral("password"))->echoMode(), QLineEdit::Password);
    // No "ServerManager" plug-in: no fixed-connection warning.
    EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("warning"))->isHidden());
    EXPECT_TRUE(dialog.serverId().isEmpty());
}

// The central-server plug-in's face, with a text set by the test.
class ServerManager : public QObject, public ServerManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(ServerManagerInterface)

public:
    // Read afresh on each text() call, so a test can change it after the plug-in has been
    // registered.
    QString managerText;
    QString text() override { return managerText; }
};

TEST_F(AddServerDialogTest, FixedConnectionWarningOnlyWithAServerManagerText)
{
    QPluginManager plugins;
    kiv.setPlugins(&plugins);
    auto *manager = new ServerManager(); // the plug-in manager owns it
    ASSERT_TRUE(plugins.addPlugin(QStringLiteral("ServerManager"), manager));
    // The text is set before each dialog is built, and the dialog is not touched afterwards, so
    // the warning has to be settled during construction. A null text must leave it hidden,
    // "Central" must not.
    for (const QString &text : {QString(), QStringLiteral("Central")}) {
        manager->managerText = text;
        QToolboxAddServerDialog dialog(&kiv);
        // isHidden() reads the label's own state. The dialog is never shown here, so isVisible()
        // would be false for both texts and prove nothing.
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("warning"))->isHidden(), text.isEmpty())
            << text.toStdString();
    }
    // The plug-in manager is a local that dies with this test, while kiv belongs to the fixture,
    // so the pointer is cleared first.
    kiv.setPlugins(nullptr);
}

TEST_F(AddServerDialogTest, IncompleteInputIsRefusedAndNothingIsSent)
{
    // Each row spoils exactly one field and keeps the others valid, so a refusal can be traced to
    // that field. Ports 0 and 65536 lie just outside the valid range 1 to 65535.
    const struct
    {
        const char *address, *port, *login, *password;
    } cases[] = {
        {"", "9000", "a", "b"},        {"127.0.0.1", "0", "a", "b"},
        {"127.0.0.1", "", "a", "b"},   {"127.0.0.1", "abc", "a", "b"},
        {"127.0.0.1", "9000", "", "b"}, {"127.0.0.1", "9000", "a", ""},
        {"127.0.0.1", "-1", "a", "b"},  {"127.0.0.1", "65536", "a", "b"},
    };
    // One dialog serves all the rows, so every refusal must also leave it open and ready for the
    // next attempt.
    QToolboxAddServerDialog dialog(&kiv);
    dialog.show();
    for (const auto &c : cases) {
        fill(&dialog, c.address, c.port, c.login, c.password);
        // The answer is queued before the click, because the message box appears while click() is
        // still running.
        ModalDriver driver;
        driver.then(ModalDriver::clickButton(QMessageBox::Ok));
        dialog.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        EXPECT_EQ(driver.seen, QStringList{"Incorrect address, port, login or password !"})
            << c.address << "|" << c.port << "|" << c.login << "|" << c.password;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.serverId().isEmpty());
    }
    // "tarn.001" is the id the recorder gets when an add succeeds, as the later tests show.
    EXPECT_FALSE(isListed(QStringLiteral("tarn.001")));
}

TEST_F(AddServerDialogTest, AddedRecorderConnectsAndShowsItsCamerasInTheToolbox)
{
    QToolboxView toolbox(&kiv, QString(), nullptr, nullptr, QContextData());
    admin.setLoggedIn(true);
    QStringList statuses;
    ModalDriver driver;
    // Runs while the click on the toolbox's add button is still in progress. A failed ASSERT in
    // here leaves only this lambda, not the test; the statuses list would then stay empty and fail
    // the comparison further down.
    driver.then([&](QWidget *window) {
        auto *dialog = qobject_cast<QToolboxAddServerDialog *>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->setPollInterval(50);
        fill(dialog, QStringLiteral("127.0.0.1"), port(), Login, Password);
        dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        // Read straight after OK, while the connection is still being made; a later state answer
        // replaces this text.
        statuses.append(status(dialog));
    });
    // On a slow machine the command dialog may show while the recorder is
    // added, and then the add-server dialog is active again: both left alone.
    driver.then([](QWidget *) {});
    driver.then([](QWidget *) {});
    toolbox.addServerButton()->click();
    EXPECT_TRUE(driver.unexpected.isEmpty()) << driver.unexpected.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(statuses, QStringList{"Connecting to 127.0.0.1. Please wait ..."});

    // Accepted: the toolbox selects the new recorder and shows its cameras.
    const QString serverId = toolbox.devicesBox()->selectedObject();
    ASSERT_EQ(serverId, QStringLiteral("tarn.001"));
    // Waits for the second camera only; the first is expected to be there by then and is checked
    // without a wait.
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return entries(toolbox.devicesWidget()).contains(camera(serverId, 1)); }, 20000));
    EXPECT_TRUE(entries(toolbox.devicesWidget()).contains(camera(serverId, 0)));
    EXPECT_TRUE(isListed(serverId));

    // The servers view lists it too and shows its cameras once chosen.
    QServersView servers(&kiv, QStringLiteral("ServersView"), nullptr, nullptr, QContextData());
    EXPECT_EQ(servers.devicesBox()->objectAt(1), serverId);
    servers.devicesBox()->setSelectedObject(serverId);
    // Compares the whole list, so an extra entry or another order fails too. No wait is needed, as
    // the toolbox has already received these cameras.
    EXPECT_EQ(entries(servers.devicesWidget()), (QStringList{camera(serverId, 0), camera(serverId, 1)}));

    // The password went to the plug-in only, never into a log.
    for (const QString &line : core->logMessages())
        EXPECT_FALSE(line.contains(Password)) << line.toStdString();
}

// Headings and entry texts of a device tree, in pre-order; entries indented.
QStringList texts(QTreeWidget *tree)
{
    // Goes two levels deep and reads column 0 only. A heading "Audio" with one child "Audio 1"
    // gives "Audio", "  Audio 1"; the indent keeps an entry from passing for a heading.
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *heading = tree->topLevelItem(i);
        out << heading->text(0);
        for (int j = 0; j < heading->childCount(); ++j)
            out << QStringLiteral("  ") + heading->child(j)->text(0);
    }
    return out;
}

// A recorder added while the side panel's servers view is already up, whose
// audio channel, second input and output come without names: both trees
// show titled headings that read on their bars in the dark look, and a name
// on every row.
TEST_F(AddServerDialogTest, AnAddedRecorderShowsHeadingsAndANameOnEveryRow)
{
    ASSERT_TRUE(viewstest::applyBuiltInStyleSheet(QStringLiteral("oem")));
    // Restores the plain look on every way out, a failed ASSERT included. Being declared before
    // the views, the guard runs after they are destroyed.
    const auto plainLook = qScopeGuard([] { viewstest::applyBuiltInStyleSheet(QString()); });
    // Bit masks for audio, inputs and outputs: 0x3 sets bits 0 and 1 and so gives two inputs, 0x1
    // gives a single object. They must be set before the recorder is added.
    sim.setObjectMasks(0x1, 0x3, 0x1);
    sim.setInputName(0, QStringLiteral("Door"));
    QServersView servers(&kiv, QStringLiteral("ServersView"), nullptr, nullptr, QContextData());
    servers.resize(260, 400);
    servers.show();
    QToolboxView toolbox(&kiv, QString(), nullptr, nullptr, QContextData());
    admin.setLoggedIn(true);
    ModalDriver driver;
    driver.then([&](QWidget *window) {
        auto *dialog = qobject_cast<QToolboxAddServerDialog *>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->setPollInterval(50);
        fill(dialog, QStringLiteral("127.0.0.1"), port(), Login, Password);
        dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    });
    driver.then([](QWidget *) {});
    driver.then([](QWidget *) {});
    toolbox.addServerButton()->click();
    ASSERT_EQ(toolbox.devicesBox()->selectedObject(), QStringLiteral("tarn.001"));

    // An object without a name shows its heading and its number counted from 1: input 0 was named
    // "Door", while input 1 has no name and becomes "Inputs 2".
    const QStringList expected {"Audio",   "  Audio 1", "Inputs", "  Door", "  Inputs 2",
                                "Outputs", "  Outputs 1", "Video", "  Gate", "  Yard"};
    for (QTreeWidget *tree : {static_cast<QTreeWidget *>(toolbox.devicesWidget()),
                              static_cast<QTreeWidget *>(servers.devicesWidget())}) {
        // Entries may arrive one by one, so the wait is for the complete list; a partly filled
        // tree only prolongs it.
        EXPECT_TRUE(kivtest::waitUntil([&] { return texts(tree) == expected; }, 20000))
            << tree->window()->objectName().toStdString() << ": "
            << texts(tree).join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            EXPECT_GE(viewstest::textContrast(tree, tree->topLevelItem(i)), 3.0)
                << tree->window()->objectName().toStdString() << ": "
                << tree->topLevelItem(i)->text(0).toStdString();
    }
}

TEST_F(AddServerDialogTest, ConnectedComesFromTheStateAnswer)
{
    QToolboxAddServerDialog dialog(&kiv);
    dialog.setPollInterval(50);
    dialog.show();
    fill(&dialog, QStringLiteral("127.0.0.1"), port(), Login, Password);
    dialog.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    // The id is set as soon as the add succeeds, before the recorder has answered; acceptance
    // comes later, from polling.
    ASSERT_FALSE(dialog.serverId().isEmpty());
    // A dialog's result starts at 0, which equals Rejected, so only Accepted shows that something
    // happened.
    EXPECT_TRUE(kivtest::waitUntil([&] { return dialog.result() == QDialog::Accepted; }, 20000));
    EXPECT_EQ(status(&dialog), QStringLiteral("Connected !"));
    EXPECT_FALSE(dialog.isVisible());
    // The password is never shown again: only its own field holds it, masked.
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
        if (edit->text() == Password) {
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        }
    }
    for (QLabel *label : dialog.findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(Password));
}

TEST_F(AddServerDialogTest, WrongCredentialsShowTheStateAndCancelRemovesTheRecorder)
{
    QToolboxAddServerDialog dialog(&kiv);
    dialog.setPollInterval(50);
    dialog.show();
    fill(&dialog, QStringLiteral("127.0.0.1"), port(), Login, QStringLiteral("wrong"));
    dialog.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    // Kept as a copy, because cancelling empties the dialog's own id and the last check still
    // needs it.
    const QString serverId = dialog.serverId();
    ASSERT_EQ(serverId, QStringLiteral("tarn.001"));

    // The refused login keeps the dialog open with the recorder's answer,
    // although the device object is there.
    EXPECT_TRUE(kivtest::waitUntil(
        [&] { return status(&dialog) == QStringLiteral("Access denied"); }, 20000))
        << status(&dialog).toStdString();
    QIfPtr<IfObjectProxy> device;
    ASSERT_TRUE(core->app()->objectManager()->queryObject(
        serverId, IfObjectProxy::IID, reinterpret_cast<void **>(device.put())));
    EXPECT_TRUE(device->isConnected());
    // At a poll interval of 50 this leaves room for about six more polls, any of which could
    // wrongly accept the connected device.
    kivtest::pumpFor(300);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(isListed(serverId));

    dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.serverId().isEmpty());
    EXPECT_FALSE(isListed(serverId));
}

TEST_F(AddServerDialogTest, AFailedAddRejectsTheDialog)
{
    // Without the profile the plug-in's connection manager is gone.
    core->disconnectProfile();
    QToolboxAddServerDialog dialog(&kiv);
    dialog.show();
    fill(&dialog, QStringLiteral("127.0.0.1"), port(), Login, Password);
    ModalDriver driver;
    driver.then(ModalDriver::clickButton(QMessageBox::Ok));
    // The fields are all valid, so the click gets past the input check and reaches the add itself.
    // Unlike incomplete input, this failure closes the dialog.
    dialog.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    EXPECT_EQ(driver.seen, QStringList{"Adding new server failed !"});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // An open dialog also reports Rejected, so it is this check that shows it has closed.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.serverId().isEmpty());
}

} // namespace

#include "tst_qtoolboxaddserverdialog.moc"
