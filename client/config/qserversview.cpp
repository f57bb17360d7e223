/*
 * Joins a combo box of recorders and an object tree to the client's current device. A choice in
 * the combo box goes to the browser, which shows the device in the tree, and then on to the
 * current item; a device change announced by the current item comes back and moves the combo box.
 * A right click in the tree opens a menu for a logged-in administrator, whose entries lead to the
 * icon dialog or the shortcut manager. The application and its managers may be null, and the part
 * that needs them is then skipped.
 */
#include "client/config/qserversview.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/actionshortcutmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/views/qdevicebrowser.h"
#include "client/views/qdevicetreewidget.h"
#include "client/views/qgeticondialog.h"
#include "client/views/qxmlcombobox.h"

#include <QtGui/QCursor>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

QServersView::QServersView(KivInterface *application, const QString &id,
                           LocalSettingsInterface *localSettings,
                           GlobalSettingsInterface *globalSettings,
                           const QContextData &contextData, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    buildForm();
    // Needs buildForm() to have run, since it is handed both widgets.
    m_browser = std::make_unique<QDeviceBrowser>(application, m_form.devicesBox,
                                                 m_form.devicesWidget, context());
    m_form.devicesWidget->connectShortcuts(application);
    m_form.devicesWidget->setContext(contextData);
    m_form.devicesWidget->setColumnCount(2);
    m_form.devicesBox->setIconManager(application ? application->icons() : nullptr);

    connect(m_form.devicesBox, &QXmlComboBox::currentItemChanged, this,
            &QServersView::selectedDeviceChanged);
    connect(m_form.devicesWidget, &QXmlTreeWidget::itemRightClicked, this,
            &QServersView::contextMenuForItem);
    CurrentItemInterface *current = application ? application->current() : nullptr;
    // The interface is not known here as a QObject, so the cast finds out at run time and the
    // signal is connected by name. If the cast gives null, the view still works but does not
    // follow device changes made elsewhere.
    if (auto *currentObject = dynamic_cast<QObject *>(current))
        connect(currentObject, SIGNAL(deviceChanged()), this, SLOT(currentDeviceChanged()));
    m_browser->followDevices();

    // After the connections, so that the first refresh fills the tree too.
    m_browser->refreshDeviceList();
    m_form.devicesWidget->setDragEnabled(true);
}

QServersView::~QServersView()
{
    // The browser was given pointers to the two child widgets. It goes first, while they still
    // exist; QWidget's destructor deletes them later.
    m_browser.reset();
}

void QServersView::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QServersView"));
    resize(299, 479);
    setWindowTitle(tr("Form"));
    m_form.verticalLayout = new QVBoxLayout(this);
    m_form.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_form.devicesBox = new QXmlComboBox(this);
    m_form.devicesBox->setObjectName(QStringLiteral("devicesBox"));
    m_form.verticalLayout->addWidget(m_form.devicesBox);
    // Created with a null pointer and an empty context; the constructor supplies the application
    // and the real context once the form is built.
    m_form.devicesWidget = new QDeviceTreeWidget(this, nullptr, QContextData());
    m_form.devicesWidget->setObjectName(QStringLiteral("devicesWidget"));
    m_form.devicesWidget->headerItem()->setText(0, QStringLiteral("1"));
    m_form.devicesWidget->header()->hide();
    m_form.verticalLayout->addWidget(m_form.devicesWidget);
}

void QServersView::selectedDeviceChanged(const QString &device)
{
    // When the browser answers false, the client's current device stays as it was.
    if (!m_browser->showDevice(device))
        return;
    if (CurrentItemInterface *current = application() ? application()->current() : nullptr)
        current->setDevice(device);
}

// The other direction of selectedDeviceChanged(): it only moves the combo box, whose own signal
// then brings the tree along.
void QServersView::currentDeviceChanged()
{
    if (CurrentItemInterface *current = application() ? application()->current() : nullptr)
        m_form.devicesBox->setSelectedObject(current->device());
}

void QServersView::contextMenuForItem(const QString &object)
{
    AdminManagerInterface *admin = application() ? application()->admin() : nullptr;
    if (!admin || !admin->isLoggedIn())
        return;
    IconManagerInterface *icons = application()->icons();
    ActionManagerInterface *actions = application()->actions();
    QMenu menu(this);
    QAction *changeIcon = menu.addAction(icons ? icons->icon(QStringLiteral("icon"), 0) : QIcon(),
                                         tr("Change icon..."));
    // Stays null when the object has no action, and the menu then has just the icon entry.
    QAction *assignShortcut = nullptr;
    if (actions && actions->contains(object))
        assignShortcut = menu.addAction(
            icons ? icons->icon(QStringLiteral("keyboard"), 0) : QIcon(), tr("Assign shortcut ..."));
    QAction *chosen = menu.exec(QCursor::pos());
    // A dismissed menu gives null. This test must come before the comparisons, because a null
    // choice would equal a null assignShortcut and start a shortcut assignment nobody asked for.
    if (!chosen)
        return;
    if (chosen == changeIcon)
        setItemIcon(object);
    else if (chosen == assignShortcut)
        setItemShortcut(object);
}

void QServersView::setItemIcon(const QString &object)
{
    IconManagerInterface *icons = application() ? application()->icons() : nullptr;
    QGetIconDialog dialog(icons, this, object);
    if (dialog.exec() != QDialog::Accepted || !icons)
        return;
    // "Restore default" answers no name: the object's own alias goes, rather
    // than becoming an empty one that shows no icon at all.
    const QString icon = dialog.selectedIcon();
    if (icon.isEmpty())
        icons->resetObjectIcon(object);
    else
        icons->setObjectIcon(object, icon);
}

void QServersView::setItemShortcut(const QString &object)
{
    ActionShortcutManagerInterface *shortcuts = keyboardShortcuts(application());
    if (!shortcuts)
        return;
    ActionManagerInterface *actions = application()->actions();
    // Tested again because the menu ran its own event loop, during which the set of actions may
    // have changed.
    if (actions && actions->contains(object))
        shortcuts->assignShortcut(object, this);
}
