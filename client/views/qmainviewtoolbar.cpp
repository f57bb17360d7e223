/*
 * Builds the main view's header bar and the application menu behind one of its buttons. The view
 * is handed over after construction through setMainViewWidget(), so until then the dock icon shows
 * the docked state and the menu has no tab actions. The application and its managers are optional,
 * and a missing one costs only its icons, actions or hint. The end of an administrator login can
 * bring up a balloon hint, shown at most once.
 */
#include "client/views/qmainviewtoolbar.h"

#include "client/app/qadminloginaction.h"
#include "client/app/qconnectionmanager.h"
#include "client/base/actionmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/dealerdatainterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/mainmenuinterface.h"
#include "client/views/qaboutdialog.h"
#include "client/views/qballoontooltip.h"
#include "client/views/qmainviewwidget.h"

#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

QMainViewToolBar::QMainViewToolBar(KivInterface *application, const QContextData &contextData,
                                   QWidget *parent)
    : QToolBar(parent), m_application(application), m_context(contextData)
{
    setObjectName(QStringLiteral("MainViewToolBar"));
    IconManagerInterface *icons = application ? application->icons() : nullptr;
    // Gives an empty icon when there is no icon manager, so the actions are still made and keep
    // their texts.
    const auto icon = [icons](const char *name, int state) {
        return icons ? icons->icon(QString::fromLatin1(name), state) : QIcon();
    };

    m_hint = new QBalloonToolTip(this);
    m_hint->hide();

    m_dockAction = new QAction(icon("pin_up", IconManagerInterface::On), tr("Dock header"), this);
    QString longName;
    if (DealerDataInterface *dealers = application ? application->dealers() : nullptr)
        longName = dealers->longName();
    m_aboutAction = new QAction(icon("kiv", IconManagerInterface::Plain), tr("About ") + longName, this);
    // This action and the about action are not added to the bar; they are made here once and
    // appear only in the menu.
    m_adminAction = new QAdminLoginAction(application, QString(), m_context.flatten(), this);
    m_menuAction = new QAction(icon("menu", IconManagerInterface::Plain), tr("Application menu"), this);
    // The connection screens provide the action; without them the bar has
    // no connect button.
    if (ActionManagerInterface *actions = application ? application->actions() : nullptr)
        m_connectionAction = actions->createAction(this, QStringLiteral("ConnectionAction"),
                                                   m_context.flatten());
    m_viewAction = createContextAction(QStringLiteral("InputDeviceContextChangeAction.view"));
    m_zoomAction = createContextAction(QStringLiteral("InputDeviceContextChangeAction.zoom"));
    m_ptzAction = createContextAction(QStringLiteral("InputDeviceContextChangeAction.ptz"));

    addSeparator();
    auto *contexts = new QToolBar(this);
    // An action is null when the action manager is missing or does not provide it, and its place
    // is then left out. The members keep the null, which contextAction() passes on.
    for (QAction *action : {m_viewAction, m_zoomAction, m_ptzAction}) {
        if (action)
            contexts->addAction(action);
    }
    addWidget(contexts);
    addSeparator();
    auto *spacer = new QToolBar(this);
    spacer->setMinimumWidth(20);
    addWidget(spacer);
    addAction(m_dockAction);
    addAction(m_menuAction);
    if (m_connectionAction)
        addAction(m_connectionAction);
    // Has to follow the last added action, because the size hint depends on the bar's contents;
    // the bar then cannot shrink below what these buttons need.
    setMinimumSize(sizeHint());

    connect(m_aboutAction, &QAction::triggered, this, &QMainViewToolBar::about);
    connect(m_menuAction, &QAction::triggered, this, &QMainViewToolBar::showMenu);
    connect(m_dockAction, &QAction::triggered, this, &QMainViewToolBar::dockHeader);
    if (QObject *admin = application ? dynamic_cast<QObject *>(application->admin()) : nullptr)
        connect(admin, SIGNAL(loginChanged(bool)), this, SLOT(onLoginChanged(bool)));
}

QMainViewToolBar::~QMainViewToolBar() = default;

QAction *QMainViewToolBar::createContextAction(const QString &name)
{
    ActionManagerInterface *actions = m_application ? m_application->actions() : nullptr;
    return actions ? actions->createAction(this, name, m_context.flatten()) : nullptr;
}

// The index follows the order in the bar: 0 view, 1 zoom, 2 ptz. The result is null for another
// index and also for an action that could not be made, so callers must check it.
QAction *QMainViewToolBar::contextAction(int index) const
{
    switch (index) {
    case 0:
        return m_viewAction;
    case 1:
        return m_zoomAction;
    case 2:
        return m_ptzAction;
    default:
        return nullptr;
    }
}

void QMainViewToolBar::setMainViewWidget(QMainViewWidget *frame)
{
    m_frame = frame;
    // The icon has shown the docked state so far; the view may be undocked.
    updateDockIcon();
}

void QMainViewToolBar::updateDockIcon()
{
    IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
    if (!icons)
        return;
    // No view counts as docked, which matches the icon the constructor sets.
    const bool docked = !m_frame || m_frame->isHeaderDocked();
    m_dockAction->setIcon(icons->icon(QStringLiteral("pin_up"),
                                      docked ? IconManagerInterface::On : IconManagerInterface::Off));
}

void QMainViewToolBar::about()
{
    QAboutDialog dialog(m_application, this);
    dialog.exec();
}

// Adds existing actions in a fixed order: administrator login, the current tab's actions, the main
// menu's, then about. The menu does not take ownership of them, so they outlive it. Disabled
// actions are left out rather than greyed.
void QMainViewToolBar::fillMenu(QMenu *menu) const
{
    menu->addAction(m_adminAction);
    menu->addSeparator();
    if (m_frame) {
        for (QAction *action : m_frame->currentTabActions()) {
            if (action && action->isEnabled())
                menu->addAction(action);
        }
        // A group may turn out empty; QMenu by default merges neighbouring separators, so no
        // double line appears.
        menu->addSeparator();
    }
    if (MainMenuInterface *main = m_application ? m_application->menu() : nullptr) {
        for (QAction *action : main->actions()) {
            if (action && action->isEnabled())
                menu->addAction(action);
        }
    }
    menu->addSeparator();
    menu->addAction(m_aboutAction);
}

void QMainViewToolBar::showMenu()
{
    // Made anew at each press, so that it reflects the current tab and which actions are enabled
    // at that moment.
    QMenu menu;
    fillMenu(&menu);
    menu.exec(QCursor::pos());
    update();
}

void QMainViewToolBar::dockHeader()
{
    if (m_frame)
        m_frame->setHeaderDocked(!m_frame->isHeaderDocked());
    // The state is read back from the view instead of being assumed, so the icon shows what the
    // view really holds after the call.
    updateDockIcon();
}

void QMainViewToolBar::onLoginChanged(bool enabled)
{
    // Only the end of a login matters here, and only until the hint has been shown.
    if (enabled || !m_hintPending)
        return;
    // isNewAddress() is asked of the concrete connection manager; with another implementation or
    // none, the cast gives null and there is no hint.
    auto *connection =
        m_application ? dynamic_cast<QConnectionManager *>(m_application->connection()) : nullptr;
    if (!connection || !connection->isNewAddress())
        return;
    m_hint->setText(tr("Choose <b>Enter administrator mode</b> from the main menu to switch to "
                       "administrator mode. You can modify application settings only when in "
                       "administrator mode."));
    m_hint->showAt(mapToGlobal(rect().center()));
    // Cleared only once the hint is on screen: a logout that returned early above leaves it
    // pending for a later one.
    m_hintPending = false;
}
