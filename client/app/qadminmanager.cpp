#include "client/app/qadminmanager.h"

#include "client/app/kivinterface.h"
#include "client/app/settingsinterface.h"

#include <QtCore/QCryptographicHash>

#include <memory>

namespace {
const QString LoginInfoGroup = QStringLiteral("loginInfo");
const QString KeyPassword = QStringLiteral("password");
const QString KeyEnabled = QStringLiteral("enabled");
} // namespace

QAdminManager::QAdminManager(QObject *parent) : QObject(parent) {}

void QAdminManager::startUp(KivInterface *app)
{
    m_app = app;
    load();
}

QByteArray QAdminManager::digest(const QString &password)
{
    return QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5);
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
    const QByteArray newDigest = digest(password);
    if (newDigest == m_password)
        return;
    m_password = newDigest;
    save();
}

bool QAdminManager::logIn(const QString &password)
{
    if (m_loggedIn || !m_allowed)
        return true;
    // Without a stored digest nothing matches: protection stays closed.
    if (m_enabled && digest(password) != m_password)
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

void QAdminManager::load()
{
    SettingsManagerInterface *manager = m_app ? m_app->settings() : nullptr;
    if (!manager)
        return;
    const std::unique_ptr<LocalSettingsInterface> settings(manager->localSettings(LoginInfoGroup));
    if (!settings)
        return;
    m_enabled = settings->value(KeyEnabled, false).toBool();
    m_password = settings->value(KeyPassword).toByteArray();
}

void QAdminManager::save()
{
    SettingsManagerInterface *manager = m_app ? m_app->settings() : nullptr;
    if (!manager)
        return;
    const std::unique_ptr<LocalSettingsInterface> settings(manager->localSettings(LoginInfoGroup));
    if (!settings)
        return;
    settings->setValue(KeyEnabled, m_enabled);
    settings->setValue(KeyPassword, m_password);
}
