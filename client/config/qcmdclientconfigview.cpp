/*
 * Edits the settings of one command-client object in a form. On creation, load() finds the object
 * by the name in the view id, asks it for its settings and fills the fields; the host's apply()
 * signal runs applyChanges(), which sends the fields back. The two share m_proxy: if load() found
 * no object, applying does nothing. Each command is sent first and then waited for in a dialog,
 * and its response is read only after that wait succeeded.
 */
#include "client/config/qcmdclientconfigview.h"

#include "client/app/kivcore.h"
#include "client/app/qcmddialog.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/config/qformwidgets.h"
#include "core/app/ifapp.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/messaging/qcmdservermessages.h"
#include "core/objects/ifobjectproxy.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSpacerItem>

QCmdClientConfigView::QCmdClientConfigView(KivInterface *application, const QString &id,
                                           LocalSettingsInterface *localSettings,
                                           GlobalSettingsInterface *globalSettings,
                                           const QContextData &contextData, QWidget *parent)
    // The view keeps no settings: the objects it is given go at once.
    : QViewWidget(application, id, nullptr, nullptr, contextData, parent)
{
    // The base class was given null for both, so the view holds no other pointer to them. The
    // caller hands them over and must not use them after this constructor.
    delete localSettings;
    delete globalSettings;

    setWindowTitle(QStringLiteral("Form"));
    resize(975, 532);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Expanding spacers on all four sides keep the form, at least 350 wide, in the middle of the
    // page.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("widget"));
    box->setMinimumWidth(350);
    grid->addWidget(box, 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);

    auto *form = new QFormLayout(box);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    m_enabled = new QCheckBox(tr("Enabled"), box);
    m_enabled->setObjectName(QStringLiteral("enabledCheckBox"));
    m_enabled->setChecked(true);
    m_enabled->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    form->addRow(m_enabled);
    m_address = FormWidgets::lineEdit(box, "addressEdit");
    form->addRow(FormWidgets::label(box, "label", tr("Address")), m_address);
    m_port = FormWidgets::lineEdit(box, "portEdit");
    form->addRow(FormWidgets::label(box, "label_2", tr("Port")), m_port);
    m_login = FormWidgets::lineEdit(box, "loginEdit");
    form->addRow(FormWidgets::label(box, "label_3", tr("Login")), m_login);
    m_password = FormWidgets::lineEdit(box, "passwordEdit");
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(FormWidgets::label(box, "label_4", tr("Password")), m_password);

    // Only a configuration page host has the Apply bar to follow.
    if (parent && parent->metaObject()->indexOfSignal("apply()") >= 0) {
        // The host is known only by its meta-object, so the property is set and the signal
        // connected by name. Setting the property makes a configuration host show its Apply bar,
        // which it hides before it creates a page.
        parent->setProperty("applyButton", true);
        connect(parent, SIGNAL(apply()), this, SLOT(applyChanges()));
    }
    // Comes last because it writes into the fields made above.
    load();
}

QCmdClientConfigView::~QCmdClientConfigView() = default;

// Drops the view type before the first "." and the device after the first "..":
// "CmdClientConfigView.Client1..Dev" gives "Client1..Dev", then "Client1". Without ".." the whole
// rest is the name; without any "." the result is empty.
QString QCmdClientConfigView::objectNameFor(const QString &viewId)
{
    const QString rest = viewId.section(QLatin1Char('.'), 1);
    const int cut = rest.indexOf(QLatin1String(".."));
    return cut < 0 ? rest : rest.left(cut);
}

// Spaces around the number are ignored: " 8080 " gives 8080, while "", "80a" and "65536" are
// refused. A refusal leaves *port untouched; a null port only checks the text.
bool QCmdClientConfigView::parsePort(const QString &text, int *port)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < 0 || value > MaxPort)
        return false;
    if (port)
        *port = value;
    return true;
}

void QCmdClientConfigView::load()
{
    QIfPtr<IfObjectProxy> proxy = findObject<IfObjectProxy>(application(), objectNameFor(viewId()));
    if (!proxy)
        return;
    // Stored even when the object is not connected now, so Apply can send once it is.
    m_proxy = proxy;
    if (!m_proxy->isConnected())
        return;
    const QIfPtr<IfNetGetCmdClientInfo> command = createItem<IfNetGetCmdClientInfo>(application());
    if (!command)
        return;
    m_proxy->sendCommand(command.get());
    if (!QCmdDialog::runCommand(command.get(), this, application()->log(),
                                QCmdDialog::DefaultMessage))
        return;
    // Reached only after a successful wait; on failure the fields keep their initial contents.
    const auto *response = static_cast<const QNetGetClientInfoRes *>(command->response());
    m_address->setText(response->info.address);
    m_port->setText(QString::number(response->info.port));
    m_login->setText(response->info.login);
    m_password->setText(response->info.password);
    m_enabled->setChecked(response->info.enabled);
}

void QCmdClientConfigView::applyChanges()
{
    if (!m_proxy || !m_proxy->isConnected())
        return;
    // Checked before a command is made, so a refused port sends nothing and the form stays as
    // typed.
    int port = 0;
    if (!parsePort(m_port->text(), &port)) {
        QMessageBox::warning(this, tr("KIV"),
                             tr("The port must be a number from 0 to %1.").arg(MaxPort));
        return;
    }
    const QIfPtr<IfNetSetCmdClientInfo> command = createItem<IfNetSetCmdClientInfo>(application());
    if (!command)
        return;
    // All five settings are written each time, changed or not.
    auto *request = static_cast<QNetSetClientInfoReq *>(command->request());
    request->info.enabled = m_enabled->isChecked();
    request->info.address = m_address->text();
    request->info.port = port;
    request->info.login = m_login->text();
    request->info.password = m_password->text();
    m_proxy->sendCommand(command.get());
    QCmdDialog::runCommand(command.get(), this, application()->log(), tr("Unable to apply changes!"));
}
