/*
 * Builds the four toolbox tabs and fills each from a different manager: layouts through an
 * embedded manager view, servers through a device browser, views and actions from XML lists.
 * Construction order matters: the form comes first because everything else works on its widgets,
 * then the content and connections, and the login state last, as it decides which tabs and buttons
 * show. Later login changes pass through onLoginChanged to setDragEnabled. Adding, removing or
 * re-iconing an item ends in a new selection or in setDeviceInfo, which has the browser show the
 * device again.
 */
#include "client/layouts/qtoolboxview.h"

#include "client/app/qiconmanager.h"
#include "client/base/actionmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/cmdlineinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/pluginmanagerinterface.h"
#include "client/base/settingsinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/config/qtoolboxaddserverdialog.h"
#include "client/layouts/qgridlayoutmanagerview.h"
#include "client/views/qdevicebrowser.h"
#include "client/views/qdevicetreewidget.h"
#include "client/views/qgeticondialog.h"
#include "client/views/qtabwidgetex.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"

#include <QtGui/QCursor>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtXml/QDomDocument>

namespace {

// Serves both as the embedded view's id and as the name of its child settings; changing it would
// make the view look for its settings elsewhere.
const QString LayoutsChild = QStringLiteral("GridLayoutManager");
const QString GeometryKey = QStringLiteral("geometry");

QXmlTreeWidget *makeTree(const QString &name, QWidget *parent)
{
    auto *tree = new QXmlTreeWidget(parent);
    tree->setObjectName(name);
    tree->setColumnCount(1);
    tree->header()->hide();
    return tree;
}

} // namespace

QToolboxView::QToolboxView(KivInterface *application, const QString &id,
                           LocalSettingsInterface *localSettings,
                           GlobalSettingsInterface *globalSettings,
                           const QContextData &contextData, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    // Without a parent the toolbox is a window of its own and floats above the others; with one it
    // is embedded and keeps its normal flags.
    if (!parent)
        setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);

    buildForm();
    // The browser is handed the combo box and the tree, so buildForm must have created them
    // already.
    m_browser = std::make_unique<QDeviceBrowser>(application, m_devicesBox, m_devicesWidget,
                                                 context());
    IconManagerInterface *icons = application ? application->icons() : nullptr;
    m_viewsWidget->setIconManager(icons);
    m_actionsWidget->setIconManager(icons);
    m_devicesBox->setIconManager(icons);
    m_devicesWidget->connectShortcuts(application);
    m_devicesWidget->setContext(contextData);

    // The constructor parameter hides the method of the same name, hence "this->". Only a
    // top-level toolbox restores a geometry, since a parent's layout places an embedded one. On
    // first use the stored value is empty, and restoreGeometry then changes nothing.
    if (this->localSettings() && isWindow())
        restoreGeometry(this->localSettings()->value(GeometryKey).toByteArray());

    initLayouts();
    refreshActionList();
    PluginManagerInterface *plugins = application ? application->plugins() : nullptr;
    // The script object is optional. Where it exists, a change in its script list rebuilds the
    // action list; without it the list is filled only once, by the call above.
    if (QObject *scripts = plugins ? plugins->object(QStringLiteral("ScriptCore")) : nullptr)
        connect(scripts, SIGNAL(scriptListChanged()), this, SLOT(refreshActionList()));

    refreshViewList();

    connect(m_devicesBox, &QXmlComboBox::currentItemChanged, this, &QToolboxView::setDeviceInfo);
    connect(m_devicesWidget, &QXmlTreeWidget::itemRightClicked, this,
            &QToolboxView::contextMenuForItem);
    connect(m_addServer, &QToolButton::clicked, this, &QToolboxView::addServer);
    connect(m_delServer, &QToolButton::clicked, this, &QToolboxView::delServer);

    // After the connections, so that the first refresh fills the tree too.
    m_browser->refreshDeviceList();
    m_browser->followDevices();

    AdminManagerInterface *admin = application ? application->admin() : nullptr;
    if (auto *adminObject = dynamic_cast<QObject *>(admin))
        connect(adminObject, SIGNAL(loginChanged(bool)), this, SLOT(onLoginChanged(bool)));
    // Applies the current state once, as the signal reports only later changes. No admin manager
    // counts as logged out. This must follow buildForm, because it hides or shows the tab bar and
    // the server buttons.
    onLoginChanged(admin && admin->isLoggedIn());
}

QToolboxView::~QToolboxView()
{
    // The browser works on the combo box and the tree, which the base class destructor deletes, so
    // it goes while they still exist.
    m_browser.reset();
    if (localSettings() && isWindow())
        localSettings()->setValue(GeometryKey, saveGeometry());
}

// Creates the widgets without any data. The tab pages start without a parent, and addTab makes the
// tab widget their owner. Each index that addTab returns is kept for the tool tip or the initial
// selection, so tabs can be reordered without changing numbers.
void QToolboxView::buildForm()
{
    setWindowTitle(tr("User Interface Toolbox"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    m_tabWidget = new QTabWidgetEx(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(m_tabWidget);

    m_layoutsTab = new QWidget();
    m_layoutsTab->setObjectName(QStringLiteral("layoutsTab"));
    auto *layoutsOuter = new QVBoxLayout(m_layoutsTab);
    layoutsOuter->setObjectName(QStringLiteral("verticalLayout_5"));
    // Stays empty here; initLayouts puts the layout manager view into it once the settings are at
    // hand.
    m_layoutsLayout = new QVBoxLayout();
    m_layoutsLayout->setObjectName(QStringLiteral("layoutsLayout"));
    layoutsOuter->addLayout(m_layoutsLayout);
    const int layoutsIndex =
        m_tabWidget->addTab(m_layoutsTab, kivIcon(application(), QStringLiteral("layout")), tr("Layouts"));
    m_tabWidget->setTabToolTip(layoutsIndex,
                               tr("Define camera layouts, drag layouts on toolbar. Right click to "
                                  "change layout properties."));

    auto *devicesTab = new QWidget();
    devicesTab->setObjectName(QStringLiteral("devicesTab"));
    auto *devicesLayout = new QVBoxLayout(devicesTab);
    devicesLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_devicesBox = new QXmlComboBox(devicesTab);
    m_devicesBox->setObjectName(QStringLiteral("devicesBox"));
    m_devicesWidget = new QDeviceTreeWidget(devicesTab);
    m_devicesWidget->setObjectName(QStringLiteral("devicesWidget"));
    m_devicesWidget->setColumnCount(1);
    m_devicesWidget->header()->hide();
    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(6);
    // The expanding spacer takes the spare width and pushes both buttons to the right edge.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_addServer = new QToolButton(devicesTab);
    m_addServer->setObjectName(QStringLiteral("addServer"));
    m_addServer->setIcon(kivIcon(application(), QStringLiteral("add")));
    m_addServer->setText(tr("Add server ..."));
    m_addServer->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addServer->setAutoRaise(true);
    m_delServer = new QToolButton(devicesTab);
    m_delServer->setObjectName(QStringLiteral("delServer"));
    m_delServer->setIcon(kivIcon(application(), QStringLiteral("delete")));
    m_delServer->setAutoRaise(true);
    buttons->addWidget(m_addServer);
    buttons->addWidget(m_delServer);
    devicesLayout->addWidget(m_devicesBox);
    devicesLayout->addWidget(m_devicesWidget);
    devicesLayout->addLayout(buttons);
    const int devicesIndex =
        m_tabWidget->addTab(devicesTab, kivIcon(application(), QStringLiteral("tarn")), tr("Servers"));
    m_tabWidget->setTabToolTip(devicesIndex,
                               tr("Drag cameras on layout, drag inputs and outputs on toolbar. "
                                  "Right click to change item icon."));

    auto *viewsTab = new QWidget();
    viewsTab->setObjectName(QStringLiteral("viewsTab"));
    auto *viewsLayout = new QGridLayout(viewsTab);
    viewsLayout->setObjectName(QStringLiteral("gridLayout"));
    m_viewsWidget = makeTree(QStringLiteral("viewsWidget"), viewsTab);
    viewsLayout->addWidget(m_viewsWidget, 0, 0);
    const int viewsIndex =
        m_tabWidget->addTab(viewsTab, kivIcon(application(), QStringLiteral("view")), tr("Views"));
    m_tabWidget->setTabToolTip(viewsIndex, tr("Drag views on layout or emap."));

    auto *actionsTab = new QWidget();
    actionsTab->setObjectName(QStringLiteral("actionsTab"));
    auto *actionsLayout = new QVBoxLayout(actionsTab);
    actionsLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_actionsWidget = makeTree(QStringLiteral("actionsWidget"), actionsTab);
    actionsLayout->addWidget(m_actionsWidget);
    const int actionsIndex = m_tabWidget->addTab(
        actionsTab, kivIcon(application(), QStringLiteral("favorites")), tr("Actions"));
    m_tabWidget->setTabToolTip(actionsIndex, tr("Drag actions on toolbars or emap."));

    // This choice does not last: the constructor ends with onLoginChanged, which switches to the
    // Layouts tab.
    m_tabWidget->setCurrentIndex(actionsIndex);
}

// Called once, from the constructor; every further call would add another manager view below the
// first. Missing settings are passed on as null.
void QToolboxView::initLayouts()
{
    LocalSettingsInterface *local =
        localSettings() ? localSettings()->childSettings(LayoutsChild) : nullptr;
    GlobalSettingsInterface *global =
        globalSettings() ? globalSettings()->childSettings(LayoutsChild) : nullptr;
    m_layoutsView = new QGridLayoutManagerView(application(), LayoutsChild, local, global,
                                               context().flatten(), this);
    m_layoutsLayout->addWidget(m_layoutsView);
}

// Collects the view types in a temporary XML document. The root is attached to the document before
// it is filled, and without a view manager it stays childless, so the tree is then given an empty
// list.
void QToolboxView::refreshViewList()
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    if (ViewManagerInterface *views = application() ? application()->views() : nullptr)
        views->appendItems(root, QString(), ViewFlag::Toolbox);
    m_viewsWidget->setContent(root, false);
    m_viewsWidget->expandAll();
}

// Works like refreshViewList, but also runs as a slot whenever the script list changes, so it must
// replace the whole content rather than add to it.
void QToolboxView::refreshActionList()
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    if (ActionManagerInterface *actions = application() ? application()->actions() : nullptr)
        actions->appendItems(root, QString(), ActionFlag::Toolbox);
    m_actionsWidget->setContent(root, false);
    m_actionsWidget->expandAll();
}

void QToolboxView::setDeviceInfo(const QString &device)
{
    m_browser->showDevice(device);
}

void QToolboxView::contextMenuForItem(const QString &object)
{
    AdminManagerInterface *admin = application() ? application()->admin() : nullptr;
    // Changing icons needs an administrator login, checked at each click because the login can
    // change while the toolbox is open.
    if (!admin || !admin->isLoggedIn())
        return;
    IconManagerInterface *icons = application()->icons();
    QMenu menu(this);
    QAction *change = menu.addAction(icons ? icons->icon(QStringLiteral("icon")) : QIcon(),
                                     tr("Change icon..."));
    // exec blocks until the menu closes and returns null when it is dismissed, which never equals
    // the action. The menu expects global coordinates, and that is what QCursor::pos() gives.
    if (menu.exec(QCursor::pos()) == change)
        changeItemIcon(object);
}

void QToolboxView::changeItemIcon(const QString &object)
{
    IconManagerInterface *icons = application() ? application()->icons() : nullptr;
    QGetIconDialog dialog(icons, this, object);
    if (dialog.exec() == QDialog::Accepted) {
        if (GridLayoutManagerInterface *layouts = application()->layouts())
            layouts->setIcon(object, dialog.selectedIcon());
    }
    // The tree shows the new icons, or is simply built again.
    setDeviceInfo(m_devicesBox->selectedObject());
}

// Switches between the full toolbox and the plain layout view. Layouts is selected in both cases:
// with the tab bar hidden, the user could not leave another tab. The drag setting of the layout
// tree itself is not touched here.
void QToolboxView::setDragEnabled(bool enabled)
{
    m_viewsWidget->setDragEnabled(enabled);
    m_devicesWidget->setDragEnabled(enabled);
    m_actionsWidget->setDragEnabled(enabled);
    m_tabWidget->tabBar()->setVisible(enabled);
    m_tabWidget->setCurrentWidget(m_layoutsTab);
}

void QToolboxView::onLoginChanged(bool enabled)
{
    setDragEnabled(enabled);
    CmdLineInterface *options = application() ? application()->cmdLine() : nullptr;
    // Counts as true when the option is not given or there is no command line object, so the
    // server buttons are hidden only on explicit request.
    const bool listView =
        options ? options->value(QStringLiteral("tarn.listView"), true).toBool() : true;
    // The buttons need both conditions. An administrator with tarn.listView set to false can still
    // drag items but sees neither button.
    m_addServer->setVisible(enabled && listView);
    m_delServer->setVisible(enabled && listView);
}

void QToolboxView::addServer()
{
    const QString serverId = runAddServerDialog();
    // An empty id means that the dialog was cancelled or gave no server; the present selection
    // then stays.
    if (!serverId.isEmpty())
        m_devicesBox->setSelectedObject(serverId);
}

void QToolboxView::delServer()
{
    // The id is read before the question is shown, so the server removed is the one selected at
    // the click, even if the selection changes while the dialog is open.
    const QString server = m_devicesBox->selectedObject();
    if (server.isEmpty())
        return;
    QMessageBox question(QMessageBox::Question, tr("Remove server"),
                         tr("Are you sure you want to remove this server ?"),
                         QMessageBox::Ok | QMessageBox::Cancel, this);
    question.setDefaultButton(QMessageBox::NoButton);
    // Cancelled: the server and its tree stay as they are.
    if (question.exec() != QMessageBox::Ok)
        return;
    // On failure the method returns before the tree is reset, so the server stays visible after
    // the error message.
    if (!removeServer(server)) {
        QMessageBox::critical(this, tr("Error"), tr("Can't remove this server !"),
                              QMessageBox::Ok);
        return;
    }
    // The list follows the device change that the removal causes.
    setDeviceInfo(QString());
}

// Virtual, like removeServer, so a subclass can replace the modal dialog while addServer keeps its
// logic. The id is returned by value because the dialog ends with this method.
QString QToolboxView::runAddServerDialog()
{
    QToolboxAddServerDialog dialog(application(), nullptr);
    if (dialog.exec() == QDialog::Accepted)
        return dialog.serverId();
    return {};
}

bool QToolboxView::removeServer(const QString &serverId)
{
    return QToolboxAddServerDialog::removeServer(application(), this, serverId);
}
