/*
 * Builds a wizard of up to three pages, fills it from a record shared by the whole process, and
 * turns the form back into a recorder and a central-server configuration when the user finishes.
 * The constructor fixes the order: widgets first, then remembered values, then a possible query of
 * the events server, then the type, whose handler shows or hides fields and adds or removes the
 * central-server page. Each instance works on its own copies; accept() and the query write back to
 * the shared record with the passwords blanked.
 */
#include "client/config/qnewdvrdialog.h"

#include "client/app/kivcore.h"
#include "client/app/qcmddialog.h"
#include "client/base/kivinterface.h"
#include "client/base/qobjectid.h"
#include "client/config/qcentraldvrcommands.h"
#include "client/config/qdvrnetworkfields.h"
#include "client/config/qformwidgets.h"
#include "core/app/ifapp.h"
#include "core/app/ifiomanager.h"
#include "core/app/qifptr.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QWizardPage>

namespace {

const QString EventsServerObject = QStringLiteral("object.events.server..centralServer");
// In minutes; the spin box is created with it and the constructor starts from it again.
constexpr int DefaultReportInterval = 60;

// What the wizards of the process remember, passwords excepted.
struct Remembered
{
    // False until a first wizard has put the default ports in. Without the flag the constructor
    // would overwrite the remembered ports on every opening.
    bool initialised = false;
    QDvrConfigData dvr;
    QCentralServerConfigData server;
};

Remembered &remembered()
{
    // A function-local static is built on the first call, and the returned reference lets callers
    // change the one shared record in place.
    static Remembered values;
    return values;
}

QWizardPage *makePage(QWidget *parent, const char *name, const QString &title,
                  const QString &subTitle)
{
    auto *widget = new QWizardPage(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setTitle(title);
    widget->setSubTitle(subTitle);
    return widget;
}

} // namespace

namespace Fields = FormWidgets;

QNewDvrDialog::QNewDvrDialog(KivInterface *application, bool directMode, QWidget *parent)
    : QWizard(parent), m_application(application), m_directMode(directMode)
{
    // Has to come first: the code below writes into the widgets without null checks, and
    // removePage() needs the page to be registered.
    buildForm();

    Remembered &memory = remembered();
    if (!memory.initialised) {
        memory.initialised = true;
        memory.dvr = QDvrConfigData();
        memory.dvr.port = QDvrNetworkFields::DefaultPort;
        memory.dvr.backupPort = QDvrNetworkFields::DefaultBackupPort;
    }
    // Reset on every construction because accept() stores 0 for a passive recorder. Given to a
    // spin box whose minimum is 1, that 0 would show as 1 minute instead of 60.
    memory.dvr.reportInterval = DefaultReportInterval;
    m_dvr = memory.dvr;
    m_server = memory.server;

    // The server is asked only while no address is known. A wizard opened after a successful query
    // reuses the stored address and port, and its password field starts empty.
    if (m_directMode)
        removePage(CentralServerPage);
    else if (m_server.address.isEmpty())
        prefillCentralServer();

    m_name->setText(m_dvr.name);
    m_description->setPlainText(m_dvr.description);
    m_network->address->setText(m_dvr.address);
    m_network->port->setValue(m_dvr.port);
    m_network->backupPort->setValue(m_dvr.backupPort);
    m_network->adminLogin->setText(m_dvr.adminLogin);
    m_network->adminPassword->setText(m_dvr.adminPassword);
    m_network->userLogin->setText(m_dvr.userLogin);
    m_network->userPassword->setText(m_dvr.userPassword);
    m_reportInterval->setValue(m_dvr.reportInterval);
    // Port 0 means none is known (e.g. the pre-fill failed): keep the form's default.
    if (m_server.port > 0)
        m_csPort->setValue(m_server.port);
    m_csAddress->setText(m_server.address);
    m_csPassword->setText(m_server.password);

    // The types offered (only Passive in direct mode); the first is current.
    if (!m_directMode)
        m_type->addItem(tr("Active"), QDvrType::Active);
    m_type->addItem(tr("Passive"), QDvrType::Passive);
    m_dvr.type = m_directMode ? QDvrType::Passive : QDvrType::Active;
    if (!m_directMode)
        connect(m_type, &QComboBox::currentIndexChanged, this, &QNewDvrDialog::typeChanged);
    // Called by hand because the connection is made after the items are added, so the combo box's
    // own move from no selection to item 0 is not heard. In direct mode nothing is connected, and
    // this call alone sets up the pages.
    typeChanged(0);
}

// Defined here, where QDvrNetworkFields is a complete type, as the unique_ptr member needs that to
// delete it.
QNewDvrDialog::~QNewDvrDialog() = default;

void QNewDvrDialog::resetRemembered()
{
    // A fresh record has initialised set to false, so the next constructor puts the default ports
    // in again.
    remembered() = Remembered();
}

void QNewDvrDialog::buildForm()
{
    setObjectName(QStringLiteral("QNewDvrDialogClass"));
    setWindowTitle(tr("DVR wizard"));
    resize(562, 362);
    setWizardStyle(QWizard::ModernStyle);

    m_page1 = makePage(this, "wizardPage1", tr("DVR data"), tr("Enter name and description of a new DVR"));
    auto *grid1 = new QGridLayout(m_page1);
    grid1->setObjectName(QStringLiteral("gridLayout_3"));
    m_nameLabel = Fields::label(m_page1, "nameLabel", tr("Name:"));
    m_name = Fields::lineEdit(m_page1, "nameLineEdit");
    m_descriptionLabel = Fields::label(m_page1, "descritpionLabel", tr("Descritpion HTML:"));
    m_description = new QPlainTextEdit(m_page1);
    m_description->setObjectName(QStringLiteral("descriptionTextEdit"));
    m_description->setMaximumHeight(70);
    m_typeLabel = Fields::label(m_page1, "typeLabel", tr("Type:"));
    m_type = new QComboBox(m_page1);
    m_type->setObjectName(QStringLiteral("typeComboBox"));
    m_typeDescription = Fields::label(m_page1, "typeDescriptonLabel", QString());
    m_typeDescription->setWordWrap(true);
    m_reportIntervalLabel = Fields::label(m_page1, "reportIntervalLabel", tr("Report interval:"));
    m_reportInterval
        = Fields::spinBox(m_page1, "reportIntervalSpinBox", 1, 9999, DefaultReportInterval);
    m_reportInterval->setSuffix(tr(" min"));
    grid1->addWidget(m_nameLabel, 0, 0);
    grid1->addWidget(m_name, 0, 1);
    grid1->addWidget(m_descriptionLabel, 1, 0);
    grid1->addWidget(m_description, 1, 1);
    grid1->addWidget(m_typeLabel, 2, 0);
    grid1->addWidget(m_type, 2, 1);
    grid1->addWidget(m_typeDescription, 3, 1);
    grid1->addWidget(m_reportIntervalLabel, 4, 0);
    grid1->addWidget(m_reportInterval, 4, 1);
    setPage(DvrDataPage, m_page1);

    m_page2 = makePage(this, "wizardPage2", tr("DVR network address"),
                   tr("Enter network address of a new DVR"));
    auto *grid2 = new QGridLayout(m_page2);
    grid2->setObjectName(QStringLiteral("gridLayout"));
    m_network = std::make_unique<QDvrNetworkFields>(m_page2);
    int row = 0;
    // The second addWidget() uses row before it is incremented, so both widgets of a pair share a
    // line: the first pair goes to cells (0,0) and (0,1), the second to (1,0) and (1,1).
    for (const auto &[left, right] : m_network->rows()) {
        grid2->addWidget(left, row, 0);
        grid2->addWidget(right, row++, 1);
    }
    setPage(NetworkPage, m_page2);

    // Built in direct mode too, because the constructor and accept() use its fields whether or not
    // the page is part of the wizard.
    m_page3 = makePage(this, "wizardPage3", tr("Central Server"),
                   tr("This network configuration of Central Server will be used by a new DVR to "
                      "communicate with Central Server service. "));
    auto *grid3 = new QGridLayout(m_page3);
    grid3->setObjectName(QStringLiteral("gridLayout_2"));
    m_csAddressLabel = Fields::label(m_page3, "csAddressLabel", tr("Central server WAN address:"));
    m_csAddress = Fields::lineEdit(m_page3, "csAddressLineEdit");
    m_csPortLabel = Fields::label(m_page3, "csPortLabel", tr("Central server WAN port:"));
    // The minimum is 1, so writing an unknown port of 0 would be clamped to 1 and lose the 1234
    // set here.
    m_csPort = Fields::spinBox(m_page3, "csPortSpinBox", 1, 65535, 1234);
    m_csPasswordLabel = Fields::label(m_page3, "csPasswordLabel", tr("Password ( optional ):"));
    m_csPassword = Fields::lineEdit(m_page3, "csPasswordLineEdit", true);
    grid3->addWidget(m_csAddressLabel, 0, 0);
    grid3->addWidget(m_csAddress, 0, 1);
    grid3->addWidget(m_csPortLabel, 1, 0);
    grid3->addWidget(m_csPort, 1, 1);
    grid3->addWidget(m_csPasswordLabel, 2, 0);
    grid3->addWidget(m_csPassword, 2, 1);
    setPage(CentralServerPage, m_page3);
}

// Fills m_server from two independent queries: one gives port and password, the other the address.
// If a query cannot be created or fails, its part keeps the value from the reset while the other
// still counts. As long as the address stays empty, the next wizard outside direct mode asks
// again.
void QNewDvrDialog::prefillCentralServer()
{
    m_server = QCentralServerConfigData();
    if (const auto info = createItem<IfCentralGetServerInfo>(m_application)) {
        if (QCmdDialog::runObjectCommand(EventsServerObject, info.get(), this, m_application,
                                         QCmdDialog::DefaultMessage)) {
            const auto *response =
                static_cast<const QCentralGetServerInfoResponse *>(info->response());
            m_server.port = response->port;
            m_server.password = response->password;
        }
    }
    if (const auto wan = createItem<IfCentralGetWanAddress>(m_application)) {
        if (QCmdDialog::runObjectCommand(EventsServerObject, wan.get(), this, m_application,
                                         QCmdDialog::DefaultMessage)) {
            m_server.address =
                static_cast<const QCentralGetWanAddressResponse *>(wan->response())->address;
        }
    }
    // m_server keeps the password for this wizard's own form; only a copy without it goes into the
    // shared record.
    QCentralServerConfigData kept = m_server;
    kept.password.clear();
    remembered().server = kept;
}

void QNewDvrDialog::setWidgetsVisible(std::initializer_list<QWidget *> widgets, bool visible)
{
    for (QWidget *widget : widgets)
        widget->setVisible(visible);
}

void QNewDvrDialog::typeChanged(int index)
{
    const bool active = m_type->itemData(index).toInt() == QDvrType::Active;
    m_network->setUserAccountVisible(!active && !m_directMode);
    setWidgetsVisible({m_reportIntervalLabel, m_reportInterval, m_csAddressLabel, m_csAddress,
                       m_csPortLabel, m_csPort, m_csPasswordLabel, m_csPassword},
                      active);
    // Returns before the page handling below, so the central-server page that the constructor
    // removed stays out.
    if (m_directMode) {
        m_network->setSingleLogin();
        setWidgetsVisible({m_typeDescription, m_typeLabel, m_type}, false);
        return;
    }
    if (active) {
        // The page is already registered on the constructor's call, and QWizard refuses a
        // duplicate id with a warning.
        if (!pageIds().contains(CentralServerPage))
            setPage(CentralServerPage, m_page3);
        m_typeDescription->setText(
            tr("Active DVR will send reports and notifications to Central Server. Active DVR can "
               "be added only to one Central Server and requires DVR version 3.0.4.723 or later"));
    } else {
        // removePage() does not delete the page, so m_page3 and the text typed there survive a
        // switch to Passive and back.
        if (pageIds().contains(CentralServerPage))
            removePage(CentralServerPage);
        m_typeDescription->setText(tr("Passive DVR will not send any reports and notifications "
                                      "to Central Server. For use with older DVR versions."));
    }
}

void QNewDvrDialog::accept()
{
    Remembered &memory = remembered();
    m_dvr.address = m_network->address->text();
    m_dvr.type = m_type->currentData().toInt();
    memory.dvr.address = m_dvr.address;
    memory.dvr.type = m_dvr.type;
    // Without an address the method returns before QWizard::accept(), so the wizard stays open and
    // the user can correct it.
    if (m_dvr.address.isEmpty()) {
        QMessageBox::warning(this, tr("Warning!"), tr("DVR address cannot be empty!"),
                             QMessageBox::Ok);
        return;
    }
    m_dvr.id = createObjectId(QStringLiteral("tarn."));
    m_dvr.name = m_name->text();
    m_dvr.description = m_description->toPlainText();
    m_dvr.port = m_network->port->value();
    m_dvr.backupPort = m_network->backupPort->value();
    m_dvr.adminLogin = m_network->adminLogin->text();
    m_dvr.adminPassword = m_network->adminPassword->text();
    m_dvr.userLogin = m_network->userLogin->text();
    m_dvr.userPassword = m_network->userPassword->text();
    // A passive recorder gets 0 whatever the hidden spin box holds; an active one gets the box's
    // value, 1 to 9999.
    m_dvr.reportInterval = m_dvr.type == QDvrType::Passive ? 0 : m_reportInterval->value();
    m_dvr.wizardFlag = 1;
    // Read for passive recorders and in direct mode as well. The hidden fields were loaded from
    // the remembered values, so copying them back keeps a known address for the next wizard.
    m_server.port = m_csPort->value();
    m_server.address = m_csAddress->text();
    m_server.password = m_csPassword->text();

    // Remembered for the next wizard, without the passwords.
    memory.dvr = m_dvr;
    // Only the shared record is blanked: m_dvr and m_server keep their passwords for the caller,
    // who reads them through dvrConfig() and centralServerConfig().
    memory.dvr.adminPassword.clear();
    memory.dvr.userPassword.clear();
    memory.server = m_server;
    memory.server.password.clear();
    QWizard::accept();
}
