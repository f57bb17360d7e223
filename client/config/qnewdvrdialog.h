#pragma once

#include "client/config/qcentralserverconfigdata.h"
#include "client/config/qdvrconfigdata.h"

#include <QtWidgets/QDialog>

class KivInterface;
class QComboBox;
class QLineEdit;
class QSpinBox;

// The new-recorder form: the recorder's name, kind, address and accounts and,
// for an active recorder, how it reaches the central server. With a single
// account the form asks for one login and password. After acceptance the
// caller reads the two records. GUI thread only.
class QNewDvrDialog : public QDialog
{
    Q_OBJECT

public:
    QNewDvrDialog(KivInterface *application, bool singleAccount, QWidget *parent = nullptr);

    // A new id ("tarn." and 32 hexadecimal digits) and the form's values.
    QDvrConfigData dvrConfig() const;
    QCentralServerConfigData centralServerConfig() const;

private:
    bool m_singleAccount;
    QString m_id;
    QLineEdit *m_name;
    QComboBox *m_type;
    QLineEdit *m_address;
    QSpinBox *m_port;
    QLineEdit *m_adminLogin;
    QLineEdit *m_adminPassword;
    QLineEdit *m_userLogin;
    QLineEdit *m_userPassword;
    QSpinBox *m_reportInterval;
    QLineEdit *m_serverAddress;
    QSpinBox *m_serverPort;
    QLineEdit *m_serverPassword;
};
