#pragma once

#include "client/config/qdvrconfigdata.h"

#include <QtWidgets/QDialog>

class QLineEdit;
class QSpinBox;

// The recorder edit form: name, address, port and accounts of one recorder.
// With a single account it asks for one login and password. After
// acceptance the caller reads the edited record. GUI thread only.
class QEditDvrDialog : public QDialog
{
    Q_OBJECT

public:
    QEditDvrDialog(const QDvrConfigData &record, bool singleAccount, QWidget *parent = nullptr);

    QDvrConfigData record() const;

private:
    QDvrConfigData m_record;
    bool m_singleAccount;
    QLineEdit *m_name;
    QLineEdit *m_address;
    QSpinBox *m_port;
    QLineEdit *m_adminLogin;
    QLineEdit *m_adminPassword;
    QLineEdit *m_userLogin;
    QLineEdit *m_userPassword;
};
