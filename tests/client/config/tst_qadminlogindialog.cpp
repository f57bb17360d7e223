/*
 * Tests the administrator login dialog against a real QAdminManager that counts wrong passwords
 * and imposes growing waits. The manager reads its time from the fixture's clock variable, so a
 * wait passes when a test adds to it, and the dialog notices by polling. The look tests run the
 * same dialog under both style sheets and measure whether the wait message fits its label.
 */
#include "client/config/qadminlogindialog.h"

#include "client/app/qadminmanager.h"
#include "client/app/qsettingsmanager.h"
#include "client/app/qstylesheetmanager.h"
#include "tests/client/app/fakekiv.h"
#include "tests/support/kivtest.h"
#include "tests/client/widgettest.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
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
        // The lambda reads the member at each call, so a later change of clock is seen by the
        // manager at once.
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
    // In milliseconds, the unit of QAdminManager::FirstDelayMs that the tests add to it.
    qint64 clock = 1000;
    // Constructed with the fixture, thus before SetUp gives kiv its administrator manager;
    // declared last, it is destroyed before the objects it uses.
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
    // QDialog::Rejected is 0 as well, so this shows that the dialog was not accepted; the next
    // steps, which go on using it, rely on that.
    EXPECT_EQ(dialog.result(), 0);
    // Still a wrong password, and Ok is not clicked: the edit alone has to hide the error.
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
    // Moving the clock does not enable the button by itself. The dialog has to poll once more,
    // which is why the poll interval was cut to 1 ms and the test waits.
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
    // Stops one short of the free attempts, so the label must still be hidden; the click after the
    // next check is the one that starts the wait.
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
        // The new dialog has seen no wrong password itself. It can know of the wait through the
        // shared administrator manager alone, and must agree with the first dialog without a poll.
        QAdminLoginDialog reopened{&kiv};
        auto *again = widgettest::childOrNull<QLabel>(&reopened, "waitLabel");
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(again->isHidden());
        EXPECT_EQ(again->text(), wait->text());
        EXPECT_FALSE(widgettest::childOrNull<QDialogButtonBox>(&reopened, "buttonBox")
                         ->button(QDialogButtonBox::Ok)
                         ->isEnabled());
    }
    // Counts real clicks: Enter on a dialog triggers its default button, and a disabled button
    // emits nothing, so 0 shows that the right password was not even tried.
    int clicked = 0;
    QObject::connect(ok(), &QPushButton::clicked, [&] { ++clicked; });
    password->setText("right");
    widgettest::pressKey(password, Qt::Key_Return);
    EXPECT_EQ(clicked, 0);
    EXPECT_EQ(dialog.result(), 0);

    // The steps add up to the 2000 ms wait. After 500 ms 1500 remain, shown as 2 s; after 600 more
    // 900 remain, shown as 1 s; after 899 more a single millisecond still reads 1 s, and the last
    // step ends the wait. The seconds are thus rounded up, and 0 s is not shown.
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

// What keeps `label`'s text from being read whole in `dialog`; empty when
// nothing does.
QString cutOff(const QDialog &dialog, const QLabel *label)
{
    // isVisible is also false when a parent is hidden, so the dialog has to be shown before its
    // label can pass.
    if (!label->isVisible())
        return QStringLiteral("not shown");
    // geometry() is in the coordinates of the label's parent, so the comparison holds for a label
    // placed directly in the dialog.
    const QRect inDialog = label->geometry();
    if (!dialog.rect().contains(inDialog))
        return QStringLiteral("label %1,%2 %3x%4 outside the dialog's %5x%6")
            .arg(inDialog.x()).arg(inDialog.y()).arg(inDialog.width()).arg(inDialog.height())
            .arg(dialog.width()).arg(dialog.height());
    // Wrapped text needs more height the narrower the label is; a label that kept the height of
    // one line when its text grew to two is caught here.
    if (label->height() < label->heightForWidth(label->width()))
        return QStringLiteral("label %1 px high, its text needs %2 at %3 px wide")
            .arg(label->height()).arg(label->heightForWidth(label->width())).arg(label->width());
    const QRect room = label->contentsRect();
    // Lays the text out as the label would, with its font, alignment and wrapping. A word wider
    // than the room cannot wrap and makes the result stick out sideways, which the height check
    // above does not see.
    const QRect text = label->fontMetrics().boundingRect(room, int(label->alignment()) | Qt::TextWordWrap,
                                                         label->text());
    if (!room.contains(text))
        return QStringLiteral("text %1,%2 %3x%4 beyond the label's %5,%6 %7x%8")
            .arg(text.x()).arg(text.y()).arg(text.width()).arg(text.height())
            .arg(room.x()).arg(room.y()).arg(room.width()).arg(room.height());
    return QString();
}

// Whether `label`'s text comes to be read whole in `dialog` once the posted
// layout requests have run.
void expectWhole(const QDialog &dialog, const QLabel *label)
{
    // The result of the wait is dropped on purpose: the comparison below fails with the reason as
    // its message instead of a bare false.
    kivtest::waitUntil([&] { return cutOff(dialog, label).isEmpty(); });
    EXPECT_EQ(cutOff(dialog, label).toStdString(), "") << qPrintable(label->text());
}

// In both looks the client offers (Dark, Light).
class AdminLoginDialogLookTest : public AdminLoginDialogTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        AdminLoginDialogTest::SetUp();
        ASSERT_TRUE(sheets.setStyleSheet(QLatin1String(GetParam())))
            << GetParam() << " is not beside the program";
    }
    // The style sheet belongs to the application, not to the fixture, and would otherwise stay on
    // for the tests that follow.
    void TearDown() override { qApp->setStyleSheet(QString()); }

    // The sheets the build puts beside the program.
    QStyleSheetManager sheets{qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr,
                              QStringLiteral(KIV_PROGRAM_DIR)};
};

// The wait after wrong passwords is read whole: the dialog makes room for it
// at its first size, and again whenever the text changes (the countdown, a
// longer wait).
TEST_P(AdminLoginDialogLookTest, TheWaitIsReadWhole)
{
    dialog.setWaitPoll(1);
    dialog.show();
    auto *wait = child<QLabel>("waitLabel");
    ASSERT_NE(wait, nullptr);
    child<QLineEdit>("password")->setText("wrong");
    for (int i = 0; i < QAdminManager::FreeAttempts; ++i)
        ok()->click();
    // Also in a dialog opened during the wait.
    {
        QAdminLoginDialog reopened{&kiv};
        reopened.show();
        auto *again = widgettest::child<QLabel>(&reopened, "waitLabel");
        ASSERT_NE(again, nullptr);
        expectWhole(reopened, again);
    }
    // Each further wrong password doubles the wait: 1, 2, 4, 8 and 16 s.
    for (qint64 delay = QAdminManager::FirstDelayMs; delay <= 16000; delay *= 2) {
        SCOPED_TRACE(delay);
        const QString seconds = QStringLiteral(" %1 s.").arg(delay / 1000);
        ASSERT_TRUE(kivtest::waitUntil([&] { return wait->text().endsWith(seconds); }))
            << qPrintable(wait->text());
        expectWhole(dialog, wait);
        // The 4 s wait, for example, is read at 4 s and at 3 s, then the remaining 3000 ms are
        // skipped. The 1 s wait has no shorter text to read, so it is passed in one step.
        if (delay > 1000) { // a second later
            clock += 1000;
            const QString less = QStringLiteral(" %1 s.").arg(delay / 1000 - 1);
            ASSERT_TRUE(kivtest::waitUntil([&] { return wait->text().endsWith(less); }))
                << qPrintable(wait->text());
            expectWhole(dialog, wait);
            clock += delay - 1000;
        } else {
            clock += delay;
        }
        ASSERT_TRUE(kivtest::waitUntil([&] { return ok()->isEnabled(); }));
        // The field still holds "wrong", so this click is the next wrong attempt and starts the
        // doubled wait that the following round expects.
        ok()->click();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, AdminLoginDialogLookTest, ::testing::Values("kiv", "win"),
                         [](const auto &info) {
                             // Compared as std::string, since == on two const char pointers would
                             // compare addresses. The returned name becomes the end of the test's
                             // name, where gtest allows no spaces or punctuation.
                             return std::string(info.param) == "kiv" ? "Dark" : "Light";
                         });

} // namespace
