#include "client/app/qadminmanager.h"

#include "client/app/qsettingsmanager.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/app/fakekiv.h"
#include "tests/support/kivtest.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QSettings>

#include <limits>
#include <memory>

namespace {

// The administrator password: salted slow digest, the older MD5 form taken
// once, and the wait after repeated wrong passwords.
class AdminPasswordTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        settings.setSettingsPath(path());
        kiv.setSettings(&settings);
        kiv.setLog(&log);
        admin.startUp(&kiv);
        admin.setClock([this] { return clock; });
    }

    QString storedPassword()
    {
        QSettings file(path() + "/kiv.ini", QSettings::IniFormat);
        return QString::fromLatin1(file.value("loginInfo/password").toByteArray());
    }

    void storeRaw(const QByteArray &value)
    {
        {
            QSettings file(path() + "/kiv.ini", QSettings::IniFormat);
            file.setValue("loginInfo/password", value);
            file.setValue("loginInfo/enabled", true);
        }
    }

    // A manager of a restarted program: same file, same clock.
    std::unique_ptr<QAdminManager> restarted()
    {
        auto next = std::make_unique<QAdminManager>();
        next->setClock([this] { return clock; });
        next->startUp(&kiv);
        return next;
    }

    QSettingsManager settings;
    clientcore::RecordingLog log;
    FakeKiv kiv;
    QAdminManager admin;
    qint64 clock = 1765700000000; // wall-clock milliseconds
};

TEST_F(AdminPasswordTest, StoresASaltedDigestThatNoTwoInstallsShare)
{
    admin.setPassword(QStringLiteral("Sesame-42"));
    admin.setEnabled(true);
    const QString first = storedPassword();
    const QStringList parts = first.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 5) << first.toStdString();
    EXPECT_EQ(parts[1], "pbkdf2-sha256");
    EXPECT_EQ(parts[2].toInt(), QAdminManager::DefaultIterations);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[4].toLatin1()).size(), 32);

    // The same password again gets a new salt, so a new stored value.
    admin.setPassword(QStringLiteral("Sesame-42"));
    EXPECT_NE(storedPassword(), first);

    QFile raw(path() + "/kiv.ini");
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("Sesame"));
}

TEST_F(AdminPasswordTest, DistinguishesPasswordsOutsideLatin1)
{
    // Once every such letter became "?": these two were the same password.
    const QString first = QStringLiteral("пароль");
    const QString second = QStringLiteral("секрет");
    admin.setPassword(first);
    admin.setEnabled(true);
    EXPECT_FALSE(admin.logIn(second));
    EXPECT_FALSE(admin.logIn(QStringLiteral("??????")));
    EXPECT_TRUE(admin.logIn(first));
}

TEST_F(AdminPasswordTest, OlderDigestAdmitsOnceThenIsReplaced)
{
    storeRaw(QCryptographicHash::hash("old-secret", QCryptographicHash::Md5));
    QAdminManager reader;
    reader.startUp(&kiv);
    ASSERT_TRUE(reader.isEnabled());
    EXPECT_FALSE(reader.logIn(QStringLiteral("wrong")));
    EXPECT_TRUE(reader.logIn(QStringLiteral("old-secret")));
    EXPECT_TRUE(storedPassword().startsWith("$pbkdf2-sha256$"));

    // The new form keeps admitting the same password.
    QAdminManager next;
    next.startUp(&kiv);
    EXPECT_TRUE(next.logIn(QStringLiteral("old-secret")));
}

TEST_F(AdminPasswordTest, OlderDigestRefusesTextItCouldNotTellApart)
{
    // MD5 of "??????" is what any six letters outside Latin-1 used to give.
    storeRaw(QCryptographicHash::hash("??????", QCryptographicHash::Md5));
    QAdminManager reader;
    reader.startUp(&kiv);
    EXPECT_FALSE(reader.logIn(QStringLiteral("секрет")));
    EXPECT_TRUE(reader.logIn(QStringLiteral("??????")));
}

TEST_F(AdminPasswordTest, DamagedStoredValuesAdmitNobody)
{
    const QByteArray cases[] = {
        "$pbkdf2-sha256$200000$c2FsdA==",                   // a part missing
        "$pbkdf2-sha256$abc$c2FsdA==$AAAA",                 // no count
        "$pbkdf2-sha256$999999999$c2FsdHNhbHRzYWx0$" + QByteArray(44, 'A'), // count out of bounds
        "$pbkdf2-sha256$200000$$" + QByteArray(44, 'A'),     // no salt
        "short",
    };
    for (const QByteArray &value : cases) {
        EXPECT_FALSE(QAdminManager::verifyPassword(value, QString(), nullptr)) << value.constData();
        EXPECT_FALSE(QAdminManager::verifyPassword(value, QStringLiteral("short"), nullptr))
            << value.constData();
    }
}

TEST_F(AdminPasswordTest, RepeatedWrongPasswordsMakeFurtherAttemptsWait)
{
    admin.setPassword(QStringLiteral("right"));
    admin.setEnabled(true);
    for (int i = 0; i < QAdminManager::FreeAttempts - 1; ++i) {
        EXPECT_FALSE(admin.logIn(QStringLiteral("wrong")));
        EXPECT_EQ(admin.retryDelay(), 0) << i;
    }
    EXPECT_FALSE(admin.logIn(QStringLiteral("wrong"))); // the fifth
    EXPECT_EQ(admin.retryDelay(), QAdminManager::FirstDelayMs);

    // While waiting even the right password is refused.
    EXPECT_FALSE(admin.logIn(QStringLiteral("right")));
    EXPECT_FALSE(admin.isLoggedIn());

    // Each further wrong password doubles the wait, up to the limit.
    clock += QAdminManager::FirstDelayMs;
    EXPECT_FALSE(admin.logIn(QStringLiteral("wrong")));
    EXPECT_EQ(admin.retryDelay(), 2 * QAdminManager::FirstDelayMs);
    for (int i = 0; i < 12; ++i) {
        clock += admin.retryDelay();
        EXPECT_FALSE(admin.logIn(QStringLiteral("wrong")));
    }
    EXPECT_EQ(admin.retryDelay(), QAdminManager::MaxDelayMs);

    // After the wait the right password enters and clears the count.
    clock += admin.retryDelay();
    EXPECT_TRUE(admin.logIn(QStringLiteral("right")));
    admin.logOut();
    EXPECT_FALSE(admin.logIn(QStringLiteral("wrong")));
    EXPECT_EQ(admin.retryDelay(), 0);
}

// The count of wrong passwords and the time of the last one are kept, so a
// restart gives no fresh attempts; a clock set back does not lengthen the wait.
TEST_F(AdminPasswordTest, TheWaitSurvivesARestart)
{
    admin.setPassword(QStringLiteral("right"));
    admin.setEnabled(true);
    for (int i = 0; i < QAdminManager::FreeAttempts; ++i)
        EXPECT_FALSE(admin.logIn(QStringLiteral("wrong")));
    clock += 300;

    auto next = restarted();
    EXPECT_EQ(next->retryDelay(), QAdminManager::FirstDelayMs - 300);
    EXPECT_FALSE(next->logIn(QStringLiteral("right")));
    clock += next->retryDelay();
    EXPECT_FALSE(next->logIn(QStringLiteral("wrong"))); // the sixth doubles the wait
    EXPECT_EQ(next->retryDelay(), 2 * QAdminManager::FirstDelayMs);

    clock -= 3600 * 1000; // the clock was set back an hour
    auto back = restarted();
    EXPECT_EQ(back->retryDelay(), 2 * QAdminManager::FirstDelayMs);
    EXPECT_FALSE(back->logIn(QStringLiteral("right")));
    clock += back->retryDelay();
    EXPECT_TRUE(back->logIn(QStringLiteral("right")));

    // The success cleared the stored count: five free attempts again.
    auto cleared = restarted();
    for (int i = 0; i < QAdminManager::FreeAttempts - 1; ++i)
        EXPECT_FALSE(cleared->logIn(QStringLiteral("wrong")));
    EXPECT_EQ(cleared->retryDelay(), 0);
}

// A stored iteration count outside the range admits nobody (one check must
// not block the program for seconds), and the log says why.
TEST_F(AdminPasswordTest, StoredIterationCountsOutsideTheRangeAreRefusedAndLogged)
{
    const QByteArray salt = QByteArrayLiteral("0123456789abcdef");
    const QByteArray tail = '$' + salt.toBase64() + '$' + QByteArray(44, 'A');
    const struct
    {
        QByteArray count;
        bool refused;
    } cases[] = {
        {"999", true},
        {"1000", false},
        {"1000001", false}, // accepted by earlier versions
        {"10000000", false},
        {"10000001", true},
        {"99999999999", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count.constData());
        storeRaw("$pbkdf2-sha256$" + c.count + tail);
        const qsizetype before = log.texts().size();
        restarted();
        const QStringList lines = log.texts().mid(before);
        if (c.refused) {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines[0].contains(QStringLiteral("iteration count \"%1\" is outside")
                                              .arg(QString::fromLatin1(c.count))))
                << lines[0].toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        }
    }

    // A true digest with too few iterations admits nobody either.
    const QByteArray weak = QAdminManager::hashPassword(QStringLiteral("pw"), salt, 999);
    ASSERT_FALSE(weak.isEmpty());
    EXPECT_FALSE(QAdminManager::verifyPassword(weak, QStringLiteral("pw"), nullptr));
    const QByteArray least =
        QAdminManager::hashPassword(QStringLiteral("pw"), salt, QAdminManager::MinIterations);
    EXPECT_TRUE(QAdminManager::verifyPassword(least, QStringLiteral("pw"), nullptr));
}

// The time of the last wrong password comes from a file and the clock: any
// value must neither overflow the wait nor lock the administrator out for
// good. A stored time no clock could have given counts as no recent failure
// (the count stays: the next wrong password waits again) and is logged.
TEST_F(AdminPasswordTest, ImplausibleFailureTimesLockNobodyOut)
{
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    // The cheapest digest allowed keeps the wrong attempts quick.
    storeRaw(QAdminManager::hashPassword(QStringLiteral("right"), "0123456789abcdef",
                                         QAdminManager::MinIterations));
    const struct
    {
        qint64 stored;
        bool ignored;
    } cases[] = {
        {Min, true},
        {Min + 1, true},
        {-1, true},
        {1, true},                                                 // 1970
        {QAdminManager::EarliestFailureMs - 1, true},
        {clock + QAdminManager::FailureSkewMs + 1, true},          // well ahead
        {Max, true},
        {clock - 200, false},                                      // a real one: still waits
        {clock + 1000, false},                                     // clock set back a little
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        {
            QSettings file(path() + "/kiv.ini", QSettings::IniFormat);
            file.setValue("loginInfo/failures", QAdminManager::FreeAttempts + 2);
            file.setValue("loginInfo/lastFailure", c.stored);
        }
        const qsizetype before = log.texts().size();
        auto next = restarted();
        const QStringList lines = log.texts().mid(before);
        const qint64 delay = 4 * QAdminManager::FirstDelayMs;
        if (c.ignored) {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines[0].contains(QStringLiteral("not plausible"))) << qPrintable(lines[0]);
            EXPECT_EQ(next->retryDelay(), 0);
            EXPECT_FALSE(next->logIn(QStringLiteral("wrong")));
            EXPECT_EQ(next->retryDelay(), 2 * delay);
        } else {
            EXPECT_TRUE(lines.isEmpty()) << qPrintable(lines.join('\n'));
            EXPECT_EQ(next->retryDelay(), c.stored < clock ? delay - 200 : delay);
        }
    }

    // A clock that jumps between the ends of its range in one run.
    auto next = restarted();
    clock = Min;
    EXPECT_FALSE(next->logIn(QStringLiteral("right")));
    EXPECT_EQ(next->retryDelay(), 4 * QAdminManager::FirstDelayMs);
    clock = Max;
    EXPECT_EQ(next->retryDelay(), 0);
    EXPECT_TRUE(next->logIn(QStringLiteral("right")));
}

} // namespace
