#pragma once

#include "client/app/adminmanagerinterface.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

class KivInterface;
class QWidget;

// Administrator mode, optionally protected by a password. Only the MD5 digest
// of the password (Latin-1 text) is kept, in the local settings group
// "loginInfo" ("password", "enabled"); the logged-in and allowed flags are
// never stored.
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

    explicit QAdminManager(QObject *parent = nullptr);

    // Start-up step: keeps the application interface and loads "loginInfo".
    void startUp(KivInterface *app);

    // The dialog that logInWithDialog runs while protection is on. Without
    // one, a protected administrator mode cannot be entered that way.
    void setLoginDialog(LoginDialog dialog) { m_loginDialog = std::move(dialog); }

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

    // The digest kept for a password.
    static QByteArray digest(const QString &password);

signals:
    void loginChanged(bool isLoggedIn);

private:
    void load();
    void save();

    KivInterface *m_app = nullptr; // not owned
    bool m_enabled = false;
    bool m_loggedIn = false;
    bool m_allowed = true;
    QByteArray m_password; // MD5 digest, empty when none was stored
    LoginDialog m_loginDialog;
};
