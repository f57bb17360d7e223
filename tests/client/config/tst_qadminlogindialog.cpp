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
    dialog.setWaitPoll(1);
    clock += QAdminManager::FirstDelayMs;
    ASSERT_TRUE(kivtest::waitUntil([&] { return ok()->isEnabled(); }, 20000));
    child<QLineEdit>("password")->setText("right");
    ok()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The wait after wrong passwords is said with its seconds, counted down by
// the administrator manager's clock; the line goes when attempts may run
// again. Meanwhile Enter does nothing, and a dialog opened during the wait
// says it at once.
TEST_F(AdminLoginDialogTest, SaysThatAttemptsWaitAndForHowLong)
{
    dialog.setWaitPoll(1);
    dialog.show();
    auto *wait = child<QLabel>("waitLabel");
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->isHidden());
    auto *password = child<QLineEdit>("password");
    password->setText("wrong");
    for (int i = 0; i < QAdminManager::FreeAttempts - 1; ++i)
        ok()->click();
    EXPECT_TRUE(wait->isHidden());
    ok()->click();
    EXPECT_FALSE(wait->isHidden());
    EXPECT_EQ(wait->text(), "Too many wrong passwords: the next attempt can be made in 1 s.");
    clock += QAdminManager::FirstDelayMs;
    ASSERT_TRUE(kivtest::waitUntil([&] { return wait->isHidden() && ok()->isEnabled(); }));

    ok()->click(); // the sixth doubles the wait
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_TRUE(wait->text().endsWith(" 2 s.")) << qPrintable(wait->text());
    {
        QAdminLoginDialog reopened{&kiv};
        auto *again = widgettest::childOrNull<QLabel>(&reopened, "waitLabel");
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(again->isHidden());
        EXPECT_EQ(again->text(), wait->text());
        EXPECT_FALSE(widgettest::childOrNull<QDialogButtonBox>(&reopened, "buttonBox")
                         ->button(QDialogButtonBox::Ok)
                         ->isEnabled());
    }
    int clicked = 0;
    QObject::connect(ok(), &QPushButton::clicked, [&] { ++clicked; });
    password->setText("right");
    widgettest::pressKey(password, Qt::Key_Return);
    EXPECT_EQ(clicked, 0);
    EXPECT_EQ(dialog.result(), 0);

    const struct
    {
        qint64 step;
        QString shown; // empty: the wait is over
    } steps[] = {{500, " 2 s."}, {600, " 1 s."}, {899, " 1 s."}, {1, QString()}};
    for (const auto &step : steps) {
        clock += step.step;
        SCOPED_TRACE(clock);
        if (step.shown.isEmpty()) {
            ASSERT_TRUE(kivtest::waitUntil([&] { return wait->isHidden() && ok()->isEnabled(); }));
        } else {
            ASSERT_TRUE(kivtest::waitUntil([&] { return wait->text().endsWith(step.shown); }))
                << qPrintable(wait->text());
            EXPECT_FALSE(wait->isHidden());
            EXPECT_FALSE(ok()->isEnabled());
        }
    }
    widgettest::pressKey(password, Qt::Key_Return);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(admin.isLoggedIn());
}

} // namespace
