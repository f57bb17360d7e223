/*
 * Decides whether administrator mode may be entered, and keeps the password digest and the record
 * of wrong attempts in the local settings. startUp comes first, since loading and saving do
 * nothing without the application interface. A login passes through logIn to checkPassword, which
 * first asks retryDelay whether an attempt may run and then lets verifyPassword compare digests.
 * The outcome updates the failure count and time, which are saved at once and feed the next delay.
 * Changes of the login state are announced through loginChanged.
 */
#include "client/app/qadminmanager.h"

#include "client/base/apploginterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QtNumeric>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {
const QString LoginInfoGroup = QStringLiteral("loginInfo");
const QString KeyPassword = QStringLiteral("password");
const QString KeyEnabled = QStringLiteral("enabled");
const QString KeyFailures = QStringLiteral("failures");
const QString KeyLastFailure = QStringLiteral("lastFailure");
const QByteArray Scheme = QByteArrayLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int DigestBytes = 32;

// Empty on failure. An empty result can't match in verifyPassword, because the expected digest
// must have 32 bytes and sameBytes compares sizes first.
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
    // The size test comes first so that the comparison never reads past the shorter array.
    // CRYPTO_memcmp takes the same time wherever the first difference lies, unlike ==.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// The parts of a stored value in the salted form ("", scheme, iterations,
// salt, digest); empty for any other value.
QList<QByteArray> schemeParts(const QByteArray &stored)
{
    if (!stored.startsWith('$' + Scheme + '$'))
        return {};
    QList<QByteArray> parts = stored.split('$');
    // The leading "$" yields an empty first part, so a whole value splits into five; base-64 text
    // contains no "$" that could add more.
    if (parts.size() != 5)
        return {};
    return parts;
}

// Takes 64 bits so that load can also judge counts too large for an int.
bool saneIterations(qint64 iterations)
{
    return iterations >= QAdminManager::MinIterations && iterations <= QAdminManager::MaxIterations;
}

// The wait after `failures` wrong passwords in a row.
qint64 delayAfter(int failures)
{
    if (failures < QAdminManager::FreeAttempts)
        return 0;
    // Five failures give 1000 << 0 = 1000 ms, seven give 4000 ms, and eleven give 64000 ms, cut to
    // 60000. Capping the steps at 16 keeps the shift valid for any failure count.
    const int steps = std::min(failures - QAdminManager::FreeAttempts, 16);
    return std::min(QAdminManager::MaxDelayMs, QAdminManager::FirstDelayMs << steps);
}
} // namespace

QAdminManager::QAdminManager(QObject *parent) : QObject(parent) {}

void QAdminManager::startUp(KivInterface *app)
{
    // Set before load, which reaches the settings and the log through it.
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
    // The prefix alone settles the form: a damaged salted value is refused here and never tried as
    // an older digest.
    if (stored.startsWith('$' + Scheme + '$')) {
        const QList<QByteArray> parts = schemeParts(stored);
        if (parts.isEmpty())
            return false;
        bool ok = false;
        // A count that doesn't fit an int clears ok and is refused like one out of range.
        const int iterations = parts[2].toInt(&ok);
        if (!ok || !saneIterations(iterations))
            return false;
        const QByteArray salt = QByteArray::fromBase64(parts[3]);
        const QByteArray expected = QByteArray::fromBase64(parts[4]);
        if (salt.isEmpty() || expected.size() != DigestBytes)
            return false;
        return sameBytes(pbkdf2(password, salt, iterations), expected);
    }
    // A raw MD5 digest has 16 bytes. An empty value, as before any password was set, ends here too
    // and admits nothing.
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
    // Withdrawing the mode also ends a running login, with its signal.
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
    // The new value is complete before m_password changes, so a failed digest leaves the old
    // password in force.
    const QByteArray stored = hashPassword(password, salt, DefaultIterations);
    if (stored.isEmpty())
        return;
    m_password = stored;
    save();
}

qint64 QAdminManager::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

qint64 QAdminManager::retryDelay()
{
    // Run first, so that a time ahead of the clock is pulled back once and the wait can then run
    // down on later calls.
    followClockSetBack();
    const qint64 delay = delayAfter(m_failures);
    if (delay == 0)
        return 0;
    // Bounded by the delay itself: a clock set back (or a stored time in the
    // future) must not lock the administrator out for longer. The times may
    // be anything a clock or a file gives, so the difference may not fit.
    const qint64 at = now();
    if (m_lastFailure >= at)
        return delay;
    qint64 elapsed = 0;
    // The last failure lies before now here, so an overflow means a huge gap and the wait is over.
    // With six failures the delay is 2000 ms; 500 ms after the last one, 1500 remain.
    if (qSubOverflow(at, m_lastFailure, &elapsed) || elapsed >= delay)
        return 0;
    return delay - elapsed;
}

void QAdminManager::followClockSetBack()
{
    // The wait runs from now instead of from a time that lies ahead.
    const qint64 at = now();
    if (m_lastFailure > at)
        m_lastFailure = at;
}

bool QAdminManager::checkPassword(const QString &password)
{
    if (retryDelay() > 0)
        return false; // still waiting: the password is not even looked at
    bool legacy = false;
    if (!verifyPassword(m_password, password, &legacy)) {
        // Stops at the largest int instead of overflowing; the delay has long reached its maximum
        // by then.
        if (m_failures < std::numeric_limits<int>::max())
            ++m_failures;
        // Read again after the slow digest, so the wait starts when the attempt ended, not when it
        // began.
        m_lastFailure = now();
        saveFailures();
        return false;
    }
    // With no failures on record there is nothing to clear, and the settings are not written.
    if (m_failures != 0) {
        m_failures = 0;
        m_lastFailure = 0;
        saveFailures();
    }
    // Only possible here, where the plain password is at hand and known to match. Should
    // setPassword fail, the old value stays and the login still succeeds.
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
    // Set before the signal, so that slots asking isLoggedIn already see the new state; logOut
    // keeps the same order.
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
    // With protection on, the dialog's answer is the result. With it off, logIn never looks at the
    // password, so an empty one will do.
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

// The caller owns the returned settings object; each load or save fetches its own and drops it at
// the end.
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
    // A negative stored count is taken as none.
    m_failures = std::max(0, settings->value(KeyFailures, 0).toInt());
    m_lastFailure = settings->value(KeyLastFailure, 0).toLongLong();
    // A time no clock of this program could have stored (a damaged or edited
    // file) must not lock the administrator out: no recent failure then.
    qint64 latest = 0;
    // Near the end of the 64-bit range the sum would overflow, so the limit becomes the largest
    // value.
    if (qAddOverflow(now(), FailureSkewMs, &latest))
        latest = std::numeric_limits<qint64>::max();
    // Zero stands for no failure and passes without a log line. A time two hours ahead is dropped,
    // while one 30 minutes ahead is within the skew and is moved back to now by followClockSetBack
    // below.
    if (m_lastFailure != 0 && (m_lastFailure < EarliestFailureMs || m_lastFailure > latest)) {
        if (m_app->log())
            m_app->log()->write(
                QStringLiteral("Administrator password: the stored time of the last wrong "
                               "password (%1) is not plausible; it is ignored")
                    .arg(m_lastFailure));
        // Only the time is dropped. The count stays, so the next wrong password brings the delay
        // that the whole row has earned.
        m_lastFailure = 0;
    }
    followClockSetBack();

    const QList<QByteArray> parts = schemeParts(m_password);
    bool ok = false;
    const qint64 iterations = parts.isEmpty() ? 0 : parts[2].toLongLong(&ok);
    // Only reported here; the value stays as it is, and verifyPassword refuses it on each attempt.
    // The quoted count is cut to 20 characters to keep a damaged value from flooding the log.
    if (!parts.isEmpty() && (!ok || !saneIterations(iterations)) && m_app->log()) {
        m_app->log()->write(
            QStringLiteral("Administrator password: the stored iteration count \"%1\" is outside "
                           "%2..%3; no password is accepted until a new one is set")
                .arg(QString::fromLatin1(parts[2].left(20)), QString::number(MinIterations),
                     QString::number(MaxIterations)));
    }
}

void QAdminManager::save()
{
    const std::unique_ptr<LocalSettingsInterface> settings = loginSettings();
    if (!settings)
        return;
    settings->setValue(KeyEnabled, m_enabled);
    settings->setValue(KeyPassword, m_password);
}

// Kept apart from save, so a login attempt writes the count and time without rewriting the
// password or the enabled flag.
void QAdminManager::saveFailures()
{
    const std::unique_ptr<LocalSettingsInterface> settings = loginSettings();
    if (!settings)
        return;
    settings->setValue(KeyFailures, m_failures);
    settings->setValue(KeyLastFailure, m_lastFailure);
}
