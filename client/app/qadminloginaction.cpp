/*
 * A menu or toolbar action that toggles administrator mode and mirrors its state. A click goes to
 * the administrator manager, which logs in or out; the manager's loginChanged signal then comes
 * back here and refreshes icon and text. The click handler therefore never touches the caption
 * itself.
 */
#include "client/app/qadminloginaction.h"

#include "client/base/adminmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

QAdminLoginAction::QAdminLoginAction(KivInterface *app, const QString &, const QContextData &,
                                     QObject *parent)
    : QAction(parent), m_app(app)
{
    // The interface is not a QObject type, so the object behind it is reached by a cross-cast and
    // the signal connected by its text signature.
    if (auto *admin = m_app ? dynamic_cast<QObject *>(m_app->admin()) : nullptr)
        QObject::connect(admin, SIGNAL(loginChanged(bool)), this, SLOT(adminLoginChanged()));
    QObject::connect(this, &QAction::triggered, this, &QAdminLoginAction::loginAdmin);
    // No signal has arrived yet, so the first icon and text are set by hand.
    adminLoginChanged();
}

void QAdminLoginAction::adminLoginChanged()
{
    const bool loggedIn = isAdminLoggedIn(m_app);
    IconManagerInterface *icons = m_app ? m_app->icons() : nullptr;
    const QString iconName = loggedIn ? QStringLiteral("unlocked") : QStringLiteral("locked");
    if (icons)
        setIcon(icons->icon(iconName, IconManagerInterface::Plain));
    setText(loggedIn ? tr("Leave administrator mode") : tr("Enter administrator mode"));
}

void QAdminLoginAction::loginAdmin()
{
    AdminManagerInterface *admin = m_app ? m_app->admin() : nullptr;
    if (!admin)
        return;
    // Null when the parent is not a widget; the message box then has no parent window.
    QWidget *parentWidget = qobject_cast<QWidget *>(parent());
    if (!admin->isAdminModeEnabled()) {
        QMessageBox::information(parentWidget, tr("Administrator mode"),
                                 tr("Administrator mode is not available."));
        return;
    }
    if (admin->isLoggedIn()) {
        admin->logOut();
        return;
    }
    admin->logInWithDialog(parentWidget);
}
