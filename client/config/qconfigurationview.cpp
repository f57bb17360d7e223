/*
 * Shows a device list, the chosen device's configuration tree and the page of the chosen entry, or
 * a lock notice while no administrator is logged in. Choosing a device runs setConfigTreeWidget,
 * which refills the tree; choosing an entry runs setConfigurationWidget, which swaps the page in
 * the scroll area. Login changes and shows pass through setUnlockedState, device notifications
 * through the two refresh methods. m_currentViewId outlives the page itself, so the page can be
 * made again after a lock or a hide.
 */
#include "client/config/qconfigurationview.h"

#include "client/app/qiconmanager.h"
#include "client/app/kivcore.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/config/qadminlogindialog.h"
#include "client/config/qconfigurationapplybar.h"
#include "client/config/qconfigurationlabel.h"
#include "client/config/qfontfallback.h"
#include "client/views/qdeviceobjectnames.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"
#include "client/views/qxmltreewidgetitem.h"
#include "core/app/ifapp.h"
#include "core/app/qcorecallback.h"
#include "core/app/qifptr.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"

#include <QtGui/QShowEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

// Passed to setConfigurationWidget in place of a view id to ask for the lock notice.
const QString QConfigurationView::LockedLabel = QStringLiteral("LockedLabel");

namespace {
const QString ItemTag = QStringLiteral("item");

} // namespace

QConfigurationView::QConfigurationView(KivInterface *application, const QString &id,
                                       LocalSettingsInterface *localSettings,
                                       GlobalSettingsInterface *globalSettings,
                                       const QContextData &contextData, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    setWindowTitle(QStringLiteral("QConfigurationView"));
    resize(1062, 642);

    m_outerLayout = new QHBoxLayout(this);
    m_outerLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_outerLayout->setSpacing(0);
    m_outerLayout->setContentsMargins(5, 5, 5, 5);

    auto *left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout"));
    left->setSpacing(5);
    left->setContentsMargins(0, 0, 5, 0);
    m_devices = new QXmlComboBox(this);
    m_devices->setObjectName(QStringLiteral("devicesComboBox"));
    m_devices->setMinimumSize(260, 40);
    m_devices->setIconSize(QSize(24, 24));
    left->addWidget(m_devices);
    m_noEntries = new QLabel(tr("This device has no configuration entries."), this);
    m_noEntries->setObjectName(QStringLiteral("noEntriesLabel"));
    m_noEntries->setWordWrap(true);
    m_noEntries->hide();
    left->addWidget(m_noEntries);
    m_tree = new QXmlTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("configTreeWidget"));
    m_tree->setHeaderLabel(tr("Configuration"));
    m_tree->setHeaderHidden(true);
    m_tree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_tree->setMinimumWidth(260);
    m_tree->setFont(fontOrDefault(QStringLiteral("MS Shell Dlg 2"), 8));
    m_tree->setDragEnabled(false);
    left->addWidget(m_tree);
    m_outerLayout->addLayout(left, 1);

    auto *right = new QGridLayout;
    right->setObjectName(QStringLiteral("gridLayout"));
    right->setSpacing(5);
    m_caption = new QConfigurationLabel(this);
    m_caption->setObjectName(QStringLiteral("configurationTitle"));
    m_caption->setMinimumWidth(50);
    m_caption->setMaximumWidth(50);
    m_caption->setMargin(10);
    m_caption->setIndent(20);
    right->addWidget(m_caption, 0, 0, 2, 1);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("configurationWidget"));
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setFrameShadow(QFrame::Plain);
    m_area->setWidgetResizable(true);
    // Only fills the area until setUnlockedState below puts in the notice or an empty page.
    auto *placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    placeholder->setGeometry(0, 0, 729, 555);
    m_area->setWidget(placeholder);
    right->addWidget(m_area, 0, 1);
    m_applyBar = new QConfigurationApplyBar(this);
    right->addWidget(m_applyBar, 1, 1);
    m_outerLayout->addLayout(right, 6);

    IconManagerInterface *icons = application ? application->icons() : nullptr;
    m_tree->setIconManager(icons);
    m_devices->setIconManager(icons);

    // The list is filled before its signal is connected, so this first filling does not reach
    // setConfigTreeWidget; the selection at the end of the constructor does the choosing.
    fillDeviceRoot();
    m_devices->setContent(m_deviceRoot, true);
    m_tree->setDragEnabled(false);

    AdminManagerInterface *admin = application ? application->admin() : nullptr;
    // Sets the initial state directly, since loginChanged tells only of later changes.
    setUnlockedState(admin && admin->isLoggedIn());

    m_callbacks = std::make_unique<QCoreCallback>(application ? application->guiThread() : nullptr);
    // Both methods hear the same notifications and sort them out by their flags.
    if (IfDeviceManager *devices = deviceManager(application)) {
        m_callbacks->connect(devices->deviceNotify(), this, &QConfigurationView::refreshDeviceList);
        m_callbacks->connect(devices->deviceNotify(), this, &QConfigurationView::refreshConfigTree);
    }

    connect(m_tree, &QXmlTreeWidget::currentItemChanged, this,
            &QConfigurationView::setConfigurationWidget);
    connect(m_devices, &QXmlComboBox::currentItemChanged, this,
            &QConfigurationView::setConfigTreeWidget);
    // The interface itself need not be a QObject, so the object behind it is looked for at run
    // time and its signal connected by name. Without a manager the cast gives null and the screen
    // stays locked.
    if (auto *adminObject = dynamic_cast<QObject *>(admin))
        connect(adminObject, SIGNAL(loginChanged(bool)), this, SLOT(setUnlockedState(bool)));
    connect(m_applyBar->button(), &QPushButton::clicked, this, &QConfigurationView::apply);

    // Comes after the connections, so that a change of the current device fills the tree. An empty
    // list gives a null element and with it an empty name.
    const QDomElement first = m_deviceRoot.firstChildElement(ItemTag);
    m_devices->setSelectedObject(first.attribute(QStringLiteral("object")));
}

QConfigurationView::~QConfigurationView()
{
    // Device callbacks go before the widgets they fill.
    m_callbacks.reset();
}

// Reads the bar's own flag, which holds what the page asked for even while the whole screen is
// hidden.
bool QConfigurationView::hasApplyButton() const
{
    return !m_applyBar->isHidden();
}

void QConfigurationView::setApplyButton(bool visible)
{
    m_applyBar->setVisible(visible);
}

QWidget *QConfigurationView::embeddedWidget() const
{
    return m_area->widget();
}

QString QConfigurationView::caption() const
{
    return m_caption->text();
}

// Starts a new document each time, so entries of removed devices cannot linger. Without a device
// manager the root stays without children and the list becomes empty.
void QConfigurationView::fillDeviceRoot()
{
    m_deviceDocument = QDomDocument();
    m_deviceRoot = m_deviceDocument.createElement(ItemTag);
    m_deviceDocument.appendChild(m_deviceRoot);
    if (IfDeviceManager *devices = deviceManager(application()))
        devices->fillDeviceMenu(QString(), m_deviceRoot, false);
}

// Builds the menu of one device under a new root. The root is replaced before the checks, so an
// empty name or an unknown device leaves an empty root, and the caller's setContent then clears
// the tree instead of keeping the former device's entries.
void QConfigurationView::fillTreeRoot(const QString &device)
{
    m_treeDocument = QDomDocument();
    m_treeRoot = m_treeDocument.createElement(ItemTag);
    m_treeDocument.appendChild(m_treeRoot);
    IfDeviceManager *devices = deviceManager(application());
    IfDeviceInfo *info = nullptr;
    if (!devices || device.isEmpty() || !devices->deviceInfo(device, &info) || !info)
        return;
    // Takes over the pointer deviceInfo handed out, so no release has to be written here.
    const QIfPtr<IfDeviceInfo> description = QIfPtr<IfDeviceInfo>::adopt(info);
    description->fillMenu(QString(), m_treeRoot, true, 3, -1, true, QString());
    // Unnamed objects read as in the Servers tab ("Audio 1").
    QDeviceObjectNames::nameUnderHeadings(m_treeRoot);
}

void QConfigurationView::setConfigTreeWidget(const QString &device)
{
    // The tree has to hold the new device's entries before showNoEntries counts them and findItem
    // looks for the current page's entry.
    fillTreeRoot(device);
    m_tree->setContent(m_treeRoot, false);
    m_tree->expandAll();
    m_shownDevice = device;
    showNoEntries();
    // The page of another device's entry goes with its tree; an entry the
    // chosen device has too stays.
    if (!m_currentViewId.isEmpty() && !m_tree->findItem(m_currentViewId)) {
        // Forgotten even while locked, so that a later unlock does not bring back a page the
        // chosen device has no entry for. The area is left alone then, because it holds the lock
        // notice.
        m_currentViewId.clear();
        if (m_unlocked)
            setConfigurationWidget(QString());
    }
}

// The hint needs all three: an unlocked screen, a chosen device and a tree without entries. It has
// to be called again after a change to any of them.
void QConfigurationView::showNoEntries()
{
    m_noEntries->setVisible(m_unlocked && !m_shownDevice.isEmpty()
                            && m_tree->topLevelItemCount() == 0);
}

// Puts one of three things into the area: the lock notice for LockedLabel, the page for any other
// id, or an empty widget for an empty id. Only the second case changes m_currentViewId, so locking
// or hiding the screen keeps the entry to return to.
void QConfigurationView::setConfigurationWidget(const QString &id)
{
    // Taken out before anything new is put in, because setWidget would delete the old widget on
    // the spot.
    QWidget *old = m_area->takeWidget();
    if (old)
        old->hide();
    // Hidden before the new page is created, since a page that applies on demand asks for the bar
    // while it is being constructed.
    m_applyBar->hide();

    QWidget *widget = nullptr;
    if (id == LockedLabel) {
        AdminManagerInterface *admin = application() ? application()->admin() : nullptr;
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("configurationScreen"));
        label->setAlignment(Qt::AlignCenter);
        const QString text = admin && admin->isAdminModeEnabled()
            ? tr("Configuration screen locked. "
                 "Enter <a href=\"login\">administrator mode</a> to make "
                 "changes.</h3>")
            : tr("You don't have permission to "
                 "modify application settings. Contact Administrator.</h3>");
        // The picture is part of the text: made again with the look.
        kivFollowLook(label, QStringLiteral("text"), [label, text, application = application()] {
            // The translated text ends with the closing heading tag, so only the opening one is
            // added here; a translation has to keep that ending.
            label->setText(QStringLiteral("<h3>") + kivIconHtml(application, QStringLiteral("locked"), 24)
                           + text);
        });
        connect(label, &QLabel::linkActivated, this, &QConfigurationView::adminLogin);
        label->show();
        widget = label;
    } else if (!id.isEmpty()) {
        // The id is remembered even if no page could be made: the area stays empty now, and the
        // next show or unlock tries again.
        ViewManagerInterface *views = application() ? application()->views() : nullptr;
        widget = views ? views->createView(this, id, nullptr, nullptr, context().flatten()) : nullptr;
        m_currentViewId = id;
    }
    if (!widget)
        widget = new QWidget;
    m_area->setWidget(widget);

    // The caption is the text of the tree entry with this id, so an id the tree does not have
    // leaves it empty.
    QXmlTreeWidgetItem *item = id.isEmpty() ? nullptr : m_tree->findItem(id);
    m_caption->setText(item ? item->text(0) : QString());

    // Deleted later because the old widget may still be running code: a click on the notice's link
    // can lead through adminLogin and the login to this method, which then replaces the very label
    // that sent the signal.
    if (old)
        old->deleteLater();
}

// Switches between the working screen and the lock notice. It makes the page anew on each call,
// even if the state is the same as before; showEvent relies on that to bring back the page dropped
// on hiding.
void QConfigurationView::setUnlockedState(bool unlocked)
{
    // Set first, because showNoEntries below reads it.
    m_unlocked = unlocked;
    m_tree->setEnabled(unlocked);
    m_devices->setEnabled(unlocked);
    m_tree->setVisible(unlocked);
    m_devices->setVisible(unlocked);
    m_caption->setVisible(unlocked);
    showNoEntries();
    if (unlocked) {
        setConfigurationWidget(m_currentViewId);
        // The left column gets one part against six for the page. At the initial width of 1062 a
        // seventh is only about 150, so the minimum width of 260 decides there. While locked its
        // share is 0 and the notice gets the room.
        m_outerLayout->setStretch(0, 1);
    } else {
        m_applyBar->hide();
        setConfigurationWidget(LockedLabel);
        m_outerLayout->setStretch(0, 0);
    }
}

// Runs when the link in the lock notice is clicked. The outcome is not looked at here: the screen
// unlocks when the manager's loginChanged signal reaches setUnlockedState.
void QConfigurationView::adminLogin()
{
    AdminManagerInterface *admin = application() ? application()->admin() : nullptr;
    if (!admin || admin->isLoggedIn())
        return;
    if (admin->isEnabled())
        QAdminLoginDialog::run(application(), nullptr);
    else
        admin->logIn(QString());
}

void QConfigurationView::refreshDeviceList(IfUnknownObject *, qint64 flags)
{
    // One of the three flags is enough; other notifications leave the list as it is.
    if (!(flags
          & (IfDeviceInfo::ConnectionChanged | IfDeviceManager::DeviceRemoved
             | IfDeviceInfo::ChangedDescription)))
        return;
    // Read before the list is rebuilt, to choose the same device again afterwards; "kiv" is chosen
    // if there was no selection. Should that run setConfigTreeWidget, the open page stays as long
    // as its entry is still in the tree.
    QString selected = m_devices->selectedObject();
    if (selected.isEmpty())
        selected = QStringLiteral("kiv");
    fillDeviceRoot();
    m_devices->setContent(m_deviceRoot, true);
    m_devices->setSelectedObject(selected);
}

// Rebuilds the tree only for the device chosen in the list; a change to another one is picked up
// when that device is chosen and its tree is filled.
void QConfigurationView::refreshConfigTree(IfUnknownObject *device, qint64 flags)
{
    if (!(flags & (IfDeviceInfo::ChangedDescription | IfDeviceInfo::ChangedObjects)))
        return;
    const QIfPtr<IfDeviceInfo> info = QIfPtr<IfDeviceInfo>::query(device);
    if (!info || info->name() != m_devices->selectedObject())
        return;
    // The embedded view stays: only the tree is rebuilt.
    const QSignalBlocker blocker(m_tree);
    // The tree's signals stay blocked until the method returns. Otherwise a change of the current
    // item during the refill would run setConfigurationWidget and replace the page, along with
    // anything typed into it.
    fillTreeRoot(info->name());
    m_tree->setContent(m_treeRoot, false);
    m_tree->expandAll();
    showNoEntries();
}

void QConfigurationView::showEvent(QShowEvent *event)
{
    QViewWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored; hideEvent kept the page in that case, so there is nothing to make again.
    if (event->spontaneous())
        return;
    AdminManagerInterface *admin = application() ? application()->admin() : nullptr;
    // Reads the login state afresh and makes the page again, or the notice if the screen is
    // locked.
    setUnlockedState(admin && admin->isLoggedIn());
}

void QConfigurationView::hideEvent(QHideEvent *event)
{
    QViewWidget::hideEvent(event);
    // Minimizing the window keeps the page and what was typed into it.
    if (event->spontaneous())
        return;
    // The embedded page goes on the next pass of the event loop, not here:
    // the hide may come from the destruction of the window (or of this view),
    // when moving widgets in and out of the scroll area walks a focus chain
    // that is being taken apart. A view that is destroyed meanwhile drops
    // the call; one shown again meanwhile keeps its new page.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The empty id removes the page but leaves m_currentViewId, from which showEvent makes
            // it again.
            if (!isVisible())
                setConfigurationWidget(QString());
        },
        Qt::QueuedConnection);
}
