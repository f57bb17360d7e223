#include "client/config/qeditdvrdialog.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

QEditDvrDialog::QEditDvrDialog(const QDvrConfigData &record, bool singleAccount, QWidget *parent)
    : QDialog(parent), m_record(record), m_singleAccount(singleAccount),
      m_name(new QLineEdit(record.name, this)), m_address(new QLineEdit(record.address, this)),
      m_port(new QSpinBox(this)), m_adminLogin(new QLineEdit(record.adminLogin, this)),
      m_adminPassword(new QLineEdit(record.adminPassword, this)),
      m_userLogin(new QLineEdit(record.userLogin, this)),
      m_userPassword(new QLineEdit(record.userPassword, this))
{
    setWindowTitle(tr("Edit DVR"));
    m_port->setRange(1, 65535);
    m_port->setValue(record.port);
    m_adminPassword->setEchoMode(QLineEdit::Password);
    m_userPassword->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(this);
    form->addRow(tr("Name:"), m_name);
    form->addRow(tr("Address:"), m_address);
    form->addRow(tr("Port:"), m_port);
    form->addRow(singleAccount ? tr("Login:") : tr("Administrator login:"), m_adminLogin);
    form->addRow(singleAccount ? tr("Password:") : tr("Administrator password:"), m_adminPassword);
    if (!singleAccount) {
        form->addRow(tr("User login:"), m_userLogin);
        form->addRow(tr("User password:"), m_userPassword);
    } else {
        m_userLogin->hide();
        m_userPassword->hide();
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QDvrConfigData QEditDvrDialog::record() const
{
    QDvrConfigData edited = m_record;
    edited.name = m_name->text();
    edited.address = m_address->text();
    edited.port = m_port->value();
    edited.adminLogin = m_adminLogin->text();
    edited.adminPassword = m_adminPassword->text();
    if (!m_singleAccount) {
        edited.userLogin = m_userLogin->text();
        edited.userPassword = m_userPassword->text();
    }
    return edited;
}
