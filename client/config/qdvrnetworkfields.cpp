#include "client/config/qdvrnetworkfields.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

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
    for (QWidget *widget : {static_cast<QWidget *>(userLoginLabel),
                            static_cast<QWidget *>(userLogin),
                            static_cast<QWidget *>(userPasswordLabel),
                            static_cast<QWidget *>(userPassword)})
        widget->setVisible(visible);
}

void QDvrNetworkFields::setSingleLogin()
{
    adminLoginLabel->setText(tr("Login:"));
    adminPasswordLabel->setText(tr("Password:"));
}

QLabel *QDvrNetworkFields::label(QWidget *parent, const char *name, const QString &text)
{
    auto *widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit *QDvrNetworkFields::lineEdit(QWidget *parent, const char *name, bool password)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QSpinBox *QDvrNetworkFields::spinBox(QWidget *parent, const char *name, int minimum, int maximum,
                                     int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}
