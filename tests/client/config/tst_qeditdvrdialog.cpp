/*
 * Checks the recorder editing dialog from two sides: which credential rows and label texts it
 * shows for a given type and mode, and what update data it hands over once accepted. Both tests
 * start from one sample record, then reach the form's widgets by object name and read or set them
 * directly, without showing the dialog. Renaming a widget in the form therefore breaks these tests
 * even when the behaviour stays the same.
 */
#include "client/config/qeditdvrdialog.h"
#include "tests/client/widgettest.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

using widgettest::child;

namespace {

// The two ports, two logins and two passwords all differ, so a value that lands in the wrong field
// shows up as a mismatch.
QDvrConfigData recorder(int type)
{
    QDvrConfigData record;
    record.id = QStringLiteral("tarn.0001");
    record.name = QStringLiteral("Gate");
    record.description = QStringLiteral("<i>north</i>");
    record.type = type;
    record.address = QStringLiteral("10.0.0.5");
    record.port = 9100;
    record.backupPort = 4100;
    record.adminLogin = QStringLiteral("admin");
    record.adminPassword = QStringLiteral("a-secret");
    record.userLogin = QStringLiteral("user");
    record.userPassword = QStringLiteral("u-secret");
    return record;
}

TEST(QEditDvrDialog, UserRowsOnlyForAPassiveRecorderWithACentralServer)
{
    struct Case
    {
        int type;
        bool directMode;
        bool userRows;
    };
    for (const Case &c : {Case{QDvrType::Active, false, false}, Case{QDvrType::Passive, false, true},
                          Case{QDvrType::Passive, true, false}}) {
        // Packs both inputs into one number for the failure trace: a type with value 1 in direct
        // mode would read 11, and in central mode 10.
        SCOPED_TRACE(c.type * 10 + c.directMode);
        QEditDvrDialog dialog(recorder(c.type), c.directMode);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog"));
        // isHidden() reports the widget's own hide flag, so it works on a dialog that was never
        // shown; isVisible() would be false for every row here.
        for (const char *name : {"userLoginLabel", "userLoginLineEdit", "userPasswordLabel",
                                 "userPasswordLineEdit"})
            EXPECT_EQ(child<QWidget>(&dialog, name)->isHidden(), !c.userRows) << name;
        EXPECT_EQ(child<QLabel>(&dialog, "adminLoginLabel")->text(),
                  c.directMode ? QStringLiteral("Login:") : QStringLiteral("Admin login:"));
        EXPECT_EQ(child<QLabel>(&dialog, "adminPasswordLabel")->text(),
                  c.directMode ? QStringLiteral("Password:") : QStringLiteral("Admin password:"));
    }
}

TEST(QEditDvrDialog, AcceptCopiesTheFormAndKeepsEmptyCredentials)
{
    QEditDvrDialog dialog(recorder(QDvrType::Passive), false);
    EXPECT_EQ(child<QLineEdit>(&dialog, "nameLineEdit")->text(), QStringLiteral("Gate"));
    EXPECT_EQ(child<QSpinBox>(&dialog, "portSpinBox")->value(), 9100);
    EXPECT_EQ(child<QSpinBox>(&dialog, "backupPortSpinBox")->value(), 4100);
    QLineEdit *adminPassword = child<QLineEdit>(&dialog, "adminPasswordLineEdit");
    EXPECT_EQ(adminPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(adminPassword->placeholderText(), QStringLiteral("Don't change ..."));

    child<QLineEdit>(&dialog, "nameLineEdit")->setText(QStringLiteral("Gate 2"));
    child<QPlainTextEdit>(&dialog, "descriptionTextEdit")->setPlainText(QStringLiteral("south"));
    child<QLineEdit>(&dialog, "addressLineEdit")->setText(QStringLiteral("10.0.0.6"));
    child<QSpinBox>(&dialog, "portSpinBox")->setValue(9200);
    child<QLineEdit>(&dialog, "adminLoginLineEdit")->setText(QStringLiteral("root"));
    // Each kind of credential is tried both ways: the admin password and user login are emptied,
    // while the admin login and user password are replaced.
    adminPassword->clear();
    child<QLineEdit>(&dialog, "userLoginLineEdit")->clear();
    child<QLineEdit>(&dialog, "userPasswordLineEdit")->setText(QStringLiteral("new-secret"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    const QDvrUpdateData data = dialog.updateData();
    EXPECT_EQ(data.id, QStringLiteral("tarn.0001"));
    EXPECT_EQ(data.name, QStringLiteral("Gate 2"));
    EXPECT_EQ(data.description, QStringLiteral("south"));
    EXPECT_EQ(data.address, QStringLiteral("10.0.0.6"));
    EXPECT_EQ(data.port, 9200);
    // Not edited above, so the record's own value has to come through.
    EXPECT_EQ(data.backupPort, 4100);
    EXPECT_EQ(data.adminLogin, QStringLiteral("root"));
    EXPECT_EQ(data.adminPassword, QStringLiteral("a-secret")); // left empty: unchanged
    EXPECT_EQ(data.userLogin, QStringLiteral("user"));
    EXPECT_EQ(data.userPassword, QStringLiteral("new-secret"));
}

} // namespace
