#include "client/config/qnewdvrdialog.h"

#include "client/views/qobjectid.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

namespace {
QSpinBox *portBox(QWidget *parent, int value)
{
    auto *box = new QSpinBox(parent);
    box->setRange(1, 65535);
    box->setValue(value);
    return box;
}

QLineEdit *passwordEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}
} // namespace

QNewDvrDialog::QNewDvrDialog(KivInterface *, bool singleAccount, QWidget *parent)
    : QDialog(parent), m_singleAccount(singleAccount), m_id(createObjectId(QStringLiteral("tarn."))),
      m_name(new QLineEdit(this)), m_type(new QComboBox(this)), m_address(new QLineEdit(this)),
      m_port(portBox(this, 9000)), m_adminLogin(new QLineEdit(this)),
      m_adminPassword(passwordEdit(this)), m_userLogin(new QLineEdit(this)),
      m_userPassword(passwordEdit(this)), m_reportInterval(new QSpinBox(this)),
      m_serverAddress(new QLineEdit(this)), m_serverPort(portBox(this, 9000)),
      m_serverPassword(passwordEdit(this))
{
    setWindowTitle(tr("New DVR"));
    m_type->addItems({tr("Active"), tr("Passive")});
    m_reportInterval->setRange(0, 1000000);
    m_reportInterval->setValue(5);
    auto *form = new QFormLayout(this);
    form->addRow(tr("Name:"), m_name);
    form->addRow(tr("Type:"), m_type);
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
    form->addRow(tr("Report interval (minutes):"), m_reportInterval);
    form->addRow(tr("Central server address:"), m_serverAddress);
    form->addRow(tr("Central server port:"), m_serverPort);
    form->addRow(tr("Central server password:"), m_serverPassword);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QDvrConfigData QNewDvrDialog::dvrConfig() const
{
    QDvrConfigData record;
    record.id = m_id;
    record.name = m_name->text();
    record.type = m_type->currentIndex();
    record.address = m_address->text();
    record.port = m_port->value();
    record.backupPort = 4000;
    record.adminLogin = m_adminLogin->text();
    record.adminPassword = m_adminPassword->text();
    if (!m_singleAccount) {
        record.userLogin = m_userLogin->text();
        record.userPassword = m_userPassword->text();
    }
    record.reportInterval = record.type == 0 ? m_reportInterval->value() : 0;
    record.wizardFlag = 1;
    return record;
}

QCentralServerConfigData QNewDvrDialog::centralServerConfig() const
{
    QCentralServerConfigData server;
    server.address = m_serverAddress->text();
    server.port = m_serverPort->value();
    server.password = m_serverPassword->text();
    return server;
}
