/*
 * Shows one recorder's record in a form and, on OK, gathers the fields into an update record. The
 * constructor fills the widgets from the record, then hides or renames the account rows by
 * recorder type and mode. accept() fills the result, so after Cancel it holds only the id and
 * default values. The copy of the record is kept because emptied credentials fall back on it.
 */
#include "client/config/qeditdvrdialog.h"

#include "client/config/qdvrnetworkfields.h"
#include "client/config/qformwidgets.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {

// The typed credential, or the recorder's own when the field was left empty.
QString credential(const QLineEdit *edit, const QString &stored)
{
    // A stored credential therefore cannot be cleared here: with "admin" stored, an emptied field
    // gives "admin" again.
    return edit->text().isEmpty() ? stored : edit->text();
}

} // namespace

namespace Fields = FormWidgets;

QEditDvrDialog::QEditDvrDialog(const QDvrConfigData &record, bool directMode, QWidget *parent)
    : QDialog(parent), m_record(record), m_directMode(directMode)
{
    setObjectName(QStringLiteral("QEditDvrDialogClass"));
    setWindowTitle(tr("Dialog"));
    resize(380, 343);
    // A placeholder shows only while its field is empty, which is exactly when credential() keeps
    // the stored value.
    const QString keep = tr("Don't change ...");

    auto *layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_form->setObjectName(QStringLiteral("formLayout"));
    m_nameLabel = Fields::label(this, "nameLabel", tr("Name:"));
    m_name = new QLineEdit(record.name, this);
    m_name->setObjectName(QStringLiteral("nameLineEdit"));
    m_descriptionLabel = Fields::label(this, "descriptionLabel", tr("Description HTML:"));
    m_description = new QPlainTextEdit(record.description, this);
    m_description->setObjectName(QStringLiteral("descriptionTextEdit"));
    // The unique_ptr owns just the holder of the pointers; the widgets themselves are children of
    // the dialog, which deletes them.
    m_network = std::make_unique<QDvrNetworkFields>(this);
    m_network->address->setText(record.address);
    // The spin box holds values to 1 to 65535, so a port of 0 in the record appears as 1.
    m_network->port->setValue(record.port);
    m_network->backupPort->setValue(record.backupPort);
    const std::pair<QLineEdit *, QString> credentials[] = {
        {m_network->adminLogin, record.adminLogin},
        {m_network->adminPassword, record.adminPassword},
        {m_network->userLogin, record.userLogin},
        {m_network->userPassword, record.userPassword}};
    for (const auto &[edit, value] : credentials) {
        edit->setText(value);
        edit->setPlaceholderText(keep);
    }

    m_form->addRow(m_nameLabel, m_name);
    m_form->addRow(m_descriptionLabel, m_description);
    for (const auto &[left, right] : m_network->rows())
        m_form->addRow(left, right);
    layout->addLayout(m_form);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QEditDvrDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);

    // The id has no field in the form, so it is set once here and accept() leaves it alone.
    m_result.id = record.id;
    // An active recorder reports with its administrator account only; in
    // direct mode that account is the recorder's one login.
    if (record.type == QDvrType::Active || directMode)
        m_network->setUserAccountVisible(false);
    // The test above has already hidden the user rows in direct mode, so the plain "Login:" cannot
    // be confused with a second account.
    if (directMode)
        m_network->setSingleLogin();
}

// Defined here because the unique_ptr member needs the complete QDvrNetworkFields type, which the
// header only declares.
QEditDvrDialog::~QEditDvrDialog() = default;

// The result is complete before QDialog::accept() closes the dialog, so a caller can read
// updateData() as soon as it sees acceptance.
void QEditDvrDialog::accept()
{
    m_result.name = m_name->text();
    m_result.description = m_description->toPlainText();
    m_result.address = m_network->address->text();
    m_result.port = m_network->port->value();
    m_result.backupPort = m_network->backupPort->value();
    m_result.adminLogin = credential(m_network->adminLogin, m_record.adminLogin);
    m_result.adminPassword = credential(m_network->adminPassword, m_record.adminPassword);
    // Hidden user fields still hold the record's values, so an account the form does not show goes
    // out unchanged.
    m_result.userLogin = credential(m_network->userLogin, m_record.userLogin);
    m_result.userPassword = credential(m_network->userPassword, m_record.userPassword);
    QDialog::accept();
}
