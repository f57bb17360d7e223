#include "client/app/qadminmanager.h"

#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace {
const QString LoginInfoGroup = QStringLiteral("loginInfo");
const QString KeyPassword = QStringLiteral("password");
const QString KeyEnabled = QStringLiteral("enabled");
const QByteArray Scheme = QByteArrayLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int DigestBytes = 32;
// Bounds on a stored iteration count: a damaged file must not make a login
// take minutes.
constexpr int MinIterations = 1000;
constexpr int MaxIterations = 10000000;

QByteArray pbkdf2(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray text = password.toUtf8();
    QByteArray out(DigestBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(text.constData(), int(text.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), DigestBytes,
                                     reinterpret_cast<unsigned char *>(out.data()));
    return ok == 1 ? out : QByteArray();
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

qint64 steadyMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    // Never 0, so that a fresh manager's retry time lies in the past.
    return timer.elapsed() + 1;
}
} // namespace

QAdminManager::QAdminManager(QObject *parent) : QObject(parent) {}

void QAdminManager::startUp(KivInterface *app)
{
    m_app = app;
    load();
}

QByteArray QAdminManager::legacyDigest(const QString &password)
{
    return QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5);
}

QByteArray QAdminManager::hashPassword(const QString &password, const QByteArray &salt,
                                       int iterations)
{
    const QByteArray digest = pbkdf2(password, salt, iterations);
    if (digest.isEmpty())
        return {};
    return '$' + Scheme + '$' + QByteArray::number(iterations) + '$' + salt.toBase64() + '$'
           + digest.toBase64();
}

bool QAdminManager::verifyPassword(const QByteArray &stored, const QString &password, bool *legacy)
{
    if (legacy)
        *legacy = false;
    if (stored.startsWith('$' + Scheme + '$')) {
        const QList<QByteArray> parts = stored.split('$');
        // "", scheme, iterations, salt, digest
        if (parts.size() != 5)
            return false;
        bool ok = false;
        const int iterations = parts[2].toInt(&ok);
        if (!ok || iterations < MinIterations || iterations > MaxIterations)
            return false;
        const QByteArray salt = QByteArray::fromBase64(parts[3]);
        const QByteArray expected = QByteArray::fromBase64(parts[4]);
        if (salt.isEmpty() || expected.size() != DigestBytes)
            return false;
        return sameBytes(pbkdf2(password, salt, iterations), expected);
    }
    if (stored.size() != 16)
        return false;
    if (legacy)
        *legacy = true;
    // The older digest turned every character outside Latin-1 into "?": such
    // a password would match others, so it is not accepted against it.
    const QString latin = QString::fromLatin1(password.toLatin1());
    if (latin != password)
        return false;
    return sameBytes(legacyDigest(password), stored);
}

void QAdminManager::setAdminModeEnabled(bool allowed)
{
    m_allowed = allowed;
    if (!allowed)
        logOut();
}

void QAdminManager::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    save();
}

void QAdminManager::setPassword(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        return; // no randomness: keep the old password rather than a weak one
    const QByteArray stored = hashPassword(password, salt, DefaultIterations);
    if (stored.isEmpty())
        return;
    m_password = stored;
    save();
}

qint64 QAdminManager::now() const
{
    return m_clock ? m_clock() : steadyMs();
}

qint64 QAdminManager::retryDelay() const
{
    return std::max<qint64>(0, m_retryAt - now());
}

bool QAdminManager::checkPassword(const QString &password)
{
    if (m_failures >= FreeAttempts && now() < m_retryAt)
        return false; // still waiting: the password is not even looked at
    bool legacy = false;
    if (!verifyPassword(m_password, password, &legacy)) {
        ++m_failures;
        if (m_failures >= FreeAttempts) {
            const int steps = std::min(m_failures - FreeAttempts, 16);
            m_retryAt = now() + std::min(MaxDelayMs, FirstDelayMs << steps);
        }
        return false;
    }
    m_failures = 0;
    m_retryAt = 0;
    if (legacy)
        setPassword(password); // replace the unsalted value by the new form
    return true;
}

bool QAdminManager::logIn(const QString &password)
{
    if (m_loggedIn || !m_allowed)
        return true;
    // Without a stored digest nothing matches: protection stays closed.
    if (m_enabled && !checkPassword(password))
        return false;
    m_loggedIn = true;
    emit loginChanged(true);
    return true;
}

void QAdminManager::logOut()
{
    if (!m_loggedIn)
        return;
    m_loggedIn = false;
    emit loginChanged(false);
}

bool QAdminManager::logInWithDialog(QWidget *parent)
{
    if (m_loggedIn)
        return true;
    if (m_enabled)
        return m_loginDialog ? m_loginDialog(m_app, parent) : false;
    return logIn(QString());
}

void QAdminManager::logInWithoutPassword()
{
    if (m_loggedIn)
        return;
    m_loggedIn = true;
    emit loginChanged(true);
}

std::unique_ptr<LocalSettingsInterface> QAdminManager::loginSettings() const
{
    SettingsManagerInterface *manager = m_app ? m_app->settings() : nullptr;
    return std::unique_ptr<LocalSettingsInterface>(
        manager ? manager->localSettings(LoginInfoGroup) : nullptr);
}

void QAdminManager::load()
{
    const std::unique_ptr<LocalSettingsInterface> settings = loginSettings();
    if (!settings)
        return;
    m_enabled = settings->value(KeyEnabled, false).toBool();
    m_password = settings->value(KeyPassword).toByteArray();
}

void QAdminManager::save()
{
    const std::unique_ptr<LocalSettingsInterface> settings = loginSettings();
    if (!settings)
        return;
    settings->setValue(KeyEnabled, m_enabled);
    settings->setValue(KeyPassword, m_password);
}
