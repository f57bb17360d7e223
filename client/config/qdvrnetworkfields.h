#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QList>

#include <utility>

class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;

// The labelled fields of a recorder's network address, ports and accounts,
// as the recorder dialogs show them: address, port (9000), backup port
// (4000), administrator login and password, user login and password
// (passwords hidden). The widgets are children of the given parent; the
// dialog lays them out (rows()) and reads them. GUI thread only.
class QDvrNetworkFields
{
    Q_DECLARE_TR_FUNCTIONS(QDvrNetworkFields)

public:
    static constexpr int DefaultPort = 9000;
    static constexpr int DefaultBackupPort = 4000;

    explicit QDvrNetworkFields(QWidget *parent);

    // Each label with its field, top to bottom.
    QList<std::pair<QLabel *, QWidget *>> rows() const;
    // Hides the user account's rows, or shows them again.
    void setUserAccountVisible(bool visible);
    // The administrator account as the recorder's one login ("Login:",
    // "Password:").
    void setSingleLogin();

    QLabel *addressLabel;
    QLineEdit *address;
    QLabel *portLabel;
    QSpinBox *port;
    QLabel *backupPortLabel;
    QSpinBox *backupPort;
    QLabel *adminLoginLabel;
    QLineEdit *adminLogin;
    QLabel *adminPasswordLabel;
    QLineEdit *adminPassword;
    QLabel *userLoginLabel;
    QLineEdit *userLogin;
    QLabel *userPasswordLabel;
    QLineEdit *userPassword;
};
