#include "client/config/qadminlogindialog.h"

#include "client/app/qadminmanager.h"
#include "client/app/qsettingsmanager.h"
#include "tests/client/app/fakekiv.h"
#include "tests/support/kivtest.h"
#include "tests/client/widgettest.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

class AdminLoginDialogTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        settings.setSettingsPath(path());
        kiv.setSettings(&settings);
        kiv.setAdmin(&admin);
        admin.startUp(&kiv);
        admin.setPassword(QStringLiteral("right"));
        admin.setEnabled(true);
        admin.setClock([this] { return clock; });
    }

    template <class T>
    T *child(const char *name)
    {
        return widgettest::childOrNull<T>(&dialog, name);
    }
    QPushButton *ok() { return child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok); }

    QSettingsManager settings;
    FakeKiv kiv;
    QAdminManager admin;
    qint64 clock = 1000;
    QAdminLoginDialog dialog{&kiv};
};

TEST_F(AdminLoginDialogTest, WrongPasswordKeepsTheDialogOpenAndTheRightOneAccepts)
{
    EXPECT_EQ(dialog.windowTitle(), "Administrator verification");
    EXPECT_EQ(child<QLineEdit>("password")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(child<QLabel>("errorLabel")->isHidden());

    child<QLineEdit>("password")->setText("wrong");
    ok()->click();
    EXPECT_FALSE(child<QLabel>("errorLabel")->isHidden());
    EXPECT_TRUE(child<QLabel>("errorLabel")->text().contains("Wrong password ! Please try again."));
    EXPECT_EQ(dialog.result(), 0);
    child<QLineEdit>("password")->setText("righ");
    EXPECT_TRUE(child<QLabel>("errorLabel")->isHidden());
    child<QLineEdit>("password")->setText("right");
    ok()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(admin.isLoggedIn());
}

TEST_F(AdminLoginDialogTest, OkWaitsWhileFurtherAttemptsHaveToWait)
{
    child<QLineEdit>("password")->setText("wrong");
    for (int i = 0; i < QAdminManager::FreeAttempts; ++i)
        ok()->click();
    EXPECT_FALSE(ok()->isEnabled());
    ASSERT_TRUE(kivtest::waitUntil([&] { return ok()->isEnabled(); }, 20000));
    clock += QAdminManager::FirstDelayMs;
    child<QLineEdit>("password")->setText("right");
    ok()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
