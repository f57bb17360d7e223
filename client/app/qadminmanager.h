#pragma once

#include "client/base/adminmanagerinterface.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

class KivInterface;
class LocalSettingsInterface;
class QWidget;

// Administrator mode, optionally protected by a password. The local settings
// group "loginInfo" keeps "enabled" and, under "password", only a salted,
// slow digest of the password (PBKDF2-HMAC-SHA256 over its UTF-8 text, with a
// random salt made when the password is set): the text
// "$pbkdf2-sha256$<iterations>$<salt>$<digest>" with base-64 salt and digest.
// A value in the older form (an unsalted MD5 digest of the Latin-1 text)
// still admits its password once and is then replaced by the new form. The
// logged-in and allowed flags are never stored; no password, digest or salt
// is ever logged.
//
// After FreeAttempts wrong passwords in a row every further attempt has to
// wait: until the delay has passed logIn refuses without looking at the
// password. The delay starts at FirstDelayMs and doubles with each further
// wrong password, up to MaxDelayMs; a success clears it. The count and the
// time of the last wrong password are kept in "loginInfo" too ("failures",
// "lastFailure": wall-clock milliseconds since the epoch), so a restart does
// not start over; after the clock was set back the wait runs from the moment
// that is noticed, so it is never longer than the delay. A stored time that
// no clock could have given (before EarliestFailureMs, or more than
// FailureSkewMs ahead of the clock) counts as no recent failure; the log says
// so when it is loaded.
//
// A stored iteration count outside MinIterations..MaxIterations admits no
// password (too few are unsafe, more would block the GUI thread for long);
// the log says so when the value is loaded.
//
// GUI thread only; loginChanged is emitted synchronously on a real change.
class QAdminManager : public QObject, public AdminManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(AdminManagerInterface)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)

public:
    // Runs the administrator login dialog modally; true when it was accepted
    // (the dialog calls logIn with the typed password and closes only when it
    // succeeds).
    using LoginDialog = std::function<bool(KivInterface *app, QWidget *parent)>;
    // The wall clock in milliseconds since the epoch (test seam for the retry
    // delay, which has to survive a restart).
    using Clock = std::function<qint64()>;

    static constexpr int FreeAttempts = 5;
    static constexpr qint64 FirstDelayMs = 1000;
    static constexpr qint64 MaxDelayMs = 60000;
    static constexpr int DefaultIterations = 200000;
    static constexpr int MinIterations = 1000;
    // Earlier versions accepted counts up to this one.
    static constexpr int MaxIterations = 10000000;
    // 2000-01-01T00:00:00Z.
    static constexpr qint64 EarliestFailureMs = 946684800000;
    static constexpr qint64 FailureSkewMs = 3600 * 1000;

    explicit QAdminManager(QObject *parent = nullptr);

    // Start-up step: keeps the application interface and loads "loginInfo".
    void startUp(KivInterface *app);

    // The dialog that logInWithDialog runs while protection is on. Without
    // one, a protected administrator mode cannot be entered that way.
    void setLoginDialog(LoginDialog dialog) { m_loginDialog = std::move(dialog); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    void setAdminModeEnabled(bool allowed) override;
    bool isAdminModeEnabled() override { return m_allowed; }
    void setEnabled(bool on) override;
    bool isEnabled() override { return m_enabled; }
    Q_INVOKABLE void setPassword(const QString &password) override;
    Q_INVOKABLE bool logIn(const QString &password) override;
    Q_INVOKABLE void logOut() override;
    Q_INVOKABLE bool isLoggedIn() override { return m_loggedIn; }
    bool logInWithDialog(QWidget *parent) override;

    // Enters administrator mode without any check.
    virtual void logInWithoutPassword();

    // Milliseconds the next attempt still has to wait; 0 when it may run. A
    // clock found set back is noticed here too (the login dialog reads this
    // while it counts the wait down).
    qint64 retryDelay();

    // The stored form of a password with the given salt and iteration count;
    // empty when the digest cannot be computed.
    static QByteArray hashPassword(const QString &password, const QByteArray &salt,
                                   int iterations);
    // Whether the stored value admits the password; `legacy` tells whether
    // the value was in the older unsalted form.
    static bool verifyPassword(const QByteArray &stored, const QString &password, bool *legacy);
    // The older unsalted digest (MD5 of the Latin-1 text).
    static QByteArray legacyDigest(const QString &password);

signals:
    void loginChanged(bool isLoggedIn);

private:
    void load();
    void save();
    void saveFailures();
    // The local settings group of the login; null without a settings manager.
    std::unique_ptr<LocalSettingsInterface> loginSettings() const;
    bool checkPassword(const QString &password);
    // Moves a last failure that lies ahead of the clock back to now.
    void followClockSetBack();
    qint64 now() const;

    KivInterface *m_app = nullptr; // not owned
    bool m_enabled = false;
    bool m_loggedIn = false;
    bool m_allowed = true;
    QByteArray m_password; // stored form; empty when none was stored
    LoginDialog m_loginDialog;
    Clock m_clock;
    int m_failures = 0;       // wrong passwords in a row
    qint64 m_lastFailure = 0; // clock time of the last one
};
