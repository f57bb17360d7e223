/*
 * Builds a two-tab dialog by hand and turns its choices into a view type, a name and context data.
 * The constructor makes the widgets first, then fills the type, window and player boxes from
 * whatever managers the application offers. The chosen type drives the rest: each change asks the
 * view manager for the type's flags and shows or hides the advanced rows to match. That hidden
 * state is also what contextData() consults, so visibility here decides the result as well as the
 * look. A null application or manager leaves the lists shorter.
 */
#include "client/views/qcontroldialog.h"

#include "client/app/qiconmanager.h"
#include "client/base/archiveinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <QtXml/QDomDocument>

namespace {

// setBuddy() needs the finished widget, so buildForm() creates each box before the label that
// belongs to it.
QLabel *rowLabel(const QString &name, const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setMinimumWidth(80);
    label->setBuddy(buddy);
    return label;
}

// The first "object" id of the tree in document order.
QString firstObject(const QDomElement &element)
{
    // Depth first, an element's own id before those of its children: for a heading without
    // "object" that holds "A", followed by a sibling "B", the result is "A". The attributes of the
    // element passed in are not looked at.
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.hasAttribute(QStringLiteral("object")))
            return child.attribute(QStringLiteral("object"));
        const QString inner = firstObject(child);
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

} // namespace

QControlDialog::QControlDialog(KivInterface *application, QWidget *parent)
    : QDialog(parent), m_application(application)
{
    // Must come first: all the calls below dereference widgets that buildForm() creates, and
    // fillTypes() already touches both tabs through onSelectedTypeChanged().
    buildForm();
    IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
    m_windowBox->setIconManager(icons);
    m_typeBox->setIconManager(icons);
    fillTypes();
    fillWindows();
    fillPlayers();
    m_tabWidget->setCurrentIndex(0);
}

void QControlDialog::buildForm()
{
    setObjectName(QStringLiteral("QControlDialogClass"));
    resize(475, 254);
    setWindowIcon(kivIcon(m_application, QStringLiteral("windows")));
    setWindowTitle(tr("Add a new tab"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_tabWidget->setTabPosition(QTabWidget::North);

    // The pages start without a parent; addTab() hands each to the tab widget, which then owns it
    // together with the controls inside.
    auto *mainTab = new QWidget;
    mainTab->setObjectName(QStringLiteral("mainTab"));
    auto *mainLayout = new QVBoxLayout(mainTab);
    mainLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    mainLayout->setSpacing(6);
    mainLayout->setContentsMargins(11, 11, 11, 11);
    auto *typeLabel = new QLabel(tr("Choose panel items type:"), mainTab);
    typeLabel->setObjectName(QStringLiteral("label"));
    m_typeBox = new QXmlComboBox(mainTab);
    m_typeBox->setObjectName(QStringLiteral("tabTypeComboBox"));
    auto *nameLabel = new QLabel(tr("Enter name of a new panel item"), mainTab);
    nameLabel->setObjectName(QStringLiteral("textLabel"));
    m_nameEdit = new QLineEdit(mainTab);
    m_nameEdit->setObjectName(QStringLiteral("tabNameEdit"));
    mainLayout->addWidget(typeLabel);
    mainLayout->addWidget(m_typeBox);
    mainLayout->addWidget(nameLabel);
    mainLayout->addWidget(m_nameEdit);
    mainLayout->addStretch();
    m_tabWidget->addTab(mainTab, tr("Options"));

    auto *advancedTab = new QWidget;
    advancedTab->setObjectName(QStringLiteral("advancedTab"));
    auto *grid = new QGridLayout(advancedTab);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_windowBox = new QXmlComboBox(advancedTab);
    m_windowBox->setObjectName(QStringLiteral("windowComboBox"));
    m_windowBox->setEditable(false);
    m_windowBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_windowBox->setWhatsThis(
        tr("<p style=\"font-size:8pt\">New tab will still be placed in the current window but any "
           "controls placed in this tab like layout selection or archive browser will control "
           "also the selected window and vice-versa. In this way in multi-display configuration "
           "you can group all your controls on the small monitor saving space on your main "
           "monitor for camera view.</p>"));
    m_windowLabel
        = rowLabel(QStringLiteral("windowLabel"), tr("Bind to window :"), m_windowBox, advancedTab);
    m_archiveModeBox = new QComboBox(advancedTab);
    m_archiveModeBox->setObjectName(QStringLiteral("archiveModeComboBox"));
    // The order is part of the result: contextData() stores the row less one, so row 1 (live)
    // becomes "archmode" 0 and row 2 (archive) becomes 1, the values QDeviceTreeWidget::mode()
    // maps to LiveMode and ArchiveMode. A new choice in between would shift them.
    m_archiveModeBox->addItems({tr("Default for the current tab"), tr("Always show live streams"),
                                tr("Always show archive streams")});
    m_archiveModeLabel = rowLabel(QStringLiteral("archiveModeLabel"), tr("Archive mode:"),
                                  m_archiveModeBox, advancedTab);
    m_archivePlayerBox = new QComboBox(advancedTab);
    m_archivePlayerBox->setObjectName(QStringLiteral("archiveNoComboBox"));
    // Row 0 is kept for the default; fillPlayers() appends after it, so player i sits in row i +
    // 1.
    m_archivePlayerBox->addItem(tr("Default for the current tab"));
    m_archivePlayerLabel = rowLabel(QStringLiteral("archiveNoLabel"), tr("Archive player number:"),
                                    m_archivePlayerBox, advancedTab);
    grid->addWidget(m_windowLabel, 0, 0);
    grid->addWidget(m_windowBox, 0, 1);
    grid->addWidget(m_archiveModeLabel, 1, 0);
    grid->addWidget(m_archiveModeBox, 1, 1);
    grid->addWidget(m_archivePlayerLabel, 2, 0);
    grid->addWidget(m_archivePlayerBox, 2, 1);
    // The empty fourth row takes the spare height, which keeps the rows above together at the top
    // even when some of them are hidden.
    grid->setRowStretch(3, 1);
    m_tabWidget->addTab(advancedTab, tr("Advanced"));
    layout->addWidget(m_tabWidget);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void QControlDialog::fillTypes()
{
    // Without a view manager, or when it reports no panel types below, the type box stays empty
    // and no type change is followed.
    ViewManagerInterface *views = m_application ? m_application->views() : nullptr;
    if (!views)
        return;
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    if (!views->appendItems(root, QString(), ViewFlag::PanelTab))
        return;
    m_typeBox->setContent(root);
    // The preferred type is rarely a panel type itself: fall back to the
    // first type on offer so that something valid is always selected.
    m_typeBox->setSelectedObjectNoSignals(QString::fromLatin1(PreferredType));
    if (m_typeBox->selectedObject().isEmpty())
        m_typeBox->setSelectedObjectNoSignals(firstObject(root));
    // Connected only after the initial choice, which is itself made without signals, so the slot
    // runs once for it, through the direct call below. That call is needed to set the row
    // visibility and the proposed name before the dialog is shown.
    connect(m_typeBox, &QXmlComboBox::currentItemChanged, this,
            &QControlDialog::onSelectedTypeChanged);
    onSelectedTypeChanged(m_typeBox->selectedObject());
}

void QControlDialog::fillWindows()
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    // Put in ahead of the real windows so that it heads the list. Its id is a marker that
    // contextData() filters out and never passes on as a window.
    QDomElement monitor = document.createElement(QStringLiteral("item"));
    monitor.setAttribute(QStringLiteral("object"), QString::fromLatin1(DefaultMonitor));
    monitor.setAttribute(QStringLiteral("text"), tr("Default monitor"));
    monitor.setAttribute(QStringLiteral("icon"), QStringLiteral("kiv"));
    root.appendChild(monitor);
    if (WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr)
        windows->windowListXml(root);
    m_windowBox->setContent(root);
}

void QControlDialog::fillPlayers()
{
    ArchiveInterface *archive = m_application ? m_application->archive() : nullptr;
    const int players = archive ? archive->playerCount() : 0;
    for (int i = 0; i < players; ++i) {
        ArchivePlayerInterface *player = archive->player(i);
        // A missing player still gets a row, with an empty text. Skipping it would move later
        // players up: with player 1 missing, player 2 must stay in row 3 for contextData() to
        // return 2.
        m_archivePlayerBox->addItem(player ? player->name() : QString());
    }
}

void QControlDialog::onSelectedTypeChanged(const QString &type)
{
    ViewManagerInterface *views = m_application ? m_application->views() : nullptr;
    // With no view manager every flag reads as false, so all three advanced rows are hidden.
    const auto has = [&](uint flag) { return views && views->hasFlags(type, flag); };
    const bool window = has(ViewFlag::Window);
    const bool player = has(ViewFlag::ArchivePlayer);
    const bool mode = has(ViewFlag::ArchiveMode);
    m_windowLabel->setVisible(window);
    m_windowBox->setVisible(window);
    m_archivePlayerLabel->setVisible(player);
    m_archivePlayerBox->setVisible(player);
    m_archiveModeLabel->setVisible(mode);
    m_archiveModeBox->setVisible(mode);
    // The name follows the type: a name typed earlier is replaced by the new type's text, so the
    // user's own title has to be entered after the type is chosen.
    m_nameEdit->setText(m_typeBox->currentText());
}

QString QControlDialog::viewType() const
{
    return m_typeBox->selectedObject();
}

QString QControlDialog::viewName() const
{
    return m_nameEdit->text();
}

// Meant to be read after the dialog has closed, hence isHidden() and not isVisible(): isHidden()
// reports only an explicit hide of the row, while isVisible() is also false for a row whose dialog
// is closed or whose tab is not in front.
QContextData QControlDialog::contextData()
{
    // A row hidden for the chosen type adds nothing, whatever it was set to
    // while another type was chosen.
    if (!m_archivePlayerBox->isHidden() && m_archivePlayerBox->currentIndex() >= 1)
        m_contextData.insert(QStringLiteral("archnum"), m_archivePlayerBox->currentIndex() - 1);
    // Row 0 is the default and writes no key; otherwise row 2 is stored as 1.
    if (!m_archiveModeBox->isHidden() && m_archiveModeBox->currentIndex() >= 1)
        m_contextData.insert(QStringLiteral("archmode"), m_archiveModeBox->currentIndex() - 1);
    const QString window = m_windowBox->isHidden() ? QString() : m_windowBox->selectedObject();
    if (!window.isEmpty() && window != QLatin1String(DefaultMonitor))
        m_contextData.insert(QStringLiteral("window"), window);
    return m_contextData;
}
