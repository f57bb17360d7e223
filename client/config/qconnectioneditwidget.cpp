/*
 * Builds one form that serves both for editing a profile and for asking what is lacking before a
 * connect. The constructor creates every widget, and visibleWidgets() then decides by object name
 * which of them a mode shows. setAddress() copies an address into the fields and updateControls()
 * applies the visibility; the accepting slots copy the fields back into m_address, where the
 * caller reads them. The mode has to be set before setAddress(), because setting it does not lay
 * the form out again.
 */
#include "client/config/qconnectioneditwidget.h"

#include "client/app/qiconmanager.h"
#include <QtGui/QIcon>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Makes a section heading. The label fills its own background, since a child widget otherwise lets
// its parent show through.
QLabel *makeHeader(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(10);
    label->setFont(font);
    label->setAutoFillBackground(true);
    return label;
}

// Makes a button for the bottom bar. The object name matters beyond styling: updateControls()
// looks it up to show or hide the button.
QToolButton *makeButton(const QString &name, const QString &text, const QString &icon,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(kivIcon(nullptr, icon));
    button->setIconSize(QSize(26, 26));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

// Names a widget and returns it with its own type, so that it can be created, named and stored in
// one expression. visibleWidgets() lists these same names.
template <class W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// Creates the widgets for both modes at once and leaves their visibility alone; the first
// updateControls(), normally through setAddress(), settles it.
QConnectionEditWidget::QConnectionEditWidget(QWidget *parent) : QDialog(parent)
{
    // Without the window frame there is no title bar to close the dialog by, and the QFrame below
    // draws the border instead.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(812, 553);

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);

    auto *frame = named(new QFrame(this), "frame");
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto *inner = named(new QWidget(frame), "widget");
    frameLayout->addWidget(inner);
    outer->addWidget(frame);

    auto *grid = new QGridLayout(inner);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(25, 25, 25, 25);

    m_configLabel1 = makeHeader(QStringLiteral("configLabel_1"), tr("Enter profile description"), inner);
    grid->addWidget(m_configLabel1, 0, 0, 1, 2);

    m_descriptionLabel = named(new QLabel(tr("Description:"), inner), "descriptionLabel");
    m_descriptionLabel->setMaximumWidth(400);
    grid->addWidget(m_descriptionLabel, 1, 0);
    m_descriptionLineEdit = named(new QLineEdit(inner), "descriptionLineEdit");
    grid->addWidget(m_descriptionLineEdit, 1, 1);

    m_imageLabel = named(new QLabel(tr("Image path:"), inner), "imageLabel");
    grid->addWidget(m_imageLabel, 2, 0);
    auto *imageRow = new QHBoxLayout;
    imageRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_imageLineEdit = named(new QLineEdit(inner), "imageLineEdit");
    imageRow->addWidget(m_imageLineEdit);
    m_imagePathDialogButton = named(new QToolButton(inner), "imagePathDialogButton");
    m_imagePathDialogButton->setIcon(kivIcon(nullptr, QStringLiteral("folder")));
    imageRow->addWidget(m_imagePathDialogButton);
    grid->addLayout(imageRow, 2, 1);

    m_isRemoteCheckBox = named(new QCheckBox(tr("Connect with Central Server"), inner), "isRemoteCheckBox");
    grid->addWidget(m_isRemoteCheckBox, 3, 1);

    m_configLabel2 = makeHeader(QStringLiteral("configLabel_2"), tr("Enter Central Server data"), inner);
    grid->addWidget(m_configLabel2, 4, 0, 1, 2);

    m_addressLabel = named(new QLabel(tr("Address:"), inner), "addressLabel");
    m_addressLabel->setMaximumWidth(400);
    grid->addWidget(m_addressLabel, 5, 0);
    m_addressLineEdit = named(new QLineEdit(inner), "addressLineEdit");
    grid->addWidget(m_addressLineEdit, 5, 1);

    m_portLabel = named(new QLabel(tr("Port:"), inner), "portLabel");
    grid->addWidget(m_portLabel, 6, 0);
    m_portSpinBox = named(new QSpinBox(inner), "portSpinBox");
    // 0 is allowed because it stands for a port not yet given: visibleWidgets() asks for the port
    // in connect mode when the held one is 0.
    m_portSpinBox->setRange(0, 65535);
    m_portSpinBox->setMaximumWidth(100);
    grid->addWidget(m_portSpinBox, 6, 1);

    // The object name has a small c in "checkBox". visibleWidgets() spells it the same way, and a
    // name that differs there would keep the box hidden.
    m_isDomainLoginCheckBox = named(
        new QCheckBox(tr("Use Microsoft Windows Active Directory  authentication"), inner),
        "isDomainLogincheckBox");
    grid->addWidget(m_isDomainLoginCheckBox, 7, 1);

    m_proxyCheckBox = named(
        new QCheckBox(
            tr("Use proxy for connections to DVRs ( use if this machine has no Internet/WAN access )"),
            inner),
        "proxyCheckBox");
    grid->addWidget(m_proxyCheckBox, 10, 1);

    m_loginLabel = named(new QLabel(tr("Login:"), inner), "loginLabel");
    grid->addWidget(m_loginLabel, 11, 0);
    m_loginLineEdit = named(new QLineEdit(inner), "loginLineEdit");
    m_loginLineEdit->setMaximumWidth(300);
    grid->addWidget(m_loginLineEdit, 11, 1);

    m_passwordLabel = named(new QLabel(tr("Password *:"), inner), "passwordLabel");
    m_passwordLabel->setMaximumWidth(400);
    grid->addWidget(m_passwordLabel, 12, 0);
    m_passwordLineEdit = named(new QLineEdit(inner), "passwordLineEdit");
    m_passwordLineEdit->setEchoMode(QLineEdit::Password);
    m_passwordLineEdit->setMaximumWidth(300);
    grid->addWidget(m_passwordLineEdit, 12, 1);

    // An empty cell beside the note. It is not among the widgets updateControls() manages, so its
    // visibility does not change with the mode.
    grid->addWidget(named(new QLabel(inner), "label_2"), 13, 0);
    // The note goes by the plain name "label" in visibleWidgets() and appears together with the
    // login fields in edit mode only.
    m_note = named(new QLabel(tr("*) You can leave password field blank and provide it later"), inner),
                   "label");
    QFont noteFont = m_note->font();
    noteFont.setPointSize(8);
    m_note->setFont(noteFont);
    m_note->setWordWrap(true);
    grid->addWidget(m_note, 13, 1);
    // Row 16 holds no widget and takes up the spare height, which keeps the rows above it packed
    // at the top.
    grid->setRowStretch(16, 1);

    auto *buttonFrame = named(new QFrame(this), "frame_2");
    buttonFrame->setFrameShape(QFrame::NoFrame);
    buttonFrame->setAutoFillBackground(true);
    auto *buttons = new QHBoxLayout(buttonFrame);
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_connectBackButton = makeButton(QStringLiteral("connectBackButton"), tr("Cancel"),
                                     QStringLiteral("close"), buttonFrame);
    buttons->addWidget(m_connectBackButton);
    buttons->addStretch();
    m_connectSaveButton = makeButton(QStringLiteral("connectSaveButton"), tr("Save changes"),
                                     QStringLiteral("apply"), buttonFrame);
    buttons->addWidget(m_connectSaveButton);
    m_connectConnectButton = makeButton(QStringLiteral("connectConnectButton"), tr("Connect"),
                                        QStringLiteral("disconnect"), buttonFrame);
    buttons->addWidget(m_connectConnectButton);
    outer->addWidget(buttonFrame);

    connect(m_connectBackButton, &QToolButton::clicked, this, &QConnectionEditWidget::editCancelled);
    connect(m_connectConnectButton, &QToolButton::clicked, this,
            &QConnectionEditWidget::connectAddress);
    connect(m_connectSaveButton, &QToolButton::clicked, this, &QConnectionEditWidget::editComplete);
    connect(m_imagePathDialogButton, &QToolButton::clicked, this,
            &QConnectionEditWidget::chooseImagePath);
    // Both boxes decide which fields apply, so the form is laid out again as soon as one is ticked
    // or cleared.
    connect(m_isRemoteCheckBox, &QCheckBox::toggled, this, &QConnectionEditWidget::updateControls);
    connect(m_isDomainLoginCheckBox, &QCheckBox::toggled, this,
            &QConnectionEditWidget::updateControls);
}

// Replaces the held address and fills the fields from it. Call it after setEditMode(), because the
// layout at the end depends on the mode.
void QConnectionEditWidget::setAddress(const QConnectionAddress &address)
{
    m_address = address;
    // The toggles lay the form out once at the end.
    const QSignalBlocker remote(m_isRemoteCheckBox);
    // The blocked signals would have called updateControls() halfway through the filling, so it is
    // called by hand below, whether or not a box changed.
    const QSignalBlocker domain(m_isDomainLoginCheckBox);
    m_descriptionLineEdit->setText(address.description);
    m_addressLineEdit->setText(address.address);
    m_portSpinBox->setValue(address.port);
    m_isRemoteCheckBox->setChecked(address.serverManager);
    m_proxyCheckBox->setChecked(address.proxy);
    m_isDomainLoginCheckBox->setChecked(address.domainLogin);
    m_imageLineEdit->setText(address.imagePath);
    // With the domain login the fields stay empty, but m_address still holds the login and
    // password it was given.
    m_loginLineEdit->setText(address.domainLogin ? QString() : address.login);
    m_passwordLineEdit->setText(address.domainLogin ? QString() : address.password);
    updateControls();
}

// Copies the form into the held address. Members without a field here, such as the name, keep the
// value setAddress() brought.
void QConnectionEditWidget::updateAddress()
{
    m_address.description = m_descriptionLineEdit->text();
    m_address.serverManager = m_isRemoteCheckBox->isChecked();
    // With the domain login the form's fields are empty: keep what was held.
    if (!m_isDomainLoginCheckBox->isChecked()) {
        m_address.login = m_loginLineEdit->text();
        m_address.password = m_passwordLineEdit->text();
    }
    m_address.port = m_portSpinBox->value();
    m_address.address = m_addressLineEdit->text();
    m_address.imagePath = m_imageLineEdit->text();
    m_address.domainLogin = m_isDomainLoginCheckBox->isChecked();
    m_address.proxy = m_proxyCheckBox->isChecked();
}

// Accepts in connect mode with the fields the user has just completed. Hidden fields still carry
// what setAddress() put there, so copying the whole form back does not lose the values that were
// already held. In edit mode the held address is accepted as it is.
void QConnectionEditWidget::connectAddress()
{
    if (!m_editMode)
        updateAddress();
    accept();
}

// The counterpart of connectAddress(): the form is read in edit mode only, and before accept(), so
// that address() is up to date when exec() returns.
void QConnectionEditWidget::editComplete()
{
    if (m_editMode)
        updateAddress();
    accept();
}

// Closes the dialog without reading the form, so edits still in the fields do not reach m_address.
void QConnectionEditWidget::editCancelled()
{
    reject();
}

// Puts the chosen file's path into the field; the image itself is not opened here. A cancelled
// dialog returns an empty path, and the former text then stays.
void QConnectionEditWidget::chooseImagePath()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Choose image"), QString(),
                                                      tr("Images (*.png *.gif *.jpg *.bmp)"));
    if (!path.isEmpty())
        m_imageLineEdit->setText(path);
}

// Works from its arguments alone; a name missing from the result means hidden. For example,
// connect mode with remote set, no domain login, a held address and login, but port 0 and an empty
// password gives seven names: the two buttons, the port label and box, the password label and
// field, and configLabel_2.
QSet<QString> QConnectionEditWidget::visibleWidgets(bool editMode, bool remote, bool domainLogin,
                                                    const QConnectionAddress &held)
{
    QSet<QString> shown;
    const auto show = [&shown](bool condition, std::initializer_list<const char *> names) {
        if (condition)
            for (const char *name : names)
                shown.insert(QLatin1String(name));
    };
    if (editMode) {
        show(true, {"connectSaveButton", "connectBackButton", "isRemoteCheckBox", "imageLabel",
                    "imageLineEdit", "imagePathDialogButton", "descriptionLabel",
                    "descriptionLineEdit", "configLabel_1"});
        // The server fields apply only to a profile that uses the central server; without it, edit
        // mode is left with the description, the image and the check box.
        show(remote, {"isDomainLogincheckBox", "proxyCheckBox", "addressLabel", "addressLineEdit",
                      "portLabel", "portSpinBox", "configLabel_2"});
        // The domain login takes the place of login and password, so ticking it hides these fields
        // and their note.
        show(remote && !domainLogin,
             {"loginLabel", "loginLineEdit", "passwordLabel", "passwordLineEdit", "label"});
    } else {
        show(true, {"connectConnectButton", "connectBackButton"});
        // The tests read the held address and not the fields, so a field does not disappear while
        // the user is typing into it.
        show(remote && held.address.isEmpty(), {"addressLabel", "addressLineEdit"});
        show(remote && held.port == 0, {"portLabel", "portSpinBox"});
        show(remote && !domainLogin && held.password.isEmpty(),
             {"passwordLabel", "passwordLineEdit"});
        show(remote && !domainLogin && held.login.isEmpty(), {"loginLabel", "loginLineEdit"});
        show(remote, {"configLabel_2"});
    }
    return shown;
}

// Brings title, visibility and size in line with the mode, the two check boxes and m_address. It
// can be called repeatedly, as it sets every managed widget each time.
void QConnectionEditWidget::updateControls()
{
    // The title uses the held description, so text typed into the description field does not show
    // up in it until updateAddress() has run.
    setWindowTitle(m_editMode ? tr("Editing: %1").arg(m_address.description)
                              : tr("Connecting to: %1").arg(m_address.description));
    const QSet<QString> shown = visibleWidgets(m_editMode, m_isRemoteCheckBox->isChecked(),
                                               m_isDomainLoginCheckBox->isChecked(), m_address);
    // A widget that depends on the mode must be in this list and carry the object name used in
    // visibleWidgets(). One left out here is never shown or hidden; one listed under an unknown
    // name is always hidden.
    QWidget *const managed[] = {
        m_configLabel1,        m_descriptionLabel,   m_descriptionLineEdit,  m_imageLabel,
        m_imageLineEdit,       m_imagePathDialogButton, m_isRemoteCheckBox,   m_configLabel2,
        m_addressLabel,        m_addressLineEdit,    m_portLabel,            m_portSpinBox,
        m_isDomainLoginCheckBox, m_proxyCheckBox,    m_loginLabel,           m_loginLineEdit,
        m_passwordLabel,       m_passwordLineEdit,   m_note,                 m_connectBackButton,
        m_connectSaveButton,   m_connectConnectButton};
    for (QWidget *widget : managed)
        widget->setVisible(shown.contains(widget->objectName()));
    // Shrinks the dialog to the widgets now shown; otherwise it would keep the height of a fuller
    // layout.
    resize(minimumSizeHint());
}
