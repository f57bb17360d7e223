/*
 * Makes the seven label and field pairs for a recorder's address, ports and accounts, and lets a
 * dialog adapt them. The constructor parents every widget to the given widget but lays none out;
 * the dialog adds the pairs in the order rows() gives. The other two methods only change widgets
 * that already exist, so no layout has to be rebuilt.
 */
#include "client/config/qdvrnetworkfields.h"

#include "client/config/qformwidgets.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

using namespace FormWidgets;

// Members are initialised in declaration order, which is also Qt's default Tab order, so
// reordering them in the class moves the keyboard focus.
QDvrNetworkFields::QDvrNetworkFields(QWidget *parent)
    : addressLabel(label(parent, "addressLabel", tr("Address:"))),
      address(lineEdit(parent, "addressLineEdit")),
      portLabel(label(parent, "portLabel", tr("Port:"))),
      port(spinBox(parent, "portSpinBox", 1, 65535, DefaultPort)),
      backupPortLabel(label(parent, "backupPortLabel", tr("Backup port:"))),
      backupPort(spinBox(parent, "backupPortSpinBox", 1, 65535, DefaultBackupPort)),
      adminLoginLabel(label(parent, "adminLoginLabel", tr("Admin login:"))),
      adminLogin(lineEdit(parent, "adminLoginLineEdit")),
      adminPasswordLabel(label(parent, "adminPasswordLabel", tr("Admin password:"))),
      adminPassword(lineEdit(parent, "adminPasswordLineEdit", true)),
      userLoginLabel(label(parent, "userLoginLabel", tr("User login:"))),
      userLogin(lineEdit(parent, "userLoginLineEdit")),
      userPasswordLabel(label(parent, "userPasswordLabel", tr("User password:"))),
      userPassword(lineEdit(parent, "userPasswordLineEdit", true))
{
}

QList<std::pair<QLabel *, QWidget *>> QDvrNetworkFields::rows() const
{
    return {{addressLabel, address},           {portLabel, port},
            {backupPortLabel, backupPort},     {adminLoginLabel, adminLogin},
            {adminPasswordLabel, adminPassword}, {userLoginLabel, userLogin},
            {userPasswordLabel, userPassword}};
}

void QDvrNetworkFields::setUserAccountVisible(bool visible)
{
    // The casts give the braced list one element type; labels and line edits together would leave
    // it undeducible.
    for (QWidget *widget : {static_cast<QWidget *>(userLoginLabel),
                            static_cast<QWidget *>(userLogin),
                            static_cast<QWidget *>(userPasswordLabel),
                            static_cast<QWidget *>(userPassword)})
        widget->setVisible(visible);
}

void QDvrNetworkFields::setSingleLogin()
{
    // Only the shown text changes; the object names stay as the constructor set them.
    adminLoginLabel->setText(tr("Login:"));
    adminPasswordLabel->setText(tr("Password:"));
}
