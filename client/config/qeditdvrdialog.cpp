#include "client/config/qeditdvrdialog.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &text, bool password,
                    const QString &placeholder)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(placeholder);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QSpinBox *portBox(QWidget *parent, const char *name, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(1, 65535);
    box->setValue(value);
    return box;
}

// The typed credential, or the recorder's own when the field was left empty.
QString credential(const QLineEdit *edit, const QString &stored)
{
    return edit->text().isEmpty() ? stored : edit->text();
}

} // namespace

QEditDvrDialog::QEditDvrDialog(const QDvrConfigData &record, bool directMode, QWidget *parent)
    : QDialog(parent), m_record(record), m_directMode(directMode)
{
    setObjectName(QStringLiteral("QEditDvrDialogClass"));
    setWindowTitle(tr("Dialog"));
    resize(380, 343);
    const QString keep = tr("Don't change ...");

    auto *layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_form->setObjectName(QStringLiteral("formLayout"));
    m_nameLabel = label(this, "nameLabel", tr("Name:"));
    m_name = lineEdit(this, "nameLineEdit", record.name, false, QString());
    m_descriptionLabel = label(this, "descriptionLabel", tr("Description HTML:"));
    m_description = new QPlainTextEdit(record.description, this);
    m_description->setObjectName(QStringLiteral("descriptionTextEdit"));
    m_addressLabel = label(this, "addressLabel", tr("Address:"));
    m_address = lineEdit(this, "addressLineEdit", record.address, false, QString());
    m_portLabel = label(this, "portLabel", tr("Port:"));
    m_port = portBox(this, "portSpinBox", 9000);
    m_backupPortLabel = label(this, "backupPortLabel", tr("Backup port:"));
    m_backupPort = portBox(this, "backupPortSpinBox", 4000);
    m_adminLoginLabel = label(this, "adminLoginLabel", tr("Admin login:"));
    m_adminLogin = lineEdit(this, "adminLoginLineEdit", record.adminLogin, false, keep);
    m_adminPasswordLabel = label(this, "adminPasswordLabel", tr("Admin password:"));
    m_adminPassword = lineEdit(this, "adminPasswordLineEdit", record.adminPassword, true, keep);
    m_userLoginLabel = label(this, "userLoginLabel", tr("User login:"));
    m_userLogin = lineEdit(this, "userLoginLineEdit", record.userLogin, false, keep);
    m_userPasswordLabel = label(this, "userPasswordLabel", tr("User password:"));
    m_userPassword = lineEdit(this, "userPasswordLineEdit", record.userPassword, true, keep);
    m_port->setValue(record.port);
    m_backupPort->setValue(record.backupPort);

    m_form->addRow(m_nameLabel, m_name);
    m_form->addRow(m_descriptionLabel, m_description);
    m_form->addRow(m_addressLabel, m_address);
    m_form->addRow(m_portLabel, m_port);
    m_form->addRow(m_backupPortLabel, m_backupPort);
    m_form->addRow(m_adminLoginLabel, m_adminLogin);
    m_form->addRow(m_adminPasswordLabel, m_adminPassword);
    m_form->addRow(m_userLoginLabel, m_userLogin);
    m_form->addRow(m_userPasswordLabel, m_userPassword);
    layout->addLayout(m_form);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QEditDvrDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);

    m_result.id = record.id;
    // An active recorder reports with its administrator account only; in
    // direct mode that account is the recorder's one login.
    if (record.type == QDvrType::Active || directMode) {
        for (QWidget *widget : {static_cast<QWidget *>(m_userLoginLabel),
                                static_cast<QWidget *>(m_userLogin),
                                static_cast<QWidget *>(m_userPasswordLabel),
                                static_cast<QWidget *>(m_userPassword)})
            widget->setVisible(false);
    }
    if (directMode) {
        m_adminLoginLabel->setText(tr("Login:"));
        m_adminPasswordLabel->setText(tr("Password:"));
    }
}

void QEditDvrDialog::accept()
{
    m_result.name = m_name->text();
    m_result.description = m_description->toPlainText();
    m_result.address = m_address->text();
    m_result.port = m_port->value();
    m_result.backupPort = m_backupPort->value();
    m_result.adminLogin = credential(m_adminLogin, m_record.adminLogin);
    m_result.adminPassword = credential(m_adminPassword, m_record.adminPassword);
    m_result.userLogin = credential(m_userLogin, m_record.userLogin);
    m_result.userPassword = credential(m_userPassword, m_record.userPassword);
    QDialog::accept();
}
