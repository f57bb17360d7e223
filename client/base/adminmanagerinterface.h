#pragma once

#include "client/base/kivinterface.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class QWidget;

// Administrator mode: views and actions that change the configuration consult
// it. It can be protected by a password, kept only as a digest.
//
// Threading: GUI thread only. Lifetime: owned by the application object.
class AdminManagerInterface
{
public:
    virtual ~AdminManagerInterface() = default;

    // Whether administrator mode may be entered at all (true at start);
    // forbidding it logs out.
    virtual void setAdminModeEnabled(bool allowed) = 0;
    virtual bool isAdminModeEnabled() = 0;
    // Password protection on or off; stored.
    virtual void setEnabled(bool on) = 0;
    virtual bool isEnabled() = 0;
    // Stores the digest of the new password.
    virtual void setPassword(const QString &password) = 0;
    // Enters administrator mode; false for a wrong password.
    virtual bool logIn(const QString &password) = 0;
    virtual void logOut() = 0;
    virtual bool isLoggedIn() = 0;
    // Asks for the password when protection is on; true once in
    // administrator mode.
    virtual bool logInWithDialog(QWidget *parent) = 0;
};

#define AdminManagerInterface_iid "com.tesmo.Kiv.AdminManagerInterface/1.0"
Q_DECLARE_INTERFACE(AdminManagerInterface, AdminManagerInterface_iid)

// Whether administrator mode is on; false without a client or an
// administrator manager.
inline bool isAdminLoggedIn(KivInterface *application)
{
    AdminManagerInterface *admin = application ? application->admin() : nullptr;
    return admin && admin->isLoggedIn();
}
