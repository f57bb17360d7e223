#include "client/app/qadminmanager.h"

#include "client/app/qsettingsmanager.h"
#include "tests/client/app/fakekiv.h"
#include "tests/support/kivtest.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QSettings>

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

    QSettingsManager settings;
    FakeKiv kiv;
    QAdminManager admin;
    qint64 clock = 1000;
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

} // namespace
